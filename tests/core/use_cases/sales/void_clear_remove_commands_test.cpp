/*
 * Exercises the void, clear and remove-line commands for orders against temporary databases. A run
 * seeds its data, sends one command through a bus inside a transaction and reads back what the
 * command may have touched: lines, order, lock, audit events and fiscal journal rows. Successful
 * runs compare stored lines with soft-deleted copies of the seeded ones, while the refusal tests
 * compare a fingerprint of the order tables from before and after the command. Results leave the
 * database callback as a tuple, and the assertions run on that.
 */
#include "core/database/sql/connection.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/orders/void_clear_remove_commands.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include "order_line_command_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace venquil;

namespace void_clear_remove_commands_test {

using namespace venquil::testing;

namespace {

// Used both to acquire a lock and to look it up, so the two calls name the same kind of lock.
const QString kActiveEdit = QString::fromLatin1(OrderLockRepository::kActiveEdit);

// One journal entry with its payload already parsed, so tests can index into the JSON. The
// reference comes from the sale_id column, which the void test expects to hold the order id.
struct FiscalRow {
    QString type;
    QString reference;
    QString device;
    Json payload;
};

// Reads the whole journal without a filter, so the size also shows whether an unexpected entry was
// written. Ordering by sequence_no puts the earliest entry at index 0, and the readText indices
// follow the column order of the SELECT.
std::vector<FiscalRow> fiscalRows(AppDatabase& d) {
    sql::Statement st = d.connection().prepare("SELECT entry_type, sale_id, device_id, payload_json FROM "
                                               "fiscal_journal_entries ORDER BY sequence_no");
    std::vector<FiscalRow> rows;
    while (st.step())
        rows.push_back(
            {st.readText(0), st.readText(1), st.readText(2), Json::parse(st.readText(3).toStdString())});
    return rows;
}

// Product line "line-p" (500) with option "line-o" (50) that carries a note "line-n", and a second product
// line "line-q" (300): all of order o-1.
std::vector<OrderLineEntry> seededLines() {
    OrderLineEntry product = seededProductLine(kProductLine, 500, 1, 500, "tax-21", 2100);
    OrderLineEntry option = seededChildLine("line-o", kProductLine, "modifier", 1, 50, 50, "tax-21", 2100, 1);
    // The note has no tax rate and costs nothing, so it raises the line count but not the total.
    OrderLineEntry note = seededChildLine("line-n", "line-o", "note", 1, 0, 0, std::nullopt, std::nullopt, 2);
    note.reasonText = QStringLiteral("zonder ijs");
    OrderLineEntry other = seededProductLine("line-q", 300, 1, 300, "tax-21", 2100);
    other.createdAt = other.createdAt.addSecs(10);
    other.updatedAt = other.createdAt;
    // The remove test indexes this list, so its order matters: 0 to 2 are the product and its
    // descendants, 3 is the unrelated line.
    return {product, option, note, other};
}

// The order goes in before the lines that refer to it. Its status is whatever the caller has set;
// the refusal tests also pass finalized, parked and cancelled orders.
void seedOpenOrder(AppDatabase& d, const OrderFoundationEntry& order,
                   const std::vector<OrderLineEntry>& lines) {
    seedOrder(d, order);
    for (const OrderLineEntry& line : lines)
        seedLine(d, line);
}

// Calls with the same status must build equal orders, because the void test calls this again for
// its expected value instead of keeping the seeded one.
OrderFoundationEntry openOrder(const QString& status = QStringLiteral("open")) {
    OrderFoundationEntry order = sampleOrder(kLineOrder, QStringLiteral("user-1"), QStringLiteral("user-1"));
    order.status = status;
    order.orderNumber = 42;
    return order;
}

// The line as a soft delete leaves it.
OrderLineEntry softDeleted(OrderLineEntry line) {
    // Exactly one version step is expected, and both times equal the fixed command time. Amounts,
    // parent and creation time stay as seeded, so comparing whole lines also shows that nothing
    // else on the row was changed.
    line.version += 1;
    line.updatedAt = salesCommandTime();
    line.deletedAt = salesCommandTime();
    return line;
}

// The caller names Executor, while Command and Extra are deduced. Extra arguments are taken by
// reference, so a test can hand in its RecordingVoorraadBoeking and inspect the recorded calls
// after the command has run.
template <typename Executor, typename Command, typename... Extra>
CommandResult<QString> runThroughBus(AppDatabase& d, const Command& command, Extra&... extra) {
    Bus bus(d);
    // The journal service and the executor both draw from this one id source. It is declared
    // before them, so it is destroyed after them.
    SequenceIdSource ids(QStringLiteral("event"));
    FiscalJournalService fiscal(d, nullptr, ids);
    // The remove executor takes no journal service, so its constructor call differs. With if
    // constexpr the branch not chosen is not instantiated; a plain if would have to compile both
    // calls for each executor.
    if constexpr (std::is_same_v<Executor, RemoveOrderLineCommandExecutor>) {
        Executor executor(d, extra..., ids);
        return bus.handler.run(command, executor, {.runInTransaction = true});
    } else {
        Executor executor(d, fiscal, extra..., ids);
        return bus.handler.run(command, executor, {.runInTransaction = true});
    }
}

// The default targets the seeded order; refusal cases pass their own id, such as o-missing. Device
// and user are the ones that hold the lock in the success test.
VoidDirectSaleCommand voidCommand(const QString& orderId = kLineOrder) {
    return VoidDirectSaleCommand{metadataFor("cmd-void"), orderId, QStringLiteral("user_voided_receipt"),
                                 QStringLiteral("device-1"), QStringLiteral("user-1")};
}

} // namespace

TEST(VoidDirectSaleCommandTest, CancelsTheOrderRemovesEveryLineReleasesTheLockAndJournals) {
    TempAppDatabase db;
    const std::vector<OrderLineEntry> lines = seededLines();
    const auto outcome = db.run([&](AppDatabase& d) {
        seedOpenOrder(d, openOrder(), lines);
        // The lock belongs to the same device and user as the command, so it must not block the
        // void. It was taken 60 seconds before the command time, and a lookup at the command time
        // must no longer find it afterwards.
        OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, kLineOrder, "device-1",
                                       QStringLiteral("user-1"), salesCommandTime().addSecs(-60),
                                       kActiveEdit);
        const auto result = runThroughBus<VoidDirectSaleCommandExecutor>(d, voidCommand());
        // findById is dereferenced directly because a voided order stays stored, with status
        // cancelled, rather than being deleted.
        return std::make_tuple(
            result, *OrderFoundationRepository(d).findById(kLineOrder), linesById(d),
            OrderLockRepository(d).findActiveByOrderId(kLineOrder, kActiveEdit, salesCommandTime()),
            auditEventsOf(d), fiscalRows(d));
    });
    const auto& [result, order, stored, lock, audit, fiscal] = outcome;
    EXPECT_EQ(result, CommandResult<QString>::success(kLineOrder));

