/*
 * Checks the price repository against a temporary database, from listing, lookup, update and soft
 * delete to snapshot import. Tests build a complete entry or snapshot, change a few fields, pass
 * it through the fixture's helpers and compare the whole entry or a single column afterwards.
 * Listing and lookup follow different rules, so many tests call both: a price can be found by id
 * and still be left out of the list. Where a state cannot be written through an entry, the test
 * sets it with SQL.
 */
#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace venquil;

namespace product_price_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

// Gives a whole hour in UTC on a day in May 2024. The hour defaults to noon, which leaves room for
// an earlier moment on the same day.
QDateTime at(int day, int hour = 12) {
    return QDateTime(QDate(2024, 5, day), QTime(hour, 0), Qt::UTC);
}

// Builds a live, active, local price without price list, validity dates or deletion. The type and
// the default flag are separate arguments, so a caller that wants an ordinary price must pass
// false as well as the type.
ProductPriceEntry price(const QString& id, const QString& type = QStringLiteral("default"),
                        bool isDefault = true) {
    ProductPriceEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("t1");
    e.locationId = QStringLiteral("l1");
    e.productId = QStringLiteral("prod-1");
    e.priceType = type;
    e.priceCents = 250;
    e.currencyCode = QStringLiteral("EUR");
    e.isDefault = isDefault;
    e.isActive = true;
    e.version = 1;
    e.source = MasterdataSource::local;
    e.createdAt = at(1);
    e.updatedAt = at(1);
    return e;
}

// Spells out the optional keys as null, so a test that needs an absent key has to erase it.
// Version 2, source cloud and updatedAt on 2 May differ from what price() gives.
Json snapshot() {
    return Json{{"id", "price-1"},
                {"tenantId", "t1"},
                {"locationId", nullptr},
                {"productId", "prod-1"},
                {"priceListId", nullptr},
                {"priceType", "default"},
                {"priceCents", 250},
                {"currencyCode", "EUR"},
                {"validFrom", nullptr},
                {"validTo", nullptr},
                {"isDefault", true},
                {"isActive", true},
                {"version", 2},
                {"source", "cloud"},
                {"createdAt", "2024-05-01T12:00:00Z"},
                {"updatedAt", "2024-05-02T12:00:00Z"}};
}

// The helpers run one repository call per db.run, so a test reads back what an earlier run has
// stored.
class ProductPriceRepositoryTest : public ::testing::Test {
protected:
    void create(const ProductPriceEntry& e) {
        db.run([e](AppDatabase& d) { ProductPriceRepository(d).create(e); });
    }
    std::vector<ProductPriceEntry> list(std::optional<int> limit = std::nullopt) {
        return db.run([limit](AppDatabase& d) {
            ProductPriceRepository repository(d);
            // Without a limit the call leaves the argument out, so the repository's own default is
            // what gets tested.
            return limit ? repository.listActive(QStringLiteral("prod-1"), *limit)
                         : repository.listActive(QStringLiteral("prod-1"));
        });
    }
    // Also returns inactive and soft-deleted prices. It throws std::invalid_argument if the stored
    // source is not a known name.
    std::optional<ProductPriceEntry> find(const QString& id) {
        return db.run([id](AppDatabase& d) { return ProductPriceRepository(d).findById(id); });
    }
    void apply(const Json& s) {
        db.run([s](AppDatabase& d) { ProductPriceRepository(d).upsertFromSnapshot(s); });
    }
    TempAppDatabase db;
};

TEST_F(ProductPriceRepositoryTest, ListActiveLimitsAndOrdersDefaultFirst) {
    // Inserted first and more than 100 in number, so the default limit has something to cut, and
    // the two prices added later can lead the list only through ordering.
    for (int i = 0; i < 105; ++i)
        create(price(QStringLiteral("m%1").arg(i), QStringLiteral("member"), false));
    create(price(QStringLiteral("d1")));
    // Differs from the others in tenant, location and price list, and is expired as well. It is
    // still listed, because the list selects on the product and not on these fields.
    auto custom = price(QStringLiteral("c1"), QStringLiteral("custom"), false);
    custom.priceListId = QStringLiteral("list-1");
    custom.locationId = QStringLiteral("elsewhere");
    custom.tenantId = QStringLiteral("t2");
    custom.validTo = at(1, 0); // expired, still listed
    create(custom);

    // There are 107 live prices for the product: 105 member, one default and one custom.
    EXPECT_EQ(list().size(), 100u);
    const auto five = list(5);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[0].id, QStringLiteral("d1"));
    EXPECT_EQ(five[1].id, QStringLiteral("c1"));
    EXPECT_EQ(five[2].priceType, QStringLiteral("member"));
}

