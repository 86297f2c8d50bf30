/*
 * Checks how the support preferences of one device are stored and read back through the
 * repository. Each test opens a temporary database, works through a SupportPreferencesRepository
 * inside db.run, and compares its answers with the raw table row. The support mode, the deployment
 * record and the last session share that one row, so much of the checking is about one save
 * leaving the others' columns alone. Tests that look at times pass in a FixedClock.
 */
#include "core/database/schema/device_local_stores_tables.h"
#include "core/repositories/device/support_module_preferences_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace support_preferences_test {

using namespace venquil::testing;

namespace {

// The 456 milliseconds at the end are needed: they let a test see that a stored time comes back in
// whole seconds.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1765790527456, Qt::UTC);
const QString kDevice = QStringLiteral("dev-1");

// Reads the row past the repository, so a test can tell a missing row from defaults that the
// repository fills in.
std::optional<schema::SupportModulePreference> storedRow(AppDatabase& d) {
    return schema::supportModulePreferencesTable().selectOne(d.connection(), "WHERE device_id = ?", kDevice);
}

SupportLocalDeploymentRecord fullRecord() {
    return {QStringLiteral("id.example.nl"), QStringLiteral("relay.example.nl"),
            SupportConfigurationSource::operatorSupplied, QStringLiteral(R"({"v":1})")};
}

} // namespace

TEST(SupportPreferencesStore, DeviceWithoutRowReadsDefaults) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        SupportPreferencesRepository repo(d);
        EXPECT_EQ(repo.loadSupportMode(kDevice), VenquilSupportMode::onDemand);
        EXPECT_EQ(repo.loadDeploymentRecord(kDevice), SupportLocalDeploymentRecord::empty());
        EXPECT_FALSE(repo.loadLastSuccessfulSessionAt(kDevice));
        // Reading must not create the row: after three loads the table still has nothing for this
        // device.
        EXPECT_FALSE(storedRow(d));
    });
}

// Both columns are trimmed but compared with case: " alwaysAllowed " is accepted, while
// "ALWAYSALLOWED" falls back to onDemand and "Import" to none.
TEST(SupportPreferencesStore, StoredTextsParse) {
    struct Case {
        const char* mode;
        VenquilSupportMode expectedMode;
        const char* source;
        SupportConfigurationSource expectedSource;
    };
    const std::vector<Case> cases = {
        {" alwaysAllowed ", VenquilSupportMode::alwaysAllowed, " operator ",
         SupportConfigurationSource::operatorSupplied},
        {"ALWAYSALLOWED", VenquilSupportMode::onDemand, "Import", SupportConfigurationSource::none},
        {"", VenquilSupportMode::onDemand, "import", SupportConfigurationSource::importedValidatedBundle},
        {"disabled", VenquilSupportMode::disabled, "none", SupportConfigurationSource::none},
    };
    TempAppDatabase db;
    for (const auto& c : cases) {
        // Plain SQL gets texts into the columns that the save methods would not write. Every case
        // uses the same device, so its row takes the place of the previous one.
        db.run([&](AppDatabase& d) {
            d.connection().execute(
                "INSERT OR REPLACE INTO support_module_preferences (device_id, support_mode, "
                "support_config_source) VALUES (?, ?, ?)",
                kDevice, QString::fromUtf8(c.mode), QString::fromUtf8(c.source));
            SupportPreferencesRepository repo(d);
            EXPECT_EQ(repo.loadSupportMode(kDevice), c.expectedMode) << c.mode;
            EXPECT_EQ(repo.loadDeploymentRecord(kDevice).source, c.expectedSource) << c.source;
        });
    }
    EXPECT_EQ(supportConfigurationSourceFromStorage(std::nullopt), SupportConfigurationSource::none);
}

TEST(SupportPreferencesStore, SaveDeploymentCreatesRowAndClearsAbsentHosts) {
    TempAppDatabase db;
    FixedClock clock(kNow);
    db.run([&](AppDatabase& d) {
        SupportPreferencesRepository repo(d, clock);
        repo.saveDeploymentRecord(kDevice, fullRecord());
        auto row = storedRow(d);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->supportMode, QStringLiteral("onDemand"));
        EXPECT_FALSE(row->lastSessionSuccessAt);
        EXPECT_EQ(row->supportConfigSource, QStringLiteral("operator"));
        EXPECT_EQ(repo.loadDeploymentRecord(kDevice), fullRecord());

        // A host that is absent in the record must be stored as absent. If the save skipped empty
        // fields, the relay host of the first save would still be there.
        auto withoutRelay = fullRecord();
        withoutRelay.relayHost.reset();
        withoutRelay.importedEnvelopeJson.reset();
        repo.saveDeploymentRecord(kDevice, withoutRelay);
        EXPECT_EQ(repo.loadDeploymentRecord(kDevice), withoutRelay);
        EXPECT_FALSE(storedRow(d)->supportRelayHost);
    });
}

TEST(SupportPreferencesStore, EachWriteKeepsTheOtherColumns) {
    TempAppDatabase db;
    FixedClock clock(kNow);
    db.run([&](AppDatabase& d) {
        SupportPreferencesRepository repo(d, clock);
        repo.saveSupportMode(kDevice, VenquilSupportMode::alwaysAllowed);
        repo.saveDeploymentRecord(kDevice, fullRecord());
        repo.recordSuccessfulRemoteSession(kDevice, QStringLiteral("rustdesk"));
        // The clock moves between the session and the last save, so the two times can be told
        // apart: the session stays at kNow, updatedAt becomes kNow plus 60 seconds.
        clock.advanceSeconds(60);
        repo.saveSupportMode(kDevice, VenquilSupportMode::disabled);

        EXPECT_EQ(repo.loadSupportMode(kDevice), VenquilSupportMode::disabled);
        EXPECT_EQ(repo.loadDeploymentRecord(kDevice), fullRecord());
        const auto row = storedRow(d);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->lastSessionTool, QStringLiteral("rustdesk"));
        EXPECT_EQ(repo.loadLastSuccessfulSessionAt(kDevice)->toSecsSinceEpoch(), kNow.toSecsSinceEpoch());
        EXPECT_EQ(repo.loadLastSuccessfulSessionAt(kDevice)->toMSecsSinceEpoch() % 1000, 0);
        EXPECT_EQ(row->updatedAt.toSecsSinceEpoch(), kNow.toSecsSinceEpoch() + 60);
    });
}

} // namespace support_preferences_test
