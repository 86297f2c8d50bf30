/*
 * Checks the product repository and the defaults of its table against a temporary database.
 * Besides the round trip, most of the work goes into columns that the repository reads but does
 * not write on create or update, and into the snapshot import, where an absent key may keep the
 * stored value, reset it to a default or fail. Tests therefore put such columns in place with
 * setColumns, run the repository call and then read the raw row or a single column. Failed imports
 * are checked for their exact message and for an empty table.
 */
#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/product_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace product_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

// Gives a whole hour in UTC on a day in May 2024. Tests use the hour to state what a snapshot time
// with an offset must become.
QDateTime at(int day, int hour = 12) {
    return QDateTime(QDate(2024, 5, day), QTime(hour, 0), Qt::UTC);
}

// Fills nearly all optional fields with values that differ from the table defaults, such as role
// "both" and a set online price, so the round trip notices a column that is not written. Gift card
// link and record number are left alone, because create does not store them.
ProductEntry product(const QString& id, const QString& name = QStringLiteral("Cola")) {
    ProductEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("t1");
    e.locationId = QStringLiteral("l1");
    e.name = name;
    e.sku = QStringLiteral("SKU-1");
    e.taxRateId = QStringLiteral("tax-21");
    e.revenueGroupId = QStringLiteral("rg-1");
    e.productType = QStringLiteral("normal");
    // Equals 4279312947, which is above the signed 32-bit maximum of 2147483647.
    e.accentColorArgb = 0xFF112233;
    e.isAvailableOnline = true;
    e.onlinePriceCents = 350;
    e.kioskPriceCents = 325;
    e.productRole = QStringLiteral("both");
    e.showOnMainGrid = true;
    e.shelfLabel = true;
    e.contentAmount = 330;
    e.contentUnit = QStringLiteral("ml");
    e.isActive = true;
    e.version = 1;
    e.source = MasterdataSource::local;
    e.createdAt = at(1);
    e.updatedAt = at(1);
    return e;
}

// Holds a small set of keys on purpose. Prices, content, shelf label, sort order, gift card link,
// role and grid flag are absent, so the import's rule for absent keys applies unless a test adds
// them. The updatedAt has an offset and stands for 08:00 UTC.
Json snapshot() {
    return Json{{"id", "prod-1"},
                {"tenantId", "t1"},
                {"locationId", "l1"},
                {"name", "Cola"},
                {"sku", nullptr},
                {"taxRateId", "tax-21"},
                {"revenueGroupId", "rg-1"},
                {"productType", "normal"},
                {"isActive", true},
                {"version", 3},
                {"source", "cloud"},
                {"createdAt", "2024-05-01T10:00:00Z"},
                {"updatedAt", "2024-05-02T10:00:00+02:00"}};
}

// Returns the raw table row, including columns that repository writes leave alone. The id must
// exist, because the result of selectOne is dereferenced without a check.
schema::Product storedRow(TempAppDatabase& db, const QString& id) {
    return db.run([id](AppDatabase& d) {
        return *schema::productsTable().selectOne(d.connection(), "WHERE \"id\" = ?", id);
    });
}

class ProductRepositoryTest : public ::testing::Test {
protected:
    void create(const ProductEntry& e) {
        db.run([e](AppDatabase& d) { ProductRepository(d).create(e); });
    }
    // Puts the assignments into the statement as they are and binds only the id, so sets has to be
    // valid SQL with text values already quoted. It bypasses the repository to reach columns and
    // values that the repository does not write.
    void setColumns(const QString& id, const std::string& sets) {
        db.run([&](AppDatabase& d) {
            d.connection().execute("UPDATE products SET " + sets + " WHERE id = ?", id);
        });
    }
    void apply(const Json& s) {
        db.run([s](AppDatabase& d) { ProductRepository(d).upsertFromSnapshot(s); });
    }
    TempAppDatabase db;
};

