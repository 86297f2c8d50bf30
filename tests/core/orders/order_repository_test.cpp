/*
 * Runs the order repository and the order totals reader against a temporary SQLite database and
 * checks what is stored and what comes back. A test builds a filled entry with order(), changes
 * the fields it cares about, writes it through the Orders wrapper and compares the whole entry
 * that is read back. Database work is passed as a job to TempAppDatabase::run, which hands over
 * the AppDatabase and returns the job's result. Raw SQL steps in where a test needs a stored value
 * that the repository would not write, or wants to see the column itself.
 */
#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/order_totals_repository.h"
#include "support/temp_database.h"

#include "orders_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace order_repository_test {

using namespace venquil::orders_testing;
using venquil::testing::TempAppDatabase;

namespace {

// Fills the optional fields too, so a test that clears one can see the difference; deletedAt alone
// is left for tests to set. The offset moves updatedAt and nothing else, because that is the time
// the list queries sort by.
OrderFoundationEntry order(const QString& id, qint64 updatedOffsetSeconds = 0) {
    OrderFoundationEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("t1");
    e.locationId = QStringLiteral("l1");
    e.orderType = QStringLiteral("table");
    e.salesChannel = QStringLiteral("pos");
    e.status = QStringLiteral("open");
    e.tableId = QStringLiteral("table-4");
    e.customerId = QStringLiteral("c1");
    e.customerName = QStringLiteral("Jansen");
    e.requestedAt = baseTime().addSecs(3600);
    e.deliveryAddress = QStringLiteral("Dorpsstraat 1");
    e.isExternal = true;
    e.externalOrderId = QStringLiteral("web-9");
    e.externalSource = QStringLiteral("online");
    e.invoiceRequested = true;
    e.invoiceNumber = QStringLiteral("F-1");
    e.createdByUserId = QStringLiteral("u1");
    e.ownerUserId = QStringLiteral("u2");
    e.orderNumber = 42;
    e.billPrintedAt = baseTime().addSecs(60);
    e.tableBillNumber = 2;
    e.version = 3;
    e.source = MasterdataSource::cloud;
    e.createdAt = baseTime();
    e.updatedAt = baseTime().addSecs(updatedOffsetSeconds);
    return e;
}

// Owns its database, so a new Orders starts with an empty orders table. A repository object is
// built for each call, which means that state can pass from one step to the next only through the
// stored rows.
struct Orders {
    TempAppDatabase db;

    void create(const OrderFoundationEntry& e) {
        db.run([e](AppDatabase& d) { OrderFoundationRepository(d).create(e); });
    }
    void update(const OrderFoundationEntry& e) {
        db.run([e](AppDatabase& d) { OrderFoundationRepository(d).update(e); });
    }
    std::optional<OrderFoundationEntry> find(const QString& id) {
        return db.run([id](AppDatabase& d) { return OrderFoundationRepository(d).findById(id); });
    }
    // Goes around the repository, for values it does not write itself, such as a service mode or a
    // source spelling it does not know.
    void exec(const std::string& sql) {
        db.run([sql](AppDatabase& d) { d.connection().execute(sql); });
    }
    // Counts the whole table, deleted rows and other tenants included. The fallback of -1 keeps a
    // query without a value from passing as an empty table.
    qint64 count() {
        return db.run([](AppDatabase& d) {
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM orders").value_or(-1);
        });
    }
};

// Keeps the order of the entries, so one comparison checks both which rows were listed and how
// they were sorted.
QStringList ids(const std::vector<OrderFoundationEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.id;
    return out;
}

} // namespace

