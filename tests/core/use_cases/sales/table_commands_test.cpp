/*
 * Runs the commands that open a table, add a bill, assign an order to a table and transfer an
 * order, against a temporary database with the real stores. The command tests seed rows, build an
 * executor around the fakes, send the command through the bus inside a transaction and compare the
 * stored rows, journal entries, tickets and published ids. Refusal tests take a fingerprint after
 * seeding and expect the same text after the failure, so seeding must be complete before the
 * fingerprint is taken. Fakes declared outside db.run are read once it has returned, when the
 * command's commit or rollback is over. The first two tests call the bill number rules directly,
 * without a command.
 */
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/tables/open_table_commands.h"
#include "core/use_cases/sales/tables/table_command_support.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include "table_command_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace table_commands_test {

using namespace venquil::table_testing;
using venquil::testing::Bus;
using venquil::testing::TempAppDatabase;

namespace {

using Result = CommandResult<QString>;
// The refusal tests depend on this transaction: FakeTickets stores a document before it throws,
// and only a rollback can take that document and the rows written before it away again.
constexpr RunOptions kInTransaction{.runInTransaction = true};
// Only this mode makes the open command ask the main register for a claim; with kLocal the gate
// may be null.
const auto kHub = SharedOrderCoordinationMode::hubValidated;
const auto kLocal = SharedOrderCoordinationMode::localOnly;

// The default mode is local, so tests that are not about the claim need no gate. The command id
// "cmd-open" comes back in the audit payload.
OpenTableCommand openCommand(const QString& tableId, SharedOrderCoordinationMode mode = kLocal,
                             std::optional<QString> actor = kUser) {
    return OpenTableCommand{tableMetadata("cmd-open", std::move(actor)),
                            tableId,
                            kDevice,
                            kUser,
                            {mode},
                            QStringLiteral("Kassa 1"),
                            QStringLiteral("Anna")};
}

// The id "cmd-add" and the device from tableMetadata are what the audit assertion expects to find
// again.
AddOrderToTableCommand addBillCommand(const QString& tableId, std::optional<QString> actor = kUser) {
    return AddOrderToTableCommand{tableMetadata("cmd-add", std::move(actor)),
                                  tableId,
                                  kDevice,
                                  kUser,
                                  QStringLiteral("Kassa 1"),
                                  QStringLiteral("Anna"),
                                  true};
}

// The last value, "7", is the pager number that the ticket request has to carry. nieuw asks for a
// new bill and bij names an existing one to join; both matter only when the table is occupied.
AssignToTableCommand assignCommand(const QString& orderId, const QString& tableId, bool nieuw = false,
                                   std::optional<qint64> bij = std::nullopt,
                                   std::optional<QString> actor = kUser) {
    return AssignToTableCommand{tableMetadata("cmd-assign", std::move(actor)),
                                orderId,
                                tableId,
                                nieuw,
                                bij,
                                QStringLiteral("Kassa 1"),
                                QStringLiteral("Anna"),
                                QStringLiteral("7")};
}

// Takes the order first, while the command itself wants from, to and then the order. All three are
// QString, so a swapped pair compiles and shows up only as a wrong refusal or a wrong move.
TransferTableCommand transferCommand(const QString& orderId, const QString& from, const QString& to,
                                     bool nieuw = false, std::optional<qint64> bij = std::nullopt,
                                     std::optional<QString> actor = kUser) {
    return TransferTableCommand{
        tableMetadata("cmd-transfer", std::move(actor)), from, to, orderId, nieuw, bij};
}

// Only for orders the test knows to be stored, because the optional is dereferenced without a
// check.
OrderFoundationEntry stored(AppDatabase& d, const QString& id) {
    return *OrderFoundationRepository(d).findById(id);
}

// Empty when the table has no state row, which is how the transfer test sees that the last order
// has left a table.
std::optional<OpenTableStateEntry> stateOf(AppDatabase& d, const QString& tableId) {
    return OpenTableStateRepository(d).findByTableId(tableId);
}

OrderFoundationEntry directOrder(const QString& id) {
    OrderFoundationEntry e = tableOrder(id, QString(), std::nullopt);
    e.orderType = QStringLiteral("direct_sale");
    // Reset explicitly, because the empty QString passed to tableOrder still makes the optional
    // hold a value, and a direct sale must have no table at all.
    e.tableId = std::nullopt;
    return e;
}

// Floor tables T1 ("12"), T2 ("14"), an inactive TX and a deleted TD.
void seedFloor(AppDatabase& d) {
    TableRepository tables(d);
    tables.create(floorTable("T1", "12"));
    tables.create(floorTable("T2", "14"));
    tables.create(floorTable("TX", "99", false));
    TableFoundationEntry deleted = floorTable("TD", "98");
    // isActive stays true here, so a refusal of TD can only come from deletedAt, just as a refusal
    // of TX can only come from its inactive flag.
    deleted.deletedAt = kBaseTime;
    tables.create(deleted);
}

// Builds the envelope that the four commands share around their own snapshot. The entity is the
// table, and after a transfer that is the table the order went to.
std::string auditDump(const QString& entityId, Json snapshot, const char* commandId) {
    return Json{{"entityType", "table"},
                {"entityId", entityId},
                {"snapshot", std::move(snapshot)},
                {"commandId", commandId},
                {"sourceDeviceId", "kassa-1"}}
        .dump();
}

} // namespace

// ---- shared rules ----

