/*
 * Runs the command that moves order lines, whole or in part, from one open order to another,
 * against a temporary database. The fixture creates both orders on one table; a test seeds lines,
 * sends the command through the bus in a transaction and reads back the lines, the audit and
 * journal rows or the recorded stock calls. Database, id source and stock recorder live as long as
 * one test, so loops within a test use new line and command ids.
 */
#include "core/use_cases/sales/tables/split_order_lines_command.h"

#include "core/database/sql/connection.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"
#include "table_command_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace split_order_lines_command_test {

using namespace venquil::testing;
using namespace venquil::table_testing;

namespace {

const QString kSource = QStringLiteral("o-src");
const QString kTarget = QStringLiteral("o-dst");

// A parent makes the line a modifier, no parent a product. The name is built from the id, because
// a copy gets a new id but keeps the name and can be found by it. Weight mark and kitchen time are
// set by default, so tests can see that a copy drops the first and keeps the second.
OrderLineEntry line(const QString& id, const QString& orderId, double quantity, qint64 totalCents,
                    std::optional<QString> parent = std::nullopt, qint64 stock = 0, int second = 0) {
    OrderLineEntry l = liveLine(id, orderId);
    l.name = QStringLiteral("Regel ") + id;
    l.quantity = quantity;
    l.totalCents = totalCents;
    l.parentOrderLineId = std::move(parent);
    // Reads the field and not the parameter, which has just been moved from.
    l.lineType = l.parentOrderLineId ? QStringLiteral("modifier") : QStringLiteral("product");
    l.stockBookedQty = stock;
    l.isWeightLine = true;
    l.kitchenAnnouncedAt = kBaseTime;
    l.createdAt = kBaseTime.addSecs(second);
    l.updatedAt = l.createdAt;
    return l;
}

// The values that a split shares out between copy and source. Quantities are compared exactly,
// which works because the cases use numbers such as 1.5 that a double holds without error.
struct LineState {
    double quantity;
    qint64 totalCents;
    qint64 stock;
    bool operator==(const LineState&) const = default;
};

class SplitOrderLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.run([](AppDatabase& d) {
            OrderFoundationRepository orders(d);
            orders.create(tableOrder(kSource, QStringLiteral("tbl-1")));
            orders.create(tableOrder(kTarget, QStringLiteral("tbl-1"), 2));
        });
    }

    void seedLines(const std::vector<OrderLineEntry>& lines) {
        db.run([&](AppDatabase& d) {
            for (const OrderLineEntry& l : lines)
                OrderLineRepository(d).create(l);
        });
    }

    // The id comes back in the audit row as commandId. Tests that run several commands pass a
    // different one for each run.
    SplitOrderLinesCommand command(std::vector<SplitLineSelection> selections,
                                   const QString& id = QStringLiteral("cmd-split")) {
        return {tableMetadata(id),      kSource, kTarget, std::move(selections), QStringLiteral("afrekenen"),
                QStringLiteral("tbl-1")};
    }

    // Bus, journal service and executor are new for each call, but stock and ids belong to the
    // fixture: recorded stock calls pile up over a test and the id sequence runs on. The
    // transaction matters to RefusalsWriteNothing, where a later selection can fail after an
    // earlier one was accepted.
    CommandResult<QString> split(const SplitOrderLinesCommand& c) {
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            FiscalJournalService fiscal(d, nullptr, ids);
            SplitOrderLinesCommandExecutor executor(d, fiscal, stock, ids);
            return bus.handler.run(c, executor, {.runInTransaction = true});
        });
    }

    // Leaves out deleted lines unless asked. A fully moved source line is still returned by
    // findById, which the tests use to look at its deletedAt.
    std::vector<OrderLineEntry> lines(const QString& orderId, bool includeDeleted = false) {
        return db.run(
            [&](AppDatabase& d) { return OrderLineRepository(d).listAllByOrder(orderId, includeDeleted); });
    }

    // The target's line with that name (the names are unique in these tests).
    OrderLineEntry copyNamed(const QString& name) {
        for (const OrderLineEntry& l : lines(kTarget))
            if (l.name == name)
                return l;
        // Reports the failure without stopping the test; the caller then goes on with an empty
        // line.
        ADD_FAILURE() << "no copy named " << name.toStdString();
        return {};
    }

    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("new")};
    RecordingStock stock;
};

