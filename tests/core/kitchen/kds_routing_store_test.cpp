/*
 * Checks how KitchenRepository stores and reloads the kitchen routing: stations, rules, the
 * station filter and the print categories. A test writes through the repository, or straight in
 * SQL where it needs a row in a special state, and then reads the result back from the database.
 * Tests share no data, since each one creates its own Routing with its own temporary database.
 */
#include "core/database/app_database.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_routing_store_test {

using venquil::testing::TempAppDatabase;

namespace {

// The id is a separate argument here because the upserts find the row to overwrite by id. A test
// that needs a display name sets it on the returned rule.
KdsRoutingRuleView rule(const QString& id, const QString& scope, const QString& value,
                        std::optional<QString> station = std::nullopt,
                        std::optional<qint64> color = std::nullopt, qint64 sortOrder = 0) {
    return {.scope = scope,
            .id = id,
            .matchValue = value,
            .stationId = std::move(station),
            .colorArgb = color,
            .sortOrder = sortOrder,
            .displayName = std::nullopt};
}

// config() loads from the database again on every call, so it sees the writes made before it,
// while a configuration kept in a variable stays as it was when loaded.
struct Routing {
    TempAppDatabase db;
    // A new repository is made for every call, so what a later call sees has to come from the
    // database and not from a repository object. The result is returned by value and must not
    // refer to the repository, which is gone by then.
    template <typename F> auto with(F f) {
        return db.run([f](AppDatabase& d) {
            KitchenRepository repository(d);
            return f(repository);
        });
    }
    KdsRoutingConfig config() {
        return with([](KitchenRepository& r) { return r.loadRoutingConfig(); });
    }
    // All seeded rules point at local-0, so rules need at least one station to be routable. The
    // local- and lr- ids differ from those used in the portal lists, which makes any row left
    // behind show up in the counts.
    void seedLocal(int stations, int rules) {
        with([stations, rules](KitchenRepository& r) {
            for (int i = 0; i < stations; ++i)
                r.upsertStation({.id = QStringLiteral("local-%1").arg(i),
                                 .name = QStringLiteral("L%1").arg(i),
                                 .sortOrder = i});
            for (int i = 0; i < rules; ++i)
                r.upsertRoutingRule(rule(QStringLiteral("lr-%1").arg(i), "category",
                                         QStringLiteral("c%1").arg(i), QStringLiteral("local-0"),
                                         std::nullopt, i));
            return 0;
        });
    }
};

} // namespace

TEST(KdsRoutingStoreTest, EmptyTablesGiveAnEmptyConfiguration) {
    Routing r;
    const KdsRoutingConfig config = r.config();
    EXPECT_TRUE(config.stations().empty());
    EXPECT_TRUE(config.rules().empty());
}

// Rules are renumbered by their place in the portal list: p1 arrives with sort order 9 and is
// stored as 0, p2 and p3 become 1 and 2. Stations keep their own sort order, so s2 with 10 comes
// before s1 with 20.
TEST(KdsRoutingStoreTest, PortalConfigurationReplacesEverything) {
    Routing r;
    r.seedLocal(5, 7);
    r.with([](KitchenRepository& repo) {
        repo.replacePortalRoutingConfig(
            {rule("p1", "category", "Warm", QStringLiteral("s2"), std::nullopt, 9),
             rule("p2", "product", "Friet", QStringLiteral("s1")), rule("p3", "course", "2")},
            {{.id = "s1", .name = "Grill", .sortOrder = 20, .colorArgb = 0xFF00FF00},
             {.id = "s2", .name = "Koud", .sortOrder = 10}});
        return 0;
    });
    const KdsRoutingConfig config = r.config();
    ASSERT_EQ(config.stations().size(), 2u);
    EXPECT_EQ(config.stations()[0].id, "s2");
    EXPECT_EQ(config.stations()[1].sortOrder, 20);
    EXPECT_EQ(config.stations()[1].colorArgb, 0xFF00FF00);
    ASSERT_EQ(config.rules().size(), 3u);
    for (qint64 i = 0; i < 3; ++i)
        EXPECT_EQ(config.rules()[static_cast<std::size_t>(i)].sortOrder, i);
    EXPECT_EQ(config.rules()[0].id, "p1");
    // Counts in the table itself that none of the five local stations is still active. The count
    // says nothing about whether their rows were removed or only made inactive.
    EXPECT_EQ(r.db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>("SELECT COUNT(*) FROM kds_stations WHERE is_active = 1")
            .value_or(0);
    }),
              2);
}

