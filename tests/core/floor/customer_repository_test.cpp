/*
 * Tests how CustomerRepository stores, changes, lists and imports customers in a temporary
 * database. Most tests build a filled-in customer, write it, and compare the whole record that
 * findById returns, so an unintended change in another column shows up as well. The ways of
 * writing differ on purpose: update keeps the tenant and creation time, softDelete touches five
 * columns, and upsertFromSnapshot replaces the full row. Where the repository would not produce a
 * certain state itself, the tests write or read the customers table directly with SQL.
 */
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/money/customer_repository.h"
#include "floor_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace customer_repository_test {

using namespace venquil::floor_test;
using venquil::testing::TempAppDatabase;

namespace {

// Gives nearly every field a value that differs from an empty record, so a column that is
// forgotten in the SQL or read into the wrong field breaks the comparison. A new field on
// CustomerEntry should be filled here too, or the round trip proves nothing about it.
CustomerEntry fullCustomer(const QString& id, const QString& name = QStringLiteral("Jansen")) {
    CustomerEntry c;
    c.id = id;
    c.tenantId = QStringLiteral("t1");
    c.customerNumber = QStringLiteral("K-9");
    c.name = name;
    c.email = QStringLiteral("a@b.nl");
    c.phone = QStringLiteral("0612345678");
    c.billingName = QStringLiteral("Jansen BV");
    c.billingAddress = QStringLiteral("Markt 1, Utrecht");
    c.vatNumber = QStringLiteral("NL001");
    c.defaultPaymentTermDays = 14;
    c.allowAccountSales = true;
    c.creditLimitCents = 50000;
    c.invoiceEmail = QStringLiteral("f@b.nl");
    // No location means the customer belongs to the whole tenant, and is listed for every location
    // asked for.
    c.locationId = std::nullopt;
    c.recordNr = 3;
    c.firstName = QStringLiteral("Jan");
    c.lastName = QStringLiteral("Jansen");
    c.companyName = QStringLiteral("Jansen BV");
    c.street = QStringLiteral("Markt");
    c.houseNumber = QStringLiteral("1a");
    c.postalCode = QStringLiteral("3511AA");
    c.city = QStringLiteral("Utrecht");
    c.note = QStringLiteral("vaste gast");
    c.allergens = QStringLiteral("gluten, noten");
    c.priceListId = QStringLiteral("pl1");
    c.discountPercentBps = 250;
    c.isActive = true;
    c.version = 1;
    c.source = MasterdataSource::cloud;
    c.createdAt = utc("2026-01-02T10:00:00Z");
    c.updatedAt = utc("2026-01-03T10:00:00Z");
    return c;
}

// Holds the four keys an import cannot do without. The name is not among them: without it the
// customer is stored with an empty name.
Json minimalSnapshot(const char* id) {
    return Json{{"id", id},
                {"tenantId", "t1"},
                {"createdAt", "2026-01-02T10:00:00Z"},
                {"updatedAt", "2026-01-03T10:00:00Z"}};
}

} // namespace

TEST(FloorCustomerStoreTest, TableHasExactColumnsDefaultsAndChecks) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        // The comparison includes the order of the columns, so a new column must be added here at
        // the same position as in the table. Two columns have a default in the database;
        // is_active, version and source have none and must be supplied by whoever inserts a row.
        const std::vector<ColumnInfo> expected = {
            {"id", "TEXT", true, {}},
            {"tenant_id", "TEXT", true, {}},
            {"customer_number", "TEXT", false, {}},
            {"name", "TEXT", true, {}},
            {"email", "TEXT", false, {}},
            {"phone", "TEXT", false, {}},
            {"billing_name", "TEXT", false, {}},
            {"billing_address", "TEXT", false, {}},
            {"vat_number", "TEXT", false, {}},
            {"default_payment_term_days", "INTEGER", false, {}},
            {"allow_account_sales", "INTEGER", true, "0"},
            {"credit_limit_cents", "INTEGER", false, {}},
            {"invoice_email", "TEXT", false, {}},
            {"location_id", "TEXT", false, {}},
            {"record_nr", "INTEGER", true, "0"},
            {"first_name", "TEXT", false, {}},
            {"last_name", "TEXT", false, {}},
            {"company_name", "TEXT", false, {}},
            {"street", "TEXT", false, {}},
            {"house_number", "TEXT", false, {}},
            {"postal_code", "TEXT", false, {}},
            {"city", "TEXT", false, {}},
            {"note", "TEXT", false, {}},
            {"allergens", "TEXT", false, {}},
            {"price_list_id", "TEXT", false, {}},
            {"discount_percent_bps", "INTEGER", false, {}},
            {"is_active", "INTEGER", true, {}},
            {"version", "INTEGER", true, {}},
            {"source", "TEXT", true, {}},
            {"created_at", "INTEGER", true, {}},
            {"updated_at", "INTEGER", true, {}},
            {"deleted_at", "INTEGER", false, {}},
        };
        EXPECT_EQ(tableInfo(d, "customers"), expected);
        // The column list above says nothing about checks, so these are looked up in the text of
        // the CREATE statement. The match is literal, quotes and spaces included.
        const QString sql = createSql(d, "customers");
        EXPECT_TRUE(sql.contains("CHECK (\"allow_account_sales\" IN (0, 1))")) << sql.toStdString();
        EXPECT_TRUE(sql.contains("CHECK (\"is_active\" IN (0, 1))")) << sql.toStdString();
        EXPECT_TRUE(sql.contains("PRIMARY KEY")) << sql.toStdString();
    });
}

