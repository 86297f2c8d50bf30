#include "core/database/app_database.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/printing/reprint_document_command.h"
#include "core/use_cases/printing/test_print_command.h"
#include "core/use_cases/printing/test_print_renderer.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "support/command_fixtures.h"
#include "support/fake_escpos_printer.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace reprint_test_print_commands_test {

using venquil::testing::Bus;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::metadataFor;
using venquil::testing::TempAppDatabase;

namespace {

const QDateTime kPrintedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
const QDateTime kCommandTime = kPrintedAt.addSecs(600);

// Receipts as the payload's "text", ESC/POS receipt bytes (so a journal copy gets its header).
class ReceiptTextRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& type) const override { return type == PrintDocumentTypes::receipt(); }
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport) const override {
        const Json payload = Json::parse(document.payloadJson.toStdString());
        return {QByteArray::fromStdString(payload.at("text").get<std::string>()),
                QString::fromLatin1(kEscPosContentType)};
    }
};

QByteArray journalHeader(int n) {
    const QByteArray title = QByteArray((n + 21) / 2 - 21, ' ') + "** JOURNAAL AFDRUK **";
    return QByteArray("\x1B\x40\x1B\x61\x01", 5) + title + QByteArray(n - title.size(), ' ') + "\n" +
           QByteArray("\x1B\x61\x00", 3) + QByteArray(n, '-') + "\n";
}

class ReprintAndTestPrintTest : public ::testing::Test {
protected:
    ReprintAndTestPrintTest()
        : orchestrator(db.database(),
                       {std::make_shared<TestPrintRenderer>(), std::make_shared<ReceiptTextRenderer>()},
                       {std::make_shared<LocalTcpEscPosPrintAdapter>(std::chrono::milliseconds(20))}),
          subscriber(publisher, orchestrator) {
        addTarget("bon", "receipt");
    }

    void addTarget(const QString& id, const QString& type) {
        db.run([=, this](AppDatabase& d) {
            PrintTargetRepository(d).upsert(
                {id, type, printer.host(), printer.port(), std::nullopt, kPrintedAt});
        });
    }
    QString enqueueReceipt(const QString& payload) {
        return db.run([=, this](AppDatabase& d) {
            return enqueuePrintDocument(d, ids, {"receipt", "sale-1", payload, kPrintedAt});
        });
    }
    std::optional<PrintJournalEntry> journalOf(const QString& documentId) {
        return db.run([=](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(documentId); });
    }
    template <typename C, typename E> CommandResult<QString> runCommand(const C& command, E& executor) {
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            return bus.handler.run(command, executor, {.runInTransaction = true});
        });
    }
    // Runs a reprint that prints directly and waits for its print.
    std::optional<QString> reprintDirect(const QString& documentId, bool journalCopy,
                                         const QString& commandId) {
        ReprintDocumentCommandExecutor executor(db.database(), publisher, &orchestrator, ids);
        const auto result = runCommand(
            ReprintDocumentCommand{metadataFor(commandId, kCommandTime), documentId, journalCopy}, executor);
        EXPECT_TRUE(result.isSuccess());
        const auto print = executor.directPrint();
        if (!print)
            return std::nullopt;
        EXPECT_TRUE(QTest::qWaitFor([&] { return print->isFinished(); }, 5000));
        return executor.lastResultStatus();
    }

    TempAppDatabase db;
    FakeEscPosPrinter printer;
    SequenceIdSource ids{QStringLiteral("id")};
    PrintEventPublisher publisher;
    PrintOrchestrator orchestrator;
    PrintRequestedEventSubscriber subscriber;
};

} // namespace