// The replacement is all or nothing. Two stations with the same id make the call throw, and
// afterwards the two local stations and three local rules are still there and p1 has not been
// added.
TEST(KdsRoutingStoreTest, FailedPortalConfigurationChangesNothing) {
    Routing r;
    r.seedLocal(2, 3);
    EXPECT_ANY_THROW(r.with([](KitchenRepository& repo) {
        repo.replacePortalRoutingConfig({rule("p1", "category", "Warm")},
                                        {{.id = "dup", .name = "A"}, {.id = "dup", .name = "B"}});
        return 0;
    }));
    const KdsRoutingConfig config = r.config();
    EXPECT_EQ(config.stations().size(), 2u);
    EXPECT_EQ(config.rules().size(), 3u);
}

// Empty lists mean that the portal has no routing, not that there is nothing to change, so the
// local rows go as well.
TEST(KdsRoutingStoreTest, EmptyPortalConfigurationEmptiesBothTables) {
    Routing r;
    r.seedLocal(2, 2);
    r.with([](KitchenRepository& repo) {
        repo.replacePortalRoutingConfig({}, {});
        return 0;
    });
    EXPECT_TRUE(r.config().stations().empty());
    EXPECT_TRUE(r.config().rules().empty());
}

TEST(KdsRoutingStoreTest, SaveRuleOrderRenumbersOnlyTheListedRules) {
    Routing r;
    r.with([](KitchenRepository& repo) {
        repo.upsertRoutingRule(rule("keep", "category", "Dessert", std::nullopt, std::nullopt, 7));
        repo.upsertRoutingRule(rule("moved", "product", "Friet", std::nullopt, std::nullopt, 8));
        // The list order gives the numbers from 0, and the scope argument replaces the scope in
        // each listed rule: moved goes from product to category. Rules c and a are not stored yet
        // and are inserted. Rule keep is in the same scope but not in the list, so it stays at 7.
        repo.saveRuleOrder(
            {rule("c", "ignored", "Koud"), rule("a", "product", "Warm"), rule("moved", "product", "Friet")},
            QStringLiteral("category"));
        return 0;
    });
    std::map<QString, KdsRoutingRuleView> byId;
    const KdsRoutingConfig config = r.config();
    for (const auto& stored : config.rules())
        byId[stored.id] = stored;
    EXPECT_EQ(byId["c"].sortOrder, 0);
    EXPECT_EQ(byId["a"].sortOrder, 1);
    EXPECT_EQ(byId["moved"].sortOrder, 2);
    EXPECT_EQ(byId["moved"].scope, "category");
    EXPECT_EQ(byId["a"].scope, "category");
    EXPECT_EQ(byId["keep"].sortOrder, 7);
}

