#include "core/diagnostics/pilot_diag.h"
#include "core/support/support_diagnostics.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace support_readiness_test {

namespace {

SupportDeviceFacts facts(const char* platform = "windows 10.0.19045") {
    SupportDeviceFacts f;
    f.supportId = QStringLiteral("dev-1");
    f.platform = QString::fromLatin1(platform);
    f.appVersion = QStringLiteral("1.4.2");
    f.appBuild = QStringLiteral("31");
    return f;
}

RustDeskProbeResult installedProbe(SupportTriState service = SupportTriState::no,
                                   SupportTriState configFile = SupportTriState::no) {
    return {SupportTriState::yes, QStringLiteral("1.3.2"), service, configFile};
}

std::vector<QString> codes(const SupportReadinessReport& report) {
    std::vector<QString> out;
    for (const SupportReadinessCheck& check : report.checks)
        out.push_back(check.code + (check.ok ? QStringLiteral("+") : QStringLiteral("-")));
    return out;
}

std::vector<QString> list(std::initializer_list<const char*> items) {
    std::vector<QString> out;
    for (const char* item : items)
        out.push_back(QString::fromLatin1(item));
    return out;
}

} // namespace

TEST(SupportReadiness, ModesGiveTheirChecks) {
    const SupportReadinessService readiness;
    const SupportDiagnosticsSnapshot bare = assembleSupportSnapshot(facts(), installedProbe(), {});

    const SupportReadinessReport disabled = readiness.evaluate(VenquilSupportMode::disabled, bare);
    EXPECT_FALSE(disabled.isReady);
    EXPECT_EQ(codes(disabled), list({"support.disabled-"}));
    EXPECT_EQ(disabled.checks.front().message,
              QStringLiteral("Remote support staat uit (supportmodus disabled)."));

    const SupportReadinessReport onDemand = readiness.evaluate(VenquilSupportMode::onDemand, bare);
    EXPECT_TRUE(onDemand.isReady);
    EXPECT_EQ(codes(onDemand), list({"device.id+", "rustdesk.present+", "rustdesk.not_configured-",
                                     "rustdesk.version_known+", "internet.probe+"}));
    EXPECT_EQ(onDemand.failingChecks().size(), 1u);
    EXPECT_EQ(onDemand.checks.back().message, QStringLiteral("Internet niet getest."));

    const SupportReadinessReport always = readiness.evaluate(VenquilSupportMode::alwaysAllowed, bare);
    EXPECT_FALSE(always.isReady);
    EXPECT_EQ(codes(always), list({"device.id+", "rustdesk.present+", "rustdesk.not_configured-",
                                   "rustdesk.version_known+", "windows.service-", "internet.probe+"}));
    EXPECT_EQ(always.checks[4].message,
              QStringLiteral("Voor unattended Windows-ondersteuning moet de RustDesk-service actief zijn."));

    // Not on Windows: no service check.
    const SupportDiagnosticsSnapshot linux =
        assembleSupportSnapshot(facts("linux 6.1"), installedProbe(), {});
    EXPECT_EQ(codes(readiness.evaluate(VenquilSupportMode::alwaysAllowed, linux)).size(), 5u);
}

