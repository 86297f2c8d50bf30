/*
 * Checks how OrderLineRepository creates, reads, updates, soft-deletes and lists order lines, and
 * which schema the table has. The tests build a fully filled entry, change a few fields, send it
 * through a repository made inside a database job, then read it back and mostly compare it as a
 * whole, so an unexpected change in another column also fails. The only state between calls is the
 * temporary database held by the fixture, so a line must be created before an update or delete can
 * affect it.
 */
#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/repositories/orders/order_line_repository.h"
#include "support/temp_database.h"

#include "orders_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace order_line_repository_test {

using namespace venquil::orders_testing;
using venquil::testing::TempAppDatabase;

namespace {

// Fills every optional field except deletedAt, so a column lost on write or read shows up as a
// mismatch. createdOffset is in seconds and moves createdAt and updatedAt together; the kitchen
// time does not move with it.
OrderLineEntry line(const QString& id, const QString& orderId = QStringLiteral("o1"),
                    qint64 createdOffset = 0) {
    OrderLineEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("t1");
    e.locationId = QStringLiteral("l1");
    e.orderId = orderId;
    e.parentOrderLineId = QStringLiteral("parent");
    e.productId = QStringLiteral("p1");
    e.lineType = QStringLiteral("product");
    e.name = QStringLiteral("Bitterballen");
    e.quantity = 1.5;
    e.unitPriceCents = 650;
    e.priceDeltaCents = 50;
    e.totalCents = 894;
    e.taxRateId = QStringLiteral("btw-laag");
    e.taxRatePercentBasisPoints = 900;
    e.revenueGroupId = QStringLiteral("keuken");
    e.reasonCode = QStringLiteral("r1");
    e.reasonText = QStringLiteral("reden");
    e.appliedProductPriceId = QStringLiteral("pp1");
    e.appliedPriceType = QStringLiteral("default");
    // True here and 2 for stockBookedQty below differ from the column defaults of 0, so a create
    // that left these columns out would be noticed.
    e.isWeightLine = true;
    // The update test repeats this offset of 30 seconds as a literal when it expects the stored
    // stamp to survive; change both together.
    e.kitchenAnnouncedAt = baseTime().addSecs(30);
    e.stockBookedQty = 2;
    e.version = 1;
    e.source = MasterdataSource::local;
    e.createdAt = baseTime().addSecs(createdOffset);
    e.updatedAt = baseTime().addSecs(createdOffset);
    return e;
}

// Declare one per test, or one per loop pass where cases must not see each other's rows: each
// instance brings its own database.
struct Lines {
    TempAppDatabase db;

    void create(const OrderLineEntry& e) {
        db.run([e](AppDatabase& d) { OrderLineRepository(d).create(e); });
    }
    // Empty when the id is unknown. Soft-deleted lines are still found, which the deletion test
    // relies on, and an exception thrown while reading reaches the caller.
    std::optional<OrderLineEntry> find(const QString& id) {
        return db.run([id](AppDatabase& d) { return OrderLineRepository(d).findById(id); });
    }
    // Runs several calls on one repository inside a single job and returns nothing. The job is
    // copied into a non-mutable lambda, so it must be callable as const.
    template <typename Job> void with(Job job) {
        db.run([job](AppDatabase& d) {
            OrderLineRepository repository(d);
            job(repository);
        });
    }
};

QStringList ids(const std::vector<OrderLineEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.id;
    return out;
}

} // namespace