TEST(TableCommandSupportTest, HighestBillSkipsMissingOrdersAndCountsAbsentNumbersAsOne) {
    struct Case {
        const char* name;
        QStringList ids;
        qint64 expected;
    };
    // Order a has no number and counts as 1, c is finalized with bill 3 and d is deleted with bill
    // 5. The last case therefore takes the highest of 1, 3 and 5: neither status nor deletion
    // hides a number that was already given out. Ids without an order add nothing, and an empty
    // list gives 0.
    const std::vector<Case> cases{{"empty list", {}, 0},
                                  {"no bill numbers", {"a", "b"}, 1},
                                  {"missing ids skipped", {"x", "a", "y"}, 1},
                                  {"deleted and finalized count", {"a", "c", "d"}, 5}};
    // One database serves all cases, since the rule only reads the orders and no case changes what
    // the next one sees.
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        OrderFoundationRepository orders(d);
        orders.create(tableOrder("a", "T1", std::nullopt));
        orders.create(tableOrder("b", "T1", std::nullopt));
        orders.create(tableOrder("c", "T1", 3, "finalized"));
        OrderFoundationEntry deleted = tableOrder("d", "T1", 5);
        deleted.deletedAt = kBaseTime;
        orders.create(deleted);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.run([&](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            return hoogsteRekeningOpTafel(orders, c.ids);
        }),
                  c.expected);
    }
}

// The rule has three outcomes. A free table always starts at bill 1, whatever was asked. Joining
// takes the number asked for as it stands, or 1 when none is given. A new bill on an occupied
// table gets the highest number plus one.
TEST(TableCommandSupportTest, BillNumberOfAPlacedOrder) {
    struct Case {
        const char* name;
        QStringList targetIds;
        bool nieuw;
        std::optional<qint64> bij;
        qint64 expected;
    };
    // On the free table the wishes for bill 4 and bill 3 are both ignored. Bill 2 is accepted on
    // the occupied table although no order there carries it, so the rule does not check that a
    // joined bill exists.
    const std::vector<Case> cases{{"free table, new bill asked", {}, true, 4, 1},
                                  {"free table, bill asked", {}, false, 3, 1},
                                  {"occupied, join without bij", {"a"}, false, std::nullopt, 1},
                                  {"occupied, join bill 2 that does not exist", {"a"}, false, 2, 2},
                                  {"occupied, new bill", {"a", "b"}, true, std::nullopt, 4}};
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        OrderFoundationRepository orders(d);
        // Bills 1 and 3 leave a gap on purpose. The new bill must become 4: filling the gap would
        // give 2 and counting the orders would give 3.
        orders.create(tableOrder("a", "T1", 1));
        orders.create(tableOrder("b", "T1", 3));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.run([&](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            return tableBillNumberForPlacement(orders, c.targetIds, c.nieuw, c.bij);
        }),
                  c.expected);
    }
}

// ---- open ----

TEST(OpenTableCommandTest, OpensAFreeTableWithBillOneLockedAndTicketsPublishedAfterTheCommit) {
    struct Case {
        const char* name;
        std::optional<qint64> hub;
        std::optional<qint64> local;
        std::optional<qint64> expected;
        QStringList asked;
    };
    // The main register is asked first and the local counter only when it gives nothing, so with
    // 12 and 5 available the order gets 12 and the local counter stays untouched. Without either
    // number the table still opens, with an order that has none.
    const std::vector<Case> cases{
        {"main register's number", 12, 5, 12, {"hub l1"}},
        {"local counter when the main register gives none", std::nullopt, 5, 5, {"hub l1", "local l1"}},
        {"no number at all", std::nullopt, std::nullopt, std::nullopt, {"hub l1", "local l1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        FixedOrderNumbers numbers;
        numbers.hub = c.hub;
        numbers.local = c.local;
        RecordingPublisher publisher;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            // A leftover row of another status does not stop the open; it is overwritten.
            seedState(d, "T1", {"stale"}, "reserved");
            publisher.connection = &d.connection();
            FakeTickets tickets(d);
            FiscalJournalService journal(d);
            SequenceIdSource ids;
            // The gate can be null because the command runs in local mode. The one numbers object
            // fills both source slots, and the default ticket policy prints on a table booking.
            OpenTableCommandExecutor executor(d, journal, nullptr, {&numbers, &numbers},
                                              {&tickets, {}, &publisher}, ids);
            // The result is the new order's id, and it must be the first one drawn from ids.
            EXPECT_EQ(Bus(d).handler.run(openCommand("T1"), executor, kInTransaction),
                      Result::success("id-1"));

            // The same builder as for seeded orders, moved to the command's time. Comparing whole
            // entries also catches a field that the command sets unexpectedly, such as a version
            // other than 1.
            OrderFoundationEntry expected = tableOrder("id-1", "T1", 1);
            expected.orderNumber = c.expected;
            expected.createdAt = kCommandTime;
            expected.updatedAt = kCommandTime;
            EXPECT_EQ(stored(d, "id-1"), expected);
            // Both times are the command's and "stale" is gone from the list, so nothing of the
            // leftover row survives the open.
            EXPECT_EQ(
                stateOf(d, "T1"),
                (OpenTableStateEntry{"T1", "t1", "l1", "occupied", {"id-1"}, kCommandTime, kCommandTime}));
            const auto lock = activeLock(d, "id-1");
            ASSERT_TRUE(lock);
            EXPECT_EQ(lock->lockedByDeviceId, kDevice);
            EXPECT_EQ(lock->lockedByUserId, kUser);
            // Without an expiry the edit lock does not lapse by itself while the table stays open.
            EXPECT_FALSE(lock->expiresAt);

            const auto audit = auditRows(d);
            ASSERT_EQ(audit.size(), 1u);
            EXPECT_EQ(audit[0].type, "table.opened");
            EXPECT_EQ(audit[0].payload.dump(),
                      auditDump("T1", {{"orderId", "id-1"}, {"status", "occupied"}}, "cmd-open"));
            const auto fiscal = fiscalRows(d);
            ASSERT_EQ(fiscal.size(), 1u);
            EXPECT_EQ(fiscal[0].type, "table_opened");
            EXPECT_EQ(fiscal[0].reference, "T1");
            // The fiscal entry carries the table's name next to its id, while the audit entry
            // above has only the id.
            EXPECT_EQ(fiscal[0].payload.dump(), Json({{"journalFormat", 2},
                                                      {"actorUserId", "u1"},
                                                      {"tableId", "T1"},
                                                      {"tafelnaam", "12"},
                                                      {"orderId", "id-1"}})
                                                    .dump());

            ASSERT_EQ(tickets.requests.size(), 1u);
            const OrderTicketRequest& request = tickets.requests[0];
            EXPECT_EQ(request.trigger, "table_booking");
            EXPECT_EQ(request.tableNumber, std::optional<QString>("12"));
            EXPECT_EQ(request.deviceLabel, std::optional<QString>("Kassa 1"));
            EXPECT_EQ(request.operatorDisplayName, std::optional<QString>("Anna"));
            EXPECT_EQ(request.order, expected);
            // The ticket gets the number as text, and an order without a number must give an
            // absent value rather than "0" or an empty text.
            EXPECT_EQ(request.orderNumber,
                      c.expected ? std::optional<QString>(QString::number(*c.expected)) : std::nullopt);
            EXPECT_FALSE(request.pagerNumber);
        });
        EXPECT_EQ(numbers.asked, c.asked);
        EXPECT_EQ(publisher.published, QStringList{"ticket-1"});
        // Depth 0 means that the transaction was over. Publishing inside it could announce a
        // document that a later rollback removes.
        EXPECT_EQ(publisher.depths, std::vector<int>{0});
    }
}

