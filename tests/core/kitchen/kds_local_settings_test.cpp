/*
 * Checks how the kitchen screen's local settings, a single row with id 1, are created, saved,
 * corrected and read back. A small fixture wraps a temporary database; its save writes an update
 * and returns a fresh load, so most expectations see the combined effect of the rules for writing
 * and reading. Refused values are also looked up in the diagnostic log, which outlives a single
 * test and is therefore cleared before log checks.
 */
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "support/temp_database.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_local_settings_test {

using schema::KdsLocalSetting;
using venquil::testing::TempAppDatabase;

namespace {

// Holds the database for one test. A new KitchenRepository is made for every call, so no
// repository object carries settings from one step to the next.
struct Settings {
    TempAppDatabase db;

    KdsLocalSetting load() {
        return db.run([](AppDatabase& d) { return KitchenRepository(d).loadSettings(); });
    }
    KdsLocalSetting save(KdsSettingsUpdate update) {
        db.run([update](AppDatabase& d) { KitchenRepository(d).saveSettings(update); });
        return load();
    }
    // Reads the row directly through the table description, bypassing loadSettings and its
    // corrections. The row must already exist, so call load or save first.
    KdsLocalSetting stored() {
        return db.run([](AppDatabase& d) {
            return schema::kdsLocalSettingsTable().selectOne(d.connection(), "WHERE id = 1").value();
        });
    }
    qint64 rows() {
        return db.run([](AppDatabase& d) {
            // The -1 cannot be mistaken for a real count if the query gives no value.
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM kds_local_settings").value_or(-1);
        });
    }
};

// Looks for a part of any recent message, so a message left by an earlier step also matches. Call
// PilotDiag::clearForTests() first when that matters.
bool logged(const QString& part) {
    for (const auto& entry : PilotDiag::recent()) {
        if (entry.message.contains(part))
            return true;
    }
    return false;
}

} // namespace

TEST(KdsLocalSettingsTest, FirstLoadCreatesTheDefaultRowOnce) {
    Settings s;
    const KdsLocalSetting first = s.load();
    // Comparing with a default-constructed row ties the struct's defaults to the newly created
    // row; the numbers below pin the values themselves.
    EXPECT_EQ(first, KdsLocalSetting{});
    EXPECT_EQ(first.listenPort, 9100);
    EXPECT_EQ(first.warnSeconds, 480);
    EXPECT_EQ(first.lateSeconds, 720);
    EXPECT_TRUE(first.soundEnabled);
    EXPECT_EQ(first.soundVolume, 70);
    EXPECT_EQ(first.bumpMode, "ready");
    EXPECT_EQ(first.screenRole, "standalone");
    EXPECT_EQ(first.icrSocketPort, 5559);
    EXPECT_FALSE(first.stationFilter);
    EXPECT_FALSE(first.icrGroupsFetchedAt);
    // A second load must return the same row and not insert another.
    EXPECT_EQ(s.load(), first);
    EXPECT_EQ(s.rows(), 1);
}

TEST(KdsLocalSettingsTest, VolumeIsClamped) {
    Settings s;
    // A volume outside 10 to 100 moves to the nearest bound, so 5 becomes 10 and 250 becomes 100.
    // Ports and scale behave differently and fall back to their default.
    const std::vector<std::pair<qint64, qint64>> cases = {
        {5, 10}, {250, 100}, {55, 55}, {10, 10}, {100, 100}};
    for (const auto& [given, stored] : cases)
        EXPECT_EQ(s.save({.soundVolume = given}).soundVolume, stored) << given;
}

TEST(KdsLocalSettingsTest, HostKeyAndCodeTextsAreTrimmedAndBlankStoresNone) {
    Settings s;
    struct Case {
        QString given;
        std::optional<QString> stored;
    };
    // Blank text is a given value that clears the field. That is not the same as leaving the
    // member out of the update, which keeps what was stored.
    const std::vector<Case> cases = {{QStringLiteral("  192.168.1.20 "), QStringLiteral("192.168.1.20")},
                                     {QStringLiteral("   "), std::nullopt},
                                     {QString(), std::nullopt},
                                     {QStringLiteral("k2"), QStringLiteral("k2")}};
    for (const auto& c : cases) {
        const KdsLocalSetting row = s.save(
            {.screenHost = c.given, .kdsScreenKey = c.given, .icrHost = c.given, .icrSocketCode = c.given});
        EXPECT_EQ(row.screenHost, c.stored) << c.given.toStdString();
        EXPECT_EQ(row.kdsScreenKey, c.stored) << c.given.toStdString();
        EXPECT_EQ(row.icrHost, c.stored) << c.given.toStdString();
        EXPECT_EQ(row.icrSocketCode, c.stored) << c.given.toStdString();
    }
}

