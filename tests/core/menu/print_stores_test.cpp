/*
 * Exercises the print category and product print routing repositories against a test database,
 * checking both the entries they return and the raw columns behind them. Each fixture helper
 * builds a new repository inside run(), so calls share state only through the database. Rows
 * arrive as typed entries through upsert or, for categories, as JSON through upsertFromSnapshot,
 * and come back through a finder or a direct SQL read. The direct reads are needed because an
 * entry shows the same empty list for a NULL column and for unusable text.
 */
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/menu/menu_test_support.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/product_print_routing_repository.h"

using namespace venquil;

namespace print_stores_test {

using namespace venquil::menu_test;

namespace {

// Leaves location, deletion time and screen keys at their defaults, so a test sets them itself.
// The two timestamps are a day apart, so swapped columns would fail a round trip.
PrintCategoryEntry category(const QString& id, const QString& name, qint64 sortOrder) {
    PrintCategoryEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("tenant-1");
    e.name = name;
    e.sortOrder = sortOrder;
    e.printEnabled = true;
    e.withinCategorySort = QStringLiteral("tap_order");
    e.createdAt = utc(2025, 1, 1, 8);
    e.updatedAt = utc(2025, 1, 2, 8);
    e.printerRoleKeys = {"p1"};
    return e;
}

// Sort order, print flag and sort mode differ from the fallbacks 0, true and tap_order that the
// snapshot tests expect, so a field that was ignored would show. There is no deletedAt or
// locationId key.
Json categorySnapshot() {
    return Json{{"id", "pc-1"},
                {"tenantId", "tenant-1"},
                {"name", "Keuken"},
                {"sortOrder", 2},
                {"printEnabled", false},
                {"withinCategorySort", "article_number"},
                {"printerRoleKeys", Json::array({"p1", "p2"})},
                {"kdsScreenKeys", Json::array({"k1"})},
                {"createdAt", "2025-02-01T10:00:00.000Z"},
                {"updatedAt", "2025-02-02T10:00:00.000Z"}};
}

} // namespace

// The helpers copy their arguments into the lambda, so the closure handed to run() refers to
// nothing owned by the caller.
class PrintCategoryStore : public MenuStoreTest {
protected:
    void upsert(const PrintCategoryEntry& e) {
        run([e](AppDatabase& d) { PrintCategoryRepository(d).upsert(e); });
    }
    void apply(const Json& s) {
        run([s](AppDatabase& d) { PrintCategoryRepository(d).upsertFromSnapshot(s); });
    }
    std::optional<PrintCategoryEntry> find(const QString& id) {
        return run([id](AppDatabase& d) { return PrintCategoryRepository(d).findById(id); });
    }
    // Reads past the repository's decoding: nullopt here is a NULL column, which findById turns
    // into an empty key list.
    std::optional<QString> roles(const QString& id) {
        return textAt("SELECT printer_role_keys_json FROM print_categories WHERE id = ?", id);
    }
};

// The deleted c4 has the lowest sort order and would lead the list if it were not filtered out. c2
// and c3 tie on 1, and "Bar" comes before "bar" because the byte of B is lower than that of b. c3
// belongs to another tenant and is still listed.
TEST_F(PrintCategoryStore, ListActiveOrdersBySortOrderThenBytesOfTheNameAcrossTenants) {
    auto other = category("c3", "bar", 1);
    other.tenantId = QStringLiteral("tenant-2");
    other.locationId = QStringLiteral("loc-2");
    auto deleted = category("c4", "Aaa", 0);
    deleted.deletedAt = utc(2025, 3, 1);
    for (const auto& e : {category("c1", "Keuken", 2), category("c2", "Bar", 1), other, deleted})
        upsert(e);
    const auto ids = run([](AppDatabase& d) {
        std::vector<QString> out;
        for (const auto& e : PrintCategoryRepository(d).listActive())
            out.push_back(e.id);
        return out;
    });
    EXPECT_EQ(ids, (std::vector<QString>{"c2", "c3", "c1"}));
    // A soft-deleted category looks the same to findById as one that was never stored.
    EXPECT_EQ(find("c4"), std::nullopt);
    EXPECT_EQ(find("missing"), std::nullopt);
}

TEST_F(PrintCategoryStore, UpsertRoundTripsAndRevivesASoftDeletedCategory) {
    auto e = category("c1", "Keuken", 2);
    e.kdsScreenKeys = {"k1", " k2 "};
    e.deletedAt = utc(2025, 3, 1);
    upsert(e);
    EXPECT_EQ(find("c1"), std::nullopt);
    // Set by SQL because the next upsert must leave this column alone while it rewrites the
    // others; the last check expects the 4 to survive.
    exec("UPDATE print_categories SET record_nr = 4");
    e.deletedAt.reset();
    // An upsert on an existing id overwrites the creation time too, so the expected entry carries
    // this earlier date.
    e.createdAt = utc(2024, 12, 1);
    upsert(e);
    auto expected = e;
    // Trimming " k2 " is the only difference allowed between what was given and what is read back.
    expected.kdsScreenKeys = {"k1", "k2"};
    EXPECT_EQ(find("c1"), expected);
    EXPECT_EQ(intAt("SELECT record_nr FROM print_categories WHERE id = ?", "c1"), 4);
}

TEST_F(PrintCategoryStore, KeyListsAreStoredInTheirCompactForm) {
    struct Case {
        QStringList keys;
        std::optional<QString> stored;
        QStringList readBack;
    };
    // Keys are trimmed and blanks dropped, but order and repeats stay: " p2 ", "p2", "p9" gives p2
    // twice. A list with nothing left is stored as NULL, not as an empty JSON array.
    const std::vector<Case> cases = {
        {{}, std::nullopt, {}},
        {{" ", ""}, std::nullopt, {}},
        {{" p2 ", "p2", "p9"}, QStringLiteral(R"(["p2","p2","p9"])"), {"p2", "p2", "p9"}},
    };
    for (const auto& c : cases) {
        // The id is the same in each round, so the later cases replace the stored list instead of
        // inserting a row.
        auto e = category("c1", "Keuken", 0);
        e.printerRoleKeys = c.keys;
        upsert(e);
        EXPECT_EQ(roles("c1"), c.stored);
        EXPECT_EQ(find("c1")->printerRoleKeys, c.readBack);
    }
}

TEST_F(PrintCategoryStore, UnusableStoredKeyTextsReadAsNoKeys) {
    upsert(category("c1", "Keuken", 0));
    // A bare word, an object and blank text all read as no keys. In a mixed array only the strings
    // survive, so [1,"p3"] gives p3.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"p1", {}}, {"{}", {}}, {R"([1,"p3"])", {"p3"}}, {"  ", {}}};
    for (const auto& [stored, keys] : cases) {
        // Both columns get the same text, so the roles and the screens must be decoded equally
        // leniently. Without a WHERE clause this is right only because the table holds one row.
        exec("UPDATE print_categories SET printer_role_keys_json = ?, kds_screen_keys_json = ?", stored,
             stored);
        const auto found = find("c1");
        EXPECT_EQ(found->printerRoleKeys, keys) << stored.toStdString();
        EXPECT_EQ(found->kdsScreenKeys, keys) << stored.toStdString();
    }
}

TEST_F(PrintCategoryStore, SnapshotStoresEveryKeyAndKeepsRecordNr) {
    upsert(category("pc-1", "Oud", 0));
    // The snapshot has no deletedAt key, and that must clear the stored deletion: otherwise find()
    // below would return nullopt. record_nr must keep its 8.
    exec("UPDATE print_categories SET record_nr = 8, deleted_at = 5");
    apply(categorySnapshot());
    PrintCategoryEntry expected;
    expected.id = QStringLiteral("pc-1");
    expected.tenantId = QStringLiteral("tenant-1");
    expected.name = QStringLiteral("Keuken");
    expected.sortOrder = 2;
    expected.printEnabled = false;
    expected.withinCategorySort = QStringLiteral("article_number");
    expected.createdAt = utc(2025, 2, 1, 10);
    expected.updatedAt = utc(2025, 2, 2, 10);
    expected.printerRoleKeys = {"p1", "p2"};
    expected.kdsScreenKeys = {"k1"};
    EXPECT_EQ(find("pc-1"), expected);
    EXPECT_EQ(intAt("SELECT record_nr FROM print_categories WHERE id = ?", "pc-1"), 8);
}

TEST_F(PrintCategoryStore, SnapshotKeysFallBackAsTheyShould) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string column;
        std::optional<QString> stored;
    };
    // The expected values are text because the query casts the column, so a sort order of 0 is "0"
    // and a true flag is "1"; nullopt stands for NULL.
    const std::vector<Case> cases = {
        {"no printerRoleKeys clears the roles", [](Json& s) { s.erase("printerRoleKeys"); },
         "printer_role_keys_json", std::nullopt},
        {"no kdsScreenKeys clears the screens", [](Json& s) { s.erase("kdsScreenKeys"); },
         "kds_screen_keys_json", std::nullopt},
        {"roles as JSON text", [](Json& s) { s["printerRoleKeys"] = R"(["p1","p2"])"; },
         "printer_role_keys_json", R"(["p1","p2"])"},
        {"roles as a number", [](Json& s) { s["printerRoleKeys"] = 3; }, "printer_role_keys_json",
         std::nullopt},
        {"sortOrder null", [](Json& s) { s["sortOrder"] = nullptr; }, "sort_order", "0"},
        {"printEnabled missing", [](Json& s) { s.erase("printEnabled"); }, "print_enabled", "1"},
        {"withinCategorySort null", [](Json& s) { s["withinCategorySort"] = nullptr; },
         "within_category_sort", "tap_order"},
        {"withinCategorySort other text", [](Json& s) { s["withinCategorySort"] = "alfabet"; },
         "within_category_sort", "alfabet"},
        {"locationId given", [](Json& s) { s["locationId"] = "loc-1"; }, "location_id", "loc-1"},
    };
    // The row is not removed between cases, so a case also shows what happens to the values of the
    // previous one. "roles as a number", for instance, must clear the p1 and p2 that the case
    // before it stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json snapshot = categorySnapshot();
        c.change(snapshot);
        apply(snapshot);
        // A column name cannot be bound as a parameter, so it is joined into the SQL; the names
        // come from the table above.
        EXPECT_EQ(textAt("SELECT CAST(" + c.column + " AS TEXT) FROM print_categories WHERE id = ?", "pc-1"),
                  c.stored);
    }
}

