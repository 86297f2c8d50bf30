/*
 * Runs the kiosk category and product link store against a real database file, with a fixed clock
 * and a predictable id source so that stored times and ids can be compared exactly. Tests write
 * through the repository or seed raw rows with SQL, then read back through the lists or straight
 * from the tables. The raw reads matter because a deleted category drops out of the normal list
 * while its row remains.
 */
#include "core/menu/menu_test_support.h"
#include "core/repositories/catalogue/kiosk_screen_repository.h"

using namespace venquil;

namespace kiosk_screen_test {

using namespace venquil::menu_test;

class KioskScreenStore : public MenuStoreTest {
protected:
    // The clock stands still until a test moves it, so a changed time in a row proves which call
    // wrote it.
    FixedClock clock{utc(2025, 6, 1, 12)};
    // One sequence serves categories and links alike: after a category takes u-1, the first link
    // gets u-2. Adding a create call to a test therefore shifts the ids expected after it.
    SequenceIdSource ids{QStringLiteral("u")};

    // Builds a new repository for every call, so nothing carries over between calls except the
    // database, the clock and the id sequence.
    template <typename F> auto kiosk(F f) {
        return run([this, f](AppDatabase& d) {
            KioskScreenRepository repo(d, clock, ids);
            return f(repo);
        });
    }
    // Passing nullopt asks for the categories that belong to no particular location, which differs
    // from leaving the argument out, as that means loc-1.
    std::vector<QString> categoryNames(const std::optional<QString>& location = QStringLiteral("loc-1")) {
        return kiosk([location](KioskScreenRepository& r) {
            std::vector<QString> out;
            for (const auto& c : r.listCategories("tenant-1", location))
                out.push_back(c.name);
            return out;
        });
    }
    std::vector<QString> productIds(const QString& category) {
        return kiosk([category](KioskScreenRepository& r) {
            std::vector<QString> out;
            for (const auto& p : r.listProducts(category))
                out.push_back(p.productId);
            return out;
        });
    }
    QString create(const QString& name, const std::optional<QString>& location = QStringLiteral("loc-1")) {
        return kiosk([name, location](KioskScreenRepository& r) {
            return r.createCategory("tenant-1", location, name);
        });
    }
};

TEST_F(KioskScreenStore, CreateNumbersCategoriesAfterTheGreatestOfTheLocationDeletedOnesIncluded) {
    EXPECT_EQ(create(" Drinken "), QStringLiteral("kc-u-1"));
    EXPECT_EQ(intAt("SELECT sort_order FROM kiosk_screen_categories WHERE id = ?", "kc-u-1"), 0);
    // The new category must get 5. 'old' counts with its 4 although it is inactive and has no
    // location, giving 4 + 1, while 'far' with 20 belongs to loc-9 and is ignored.
    exec("INSERT INTO kiosk_screen_categories (id, tenant_id, location_id, name, sort_order, is_active, "
         "created_at, "
         "updated_at) VALUES ('old', 'tenant-1', NULL, 'Oud', 4, 0, 1, 1), ('far', 'tenant-1', 'loc-9', "
         "'Ver', 20, 1, "
         "1, 1)");
    const QString id = create("Eten");
    EXPECT_EQ(intAt("SELECT sort_order FROM kiosk_screen_categories WHERE id = ?", id), 5);
    EXPECT_EQ(textAt("SELECT name || '/' || location_id || '/' || is_active || '/' || created_at || '/' || "
                     "IFNULL(image_url, 'null') FROM kiosk_screen_categories WHERE id = ?",
                     id),
              QStringLiteral("Eten/loc-1/1/") + QString::number(secs(utc(2025, 6, 1, 12))) + "/null");
    try {
        // A name of spaces counts as missing. The message is compared word for word, so rewording
        // it in the repository breaks this test.
        create("   ");
        ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Naam is verplicht.");
    }
}

TEST_F(KioskScreenStore, ListsShowTheLocationsOwnAndEveryLocationCategoriesOnlyWhileActive) {
    // Of the five rows only 'b' and 'a' qualify for tenant-1 at loc-1: 'c' has another location,
    // 'd' another tenant and 'e' is inactive. Their sort orders 1 and 2 put Hier before Overal,
    // the reverse of the insertion order.
    exec("INSERT INTO kiosk_screen_categories (id, tenant_id, location_id, name, sort_order, is_active, "
         "created_at, "
         "updated_at) VALUES ('a', 'tenant-1', NULL, 'Overal', 2, 1, 1, 1), ('b', 'tenant-1', 'loc-1', "
         "'Hier', 1, 1, "
         "1, 1), ('c', 'tenant-1', 'loc-2', 'Daar', 0, 1, 1, 1), ('d', 'tenant-2', NULL, 'Ander', 0, 1, 1, "
         "1), ('e', "
         "'tenant-1', 'loc-1', 'Weg', 0, 0, 1, 1)");
    EXPECT_EQ(categoryNames(), (std::vector<QString>{"Hier", "Overal"}));
    EXPECT_EQ(categoryNames(std::nullopt), (std::vector<QString>{"Overal"}));
    // The full list applies none of these filters, so it also counts the inactive row and the
    // other tenant's row.
    EXPECT_EQ(kiosk([](KioskScreenRepository& r) { return r.listAllCategories().size(); }), 5u);
}

TEST_F(KioskScreenStore, SetImageTrimsAndClearsABlankAddress) {
    const QString id = create("Drinken");
    // Without this step the update time would equal the creation time and the last check could not
    // tell whether setImage touched it.
    clock.advanceSeconds(60);
    // The order matters: the first case stores an address, so the blank one after it has something
    // to clear.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases = {
        {QStringLiteral("  https://cdn/x.png "), QStringLiteral("https://cdn/x.png")},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [given, stored] : cases) {
        kiosk([id, given = given](KioskScreenRepository& r) {
            r.setImage(id, given);
            return 0;
        });
        EXPECT_EQ(textAt("SELECT image_url FROM kiosk_screen_categories WHERE id = ?", id), stored);
    }
    EXPECT_EQ(intAt("SELECT updated_at FROM kiosk_screen_categories WHERE id = ?", id),
              secs(utc(2025, 6, 1, 12, 1)));
}