// The checks on seller, table and state have to come before the claim and the order number.
// Otherwise a refused open would leave the main register holding a table for nobody, which no
// local rollback undoes.
TEST(OpenTableCommandTest, RefusalsWriteNothingAndTakeNoClaim) {
    struct Case {
        const char* name;
        OpenTableCommand command;
        bool occupied;
        const char* code;
        const char* message;
    };
    // These commands run in hub mode with a gate that would grant the claim, so an empty call list
    // proves that the refusal came first and not that the gate was skipped for the mode.
    const std::vector<Case> cases{
        {"no seller", openCommand("T1", kHub, std::nullopt), false, "seller_required",
         "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"unknown table", openCommand("T9", kHub), false, "validation.related_record_not_found",
         "Tafel niet gevonden."},
        {"inactive table", openCommand("TX", kHub), false, "validation.related_record_inactive",
         "Deze tafel is niet meer actief."},
        {"deleted table", openCommand("TD", kHub), false, "validation.related_record_inactive",
         "Deze tafel is niet meer actief."},
        {"already occupied", openCommand("T1", kHub), true, "validation.invalid_status_transition",
         "Deze tafel is al in gebruik — mogelijk net geopend op een ander apparaat."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        FakeLockGate gate;
        FixedOrderNumbers numbers;
        // A number is available, so the empty asked list at the end means that the command never
        // reached for it.
        numbers.hub = 3;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            if (c.occupied) {
                OrderFoundationRepository(d).create(tableOrder("o1", "T1"));
                seedState(d, "T1", {"o1"});
            }
            // Taken after the seeding, including the occupied state, so that only the command's
            // own writes can make a difference.
            const QString before = tableCommandFingerprint(d);
            FakeTickets tickets(d);
            FiscalJournalService journal(d);
            OpenTableCommandExecutor executor(d, journal, &gate, {&numbers, &numbers},
                                              {&tickets, {}, nullptr});
            EXPECT_EQ(Bus(d).handler.run(c.command, executor, kInTransaction),
                      Result::failure(CommandError{c.code, c.message}));
            EXPECT_EQ(tableCommandFingerprint(d), before);
            EXPECT_TRUE(tickets.requests.empty());
        });
        EXPECT_TRUE(gate.calls.isEmpty());
        EXPECT_TRUE(numbers.asked.isEmpty());
    }
}

// The gate's answer is final in hub mode: whatever issue it returns becomes the command's error
// with the same code and message, and no row is written.
TEST(OpenTableCommandTest, MainRegisterClaimIsTakenOnlyInHubValidatedModeAndItsRefusalIsPassedOn) {
    struct Case {
        const char* name;
        SharedOrderCoordinationMode mode;
        std::optional<ValidationIssue> refusal;
        QStringList calls;
    };
    const ValidationIssue unavailable{"network.hub_unavailable", "Hoofdkassa niet bereikbaar"};
    const ValidationIssue inUse{"network.locked_by_other_device",
                                "Deze tafel is in gebruik op een andere kassa."};
    // The local-only case has a refusal waiting in the gate on purpose. If the command asked at
    // all, it would fail instead of opening the table.
    const std::vector<Case> cases{{"hub validated, granted", kHub, std::nullopt, {"acquireTable T1 by u1"}},
                                  {"local only, never asked", kLocal, inUse, {}},
                                  {"hub unavailable", kHub, unavailable, {"acquireTable T1 by u1"}},
                                  {"held by another register", kHub, inUse, {"acquireTable T1 by u1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        FakeLockGate gate;
        gate.refusal = c.refusal;
        // A refusal counts only when the mode makes the command ask for the claim, so the
        // local-only case is expected to succeed despite it.
        const bool refused = c.refusal && c.mode == kHub;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            const QString before = tableCommandFingerprint(d);
            FiscalJournalService journal(d);
            SequenceIdSource ids;
            // Without number sources and ticket service the open still has to work; it then yields
            // an order without a number and no tickets.
            OpenTableCommandExecutor executor(d, journal, &gate, {}, {}, ids);
            const Result result = Bus(d).handler.run(openCommand("T1", c.mode), executor, kInTransaction);
            if (refused) {
                EXPECT_EQ(result, Result::failure(*c.refusal));
                EXPECT_EQ(tableCommandFingerprint(d), before);
            } else {
                EXPECT_EQ(result, Result::success("id-1"));
                EXPECT_EQ(rowCount(d, "orders"), 1);
            }
        });
        // The whole list is compared, so a granted claim must also still be held: a releaseTable
        // after a successful open would fail here.
        EXPECT_EQ(gate.calls, c.calls);
    }
}