    // Only status, version and updatedAt may differ from the seeded order; the order number and
    // the other fields are compared as well.
    OrderFoundationEntry expectedOrder = openOrder();
    expectedOrder.status = QStringLiteral("cancelled");
    expectedOrder.version = 2;
    expectedOrder.updatedAt = salesCommandTime();
    EXPECT_EQ(order, expectedOrder);
    for (const OrderLineEntry& line : lines)
        EXPECT_EQ(stored.at(line.id), softDeleted(line)) << line.id.toStdString();
    EXPECT_FALSE(lock.has_value());

    // One event covers the whole void, although four lines are removed with it.
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].type, "order.direct_sale_voided");
    EXPECT_EQ(audit[0].actorId, QStringLiteral("user-1"));
    EXPECT_EQ(audit[0].occurredAt, salesCommandTime());
    const Json& payload = audit[0].payload;
    const Json& snapshot = payload["snapshot"];
    EXPECT_EQ(payload["entityType"], "order");
    EXPECT_EQ(payload["entityId"], "o-1");
    EXPECT_EQ(payload["commandId"], "cmd-void");
    EXPECT_EQ(payload["sourceDeviceId"], "device-1");
    EXPECT_EQ(payload["reasonCode"], "user_voided_receipt");
    // linesJson carries the snapshot a second time as serialized text, so it must equal the dump
    // of the nested object exactly.
    EXPECT_EQ(payload["linesJson"], snapshot.dump());
    EXPECT_EQ(snapshot["lineCount"], 4);
    EXPECT_EQ(snapshot["totalCents"], 850); // children counted: 500 + 50 + 0 + 300
    ASSERT_EQ(snapshot["lines"].size(), 4u);
    // Index 2 is the note, after its product and option. Fields without a value must be present as
    // null rather than left out, and comparing dumped text also tells a quantity of 1.0 from an
    // integer 1.
    EXPECT_EQ(snapshot["lines"][2].dump(), Json({{"id", "line-n"},
                                                 {"parentOrderLineId", "line-o"},
                                                 {"productId", nullptr},
                                                 {"lineType", "note"},
                                                 {"name", "note"},
                                                 {"quantity", 1.0},
                                                 {"unitPriceCents", 0},
                                                 {"priceDeltaCents", nullptr},
                                                 {"totalCents", 0},
                                                 {"taxRateId", nullptr},
                                                 {"revenueGroupId", "rg-1"},
                                                 {"reasonCode", nullptr},
                                                 {"reasonText", "zonder ijs"},
                                                 {"appliedProductPriceId", nullptr},
                                                 {"appliedPriceType", nullptr}})
                                               .dump());

    ASSERT_EQ(fiscal.size(), 1u);
    EXPECT_EQ(fiscal[0].type, "order_cancelled");
    EXPECT_EQ(fiscal[0].reference, "o-1");
    EXPECT_EQ(fiscal[0].device, "device-1");
    // regels must hold the same snapshot as the audit event, so journal and audit agree on lines
    // and totals.
    EXPECT_EQ(fiscal[0].payload.dump(), Json({{"journalFormat", 2},
                                              {"actorUserId", "user-1"},
                                              {"orderId", "o-1"},
                                              {"soort", "losse_verkoop"},
                                              {"redenCode", "user_voided_receipt"},
                                              {"regels", snapshot}})
                                            .dump());
}