TEST(OrderLinesTableTest, HasItsColumnsTypesDefaultsAndChecks) {
    TempAppDatabase db;
    // Each row holds name, type, whether NOT NULL applies, and the default as text, empty for
    // none. The vectors are compared whole, so column order counts too.
    const std::vector<ColumnInfo> expected = {
        {"id", "TEXT", true, ""},
        {"tenant_id", "TEXT", true, ""},
        {"location_id", "TEXT", true, ""},
        {"order_id", "TEXT", true, ""},
        {"parent_order_line_id", "TEXT", false, ""},
        {"product_id", "TEXT", false, ""},
        {"line_type", "TEXT", true, ""},
        {"name", "TEXT", true, ""},
        {"quantity", "REAL", true, ""},
        {"unit_price_cents", "INTEGER", true, ""},
        {"price_delta_cents", "INTEGER", false, ""},
        {"total_cents", "INTEGER", true, ""},
        {"tax_rate_id", "TEXT", false, ""},
        {"tax_rate_percent_basis_points", "INTEGER", false, ""},
        {"revenue_group_id", "TEXT", false, ""},
        {"reason_code", "TEXT", false, ""},
        {"reason_text", "TEXT", false, ""},
        {"applied_product_price_id", "TEXT", false, ""},
        {"applied_price_type", "TEXT", false, ""},
        {"is_weight_line", "INTEGER", true, "0"},
        {"kitchen_announced_at", "INTEGER", false, ""},
        {"stock_booked_qty", "INTEGER", true, "0"},
        {"version", "INTEGER", true, ""},
        {"source", "TEXT", true, ""},
        {"created_at", "INTEGER", true, ""},
        {"updated_at", "INTEGER", true, ""},
        {"deleted_at", "INTEGER", false, ""},
    };
    db.run([&](AppDatabase& d) {
        EXPECT_EQ(columnsOf(d.connection(), "order_lines"), expected);
        const std::string sql = createSqlOf(d.connection(), "order_lines");
        // Checks and references do not appear in the column list, so they are searched for in the
        // stored CREATE text. The match is literal: other quoting or spacing would fail it.
        for (const char* part :
             {"CHECK (\"is_weight_line\" IN (0, 1))", "\"order_id\" TEXT NOT NULL REFERENCES orders (id)",
              "REFERENCES order_lines (id)", "REFERENCES products (id)"})
            EXPECT_NE(sql.find(part), std::string::npos) << part << " in " << sql;
    });
}

TEST(OrderLineRepositoryTest, CreateStoresEveryFieldAndRefusesATakenId) {
    Lines s;
    OrderLineEntry e = line(QStringLiteral("a"));
    // Negative quantities and prices must be stored as given; neither the repository nor the table
    // may refuse or clamp them.
    e.quantity = -2.25;
    e.unitPriceCents = -150;
    e.createdAt = baseTime().addMSecs(400);
    s.create(e);
    // Times are stored in whole seconds: created at base plus 400 ms, the line is read back at
    // exactly base. All other fields return unchanged.
    OrderLineEntry expected = e;
    expected.createdAt = baseTime();
    EXPECT_EQ(s.find(QStringLiteral("a")), expected);

    // Covers nulls, false and zero, which must come back as such and not as the filled values of
    // the first line.
    OrderLineEntry minimal = line(QStringLiteral("b"));
    minimal.parentOrderLineId.reset();
    minimal.priceDeltaCents.reset();
    minimal.kitchenAnnouncedAt.reset();
    minimal.isWeightLine = false;
    minimal.stockBookedQty = 0;
    s.create(minimal);
    EXPECT_EQ(s.find(QStringLiteral("b")), minimal);

    OrderLineEntry duplicate = line(QStringLiteral("a"));
    duplicate.name = QStringLiteral("Ander");
    // Create is a plain insert. A taken id throws and leaves the first row as it was, so it can't
    // be used to overwrite a line.
    EXPECT_ANY_THROW(s.create(duplicate));
    EXPECT_EQ(s.find(QStringLiteral("a"))->name, "Bitterballen");
    EXPECT_FALSE(s.find(QStringLiteral("none")));
}