TEST_F(ProductRepositoryTest, TableHasDefaultsForOptionalColumns) {
    // Uses plain SQL with just the required columns, so the values checked below can only come
    // from the table definition and not from the repository.
    const auto row = db.run([](AppDatabase& d) {
        d.connection().execute("INSERT INTO products (id, tenant_id, name, tax_rate_id, revenue_group_id, "
                               "product_type, is_active, version, source, created_at, updated_at) "
                               "VALUES ('p', 't', 'n', '', '', 'normal', 1, 1, 'local', 0, 0)");
        return *schema::productsTable().selectOne(d.connection(), "WHERE id = 'p'");
    });
    EXPECT_EQ(row.productRole, QStringLiteral("normal"));
    EXPECT_TRUE(row.showOnMainGrid);
    // A single expectation for four flags: it fails as soon as one of them defaults to true.
    EXPECT_FALSE(row.isAvailableOnline || row.allowOpenPrice || row.noDiscount || row.isWeightBased);
    EXPECT_EQ(row.sortOrder, 0);
    EXPECT_EQ(row.recordNr, 0);
    EXPECT_EQ(row.shelfLabel, std::nullopt);
    EXPECT_EQ(row.locationId, std::nullopt);
    EXPECT_EQ(row.onlinePriceCents, std::nullopt);
    EXPECT_EQ(row.giftCardLinkedProductId, std::nullopt);

    // Flags are checked; a missing required column is refused.
    EXPECT_THROW(setColumns(QStringLiteral("p"), "shelf_label = 2"), sql::SqlError);
    // Leaves out required columns such as tax_rate_id and is_active, which have no default to fall
    // back on.
    EXPECT_THROW(db.run([](AppDatabase& d) {
        d.connection().execute("INSERT INTO products (id, tenant_id, name) VALUES ('q', 't', 'n')");
    }),
                 sql::SqlError);
}