// Three ways in which no ticket id gets published, with different results for the open: it
// succeeds when the policy is off or there is no publisher, and fails when a ticket cannot be
// routed.
TEST(OpenTableCommandTest, TicketPolicyRoutingRefusalAndMissingPublisher) {
    struct Case {
        const char* name;
        bool policyPrints;
        bool refuseRouting;
        bool withPublisher;
        bool succeeds;
        qint64 documents;
        QStringList published;
    };
    // With the policy off nothing is stored. Without a publisher the one document stays stored
    // although nobody is told of it. With routing refused FakeTickets has stored a document, but
    // the count is 0 because the failed open takes it back together with the order.
    const std::vector<Case> cases{
        {"policy off: no tickets", false, false, true, true, 0, {}},
        {"no publisher: tickets stay pending", true, false, false, true, 1, {}},
        {"routing refused: fails, keeps no document", true, true, true, false, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        RecordingPublisher publisher;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            const QString before = tableCommandFingerprint(d);
            FakeTickets tickets(d);
            tickets.refuseRouting = c.refuseRouting;
            OrderTicketPrintPolicy policy;
            policy.printOrderTicketsOnTableBooking = c.policyPrints;
            FiscalJournalService journal(d);
            OpenTableCommandExecutor executor(d, journal, nullptr, {},
                                              {&tickets, policy, c.withPublisher ? &publisher : nullptr});
            const Result result = Bus(d).handler.run(openCommand("T1"), executor, kInTransaction);
            if (c.succeeds) {
                EXPECT_TRUE(result.isSuccess());
            } else {
                EXPECT_EQ(result, Result::failure(CommandError{"print.order_ticket_target_missing",
                                                               "Geen printer voor Cola"}));
                // Covers the order, lock, state and journal rows too, which must disappear along
                // with the ticket.
                EXPECT_EQ(tableCommandFingerprint(d), before);
            }
            EXPECT_EQ(rowCount(d, "print_documents"), c.documents);
            // Storing a document also adds a row to the print journal, so both counts rise and
            // roll back together.
            EXPECT_EQ(rowCount(d, "print_journal"), c.documents);
        });
        EXPECT_EQ(publisher.published, c.published);
    }
}

// ---- add bill ----

TEST(AddOrderToTableCommandTest, AddsTheNextBillLockedAndTicketed) {
    TempAppDatabase db;
    RecordingPublisher publisher;
    db.run([&](AppDatabase& d) {
        seedFloor(d);
        OrderFoundationRepository orders(d);
        // Has no bill number and so counts as bill 1. The finalized o2 still counts with 3 and the
        // id "missing" is skipped, which makes the added bill number 4.
        orders.create(tableOrder("o1", "T1", std::nullopt));
        orders.create(tableOrder("o2", "T1", 3, "finalized"));
        // This register's own lock on a bill does not stop it.
        lockFor(d, "o1", kDevice, kUser);
        seedState(d, "T1", {"o1", "missing", "o2"});
        publisher.connection = &d.connection();
        FakeTickets tickets(d);
        SequenceIdSource ids;
        AddOrderToTableCommandExecutor executor(d, {&tickets, {}, &publisher}, ids);
        EXPECT_EQ(Bus(d).handler.run(addBillCommand("T1"), executor, kInTransaction),
                  Result::success("id-1"));

        OrderFoundationEntry expected = tableOrder("id-1", "T1", 4);
        expected.createdAt = kCommandTime;
        expected.updatedAt = kCommandTime;
        EXPECT_EQ(stored(d, "id-1"), expected);
        // Only updatedAt moves to the command's time; openedAt stays at the seeded time because
        // the table was already open. The id without an order is kept in the list, and the new
        // order goes to the end.
        EXPECT_EQ(
            stateOf(d, "T1"),
            (OpenTableStateEntry{
                "T1", "t1", "l1", "occupied", {"o1", "missing", "o2", "id-1"}, kBaseTime, kCommandTime}));
        ASSERT_TRUE(activeLock(d, "id-1"));
        const auto audit = auditRows(d);
        ASSERT_EQ(audit.size(), 1u);
        EXPECT_EQ(audit[0].type, "table.order_added");
        // The two fours have different origins. orderIndex is the new order's place in the list of
        // four ids, and tableBillNumber is the highest bill 3 plus one.
        EXPECT_EQ(
            audit[0].payload.dump(),
            auditDump(
                "T1",
                {{"orderId", "id-1"}, {"orderIndex", 4}, {"tableBillNumber", 4}, {"nieuweRekening", true}},
                "cmd-add"));
        // Unlike opening a table, adding a bill leaves no fiscal entry.
        EXPECT_EQ(rowCount(d, "fiscal_journal_entries"), 0);
        ASSERT_EQ(tickets.requests.size(), 1u);
        EXPECT_EQ(tickets.requests[0].trigger, "table_booking");
        // This executor is given no number sources, so the added order and its ticket go without
        // an order number.
        EXPECT_FALSE(tickets.requests[0].orderNumber);
        EXPECT_EQ(tickets.requests[0].tableNumber, std::optional<QString>("12"));
    });
    EXPECT_EQ(publisher.published, QStringList{"ticket-1"});
    EXPECT_EQ(publisher.depths, std::vector<int>{0});
}

