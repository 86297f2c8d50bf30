#include "core/audit/audit_repository.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/use_cases/network/network_settings_commands.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace network_settings_test {

using namespace venquil::testing;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1765790527, Qt::UTC);

VenquilNetworkSettings satelliteSettings() {
    VenquilNetworkSettings s;
    s.deviceId = QStringLiteral("dev-a");
    s.role = VenquilDeviceRole::satellite;
    s.hubProtocolVersion = QStringLiteral("1.0.0");
    s.networkEnabled = true;
    s.hubEndpoint = QStringLiteral("ws://10.0.0.2:4455");
    s.pairedHubDeviceId = QStringLiteral("hub-1");
    s.lastHubConnectionAt = QDateTime::fromMSecsSinceEpoch(1765790000123, Qt::UTC);
    s.lastHubLatencyMs = 42;
    s.updatedAt = QDateTime::fromMSecsSinceEpoch(1765790500999, Qt::UTC);
    return s;
}

qint64 rowCount(AppDatabase& d) {
    return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM local_network_settings").value_or(-1);
}

struct ReplaceOutcome {
    CommandResult<Nothing> result;
    std::vector<Json> auditPayloads;
};

ReplaceOutcome replace(TempAppDatabase& db, const QString& commandId,
                       const VenquilNetworkSettings& settings) {
    return db.run([=](AppDatabase& d) {
        Bus bus(d);
        NetworkSettingsRepository repo(d);
        AuditRepository audit(d);
        SequenceIdSource ids(QStringLiteral("audit-") + commandId);
        ReplaceVenquilNetworkSettingsCommandExecutor executor(repo, audit, ids);
        ReplaceOutcome outcome{
            bus.handler.run(ReplaceVenquilNetworkSettingsCommand{metadataFor(commandId), settings}, executor),
            {}};
        auto st = d.connection().prepare(
            "SELECT payload_json FROM audit_events WHERE type = 'network_settings.replaced' ORDER BY rowid");
        while (st.step())
            outcome.auditPayloads.push_back(Json::parse(st.read<QString>(0).toStdString()));
        return outcome;
    });
}

} // namespace

TEST(NetworkSettingsStore, DeviceWithoutRowReadsDefaultsAndWritesNothing) {
    TempAppDatabase db;
    FixedClock clock(kNow);
    const auto [settings, count] = db.run([&](AppDatabase& d) {
        return std::pair{NetworkSettingsRepository(d, clock).loadForDevice(QStringLiteral("dev-x")),
                         rowCount(d)};
    });
    EXPECT_EQ(settings.deviceId, QStringLiteral("dev-x"));
    EXPECT_EQ(settings.role, VenquilDeviceRole::hub);
    EXPECT_EQ(settings.hubProtocolVersion, QStringLiteral("1.0.0"));
    EXPECT_FALSE(settings.networkEnabled);
    EXPECT_FALSE(settings.hubEndpoint);
    EXPECT_FALSE(settings.pairedHubDeviceId);
    EXPECT_FALSE(settings.lastHubConnectionAt);
    EXPECT_FALSE(settings.lastHubLatencyMs);
    EXPECT_EQ(settings.updatedAt, kNow);
    EXPECT_EQ(count, 0);
}

TEST(NetworkSettingsStore, StoredRoleAndVersionTextsAreRead) {
    // A role that is neither hub nor satellite is damaged: it loads as standalone with the network off,
    // so it never starts a second hub.
    struct Case {
        const char* role;
        const char* version;
        VenquilDeviceRole expectedRole;
        bool expectedNetwork;
        const char* expectedVersion;
    };
    const std::vector<Case> cases = {
        {" Satellite", "", VenquilDeviceRole::satellite, true, "1.0.0"},
        {"HUB ", "1.0.0", VenquilDeviceRole::hub, true, "1.0.0"},
        {"hub", "1.4", VenquilDeviceRole::hub, true, "1.4"},
        {"standalone", "1.4.2", VenquilDeviceRole::standalone, false, "1.4.2"},
        {"whatever", "2.0.0", VenquilDeviceRole::standalone, false, "2.0.0"},
        {"", "1.0.0", VenquilDeviceRole::standalone, false, "1.0.0"},
    };
    TempAppDatabase db;
    for (const auto& c : cases) {
        const auto loaded = db.run([&](AppDatabase& d) {
            d.connection().execute("INSERT OR REPLACE INTO local_network_settings (device_id, device_role, "
                                   "hub_protocol_version, network_enabled) VALUES ('dev-r', ?, ?, 1)",
                                   QString::fromUtf8(c.role), QString::fromUtf8(c.version));
            return NetworkSettingsRepository(d).loadForDevice(QStringLiteral("dev-r"));
        });
        EXPECT_EQ(loaded.role, c.expectedRole) << c.role;
        EXPECT_EQ(loaded.networkEnabled, c.expectedNetwork) << c.role;
        EXPECT_EQ(loaded.hubProtocolVersion, QString::fromUtf8(c.expectedVersion)) << c.role;
    }
}

