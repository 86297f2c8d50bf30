/*
 * Runs a PrintOrchestrator against a temporary database and fake ESC/POS printers, and checks what
 * reaches the printer and what the journal row says afterwards. A test stores print targets,
 * enqueues a document with a JSON payload, passes its id to handle(), then reads the printer's
 * jobs and the row. Rendering is replaced by a stub that prints the payload's text, so expected
 * bytes can be written out literally. Errors come back in two ways: a thrown message that leaves
 * the journal alone, or a "failed" status with the text in the row. The last tests go around
 * handle(), to cover the event subscriber and an orchestrator destroyed in mid-print.
 */
#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/id_source.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "support/fake_escpos_printer.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace venquil;

namespace print_orchestrator_test {

using venquil::testing::FakeEscPosPrinter;
using venquil::testing::TempAppDatabase;

namespace {

// Instants count from one fixed base rather than the clock, so whole rows with their timestamps
// can be compared for equality.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds);
}

// Prints the payload's "text" member as it stands; throws for a payload without one.
class PayloadTextRenderer : public PrintDocumentRenderer {
public:
    // The type list decides which documents this renderer accepts; the default content type is the
    // one the journal copy test expects a header on.
    explicit PayloadTextRenderer(QStringList types,
                                 QString contentType = QString::fromLatin1(kEscPosContentType))
        : _types(std::move(types)), _contentType(std::move(contentType)) {}

    bool canRenderType(const QString& documentType) const override { return _types.contains(documentType); }
    // The transport is ignored. Json::parse throws as well when the payload is not valid JSON, so
    // a broken payload also ends in an exception here.
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport) const override {
        const Json payload = Json::parse(document.payloadJson.toStdString());
        if (!payload.contains("text"))
            throw std::invalid_argument("print.invalid_payload: text ontbreekt.");
        return {QByteArray::fromStdString(payload["text"].get<std::string>()), _contentType};
    }

private:
    QStringList _types;
    QString _contentType;
};

// One of the two is filled: status after a normal return, error after an exception. An empty
// status therefore means that handling threw.
struct Outcome {
    QString status;
    QString error; // what handlePrintDocument threw, if it did
};

// documentId is taken by value because a coroutine can outlive its caller's arguments. The
// orchestrator is a reference, used only for the call before the co_await; nothing after the
// suspension may touch it, since the last test destroys the orchestrator while this coroutine
// waits.
QCoro::Task<Outcome> handleCatching(PrintOrchestrator& orchestrator, QString documentId,
                                    bool journalCopy = false) {
    try {
        auto handling = orchestrator.handlePrintDocument(documentId, journalCopy);
        const auto result = co_await handling;
        co_return Outcome{result.status, {}};
    } catch (const std::exception& e) {
        co_return Outcome{{}, QString::fromUtf8(e.what())};
    }
}

class PrintOrchestratorTest : public ::testing::Test {
protected:
    // The renderer's list is wider than what can be printed: "ccv_its_terminal_receipt" has a
    // renderer but finds no adapter, while "gift_card" is left out to have no renderer at all. The
    // failure test relies on both.
    PrintOrchestratorTest()
        : orchestrator(db.database(),
                       {std::make_shared<PayloadTextRenderer>(QStringList{
                           "test", "receipt", "bill", "ccv_its_terminal_receipt", "order_ticket"})},
                       {std::make_shared<LocalTcpEscPosPrintAdapter>(std::chrono::milliseconds(20))}) {}

    void addTarget(const QString& id, const QString& type, const FakeEscPosPrinter& printer) {
        addTarget(id, type, printer.host(), printer.port());
    }
    void addTarget(const QString& id, const QString& type, const QString& host, qint64 port) {
        db.run([=](AppDatabase& d) {
            PrintTargetRepository(d).upsert({id, type, host, port, std::nullopt, at(0)});
        });
    }
    // Creates the document together with its journal row, which starts as "pending" with 0
    // attempts. Every document gets the same reference and time, so only the generated id tells
    // two of them apart.
    QString enqueue(const QString& type, const QString& payload) {
        return db.run([=, this](AppDatabase& d) {
            return enqueuePrintDocument(d, ids, {type, QStringLiteral("ref-1"), payload, at(5)});
        });
    }
    // Dereferences the lookup result without a check, so call it only for a document that has a
    // journal row.
    PrintJournalEntry journalOf(const QString& documentId) {
        return *db.run(
            [=](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(documentId); });
    }
    // Blocks the test while waitFor runs an event loop until the coroutine ends; exceptions arrive
    // as Outcome::error.
    Outcome handle(const QString& documentId, bool journalCopy = false) {
        return QCoro::waitFor(handleCatching(orchestrator, documentId, journalCopy));
    }