// A table counts as open only with a state row whose status is "occupied". A row with "reserved"
// is refused just like a missing one, whereas the open command overwrites such a row.
TEST(AddOrderToTableCommandTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        AddOrderToTableCommand command;
        const char* stateStatus; // nullptr: no state
        bool lockedElsewhere;
        bool refuseRouting;
        const char* code;
        const char* message;
    };
    // In the last case the refusal comes after the new order has been prepared and a ticket
    // stored, so an equal fingerprint there depends on the rollback. The table and lock refusals
    // expect the same outcome.
    const std::vector<Case> cases{
        {"no seller", addBillCommand("T1", std::nullopt), "occupied", false, false, "seller_required",
         "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"unknown table", addBillCommand("T9"), "occupied", false, false,
         "validation.related_record_not_found", "Tafel niet gevonden."},
        {"table not open", addBillCommand("T1"), nullptr, false, false,
         "validation.invalid_status_transition", "Deze tafel staat niet (meer) open."},
        {"state of another status", addBillCommand("T1"), "reserved", false, false,
         "validation.invalid_status_transition", "Deze tafel staat niet (meer) open."},
        {"a bill locked by another register", addBillCommand("T1"), "occupied", true, false,
         "order.locked_by_other", "Order is locked by another session."},
        {"routing refused", addBillCommand("T1"), "occupied", false, true,
         "print.order_ticket_target_missing", "Geen printer voor Cola"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            OrderFoundationRepository(d).create(tableOrder("o1", "T1"));
            if (c.stateStatus)
                seedState(d, "T1", {"o1"}, c.stateStatus);
            if (c.lockedElsewhere)
                lockFor(d, "o1", "kassa-2", "u2");
            const QString before = tableCommandFingerprint(d);
            FakeTickets tickets(d);
            tickets.refuseRouting = c.refuseRouting;
            AddOrderToTableCommandExecutor executor(d, {&tickets, {}, nullptr});
            EXPECT_EQ(Bus(d).handler.run(c.command, executor, kInTransaction),
                      Result::failure(CommandError{c.code, c.message}));
            EXPECT_EQ(tableCommandFingerprint(d), before);
        });
    }
}

// ---- assign ----

TEST(AssignToTableCommandTest, BooksADirectOrderOntoATable) {
    // ownNumber is the order number that the direct sale already has. When it is unset the command
    // must fetch one, and the main register offers 21.
    struct Case {
        const char* name;
        QStringList targetIds; // empty: free table
        bool nieuw;
        std::optional<qint64> bij;
        std::optional<qint64> ownNumber;
        qint64 expectedBill;
        std::optional<qint64> expectedNumber;
        QStringList expectedList;
    };
    // The free table gives bill 1 despite the wish for bill 3. With bills 1 and 2 on the list a
    // new bill becomes 3, and the order's own number 8 is kept. In the last case d1 itself brings
    // bill 2, so the new bill is 3 again, and d1 must not be listed twice.
    const std::vector<Case> cases{
        {"free table", {}, true, 3, std::nullopt, 1, 21, {"d1"}},
        {"new bill on an occupied table", {"o1", "o2"}, true, std::nullopt, 8, 3, 8, {"o1", "o2", "d1"}},
        {"joins bill 2", {"o1"}, false, 2, std::nullopt, 2, 21, {"o1", "d1"}},
        {"already on the list", {"d1", "o1"}, true, std::nullopt, std::nullopt, 3, 21, {"d1", "o1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        RecordingStock stock;
        RecordingPublisher publisher;
        FixedOrderNumbers numbers;
        numbers.hub = 21;
        OrderFoundationEntry direct = directOrder("d1");
        direct.orderNumber = c.ownNumber;
        // An old bill number that the booking has to replace: the free-table case expects 1 and
        // the new-bill cases expect 3.
        direct.tableBillNumber = 2;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            OrderFoundationRepository orders(d);
            orders.create(direct);
            // Both orders name T1 in every case, also when no state is seeded. Bill 1 in the
            // free-table case thus shows that the table's state list decides which bills count,
            // not the table id on the orders.
            orders.create(tableOrder("o1", "T1", 1));
            orders.create(tableOrder("o2", "T1", 2));
            if (!c.targetIds.isEmpty())
                seedState(d, "T1", c.targetIds);
            publisher.connection = &d.connection();
            FakeTickets tickets(d);
            SequenceIdSource ids;
            AssignToTableCommandExecutor executor(d, stock, tickets, {}, publisher, {&numbers, &numbers},
                                                  ids);
            EXPECT_EQ(Bus(d).handler.run(assignCommand("d1", "T1", c.nieuw, c.bij), executor, kInTransaction),
                      Result::success("T1"));

            // Booking changes the existing order in place: the id, creation time and owner stay,
            // while the version goes from 1 to 2. No new order is made.
            OrderFoundationEntry expected = direct;
            expected.orderType = "table";
            expected.tableId = QStringLiteral("T1");
            expected.orderNumber = c.expectedNumber;
            expected.tableBillNumber = c.expectedBill;
            expected.version = 2;
            expected.updatedAt = kCommandTime;
            EXPECT_EQ(stored(d, "d1"), expected);
            const auto state = stateOf(d, "T1");
            ASSERT_TRUE(state);
            EXPECT_EQ(state->activeOrderIds, c.expectedList);
            // A free table is opened by the booking and takes the command's time; an occupied one
            // keeps the time at which it was first opened.
            EXPECT_EQ(state->openedAt, c.targetIds.isEmpty() ? kCommandTime : kBaseTime);
            EXPECT_EQ(state->updatedAt, kCommandTime);
            const auto audit = auditRows(d);
            ASSERT_EQ(audit.size(), 1u);
            EXPECT_EQ(audit[0].type, "table.assigned");
            EXPECT_EQ(audit[0].payload.dump(),
                      auditDump("T1", {{"orderId", "d1"}, {"tableId", "T1"}}, "cmd-assign"));
            // Booking an order onto a table leaves an audit entry but no fiscal one, even when it
            // opens a free table.
            EXPECT_EQ(rowCount(d, "fiscal_journal_entries"), 0);
            ASSERT_EQ(tickets.requests.size(), 1u);
            EXPECT_EQ(tickets.requests[0].order, expected);
            EXPECT_EQ(tickets.requests[0].orderNumber,
                      std::optional<QString>(QString::number(*c.expectedNumber)));
            EXPECT_EQ(tickets.requests[0].pagerNumber, std::optional<QString>("7"));
            EXPECT_EQ(tickets.requests[0].tableNumber, std::optional<QString>("12"));
        });
        // Exactly one stock call for the booked order; a trailing " terug" would mean that it was
        // asked only to book back.
        EXPECT_EQ(stock.calls, QStringList{"d1"});
        EXPECT_EQ(publisher.published, QStringList{"ticket-1"});
        EXPECT_EQ(publisher.depths, std::vector<int>{0});
    }
}