TEST(NetworkSettingsRole, TextsAndParsing) {
    EXPECT_EQ(toString(VenquilDeviceRole::satellite), QStringLiteral("satellite"));
    EXPECT_EQ(toDebugString(VenquilDeviceRole::hub), QStringLiteral("VenquilDeviceRole.hub"));
    EXPECT_EQ(toDebugString(VenquilDeviceRole::standalone), QStringLiteral("VenquilDeviceRole.standalone"));
    EXPECT_EQ(VenquilDeviceRoleParsing::parse(QStringLiteral(" Satellite ")), VenquilDeviceRole::satellite);
    for (const char* text : {"hub", "standalone", "", "kassa"})
        EXPECT_EQ(VenquilDeviceRoleParsing::parse(QString::fromUtf8(text)), VenquilDeviceRole::hub) << text;
}

TEST(NetworkSettingsRecord, CopyWithReplacesOnlyWhatIsGiven) {
    const VenquilNetworkSettings original = satelliteSettings();
    EXPECT_EQ(original.copyWith(), original);

    const VenquilNetworkSettings moved = original.copyWith(QStringLiteral("http://10.0.0.9:8765"));
    EXPECT_EQ(moved.hubEndpoint, QStringLiteral("http://10.0.0.9:8765"));
    EXPECT_EQ(moved.updatedAt, original.updatedAt);
    EXPECT_EQ(moved.lastHubLatencyMs, original.lastHubLatencyMs);

    const QDateTime later = original.updatedAt.addSecs(60);
    const VenquilNetworkSettings seen = original.copyWith(std::nullopt, later, 7, later);
    EXPECT_EQ(seen.hubEndpoint, original.hubEndpoint);
    EXPECT_EQ(seen.lastHubConnectionAt, later);
    EXPECT_EQ(seen.lastHubLatencyMs, 7);
    EXPECT_EQ(seen.updatedAt, later);
    // The other five fields always stay.
    EXPECT_EQ(seen.deviceId, original.deviceId);
    EXPECT_EQ(seen.role, original.role);
    EXPECT_EQ(seen.hubProtocolVersion, original.hubProtocolVersion);
    EXPECT_EQ(seen.networkEnabled, original.networkEnabled);
    EXPECT_EQ(seen.pairedHubDeviceId, original.pairedHubDeviceId);
}

TEST(NetworkSettingsStore, SaveTwiceKeepsOneRowWithSecondValuesAndWholeSeconds) {
    TempAppDatabase db;
    auto first = satelliteSettings();
    auto second = first;
    second.role = VenquilDeviceRole::hub;
    second.hubEndpoint.reset();
    second.pairedHubDeviceId.reset();
    second.lastHubLatencyMs.reset();
    const auto [loaded, count, flags] = db.run([&](AppDatabase& d) {
        NetworkSettingsRepository repo(d);
        repo.save(first);
        const auto defaults = d.connection().queryScalar<qint64>(
            "SELECT promote_to_hub_eligible + standby_eligible + emergency_mode_active FROM "
            "local_network_settings");
        EXPECT_EQ(defaults, 0);
        d.connection().execute("UPDATE local_network_settings SET promote_to_hub_eligible = 1, "
                               "standby_eligible = 1, emergency_mode_active = 1");
        repo.save(second);
        return std::tuple{
            repo.loadForDevice(QStringLiteral("dev-a")), rowCount(d),
            d.connection().queryScalar<qint64>("SELECT promote_to_hub_eligible + standby_eligible + "
                                               "emergency_mode_active FROM local_network_settings")};
    });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(loaded.role, VenquilDeviceRole::hub);
    EXPECT_FALSE(loaded.hubEndpoint);
    EXPECT_FALSE(loaded.pairedHubDeviceId);
    EXPECT_FALSE(loaded.lastHubLatencyMs);
    EXPECT_TRUE(loaded.networkEnabled);
    EXPECT_EQ(loaded.lastHubConnectionAt->toSecsSinceEpoch(), 1765790000);
    EXPECT_EQ(loaded.lastHubConnectionAt->toMSecsSinceEpoch() % 1000, 0);
    EXPECT_EQ(loaded.updatedAt.toMSecsSinceEpoch(), 1765790500000);
    EXPECT_EQ(flags, 3); // the three flags are not the save's business
}

TEST(NetworkSettingsStore, ProtocolVersionCompatibility) {
    struct Case {
        const char* version;
        bool compatible;
    };
    const std::vector<Case> cases = {{"1.4.2", true}, {" 1 ", true},  {" 1.0 ", true}, {"2.0.0", false},
                                     {"", false},     {"   ", false}, {"x.1", false},  {"01.2", true}};
    for (const auto& c : cases)
        EXPECT_EQ(VenquilHubProtocolVersion::isCompatibleWith(QString::fromUtf8(c.version)), c.compatible)
            << c.version;
    EXPECT_FALSE(VenquilHubProtocolVersion::isCompatibleWith(std::nullopt));
}

