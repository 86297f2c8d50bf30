/*
 * Tests that a pump retries unprinted ticket documents, leaves other document types alone and
 * never overlaps a print already under way. The fixture joins a temporary database, a fake printer
 * reached over TCP and an orchestrator; add() seeds a document with its journal row, the pump or
 * orchestrator prints it, and the assertions compare the row's status and attempts with the jobs
 * the printer took. The rendered bytes are just the payload's text, where add() puts the document
 * id, so each job names its document. Waiting goes through the Qt event loop, so that the print
 * coroutines can continue meanwhile.
 */
#include "core/database/app_database.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/printing/print_orchestrator.h"
#include "services/printing/print_retry_pump.h"
#include "support/fake_escpos_printer.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace print_retry_pump_test {

using venquil::testing::FakeEscPosPrinter;
using venquil::testing::TempAppDatabase;

namespace {

// Only the offsets matter: they fix the creation order, so at(10) is older than at(20) whatever
// order the rows are inserted in.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds);
}

// Prints the payload's "text" for every type it is given.
class PayloadTextRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString&) const override { return true; }
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport) const override {
        // Both the parse and at("text") throw on a malformed payload, so every seeded payload
        // needs a "text" string.
        const Json payload = Json::parse(document.payloadJson.toStdString());
        return {QByteArray::fromStdString(payload.at("text").get<std::string>()),
                QString::fromLatin1(kEscPosContentType)};
    }
};

class PrintRetryPumpTest : public ::testing::Test {
protected:
    PrintRetryPumpTest()
        : orchestrator(db.database(), {std::make_shared<PayloadTextRenderer>()},
                       {std::make_shared<LocalTcpEscPosPrintAdapter>(std::chrono::milliseconds(10))}) {
        // Only these five types get a target, all on the one fake printer. Other types, such as
        // "bill", reach one of them through doelTypeVoor in add().
        for (const QString type : {"order_ticket", "receipt", "order_number_ticket", "gift_card", "z_report"})
            db.run([=, this](AppDatabase& d) {
                PrintTargetRepository(d).upsert(
                    {"t-" + type, type, printer.host(), printer.port(), std::nullopt, at(0)});
            });
    }

    // A document printing on the target of its type (receipt types on "t-receipt"), with its journal row.
    void add(const QString& id, const QString& type, qint64 time, const QString& status,
             qint64 attempts = 0) {
        // The target id must match the "t-" ids the constructor stored. The document id is pasted
        // into the JSON unescaped, so it may hold no quotes or backslashes.
        const QString target = PrintDocumentTypes::doelTypeVoor(type);
        const QString payload = R"({"targetId":"t-)" + target + R"(","text":")" + id + R"("})";
        db.run([=](AppDatabase& d) {
            PrintDocumentRepository(d).create({id, type, "ref", payload, at(time)});
            // The hash is taken over the same payload string the document was stored with, so row
            // and document agree.
            PrintJournalRepository(d).create(
                {"j-" + id, id, printPayloadHash(payload), status, attempts, std::nullopt, at(time)});
        });
    }
    PrintJournalEntry journalOf(const QString& id) {
        // The result is dereferenced unchecked, so the id must already have a journal row.
        return *db.run([=](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(id); });
    }
    void tick(PrintRetryPump& pump) {
        auto pass = pump.tick();
        QCoro::waitFor(pass);
    }

    // Members are built in this order: the orchestrator takes the database in its constructor, so
    // db has to stay above it.
    TempAppDatabase db;
    FakeEscPosPrinter printer;
    PrintOrchestrator orchestrator;
};

} // namespace