// A sale joining a bill that has an open order goes into that order: one open order per bill, its lines
// (with their kitchen marks) there, the sale's own order ended and its lock gone; only its lines go on the
// booking's tickets. A sale that holds a payment of its own keeps its order beside the bill's.
TEST(AssignToTableCommandTest, JoiningABillWithAnOpenOrderMovesTheSaleIntoIt) {
    for (const bool paid : {false, true}) {
        SCOPED_TRACE(paid ? "with a payment" : "without a payment");
        TempAppDatabase db;
        RecordingStock stock;
        RecordingPublisher publisher;
        FixedOrderNumbers numbers;
        numbers.hub = 21;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            OrderFoundationRepository orders(d);
            OrderFoundationEntry bill = tableOrder("o1", "T1", 1);
            // The bill already has a number, so the joining sale must use 5 and leave the main
            // register's 21 alone.
            bill.orderNumber = 5;
            orders.create(bill);
            orders.create(directOrder("d1"));
            seedState(d, "T1", {"o1"});
            OrderLineRepository lines(d);
            OrderLineEntry own = liveLine("o1-cola", "o1");
            // Marks the bill's own line as announced to the kitchen. The mark has to survive the
            // join, and the line must not appear on the new ticket again.
            own.kitchenAnnouncedAt = kBaseTime;
            lines.create(own);
            lines.create(liveLine("d1-fanta", "d1"));
            // Held by this register, so it does not stop the booking, and it gives the later check
            // something that must have been released.
            lockFor(d, "d1", kDevice, kUser);
            if (paid)
                PaymentAttemptRepository(d).create(
                    attempt("pay-1", "d1", 300, QStringLiteral("card"), QStringLiteral("completed")));
            publisher.connection = &d.connection();
            FakeTickets tickets(d);
            SequenceIdSource ids;
            AssignToTableCommandExecutor executor(d, stock, tickets, {}, publisher, {&numbers, &numbers},
                                                  ids);
            EXPECT_EQ(Bus(d).handler.run(assignCommand("d1", "T1", false, 1), executor, kInTransaction),
                      Result::success("T1"));
            const auto state = stateOf(d, "T1");
            ASSERT_TRUE(state);
            ASSERT_EQ(tickets.requests.size(), 1u);
            if (paid) {
                // Both orders stay on the list and both carry bill 1: the sale with a payment
                // joins the bill by number only and keeps its line in its own order.
                EXPECT_EQ(state->activeOrderIds, (QStringList{"o1", "d1"}));
                EXPECT_EQ(stored(d, "d1").tableBillNumber, std::optional<qint64>(1));
                EXPECT_EQ(lines.listAllByOrder("d1").size(), 1u);
                // Leaves only the function handed to db.run; the checks after it still run, and
                // the loop goes on.
                return;
            }
            EXPECT_EQ(state->activeOrderIds, QStringList{"o1"});
            // The emptied order is kept as a cancelled row rather than deleted, so stored can
            // still read it.
            EXPECT_EQ(stored(d, "d1").status, "cancelled");
            EXPECT_FALSE(activeLock(d, "d1"));
            const std::vector<OrderLineEntry> billLines = lines.listAllByOrder("o1");
            ASSERT_EQ(billLines.size(), 2u);
            EXPECT_EQ(billLines[0].kitchenAnnouncedAt, std::optional<QDateTime>(kBaseTime));
            // The line keeps its id and goes to version 2, which shows that the row itself was
            // moved to the bill and not copied as a new one.
            EXPECT_EQ(billLines[1].id, "d1-fanta");
            EXPECT_EQ(billLines[1].version, 2);
            EXPECT_EQ(tickets.requests[0].order.id, "o1");
            EXPECT_EQ(tickets.requests[0].orderNumber, std::optional<QString>("5"));
            // The ticket request names the whole bill as its order, so this set is what limits the
            // print to the line that just arrived.
            EXPECT_EQ(tickets.requests[0].alleenRegelIds,
                      std::optional<QSet<QString>>(QSet<QString>{"d1-fanta"}));
            EXPECT_TRUE(numbers.asked.isEmpty());
        });
        if (!paid) {
            // One call names both orders, because the line left d1 and arrived on o1; naming only
            // one would leave the other's stock booking out of step with its lines.
            EXPECT_EQ(stock.calls, QStringList{"o1,d1"});
        }
    }
}