TEST_F(ProductRepositoryTest, CreateAndFindRoundTripAndKeepPortalColumns) {
    auto e = product(QStringLiteral("prod-1"));
    // These two values must be lost: the row read below has no link and record number 0, although
    // the entry asked for gc-9 and 77.
    e.giftCardLinkedProductId = QStringLiteral("gc-9");
    e.recordNr = 77;
    create(e);
    const auto row = storedRow(db, e.id);
    EXPECT_EQ(row.giftCardLinkedProductId, std::nullopt);
    EXPECT_EQ(row.recordNr, 0);
    EXPECT_EQ(row.sortOrder, 0);

    // Stands in for the writer that owns these columns, so the reads and the update that follow
    // have something to show and to preserve.
    setColumns(e.id, "sort_order = 5, record_nr = 12, gift_card_linked_product_id = 'gc-1'");
    auto found = db.run([&](AppDatabase& d) { return ProductRepository(d).findById(e.id); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->recordNr, 12);
    EXPECT_EQ(found->giftCardLinkedProductId, QStringLiteral("gc-1"));
    // Apart from the two columns set by SQL, the entry must come back exactly as it was created.
    auto expected = e;
    expected.recordNr = 12;
    expected.giftCardLinkedProductId = QStringLiteral("gc-1");
    EXPECT_EQ(*found, expected);

    // Writing the read entry back (soft delete) keeps the three portal/snapshot columns.
    const auto deleted = found->copyWith(2, at(3), at(3));
    db.run([&](AppDatabase& d) { ProductRepository(d).update(deleted); });
    const auto after = storedRow(db, e.id);
    EXPECT_EQ(after.sortOrder, 5);
    EXPECT_EQ(after.recordNr, 12);
    EXPECT_EQ(after.giftCardLinkedProductId, QStringLiteral("gc-1"));
    EXPECT_FALSE(after.isActive);
    EXPECT_EQ(after.version, 2);
    const auto refound = db.run([&](AppDatabase& d) { return ProductRepository(d).findById(e.id); });
    // The lookup still returns a soft-deleted product, with its deletion time.
    EXPECT_EQ(refound->deletedAt, at(3));

    EXPECT_EQ(db.run([](AppDatabase& d) { return ProductRepository(d).findById(QStringLiteral("nope")); }),
              std::nullopt);
    // The id stays taken after a soft delete, so creating the product again fails.
    EXPECT_THROW(create(e), sql::SqlError);
    // An update of an unknown id is no error.
    db.run([&](AppDatabase& d) { ProductRepository(d).update(product(QStringLiteral("ghost"))); });
}

TEST_F(ProductRepositoryTest, UnknownSourceFailsLookupButIsSkippedInLists) {
    create(product(QStringLiteral("p1"), QStringLiteral("A")));
    create(product(QStringLiteral("p2"), QStringLiteral("B")));
    // Bypasses the entry's enum, which has no way to express this name. An import handles the same
    // word differently and stores local, so such a row can only come from another writer.
    setColumns(QStringLiteral("p2"), "source = 'portal'");
    EXPECT_THROW(db.run([](AppDatabase& d) { return ProductRepository(d).findById(QStringLiteral("p2")); }),
                 std::invalid_argument);
    const auto list = db.run([](AppDatabase& d) {
        return ProductRepository(d).listActive(QStringLiteral("t1"), QStringLiteral("l1"), 10);
    });
    // The list drops the unreadable product and returns the other one, while the lookup above
    // throws.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, QStringLiteral("p1"));
}

// One call of listActive with the ids it must return, in order. An empty location asks for
// products without a location, not for products of all locations.
struct ListCase {
    const char* name;
    std::optional<QString> location;
    bool includeInactive;
    ProductListOrdering ordering;
    int limit;
    QStringList expected;
};

TEST_F(ProductRepositoryTest, ListActiveFiltersAndOrders) {
    struct Seed {
        const char* id;
        const char* name;
        const char* tenant;
        std::optional<QString> location;
        bool active;
        bool deleted;
        int sortOrder;
        int updatedDay;
        int createdDay;
    };
    // Products d and e have the latest update, day 9, so they would lead the default order if the
    // location or tenant filter failed. Product f is inactive but not deleted and g is deleted but
    // still active, so both conditions are tested apart. Products a and b share sort order 1 to
    // force the comparison by name.
    const std::vector<Seed> seeds = {
        {"a", "beer", "t1", QStringLiteral("l1"), true, false, 1, 5, 1},
        {"b", "Beer", "t1", std::nullopt, true, false, 1, 3, 2},
        {"c", "apple", "t1", QStringLiteral("l1"), true, false, 0, 4, 3},
        {"d", "other location", "t1", QStringLiteral("l2"), true, false, 0, 9, 4},
        {"e", "other tenant", "t2", QStringLiteral("l1"), true, false, 0, 9, 5},
        {"f", "inactive", "t1", QStringLiteral("l1"), false, false, 2, 8, 6},
        {"g", "deleted", "t1", std::nullopt, true, true, 3, 7, 7},
    };
    for (const auto& s : seeds) {
        auto e = product(QString::fromLatin1(s.id), QString::fromLatin1(s.name));
        e.tenantId = QString::fromLatin1(s.tenant);
        e.locationId = s.location;
        e.isActive = s.active;
        e.deletedAt = s.deleted ? std::optional<QDateTime>(at(10)) : std::nullopt;
        e.createdAt = at(s.createdDay);
        e.updatedAt = at(s.updatedDay);
        create(e);
        // Set afterwards, because create stores sort order 0.
        setColumns(e.id, "sort_order = " + std::to_string(s.sortOrder));
    }
    const QString l1 = QStringLiteral("l1");
    using O = ProductListOrdering;
    // A call for l1 also returns products without a location, which is why b appears. By update
    // day the active ones are a (5), c (4), b (3); with inactive ones, f (8) and g (7) come before
    // them. By sort order c (0) leads, then "Beer" before "beer", since a capital B has the lower
    // byte value, then f (2) and g (3).
    const std::vector<ListCase> cases = {
        {"default order: most recently updated first",
         l1,
         false,
         O::updatedAtDescending,
         100,
         {"a", "c", "b"}},
        {"limit", l1, false, O::updatedAtDescending, 2, {"a", "c"}},
        {"no location: only rows without location", std::nullopt, false, O::updatedAtDescending, 100, {"b"}},
        {"include inactive and deleted", l1, true, O::updatedAtDescending, 100, {"f", "g", "a", "c", "b"}},
        {"sort order, then name bytewise", l1, true, O::sortOrderAscending, 100, {"c", "b", "a", "f", "g"}},
        {"created ascending", l1, false, O::createdAtAscending, 100, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        const auto list = db.run([&](AppDatabase& d) {
            return ProductRepository(d).listActive(QStringLiteral("t1"), c.location, c.limit,
                                                   c.includeInactive, c.ordering);
        });
        QStringList ids;
        for (const auto& e : list)
            ids << e.id;
        // Compares the full list, so order, extra products and absent products are all covered.
        EXPECT_EQ(ids, c.expected) << c.name;
    }
}

TEST_F(ProductRepositoryTest, SnapshotWritesEveryReadColumnWithDefaults) {
    // The table is empty, so this import inserts; the absent role and grid flag must come out as
    // "normal" and true.
    apply(snapshot());
    const auto row = storedRow(db, QStringLiteral("prod-1"));
    EXPECT_EQ(row.name, QStringLiteral("Cola"));
    EXPECT_EQ(row.sku, std::nullopt);
    EXPECT_EQ(row.productRole, QStringLiteral("normal"));
    EXPECT_TRUE(row.showOnMainGrid);
    EXPECT_FALSE(row.isAvailableOnline);
    EXPECT_EQ(row.version, 3);
    EXPECT_EQ(row.source, QStringLiteral("cloud"));
    EXPECT_EQ(row.createdAt, at(1, 10));
    // The snapshot says 10:00 at +02:00, which is 08:00 UTC.
    EXPECT_EQ(row.updatedAt, at(2, 8));
    EXPECT_EQ(row.deletedAt, std::nullopt);
    EXPECT_EQ(row.recordNr, 0);

    // Applying the same snapshot twice leaves one row with the same values.
    apply(snapshot());
    // Compares the complete row, so a second import may not change even a column that this test
    // does not name.
    EXPECT_EQ(storedRow(db, QStringLiteral("prod-1")), row);
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM products");
    }),
              1);
}