TEST(KdsLocalSettingsTest, ScreenNameIsTrimmedAndCutAtFortyCodePoints) {
    Settings s;
    // Forty-five of these are 90 UTF-16 units. Cutting at 40 units would keep only 20 of them, and
    // an odd cut could split one in half; the expected result is 40 whole characters, or 80 units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8D\x94"); // one code point, two UTF-16 units
    QString fortyFive;
    for (int i = 0; i < 45; ++i)
        fortyFive += emoji;
    QString forty;
    for (int i = 0; i < 40; ++i)
        forty += emoji;
    struct Case {
        QString given;
        std::optional<QString> stored;
    };
    const std::vector<Case> cases = {{QStringLiteral("  Pass  "), QStringLiteral("Pass")},
                                     {QString(45, QLatin1Char('x')), QString(40, QLatin1Char('x'))},
                                     {fortyFive, forty},
                                     {QStringLiteral("  "), std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(s.save({.screenName = c.given}).screenName, c.stored) << c.given.size();
}

TEST(KdsLocalSettingsTest, IdleBackgroundPathAndClear) {
    Settings s;
    // The leading space stays: a path is stored as given, unlike the host and name texts.
    EXPECT_EQ(s.save({.idleBackgroundPath = QStringLiteral(" C:\\foto.png")}).idleBackgroundPath,
              " C:\\foto.png");
    // The clear flag wins over a path in the same update. It is a separate flag because an absent
    // path already means no change.
    EXPECT_FALSE(s.save({.idleBackgroundPath = QStringLiteral("/tmp/x.png"), .clearIdleBackground = true})
                     .idleBackgroundPath);
}

TEST(KdsLocalSettingsTest, SavingOneValueLeavesTheOthers) {
    Settings s;
    // Fills fields that a settings update does not touch here, so that the save below has
    // something it could damage.
    s.db.run([](AppDatabase& d) {
        KitchenRepository r(d);
        r.saveStationFilter(QStringLiteral("grill"));
        r.saveIcrGegevens(kitchen_testing::baseTime(), QStringLiteral(R"([{"nummer":1,"naam":"Warm"}])"),
                          QStringLiteral("[]"));
    });
    const KdsLocalSetting row = s.save({.listenPort = 9200});
    EXPECT_EQ(row.listenPort, 9200);
    EXPECT_EQ(row.stationFilter, "grill");
    EXPECT_EQ(row.icrGroupsFetchedAt, kitchen_testing::baseTime());
    EXPECT_EQ(row.icrGroupsJson, R"([{"nummer":1,"naam":"Warm"}])");
    // Starts from the defaults and sets just the five fields written above. Comparing whole rows
    // then catches a change in any other column too.
    KdsLocalSetting expected;
    expected.listenPort = 9200;
    expected.stationFilter = QStringLiteral("grill");
    expected.icrGroupsFetchedAt = kitchen_testing::baseTime();
    expected.icrGroupsJson = QStringLiteral(R"([{"nummer":1,"naam":"Warm"}])");
    expected.icrKpCategoriesJson = QStringLiteral("[]");
    EXPECT_EQ(row, expected);

    s.db.run([](AppDatabase& d) {
        // Here nullopt erases the stored value, whereas an absent member of KdsSettingsUpdate
        // leaves it alone.
        KitchenRepository(d).saveIcrGegevens(std::nullopt, std::nullopt, std::nullopt);
    });
    EXPECT_FALSE(s.load().icrGroupsJson);
}

TEST(KdsLocalSettingsTest, EmptySaveCreatesTheRowAndWritesNothing) {
    Settings s;
    EXPECT_EQ(s.save({}), KdsLocalSetting{});
    EXPECT_EQ(s.rows(), 1);
    s.save({.uiLanguage = QStringLiteral("en")});
    // The language saved one line earlier survives an update without any values.
    EXPECT_EQ(s.save({}).uiLanguage, "en");
}

TEST(KdsLocalSettingsTest, StationFilterIsStoredAsGiven) {
    Settings s;
    // The text matches no station set up in this test, and it is still kept: saving does not check
    // it against known stations.
    s.db.run([](AppDatabase& d) { KitchenRepository(d).saveStationFilter(QStringLiteral("bestaat-niet")); });
    EXPECT_EQ(s.load().stationFilter, "bestaat-niet");
    s.db.run([](AppDatabase& d) { KitchenRepository(d).saveStationFilter(std::nullopt); });
    EXPECT_FALSE(s.load().stationFilter);
}

TEST(KdsLocalSettingsTest, OutOfRangeValuesFallBackToTheDefaultAndAreLogged) {
    Settings s;
    struct Case {
        const char* name;
        KdsSettingsUpdate update;
        // Picks the column under test, so one loop can serve cases about different fields.
        std::function<qint64(const KdsLocalSetting&)> read;
        qint64 stored;
    };
    // Values on both sides of the limits: port 65535 is kept and 65536 is not, port 1 is kept and
    // 0 is not, 6 columns are kept and 7 give 0. A scale of 50 becomes 100, while 140 stays.
    const std::vector<Case> cases = {
        {"listen_port", {.listenPort = 0}, [](const KdsLocalSetting& r) { return r.listenPort; }, 9100},
        {"listen_port", {.listenPort = 65536}, [](const KdsLocalSetting& r) { return r.listenPort; }, 9100},
        {"listen_port", {.listenPort = 65535}, [](const KdsLocalSetting& r) { return r.listenPort; }, 65535},
        {"screen_host_port",
         {.screenHostPort = -1},
         [](const KdsLocalSetting& r) { return r.screenHostPort; },
         9100},
        {"icr_socket_port",
         {.icrSocketPort = 70000},
         [](const KdsLocalSetting& r) { return r.icrSocketPort; },
         5559},
        {"icr_socket_port",
         {.icrSocketPort = 1},
         [](const KdsLocalSetting& r) { return r.icrSocketPort; },
         1},
        {"columns_override",
         {.columnsOverride = 7},
         [](const KdsLocalSetting& r) { return r.columnsOverride; },
         0},
        {"columns_override",
         {.columnsOverride = 6},
         [](const KdsLocalSetting& r) { return r.columnsOverride; },
         6},
        {"card_scale_pct",
         {.cardScalePct = 50},
         [](const KdsLocalSetting& r) { return r.cardScalePct; },
         100},
        {"card_scale_pct",
         {.cardScalePct = 140},
         [](const KdsLocalSetting& r) { return r.cardScalePct; },
         140},
    };
    for (const auto& c : cases) {
        // The same column appears in several cases. Without clearing, the messages for ports 0 and
        // 65536 would make the valid 65535 look as if it had been logged.
        PilotDiag::clearForTests();
        const KdsLocalSetting row = s.save(c.update);
        EXPECT_EQ(c.read(row), c.stored) << c.name;
        // Read without loadSettings, this shows that the default was already put in place when
        // saving, not only when loading.
        EXPECT_EQ(c.read(s.stored()), c.stored) << c.name;
        // Whether a message is expected is derived from the result: 9100, 5559, 0 and 100 are the
        // fallback values. A new case that gives one of these as a valid input would wrongly
        // expect a message, so it needs another value or a field of its own.
        const bool expectLog = c.stored == 9100 || c.stored == 5559 || c.stored == 0 || c.stored == 100;
        EXPECT_EQ(logged(QString::fromLatin1(c.name) + " buiten bereik"), expectLog) << c.name;
    }
}

TEST(KdsLocalSettingsTest, BumpModes) {
    Settings s;
    for (const char* mode : {"ready", "served", "pass", "expedite", "runner"})
        EXPECT_EQ(s.save({.bumpMode = QString::fromLatin1(mode)}).bumpMode, mode);
    PilotDiag::clearForTests();
    // Modes are matched with their exact case. The fallback is also "ready", so only the log
    // message shows that "Ready" was refused and not converted.
    EXPECT_EQ(s.save({.bumpMode = QStringLiteral("Ready")}).bumpMode, "ready");
    EXPECT_TRUE(logged("bump_mode onbekend (Ready)"));
}

TEST(KdsLocalSettingsTest, StoredOutOfRangeValuesReadAsDefaults) {
    Settings s;
    // Creates the row first; the UPDATE below would otherwise match nothing.
    s.load();
    s.db.run([](AppDatabase& d) {
        // Plain SQL goes around the checks in saveSettings, so the corrections seen below come
        // from loading.
        d.connection().exec("UPDATE kds_local_settings SET listen_port = 99999, columns_override = -2, "
                            "card_scale_pct = 900, sound_volume = 3, bump_mode = 'snel'");
    });
    const KdsLocalSetting row = s.load();
    EXPECT_EQ(row.listenPort, 9100);
    EXPECT_EQ(row.columnsOverride, 0);
    EXPECT_EQ(row.cardScalePct, 100);
    // The volume is clamped on reading as well: 3 becomes the lower bound 10, not the default 70.
    EXPECT_EQ(row.soundVolume, 10);
    EXPECT_EQ(row.bumpMode, "ready");
}

TEST(KdsLocalSettingsTest, SocketCodeNeverReachesTheLog) {
    Settings s;
    PilotDiag::clearForTests();
    // The port and the mode are wrong on purpose, so this save does write to the log. Finding no
    // code there then means it was left out, not that nothing was logged.
    s.save(
        {.listenPort = 0, .bumpMode = QStringLiteral("x"), .icrSocketCode = QStringLiteral("geheim-4711")});
    EXPECT_EQ(s.load().icrSocketCode, "geheim-4711");
    EXPECT_TRUE(logged("buiten bereik"));
    EXPECT_FALSE(logged("geheim-4711"));
    // The row's text form must leave the code out as well, since such text can easily end up in a
    // message.
    EXPECT_FALSE(schema::kdsLocalSettingsTable().toText(s.load()).contains("geheim-4711"));
}

} // namespace kds_local_settings_test