// Here a ticket that cannot be routed does not fail the command, unlike opening a table or adding
// a bill: the sale still ends up on the table.
TEST(AssignToTableCommandTest, RoutingRefusalStillAssignsAndPublishesNothing) {
    TempAppDatabase db;
    RecordingStock stock;
    RecordingPublisher publisher;
    db.run([&](AppDatabase& d) {
        seedFloor(d);
        OrderFoundationRepository(d).create(directOrder("d1"));
        FakeTickets tickets(d);
        tickets.refuseRouting = true;
        AssignToTableCommandExecutor executor(d, stock, tickets, {}, publisher, {});
        EXPECT_EQ(Bus(d).handler.run(assignCommand("d1", "T1"), executor, kInTransaction),
                  Result::success("T1"));
        EXPECT_EQ(stored(d, "d1").tableId, std::optional<QString>("T1"));
        EXPECT_FALSE(stored(d, "d1").orderNumber);
        // FakeTickets stored a document before it threw. The assignment stays while the document
        // is gone, so the ticket part has to be undone on its own inside the command's
        // transaction.
        EXPECT_EQ(rowCount(d, "print_documents"), 0);
    });
    EXPECT_TRUE(publisher.published.isEmpty());
}

// The order must exist, not be deleted and be open, and the table must exist and be active. A
// deleted order gives the same error as an unknown one.
TEST(AssignToTableCommandTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        AssignToTableCommand command;
        const char* code;
        const char* message;
    };
    // In the first case the last std::nullopt is the missing seller, and the one before it only
    // says that no bill was named.
    const std::vector<Case> cases{
        {"no seller", assignCommand("d1", "T1", false, std::nullopt, std::nullopt), "seller_required",
         "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"unknown order", assignCommand("d9", "T1"), "validation.related_record_not_found",
         "Order not found."},
        {"deleted order", assignCommand("gone", "T1"), "validation.related_record_not_found",
         "Order not found."},
        {"parked order", assignCommand("p1", "T1"), "table.assign_invalid_order_state",
         "Order is not open (status=parked); cannot assign to table."},
        {"unknown table", assignCommand("d1", "T9"), "validation.related_record_not_found",
         "Table not found or inactive."},
        {"inactive table", assignCommand("d1", "TX"), "validation.related_record_not_found",
         "Table not found or inactive."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        RecordingStock stock;
        RecordingPublisher publisher;
        FixedOrderNumbers numbers;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            OrderFoundationRepository orders(d);
            orders.create(directOrder("d1"));
            OrderFoundationEntry gone = directOrder("gone");
            gone.deletedAt = kBaseTime;
            orders.create(gone);
            OrderFoundationEntry parked = directOrder("p1");
            // Differs from d1 only in its id and status, so the refusal can only come from the
            // status, which the message repeats.
            parked.status = "parked";
            orders.create(parked);
            const QString before = tableCommandFingerprint(d);
            FakeTickets tickets(d);
            AssignToTableCommandExecutor executor(d, stock, tickets, {}, publisher, {&numbers, &numbers});
            EXPECT_EQ(Bus(d).handler.run(c.command, executor, kInTransaction),
                      Result::failure(CommandError{c.code, c.message}));
            EXPECT_EQ(tableCommandFingerprint(d), before);
        });
        // Both fakes live outside the database, so a rollback could not undo a call to them; the
        // command has to refuse before it reaches either.
        EXPECT_TRUE(stock.calls.isEmpty());
        EXPECT_TRUE(numbers.asked.isEmpty());
    }
}

// ---- transfer ----