// The comparison goes by position, so moving a column fails this test just as renaming one does.
TEST(OrdersTablesTest, OrdersAndTotalsHaveTheirColumnsTypesAndDefaults) {
    TempAppDatabase db;
    // The values are name, declared type, NOT NULL and default. SQLite reports a default as SQL
    // text, which is why 'pos' keeps its quotes. is_external falls back to 0, but
    // invoice_requested has no default, so an insert must supply it.
    const std::vector<ColumnInfo> orders = {
        {"id", "TEXT", true, ""},
        {"tenant_id", "TEXT", true, ""},
        {"location_id", "TEXT", true, ""},
        {"order_type", "TEXT", true, ""},
        {"sales_channel", "TEXT", true, "'pos'"},
        {"status", "TEXT", true, ""},
        {"table_id", "TEXT", false, ""},
        {"customer_id", "TEXT", false, ""},
        {"customer_name", "TEXT", false, ""},
        {"requested_at", "INTEGER", false, ""},
        {"delivery_address", "TEXT", false, ""},
        {"is_external", "INTEGER", true, "0"},
        {"external_order_id", "TEXT", false, ""},
        {"external_source", "TEXT", false, ""},
        {"invoice_requested", "INTEGER", true, ""},
        {"invoice_number", "TEXT", false, ""},
        {"created_by_user_id", "TEXT", false, ""},
        {"owner_user_id", "TEXT", false, ""},
        {"service_mode", "TEXT", false, ""},
        {"order_number", "INTEGER", false, ""},
        {"bill_printed_at", "INTEGER", false, ""},
        {"table_bill_number", "INTEGER", false, ""},
        {"version", "INTEGER", true, ""},
        {"source", "TEXT", true, ""},
        {"created_at", "INTEGER", true, ""},
        {"updated_at", "INTEGER", true, ""},
        {"deleted_at", "INTEGER", false, ""},
    };
    const std::vector<ColumnInfo> totals = {
        {"order_id", "TEXT", true, ""},           {"subtotal_cents", "INTEGER", true, ""},
        {"tax_cents", "INTEGER", true, ""},       {"total_cents", "INTEGER", true, ""},
        {"currency_code", "TEXT", true, "'EUR'"}, {"calculated_at", "INTEGER", true, ""},
        {"version", "INTEGER", true, ""},
    };
    db.run([&](AppDatabase& d) {
        EXPECT_EQ(columnsOf(d.connection(), "orders"), orders);
        EXPECT_EQ(columnsOf(d.connection(), "order_totals"), totals);
        const std::string ordersSql = createSqlOf(d.connection(), "orders");
        EXPECT_NE(ordersSql.find("CHECK (\"is_external\" IN (0, 1))"), std::string::npos) << ordersSql;
        EXPECT_NE(ordersSql.find("CHECK (\"invoice_requested\" IN (0, 1))"), std::string::npos) << ordersSql;
        EXPECT_NE(createSqlOf(d.connection(), "order_totals").find("REFERENCES orders (id)"),
                  std::string::npos);
    });
}

TEST(OrderRepositoryTest, CreateThenFindGivesTheEntryBackInWholeLocalSeconds) {
    Orders s;
    OrderFoundationEntry e = order(QStringLiteral("o1"));
    // Times are stored in whole seconds and the rest is cut off, not rounded: 12:00:00.999 comes
    // back as 12:00:00, not 12:00:01.
    e.createdAt = baseTime().addMSecs(750);
    e.updatedAt = baseTime().addMSecs(999);
    s.create(e);
    const auto found = s.find(QStringLiteral("o1"));
    ASSERT_TRUE(found);
    OrderFoundationEntry expected = e;
    expected.createdAt = baseTime();
    expected.updatedAt = baseTime();
    EXPECT_EQ(*found, expected);
    // QDateTime equality compares the moment and ignores the time spec, so the comparison above
    // would also pass for a UTC value. Local time needs this check of its own.
    EXPECT_EQ(found->createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(s.find(QStringLiteral("nope")));
    EXPECT_EQ(s.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<QString>("SELECT source FROM orders WHERE id = 'o1'");
    }),
              QStringLiteral("cloud"));
    // A created order has no service mode: the column is NULL, and IS NULL then yields 1.
    EXPECT_EQ(s.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT service_mode IS NULL FROM orders WHERE id = 'o1'");
    }),
              1);
}