TEST_F(ProductPriceRepositoryTest, InactiveAndDeletedPricesAreFoundButNotListed) {
    auto inactive = price(QStringLiteral("p1"));
    // One price is inactive but not deleted, the other deleted but still flagged active, so each
    // condition alone has to keep a price out of the list.
    inactive.isActive = false;
    create(inactive);
    auto deleted = price(QStringLiteral("p2"));
    deleted.deletedAt = at(2);
    create(deleted);
    EXPECT_TRUE(list().empty());
    // Compares the complete entry, so this is also the round-trip check for create and findById.
    EXPECT_EQ(find(QStringLiteral("p1")), inactive);
    EXPECT_EQ(find(QStringLiteral("p2")), deleted);
    EXPECT_EQ(find(QStringLiteral("nope")), std::nullopt);
    // An inactive price still occupies its id.
    EXPECT_THROW(create(inactive), sql::SqlError);
}

TEST_F(ProductPriceRepositoryTest, UpdateAndSoftDelete) {
    create(price(QStringLiteral("p1")));
    // Changes type, default flag, price list, amount, start date, version, source and update time
    // together; the lookup must return them all. Unlike barcodes, prices do store the version they
    // are given.
    auto changed = price(QStringLiteral("p1"), QStringLiteral("custom"), false);
    changed.priceListId = QStringLiteral("list-1");
    changed.priceCents = 300;
    changed.validFrom = at(3);
    changed.version = 2;
    changed.source = MasterdataSource::cloud;
    changed.updatedAt = at(3);
    db.run([changed](AppDatabase& d) { ProductPriceRepository(d).update(changed); });
    EXPECT_EQ(find(QStringLiteral("p1")), changed);

    // The type, default flag and amount of 1 must not reach the row: softDelete takes only the
    // deletion data from this entry.
    auto removal = price(QStringLiteral("p1"), QStringLiteral("ignored"), true);
    removal.priceCents = 1;
    removal.version = 3;
    removal.updatedAt = at(4);
    removal.deletedAt = at(4);
    db.run([removal](AppDatabase& d) { ProductPriceRepository(d).softDelete(removal); });
    auto expected = changed;
    // The removal entry itself says isActive is true, yet the stored price must become inactive,
    // so softDelete sets that flag on its own. Everything not listed here stays as the update left
    // it, for example the 300 cents.
    expected.isActive = false;
    expected.version = 3;
    expected.source = MasterdataSource::local;
    expected.updatedAt = at(4);
    expected.deletedAt = at(4);
    EXPECT_EQ(find(QStringLiteral("p1")), expected);

    // Unknown ids are no error.
    db.run([](AppDatabase& d) {
        ProductPriceRepository(d).update(price(QStringLiteral("ghost")));
        ProductPriceRepository(d).softDelete(price(QStringLiteral("ghost")));
    });
    // Neither call may create the price it did not find.
    EXPECT_EQ(find(QStringLiteral("ghost")), std::nullopt);
}

// The row storedRow promises is the one a read gives back after a create and after an update: moments
// with a fraction of a second or in another time zone, optional columns set and absent.
TEST_F(ProductPriceRepositoryTest, StoredRowIsTheRowReadBack) {
    const QDateTime fraction(QDate(2024, 5, 3), QTime(9, 15, 30, 789), Qt::UTC);
    // Two hours ahead of UTC, so the moment is 21:59:59.001 UTC on the same day.
    const QDateTime zoned(QDate(2024, 5, 4), QTime(23, 59, 59, 1), QTimeZone(7200));
    ProductPriceEntry created = price(QStringLiteral("p1"));
    created.locationId = std::nullopt;
    created.createdAt = fraction;
    created.updatedAt = zoned;
    ProductPriceEntry updated = price(QStringLiteral("p1"), QStringLiteral("custom"), false);
    updated.priceListId = QStringLiteral("list-1");
    updated.validFrom = fraction;
    updated.validTo = zoned;
    updated.deletedAt = fraction;
    updated.version = 2;
    updated.source = MasterdataSource::cloud;
    // Both entries carry the same createdAt, so the comparison after the update holds whether or
    // not update writes that column.
    updated.createdAt = fraction;
    // Becomes 09:15:32.289, so the added half second carries into the seconds.
    updated.updatedAt = fraction.addMSecs(1500);
    struct Case {
        const char* name;
        ProductPriceEntry entry;
        bool update;
    };
    // The order matters: both cases use id p1, and an update of a price that does not exist yet
    // would store nothing.
    for (const Case& c : {Case{"create", created, false}, Case{"update", updated, true}}) {
        SCOPED_TRACE(c.name);
        db.run([c](AppDatabase& d) {
            ProductPriceRepository repository(d);
            if (c.update)
                repository.update(c.entry);
            else
                repository.create(c.entry);
        });
        const auto stored = db.run([id = c.entry.id](AppDatabase& d) {
            return schema::productPricesTable().selectOne(d.connection(), "WHERE \"id\" = ?", id);
        });
        ASSERT_TRUE(stored);
        EXPECT_EQ(ProductPriceRepository::storedRow(c.entry), *stored);
    }
}