TEST(OrderLineRepositoryTest, UpdateWritesOnlyTheChangeableColumns) {
    // Captureless lambdas convert to these function pointers. change edits the entry passed to
    // update; expect then corrects a copy of it for whatever update does not write.
    struct Case {
        const char* name;
        void (*change)(OrderLineEntry&);
        void (*expect)(OrderLineEntry&); // from the written record to what is read back
    };
    const std::vector<Case> cases = {
        {"prices, tax, reasons and audit columns are written, nulls included",
         [](OrderLineEntry& e) {
             // Zero and null are real values here: update writes them over the stored ones and
             // does not read them as "leave alone".
             e.quantity = 3;
             e.unitPriceCents = 0;
             e.priceDeltaCents.reset();
             e.totalCents = 0;
             e.taxRateId.reset();
             e.taxRatePercentBasisPoints.reset();
             e.revenueGroupId.reset();
             e.reasonCode.reset();
             e.reasonText.reset();
             e.appliedProductPriceId.reset();
             e.appliedPriceType.reset();
             // The version is taken from the caller as it is, here from 1 straight to 5; update
             // does not count it up itself.
             e.version = 5;
             e.source = MasterdataSource::system;
             e.updatedAt = baseTime().addSecs(99);
         },
         [](OrderLineEntry&) {}},
        {"identity, product, type, name, weight flag, stock and created_at stay",
         [](OrderLineEntry& e) {
             // None of these may reach the row, even though the caller hands them over in the same
             // entry as the changeable fields.
             e.tenantId = QStringLiteral("t9");
             e.locationId = QStringLiteral("l9");
             e.orderId = QStringLiteral("o9");
             e.parentOrderLineId.reset();
             e.productId.reset();
             e.lineType = QStringLiteral("note");
             e.name = QStringLiteral("Ander");
             e.isWeightLine = false;
             e.stockBookedQty = 0;
             e.createdAt = baseTime().addDays(1);
         },
         [](OrderLineEntry& e) {
             // The row was created from the same helper call, so building it again gives the
             // values that must have survived.
             const OrderLineEntry stored = line(QStringLiteral("a"));
             e.tenantId = stored.tenantId;
             e.locationId = stored.locationId;
             e.orderId = stored.orderId;
             e.parentOrderLineId = stored.parentOrderLineId;
             e.productId = stored.productId;
             e.lineType = stored.lineType;
             e.name = stored.name;
             e.isWeightLine = stored.isWeightLine;
             e.stockBookedQty = stored.stockBookedQty;
             e.createdAt = stored.createdAt;
         }},
        {"no kitchen time keeps the stored stamp", [](OrderLineEntry& e) { e.kitchenAnnouncedAt.reset(); },
         [](OrderLineEntry& e) { e.kitchenAnnouncedAt = baseTime().addSecs(30); }},
        {"a kitchen time overwrites the stamp",
         [](OrderLineEntry& e) { e.kitchenAnnouncedAt = baseTime().addSecs(300); }, [](OrderLineEntry&) {}},
    };
    for (const auto& c : cases) {
        Lines s;
        s.create(line(QStringLiteral("a")));
        OrderLineEntry changed = line(QStringLiteral("a"));
        c.change(changed);
        s.with([changed](OrderLineRepository& r) { r.update(changed); });
        OrderLineEntry expected = changed;
        // The kitchen time is the exception among the nulls: a null keeps the stored 30 seconds,
        // while a value of 300 seconds replaces it. Clearing the stamp through update is therefore
        // impossible.
        c.expect(expected);
        EXPECT_EQ(s.find(QStringLiteral("a")), expected) << c.name;
    }
}

TEST(OrderLineRepositoryTest, SoftDeleteAndUpdateSetOrClearTheDeletionMark) {
    Lines s;
    s.create(line(QStringLiteral("a")));
    OrderLineEntry deleted = line(QStringLiteral("a"));
    // Name and quantity are set only to prove that softDelete ignores them; it takes version,
    // source, updatedAt and deletedAt from the entry.
    deleted.name = QStringLiteral("ignored");
    deleted.quantity = 9;
    deleted.version = 2;
    deleted.source = MasterdataSource::cloud;
    deleted.updatedAt = baseTime().addSecs(10);
    deleted.deletedAt = baseTime().addSecs(10);
    s.with([deleted](OrderLineRepository& r) { r.softDelete(deleted); });

    OrderLineEntry expected = line(QStringLiteral("a"));
    expected.version = 2;
    expected.source = MasterdataSource::cloud;
    expected.updatedAt = baseTime().addSecs(10);
    expected.deletedAt = baseTime().addSecs(10);
    EXPECT_EQ(s.find(QStringLiteral("a")), expected);

    struct Case {
        const char* name;
        void (*revive)(OrderLineRepository&, OrderLineEntry);
    };
    const std::vector<Case> cases = {
        {"softDelete without a time", [](OrderLineRepository& r, OrderLineEntry e) { r.softDelete(e); }},
        {"update without a time", [](OrderLineRepository& r, OrderLineEntry e) { r.update(e); }},
    };
    for (const auto& c : cases) {
        // The cases share one row and each revives it, so it has to be deleted again before the
        // next.
        s.with([deleted](OrderLineRepository& r) { r.softDelete(deleted); });
        OrderLineEntry live = deleted;
        // Unlike the kitchen time, a null deletion time is written, and that brings the line back.
        live.deletedAt.reset();
        s.with([&c, live](OrderLineRepository& r) { c.revive(r, live); });
        // Just the mark is compared, because update also writes the quantity of 9 while softDelete
        // does not.
        EXPECT_FALSE(s.find(QStringLiteral("a"))->deletedAt) << c.name;
    }
}