// Sort orders start as A 0, B 1, Verborgen 2, C 3. The cases build on each other, each starting
// from the order the previous one left, so they cannot be rearranged or run alone.
TEST_F(KioskScreenStore, MovesSwapWithTheActiveNeighbourOrDoNothing) {
    const QString a = create("A");
    const QString b = create("B");
    const QString hidden = create("Verborgen");
    const QString c = create("C");
    kiosk([hidden](KioskScreenRepository& r) {
        r.deleteCategory(hidden);
        return 0;
    });
    struct Case {
        QString id;
        KioskMoveDirection direction;
        bool moved;
        std::vector<QString> order;
    };
    const std::vector<Case> cases = {
        {a, KioskMoveDirection::up, false, {"A", "B", "C"}},
        {c, KioskMoveDirection::down, false, {"A", "B", "C"}},
        {c, KioskMoveDirection::up, true, {"A", "C", "B"}}, // skips the deleted category between them
        {a, KioskMoveDirection::down, true, {"C", "A", "B"}},
        {"missing", KioskMoveDirection::up, false, {"C", "A", "B"}},
    };
    for (const auto& step : cases) {
        const bool moved = kiosk([step](KioskScreenRepository& r) {
            return r.moveCategory("tenant-1", QStringLiteral("loc-1"), step.id, step.direction);
        });
        // The return value tells whether anything was swapped; a category at the edge or an
        // unknown id gives false and leaves the order alone.
        EXPECT_EQ(moved, step.moved);
        EXPECT_EQ(categoryNames(), step.order);
    }
}

TEST_F(KioskScreenStore, LinkingAppendsOnceAndDeleteRemovesTheLinksButKeepsTheCategory) {
    const QString cat = create("Drinken");
    const auto first = kiosk([cat](KioskScreenRepository& r) { return r.linkProduct(cat, "prod-1"); });
    const auto second = kiosk([cat](KioskScreenRepository& r) { return r.linkProduct(cat, "prod-2"); });
    // Linking the same product again returns no id and adds no row, which the list of two products
    // below confirms.
    const auto again = kiosk([cat](KioskScreenRepository& r) { return r.linkProduct(cat, "prod-1"); });
    EXPECT_EQ(first, QStringLiteral("kp-u-2"));
    EXPECT_EQ(second, QStringLiteral("kp-u-3"));
    EXPECT_EQ(again, std::nullopt);
    EXPECT_EQ(productIds(cat), (std::vector<QString>{"prod-1", "prod-2"}));
    // Links are numbered from 0 within their category, so the second one holds 1.
    EXPECT_EQ(intAt("SELECT sort_order FROM kiosk_screen_products WHERE id = ?", *second), 1);

    EXPECT_TRUE(kiosk([cat, second](KioskScreenRepository& r) {
        return r.moveProduct(cat, *second, KioskMoveDirection::up);
    }));
    EXPECT_EQ(productIds(cat), (std::vector<QString>{"prod-2", "prod-1"}));
    EXPECT_EQ(kiosk([cat](KioskScreenRepository& r) { return r.countProducts(cat); }), 2);

    kiosk([cat](KioskScreenRepository& r) {
        r.deleteCategory(cat);
        return 0;
    });
    // Deletion treats the two tables differently: the links vanish, while the category row stays
    // with is_active 0 and is hidden from the list.
    EXPECT_TRUE(productIds(cat).empty());
    EXPECT_EQ(intAt("SELECT is_active FROM kiosk_screen_categories WHERE id = ?", cat), 0);
    EXPECT_TRUE(categoryNames().empty());
}