// Passes only when the process runs in the Amsterdam time zone: 10:00 without an offset is then
// stored as 08:00 UTC, while under UTC it would stay 10:00.
TEST_F(PrintCategoryStore, ALocalTimeWithoutZoneIsTheDevicesLocalInstant) {
    Json snapshot = categorySnapshot();
    snapshot["createdAt"] = "2024-05-01T10:00:00";
    apply(snapshot);
    // Amsterdam is two hours ahead of UTC in May.
    EXPECT_EQ(intAt("SELECT created_at FROM print_categories WHERE id = ?", "pc-1"),
              secs(utc(2024, 5, 1, 8)));
}

TEST_F(PrintCategoryStore, ASnapshotOfTheWrongKindsWritesNothing) {
    // The kind of the JSON value counts, not its numeric meaning: 2.0 is refused as a sort order
    // although it is whole, and 1 is not accepted as a flag.
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> cases = {
        {"sortOrder 2.0", [](Json& s) { s["sortOrder"] = 2.0; }},
        {"printEnabled 1", [](Json& s) { s["printEnabled"] = 1; }},
        {"id missing", [](Json& s) { s.erase("id"); }},
        {"name a number", [](Json& s) { s["name"] = 7; }},
        {"locationId a number", [](Json& s) { s["locationId"] = 7; }},
        {"withinCategorySort a flag", [](Json& s) { s["withinCategorySort"] = true; }},
        {"createdAt a number", [](Json& s) { s["createdAt"] = 1700000000; }},
        {"deletedAt a number", [](Json& s) { s["deletedAt"] = 1; }},
    };
    for (const auto& [name, change] : cases) {
        Json snapshot = categorySnapshot();
        change(snapshot);
        EXPECT_THROW(apply(snapshot), MasterdataSnapshotStateError) << name;
    }
    // Text is the right kind for a date, so an impossible month and day raise the format error
    // instead of the state error.
    Json badDate = categorySnapshot();
    badDate["updatedAt"] = "2025-13-45";
    EXPECT_THROW(apply(badDate), MasterdataSnapshotFormatError);
    // One count after all the rounds is enough, since a row left by any failed apply would still
    // be there.
    EXPECT_EQ(count("print_categories"), 0);
}