// Covers four refusals and one repeat. Voiding an order that is already cancelled succeeds with
// the order id, but it must not touch the lines or add a journal entry, so sending the void again
// does no harm.
TEST(VoidDirectSaleCommandTest, RefusalsAndRepeatedVoidsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(AppDatabase&)> seed;
        QString orderId;
        std::optional<CommandError> error; // none: success with the order id
    };
    const std::vector<Case> cases{
        {"missing order", [](AppDatabase&) {}, "o-missing",
         CommandError{"validation.related_record_not_found", "Order not found."}},
        {"table order",
         [](AppDatabase& d) {
             OrderFoundationEntry order = openOrder();
             order.orderType = QStringLiteral("table");
             seedOpenOrder(d, order, seededLines());
             // Refused before the lock is looked at.
             OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, kLineOrder, "device-2",
                                            std::nullopt, salesCommandTime().addSecs(-60), kActiveEdit);
         },
         kLineOrder,
         CommandError{"table.order_void_requires_table_flow",
                      "Table orders cannot be voided through the direct-sale void flow."}},
        {"finalized order", [](AppDatabase& d) { seedOpenOrder(d, openOrder("finalized"), seededLines()); },
         kLineOrder,
         CommandError{"validation.invalid_status_transition",
                      "Order transition finalized -> cancelled is not allowed."}},
        {"locked by another device",
         [](AppDatabase& d) {
             // The lock holder is the same user-1 as in the command and only the device differs,
             // so a matching user alone is not enough to get past the lock.
             seedOpenOrder(d, openOrder(), seededLines());
             OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, kLineOrder, "device-2",
                                            QStringLiteral("user-1"), salesCommandTime().addSecs(-60),
                                            kActiveEdit);
         },
         kLineOrder, CommandError{"order.locked_by_other", "Order is locked by another session."}},
        {"already cancelled", [](AppDatabase& d) { seedOpenOrder(d, openOrder("cancelled"), seededLines()); },
         kLineOrder, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        const auto outcome = db.run([&](AppDatabase& d) {
            c.seed(d);
            // Taken after seeding, so only writes made by the command can change it. Journal rows
            // are counted separately.
            const QString before = orderTablesFingerprint(d);
            const auto result = runThroughBus<VoidDirectSaleCommandExecutor>(d, voidCommand(c.orderId));
            return std::make_tuple(result, before == orderTablesFingerprint(d), fiscalRows(d).size());
        });
        const auto& [result, unchanged, fiscalCount] = outcome;
        // Comparing with the optional checks that there is an error and that its code and message
        // both match.
        if (c.error)
            EXPECT_EQ(result.errorOrNull(), c.error);
        else
            EXPECT_EQ(result, CommandResult<QString>::success(c.orderId));
        EXPECT_TRUE(unchanged);
        EXPECT_EQ(fiscalCount, 0u);
    }
}