    // Declared before the orchestrator, which is built from db.database(): members are constructed
    // in this order and destroyed in reverse, so the database outlives its user.
    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("doc")};
    PrintOrchestrator orchestrator;
};

} // namespace

TEST_F(PrintOrchestratorTest, PrintsOnceOnTheFakePrinterAndRecordsTheJournal) {
    FakeEscPosPrinter printer;
    // A test page prints on a target of any document type.
    addTarget("kassa-z", "z_report", printer);
    const QString id = enqueue("test", R"({"targetId":"kassa-z","text":"Test print OK\n"})");

    EXPECT_EQ(handle(id).status, "printed");
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs(), (std::vector<QByteArray>{"Test print OK\n"}));
    auto row = journalOf(id);
    EXPECT_EQ(row.status, "printed");
    EXPECT_EQ(row.attempts, 1);
    EXPECT_EQ(row.lastError, std::nullopt);

    // A printed document is not printed again.
    EXPECT_EQ(handle(id).status, "printed");
    // Comparing the whole row also proves that the second call did not count an attempt.
    EXPECT_EQ(journalOf(id), row);
    EXPECT_EQ(printer.connectionCount(), 1);
}

TEST_F(PrintOrchestratorTest, DocumentWithoutJournalRowGetsOneAndPrints) {
    FakeEscPosPrinter printer;
    addTarget("kassa-bon", "receipt", printer);
    // Writes through the document repository alone, skipping enqueue(), so no journal row exists
    // when handling starts. The payload names no target either; the single "receipt" target is
    // found by document type.
    db.run([](AppDatabase& d) {
        PrintDocumentRepository(d).create({"los-1", "receipt", "sale-1", R"({"text":"bon"})", at(42)});
    });
    EXPECT_EQ(handle("los-1").status, "printed");
    // The created row derives its id from the document id, hashes the stored payload text and
    // carries the document's own time, at(42), not the moment of printing.
    const PrintJournalEntry expected{
        "journal-los-1", "los-1", printPayloadHash(R"({"text":"bon"})"), "printed", 1, std::nullopt, at(42)};
    EXPECT_EQ(journalOf("los-1"), expected);
    // The ASSERT matters: front() on an empty job list would be undefined behaviour.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().front(), "bon");
}

TEST_F(PrintOrchestratorTest, MissingDocumentAndHashMismatchThrowAndLeaveTheRow) {
    EXPECT_EQ(handle("nergens").error, "print.document_not_found: PrintDocument not found.");
    EXPECT_FALSE(
        db.run([](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId("nergens"); }));

    const QString id = enqueue("receipt", R"({"text":"origineel"})");
    // Changes the payload behind the journal's back, so the row still holds the hash of the
    // original text. No target is configured in this test, so the hash error also shows that this
    // check comes before the target lookup.
    db.run([id](AppDatabase& d) {
        d.connection().execute("UPDATE print_documents SET payload_json = ? WHERE id = ?",
                               QStringLiteral(R"({"text":"gewijzigd"})"), id);
    });
    const auto before = journalOf(id);
    EXPECT_EQ(handle(id).error, "print.hash_mismatch: Print journal hash mismatch.");
    // A mismatch throws instead of failing the row: it stays "pending" with 0 attempts.
    EXPECT_EQ(journalOf(id), before);
    EXPECT_EQ(before.status, "pending");
    EXPECT_EQ(before.attempts, 0);
}