// Part of a line moves in proportion: totals rounded half away from zero, booked stock rounded up and capped.
TEST_F(SplitOrderLinesTest, PartialMovesScaleTotalAndStock) {
    struct Case {
        const char* name;
        double lineQuantity;
        qint64 lineTotal;
        // Booked stock follows the moved share and is rounded up. With 3 booked on 3 pieces,
        // moving 1.5 gives 1.5, so 2 move and 1 stays. With 1 booked, moving 2 of 3 gives 0.67, so
        // the 1 moves and 0 stays.
        qint64 booked;
        double moved;
        LineState copy;
        LineState left;
    };
    // Copy and rest add up to the original total, because the source keeps what the rounded part
    // leaves. A third of 1000 is 333.3, so 333 moves and 667 stays; half of -5 is -2.5, which
    // becomes -3 and leaves -2.
    const std::vector<Case> cases = {
        {"two of three", 3, 900, 0, 2, {2, 600, 0}, {1, 300, 0}},
        {"a third rounds", 3, 1000, 0, 1, {1, 333, 0}, {2, 667, 0}},
        {"stock rounded up", 3, 900, 3, 1.5, {1.5, 450, 2}, {1.5, 450, 1}},
        {"stock capped", 3, 900, 1, 2, {2, 600, 1}, {1, 300, 0}},
        {"negative half away from zero", 2, -5, 0, 1, {1, -3, 0}, {1, -2, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines of earlier cases stay in both orders, so the ids, and with them the names, must
        // differ per case. The counter goes up in the command id below, after both have used it.
        const QString id = QStringLiteral("l-%1").arg(n);
        seedLines({line(id, kSource, c.lineQuantity, c.lineTotal, std::nullopt, c.booked)});
        ASSERT_TRUE(split(command({{id, c.moved}}, QStringLiteral("cmd-%1").arg(n++))).isSuccess());
        const OrderLineEntry left =
            db.run([&](AppDatabase& d) { return *OrderLineRepository(d).findById(id); });
        EXPECT_EQ((LineState{left.quantity, left.totalCents, left.stockBookedQty}), c.left);
        // A new line has version 1, so 2 means that the split updated it once.
        EXPECT_EQ(left.version, 2);
        EXPECT_FALSE(left.deletedAt);
        const OrderLineEntry copy = copyNamed(QStringLiteral("Regel ") + id);
        EXPECT_EQ((LineState{copy.quantity, copy.totalCents, copy.stockBookedQty}), c.copy);
    }
}

// Everything under a moved line goes with it, at every depth, under the copies of its parents; the target
// keeps what it had.
TEST_F(SplitOrderLinesTest, MovesDescendantsAtEveryDepthIntoAnExistingOrder) {
    struct Case {
        const char* name;
        double moved;
        std::vector<LineState> copies; // the line, its child, its grandchild
        std::vector<LineState> left;
        bool sourceDeleted;
    };
    // Partial: the share of 2 in 3 also applies to child and grandchild, so 300 gives 200 and 30
    // gives 20, and the child's booked stock of 2 x 2 / 3 = 1.33 goes up to 2. Full: the source
    // lines keep quantity and total but are marked deleted, and their booked stock drops to 0
    // because it went with the copies and would otherwise count twice.
    const std::vector<Case> cases = {
        {"partial", 2, {{2, 600, 2}, {2, 200, 2}, {2, 20, 0}}, {{1, 300, 1}, {1, 100, 0}, {1, 10, 0}}, false},
        {"full", 3, {{3, 900, 3}, {3, 300, 2}, {3, 30, 0}}, {{3, 900, 0}, {3, 300, 0}, {3, 30, 0}}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = QStringLiteral("c%1-").arg(n);
        seedLines({line(p + "a", kSource, 3, 900, std::nullopt, 3, 1),
                   line(p + "b", kSource, 3, 300, p + "a", 2, 2),
                   line(p + "c", kSource, 3, 30, p + "b", 0, 3),
                   line(p + "other", kSource, 1, 100, std::nullopt, 0, 4),
                   line(p + "own", kTarget, 1, 50, std::nullopt, 0, 0)});
        // Counted after seeding, so it includes the target's own line and the copies of an earlier
        // case; exactly three more must appear.
        const qsizetype before = static_cast<qsizetype>(lines(kTarget).size());
        const auto result = split(command({{p + "a", c.moved}}, QStringLiteral("cmd-%1").arg(n++)));
        ASSERT_TRUE(result.isSuccess()) << result.error().code.toStdString();
        EXPECT_EQ(result.value(), kTarget);

        ASSERT_EQ(static_cast<qsizetype>(lines(kTarget).size()), before + 3);
        std::vector<OrderLineEntry> copies;
        for (const char* suffix : {"a", "b", "c"})
            copies.push_back(copyNamed("Regel " + p + suffix));
        const std::vector<QString> names = {"Regel " + p + "a", "Regel " + p + "b", "Regel " + p + "c"};
        for (std::size_t i = 0; i < 3; ++i) {
            const OrderLineEntry& copy = copies[i];
            EXPECT_EQ(copy.name, names[i]);
            EXPECT_EQ((LineState{copy.quantity, copy.totalCents, copy.stockBookedQty}), c.copies[i]);
            // The parent has to be the copy one level up. Keeping the old parent id would tie the
            // copy to a line of the source order.
            EXPECT_EQ(copy.parentOrderLineId,
                      i == 0 ? std::nullopt : std::optional<QString>(copies[i - 1].id));
            EXPECT_FALSE(copy.isWeightLine);
            // What the kitchen had of the line it has of the part: the copy is not sent again.
            EXPECT_EQ(copy.kitchenAnnouncedAt, std::optional<QDateTime>(kBaseTime));
            // A copy is a new record: it starts at version 1 and takes the time of the command,
            // not the creation time of its source.
            EXPECT_EQ(copy.version, 1);
            EXPECT_EQ(copy.createdAt, kCommandTime);
            const OrderLineEntry source = db.run([&](AppDatabase& d) {
                return *OrderLineRepository(d).findById(p + QString(QChar(static_cast<char16_t>(u'a' + i))));
            });
            EXPECT_EQ((LineState{source.quantity, source.totalCents, source.stockBookedQty}), c.left[i]);
            EXPECT_EQ(source.version, 2);
            EXPECT_EQ(source.updatedAt, kCommandTime);
            EXPECT_EQ(source.deletedAt.has_value(), c.sourceDeleted);
            EXPECT_TRUE(source.isWeightLine); // the update leaves the weight mark alone
        }
        const OrderLineEntry other =
            db.run([&](AppDatabase& d) { return *OrderLineRepository(d).findById(p + "other"); });
        // The line that was not selected must not be written at all, since even an update with
        // equal values would show in its version.
        EXPECT_EQ(other.version, 1);
    }
}

// A line the kitchen never had stays unsent in its part, wholly or partly moved: it goes with the next send.
TEST_F(SplitOrderLinesTest, ALineNeverSentStaysUnsentInItsPart) {
    OrderLineEntry whole = line(QStringLiteral("u-whole"), kSource, 1, 300);
    OrderLineEntry part = line(QStringLiteral("u-part"), kSource, 2, 600);
    // line() fills in the kitchen time, so it has to be cleared here. One line moves whole and the
    // other 1 of 2, to cover both kinds of move.
    whole.kitchenAnnouncedAt.reset();
    part.kitchenAnnouncedAt.reset();
    seedLines({whole, part});
    const auto result = split(command({{whole.id, 1}, {part.id, 1}}));
    ASSERT_TRUE(result.isSuccess()) << result.error().code.toStdString();
    EXPECT_FALSE(copyNamed(QStringLiteral("Regel u-whole")).kitchenAnnouncedAt);
    EXPECT_FALSE(copyNamed(QStringLiteral("Regel u-part")).kitchenAnnouncedAt);
}

TEST_F(SplitOrderLinesTest, RecordsTheSplitInAuditAndJournal) {
    // The amount follows from the moves: 1 of the 3 pieces for 900 is 300 and the whole of b is
    // 250, together the 550 that audit and journal must both report.
    seedLines(
        {line("a", kSource, 3, 900, std::nullopt, 0, 1), line("b", kSource, 1, 250, std::nullopt, 0, 2)});
    ASSERT_TRUE(split(command({{"a", 1}, {"b", 1}})).isSuccess());

    // One stock call for the whole command, naming both orders, rather than one per line.
    EXPECT_EQ(stock.calls, QStringList{kSource + "," + kTarget + " terug"});
    const auto audit = db.run([](AppDatabase& d) { return auditRows(d); });
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].type, "order.split");
    // Compared as text, so the order of the keys counts too.
    EXPECT_EQ(audit[0].payload.dump(), Json({{"entityType", "order"},
                                             {"entityId", kSource},
                                             {"snapshot",
                                              {{"naarBon", kTarget},
                                               {"reden", "afrekenen"},
                                               {"tableId", "tbl-1"},
                                               {"aantalRegels", 2},
                                               {"bedragCenten", 550}}},
                                             {"commandId", "cmd-split"},
                                             {"sourceDeviceId", kDevice}})
                                           .dump());
    const auto fiscal = db.run([](AppDatabase& d) { return fiscalRows(d); });
    ASSERT_EQ(fiscal.size(), 1u);
    EXPECT_EQ(fiscal[0].type, "order_split");
    EXPECT_EQ(fiscal[0].reference, kSource);
    const Json& payload = fiscal[0].payload;
    EXPECT_EQ(payload["naarBon"], Json(kTarget));
    EXPECT_EQ(payload["tableId"], "tbl-1");
    EXPECT_EQ(payload["aantalRegels"], 2);
    EXPECT_EQ(payload["bedragCenten"], 550);
    // Here aantal is the moved quantity, 1 of the 3 for line a, not what the line had or has left.
    EXPECT_EQ(payload["regels"].dump(), Json::parse(R"([{"lineId":"a","aantal":1.0,"naam":"Regel a"},
                                                        {"lineId":"b","aantal":1.0,"naam":"Regel b"}])")
                                            .dump());
}