// Unlike a void, clearing leaves the order row as it was, version and update time included; only
// its lines are soft-deleted. An order without live lines can be cleared too: that succeeds and
// leaves an audit event, but no journal entry.
TEST(ClearOrderCommandTest, RemovesEveryLiveLineKeepsTheOrderAndJournalsOnlyWhenThereWereLines) {
    struct Case {
        const char* name;
        int extraLines; // top-level lines after the seeded four
        bool withLines;
    };
    for (const Case& c :
         std::vector<Case>{{"with lines beyond the screen limit", 200, true}, {"empty order", 0, false}}) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        RecordingVoorraadBoeking voorraad;
        OrderFoundationEntry order = openOrder();
        // Clearing accepts a table order, which the direct-sale void refuses. The order type and
        // table id must also turn up in the journal payload.
        order.tableId = QStringLiteral("table-7");
        order.orderType = QStringLiteral("table");
        std::vector<OrderLineEntry> lines;
        if (c.withLines) {
            lines = seededLines();
            // Ids are padded to three digits, x-000 to x-199, and creation times run from 100 to
            // 299 seconds after the helper's time. With the seeded four this makes 204 live lines.
            for (int i = 0; i < c.extraLines; ++i) {
                OrderLineEntry extra = seededProductLine(
                    QStringLiteral("x-%1").arg(i, 3, 10, QLatin1Char('0')), 100, 1, 100, "tax-21", 2100);
                extra.createdAt = extra.createdAt.addSecs(100 + i);
                extra.updatedAt = extra.createdAt;
                lines.push_back(extra);
            }
        }
        // Deleted before the command runs, so it must be neither deleted again nor counted.
        // Version 3 and the old deletion time would give away a second pass over it.
        OrderLineEntry alreadyGone = seededProductLine("line-gone", 900, 1, 900, "tax-21", 2100);
        alreadyGone.deletedAt = alreadyGone.createdAt;
        alreadyGone.version = 3;
        const auto outcome = db.run([&](AppDatabase& d) {
            seedOpenOrder(d, order, lines);
            // Seeded apart from lines, because the checks below expect each entry in that list to
            // be newly deleted and use lines.size() as the expected count.
            seedLine(d, alreadyGone);
            const auto result = runThroughBus<ClearOrderCommandExecutor>(
                d, ClearOrderCommand{{metadataFor("cmd-clear")}, kLineOrder}, voorraad);
            return std::make_tuple(result, *OrderFoundationRepository(d).findById(kLineOrder), linesById(d),
                                   auditEventsOf(d), fiscalRows(d));
        });
        const auto& [result, storedOrder, stored, audit, fiscal] = outcome;
        EXPECT_EQ(result, CommandResult<QString>::success(kLineOrder));
        EXPECT_EQ(storedOrder, order);
        for (const OrderLineEntry& line : lines)
            EXPECT_EQ(stored.at(line.id), softDeleted(line)) << line.id.toStdString();
        EXPECT_EQ(stored.at("line-gone"), alreadyGone);
        // One call covers the whole order, and it is expected even when there were no lines to
        // clear.
        ASSERT_EQ(voorraad.stemAfCalls.size(), 1u);
        EXPECT_EQ(voorraad.stemAfCalls[0].orderIds, QStringList{kLineOrder});
        EXPECT_TRUE(voorraad.stemAfCalls[0].alleenTerugboeken);

        ASSERT_EQ(audit.size(), 1u);
        EXPECT_EQ(audit[0].type, "order.cleared");
        // This command is built without a user, so the event has no actor; the void command passes
        // user-1 and gets it back in its event.
        EXPECT_FALSE(audit[0].actorId.has_value());
        EXPECT_EQ(audit[0].payload.dump(),
                  Json({{"entityType", "order"},
                        {"entityId", "o-1"},
                        {"snapshot", {{"clearedLineCount", static_cast<qint64>(lines.size())}}},
                        {"commandId", "cmd-clear"},
                        {"sourceDeviceId", "device-1"}})
                      .dump());
        if (!c.withLines) {
            EXPECT_TRUE(fiscal.empty());
            continue;
        }
        ASSERT_EQ(fiscal.size(), 1u);
        EXPECT_EQ(fiscal[0].type, "order_cancelled");
        const Json& payload = fiscal[0].payload;
        EXPECT_EQ(payload["orderId"], "o-1");
        EXPECT_EQ(payload["orderType"], "table");
        EXPECT_EQ(payload["tableId"], "table-7");
        EXPECT_EQ(payload["soort"], "bon_geleegd");
        EXPECT_EQ(payload["redenCode"], "user_cleared_order");
        // Only lines that were live count: with 200 extra lines that is 204 lines and 850 + 100 ×
        // 200 = 20850 cents. line-gone and its 900 stay out.
        EXPECT_EQ(payload["regels"]["lineCount"], static_cast<qint64>(lines.size()));
        EXPECT_EQ(payload["regels"]["totalCents"], 850 + 100 * c.extraLines);
    }
}