TEST_F(PrintOrchestratorTest, FailuresEndAsFailedRowsWithTheirText) {
    FakeEscPosPrinter printer;
    addTarget("bon", "receipt", printer);
    addTarget("rekening", "bill", printer);
    addTarget("keuken-1", "order_ticket", printer);
    addTarget("keuken-2", "order_ticket", printer);
    addTarget("pin", "ccv_its_terminal_receipt", printer);
    struct Case {
        QString type;
        QString payload;
        QString error;
    };
    // Each case stops at a different step. "gift_card" has no target either, so its error shows
    // that the renderer is looked up first. Two "order_ticket" targets without a targetId are
    // ambiguous. A target stored with type "bill" is refused for a bill, whereas the receipt
    // target "bon" accepts one below. The last payload lacks "text", so the stub renderer's own
    // exception text lands in the row.
    const std::vector<Case> cases = {
        {"gift_card", R"({"text":"x"})", "print.renderer_not_found: No renderer for gift_card."},
        {"receipt", R"({"targetId":"weg","text":"x"})",
         "print.target_not_configured: No target configured for targetId weg."},
        {"order_ticket", R"({"text":"x"})",
         "print.target_ambiguous: Multiple targets configured for order_ticket; use explicit targetId."},
        {"bill", R"({"targetId":"rekening","text":"x"})",
         "print.target_mismatch: Target rekening does not support bill."},
        {"ccv_its_terminal_receipt", R"({"text":"x"})",
         "print.adapter_not_found: No adapter for ccv_its_terminal_receipt."},
        {"receipt", R"({"targetId":"bon"})", "print.invalid_payload: text ontbreekt."},
    };
    for (const auto& c : cases) {
        // A new document per case, so each row must end at exactly 1 attempt.
        const QString id = enqueue(c.type, c.payload);
        EXPECT_EQ(handle(id).status, "failed") << c.error.toStdString();
        const auto row = journalOf(id);
        EXPECT_EQ(row.status, "failed");
        EXPECT_EQ(row.attempts, 1);
        EXPECT_EQ(row.lastError, c.error);
    }
    // A failed row is tried again on the next request, and counts the attempt.
    const QString bill = enqueue("bill", R"({"targetId":"bon","text":"rekening"})");
    EXPECT_EQ(handle(bill).status, "printed");
    EXPECT_TRUE(printer.waitForJobs(1));
    // The six cases share this printer, so a single job also proves that none of them sent any
    // bytes.
    EXPECT_EQ(printer.jobs(), (std::vector<QByteArray>{"rekening"}));
}