TEST(FloorCustomerStoreTest, CreateFindRoundTripAndDuplicateIdFails) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        CustomerRepository repo(d);
        const auto c = fullCustomer("c1");
        repo.create(c);
        EXPECT_EQ(repo.findById("c1"), c);
        EXPECT_EQ(repo.findById("nope"), std::nullopt);
        // A different name under the same id makes it visible whether the failed create left the
        // first row alone or overwrote it.
        auto other = fullCustomer("c1", "Ander");
        EXPECT_ANY_THROW(repo.create(other));
        EXPECT_EQ(repo.findById("c1")->name, QStringLiteral("Jansen"));
    });
}

// An update writes empty values as well: clearing the email in the record clears it in the table.
// The tenant and creation time in the record are ignored.
TEST(FloorCustomerStoreTest, UpdateKeepsIdentityAndCreationAndClearsNulls) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        CustomerRepository repo(d);
        repo.create(fullCustomer("c1"));
        auto changed = fullCustomer("c1", "Pietersen");
        changed.tenantId = "t2";
        changed.createdAt = utc("2020-01-01T00:00:00Z");
        changed.email = std::nullopt;
        changed.version = 5;
        changed.source = MasterdataSource::local;
        changed.deletedAt = utc("2026-02-01T00:00:00Z");
        repo.update(changed);
        // Starts from the changed record and puts back the two fields that must survive, so the
        // version, source, deletion time and cleared email are all expected to be written.
        auto expected = changed;
        expected.tenantId = "t1";
        expected.createdAt = utc("2026-01-02T10:00:00Z");
        EXPECT_EQ(repo.findById("c1"), expected);

        repo.update(fullCustomer("missing")); // no row: nothing, no error
        EXPECT_EQ(repo.findById("missing"), std::nullopt);
    });
}

TEST(FloorCustomerStoreTest, SoftDeleteWritesOnlyItsFiveColumns) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        CustomerRepository repo(d);
        const auto stored = fullCustomer("c1");
        repo.create(stored);
        // The name, email and account sales flag also differ from the stored customer. They must
        // not reach the table, since a soft delete takes just the version, source and two times
        // from the record.
        auto record = fullCustomer("c1", "Anders");
        record.email = QStringLiteral("x@y.nl");
        record.allowAccountSales = false;
        // The row becomes inactive whatever the record says, so a caller need not switch the flag
        // off first.
        record.isActive = true; // ignored
        record.version = 2;
        record.source = MasterdataSource::local;
        record.updatedAt = utc("2026-03-01T12:00:00Z");
        record.deletedAt = utc("2026-03-01T12:00:00Z");
        repo.softDelete(record);

        auto expected = stored;
        expected.isActive = false;
        expected.version = 2;
        expected.source = MasterdataSource::local;
        expected.updatedAt = record.updatedAt;
        expected.deletedAt = record.deletedAt;
        // Lookup by id does not filter on deletion, which keeps a deleted customer readable for
        // whoever still refers to it; the active list does leave it out.
        EXPECT_EQ(repo.findById("c1"), expected); // still found, source mapped back
        EXPECT_TRUE(repo.listActive(500, "t1").empty());
        repo.softDelete(fullCustomer("missing"));
        EXPECT_EQ(repo.findById("missing"), std::nullopt);
    });
}