TEST_F(KioskScreenStore, APairStoredTwiceByAPullIsTreatedAsLinked) {
    // A pull stores links as given, so one product can be linked twice to one category, here with
    // sort orders 3 and 1. linkProduct must cope with finding two rows and still report the pair
    // as linked.
    kiosk([](KioskScreenRepository& r) {
        r.replaceFromPortal("tenant-1",
                            {{"kc-p", std::nullopt, "Portal", std::nullopt, std::nullopt, std::nullopt}},
                            {{"l1", "kc-p", "prod-1", 3}, {"l2", "kc-p", "prod-1", 1}});
        return 0;
    });
    EXPECT_EQ(kiosk([](KioskScreenRepository& r) { return r.linkProduct("kc-p", "prod-1"); }), std::nullopt);
    kiosk([](KioskScreenRepository& r) {
        // Removes one row by link id; the product stays listed through l2.
        r.unlink("l1");
        return 0;
    });
    EXPECT_EQ(productIds("kc-p"), (std::vector<QString>{"prod-1"}));
}

TEST_F(KioskScreenStore, APullReplacesEverythingWithDefaultsForWhatIsMissing) {
    const QString local = create("Lokaal");
    kiosk([local](KioskScreenRepository& r) { return r.linkProduct(local, "prod-1"); });
    // This row belongs to another tenant, yet the count of 2 after the pull shows that it is
    // removed too: the replacement covers the whole table, not just the given tenant.
    exec("INSERT INTO kiosk_screen_categories (id, tenant_id, location_id, name, sort_order, is_active, "
         "created_at, "
         "updated_at) VALUES ('other', 'tenant-2', NULL, 'Ander', 0, 1, 1, 1)");
    clock.set(utc(2025, 7, 1));
    kiosk([](KioskScreenRepository& r) {
        // kc-a comes twice and the last entry wins, so it is stored as Laatst with sort order 2.
        // Its missing active flag becomes 1, whereas the explicit false of kc-b is kept as 0.
        r.replaceFromPortal("tenant-1",
                            {{"kc-a", std::nullopt, "Eerst", std::nullopt, std::nullopt, std::nullopt},
                             {"kc-b", QStringLiteral("loc-1"), "Twee", QStringLiteral("img"), 7, false},
                             {"kc-a", std::nullopt, "Laatst", std::nullopt, 2, std::nullopt}},
                            {{"l1", "kc-a", "prod-9", std::nullopt}});
        return 0;
    });
    EXPECT_EQ(count("kiosk_screen_categories"), 2);
    EXPECT_EQ(
        textAt(
            "SELECT tenant_id || '/' || name || '/' || sort_order || '/' || is_active || '/' || created_at "
            "FROM kiosk_screen_categories WHERE id = ?",
            "kc-a"),
        QStringLiteral("tenant-1/Laatst/2/1/") + QString::number(secs(utc(2025, 7, 1))));
    EXPECT_EQ(intAt("SELECT is_active FROM kiosk_screen_categories WHERE id = ?", "kc-b"), 0);
    EXPECT_EQ(productIds("kc-a"), (std::vector<QString>{"prod-9"}));

    // Empty lists are a valid pull and clear both tables instead of being skipped.
    kiosk([](KioskScreenRepository& r) {
        r.replaceFromPortal("tenant-1", {}, {});
        return 0;
    });
    EXPECT_EQ(count("kiosk_screen_categories"), 0);
    EXPECT_EQ(count("kiosk_screen_products"), 0);
}

} // namespace kiosk_screen_test