TEST_F(PrintOrchestratorTest, PrinterDownUsesTheFallbackPrinterOnce) {
    FakeEscPosPrinter primary;
    FakeEscPosPrinter backup;
    primary.setMode(FakeEscPosPrinter::Mode::refuse);
    NetworkPrinterSlotV1 a{.id = "pa", .label = "Bar", .host = primary.host(), .port = primary.port()};
    // The two slots name each other as fallback. This loop is deliberate: the end of the test
    // checks that a failing backup does not lead back to the primary.
    a.fallbackPrinterId = QStringLiteral("pb");
    NetworkPrinterSlotV1 b{.id = "pb", .label = "Keuken", .host = backup.host(), .port = backup.port()};
    b.fallbackPrinterId = QStringLiteral("pa");
    NetworkPrinterRoutingConfigV2 routing;
    routing.printers = {a, b};
    // Stored after the fixture has built the orchestrator, so the routing has to be read from the
    // database while printing.
    db.run([routing](AppDatabase& d) {
        PrintRoutingSettingEntry settings;
        settings.id = PrintRoutingSettingsRepository::kDefaultId();
        settings.updatedAt = at(0);
        settings.extendedRoutingJson = routing.encode();
        PrintRoutingSettingsRepository(d).upsert(settings);
    });
    // Fallback is configured between printer ids, but documents and targets use target ids;
    // receiptTargetId() maps one to the other, and the targets must be stored under exactly these
    // ids.
    const QString primaryTarget = NetworkPrinterMaterializer::receiptTargetId("pa");
    const QString backupTarget = NetworkPrinterMaterializer::receiptTargetId("pb");
    addTarget(primaryTarget, "receipt", primary);

    // No target for the backup printer yet: the first error is recorded.
    const QString first = enqueue("receipt", R"({"targetId":")" + primaryTarget + R"(","text":"een"})");
    EXPECT_EQ(handle(first).status, "failed");
    const auto failed = journalOf(first);
    ASSERT_TRUE(failed.lastError);
    EXPECT_TRUE(failed.lastError->contains("SocketException")) << failed.lastError->toStdString();
    EXPECT_TRUE(failed.lastError->contains("Connection refused")) << failed.lastError->toStdString();
    EXPECT_EQ(failed.attempts, 1);

    addTarget(backupTarget, "receipt", backup);
    EXPECT_EQ(handle(first).status, "printed") << journalOf(first).lastError.value_or("").toStdString();
    ASSERT_TRUE(backup.waitForJobs(1));
    EXPECT_EQ(backup.jobs(), (std::vector<QByteArray>{"een"}));
    const auto printed = journalOf(first);
    EXPECT_EQ(printed.status, "printed");
    // One attempt per request, not per printer: this second request tried the primary and then the
    // backup, yet adds just 1.
    EXPECT_EQ(printed.attempts, 2);
    // A printed row can still carry lastError; here it is a note that the backup was used, with
    // the primary's error text embedded.
    ASSERT_TRUE(printed.lastError);
    EXPECT_EQ(*printed.lastError, "print.fallback_used: primaire printer " + primaryTarget + " faalde (" +
                                      *failed.lastError + "), afgedrukt op back-up " + backupTarget + ".");

    // Both down: the backup's own error is recorded, and its fallback (the primary) is not tried again.
    backup.setMode(FakeEscPosPrinter::Mode::refuse);
    const QString second = enqueue("receipt", R"({"targetId":")" + primaryTarget + R"(","text":"twee"})");
    EXPECT_EQ(handle(second).status, "failed");
    const auto bothDown = journalOf(second);
    ASSERT_TRUE(bothDown.lastError);
    // The port tells the two errors apart, as both printers refuse the connection.
    EXPECT_TRUE(bothDown.lastError->contains(QString::number(backup.port())))
        << bothDown.lastError->toStdString();
    EXPECT_FALSE(bothDown.lastError->contains("fallback_used"));
}

TEST_F(PrintOrchestratorTest, JournalCopyHeaderOnReceiptBytesOnly) {
    // Builds the expected header: initialise and centre, the title padded to n columns, back to
    // left alignment, then n dashes. The title has 21 characters, so for n = 42 it is
    // right-justified to 63 / 2 = 31, giving 10 spaces before and 11 after. For n = 17 neither
    // call cuts it, so it stays 21 wide above 17 dashes. The explicit length 3 keeps the trailing
    // zero byte, which a plain C string would lose.
    const auto header = [](int n) {
        const QString title =
            QStringLiteral("** JOURNAAL AFDRUK **").rightJustified((n + 21) / 2).leftJustified(n);
        return QByteArray("\x1B\x40\x1B\x61\x01", 5) + title.toUtf8() + "\n" + QByteArray("\x1B\x61\x00", 3) +
               QByteArray(n, '-') + "\n";
    };
    // Checks the helper itself against a hand-counted line: mid(5, 43) skips the five command
    // bytes and takes 42 columns plus the newline.
    EXPECT_EQ(header(42).mid(5, 43),
              QByteArray(10, ' ') + "** JOURNAAL AFDRUK **" + QByteArray(11, ' ') + "\n");
    struct Case {
        QString payload;
        QString contentType;
        QByteArray expected;
    };
    const QString escpos = QString::fromLatin1(kEscPosContentType);
    // Widths 17 to 63 are accepted, with both ends tested; 16 and 64 fall back to 40. So do a
    // fractional number, a string, a width outside "format" and a payload that is not JSON. Ticket
    // and PDF content gets no header, whatever the width says.
    const std::vector<Case> cases = {
        {R"({"format":{"charsPerLine":42}})", escpos, header(42) + "BON"},
        {R"({"format":{"charsPerLine":17}})", escpos, header(17) + "BON"},
        {R"({"format":{"charsPerLine":63}})", escpos, header(63) + "BON"},
        {R"({"format":{"charsPerLine":64}})", escpos, header(40) + "BON"},
        {R"({"format":{"charsPerLine":16}})", escpos, header(40) + "BON"},
        {R"({"format":{"charsPerLine":42.0}})", escpos, header(40) + "BON"},
        {R"({"format":{"charsPerLine":"42"}})", escpos, header(40) + "BON"},
        {R"({"charsPerLine":42})", escpos, header(40) + "BON"},
        {"kapot", escpos, header(40) + "BON"},
        {R"({"format":{"charsPerLine":42}})", QString::fromLatin1(kEscPosTicketContentType), "BON"},
        {R"({"format":{"charsPerLine":42}})", "application/pdf", "BON"},
    };
    for (const auto& c : cases) {
        const PrintDocumentEntry document{"d", "receipt", "r", c.payload, at(0)};
        const auto result = prependJournalCopyHeader(document, {"BON", c.contentType});
        EXPECT_EQ(result.bytes, c.expected) << c.payload.toStdString() << " " << c.contentType.toStdString();
        EXPECT_EQ(result.contentType, c.contentType);
    }

    // Through the orchestrator, a journal copy carries the header.
    FakeEscPosPrinter printer;
    addTarget("bon", "receipt", printer);
    const QString id = enqueue("receipt", R"({"format":{"charsPerLine":42},"text":"BON"})");
    EXPECT_EQ(handle(id, true).status, "printed");
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().front(), header(42) + "BON");
}