TEST(KdsRoutingStoreTest, UpsertsOverwriteEveryColumn) {
    Routing r;
    r.with([](KitchenRepository& repo) {
        KdsRoutingRuleView first =
            rule("r1", "category", "  Warme Keuken  ", QStringLiteral("s1"), 0xFF112233);
        first.displayName = QStringLiteral("Warm");
        repo.upsertRoutingRule(first);
        // This rule has no station, colour or display name, and the stored values must be erased.
        // An upsert that skipped empty fields would make it impossible to clear them.
        repo.upsertRoutingRule(rule("r1", "category", "Warme Keuken"));
        repo.upsertStation({.id = "s1", .name = "Grill", .sortOrder = 1, .colorArgb = 0xFF000000});
        repo.upsertStation({.id = "s1", .name = " Grill 2", .sortOrder = 5});
        return 0;
    });
    const KdsRoutingConfig config = r.config();
    ASSERT_EQ(config.rules().size(), 1u);
    EXPECT_EQ(config.rules()[0].matchValue, "Warme Keuken");
    EXPECT_FALSE(config.rules()[0].colorArgb);
    EXPECT_FALSE(config.rules()[0].stationId);
    EXPECT_FALSE(config.rules()[0].displayName);
    ASSERT_EQ(config.stations().size(), 1u);
    // Match values are trimmed when they are stored, but a station name keeps its leading space.
    EXPECT_EQ(config.stations()[0].name, " Grill 2");
    EXPECT_EQ(config.stations()[0].sortOrder, 5);
    EXPECT_FALSE(config.stations()[0].colorArgb);

    // Only the outer blanks go: "  Friet Groot " is stored as "Friet Groot", with the space inside
    // kept.
    r.with([](KitchenRepository& repo) {
        repo.upsertRoutingRule(rule("r2", "product", "  Friet Groot "));
        return 0;
    });
    EXPECT_EQ(r.config().rules()[1].matchValue, "Friet Groot");
}

TEST(KdsRoutingStoreTest, UpsertingAnInactiveStationMakesItActive) {
    Routing r;
    // The row is inserted in SQL to get is_active = 0. Loading leaves such a station out, so an
    // upsert that changed only name and sort order would save it and still not show it.
    r.db.run([](AppDatabase& d) {
        d.connection().exec(
            "INSERT INTO kds_stations (id, name, sort_order, is_active) VALUES ('s1', 'Oud', 1, 0)");
    });
    EXPECT_TRUE(r.config().stations().empty());
    r.with([](KitchenRepository& repo) {
        repo.upsertStation({.id = "s1", .name = "Nieuw", .sortOrder = 2});
        return 0;
    });
    ASSERT_EQ(r.config().stations().size(), 1u);
    EXPECT_EQ(r.config().stations()[0].name, "Nieuw");
}

TEST(KdsRoutingStoreTest, DeletingAStationKeepsItsRulesAndClearsTheFilter) {
    Routing r;
    r.with([](KitchenRepository& repo) {
        repo.upsertStation({.id = "s1", .name = "Grill"});
        repo.upsertStation({.id = "s2", .name = "Koud"});
        repo.upsertRoutingRule(rule("r1", "category", "Warm", QStringLiteral("s1"), 0xFFABCDEF));
        repo.upsertRoutingRule(rule("r2", "category", "Sla", QStringLiteral("s2")));
        repo.saveStationFilter(QStringLiteral("s1"));
        // The rule for s1 survives with its colour and loses only its station id. The saved filter
        // names the same station and is cleared too, so that it does not keep pointing at a
        // station that is gone.
        repo.deleteStation(QStringLiteral("s1"));
        return 0;
    });
    const KdsRoutingConfig config = r.config();
    ASSERT_EQ(config.stations().size(), 1u);
    ASSERT_EQ(config.rules().size(), 2u);
    EXPECT_FALSE(config.rules()[0].stationId);
    EXPECT_EQ(config.rules()[0].colorArgb, 0xFFABCDEF);
    EXPECT_EQ(config.rules()[1].stationId, "s2");
    EXPECT_FALSE(r.with([](KitchenRepository& repo) { return repo.loadSettings(); }).stationFilter);

    // Deleting an unknown id does nothing and does not throw. The filter on s2 also stays, because
    // it is cleared only when the deleted station is the one it names.
    r.with([](KitchenRepository& repo) {
        repo.saveStationFilter(QStringLiteral("s2"));
        repo.deleteStation(QStringLiteral("weg"));
        repo.deleteRoutingRule(QStringLiteral("r1"));
        repo.deleteRoutingRule(QStringLiteral("bestaat-niet"));
        return 0;
    });
    EXPECT_EQ(r.with([](KitchenRepository& repo) { return repo.loadSettings(); }).stationFilter, "s2");
    EXPECT_EQ(r.config().rules().size(), 1u);
}