TEST_F(PrintRetryPumpTest, TimerRetriesUnprintedTicketsAndNothingElse) {
    struct Case {
        QString id;
        QString type;
        QString status;
        bool retried;
    };
    // A retry needs both a ticket type and status "failed" or "pending"; "busy" has the type, but
    // a print already seems to be under way.
    const std::vector<Case> cases = {
        {"kitchen", "order_ticket", "failed", true},
        {"online", "online_order_ticket", "pending", true},
        {"number", "order_number_ticket", "failed", true},
        {"receipt", "receipt", "failed", false},
        {"bill", "bill", "pending", false},
        {"gift", "gift_card", "failed", false},
        {"report", "z_report", "failed", false},
        {"busy", "order_ticket", "printing", false},
    };
    // Each case is created one second after the previous, so the table order is also the expected
    // print order.
    qint64 time = 0;
    for (const auto& c : cases)
        add(c.id, c.type, ++time, c.status, 1);

    PrintRetryPump pump(db.database(), orchestrator, std::chrono::milliseconds(40));
    pump.start();
    // Starting twice must not change the outcome: the attempts and the job list below would show a
    // ticket printed double.
    pump.start();
    ASSERT_TRUE(printer.waitForJobs(3));
    QTest::qWait(200); // several more ticks
    // A pass still running could change the rows while they are being read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pump.isBusy(); }));
    std::vector<QByteArray> expectedJobs;
    for (const auto& c : cases) {
        const auto row = journalOf(c.id);
        if (c.retried) {
            expectedJobs.push_back(c.id.toUtf8());
            EXPECT_EQ(row.status, "printed") << c.id.toStdString();
            // All rows start at 1 attempt, so 2 means exactly one retry, although several ticks
            // followed.
            EXPECT_EQ(row.attempts, 2) << c.id.toStdString();
        } else {
            EXPECT_EQ(row.status, c.status) << c.id.toStdString();
            EXPECT_EQ(row.attempts, 1) << c.id.toStdString();
        }
    }
    EXPECT_EQ(printer.jobs(), expectedJobs);
}

// The rows are inserted as 20, 10, 30 seconds, so only sorting by creation time gives eerste,
// tweede, derde.
TEST_F(PrintRetryPumpTest, FailingPrinterEveryTickAttemptsAllTicketsInCreationOrder) {
    add("tweede", "order_ticket", 20, "pending");
    add("eerste", "order_ticket", 10, "failed");
    add("derde", "order_ticket", 30, "failed");
    PrintRetryPump pump(db.database(), orchestrator);
    printer.setMode(FakeEscPosPrinter::Mode::refuse);
    for (int pass = 1; pass <= 2; ++pass) {
        tick(pump);
        for (const QString id : {"eerste", "tweede", "derde"}) {
            const auto row = journalOf(id);
            EXPECT_EQ(row.status, "failed") << id.toStdString();
            // Attempts start at 0 and grow by one per pass for all three tickets, so a failure on
            // the first does not stop the pass.
            EXPECT_EQ(row.attempts, pass) << id.toStdString();
            ASSERT_TRUE(row.lastError);
            EXPECT_TRUE(row.lastError->contains("SocketException")) << row.lastError->toStdString();
        }
    }
    printer.setMode(FakeEscPosPrinter::Mode::accept);
    tick(pump);
    ASSERT_TRUE(printer.waitForJobs(3));
    // The refused passes left no jobs behind; these three come from the last tick alone.
    EXPECT_EQ(printer.jobs(), (std::vector<QByteArray>{"eerste", "tweede", "derde"}));
}

// The 250 receipts, at 0 to 249 seconds, are all older than the ticket at 1000. A pass that took a
// limited number of the oldest unprinted rows before looking at their type could miss the ticket.
TEST_F(PrintRetryPumpTest, UnprintedReceiptsNeverCrowdOutATicket) {
    db.run([](AppDatabase& d) {
        for (int i = 0; i < 250; ++i) {
            const QString id = QStringLiteral("bon-%1").arg(i);
            PrintDocumentRepository(d).create({id, "receipt", "sale", R"({"text":"bon"})", at(i)});
            PrintJournalRepository(d).create({"j-" + id, id, printPayloadHash(R"({"text":"bon"})"),
                                              i % 2 ? "failed" : "pending", 0, std::nullopt, at(i)});
        }
    });
    add("ticket", "order_ticket", 1000, "failed", 3);
    PrintRetryPump pump(db.database(), orchestrator);
    tick(pump);
    EXPECT_EQ(journalOf("ticket").status, "printed");
    EXPECT_EQ(journalOf("ticket").attempts, 4);
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs(), (std::vector<QByteArray>{"ticket"}));
    EXPECT_EQ(journalOf("bon-0").attempts, 0);
}

TEST_F(PrintRetryPumpTest, PassesNeverOverlap) {
    add("ticket", "order_ticket", 1, "failed");
    PrintRetryPump pump(db.database(), orchestrator);
    // The task runs up to its first suspension within the call itself, so the pump is already busy
    // on the next line.
    auto first = pump.tick();
    EXPECT_TRUE(pump.isBusy());
    auto second = pump.tick();
    EXPECT_TRUE(second.isReady()); // returned at once: a pass is running
    QCoro::waitFor(first);
    EXPECT_FALSE(pump.isBusy());
    EXPECT_EQ(journalOf("ticket").attempts, 1);
    EXPECT_TRUE(printer.waitForJobs(1));
    // Leaves time for a wrongly started second print to arrive before the jobs are counted.
    QTest::qWait(50);
    EXPECT_EQ(printer.jobs().size(), 1u);
}

