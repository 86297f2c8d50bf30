/*
 * Runs the suspend, cancel and release commands for a table against a temporary database and
 * checks what they leave behind: orders, table state, locks, payment attempts, audit rows and
 * fiscal rows. The command tests seed that database, build an executor on it and send the command
 * through the bus handler in a transaction. A fake lock gate and a recording stock log the
 * outgoing calls, which are compared after the database block has ended. The refusal tests compare
 * a database fingerprint from before and after the command, so a partial write shows up as a
 * failure.
 */
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/tables/suspend_table_commands.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include "table_command_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace suspend_table_commands_test {

using namespace venquil::table_testing;
using venquil::testing::Bus;
using venquil::testing::TempAppDatabase;

namespace {

using Result = CommandResult<QString>;
constexpr RunOptions kInTransaction{.runInTransaction = true};
// With kHub a suspend asks the gate to release its claims; with kLocal the gate gets no call at
// all, as the suspend cases show.
const auto kHub = SharedOrderCoordinationMode::hubValidated;
const auto kLocal = SharedOrderCoordinationMode::localOnly;
// Compared literally with the error of both suspend and cancel, so a change of wording has to be
// made here too.
const char* kSellerMessage = "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.";

// The actor goes into the metadata only; the command's own user field stays kUser. A case that
// passes nullopt therefore shows that the seller check looks at the metadata and is not satisfied
// by the other field.
SuspendTableOrderCommand suspendCommand(const QString& tableId, const QString& orderId,
                                        SharedOrderCoordinationMode mode = kHub,
                                        std::optional<QString> actor = kUser) {
    return SuspendTableOrderCommand{
        tableMetadata("cmd-suspend", std::move(actor)), tableId, orderId, kDevice, kUser, {mode}};
}

CancelTableOrderCommand cancelCommand(const QString& tableId, const QString& orderId,
                                      std::optional<QString> actor = kUser) {
    return CancelTableOrderCommand{
        tableMetadata("cmd-cancel", std::move(actor)), tableId, orderId, kDevice, kUser, {kHub}};
}

ReleaseEmptyTableCommand releaseCommand(const QString& tableId, const QString& reden) {
    // Support tools run without a signed-in seller.
    return ReleaseEmptyTableCommand{tableMetadata("cmd-release", std::nullopt), tableId, reden, {kHub}};
}

// The lookup result is dereferenced without a check, so the order must have been seeded first.
QString statusOf(AppDatabase& d, const QString& orderId) {
    return OrderFoundationRepository(d).findById(orderId)->status;
}

// Gives nullopt when the table has no state row, which is how the tests recognise a freed table. A
// row with an empty list would give a different value.
std::optional<QStringList> stateList(AppDatabase& d, const QString& tableId) {
    const auto state = OpenTableStateRepository(d).findByTableId(tableId);
    return state ? std::optional<QStringList>(state->activeOrderIds) : std::nullopt;
}

// Comparing dumped text pins the whole payload, so an extra or missing key fails the test. Table
// T1 and device kassa-1 are fixed here, so it fits only commands on that table from that device.
std::string auditDump(Json snapshot, const char* commandId) {
    return Json{{"entityType", "table"},
                {"entityId", "T1"},
                {"snapshot", std::move(snapshot)},
                {"commandId", commandId},
                {"sourceDeviceId", "kassa-1"}}
        .dump();
}

Json cancelledEntry(const char* orderId, const std::optional<QString>& actor = kUser) {
    Json entry{{"journalFormat", 2}};
    // Without an actor the key is left out altogether, not written as null. The release tests rely
    // on this, because their command carries no actor.
    if (actor)
        entry["actorUserId"] = *actor;
    entry["orderId"] = orderId;
    entry["orderType"] = "table";
    entry["tableId"] = "T1";
    entry["vanStatus"] = "open";
    entry["naarStatus"] = "cancelled";
    return entry;
}

void seedOrders(AppDatabase& d, const std::vector<OrderFoundationEntry>& orders) {
    OrderFoundationRepository repo(d);
    for (const OrderFoundationEntry& order : orders)
        repo.create(order);
}

} // namespace