TEST_F(ReprintAndTestPrintTest, ReprintOfAPrintedReceiptQueuesItAgainAndPrintsIt) {
    const QString id = enqueueReceipt(R"({"text":"BON 1"})");
    auto printing = orchestrator.handlePrintDocument(id);
    EXPECT_EQ(QCoro::waitFor(printing).status, "printed");
    const PrintJournalEntry printed = *journalOf(id);
    ASSERT_EQ(printed.attempts, 1);

    ReprintDocumentCommandExecutor executor(db.database(), publisher, &orchestrator, ids);
    QSignalSpy requests(&publisher, &PrintEventPublisher::events);
    const auto result =
        runCommand(ReprintDocumentCommand{metadataFor("reprint-1", kCommandTime), id, false}, executor);
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value(), id);
    // Committed as "pending" with the same row, attempts and time; the print itself follows on the event
    // loop.
    PrintJournalEntry pending = printed;
    pending.status = "pending";
    EXPECT_EQ(journalOf(id), pending);
    EXPECT_EQ(executor.lastResultStatus(), std::nullopt);

    ASSERT_TRUE(executor.directPrint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return executor.directPrint()->isFinished(); }, 5000));
    EXPECT_EQ(executor.lastResultStatus(), "printed");
    EXPECT_EQ(journalOf(id)->status, "printed");
    EXPECT_EQ(journalOf(id)->attempts, 2);
    ASSERT_TRUE(printer.waitForJobs(2));
    EXPECT_EQ(printer.jobs(), (std::vector<QByteArray>{"BON 1", "BON 1"}));
    EXPECT_EQ(requests.count(), 0); // a direct print publishes no request
}

TEST_F(ReprintAndTestPrintTest, ReprintAsJournalCopyPrintsTheHeaderAtTheReceiptWidth) {
    const QString id = enqueueReceipt(R"({"format":{"charsPerLine":48},"text":"BON"})");
    EXPECT_EQ(reprintDirect(id, true, "reprint-journal"), "printed");
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(journalHeader(48).mid(5, 49),
              QByteArray(13, ' ') + "** JOURNAAL AFDRUK **" + QByteArray(14, ' ') + "\n");
    EXPECT_EQ(printer.jobs().front(), journalHeader(48) + "BON");
}

TEST_F(ReprintAndTestPrintTest, ReprintWithoutJournalRowCreatesOneAndPublishesARequest) {
    db.run([](AppDatabase& d) {
        PrintDocumentRepository(d).create({"los-1", "receipt", "sale-9", R"({"text":"los"})", kPrintedAt});
    });
    ReprintDocumentCommandExecutor executor(db.database(), publisher, nullptr, ids);
    QSignalSpy requests(&publisher, &PrintEventPublisher::events);
    const auto result =
        runCommand(ReprintDocumentCommand{metadataFor("reprint-los", kCommandTime), "los-1", true}, executor);
    ASSERT_TRUE(result.isSuccess());
    const PrintJournalEntry expected{
        "id-1", "los-1", printPayloadHash(R"({"text":"los"})"), "pending", 0, std::nullopt, kCommandTime};
    EXPECT_EQ(journalOf("los-1"), expected);
    ASSERT_TRUE(requests.count() == 1 || requests.wait(2000));
    EXPECT_EQ(requests.at(0).at(0).toString(), "los-1");
    EXPECT_EQ(requests.at(0).at(1).toBool(), true);
    EXPECT_FALSE(executor.directPrint());
}