TEST_F(ProductPriceRepositoryTest, UnknownStoredSourceIsSkippedInListsAndFailsLookup) {
    create(price(QStringLiteral("p1")));
    create(price(QStringLiteral("p2"), QStringLiteral("member"), false));
    db.run([](AppDatabase& d) {
        // An entry's source is an enum value, so a misspelt name can only get in through SQL. The
        // capital C is enough to make it unknown, as names are compared with case.
        d.connection().execute("UPDATE product_prices SET source = 'Cloud' WHERE id = 'p2'");
    });
    const auto listed = list();
    // One unreadable row must not make the whole list fail, but a lookup for exactly that row has
    // to report it.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, QStringLiteral("p1"));
    EXPECT_THROW(find(QStringLiteral("p2")), std::invalid_argument);
}

// One import on top of an existing price. The changes are set on the base snapshot first, then the
// removed keys are erased; expected is the column's value as text, with "NULL" for a null column.
struct PriceSnapshotCase {
    const char* name;
    Json changes;
    std::vector<const char*> removed;
    std::string column;
    std::string expected;
};

TEST_F(ProductPriceRepositoryTest, SnapshotColumnRules) {
    // 10:30:00.900 at +02:00 is 08:30:00.900 UTC, and the fraction is dropped when it is stored.
    const qint64 fromSeconds = QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC).toSecsSinceEpoch();
    // Null and absent currency both fall back to EUR. Fractions are cut toward zero, so 199.99
    // gives 199 and -5.5 gives -5, not -6. The stored price has version 9, and an import with
    // version 1 still replaces it: versions are not compared.
    const std::vector<PriceSnapshotCase> cases = {
        {"currency null gives EUR", Json{{"currencyCode", nullptr}}, {}, "currency_code", "EUR"},
        {"currency missing gives EUR", Json::object(), {"currencyCode"}, "currency_code", "EUR"},
        {"unknown source gives local", Json{{"source", "portal"}}, {}, "source", "local"},
        {"fractional cents truncated", Json{{"priceCents", 199.99}}, {}, "price_cents", "199"},
        {"negative fraction toward zero", Json{{"priceCents", -5.5}}, {}, "price_cents", "-5"},
        {"offset converted to UTC, whole seconds",
         Json{{"validFrom", "2024-05-01T10:30:00.900+02:00"}},
         {},
         "valid_from",
         std::to_string(fromSeconds)},
        {"missing location NULL", Json::object(), {"locationId"}, "location_id", "NULL"},
        {"older version overwrites", Json{{"version", 1}}, {}, "version", "1"},
        {"created at overwritten",
         Json::object(),
         {},
         "created_at",
         std::to_string(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch())},
    };
    for (const auto& c : cases) {
        db.run([](AppDatabase& d) { d.connection().execute("DELETE FROM product_prices"); });
        // Puts a row with the snapshot's id in place, so the import has to overwrite. Its creation
        // date of 20 May makes the overwritten created_at visible.
        create([] {
            auto e = price(QStringLiteral("price-1"));
            e.version = 9;
            e.createdAt = at(20);
            return e;
        }());
        Json s = snapshot();
        for (const auto& [key, value] : c.changes.items())
            s[key] = value;
        for (const char* key : c.removed)
            s.erase(key);
        apply(s);
        // Importing twice must give the same value and, by the count below, still one row.
        apply(s);
        const auto value = db.run([&](AppDatabase& d) {
            // The cast lets number and text columns share one comparison. No WHERE is needed,
            // because the table holds a single price.
            return d.connection().queryScalar<QString>("SELECT ifnull(CAST(" + c.column +
                                                       " AS TEXT), 'NULL') FROM product_prices");
        });
        EXPECT_EQ(value, QString::fromStdString(c.expected)) << c.name;
        EXPECT_EQ(db.run([](AppDatabase& d) {
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM product_prices");
        }),
                  1)
            << c.name;
    }
}

TEST_F(ProductPriceRepositoryTest, SnapshotErrorsWriteNothing) {
    // A null value here is a marker that means "erase the key", not "send null". The currency case
    // sets a limit to the EUR fallback: null is replaced, but a value of the wrong type is
    // refused. The same goes for source, where an unknown name becomes local but a bool is an
    // error.
    const std::vector<std::pair<std::pair<const char*, Json>, const char*>> cases = {
        {{"isDefault", nullptr}, R"(masterdata snapshot field "isDefault" expected bool, got null (null))"},
        {{"priceCents", "250"}, R"(masterdata snapshot field "priceCents" expected int, got String (250))"},
        {{"source", true},
         R"(masterdata snapshot field "source" expected MasterdataSource name, got bool (true))"},
        {{"currencyCode", 978}, R"(masterdata snapshot field "currencyCode" expected String, got int (978))"},
    };
    for (const auto& [change, message] : cases) {
        Json s = snapshot();
        if (change.second.is_null())
            s.erase(change.first);
        else
            s[change.first] = change.second;
        try {
            apply(s);
            ADD_FAILURE() << message;
        } catch (const MasterdataSnapshotStateError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    }
    // All the snapshots use id price-1, so one lookup shows that none of the failed imports stored
    // it.
    EXPECT_EQ(find(QStringLiteral("price-1")), std::nullopt);
}

} // namespace

} // namespace product_price_repository_test