TEST(FloorCustomerStoreTest, ListActiveFiltersOrdersByPlainTextAndLimits) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        CustomerRepository repo(d);
        struct Row {
            const char* id;
            const char* name;
            const char* tenant;
            std::optional<QString> location;
            bool active;
            bool deleted;
        };
        // Rows d, e and f each fail one condition: d is inactive, e is deleted though still marked
        // active, f belongs to another tenant. The insertion order differs from every expected
        // order, so the sorting has to come from the query.
        const std::vector<Row> rows = {
            {"a", "bakker", "t1", std::nullopt, true, false},
            {"b", "Zeeman", "t1", std::nullopt, true, false},
            {"c", "Aap", "t1", QStringLiteral("L1"), true, false},
            {"d", "Inactief", "t1", std::nullopt, false, false},
            {"e", "Verwijderd", "t1", std::nullopt, true, true},
            {"f", "Ander", "t2", std::nullopt, true, false},
            {"g", "Bak", "t1", QStringLiteral("L2"), true, false},
        };
        for (const auto& r : rows) {
            auto c = fullCustomer(r.id, r.name);
            c.tenantId = r.tenant;
            c.locationId = r.location;
            c.isActive = r.active;
            if (r.deleted)
                c.deletedAt = utc("2026-01-05T00:00:00Z");
            repo.create(c);
        }
        const auto ids = [](const std::vector<CustomerEntry>& list) {
            std::vector<QString> out;
            for (const auto& c : list)
                out.push_back(c.id);
            return out;
        };
        struct Case {
            int limit;
            std::optional<QString> location;
            std::vector<QString> expected;
        };
        // With a location, customers of that location and those without one are returned: L1 gives
        // c, b and a, and the unknown L9 leaves b and a. Zeeman comes before bakker because the
        // text is compared by character code, where Z precedes b.
        const std::vector<Case> cases = {
            {500, std::nullopt, {"c", "g", "b", "a"}}, // upper case before lower case
            {2, std::nullopt, {"c", "g"}},
            {500, QStringLiteral("L1"), {"c", "b", "a"}},
            // the location filter applies before the limit
            {2, QStringLiteral("L2"), {"g", "b"}},
            {500, QStringLiteral("L9"), {"b", "a"}},
        };
        for (const auto& c : cases)
            EXPECT_EQ(ids(repo.listActive(c.limit, "t1", c.location)), c.expected)
                << c.limit << " " << c.location.value_or("-").toStdString();
        EXPECT_TRUE(repo.listActive(500, "t9").empty());
    });
}

// One unreadable row must not make the whole customer list fail, so the list leaves it out. Asking
// for that very customer does report the problem.
TEST(FloorCustomerStoreTest, UnknownSourceFailsLookupButIsSkippedInTheList) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        CustomerRepository repo(d);
        repo.create(fullCustomer("good", "Goed"));
        auto snap = minimalSnapshot("bad");
        snap["name"] = "Fout";
        repo.upsertFromSnapshot(snap);
        // Has to be written with SQL, since an import turns an unknown source name into local.
        // Names are matched with their exact case, so Cloud is not recognised where cloud would
        // be.
        d.connection().execute("UPDATE customers SET source = ? WHERE id = ?", QStringLiteral("Cloud"),
                               QStringLiteral("bad"));
        EXPECT_THROW(repo.findById("bad"), std::invalid_argument);
        const auto list = repo.listActive(500, "t1");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.front().id, QStringLiteral("good"));
    });
}