TEST_F(PrintOrchestratorTest, SubscriberPrintsEachRequestAndAlwaysCompletes) {
    FakeEscPosPrinter printer;
    addTarget("bon", "receipt", printer);
    const QString id = enqueue("receipt", R"({"text":"via verzoek"})");

    PrintEventPublisher publisher;
    PrintRequestedEventSubscriber subscriber(publisher, orchestrator);
    subscriber.start();
    // The second start() must not subscribe again: two requests should give two completions.
    subscriber.start();
    // The spy has to exist before the first request, or a completion could be missed.
    QSignalSpy completed(&publisher, &PrintEventPublisher::completedEvents);

    publisher.emitPrintRequested(id);
    // Handling an unknown id throws, but the requester must still get its completion.
    publisher.emitPrintRequested(QStringLiteral("bestaat-niet"));
    EXPECT_EQ(completed.count(), 0); // publishing returns before anything is printed
    // wait() runs the event loop in which the prints proceed and returns early on a signal. The
    // loop gives up after 50 waits of 100 ms, about 5 seconds.
    for (int i = 0; i < 50 && completed.count() < 2; ++i)
        completed.wait(100);
    EXPECT_EQ(completed.count(), 2);
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs(), (std::vector<QByteArray>{"via verzoek"}));
    EXPECT_EQ(journalOf(id).status, "printed");
}

// An orchestrator that goes while a print waits on the database: the print fails as its owner went, and its
// end touches nothing of the orchestrator (under the sanitizer build this read freed memory before).
TEST_F(PrintOrchestratorTest, APrintThatOutlivesItsOrchestratorEndsWithoutReachingIntoIt) {
    FakeEscPosPrinter printer;
    addTarget("bon", "receipt", printer);
    const QString id = enqueue("receipt", R"({"text":"te laat"})");

    // A separate orchestrator on the fixture's database, so it can be destroyed alone while the
    // database keeps running its job.
    auto gone = std::make_unique<PrintOrchestrator>(
        db.database(),
        std::vector<std::shared_ptr<const PrintDocumentRenderer>>{
            std::make_shared<PayloadTextRenderer>(QStringList{"receipt"})},
        std::vector<std::shared_ptr<PrintAdapter>>{
            std::make_shared<LocalTcpEscPosPrintAdapter>(std::chrono::milliseconds(20))});
    // The coroutine starts at once and runs to its first suspension, which is why the document is
    // already in flight on the next line.
    QCoro::Task<Outcome> printing = handleCatching(*gone, id);
    EXPECT_EQ(gone->documentsInFlight(), QStringList{id});
    gone.reset(); // while its first database job is under way

    const Outcome outcome = QCoro::waitFor(std::move(printing));
    // An empty status with an error means the print ended by exception, so it neither hung nor
    // reported a result.
    EXPECT_TRUE(outcome.status.isEmpty());
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_TRUE(printer.jobs().empty());
}

} // namespace print_orchestrator_test