TEST(NetworkSettingsCommand, ReplaceStoresSettingsAndAudits) {
    TempAppDatabase db;
    const auto outcome = replace(db, QStringLiteral("network-settings-replace-1"), satelliteSettings());
    ASSERT_TRUE(outcome.result.isSuccess());
    ASSERT_EQ(outcome.auditPayloads.size(), 1u);
    EXPECT_EQ(outcome.auditPayloads[0].dump(),
              R"({"deviceId":"dev-a","deviceRole":"satellite","networkEnabled":true,)"
              R"("hubEndpoint":"ws://10.0.0.2:4455","hubProtocolVersion":"1.0.0"})");
    const auto loaded =
        db.run([](AppDatabase& d) { return NetworkSettingsRepository(d).loadForDevice("dev-a"); });
    EXPECT_EQ(loaded.hubEndpoint, QStringLiteral("ws://10.0.0.2:4455"));
    EXPECT_EQ(loaded.role, VenquilDeviceRole::satellite);

    // The same command id again is refused by the bus.
    const auto again = replace(db, QStringLiteral("network-settings-replace-1"), satelliteSettings());
    ASSERT_TRUE(again.result.isFailure());
    EXPECT_EQ(again.result.error().code, QStringLiteral("runtime.command_already_executed"));
}

TEST(NetworkSettingsCommand, ReplaceWithoutEndpointClearsItAndOmitsItFromAudit) {
    TempAppDatabase db;
    ASSERT_TRUE(replace(db, "cmd-1", satelliteSettings()).result.isSuccess());
    auto cleared = satelliteSettings();
    cleared.hubEndpoint.reset();
    const auto outcome = replace(db, "cmd-2", cleared);
    ASSERT_TRUE(outcome.result.isSuccess());
    ASSERT_EQ(outcome.auditPayloads.size(), 2u);
    EXPECT_FALSE(outcome.auditPayloads[1].contains("hubEndpoint"));
    const auto loaded =
        db.run([](AppDatabase& d) { return NetworkSettingsRepository(d).loadForDevice("dev-a"); });
    EXPECT_FALSE(loaded.hubEndpoint);
}

TEST(NetworkSettingsCommand, AuditKeepsNoUserInfoOfTheEndpoint) {
    TempAppDatabase db;
    const std::pair<const char*, const char*> cases[] = {
        {"http://beheer:geheim@10.0.0.2:8765", "http://10.0.0.2:8765"},
        {"http://10.0.0.2:8765/a@b", "http://10.0.0.2:8765/a@b"},
        {"beheer:geheim@10.0.0.2", "10.0.0.2"},
    };
    int index = 0;
    for (const auto& [endpoint, audited] : cases) {
        auto settings = satelliteSettings();
        settings.hubEndpoint = QString::fromUtf8(endpoint);
        const auto outcome = replace(db, QStringLiteral("cmd-u%1").arg(++index), settings);
        ASSERT_TRUE(outcome.result.isSuccess()) << endpoint;
        EXPECT_EQ(outcome.auditPayloads.back()["hubEndpoint"], audited) << endpoint;
        // The stored endpoint is the one given: the register still reaches its hub with it.
        const auto loaded =
            db.run([](AppDatabase& d) { return NetworkSettingsRepository(d).loadForDevice("dev-a"); });
        EXPECT_EQ(loaded.hubEndpoint, QString::fromUtf8(endpoint));
    }
}

TEST(NetworkSettingsCommand, IncompatibleVersionFailsWithoutWriting) {
    TempAppDatabase db;
    ASSERT_TRUE(replace(db, "cmd-1", satelliteSettings()).result.isSuccess());
    for (const char* version : {"2.0.0", "", "beta.1"}) {
        auto settings = satelliteSettings();
        settings.hubProtocolVersion = QString::fromUtf8(version);
        settings.hubEndpoint = QStringLiteral("ws://elsewhere");
        const auto outcome = replace(db, QStringLiteral("cmd-") + version, settings);
        ASSERT_TRUE(outcome.result.isFailure()) << version;
        EXPECT_EQ(
            outcome.result.error(),
            (CommandError{"network_settings.protocol_incompatible",
                          QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa\u2019s bij."),
                          Json::object()}));
        EXPECT_EQ(outcome.auditPayloads.size(), 1u);
    }
    const auto loaded =
        db.run([](AppDatabase& d) { return NetworkSettingsRepository(d).loadForDevice("dev-a"); });
    EXPECT_EQ(loaded.hubEndpoint, QStringLiteral("ws://10.0.0.2:4455"));
}

} // namespace network_settings_test