class ProductPrintRoutingStore : public MenuStoreTest {
protected:
    void upsert(const ProductPrintRoutingEntry& e) {
        run([e](AppDatabase& d) { ProductPrintRoutingRepository(d).upsert(e); });
    }
    std::optional<ProductPrintRoutingEntry> find(const QString& id) {
        return run([id](AppDatabase& d) { return ProductPrintRoutingRepository(d).findByProductId(id); });
    }
};

// A routing without category or keys still differs from no routing: prod-1 comes back as an entry
// with empty fields, prod-2 as nullopt.
TEST_F(ProductPrintRoutingStore, AnEmptyRoutingIsStillARow) {
    upsert({"prod-1", std::nullopt, utc(2025, 1, 1), {}});
    EXPECT_EQ(
        textAt("SELECT printer_role_keys_json FROM product_print_routing WHERE product_id = ?", "prod-1"),
        std::nullopt);
    EXPECT_EQ(find("prod-1"), (ProductPrintRoutingEntry{"prod-1", std::nullopt, utc(2025, 1, 1), {}}));
    EXPECT_EQ(find("prod-2"), std::nullopt);
}

TEST_F(ProductPrintRoutingStore, ASecondUpsertReplacesEverything) {
    // This test creates no category pc-gone, yet the id is stored and read back as given.
    upsert({"prod-1", QStringLiteral("pc-gone"), utc(2025, 1, 1), {"p1", " "}});
    EXPECT_EQ(
        textAt("SELECT printer_role_keys_json FROM product_print_routing WHERE product_id = ?", "prod-1"),
        QStringLiteral(R"(["p1"])"));
    EXPECT_EQ(find("prod-1")->printCategoryId, QStringLiteral("pc-gone"));
    // The missing category must overwrite pc-gone with NULL; nullopt does not mean "keep what is
    // there".
    upsert({"prod-1", std::nullopt, utc(2025, 2, 1), {"p4"}});
    EXPECT_EQ(find("prod-1"), (ProductPrintRoutingEntry{"prod-1", std::nullopt, utc(2025, 2, 1), {"p4"}}));
    EXPECT_EQ(count("product_print_routing"), 1);
}

TEST_F(ProductPrintRoutingStore, BrokenStoredRolesReadAsNoneAndDeleteIsQuietWithoutARow) {
    upsert({"prod-1", std::nullopt, utc(2025, 1, 1), {"p1"}});
    exec("UPDATE product_print_routing SET printer_role_keys_json = 'p1,p2'");
    EXPECT_EQ(find("prod-1")->printerRoleKeys, QStringList{});
    // The second call finds no row and must pass without an error.
    run([](AppDatabase& d) {
        ProductPrintRoutingRepository(d).deleteByProductId("prod-1");
        ProductPrintRoutingRepository(d).deleteByProductId("prod-1");
    });
    EXPECT_EQ(find("prod-1"), std::nullopt);
}

} // namespace print_stores_test