TEST(SupportReadiness, NetworkChecksAndReadyRules) {
    const SupportReadinessService readiness(QStringLiteral("id.default.nl"));
    SupportDeviceFacts withHost = facts();
    withHost.idServerHost = QStringLiteral("id.example.nl");
    SupportNetworkAnswers failing{false, SupportTriState::no, false, false};
    const SupportDiagnosticsSnapshot snapshot =
        assembleSupportSnapshot(withHost, installedProbe(SupportTriState::yes), failing);
    const SupportReadinessReport report = readiness.evaluate(VenquilSupportMode::alwaysAllowed, snapshot);
    EXPECT_EQ(codes(report), list({"device.id+", "rustdesk.present+", "rustdesk.configured+",
                                   "rustdesk.version_known+", "windows.service+", "dns.id_server-",
                                   "tcp.id_server-", "tcp.relay-", "internet.probe+"}));
    EXPECT_EQ(report.checks[5].message,
              QStringLiteral("DNS voor id-server host faalt — controleer id.default.nl / self-hosted DNS."));
    EXPECT_EQ(report.checks[8].message,
              QStringLiteral("Internet lijkt niet bereikbaar (DNS-probe); remote kan falen."));
    EXPECT_FALSE(report.isReady);
    // On demand the same failing network checks are listed, but the register is ready.
    EXPECT_TRUE(readiness.evaluate(VenquilSupportMode::onDemand, snapshot).isReady);

    const SupportNetworkAnswers passing{true, SupportTriState::yes, true, true};
    const SupportReadinessReport good =
        readiness.evaluate(VenquilSupportMode::alwaysAllowed,
                           assembleSupportSnapshot(withHost, installedProbe(SupportTriState::yes), passing));
    EXPECT_TRUE(good.isReady);
    EXPECT_TRUE(good.failingChecks().empty());

    SupportDeviceFacts noId = facts();
    noId.supportId = QStringLiteral("  ");
    const SupportReadinessReport missingId =
        readiness.evaluate(VenquilSupportMode::onDemand, assembleSupportSnapshot(noId, installedProbe(), {}));
    EXPECT_FALSE(missingId.isReady);
    EXPECT_EQ(missingId.checks.front().message,
              QStringLiteral("Support-ID ontbreekt — bind/activeer dit apparaat."));
}

TEST(SupportReadiness, ProbeFaultStillReady) {
    const SupportDiagnosticsSnapshot snapshot =
        assembleSupportSnapshot(facts(), RustDeskProbeResult::allUnknown(), {});
    const SupportReadinessReport report =
        SupportReadinessService().evaluate(VenquilSupportMode::onDemand, snapshot);
    EXPECT_EQ(codes(report), list({"device.id+", "rustdesk.unknown+", "rustdesk.configured_unknown+",
                                   "rustdesk.version_skipped+", "internet.probe+"}));
    EXPECT_TRUE(report.isReady);

    const SupportReadinessReport missing = SupportReadinessService().evaluate(
        VenquilSupportMode::onDemand,
        assembleSupportSnapshot(
            facts(), {SupportTriState::no, {}, SupportTriState::unknown, SupportTriState::no}, {}));
    EXPECT_FALSE(missing.isReady);
    EXPECT_EQ(missing.checks[1].message, QStringLiteral("RustDesk is niet geïnstalleerd of niet gevonden."));
}

TEST(SupportSnapshotRules, ConfiguredVersionKnownAndWarning) {
    SupportDeviceFacts bare = facts();
    SupportDeviceFacts imported = facts();
    imported.configurationSource = SupportConfigurationSource::importedValidatedBundle;
    SupportDeviceFacts hosted = facts();
    hosted.relayHost = QStringLiteral("relay.example.nl");
    using support_rules::rustDeskConfigured;
    EXPECT_EQ(rustDeskConfigured(hosted, SupportTriState::no), SupportTriState::yes);
    EXPECT_EQ(rustDeskConfigured(bare, SupportTriState::yes), SupportTriState::yes);
    EXPECT_EQ(rustDeskConfigured(bare, SupportTriState::no), SupportTriState::no);
    EXPECT_EQ(rustDeskConfigured(imported, SupportTriState::no), SupportTriState::unknown);
    EXPECT_EQ(rustDeskConfigured(bare, SupportTriState::unknown), SupportTriState::unknown);

    using support_rules::versionKnown;
    EXPECT_EQ(versionKnown(SupportTriState::no, QStringLiteral("1.2.0")), SupportTriState::unknown);
    EXPECT_EQ(versionKnown(SupportTriState::yes, QStringLiteral(" ")), SupportTriState::no);
    EXPECT_EQ(versionKnown(SupportTriState::yes, QStringLiteral("1.2.0")), SupportTriState::yes);

    const QString outdated =
        QStringLiteral("RustDesk lijkt verouderd; installeer een recente stabiele release.");
    const QString unreadable =
        QStringLiteral("RustDesk-versie is onbekend; werk bij naar een ondersteunde versie.");
    struct Case {
        std::optional<QString> version;
        std::optional<QString> warning;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("1.1.9"), outdated},      {QStringLiteral("1.2.0"), std::nullopt},
        {QStringLiteral("1.10.0"), std::nullopt}, {QStringLiteral("v1.3"), outdated},
        {QStringLiteral("0.9"), outdated},        {QStringLiteral("1.2.3-beta"), std::nullopt},
        {QStringLiteral("2"), std::nullopt},      {std::nullopt, unreadable},
        {QStringLiteral(""), unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(support_rules::versionWarning(SupportTriState::yes, c.version), c.warning);
    }
    EXPECT_FALSE(support_rules::versionWarning(SupportTriState::unknown, QStringLiteral("0.1")));
}