struct SnapshotCase {
    const char* name;
    Json changes; // merged into the base snapshot (null values are kept as null)
    // Erased after the changes are set, so a key in both would end up absent.
    std::vector<const char*> removed;
    std::string column;   // the column to check
    std::string expected; // its stored value as text ("NULL" for NULL)
};

// Pins down, column by column, what an absent key, a null and an odd value do to a product that is
// already stored.
TEST_F(ProductRepositoryTest, SnapshotColumnRules) {
    // Online and kiosk price, shelf label, sort order and gift card link keep the stored value
    // when the key is absent; role, grid flag and location do not. Content amount and unit are
    // written together or not at all: 500.0 counts as the whole number 500, but 1.5, an amount
    // alone, unit "kg" or 1000001 leave both as they were. Numbers elsewhere are cut, so 2.7 gives
    // 2. A text as shelf label is ignored, where a text as price is an error.
    const std::vector<SnapshotCase> cases = {
        {"online price missing keeps stored", Json::object(), {}, "online_price_cents", "999"},
        {"online price null clears", Json{{"onlinePriceCents", nullptr}}, {}, "online_price_cents", "NULL"},
        {"online price truncated", Json{{"onlinePriceCents", 2.7}}, {}, "online_price_cents", "2"},
        {"kiosk price missing keeps stored", Json::object(), {}, "kiosk_price_cents", "888"},
        {"kiosk price null clears", Json{{"kioskPriceCents", nullptr}}, {}, "kiosk_price_cents", "NULL"},
        {"content 500.0 g",
         Json{{"contentAmount", 500.0}, {"contentUnit", "g"}},
         {},
         "content_amount",
         "500"},
        {"content unit written",
         Json{{"contentAmount", 500}, {"contentUnit", "st"}},
         {},
         "content_unit",
         "st"},
        {"content fraction writes neither",
         Json{{"contentAmount", 1.5}, {"contentUnit", "g"}},
         {},
         "content_amount",
         "33"},
        {"content only amount writes neither", Json{{"contentAmount", 5}}, {}, "content_amount", "33"},
        {"content bad unit writes neither",
         Json{{"contentAmount", 5}, {"contentUnit", "kg"}},
         {},
         "content_unit",
         "ml"},
        {"content out of range writes neither",
         Json{{"contentAmount", 1000001}, {"contentUnit", "g"}},
         {},
         "content_amount",
         "33"},
        {"content both null clears",
         Json{{"contentAmount", nullptr}, {"contentUnit", nullptr}},
         {},
         "content_amount",
         "NULL"},
        {"shelf label text ignored", Json{{"shelfLabel", "yes"}}, {}, "shelf_label", "1"},
        {"shelf label null clears", Json{{"shelfLabel", nullptr}}, {}, "shelf_label", "NULL"},
        {"shelf label false", Json{{"shelfLabel", false}}, {}, "shelf_label", "0"},
        {"shelf label missing keeps", Json::object(), {}, "shelf_label", "1"},
        {"sort order truncated", Json{{"sortOrder", 2.7}}, {}, "sort_order", "2"},
        {"sort order missing keeps stored", Json::object(), {}, "sort_order", "4"},
        {"sort order null gives 0", Json{{"sortOrder", nullptr}}, {}, "sort_order", "0"},
        {"gift card link missing keeps stored", Json::object(), {}, "gift_card_linked_product_id", "gc-1"},
        {"gift card link null clears",
         Json{{"giftCardLinkedProductId", nullptr}},
         {},
         "gift_card_linked_product_id",
         "NULL"},
        {"record nr never written", Json{{"recordNr", 5}}, {}, "record_nr", "42"},
        {"unknown source stores local", Json{{"source", "portal"}}, {}, "source", "local"},
        {"missing source stores local", Json::object(), {"source"}, "source", "local"},
        {"missing location writes NULL", Json::object(), {"locationId"}, "location_id", "NULL"},
        {"role default", Json::object(), {}, "product_role", "normal"},
        {"show on grid default", Json::object(), {}, "show_on_main_grid", "1"},
        {"older version overwrites", Json{{"version", 1}}, {}, "version", "1"},
    };
    for (const auto& c : cases) {
        db.run([](AppDatabase& d) { d.connection().execute("DELETE FROM products"); });
        // Creates the row, so the second import further down has to update an existing product
        // instead of inserting one.
        apply(snapshot());
        // Gives the columns values that the base snapshot would not write itself, so "kept" and
        // "overwritten" can be told apart. For example, online price 999 must survive an absent
        // key, while role "hidden" must turn back into "normal" and version 9 must give way to a
        // lower one.
        setColumns(
            QStringLiteral("prod-1"),
            "online_price_cents = 999, kiosk_price_cents = 888, content_amount = 33, content_unit = 'ml', "
            "shelf_label = 1, sort_order = 4, gift_card_linked_product_id = 'gc-1', record_nr = 42, "
            "product_role = 'hidden', show_on_main_grid = 0, version = 9");
        // Starts again from the base snapshot, so changes from one case do not leak into the next.
        Json s = snapshot();
        for (const auto& [key, value] : c.changes.items())
            s[key] = value;
        for (const char* key : c.removed)
            s.erase(key);
        apply(s);
        const auto value = db.run([&](AppDatabase& d) {
            // Turns the column into text, with "NULL" for null, so one comparison serves all
            // column types. The table holds one product, so no WHERE is needed.
            return d.connection().queryScalar<QString>("SELECT ifnull(CAST(" + c.column +
                                                       " AS TEXT), 'NULL') FROM products");
        });
        EXPECT_EQ(value, QString::fromStdString(c.expected)) << c.name;
    }
}