// Removal has to go down two levels from the product: line-o is its child, and line-n is a child
// of line-o. line-q lies outside that tree and must stay exactly as seeded, version included.
TEST(RemoveOrderLineCommandTest, RemovesTheLineWithAllItsDescendants) {
    TempAppDatabase db;
    RecordingVoorraadBoeking voorraad;
    const std::vector<OrderLineEntry> lines = seededLines();
    const auto outcome = db.run([&](AppDatabase& d) {
        seedOpenOrder(d, openOrder(), lines);
        const auto result = runThroughBus<RemoveOrderLineCommandExecutor>(
            d, RemoveOrderLineCommand{{metadataFor("cmd-remove")}, kLineOrder, kProductLine}, voorraad);
        return std::make_tuple(result, linesById(d), auditEventsOf(d), fiscalRows(d).size());
    });
    const auto& [result, stored, audit, fiscalCount] = outcome;
    // A removal returns the id of the line, whereas void and clear return the id of the order.
    EXPECT_EQ(result, CommandResult<QString>::success(kProductLine));
    EXPECT_EQ(stored.at(kProductLine), softDeleted(lines[0]));
    EXPECT_EQ(stored.at("line-o"), softDeleted(lines[1]));
    EXPECT_EQ(stored.at("line-n"), softDeleted(lines[2]));
    EXPECT_EQ(stored.at("line-q"), lines[3]);
    // One call serves all three removed lines. Nothing is journaled, in line with an executor that
    // is given no journal service.
    EXPECT_EQ(voorraad.stemAfCalls.size(), 1u);
    EXPECT_EQ(fiscalCount, 0u);
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].type, "order_line.removed");
    // The single event names only the product line as its entity; the count of 3 stands for
    // line-p, line-o and line-n.
    EXPECT_EQ(audit[0].payload.dump(), Json({{"entityType", "order_line"},
                                             {"entityId", "line-p"},
                                             {"snapshot", {{"removedLineCount", 3}}},
                                             {"commandId", "cmd-remove"},
                                             {"sourceDeviceId", "device-1"}})
                                           .dump());
}

// A refusal has to come before any write, journal entry or stemAf call. Removing from a missing
// order reports the order and not the line, although neither exists, so the order is checked
// first.
TEST(ClearAndRemoveCommandTest, RefusalsWriteNothing) {
    const CommandError notFound{"validation.related_record_not_found", "Order not found."};
    const CommandError notOpen{"validation.invalid_status_transition",
                               "Deze bon is niet meer open; regels kunnen niet meer worden gewijzigd."};
    const CommandError lineNotFound{"validation.related_record_not_found", "Order line not found."};
    struct Case {
        const char* name;
        bool clear;          // else remove
        QString orderStatus; // empty: no order
        QString lineId;
        CommandError error;
    };
    const std::vector<Case> cases{
        {"clear, missing order", true, "", "", notFound},
        {"clear, parked order", true, "parked", "", notOpen},
        {"remove, missing order", false, "", kProductLine, notFound},
        {"remove, finalized order", false, "finalized", kProductLine, notOpen},
        {"remove, unknown line", false, "open", "line-unknown", lineNotFound},
        {"remove, deleted line", false, "open", "line-gone", lineNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        RecordingVoorraadBoeking voorraad;
        const auto outcome = db.run([&](AppDatabase& d) {
            if (!c.orderStatus.isEmpty()) {
                seedOpenOrder(d, openOrder(c.orderStatus), seededLines());
                // Present in each case that has an order. Removing it gives the same error as an
                // unknown id, so a line that is already deleted cannot be removed again.
                OrderLineEntry gone = seededProductLine("line-gone", 900, 1, 900, "tax-21", 2100);
                gone.deletedAt = gone.createdAt;
                seedLine(d, gone);
            }
            const QString before = orderTablesFingerprint(d);
            // The conditional operator needs one result type, which holds because runThroughBus
            // returns CommandResult<QString> for both commands.
            const auto result =
                c.clear
                    ? runThroughBus<ClearOrderCommandExecutor>(
                          d, ClearOrderCommand{{metadataFor("cmd")}, kLineOrder}, voorraad)
                    : runThroughBus<RemoveOrderLineCommandExecutor>(
                          d, RemoveOrderLineCommand{{metadataFor("cmd")}, kLineOrder, c.lineId}, voorraad);
            return std::make_tuple(result, before == orderTablesFingerprint(d), fiscalRows(d).size());
        });
        const auto& [result, unchanged, fiscalCount] = outcome;
        EXPECT_EQ(result.errorOrNull(), c.error);
        EXPECT_TRUE(unchanged);
        EXPECT_EQ(fiscalCount, 0u);
        // The recorder lives outside the database, so a call made before the refusal would still
        // show here even if the transaction had been rolled back.
        EXPECT_TRUE(voorraad.stemAfCalls.empty());
    }
}

} // namespace void_clear_remove_commands_test
