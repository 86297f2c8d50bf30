#include "core/database/schema/device_local_stores_tables.h"
#include "services/support/support_module.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace venquil;
using namespace venquil::testing;

namespace support_module_test {

namespace {

const QString kDevice = QStringLiteral("dev-1");

class NoProcesses : public platform::ProcessRunner {
public:
    platform::ProcessOutcome run(const QString&, const QStringList&, int) override { return {}; }
};
class NoFiles : public platform::FileProbe {
public:
    bool exists(const QString&) override { return false; }
};

RustDeskSystem absentClient() {
    static NoProcesses processes;
    static NoFiles files;
    RustDeskSystem system;
    system.processes = &processes;
    system.files = &files;
    system.environment = [](const QString&) { return std::optional<QString>(); };
    return system;
}

std::unique_ptr<SupportModule> moduleOver(AppDatabase& database, SupportNetworkProbes network = {}) {
    static platform::LinkOpener* opener = &platform::LinkOpener::system();
    return std::make_unique<SupportModule>(
        database, SupportDiagnosticsService(RustDeskEnvironmentProbe(absentClient()), std::move(network)),
        SupportReadinessService(),
        RustDeskSupportAdapter(WindowsRustDeskLauncher(absentClient()),
                               SupportStoreFallbackLauncher(opener)));
}

} // namespace

TEST(SupportModuleStore, ImportModeAndSessionKeepEachOther) {
    TempAppDatabase db;
    auto module = moduleOver(db.database());
    EXPECT_EQ(runToEnd(module->loadSupportMode(kDevice)).value(), VenquilSupportMode::onDemand);

    runToEnd(module->saveSupportMode(kDevice, VenquilSupportMode::alwaysAllowed)).rethrow();
    const SupportLocalDeploymentRecord afterMode = runToEnd(module->loadDeploymentRecord(kDevice)).value();
    EXPECT_EQ(afterMode, SupportLocalDeploymentRecord::empty());

    const ImportedSupportConfiguration refused =
        SupportConfigurationParser::parseJsonEnvelope(QStringLiteral(R"({"idServerHost":"bad_host"})"));
    EXPECT_FALSE(runToEnd(module->persistValidatedSupportDeployment(kDevice, refused)).value());

    const ImportedSupportConfiguration accepted = SupportConfigurationParser::parseJsonEnvelope(
        QStringLiteral(R"({"schemaVersion":1,"idServerHost":"https://id.example.nl:21116/x"})"));
    EXPECT_TRUE(runToEnd(module->persistValidatedSupportDeployment(kDevice, accepted)).value());
    const SupportLocalDeploymentRecord stored = runToEnd(module->loadDeploymentRecord(kDevice)).value();
    EXPECT_EQ(stored.idServerHost, QStringLiteral("id.example.nl"));
    EXPECT_FALSE(stored.relayHost);
    EXPECT_EQ(stored.source, SupportConfigurationSource::importedValidatedBundle);
    EXPECT_EQ(stored.importedEnvelopeJson,
              QStringLiteral(R"({"schemaVersion":1,"idServerHost":"id.example.nl","relayHost":null})"));
    EXPECT_EQ(runToEnd(module->loadSupportMode(kDevice)).value(), VenquilSupportMode::alwaysAllowed);

    EXPECT_FALSE(runToEnd(module->lastSuccessfulSessionAt(kDevice)).value());
    runToEnd(module->recordSuccessfulRemoteSession(kDevice)).rethrow();
    EXPECT_TRUE(runToEnd(module->lastSuccessfulSessionAt(kDevice)).value());
    EXPECT_EQ(runToEnd(module->loadDeploymentRecord(kDevice)).value(), stored);
    const auto row = db.run([](AppDatabase& d) {
        return schema::supportModulePreferencesTable().selectOne(d.connection(), "WHERE device_id = ?",
                                                                 kDevice);
    });
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lastSessionTool, QStringLiteral("rustdesk"));
}

TEST(SupportDiagnostics, ProbesRunInOrderOnTheRightHosts) {
    struct Case {
        std::optional<QString> id;
        std::optional<QString> relay;
        std::vector<QString> calls;
    };
    const std::vector<Case> cases = {
        {QStringLiteral(" id.example.nl "),
         std::nullopt,
         {QStringLiteral("internet"), QStringLiteral("dns id.example.nl"),
          QStringLiteral("tcp id.example.nl:21115"), QStringLiteral("tcp id.example.nl:21117")}},
        {std::nullopt,
         QStringLiteral("relay.example.nl"),
         {QStringLiteral("internet"), QStringLiteral("dns relay.example.nl"),
          QStringLiteral("tcp relay.example.nl:21117")}},
        {QStringLiteral("id.example.nl"),
         QStringLiteral("relay.example.nl"),
         {QStringLiteral("internet"), QStringLiteral("dns id.example.nl"),
          QStringLiteral("tcp id.example.nl:21115"), QStringLiteral("tcp relay.example.nl:21117")}},
        {QStringLiteral("  "), std::nullopt, {QStringLiteral("internet")}},
    };
    for (const Case& c : cases) {
        auto calls = std::make_shared<std::vector<QString>>();
        SupportNetworkProbes network;
        network.internet = [calls]() -> std::optional<bool> {
            calls->push_back(QStringLiteral("internet"));
            return true;
        };
        network.dns = [calls](const QString& host) -> std::optional<bool> {
            calls->push_back(QStringLiteral("dns ") + host);
            return true;
        };
        network.tcp = [calls](const QString& host, quint16 port) -> std::optional<bool> {
            calls->push_back(QStringLiteral("tcp %1:%2").arg(host).arg(port));
            return port == 21117;
        };
        SupportDeviceFacts facts;
        facts.supportId = kDevice;
        facts.idServerHost = c.id;
        facts.relayHost = c.relay;
        const SupportDiagnosticsSnapshot snapshot =
            runToEnd(SupportDiagnosticsService(RustDeskEnvironmentProbe(absentClient()), network)
                         .buildSnapshot(facts))
                .value();
        EXPECT_EQ(*calls, c.calls);
        EXPECT_EQ(snapshot.installed, SupportTriState::no);
        EXPECT_EQ(snapshot.internetHeuristic, true);
        EXPECT_EQ(snapshot.idServerHost, c.id); // untrimmed, as in the facts
        if (c.calls.size() == 1) {
            EXPECT_EQ(snapshot.dnsResolved, SupportTriState::unknown);
            EXPECT_FALSE(snapshot.relayTcpReachable);
        }
    }
}

TEST(SupportNetworkProbe, LoopbackAnswers) {
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    EXPECT_EQ(tryTcpReachable(QStringLiteral("127.0.0.1"), listening.serverPort()), true);
    EXPECT_EQ(tryTcpReachable(QStringLiteral("127.0.0.1"), closedPort), false);
    EXPECT_FALSE(tryTcpReachable(QStringLiteral("  "), 80));
    EXPECT_EQ(tryDnsResolveHost(QStringLiteral("localhost")), true);
    EXPECT_FALSE(tryDnsResolveHost(QString()));
    EXPECT_TRUE(probeInternetLight(QStringLiteral("localhost")));
}

} // namespace support_module_test