// The lookup goes by id alone. Deletion is a mark in deletedAt and the row stays, so a caller that
// wants live orders of its own tenant has to check those fields on the result.
TEST(OrderRepositoryTest, FindReturnsDeletedRowsOfAnyTenant) {
    Orders s;
    OrderFoundationEntry e = order(QStringLiteral("o1"));
    e.tenantId = QStringLiteral("other");
    e.locationId = QStringLiteral("elsewhere");
    e.status = QStringLiteral("finalized");
    e.deletedAt = baseTime().addSecs(5);
    s.create(e);
    const auto found = s.find(QStringLiteral("o1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->deletedAt, baseTime().addSecs(5));
    EXPECT_EQ(found->tenantId, "other");
}

// Create is a plain insert, not a replace. The second entry differs in status, so an overwrite
// would show up as "parked" even though the row count stayed at 1.
TEST(OrderRepositoryTest, CreateWithATakenIdFailsAndKeepsTheRow) {
    Orders s;
    s.create(order(QStringLiteral("o1")));
    OrderFoundationEntry again = order(QStringLiteral("o1"));
    again.status = QStringLiteral("parked");
    EXPECT_ANY_THROW(s.create(again));
    EXPECT_EQ(s.find(QStringLiteral("o1"))->status, "open");
    EXPECT_EQ(s.count(), 1);
}

TEST(OrderRepositoryTest, UpdateWritesEveryColumnButIdCreatedAtServiceModeAndAMissingBillNumber) {
    // A case changes the entry before it is written, then adjusts a copy of it to what should be
    // read back. An empty expect means that the row comes back exactly as written.
    struct Case {
        const char* name;
        void (*change)(OrderFoundationEntry&);
        void (*expect)(OrderFoundationEntry&); // from the written entry to what is read back
    };
    // The stored row starts with bill number 2, order number 42 and version 3. Writing no bill
    // number reads back 2, while writing no order number reads back none. Version 1 replaces 3, so
    // update does not guard against older data; a caller that needs that must compare versions
    // first.
    const std::vector<Case> cases = {
        {"missing bill number keeps the stored one",
         [](OrderFoundationEntry& e) { e.tableBillNumber.reset(); },
         [](OrderFoundationEntry& e) { e.tableBillNumber = 2; }},
        {"a new bill number is written", [](OrderFoundationEntry& e) { e.tableBillNumber = 7; },
         [](OrderFoundationEntry&) {}},
        {"missing order number clears it", [](OrderFoundationEntry& e) { e.orderNumber.reset(); },
         [](OrderFoundationEntry&) {}},
        {"missing bill print time clears it", [](OrderFoundationEntry& e) { e.billPrintedAt.reset(); },
         [](OrderFoundationEntry&) {}},
        {"other created_at is ignored", [](OrderFoundationEntry& e) { e.createdAt = baseTime().addDays(-3); },
         [](OrderFoundationEntry& e) { e.createdAt = baseTime(); }},
        {"a lower version is written", [](OrderFoundationEntry& e) { e.version = 1; },
         [](OrderFoundationEntry&) {}},
        {"nullable texts are cleared",
         [](OrderFoundationEntry& e) {
             e.tableId.reset();
             e.customerId.reset();
             e.customerName.reset();
             e.requestedAt.reset();
             e.deliveryAddress.reset();
             e.externalOrderId.reset();
             e.externalSource.reset();
             e.invoiceNumber.reset();
             e.createdByUserId.reset();
             e.ownerUserId.reset();
         },
         [](OrderFoundationEntry&) {}},
        {"every required column changes",
         [](OrderFoundationEntry& e) {
             // The id stays as it is, since update finds its row by it.
             e.tenantId = QStringLiteral("t2");
             e.locationId = QStringLiteral("l2");
             e.orderType = QStringLiteral("direct_sale");
             e.salesChannel = QStringLiteral("webshop");
             e.status = QStringLiteral("finalized");
             e.isExternal = false;
             e.invoiceRequested = false;
             e.source = MasterdataSource::local;
             e.updatedAt = baseTime().addSecs(90);
             e.deletedAt = baseTime().addSecs(91);
         },
         [](OrderFoundationEntry&) {}},
    };
    // A new database per case keeps the changes of one case out of the next.
    for (const auto& c : cases) {
        Orders s;
        s.create(order(QStringLiteral("o1")));
        // Create leaves this column NULL, so a value is put in by hand. If update wrote the column
        // as well, 'eat_in' would be lost and the last check of the loop would fail.
        s.exec("UPDATE orders SET service_mode = 'eat_in' WHERE id = 'o1'");
        OrderFoundationEntry changed = order(QStringLiteral("o1"));
        c.change(changed);
        s.update(changed);
        // Starts from what was written, so a case states only the differences. For the creation
        // time, the entry says three days earlier and expect puts baseTime() back.
        OrderFoundationEntry expected = changed;
        c.expect(expected);
        EXPECT_EQ(s.find(QStringLiteral("o1")), expected) << c.name;
        EXPECT_EQ(s.db.run([](AppDatabase& d) {
            return d.connection().queryScalar<QString>("SELECT service_mode FROM orders WHERE id = 'o1'");
        }),
                  QStringLiteral("eat_in"))
            << c.name;
    }
}

// An update that matches no row is silent: it neither inserts nor throws, so a caller gets no
// exception to tell it that the order does not exist.
TEST(OrderRepositoryTest, UpdateOfAnUnknownIdCreatesNothing) {
    Orders s;
    EXPECT_NO_THROW(s.update(order(QStringLiteral("ghost"))));
    EXPECT_EQ(s.count(), 0);
}

TEST(OrderRepositoryTest, ListByStatusFiltersExactlyAndSortsByUpdateTime) {
    Orders s;
    struct Row {
        const char* id;
        const char* tenant;
        const char* location;
        const char* status;
        qint64 updatedOffset;
        bool deleted;
    };
    // The three wanted rows have offsets 10, 20 and 30 and are not inserted in sorted order. The
    // unwanted rows differ from them in one respect and are newer, at 40 or 50, so a missing
    // filter would put one of them at the front, even with a limit of 2. "Parked" and "parked "
    // show that case and trailing spaces count.
    const std::vector<Row> rows = {
        {"old", "t1", "l1", "parked", 10, false},      {"new", "t1", "l1", "parked", 30, false},
        {"middle", "t1", "l1", "parked", 20, false},   {"deleted", "t1", "l1", "parked", 40, true},
        {"case", "t1", "l1", "Parked", 50, false},     {"spaced", "t1", "l1", "parked ", 50, false},
        {"open", "t1", "l1", "open", 50, false},       {"tenant", "t2", "l1", "parked", 50, false},
        {"location", "t1", "l2", "parked", 50, false},
    };
    for (const auto& r : rows) {
        OrderFoundationEntry e = order(QString::fromLatin1(r.id), r.updatedOffset);
        e.tenantId = QString::fromLatin1(r.tenant);
        e.locationId = QString::fromLatin1(r.location);
        e.status = QString::fromLatin1(r.status);
        if (r.deleted)
            e.deletedAt = baseTime();
        s.create(e);
    }
    struct Case {
        qint64 limit;
        QStringList expected;
    };
    // Newest first, so a limit of 2 drops "old". A limit of 0 means no rows, not an unlimited
    // list.
    const std::vector<Case> cases = {
        {100, {"new", "middle", "old"}},
        {2, {"new", "middle"}},
        {0, {}},
    };
    for (const auto& c : cases) {
        const auto listed = s.db.run([&](AppDatabase& d) {
            return OrderFoundationRepository(d).listByStatus("t1", "l1", "parked", c.limit);
        });
        EXPECT_EQ(ids(listed), c.expected) << c.limit;
    }
}

TEST(OrderRepositoryTest, ListLatestGivesEveryStatusAndDeletedRowsUpToFifty) {
    Orders s;
    s.db.run([](AppDatabase& d) {
        OrderFoundationRepository repository(d);
        // The update times run from 0 to 54 seconds. With the newest fifty kept, o54 to o5 remain
        // and o4 to o0 fall off.
        for (int i = 0; i < 55; ++i) {
            OrderFoundationEntry e = order(QStringLiteral("o%1").arg(i), i);
            e.status = i % 2 ? QStringLiteral("cancelled") : QStringLiteral("open");
            // The newest row is the deleted one, so hiding deleted rows would change the front of
            // the list.
            if (i == 54)
                e.deletedAt = baseTime();
            repository.create(e);
        }
        // Newer than all the others, so it would come first if the location were not filtered.
        OrderFoundationEntry elsewhere = order(QStringLiteral("elsewhere"), 100);
        elsewhere.locationId = QStringLiteral("l2");
        repository.create(elsewhere);
    });
    const auto latest =
        s.db.run([](AppDatabase& d) { return OrderFoundationRepository(d).listLatest("t1", "l1"); });
    // Stops the test on a wrong size, because the checks below index into the list.
    ASSERT_EQ(latest.size(), 50u);
    EXPECT_EQ(latest.front().id, "o54");
    EXPECT_TRUE(latest.front().deletedAt);
    // Second in the list is o53; odd numbers were created as cancelled.
    EXPECT_EQ(latest[1].status, "cancelled");
    EXPECT_EQ(latest.back().id, "o5");
}

TEST(OrderRepositoryTest, UnknownSourceMakesTheReadFail) {
    Orders s;
    s.create(order(QStringLiteral("o1")));
    // The stored spelling is 'cloud' and the match is case sensitive, so a capital letter is
    // enough to make the value unknown.
    s.exec("UPDATE orders SET source = 'Cloud' WHERE id = 'o1'");
    // Caught by hand instead of with EXPECT_THROW, because the message must also name the value
    // that was not understood.
    try {
        s.find(QStringLiteral("o1"));
        FAIL() << "expected invalid_argument";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("Cloud"), std::string::npos) << error.what();
    }
    // One unreadable row makes the whole list fail; it is not skipped.
    EXPECT_THROW(s.db.run([](AppDatabase& d) { return OrderFoundationRepository(d).listLatest("t1", "l1"); }),
                 std::invalid_argument);
}

TEST(OrderTotalsRepositoryTest, GivesTheThreeFiguresOrNone) {
    TempAppDatabase db;
    OrderFoundationEntry e = order(QStringLiteral("o1"));
    db.run([e](AppDatabase& d) { OrderFoundationRepository(d).create(e); });
    // The order exists but has no totals row yet, which gives an empty result and not zero
    // amounts.
    EXPECT_FALSE(db.run([](AppDatabase& d) { return OrderTotalsRepository(d).findByOrderId("o1"); }));

    struct Case {
        const char* orderId;
        const char* currency; // nullptr: the column default
        qint64 subtotal;
        qint64 tax;
        qint64 total;
    };
    // The second case has negative amounts, -500 and -105 making -605, which must keep their sign.
    // No order o2 is created here; the totals are still found, by order id alone.
    const std::vector<Case> cases = {{"o1", nullptr, 1000, 210, 1210}, {"o2", "USD", -500, -105, -605}};
    for (const auto& c : cases) {
        const auto found = db.run([&](AppDatabase& d) {
            schema::OrderTotalsCompanion values;
            values.set(&schema::OrderTotal::orderId, QString::fromLatin1(c.orderId))
                .set(&schema::OrderTotal::subtotalCents, c.subtotal)
                .set(&schema::OrderTotal::taxCents, c.tax)
                .set(&schema::OrderTotal::totalCents, c.total)
                .set(&schema::OrderTotal::calculatedAt, baseTime())
                .set(&schema::OrderTotal::version, qint64{9});
            // A column that is not set is left out of the insert, so SQLite fills in its default.
            // Setting an empty string instead would store that string.
            if (c.currency)
                values.set(&schema::OrderTotal::currencyCode, QString::fromLatin1(c.currency));
            schema::orderTotalsTable().insert(d.connection(), values);
            return OrderTotalsRepository(d).findByOrderId(QString::fromLatin1(c.orderId));
        });
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ(found, (OrderTotalsEntry{c.subtotal, c.tax, c.total})) << c.orderId;
    }
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<QString>(
            "SELECT currency_code FROM order_totals WHERE order_id = 'o1'");
    }),
              QStringLiteral("EUR"));
}

} // namespace order_repository_test