// Every refusal leaves the database as it was, also when earlier selections had already moved.
TEST_F(SplitOrderLinesTest, RefusalsWriteNothing) {
    // Seeded once for the whole list of cases: as a refusal changes nothing, each case finds these
    // lines untouched. The line a-opt hangs under a, and foreign belongs to the target order.
    seedLines({line("a", kSource, 3, 900, std::nullopt, 2, 1), line("a-opt", kSource, 3, 90, "a", 0, 2),
               line("b", kSource, 1, 250, std::nullopt, 0, 3), line("foreign", kTarget, 1, 100)});
    db.run([](AppDatabase& d) {
        OrderFoundationRepository orders(d);
        OrderFoundationEntry deleted = tableOrder("o-deleted", "tbl-1");
        // A deleted target is still stored but must be refused with the same code and message as a
        // missing one.
        deleted.deletedAt = kBaseTime;
        orders.create(deleted);
        orders.create(tableOrder("o-parked", "tbl-1", 1, "parked"));
        orders.create(tableOrder("o-final", "tbl-1", 1, "finalized"));
    });
    struct Case {
        const char* name;
        // Alters a command that moves b between two open orders, so the refusal comes from the
        // change and not from the starting point.
        std::function<void(SplitOrderLinesCommand&)> change;
        QString code;
        QString message;
    };
    const std::vector<Case> cases = {
        {"nothing selected", [](auto& c) { c.selections.clear(); }, "split.no_lines_selected",
         "Er is niets geselecteerd om te splitsen."},
        {"same order", [](auto& c) { c.targetOrderId = kSource; }, "split.same_order",
         "Bron- en doelbon zijn gelijk."},
        {"source missing", [](auto& c) { c.sourceOrderId = "o-none"; }, "validation.related_record_not_found",
         "Bronbon niet gevonden."},
        {"target missing", [](auto& c) { c.targetOrderId = "o-none"; }, "validation.related_record_not_found",
         "Doelbon niet gevonden."},
        {"target deleted", [](auto& c) { c.targetOrderId = "o-deleted"; },
         "validation.related_record_not_found", "Doelbon niet gevonden."},
        {"source parked", [](auto& c) { c.sourceOrderId = "o-parked"; }, "split.source_not_open",
         "Er kan alleen gesplitst worden vanaf een open bon."},
        {"target finalized", [](auto& c) { c.targetOrderId = "o-final"; }, "split.target_not_open",
         "Er kan alleen gesplitst worden naar een open bon."},
        {"line of another order",
         [](auto& c) {
             // The valid selection of b comes first, so this refusal also shows that nothing of
             // b's move stays behind.
             c.selections.push_back({"foreign", 1});
         },
         "validation.related_record_not_found", "Bonregel foreign staat niet op deze bon."},
        {"child selected",
         [](auto& c) {
             // Refused although its parent a is not selected: a modifier cannot be split off by
             // itself.
             c.selections.push_back({"a-opt", 1});
         },
         "split.child_line_selected",
         "Een keuze of opmerking gaat mee met zijn artikel en wordt niet apart gesplitst."},
        {"zero",
         [](auto& c) {
             // Zero is an error here and not a selection that is silently skipped.
             c.selections.push_back({"a", 0});
         },
         "split.invalid_quantity", "Aantal 0.0 past niet op een regel van 3.0."},
        {"above the line",
         [](auto& c) {
             c.selections.push_back({"a", 3.5});
         },
         "split.invalid_quantity", "Aantal 3.5 past niet op een regel van 3.0."},
        // The first selection leaves 1 of the line; the second asks for more than remains.
        {"twice the same line",
         [](auto& c) {
             c.selections = {{"a", 2}, {"a", 2}};
         },
         "split.invalid_quantity", "Aantal 2.0 past niet op een regel van 1.0."},
        {"fully moved line again",
         [](auto& c) {
             // Nothing is left of b after the first selection, so the second finds no such line:
             // the error is a missing record, not a wrong quantity.
             c.selections = {{"b", 1}, {"b", 1}};
         },
         "validation.related_record_not_found", "Bonregel b staat niet op deze bon."},
    };
    // One fingerprint taken before the loop serves the cases together, so a write left behind by
    // one case would also show up in the later ones.
    const QString before = db.run([](AppDatabase& d) { return tableCommandFingerprint(d); });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitOrderLinesCommand cmd = command({{"b", 1}}, QStringLiteral("cmd-r%1").arg(n++));
        c.change(cmd);
        const auto result = split(cmd);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(), (CommandError{c.code, c.message}));
        EXPECT_EQ(db.run([](AppDatabase& d) { return tableCommandFingerprint(d); }), before);
    }
    // Checked after the loop and so for the cases together, including those whose first selection
    // was valid: a refused command must not reach the stock at all.
    EXPECT_TRUE(stock.calls.isEmpty());
}

} // namespace

} // namespace split_order_lines_command_test