struct FailingSnapshotCase {
    const char* name;
    Json changes;
    // A single key to erase, or nullptr when the case only changes values.
    const char* removed;
    const char* message;
};

TEST_F(ProductRepositoryTest, SnapshotReaderErrorsWriteNothing) {
    // A bool must be a real bool, so 1 is refused, and an absent required key is reported as null.
    // The type in the message shows what a key allows: "int?" for the online price, plain "int"
    // for the sort order, although null is accepted there and gives 0. In the last case both name
    // and version are wrong and only name is reported, because reading stops at the first failure.
    const std::vector<FailingSnapshotCase> cases = {
        {"isActive as 1", Json{{"isActive", 1}}, nullptr,
         R"(masterdata snapshot field "isActive" expected bool, got int (1))"},
        {"isActive missing", Json::object(), "isActive",
         R"(masterdata snapshot field "isActive" expected bool, got null (null))"},
        {"source a number", Json{{"source", 2}}, nullptr,
         R"(masterdata snapshot field "source" expected MasterdataSource name, got int (2))"},
        {"id missing", Json::object(), "id",
         R"(masterdata snapshot field "id" expected String, got null (null))"},
        {"online price as text", Json{{"onlinePriceCents", "350"}}, nullptr,
         R"(masterdata snapshot field "onlinePriceCents" expected int?, got String (350))"},
        {"sort order as text", Json{{"sortOrder", "1"}}, nullptr,
         R"(masterdata snapshot field "sortOrder" expected int, got String (1))"},
        {"first failing key is reported", Json{{"name", 1}, {"version", "x"}}, nullptr,
         R"(masterdata snapshot field "name" expected String, got int (1))"},
    };
    for (const auto& c : cases) {
        Json s = snapshot();
        for (const auto& [key, value] : c.changes.items())
            s[key] = value;
        if (c.removed)
            s.erase(c.removed);
        try {
            apply(s);
            // Only reached when the import was accepted; without this line such a case would pass
            // silently.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const MasterdataSnapshotStateError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.name;
        }
        // Checked after every case, so a failure partway through the keys may not leave a partly
        // filled product behind.
        EXPECT_EQ(db.run([](AppDatabase& d) {
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM products");
        }),
                  0)
            << c.name;
    }
    Json badDate = snapshot();
    // The value has the right type, a string, but cannot be read as a date. That is why it raises
    // the format error instead of the state error used for wrong types.
    badDate["createdAt"] = "gisteren";
    EXPECT_THROW(apply(badDate), MasterdataSnapshotFormatError);
}

} // namespace

} // namespace product_repository_test