TEST(TransferTableCommandTest, MovesAnOrderOntoAnotherTable) {
    // An absent expectedSource means that the source table's state row must be gone, not merely
    // that its list is empty.
    struct Case {
        const char* name;
        QStringList sourceIds; // empty: the source has no state
        QStringList targetIds; // empty: free target
        bool nieuw;
        std::optional<qint64> bij;
        qint64 expectedBill;
        std::optional<QStringList> expectedSource;
        QStringList expectedTarget;
    };
    // Moving the only order frees T1, while o3 keeps T1 open in the second case. There bill 2 is
    // accepted although T2 has only bill 5. A new bill becomes 5 + 1 = 6. A source without a state
    // row does not stop the move; there is then simply nothing to remove.
    const std::vector<Case> cases{
        {"only order onto a free table", {"o1"}, {}, false, std::nullopt, 1, std::nullopt, {"o1"}},
        {"onto bill 2 of an occupied table",
         {"o1", "o3"},
         {"o2"},
         false,
         2,
         2,
         QStringList{"o3"},
         {"o2", "o1"}},
        {"onto a new bill", {"o1"}, {"o2"}, true, std::nullopt, 6, std::nullopt, {"o2", "o1"}},
        {"source without state", {}, {"o2"}, true, std::nullopt, 6, std::nullopt, {"o2", "o1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            OrderFoundationRepository orders(d);
            // Bill 3 belongs to the old table and has to be replaced, but order number 44 belongs
            // to the order and must survive the move.
            OrderFoundationEntry moved = tableOrder("o1", "T1", 3);
            moved.orderNumber = 44;
            orders.create(moved);
            orders.create(tableOrder("o2", "T2", 5));
            orders.create(tableOrder("o3", "T1", 1));
            if (!c.sourceIds.isEmpty())
                seedState(d, "T1", c.sourceIds);
            if (!c.targetIds.isEmpty())
                seedState(d, "T2", c.targetIds);
            FiscalJournalService journal(d);
            SequenceIdSource ids;
            TransferTableCommandExecutor executor(d, journal, ids);
            EXPECT_EQ(Bus(d).handler.run(transferCommand("o1", "T1", "T2", c.nieuw, c.bij), executor,
                                         kInTransaction),
                      Result::success("T2"));

            // The order keeps its id, owner and number. Only the table, the bill number, the
            // version and the update time change.
            OrderFoundationEntry expected = moved;
            expected.tableId = QStringLiteral("T2");
            expected.tableBillNumber = c.expectedBill;
            expected.version = 2;
            expected.updatedAt = kCommandTime;
            EXPECT_EQ(stored(d, "o1"), expected);
            const auto source = stateOf(d, "T1");
            // Reduces the state to an optional list, so a removed row and a row with an empty list
            // do not compare as equal.
            EXPECT_EQ(source ? std::optional<QStringList>(source->activeOrderIds) : std::nullopt,
                      c.expectedSource);
            const auto target = stateOf(d, "T2");
            ASSERT_TRUE(target);
            EXPECT_EQ(target->activeOrderIds, c.expectedTarget);
            // A free target is opened by the move at the command's time; an occupied one keeps its
            // own opening time, and the source's opening time is not carried over.
            EXPECT_EQ(target->openedAt, c.targetIds.isEmpty() ? kCommandTime : kBaseTime);
            const auto audit = auditRows(d);
            ASSERT_EQ(audit.size(), 1u);
            EXPECT_EQ(audit[0].type, "table.transferred");
            // Filed under the target table and includes the new bill number, which the fiscal
            // entry below leaves out.
            EXPECT_EQ(audit[0].payload.dump(), auditDump("T2",
                                                         {{"orderId", "o1"},
                                                          {"fromTableId", "T1"},
                                                          {"toTableId", "T2"},
                                                          {"tableBillNumber", c.expectedBill}},
                                                         "cmd-transfer"));
            const auto fiscal = fiscalRows(d);
            ASSERT_EQ(fiscal.size(), 1u);
            EXPECT_EQ(fiscal[0].type, "table_transferred");
            EXPECT_EQ(fiscal[0].reference, "o1");
            EXPECT_EQ(fiscal[0].payload.dump(), Json({{"journalFormat", 2},
                                                      {"actorUserId", "u1"},
                                                      {"orderId", "o1"},
                                                      {"vanTafelId", "T1"},
                                                      {"naarTafelId", "T2"}})
                                                    .dump());
        });
    }
}

// Both tables are checked against the order: it must currently stand on the table named as source,
// and the target must be a different table that exists and can be used.
TEST(TransferTableCommandTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        TransferTableCommand command;
        const char* code;
        const char* message;
    };
    // Order o1 stands on T1, so naming T2 as its source is refused, and d1 has no table at all;
    // both get the same error. As in the assign test, the last std::nullopt of the first case is
    // the seller.
    const std::vector<Case> cases{
        {"no seller", transferCommand("o1", "T1", "T2", false, std::nullopt, std::nullopt), "seller_required",
         "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"unknown order", transferCommand("o9", "T1", "T2"), "validation.related_record_not_found",
         "Table order not found."},
        {"order of another table", transferCommand("o1", "T2", "T1"), "table.transfer_invalid_order",
         "Deze bon hoort niet bij de tafel waar je vanaf verhuist."},
        {"direct order", transferCommand("d1", "T1", "T2"), "table.transfer_invalid_order",
         "Deze bon hoort niet bij de tafel waar je vanaf verhuist."},
        {"unknown target", transferCommand("o1", "T1", "T9"), "validation.related_record_not_found",
         "Target table not found or inactive."},
        {"deleted target", transferCommand("o1", "T1", "TD"), "validation.related_record_not_found",
         "Target table not found or inactive."},
        {"same table", transferCommand("o1", "T1", "T1"), "table.transfer_same_table",
         "Verhuizen naar dezelfde tafel kan niet."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            seedFloor(d);
            OrderFoundationRepository orders(d);
            orders.create(tableOrder("o1", "T1"));
            orders.create(directOrder("d1"));
            // T1 is occupied by o1, so a move that started before its refusal would change this
            // list and with it the fingerprint.
            seedState(d, "T1", {"o1"});
            const QString before = tableCommandFingerprint(d);
            FiscalJournalService journal(d);
            TransferTableCommandExecutor executor(d, journal);
            EXPECT_EQ(Bus(d).handler.run(c.command, executor, kInTransaction),
                      Result::failure(CommandError{c.code, c.message}));
            EXPECT_EQ(tableCommandFingerprint(d), before);
        });
    }
}

} // namespace table_commands_test