// An import does not merge with what is stored. A key that is absent gets its default, so the old
// email disappears and recordNr goes from 3 to 0. Unlike an update, it also replaces the creation
// time.
TEST(FloorCustomerStoreTest, SnapshotDefaultsForAbsentKeysAndWholeRowReplacement) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        CustomerRepository repo(d);
        repo.create(fullCustomer("c1"));
        auto snap = minimalSnapshot("c1");
        snap["createdAt"] = "2025-06-01T08:00:00Z";
        // Carries an offset to show that times are converted: 10:00 at +01:00 is expected back as
        // 09:00 UTC.
        snap["deletedAt"] = "2026-04-01T10:00:00+01:00";
        repo.upsertFromSnapshot(snap);

        CustomerEntry expected;
        expected.id = "c1";
        expected.tenantId = "t1";
        expected.name = "";
        expected.isActive = true;
        expected.version = 1;
        expected.recordNr = 0;
        expected.allowAccountSales = false;
        expected.source = MasterdataSource::local;
        expected.createdAt = utc("2025-06-01T08:00:00Z");
        expected.updatedAt = utc("2026-01-03T10:00:00Z");
        expected.deletedAt = utc("2026-04-01T09:00:00Z");
        EXPECT_EQ(repo.findById("c1"), expected); // every column of the old row replaced
        // Reads the raw column because findById would hide the unit: the table holds seconds since
        // 1970, not milliseconds.
        EXPECT_EQ(d.connection().queryScalar<qint64>("SELECT deleted_at FROM customers WHERE id = 'c1'"),
                  utc("2026-04-01T09:00:00Z").toSecsSinceEpoch());

        // Every key given; an unknown source name falls back to "local".
        Json full = minimalSnapshot("c2");
        // Adds the optional keys to the four required ones. The values for the active flag,
        // version and source differ from the defaults, so a key that is not read would show up as
        // true, 1 or local.
        full.update(Json{{"customerNumber", "K1"},
                         {"name", "Kees"},
                         {"email", "k@k.nl"},
                         {"phone", "06"},
                         {"billingName", "BN"},
                         {"billingAddress", "BA"},
                         {"vatNumber", "NL2"},
                         {"defaultPaymentTermDays", 30},
                         {"allowAccountSales", true},
                         {"creditLimitCents", 1000},
                         {"invoiceEmail", "i@k.nl"},
                         {"locationId", "L1"},
                         {"recordNr", 8},
                         {"firstName", "Kees"},
                         {"lastName", "K"},
                         {"companyName", "KK"},
                         {"street", "S"},
                         {"houseNumber", "2"},
                         {"postalCode", "1234AB"},
                         {"city", "C"},
                         {"note", "N"},
                         {"allergens", "melk"},
                         {"priceListId", "P"},
                         {"discountPercentBps", 500},
                         {"isActive", false},
                         {"version", 4},
                         {"source", "system"}});
        repo.upsertFromSnapshot(full);
        const auto c2 = repo.findById("c2");
        ASSERT_TRUE(c2);
        EXPECT_EQ(c2->defaultPaymentTermDays, 30);
        EXPECT_EQ(c2->locationId, QStringLiteral("L1"));
        EXPECT_EQ(c2->recordNr, 8);
        EXPECT_EQ(c2->discountPercentBps, 500);
        EXPECT_FALSE(c2->isActive);
        EXPECT_EQ(c2->version, 4);
        EXPECT_EQ(c2->source, MasterdataSource::system);
        EXPECT_EQ(c2->allergens, QStringLiteral("melk"));

        // The same id and version 4 are imported again and the row is still replaced, so an import
        // does not need a higher version to take effect. The unknown name portal then ends up as
        // local.
        full["source"] = "portal";
        repo.upsertFromSnapshot(full);
        EXPECT_EQ(repo.findById("c2")->source, MasterdataSource::local);
    });
}

TEST(FloorCustomerStoreTest, BadSnapshotsWriteNothing) {
    TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        CustomerRepository repo(d);
        // Each case starts from a valid snapshot and spoils one thing, so the error can have no
        // other cause. formatError chooses which of the two exception types is expected.
        struct Case {
            const char* what;
            std::function<void(Json&)> spoil;
            bool formatError;
        };
        // A required key that is missing or null, and a value of the wrong JSON type, give a state
        // error; no value is converted, so "2" is not a version and 1 is not a flag. A time that
        // is text but cannot be read as one gives a format error.
        const std::vector<Case> cases = {
            {"no id", [](Json& s) { s.erase("id"); }, false},
            {"no tenant", [](Json& s) { s.erase("tenantId"); }, false},
            {"no createdAt", [](Json& s) { s.erase("createdAt"); }, false},
            {"null updatedAt", [](Json& s) { s["updatedAt"] = nullptr; }, false},
            {"version as text", [](Json& s) { s["version"] = "2"; }, false},
            {"flag as number", [](Json& s) { s["isActive"] = 1; }, false},
            {"source as number", [](Json& s) { s["source"] = 1; }, false},
            {"bad deletedAt", [](Json& s) { s["deletedAt"] = "gisteren"; }, true},
        };
        for (const auto& c : cases) {
            auto snap = minimalSnapshot("x");
            c.spoil(snap);
            if (c.formatError)
                EXPECT_THROW(repo.upsertFromSnapshot(snap), MasterdataSnapshotFormatError) << c.what;
            else
                EXPECT_THROW(repo.upsertFromSnapshot(snap), MasterdataSnapshotStateError) << c.what;
            // The table is shared by the cases and must stay empty throughout, so a row written
            // before the exception would be noticed right at the case that caused it.
            EXPECT_EQ(d.connection().queryScalar<qint64>("SELECT count(*) FROM customers"), 0) << c.what;
        }
    });
}

} // namespace customer_repository_test