TEST(EmptyBillPaymentsTest, EuroTextForOperatorMessages) {
    // Cents become euros with a decimal comma and two padded digits, so 5 gives 0,05. The minus
    // sign goes before the euro sign, followed by a space: -250 gives "- € 2,50".
    const std::vector<std::pair<qint64, QString>> cases{
        {1234, "€ 12,34"}, {5, "€ 0,05"}, {-250, "- € 2,50"}, {0, "€ 0,00"}, {500, "€ 5,00"}};
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(euroTekst(cents), text) << cents;
}

// ---- suspend ----

TEST(SuspendTableOrderCommandTest, KeepsEveryBillAndGivesUpTheLockAndClaims) {
    struct Case {
        const char* name;
        SharedOrderCoordinationMode mode;
        bool failReleaseTable;
        bool failReleaseOrder;
        // The exact gate calls in order. A failed table release ends the sequence, so releaseOrder
        // is missing in that case; a failed order release is still listed because the call was
        // made. Neither failure changes the command's success.
        QStringList calls;
    };
    const std::vector<Case> cases{
        {"hub validated", kHub, false, false, {"releaseTable T1", "releaseOrder o1"}},
        {"local only: no claims", kLocal, false, false, {}},
        {"table release fails: ends the releases, still succeeds", kHub, true, false, {"releaseTable T1"}},
        {"order release fails: still succeeds", kHub, false, true, {"releaseTable T1", "releaseOrder o1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        FakeLockGate gate;
        gate.failReleaseTable = c.failReleaseTable;
        gate.failReleaseOrder = c.failReleaseOrder;
        RecordingStock stock;
        db.run([&](AppDatabase& d) {
            // Two bills share the table and only o1 is named in the command, so the checks below
            // also cover what happens to the bill that was not named.
            seedOrders(d, {tableOrder("o1", "T1", 1), tableOrder("o2", "T1", 2)});
            seedState(d, "T1", {"o1", "o2"});
            // The lock belongs to the register that sends the command, so it does not block the
            // suspend. Its absence afterwards shows that the local lock is dropped, also in local
            // mode and when a gate release fails.
            lockFor(d, "o1", kDevice, kUser);
            // Whole entries are kept for comparison: a suspend must leave the order and the
            // table's active list exactly as they were.
            const auto ordersBefore = OrderFoundationRepository(d).findById("o1");
            const auto stateBefore = OpenTableStateRepository(d).findByTableId("T1");
            FiscalJournalService journal(d);
            SuspendTableOrderCommandExecutor executor(d, journal, &gate, stock);
            EXPECT_EQ(Bus(d).handler.run(suspendCommand("T1", "o1", c.mode), executor, kInTransaction),
                      Result::success("o1"));
            EXPECT_EQ(OrderFoundationRepository(d).findById("o1"), ordersBefore);
            EXPECT_EQ(OpenTableStateRepository(d).findByTableId("T1"), stateBefore);
            EXPECT_FALSE(activeLock(d, "o1"));
            const auto audit = auditRows(d);
            // Guards the index below. A failed ASSERT returns from this lambda only, so the gate
            // and stock checks after the database block still run.
            ASSERT_EQ(audit.size(), 1u);
            EXPECT_EQ(audit[0].type, "table.suspended");
            EXPECT_EQ(audit[0].payload.dump(),
                      auditDump({{"orderId", "o1"}, {"tableId", "T1"}}, "cmd-suspend"));
            const auto fiscal = fiscalRows(d);
            ASSERT_EQ(fiscal.size(), 1u);
            EXPECT_EQ(fiscal[0].type, "table_suspended");
            EXPECT_EQ(fiscal[0].reference, "T1");
            EXPECT_EQ(
                fiscal[0].payload.dump(),
                Json({{"journalFormat", 2}, {"actorUserId", "u1"}, {"tableId", "T1"}, {"orderId", "o1"}})
                    .dump());
        });
        EXPECT_EQ(gate.calls, c.calls);
        // Stock gets one call with both active orders of the table, although the command names
        // only o1. This holds in all four cases, failed gate releases included.
        EXPECT_EQ(stock.calls, QStringList{"o1,o2"});
    }
}

TEST(SuspendTableOrderCommandTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        SuspendTableOrderCommand command;
        const char* stateStatus; // nullptr: no state
        const char* code;
        const char* message;
    };
    // Shared by three refusals: order of another table, order not open, and order off the active
    // list. Only the message tells them apart, which is why code and message are both compared.
    const char* invalid = "table.suspend_invalid_order_state";
    const std::vector<Case> cases{
        {"no seller", suspendCommand("T1", "o1", kHub, std::nullopt), "occupied", "seller_required",
         kSellerMessage},
        {"unknown order", suspendCommand("T1", "o9"), "occupied", "validation.related_record_not_found",
         "Table order not found."},
        {"deleted order", suspendCommand("T1", "gone"), "occupied", "validation.related_record_not_found",
         "Table order not found."},
        {"order of another table", suspendCommand("T1", "other"), "occupied", invalid,
         "Deze bon hoort niet bij deze tafel."},
        {"order not open", suspendCommand("T1", "done"), "occupied", invalid,
         "Table order is not open (status=finalized); cannot suspend."},
        {"no state", suspendCommand("T1", "o1"), nullptr, "table.suspend_no_active_state",
         "Deze tafel staat niet open, er is niets om te bewaren."},
        {"state of another status", suspendCommand("T1", "o1"), "reserved", "table.suspend_no_active_state",
         "Deze tafel staat niet open, er is niets om te bewaren."},
        {"not on the active list", suspendCommand("T1", "off"), "occupied", invalid,
         "Deze bon staat niet (meer) op de actieve lijst van deze tafel."},
        {"locked by another register", suspendCommand("T1", "locked"), "occupied", "order.locked_by_other",
         "Table order is locked by another session."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        FakeLockGate gate;
        RecordingStock stock;
        db.run([&](AppDatabase& d) {
            // The row exists but carries a deletion time. The answer must be the same as for an
            // order that was never created.
            OrderFoundationEntry gone = tableOrder("gone", "T1");
            gone.deletedAt = kBaseTime;
            seedOrders(d, {tableOrder("o1", "T1"), gone, tableOrder("other", "T2"),
                           tableOrder("done", "T1", 1, "finalized"), tableOrder("off", "T1"),
                           tableOrder("locked", "T1")});
            // The deleted, foreign and finalized orders are put on the active list on purpose, so
            // that their own check gives the refusal and not the list check. Only "off" is an
            // existing order kept out of it. A "reserved" state must give the same error as no
            // state.
            if (c.stateStatus)
                seedState(d, "T1", {"o1", "gone", "other", "done", "locked"}, c.stateStatus);
            lockFor(d, "locked", "kassa-2", "u2");
            // Taken after the last seeding step; taken earlier, the seeded rows themselves would
            // count as a change.
            const QString before = tableCommandFingerprint(d);
            FiscalJournalService journal(d);
            SuspendTableOrderCommandExecutor executor(d, journal, &gate, stock);
            EXPECT_EQ(Bus(d).handler.run(c.command, executor, kInTransaction),
                      Result::failure(CommandError{c.code, c.message}));
            EXPECT_EQ(tableCommandFingerprint(d), before);
        });
        // A refusal must also stay silent outside the database: no claim is released and no stock
        // call is made.
        EXPECT_TRUE(gate.calls.isEmpty());
        EXPECT_TRUE(stock.calls.isEmpty());
    }
}

// ---- cancel an empty bill ----

TEST(CancelTableOrderCommandTest, CancelsTheEmptyBillWithItsEmptyCompanions) {
    struct Case {
        const char* name;
        QString orderId;
        // The order of the ids counts: the named order comes first, then its companions. Fiscal
        // rows, the executor's id list and the stock text are all compared in this order.
        QStringList cancelled;
        std::optional<QStringList> remaining;
        QStringList calls;
        Json snapshot;
    };
    // On T1: o1 and o2 (bill 1, empty), o3 (bill 1, locked elsewhere), o4 (bill 1, with a line), o5 (bill 2).
    const std::vector<Case> cases{
        {"bill 2 leaves bill 1 on the table",
         "o5",
         {"o5"},
         QStringList{"o1", "o2", "o3", "o4"},
         {"releaseOrder o5"},
         {{"orderId", "o5"}, {"tableId", "T1"}}},
        {"empty companion of the same bill goes along, locked and filled ones stay",
         "o1",
         {"o1", "o2"},
         QStringList{"o3", "o4", "o5"},
         {"releaseOrder o1", "releaseOrder o2"},
         {{"orderId", "o1"}, {"tableId", "T1"}, {"alsoCancelledOrderIds", {"o2"}}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        FakeLockGate gate;
        RecordingStock stock;
        QStringList cancelledIds;
        db.run([&](AppDatabase& d) {
            // o1 has no bill number and counts as bill 1. That is why cancelling o1 takes o2
            // along, while o5 on bill 2 stays.
            seedOrders(d, {tableOrder("o1", "T1", std::nullopt), tableOrder("o2", "T1", 1),
                           tableOrder("o3", "T1", 1), tableOrder("o4", "T1", 1), tableOrder("o5", "T1", 2)});
            // One line is enough to make o4 non-empty, so it stays open although it shares bill 1
            // with o1.
            OrderLineRepository(d).create(liveLine("l4", "o4"));
            seedState(d, "T1", {"o1", "o2", "o3", "o4", "o5"});
            lockFor(d, c.orderId, kDevice, kUser);
            // A lock of another register on a companion only keeps that companion out of the
            // cancel. The same lock on the named order refuses the whole command, as the refusal
            // test below shows.
            lockFor(d, "o3", "kassa-2", "u2");
            FiscalJournalService journal(d);
            CancelTableOrderCommandExecutor executor(d, journal, &gate, stock);
            EXPECT_EQ(Bus(d).handler.run(cancelCommand("T1", c.orderId), executor, kInTransaction),
                      Result::success(c.orderId));
            // Copied out here because the executor lives only inside this lambda.
            cancelledIds = executor.cancelledOrderIds();
            for (const QString& id : QStringList{"o1", "o2", "o3", "o4", "o5"})
                EXPECT_EQ(statusOf(d, id), c.cancelled.contains(id) ? "cancelled" : "open")
                    << id.toStdString();
            EXPECT_EQ(OrderFoundationRepository(d).findById(c.orderId)->version, 2);
            EXPECT_FALSE(activeLock(d, c.orderId));
            EXPECT_TRUE(activeLock(d, "o3"));
            EXPECT_EQ(stateList(d, "T1"), c.remaining);
            const auto audit = auditRows(d);
            ASSERT_EQ(audit.size(), 1u);
            EXPECT_EQ(audit[0].type, "table.cancelled_empty");
            EXPECT_EQ(audit[0].payload.dump(), auditDump(c.snapshot, "cmd-cancel"));
            const auto fiscal = fiscalRows(d);
            // Each cancelled order gets its own fiscal row, while the command as a whole writes
            // one audit row. Cancelling o1 gives two fiscal rows, and o2 appears in the audit only
            // under alsoCancelledOrderIds.
            ASSERT_EQ(fiscal.size(), static_cast<size_t>(c.cancelled.size()));
            for (qsizetype i = 0; i < c.cancelled.size(); ++i) {
                EXPECT_EQ(fiscal[i].type, "order_cancelled");
                EXPECT_EQ(fiscal[i].reference, c.cancelled[i]);
                EXPECT_EQ(fiscal[i].payload.dump(),
                          cancelledEntry(c.cancelled[i].toUtf8().constData()).dump());
            }
        });
        EXPECT_EQ(cancelledIds, c.cancelled);
        EXPECT_EQ(gate.calls, c.calls);
        // Cancelled orders reach stock in one joined call, here "o5 terug" or "o1,o2 terug".
        EXPECT_EQ(stock.calls, QStringList{c.cancelled.join(QLatin1Char(',')) + " terug"});
    }
}

TEST(CancelTableOrderCommandTest, LastBillFreesTheTableAndCashWithoutASaleLapses) {
    TempAppDatabase db;
    FakeLockGate gate;
    RecordingStock stock;
    db.run([&](AppDatabase& d) {
        seedOrders(d, {tableOrder("o1", "T1")});
        seedState(d, "T1", {"o1"});
        PaymentAttemptRepository attempts(d);
        // Three attempts that must be told apart: completed cash without a sale lapses, a failed
        // attempt is left alone, and a completed attempt tied to sale s1 is left alone too. None
        // of them blocks the cancel.
        attempts.create(attempt("cash", "o1", 500, "cash", "completed"));
        attempts.create(attempt("failed", "o1", 300, "card", "failed"));
        attempts.create(attempt("sold", "o1", 200, "card", "completed", QStringLiteral("s1")));
        FiscalJournalService journal(d);
        CancelTableOrderCommandExecutor executor(d, journal, &gate, stock);
        EXPECT_EQ(Bus(d).handler.run(cancelCommand("T1", "o1"), executor, kInTransaction),
                  Result::success("o1"));
        // o1 was the last active order, so the state row goes away instead of staying behind with
        // an empty list.
        EXPECT_FALSE(stateList(d, "T1"));
        // Comparing the full entry shows that only the status, the failure reason and the update
        // time change; amount and method are kept.
        PaymentAttemptEntry lapsed = attempt("cash", "o1", 500, "cash", "cancelled");
        lapsed.failureReason = QStringLiteral("vervallen_lege_bon");
        lapsed.updatedAt = kCommandTime;
        EXPECT_EQ(attempts.findById("cash"), lapsed);
        EXPECT_EQ(attempts.findById("failed"), attempt("failed", "o1", 300, "card", "failed"));
        EXPECT_EQ(attempts.findById("sold"),
                  attempt("sold", "o1", 200, "card", "completed", QStringLiteral("s1")));
        // Only the lapsed cash attempt is reported. The key is absent when nothing lapsed, as in
        // the snapshots of the previous test.
        EXPECT_EQ(
            auditRows(d).at(0).payload.dump(),
            auditDump({{"orderId", "o1"},
                       {"tableId", "T1"},
                       {"vervallenBetalingen",
                        {{{"id", "cash"}, {"orderId", "o1"}, {"method", "cash"}, {"amountCents", 500}}}}},
                      "cmd-cancel"));
    });
    // The table claim is released first, and only because the table became free. With other bills
    // left, the previous test sees just the order releases.
    EXPECT_EQ(gate.calls, (QStringList{"releaseTable T1", "releaseOrder o1"}));
}

TEST(CancelTableOrderCommandTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        CancelTableOrderCommand command;
        const char* stateStatus; // nullptr: no state
        const char* code;
        const char* message;
    };
    const char* invalid = "table.cancel_invalid_order_state";
    const std::vector<Case> cases{
        {"no seller", cancelCommand("T1", "o1", std::nullopt), "occupied", "seller_required", kSellerMessage},
        {"unknown order", cancelCommand("T1", "o9"), "occupied", "validation.related_record_not_found",
         "Table order not found."},
        {"order of another table", cancelCommand("T1", "other"), "occupied", invalid,
         "Deze bon hoort niet bij deze tafel."},
        {"order not open", cancelCommand("T1", "done"), "occupied", invalid,
         "Table order is not open (status=finalized); cannot cancel."},
        {"order with lines", cancelCommand("T1", "full"), "occupied", "table.cancel_not_empty",
         "Table order has lines; use suspend/close instead of cancel."},
        {"no state", cancelCommand("T1", "o1"), nullptr, "table.cancel_no_active_state",
         "Deze tafel staat niet open, er is niets om te annuleren."},
        {"not on the active list", cancelCommand("T1", "off"), "occupied", invalid,
         "Deze bon staat niet (meer) op de actieve lijst van deze tafel."},
        {"locked by another register", cancelCommand("T1", "locked"), "occupied", "order.locked_by_other",
         "Table order is locked by another session."},
        {"card payment without a sale", cancelCommand("T1", "paid"), "occupied",
         "table.cancel_unsettled_payments",
         "Op deze tafel staat € 5,00 aan betalingen zonder verkoop (pin of nog bezig). Reken af of laat "
         "support "
         "de tafel vrijgeven."},
        {"running payment on an empty companion", cancelCommand("T1", "b2"), "occupied",
         "table.cancel_unsettled_payments",
         "Op deze tafel staat € 12,34 aan betalingen zonder verkoop (pin of nog bezig). Reken af of laat "
         "support "
         "de tafel vrijgeven."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        FakeLockGate gate;
        RecordingStock stock;
        db.run([&](AppDatabase& d) {
            // "paid" sits on bill 3, apart from the others with a given number, and b2 and b2x
            // form bill 2. Each payment case thus meets only its own attempt.
            seedOrders(d, {tableOrder("o1", "T1"), tableOrder("other", "T2"),
                           tableOrder("done", "T1", 1, "finalized"), tableOrder("full", "T1"),
                           tableOrder("off", "T1"), tableOrder("locked", "T1"), tableOrder("paid", "T1", 3),
                           tableOrder("b2", "T1", 2), tableOrder("b2x", "T1", 2)});
            OrderLineRepository(d).create(liveLine("l1", "full"));
            PaymentAttemptRepository attempts(d);
            // Completed like the cash attempt in the previous test, but by card and without a
            // sale. Such a payment does not lapse; it blocks the cancel, and its 500 cents appear
            // in the message as € 5,00.
            attempts.create(attempt("card", "paid", 500, "card", "completed"));
            // The payment hangs on b2x while the command names b2. Cancelling b2 would take its
            // empty companion along, so the companion's 1234 cents must block it as well.
            attempts.create(attempt("running", "b2x", 1234, "card", "in_progress"));
            if (c.stateStatus)
                seedState(d, "T1", {"o1", "other", "done", "full", "locked", "paid", "b2", "b2x"},
                          c.stateStatus);
            lockFor(d, "locked", "kassa-2", "u2");
            const QString before = tableCommandFingerprint(d);
            FiscalJournalService journal(d);
            CancelTableOrderCommandExecutor executor(d, journal, &gate, stock);
            EXPECT_EQ(Bus(d).handler.run(c.command, executor, kInTransaction),
                      Result::failure(CommandError{c.code, c.message}));
            EXPECT_EQ(tableCommandFingerprint(d), before);
            EXPECT_TRUE(executor.cancelledOrderIds().isEmpty());
        });
        EXPECT_TRUE(gate.calls.isEmpty());
        EXPECT_TRUE(stock.calls.isEmpty());
    }
}

// ---- release ----

TEST(ReleaseEmptyTableCommandTest, FreesTheTableOverridingLocksAndReportsPayments) {
    TempAppDatabase db;
    FakeLockGate gate;
    QStringList activeIds;
    // Starts at a value that no expectation below uses, so a total that was never filled in cannot
    // pass.
    qint64 lapsedCents = -1;
    qint64 blockingCents = -1;
    db.run([&](AppDatabase& d) {
        // The list seeded below mixes an open order, an id without a row, a finalized order and an
        // order of table T2, to show how release treats each of them.
        seedOrders(
            d, {tableOrder("o1", "T1"), tableOrder("done", "T1", 1, "finalized"), tableOrder("o2", "T2", 2)});
        seedState(d, "T1", {"o1", "missing", "done", "o2"});
        // Another register holds this lock. Suspend and cancel would refuse here; release goes
        // through and removes the lock.
        lockFor(d, "o1", "kassa-2", "u2");
        PaymentAttemptRepository attempts(d);
        attempts.create(attempt("cash", "o1", 250, "cash", "completed"));
        attempts.create(attempt("pending", "o2", 700, "card", "in_progress"));
        FiscalJournalService journal(d);
        ReleaseEmptyTableCommandExecutor executor(d, journal, &gate);
        // The spaces around the reason are trimmed before it reaches the audit row, which expects
        // "gast vertrokken".
        EXPECT_EQ(Bus(d).handler.run(releaseCommand("T1", "  gast vertrokken "), executor, kInTransaction),
                  Result::success("T1"));
        activeIds = executor.activeOrderIds();
        lapsedCents = executor.vervallenCents();
        blockingCents = executor.blokkerendCents();

        EXPECT_FALSE(stateList(d, "T1"));
        EXPECT_EQ(statusOf(d, "o1"), "cancelled");
        // The order's type and table are not looked at: what the list holds is released.
        EXPECT_EQ(statusOf(d, "o2"), "cancelled");
        EXPECT_EQ(statusOf(d, "done"), "finalized");
        EXPECT_FALSE(activeLock(d, "o1"));
        EXPECT_EQ(attempts.findById("cash")->status, "cancelled");
        // A running card payment does not stop a release, unlike a cancel. The attempt stays
        // untouched although its order o2 is cancelled, and it is reported in the audit and in
        // blokkerendCents.
        EXPECT_EQ(attempts.findById("pending"), attempt("pending", "o2", 700, "card", "in_progress"));
        const auto audit = auditRows(d);
        ASSERT_EQ(audit.size(), 1u);
        EXPECT_EQ(audit[0].type, "table.released_empty");
        // orderIds keeps the list as it was, including the missing and finalized ids;
        // geannuleerdeOrderIds holds only the two orders that were really cancelled. Lapsed and
        // still open payments are listed separately.
        EXPECT_EQ(
            audit[0].payload.dump(),
            auditDump({{"tableId", "T1"},
                       {"reden", "gast vertrokken"},
                       {"orderIds", {"o1", "missing", "done", "o2"}},
                       {"geannuleerdeOrderIds", {"o1", "o2"}},
                       {"vervallenBetalingen",
                        {{{"id", "cash"}, {"orderId", "o1"}, {"method", "cash"}, {"amountCents", 250}}}},
                       {"openstaandeBetalingen",
                        {{{"id", "pending"},
                          {"orderId", "o2"},
                          {"method", "card"},
                          {"provider", "ccv_its"},
                          {"status", "in_progress"},
                          {"amountCents", 700}}}}},
                      "cmd-release"));
        const auto fiscal = fiscalRows(d);
        ASSERT_EQ(fiscal.size(), 2u);
        EXPECT_EQ(fiscal[0].payload.dump(), cancelledEntry("o1", std::nullopt).dump());
        EXPECT_EQ(fiscal[1].payload.dump(), cancelledEntry("o2", std::nullopt).dump());
    });
    EXPECT_EQ(activeIds, (QStringList{"o1", "missing", "done", "o2"}));
    EXPECT_EQ(lapsedCents, 250);
    EXPECT_EQ(blockingCents, 700);
    // Claims are released for every id on the list, also for the missing and the finalized order,
    // after the table claim itself.
    EXPECT_EQ(gate.calls, (QStringList{"releaseTable T1", "releaseOrder o1", "releaseOrder missing",
                                       "releaseOrder done", "releaseOrder o2"}));
}

TEST(ReleaseEmptyTableCommandTest, TableOfOnlyClosedOrMissingOrdersIsFreedWithoutCancelling) {
    TempAppDatabase db;
    db.run([&](AppDatabase& d) {
        seedOrders(d, {tableOrder("done", "T1", 1, "finalized")});
        seedState(d, "T1", {"done", "missing"});
        FiscalJournalService journal(d);
        // Release must also work without a lock gate, even though the command asks for hub mode.
        ReleaseEmptyTableCommandExecutor executor(d, journal, nullptr);
        EXPECT_EQ(Bus(d).handler.run(releaseCommand("T1", "opruimen"), executor, kInTransaction),
                  Result::success("T1"));
        EXPECT_FALSE(stateList(d, "T1"));
        EXPECT_EQ(statusOf(d, "done"), "finalized");
        // Fiscal rows belong to cancelled orders, not to the release itself, so with nothing to
        // cancel there are none. The audit row is still written.
        EXPECT_EQ(rowCount(d, "fiscal_journal_entries"), 0);
        // The list of cancelled orders is present but empty, while both payment keys are left out
        // when there is nothing to report.
        EXPECT_EQ(auditRows(d).at(0).payload["snapshot"].dump(),
                  Json({{"tableId", "T1"},
                        {"reden", "opruimen"},
                        {"orderIds", {"done", "missing"}},
                        {"geannuleerdeOrderIds", Json::array()}})
                      .dump());
    });
}

TEST(ReleaseEmptyTableCommandTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        ReleaseEmptyTableCommand command;
        const char* code;
        const char* message;
    };
    // The reason of three spaces counts as empty after trimming. T2 is refused because no state is
    // seeded for it.
    const std::vector<Case> cases{
        {"reason of only spaces", releaseCommand("T1", "   "), "table.release_reason_required",
         "Geef een reden op; die komt in het audit-spoor."},
        {"free table", releaseCommand("T2", "weg"), "table.release_no_state", "Deze tafel staat niet bezet."},
        {"articles on the table", releaseCommand("T1", "weg"), "table.release_not_empty",
         "Op deze tafel staan nog artikelen. Reken af, of haal ze eerst weg en geef hem dan vrij."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        FakeLockGate gate;
        db.run([&](AppDatabase& d) {
            seedOrders(d, {tableOrder("o1", "T1"), tableOrder("full", "T1", 2)});
            // A line on one order blocks the release of the whole table: o1 is empty, but it may
            // not be cancelled on its own either.
            OrderLineRepository(d).create(liveLine("l1", "full"));
            seedState(d, "T1", {"o1", "full"});
            const QString before = tableCommandFingerprint(d);
            FiscalJournalService journal(d);
            ReleaseEmptyTableCommandExecutor executor(d, journal, &gate);
            EXPECT_EQ(Bus(d).handler.run(c.command, executor, kInTransaction),
                      Result::failure(CommandError{c.code, c.message}));
            // An equal fingerprint shows that the refusal left o1 open and the table occupied.
            EXPECT_EQ(tableCommandFingerprint(d), before);
        });
        EXPECT_TRUE(gate.calls.isEmpty());
    }
}

} // namespace suspend_table_commands_test