TEST_F(PrintRetryPumpTest, DocumentIsNeverPrintedTwiceAtOnce) {
    add("ticket", "order_ticket", 1, "pending");
    // The printer holds the first print's connection until the other callers have met the guard.
    printer.setMode(FakeEscPosPrinter::Mode::stall);
    auto first = orchestrator.handlePrintDocument("ticket");
    EXPECT_EQ(orchestrator.documentsInFlight(), QStringList{"ticket"});
    auto second = orchestrator.handlePrintDocument("ticket");
    ASSERT_TRUE(second.isReady());
    // The second caller gets "printing" at once instead of waiting for the stalled print.
    EXPECT_EQ(QCoro::waitFor(second).status, "printing");
    auto direct = orchestrator.printDocumentNow("ticket", false);
    // Waits by running the event loop, as blocking here would also hold up the first print.
    EXPECT_TRUE(QTest::qWaitFor([&] { return direct.isFinished(); }));
    EXPECT_EQ(direct.result(), "printing");
    PrintRetryPump pump(db.database(), orchestrator);
    tick(pump); // the row is "printing" by now, or the pump meets the guard
    printer.setMode(FakeEscPosPrinter::Mode::accept);
    EXPECT_EQ(QCoro::waitFor(first).status, "printed");
    EXPECT_TRUE(orchestrator.documentsInFlight().isEmpty());
    // Four callers asked for this ticket, yet only the first counted as an attempt.
    EXPECT_EQ(journalOf("ticket").attempts, 1);
    ASSERT_TRUE(printer.waitForJobs(1));
    QTest::qWait(50);
    EXPECT_EQ(printer.jobs().size(), 1u);

    // Once done, the next request goes through again (a printed row is not printed again).
    auto again = orchestrator.handlePrintDocument("ticket");
    EXPECT_EQ(QCoro::waitFor(again).status, "printed");
}

TEST_F(PrintRetryPumpTest, StartUpSetsInterruptedTicketsBackToFailed) {
    add("kitchen", "order_ticket", 1, "printing", 1);
    add("number", "order_number_ticket", 2, "printing", 2);
    add("online", "online_order_ticket", 3, "printing", 1);
    add("receipt", "receipt", 4, "printing", 1);
    add("done", "order_ticket", 5, "printed", 1);
    add("live", "order_ticket", 6, "pending", 0);
    PrintRetryPump pump(db.database(), orchestrator);

    // A ticket being printed right now is left to its print.
    auto live = orchestrator.handlePrintDocument("live");
    // Starts while "live" is still in flight, so recovery has to tell that print from rows left at
    // "printing" by an earlier run.
    auto recovering = pump.recoverInterruptedTickets();
    // Counts kitchen, number and online; the receipt is no ticket, "done" is printed and "live" is
    // in flight.
    EXPECT_EQ(QCoro::waitFor(recovering), 3);
    EXPECT_EQ(QCoro::waitFor(live).status, "printed");
    struct Case {
        QString id;
        QString status;
        qint64 attempts;
    };
    // Recovery changes the status but not the attempts: "number" keeps its 2. "live" goes from 0
    // to 1 through its own print.
    const std::vector<Case> afterRecovery = {{"kitchen", "failed", 1}, {"number", "failed", 2},
                                             {"online", "failed", 1},  {"receipt", "printing", 1},
                                             {"done", "printed", 1},   {"live", "printed", 1}};
    for (const auto& c : afterRecovery) {
        EXPECT_EQ(journalOf(c.id).status, c.status) << c.id.toStdString();
        EXPECT_EQ(journalOf(c.id).attempts, c.attempts) << c.id.toStdString();
    }

    // Once back at "failed", the tickets are picked up by an ordinary pass, while the receipt
    // stays at "printing".
    tick(pump);
    for (const QString id : {"kitchen", "number", "online"})
        EXPECT_EQ(journalOf(id).status, "printed") << id.toStdString();
    EXPECT_EQ(journalOf("receipt").status, "printing");
}

} // namespace print_retry_pump_test