TEST(OrderLineRepositoryTest, SetStockBookedQtyChangesNothingElse) {
    Lines s;
    s.create(line(QStringLiteral("a")));
    s.with([](OrderLineRepository& r) {
        r.setStockBookedQty("a", 7);
        // Writes to an unknown id neither throw nor insert: all three calls on the ghost line must
        // pass without effect.
        r.setStockBookedQty("ghost", 1);
        OrderLineEntry ghost = line(QStringLiteral("ghost"));
        r.update(ghost);
        r.softDelete(ghost);
    });
    // Version and updatedAt stay at their created values, so a stock booking does not show as an
    // edit of the line.
    OrderLineEntry expected = line(QStringLiteral("a"));
    expected.stockBookedQty = 7;
    EXPECT_EQ(s.find(QStringLiteral("a")), expected);
    EXPECT_FALSE(s.find(QStringLiteral("ghost")));
}

TEST(OrderLineRepositoryTest, ListsSortByCreationWithDefaultAndUnlimitedForms) {
    Lines s;
    // Line number i is created at i + 1 seconds, so l000 sits at 1 and l204 at 205. The deleted
    // line and the one of the other order sit at 0 and would come first if a filter let them
    // through.
    s.with([](OrderLineRepository& r) {
        // 205 live lines created newest first, so the list has to sort; one deleted and one of another order.
        for (int i = 204; i >= 0; --i)
            r.create(
                line(QStringLiteral("l%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("o1"), i + 1));
        OrderLineEntry deleted = line(QStringLiteral("deleted"), QStringLiteral("o1"), 0);
        deleted.deletedAt = baseTime();
        r.create(deleted);
        r.create(line(QStringLiteral("other"), QStringLiteral("o2"), 0));
    });
    struct Case {
        const char* name;
        std::vector<OrderLineEntry> (*list)(OrderLineRepository&);
        std::size_t size;
        const char* first;
        const char* last;
    };
    // With deleted lines included, the deleted one takes the first of the 200 places, so the last
    // is l198 and not l199. The unlimited forms return 205 live lines, or 206 with the deleted
    // one.
    const std::vector<Case> cases = {
        {"default limit gives the 200 oldest live lines",
         [](OrderLineRepository& r) { return r.listByOrder("o1"); }, 200, "l000", "l199"},
        {"with deleted lines", [](OrderLineRepository& r) { return r.listByOrder("o1", true); }, 200,
         "deleted", "l198"},
        {"explicit limit", [](OrderLineRepository& r) { return r.listByOrder("o1", false, 1); }, 1, "l000",
         "l000"},
        {"unlimited live", [](OrderLineRepository& r) { return r.listAllByOrder("o1"); }, 205, "l000",
         "l204"},
        {"unlimited with deleted", [](OrderLineRepository& r) { return r.listAllByOrder("o1", true); }, 206,
         "deleted", "l204"},
    };
    for (const auto& c : cases) {
        const auto listed = s.db.run([&c](AppDatabase& d) {
            OrderLineRepository r(d);
            return c.list(r);
        });
        // Stops the test on a wrong size, since front and back on an empty vector are undefined.
        ASSERT_EQ(listed.size(), c.size) << c.name;
        EXPECT_EQ(listed.front().id, c.first) << c.name;
        EXPECT_EQ(listed.back().id, c.last) << c.name;
        for (std::size_t i = 1; i < listed.size(); ++i)
            EXPECT_LE(listed[i - 1].createdAt, listed[i].createdAt) << c.name;
    }
    // An order without lines gives an empty list, not an error.
    EXPECT_TRUE(
        s.db.run([](AppDatabase& d) { return OrderLineRepository(d).listByOrder("nowhere"); }).empty());
    EXPECT_EQ(ids(s.db.run([](AppDatabase& d) { return OrderLineRepository(d).listAllByOrder("o2"); })),
              QStringList{"other"});
}

TEST(OrderLineRepositoryTest, UnknownSourceFailsTheWholeRead) {
    Lines s;
    s.create(line(QStringLiteral("a")));
    s.create(line(QStringLiteral("b"), QStringLiteral("o1"), 1));
    s.db.run([](AppDatabase& d) {
        // Raw SQL is used because the entry's enum can't hold this text. The table accepts it, so
        // the error comes up only on reading.
        d.connection().execute("UPDATE order_lines SET source = 'portal' WHERE id = 'b'");
    });
    EXPECT_THROW(s.find(QStringLiteral("b")), std::invalid_argument);
    // One unreadable row fails the list as a whole; the good line "a" is not returned without it.
    EXPECT_THROW(s.db.run([](AppDatabase& d) { return OrderLineRepository(d).listByOrder("o1"); }),
                 std::invalid_argument);
}

} // namespace order_line_repository_test