TEST(KdsRoutingStoreTest, PrintCategoriesOfTheLocationInDisplayOrder) {
    Routing r;
    r.db.run([](AppDatabase& d) {
        auto& c = d.connection();
        // The print category table belongs to the menu store; give it what this query reads when it is
        // absent.
        const bool exists =
            c.queryScalar<qint64>(
                 "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'print_categories'")
                .value_or(0) > 0;
        if (!exists)
            c.exec("CREATE TABLE print_categories (id TEXT PRIMARY KEY, name TEXT NOT NULL, sort_order "
                   "INTEGER NOT NULL, "
                   "location_id TEXT NULL, deleted_at INTEGER NULL)");
        // Every other required column gets a filler value.
        sql::Statement info = c.prepare("PRAGMA table_info(print_categories)");
        QStringList extraColumns;
        QStringList extraValues;
        while (info.step()) {
            // table_info gives the column name in field 1, the type in 2, the NOT NULL flag in 3
            // and the default value in 4.
            const QString name = info.readText(1);
            const bool notNull = info.readInt64(3) != 0;
            const bool hasDefault = !info.isNull(4);
            // The four named columns are bound by the insert below, and nullable columns or
            // columns with a default can be left out. That includes id in the table created above:
            // SQLite does not treat a TEXT primary key as NOT NULL, so those rows get a null id.
            if (QStringList{"name", "sort_order", "location_id", "deleted_at"}.contains(name) || !notNull ||
                hasDefault)
                continue;
            extraColumns.push_back(name);
            // The fillers are SQL expressions, not values, so every inserted row gets fresh ones
            // and a unique column is unlikely to clash. The remainder is taken before abs(), which
            // fails on the smallest 64-bit integer.
            extraValues.push_back(info.readText(2).contains("INT", Qt::CaseInsensitive)
                                      ? "abs(random() % 100000)"
                                      : "hex(randomblob(8))");
        }
        // The leading comma lets the extra columns follow the four fixed ones; without extra
        // columns the string is empty and the statement is still valid.
        const QString extra = extraColumns.isEmpty() ? QString() : ", " + extraColumns.join(", ");
        const QString extraVals = extraValues.isEmpty() ? QString() : ", " + extraValues.join(", ");
        auto insert = [&](const char* name, int sort, const char* location, bool deleted) {
            c.execute(("INSERT INTO print_categories (name, sort_order, location_id, deleted_at" + extra +
                       ") VALUES (?, ?, ?, ?" + extraVals + ")")
                          .toStdString(),
                      QString::fromUtf8(name), sort,
                      location ? std::optional<QString>(QString::fromLatin1(location)) : std::nullopt,
                      deleted ? std::optional<qint64>(1700000000) : std::nullopt);
        };
        // Asked for location L, the query also returns rows without a location. Weg is deleted,
        // Elders belongs to M and the third name is blank, so these drop out. The rest come as 1
        // Bar, 2 Warm, 2 Aperitief, 3 Bar: names are trimmed and a double name is kept.
        insert(" Warm ", 2, "L", false);
        insert("Bar", 1, nullptr, false);
        insert("Aperitief", 2, nullptr, false);
        insert("Weg", 0, "L", true);
        insert("Elders", 0, "M", false);
        insert("   ", 0, "L", false);
        insert("Bar", 3, "L", false);
    });
    EXPECT_EQ(
        r.with([](KitchenRepository& repo) { return repo.venquilPrintCategorieen(QStringLiteral("L")); }),
        (QStringList{"Bar", "Warm", "Aperitief", "Bar"}));
}

} // namespace kds_routing_store_test