TEST_F(ReprintAndTestPrintTest, RefusedReprintsWriteAndPrintNothing) {
    const QString changed = enqueueReceipt(R"({"text":"origineel"})");
    db.run([changed](AppDatabase& d) {
        d.connection().execute("UPDATE print_documents SET payload_json = ? WHERE id = ?",
                               QStringLiteral(R"({"text":"gewijzigd"})"), changed);
    });
    struct Case {
        QString documentId;
        CommandError error;
    };
    const std::vector<Case> cases = {
        {changed,
         {"print.hash_mismatch", "Stored print payload hash does not match current snapshot.",
          Json::object()}},
        {"bestaat-niet",
         {"validation.related_record_not_found", "PrintDocument does not exist.",
          Json{{"field", "documentId"}}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto before = journalOf(c.documentId);
        ReprintDocumentCommandExecutor executor(db.database(), publisher, &orchestrator, ids);
        const auto result =
            runCommand(ReprintDocumentCommand{metadataFor("refused-" + QString::number(++n), kCommandTime),
                                              c.documentId, false},
                       executor);
        ASSERT_TRUE(result.isFailure()) << c.documentId.toStdString();
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(journalOf(c.documentId), before);
        EXPECT_FALSE(executor.directPrint());
    }
    QTest::qWait(50);
    EXPECT_EQ(printer.connectionCount(), 0);
}

TEST_F(ReprintAndTestPrintTest, TestPrintPrintsOnExactlyTheChosenTarget) {
    // Two kitchen printers: only the payload's target id can pick one.
    addTarget("keuken-1", "order_ticket");
    addTarget("keuken-2", "order_ticket");
    subscriber.start();
    QSignalSpy completed(&publisher, &PrintEventPublisher::completedEvents);

    TestPrintCommandExecutor executor(db.database(), publisher, ids);
    const auto result = runCommand(
        TestPrintCommand{metadataFor("test-1", kCommandTime), "keuken-2", "Test print OK"}, executor);
    ASSERT_TRUE(result.isSuccess());
    const QString documentId = result.value();
    const QString payload =
        R"({"targetId":"keuken-2","targetDocumentType":"order_ticket","message":"Test print OK",)"
        R"("createdAt":"2026-03-01T12:10:00.000Z"})";
    const auto document =
        db.run([documentId](AppDatabase& d) { return PrintDocumentRepository(d).findById(documentId); });
    EXPECT_EQ(document, (PrintDocumentEntry{documentId, "test", "keuken-2", payload, kCommandTime}));

    ASSERT_TRUE(completed.count() == 1 || completed.wait(5000));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs(),
              (std::vector<QByteArray>{"VENQUIL TEST PRINT\nTarget: keuken-2\nTest print OK\n\n"}));
    const auto row = journalOf(documentId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, "printed");
    EXPECT_EQ(row->attempts, 1);
    EXPECT_EQ(row->hash, printPayloadHash(payload));
    EXPECT_EQ(row->createdAt, kCommandTime);
}

TEST_F(ReprintAndTestPrintTest, TestPrintOnADeletedTargetIsRefused) {
    addTarget("weg", "receipt");
    db.run([](AppDatabase& d) { PrintTargetRepository(d).deleteById("weg"); });
    QSignalSpy requests(&publisher, &PrintEventPublisher::events);
    TestPrintCommandExecutor executor(db.database(), publisher, ids);
    const auto result =
        runCommand(TestPrintCommand{metadataFor("test-weg", kCommandTime), "weg", "Test print OK"}, executor);
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error(),
              (CommandError{"print.target_not_configured", "Target not configured for test print."}));
    EXPECT_TRUE(db.run([](AppDatabase& d) { return PrintDocumentRepository(d).listLatest(10); }).empty());
    QTest::qWait(20);
    EXPECT_EQ(requests.count(), 0);
}

TEST(TestPrintRendererTest, RendersThreeLinesFromThePayload) {
    struct Case {
        QString payload;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {R"({"targetId":"bar","message":"Hallo"})", "VENQUIL TEST PRINT\nTarget: bar\nHallo\n\n"},
        {R"({"targetId":"bar"})", "VENQUIL TEST PRINT\nTarget: bar\nTest print\n\n"},
        {R"({"message":"Hallo"})", "VENQUIL TEST PRINT\nTarget: unknown\nHallo\n\n"},
        {R"({"targetId":null,"message":null})", "VENQUIL TEST PRINT\nTarget: unknown\nTest print\n\n"},
        {R"({"targetId":7,"message":true})", "VENQUIL TEST PRINT\nTarget: 7\ntrue\n\n"},
        {R"({"targetId":"bar","message":"Café"})", "VENQUIL TEST PRINT\nTarget: bar\nCaf\xC3\xA9\n\n"},
    };
    const TestPrintRenderer renderer;
    for (const auto& c : cases) {
        const PrintDocumentEntry document{"d", "test", "bar", c.payload, kPrintedAt};
        const PrintRenderPayload rendered = renderer.render(document, PrintTransport::network);
        EXPECT_EQ(rendered.bytes, c.bytes) << c.payload.toStdString();
        EXPECT_EQ(rendered.contentType, "application/vnd.escpos");
    }
    EXPECT_TRUE(renderer.canRenderType("test"));
    EXPECT_FALSE(renderer.canRenderType("receipt"));
}

TEST(TestPrintRendererTest, RefusesAPayloadThatIsNoObject) {
    const TestPrintRenderer renderer;
    try {
        renderer.render({"d", "test", "bar", "[1,2]", kPrintedAt}, PrintTransport::network);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "print.invalid_payload: test payload should be object.");
    }
    EXPECT_ANY_THROW(renderer.render({"d", "test", "bar", "kapot", kPrintedAt}, PrintTransport::network));
}

} // namespace reprint_test_print_commands_test