TEST(SupportDiagnosticsExport, KeysInOrderWithLogLines) {
    std::vector<PilotDiagEntry> entries;
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1765790527456, Qt::UTC);
    for (int i = 0; i < 120; ++i)
        entries.push_back({base.addSecs(i), QStringLiteral("net"), QStringLiteral("regel %1").arg(i)});
    SupportDeviceFacts f = facts();
    f.pendingCount = 3;
    f.idServerHost = QStringLiteral("id.example.nl");
    const SupportDiagnosticsSnapshot snapshot = assembleSupportSnapshot(f, installedProbe(), {});
    const SupportReadinessReport report =
        SupportReadinessService().evaluate(VenquilSupportMode::onDemand, snapshot);
    const Json lan = {{"settings", nullptr}};
    const Json map = SupportDiagnosticsExport::buildMap(lan, report, snapshot, base, entries);

    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"exportedAtUtc", "schemaVersion", "device", "supportMode",
                                              "configuredHosts", "readiness", "rustdesk", "network",
                                              "lanRuntime", "pilotDiag", "sync"}));
    std::vector<std::string> rustdeskKeys;
    for (auto it = map["rustdesk"].begin(); it != map["rustdesk"].end(); ++it)
        rustdeskKeys.push_back(it.key());
    EXPECT_EQ(rustdeskKeys, (std::vector<std::string>{"installed", "configured", "version", "versionKnown",
                                                      "windowsServiceRunning", "serviceRunning",
                                                      "serverTcpReachable", "permissionsGranted",
                                                      "dnsResolved", "relayTcpReachable", "versionWarning"}));
    EXPECT_EQ(map["exportedAtUtc"], "2025-12-15T09:22:07.456Z");
    EXPECT_EQ(map["schemaVersion"], 2);
    EXPECT_EQ(map["supportMode"], "onDemand");
    EXPECT_EQ(map["configuredHosts"]["configurationSource"], "none");
    EXPECT_EQ(map["configuredHosts"]["relayHost"], nullptr);
    EXPECT_EQ(map["rustdesk"]["installed"], "yes");
    EXPECT_EQ(map["rustdesk"]["permissionsGranted"], "unknown");
    EXPECT_EQ(map["rustdesk"]["serverTcpReachable"], nullptr);
    EXPECT_EQ(map["network"]["internetHeuristic"], nullptr);
    EXPECT_EQ(map["lanRuntime"], lan);
    EXPECT_EQ(map["pilotDiag"]["capacity"], 200);
    EXPECT_EQ(map["pilotDiag"]["count"], 120);
    ASSERT_EQ(map["pilotDiag"]["entries"].size(), 120u);
    EXPECT_EQ(map["pilotDiag"]["entries"][0]["message"], "regel 0");
    EXPECT_EQ(map["pilotDiag"]["entries"][119]["message"], "regel 119");
    EXPECT_EQ(map["sync"]["pendingCount"], 3);
    EXPECT_EQ(map["sync"]["lastSuccessAtUtc"], nullptr);
    EXPECT_EQ(map["readiness"]["checks"].back()["message"], "Internet niet getest.");
    EXPECT_EQ(map["readiness"]["isReady"], true);
    // No secret of the device travels with the export: only these device fields.
    EXPECT_EQ(map["device"].size(), 4u);

    const QString pretty = SupportDiagnosticsExport::buildJsonPretty(lan, report, snapshot);
    EXPECT_TRUE(pretty.startsWith(QStringLiteral("{\n  \"exportedAtUtc\": ")));
}

} // namespace support_readiness_test
