#include "services/network/setup/network_setup_service.h"

#include "core/database/app_database.h"
#include "core/runtime/id_source.h"
#include "platform/secure_key_store.h"
#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include "support/sales_fixtures.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace venquil;

namespace network_setup_service_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

const QDateTime kSetupNow = QDateTime(QDate(2026, 3, 2), QTime(12, 30), Qt::UTC);

QString hubUrl(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

quint16 closedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// An HTTP peer on one loopback address and port that answers every request with the same JSON and closes:
// a second address of the same hub, or a stranger, for the scan.
class CannedLoopbackPeer {
public:
    CannedLoopbackPeer(const QString& address, quint16 port, const Json& answer)
        : _body(QByteArray::fromStdString(answer.dump())) {
        EXPECT_TRUE(_server.listen(QHostAddress(address), port)) << address.toStdString();
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    _pending[socket] += socket->readAll();
                    if (!_pending[socket].contains("\r\n\r\n"))
                        return;
                    _pending.erase(socket);
                    socket->write("HTTP/1.1 200 OK\r\ncontent-type: application/json\r\ncontent-length: " +
                                  QByteArray::number(_body.size()) + "\r\nconnection: close\r\n\r\n" + _body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QTcpServer _server;
    QByteArray _body;
    std::map<QTcpSocket*, QByteArray> _pending;
};

// This register: a real register database, a real key store for the device secret, a fixed clock.
struct Register {
    explicit Register(NetworkSetupServiceOptions options = {}) : keyStore(keyDir.path()), secrets(keyStore) {
        options.tenantId = QStringLiteral("tenant-1");
        options.locationId = QStringLiteral("loc-1");
        if (options.deviceId.isEmpty())
            options.deviceId = QStringLiteral("kassa-self-0a1b");
        options.client.deviceSecret = [this] { return secrets.read(); };
        options.client.storeDeviceSecret = [this](const QString& secret) { secrets.write(secret); };
        options.clock = &clock;
        options.ids = &ids;
        service = std::make_unique<NetworkSetupService>(database.database(), std::move(options));
    }

    // A client of the main register with the stored secret, as the runtime would make it.
    std::unique_ptr<VenquilHubHttpClient> pairedClient(const QString& baseUrl) {
        VenquilHubHttpClientOptions options;
        options.deviceSecret = [this] { return secrets.read(); };
        return std::make_unique<VenquilHubHttpClient>(baseUrl, QStringLiteral("kassa-self-0a1b"),
                                                      QStringLiteral("loc-1"), QStringLiteral("tenant-1"),
                                                      options);
    }

    TempAppDatabase database;
    QTemporaryDir keyDir;
    platform::FileSecureKeyStore keyStore;
    HubDeviceSecretStore secrets;
    FixedClock clock{kSetupNow};
    SequenceIdSource ids{QStringLiteral("audit")};
    std::unique_ptr<NetworkSetupService> service;
};

HubDiscoverResult hubAt(const QString& baseUrl, const QString& hubDeviceId) {
    HubDiscoverResult result;
    result.baseUrl = baseUrl;
    result.hubDeviceId = hubDeviceId;
    return result;
}

bool isRegisteredAtHub(HubTestServer& hub, const QString& deviceId) {
    const QDateTime at = hub.clock.nowUtc();
    const auto devices = hub.hub([at](HubStateStore& store) { return store.listRegisteredDevices(at); });
    return std::any_of(devices.begin(), devices.end(),
                       [&](const HubRegisteredDevice& device) { return device.deviceId == deviceId; });
}

// --- pure rules ---

TEST(NetworkSetupFilter, DropsItselfAndKeepsTheFirstAddressOfEachHub) {
    const std::vector<HubDiscoverResult> found = {
        hubAt(QStringLiteral("http://10.0.0.3:8765"), QStringLiteral("self")),
        hubAt(QStringLiteral("http://10.0.0.7:8765"), QStringLiteral("hub-a")),
        hubAt(QStringLiteral("http://10.0.0.9:8765"), QString()),
        hubAt(QStringLiteral("http://10.0.0.8:8765"), QStringLiteral("hub-a")),
        hubAt(QStringLiteral("http://10.0.0.2:8765"), QString()),
        hubAt(QStringLiteral("http://10.0.0.9:8765"), QString()),
        hubAt(QStringLiteral("http://10.0.0.4:8765"), QStringLiteral("hub-b")),
    };
    const auto kept = NetworkSetupService::filterGevondenHoofdkassas(found, QStringLiteral("self"));
    std::vector<QString> urls;
    for (const auto& result : kept)
        urls.push_back(result.baseUrl);
    EXPECT_EQ(urls, (std::vector<QString>{
                        QStringLiteral("http://10.0.0.7:8765"), QStringLiteral("http://10.0.0.9:8765"),
                        QStringLiteral("http://10.0.0.2:8765"), QStringLiteral("http://10.0.0.4:8765")}));
    // A register without an id of its own drops nothing for that reason.
    EXPECT_EQ(NetworkSetupService::filterGevondenHoofdkassas(
                  {hubAt(QStringLiteral("http://a:8765"), QString())}, QString())
                  .size(),
              1u);
}

TEST(NetworkSetupNormalize, TypedAddressesGetSchemeAndHubPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.1.20", "http://192.168.1.20:8765"},
        {"  192.168.1.20  ", "http://192.168.1.20:8765"},
        {"192.168.1.20/pad/x?a=1&b=2", "http://192.168.1.20:8765/pad/x?a=1&b=2"},
        {"10.0.0.2:9000", "http://10.0.0.2:9000"},
        {"http://10.0.0.2:9000/pad", "http://10.0.0.2:9000/pad"},
        {"https://kassa.local", "https://kassa.local:8765"},
        {"http://beheer:geheim@10.0.0.5/x#frag", "http://10.0.0.5:8765/x"},
        {"[fe80::1]", "http://[fe80::1]:8765"},
        {"   ", ""},
        {"", ""},
        {"http://", "http://"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(NetworkSetupService::normalizeManualHubBaseUrl(QString::fromUtf8(typed)),
                  QString::fromUtf8(expected))
            << typed;
}

TEST(NetworkSetupNewHub, SettingsMakeThisRegisterTheHubAtItsLanAddress) {
    NetworkSetupServiceOptions options;
    options.interfaces = [] {
        return std::optional<std::vector<LanAdresKandidaat>>(
            {{QStringLiteral("10.1.1.4"), QStringLiteral("eth1")},
             {QStringLiteral("192.168.2.30"), QStringLiteral("eth0")}});
    };
    Register self(options);
    const VenquilNetworkSettings settings = self.service->settingsForNewHub();
    EXPECT_EQ(settings.deviceId, QStringLiteral("kassa-self-0a1b"));
    EXPECT_EQ(settings.role, VenquilDeviceRole::hub);
    EXPECT_EQ(settings.hubProtocolVersion, QStringLiteral("1.0.0"));
    EXPECT_TRUE(settings.networkEnabled);
    EXPECT_EQ(settings.hubEndpoint, QStringLiteral("http://192.168.2.30:8765"));
    EXPECT_FALSE(settings.pairedHubDeviceId || settings.lastHubConnectionAt || settings.lastHubLatencyMs);
    EXPECT_EQ(settings.updatedAt, kSetupNow);

    NetworkSetupServiceOptions none;
    none.interfaces = [] { return std::optional<std::vector<LanAdresKandidaat>>(); };
    EXPECT_EQ(Register(none).service->settingsForNewHub().hubEndpoint,
              QStringLiteral("http://127.0.0.1:8765"));
}

// --- against the real hub on loopback ---

TEST(NetworkSetupScan, FindsTheHubOnceAndLeavesOutItselfAndStrangers) {
    HubTestServer hub;
    const quint16 port = hub.port();
    const Json hubAnswer{{"service", "venquil-hub"}, {"hubDeviceId", "hub-main"}, {"tenantId", "tenant-1"}};
    CannedLoopbackPeer sameHubElsewhere(QStringLiteral("127.0.0.2"), port, hubAnswer);
    CannedLoopbackPeer itself(QStringLiteral("127.0.0.3"), port,
                              Json{{"service", "venquil-hub"}, {"hubDeviceId", "kassa-self-0a1b"}});
    CannedLoopbackPeer stranger(QStringLiteral("127.0.0.4"), port,
                                Json{{"service", "printer"}, {"hubDeviceId", "hub-x"}});

    NetworkSetupServiceOptions options;
    // .5 has nobody listening.
    options.probeAddresses = [] {
        return QStringList{QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.1"),
                           QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                           QStringLiteral("127.0.0.4")};
    };
    options.discovery.port = port;
    options.perHostTimeout = std::chrono::seconds(3);
    Register self(options);

    const auto found = runToEnd(self.service->discoverHubsOnLan());
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().baseUrl, hubUrl(port));
    EXPECT_EQ(found->front().hubDeviceId, QStringLiteral("hub-main"));
    EXPECT_EQ(found->front().tenantId, QStringLiteral("tenant-1"));
    EXPECT_EQ(found->front().locationId, QStringLiteral("loc-1"));

    // The scan itself saw the hub twice and this register; the filter left them out.
    HubLanDiscovery raw(options.probeAddresses, options.discovery);
    const auto unfiltered = runToEnd(raw.discoverHubs(std::chrono::seconds(3)));
    ASSERT_TRUE(unfiltered.ok());
    EXPECT_EQ(unfiltered->size(), 3u);
}

TEST(NetworkSetupTest, AddressTestReportsReachableMismatchAndUnreachable) {
    HubTestServer hub;
    FakeCustomerApi noVersion;
    noVersion.respondJson("GET", "/hub/v1/health", 200, R"({"status":"ok"})");
    FakeCustomerApi newer;
    newer.respondJson("GET", "/hub/v1/health", 200, R"({"status":"ok","protocol":{"version":"2.0.0"}})");
    FakeCustomerApi numeric;
    numeric.respondJson("GET", "/hub/v1/health", 200, R"({"status":"ok","protocol":{"version":1}})");
    FakeCustomerApi failing;
    failing.respondJson("GET", "/hub/v1/health", 503, R"({"status":"down"})");
    FakeCustomerApi silent;
    silent.respond("GET", "/hub/v1/health", CannedResponse{200, {}, "application/json", true});

    NetworkSetupServiceOptions options;
    options.client.timeoutOverride = std::chrono::milliseconds(500);
    Register self(options);

    const QString mismatch = QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa\u2019s bij.");
    const QString unreachable = QStringLiteral("Hoofdkassa niet bereikbaar");
    const std::pair<QString, HubEndpointTestResult> cases[] = {
        {hubUrl(hub.port()), {std::nullopt, true}},
        {noVersion.baseUrl(), {mismatch, false}},
        {newer.baseUrl(), {mismatch, false}},
        {numeric.baseUrl(), {mismatch, false}},
        {failing.baseUrl(), {unreachable, false}},
        {silent.baseUrl(), {unreachable, false}},
        {hubUrl(closedPort()), {unreachable, false}},
        {QStringLiteral("niet een adres"), {unreachable, false}},
    };
    for (const auto& [address, expected] : cases) {
        const auto result = runToEnd(self.service->testHubEndpoint(address));
        ASSERT_TRUE(result.ok()) << address.toStdString();
        EXPECT_EQ(result.value(), expected) << address.toStdString();
    }
    // The test identifies this register like every other call.
    ASSERT_EQ(noVersion.requests().size(), 1u);
    EXPECT_EQ(noVersion.requests()[0].header(QStringLiteral("x-device-id")),
              QStringLiteral("kassa-self-0a1b"));
}

TEST(NetworkSetupPairing, WithTheCodeGivesSatelliteSettingsForTheAddressWhereTheHubWasFound) {
    HubTestServer::Config config;
    config.beforeStart = [](VenquilHubServer& server) {
        server.context().hooks().kassanummerToewijzer =
            [](QString, QString) -> QCoro::Task<std::optional<int>> { co_return 4; };
    };
    HubTestServer hub(config);
    NetworkSetupServiceOptions options;
    options.deviceLabel = [] { return std::optional<QString>(QStringLiteral("  Terras ")); };
    Register self(options);
    const HubDiscoverResult found = hubAt(hubUrl(hub.port()), QStringLiteral("hub-main"));

    const auto wrong = runToEnd(self.service->connectSatelliteWithCode(found, QStringLiteral("000000")));
    ASSERT_TRUE(wrong.ok());
    EXPECT_EQ(wrong->error, QStringLiteral("Onjuiste koppelcode."));
    EXPECT_FALSE(wrong->settings || wrong->kassanummer);
    EXPECT_FALSE(self.secrets.read());
    EXPECT_FALSE(isRegisteredAtHub(hub, QStringLiteral("kassa-self-0a1b")));

    const auto paired = runToEnd(self.service->connectSatelliteWithCode(found, hub.pairingCode()));
    ASSERT_TRUE(paired.ok());
    ASSERT_FALSE(paired->error) << paired->error->toStdString();
    EXPECT_EQ(paired->kassanummer, 4);
    ASSERT_TRUE(paired->settings);
    VenquilNetworkSettings expected;
    expected.deviceId = QStringLiteral("kassa-self-0a1b");
    expected.role = VenquilDeviceRole::satellite;
    expected.hubProtocolVersion = QStringLiteral("1.0.0");
    expected.networkEnabled = true;
    // The hub announces itself as http://127.0.0.1:8765; the register keeps the address it reached.
    expected.hubEndpoint = hubUrl(hub.port());
    expected.pairedHubDeviceId = QStringLiteral("hub-main");
    expected.updatedAt = kSetupNow;
    EXPECT_EQ(*paired->settings, expected);

    // The hub knows the register under its label, and the stored secret opens the protected routes.
    const QDateTime at = hub.clock.nowUtc();
    const auto devices = hub.hub([at](HubStateStore& store) { return store.listRegisteredDevices(at); });
    const auto registered = std::find_if(devices.begin(), devices.end(), [](const HubRegisteredDevice& d) {
        return d.deviceId == QStringLiteral("kassa-self-0a1b");
    });
    ASSERT_NE(registered, devices.end());
    EXPECT_EQ(registered->displayName, QStringLiteral("Terras"));
    ASSERT_TRUE(self.secrets.read());
    EXPECT_FALSE(runToEnd(self.pairedClient(hubUrl(hub.port()))->listDevices()).value().empty());
}

TEST(NetworkSetupPairing, AFreshRegisterTakesTheMainRegistersBusinessOneWithTradeIsRefused) {
    HubTestServer::Config config;
    config.tenantId = QStringLiteral("lokaal-hoofd");
    config.locationId = QStringLiteral("lokaal-hoofd-vestiging-1");
    HubTestServer hub(config);
    HubDiscoverResult found = hubAt(hubUrl(hub.port()), QStringLiteral("hub-main"));
    found.tenantDisplayName = QStringLiteral(" Brasserie Noord ");

    // No sales, orders or drawer movements: the main register's ids and names come along.
    Register fresh;
    const auto adopted = runToEnd(fresh.service->connectSatelliteWithCode(found, hub.pairingCode()));
    ASSERT_TRUE(adopted.ok());
    ASSERT_TRUE(adopted->settings) << adopted->error.value_or(QString()).toStdString();
    EXPECT_EQ(adopted->business,
              (JoinedBusiness{QStringLiteral("lokaal-hoofd"), QStringLiteral("lokaal-hoofd-vestiging-1"),
                              QStringLiteral("Brasserie Noord"), QStringLiteral("Centrum")}));

    // A register with an order of its own keeps its business and gets no settings.
    NetworkSetupServiceOptions options;
    options.deviceId = QStringLiteral("kassa-other-0c2d");
    Register trading(options);
    trading.database.run([](AppDatabase& d) {
        venquil::testing::seedOrder(
            d, venquil::testing::sampleOrder(QStringLiteral("order-1"), std::nullopt, std::nullopt));
    });
    const auto refused = runToEnd(trading.service->connectSatelliteWithCode(found, hub.pairingCode()));
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(refused->error,
              QStringLiteral("Deze kassa hoort bij een andere zaak en kan niet worden gekoppeld."));
    EXPECT_FALSE(refused->settings || refused->business);

    // The main register of this register's own business needs no adoption.
    HubTestServer own;
    NetworkSetupServiceOptions ownOptions;
    ownOptions.deviceId = QStringLiteral("kassa-own-0e3f");
    Register same(ownOptions);
    const auto joined = runToEnd(same.service->connectSatelliteWithCode(
        hubAt(hubUrl(own.port()), QStringLiteral("hub-main")), own.pairingCode()));
    ASSERT_TRUE(joined.ok());
    ASSERT_TRUE(joined->settings);
    EXPECT_FALSE(joined->business);
}

TEST(NetworkSetupPairing, AnAddressTypedByHandLearnsTheHubIdOnceLinked) {
    HubTestServer hub;
    Register self;
    const QString typed =
        NetworkSetupService::normalizeManualHubBaseUrl(QStringLiteral("127.0.0.1:%1").arg(hub.port()));
    const auto paired = runToEnd(self.service->connectSatelliteWithCode(
        hubAt(typed, QString()), QStringLiteral(" %1 ").arg(hub.pairingCode())));
    ASSERT_TRUE(paired.ok());
    ASSERT_TRUE(paired->settings) << paired->error.value_or(QString()).toStdString();
    EXPECT_EQ(paired->settings->hubEndpoint, hubUrl(hub.port()));
    EXPECT_EQ(paired->settings->pairedHubDeviceId, QStringLiteral("hub-main"));
    EXPECT_FALSE(paired->kassanummer);
}

TEST(NetworkSetupPairing, WithoutACodeOnlyWhileThePairingWindowIsOpen) {
    HubTestServer hub;
    NetworkSetupServiceOptions options;
    options.probeAddresses = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
    options.discovery.port = hub.port();
    Register self(options);
    const auto scan = runToEnd(self.service->discoverHubsOnLan());
    ASSERT_TRUE(scan.ok());
    ASSERT_EQ(scan->size(), 1u);
    const HubDiscoverResult found = scan->front();

    const auto closed = runToEnd(self.service->connectSatelliteAuto(found));
    ASSERT_TRUE(closed.ok());
    EXPECT_EQ(closed->error,
              QStringLiteral("Koppelen zonder code is nu niet toegestaan. Open het koppelvenster op "
                             "de hoofdkassa of gebruik de koppelcode."));
    EXPECT_FALSE(closed->settings);
    EXPECT_FALSE(isRegisteredAtHub(hub, QStringLiteral("kassa-self-0a1b")));

    hub.hub([](HubStateStore& store) { store.openPairingWindow(std::chrono::seconds(120)); });
    // The window pairs the register once the manager allowed it on the main register's screen.
    const auto asking = runToEnd(self.service->connectSatelliteAuto(found));
    ASSERT_TRUE(asking.ok());
    EXPECT_EQ(asking->refusalCode, QStringLiteral("pairing_awaiting_approval"));
    EXPECT_FALSE(asking->settings);
    const auto asked = hub.hub([](HubStateStore& store) { return store.pairingApprovals(); });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(hub.hub([&](HubStateStore& store) {
        return store.answerPairingApproval(asked[0].address, asked[0].deviceId, true);
    }));
    const auto open = runToEnd(self.service->connectSatelliteAuto(found));
    ASSERT_TRUE(open.ok());
    ASSERT_FALSE(open->error) << open->error->toStdString();
    ASSERT_TRUE(open->settings);
    EXPECT_EQ(open->settings->role, VenquilDeviceRole::satellite);
    EXPECT_EQ(open->settings->hubEndpoint, hubUrl(hub.port()));
    EXPECT_EQ(open->settings->pairedHubDeviceId, QStringLiteral("hub-main"));
    EXPECT_TRUE(isRegisteredAtHub(hub, QStringLiteral("kassa-self-0a1b")));
    EXPECT_TRUE(self.secrets.read());

    // A main register that cannot be reached refuses with the unreachable text.
    const auto gone =
        runToEnd(self.service->connectSatelliteAuto(hubAt(hubUrl(closedPort()), QStringLiteral("x"))));
    ASSERT_TRUE(gone.ok());
    EXPECT_EQ(gone->error, QStringLiteral("Hoofdkassa niet bereikbaar."));
}

TEST(NetworkSetupDevices, DisconnectActsOnlyForAManager) {
    HubTestServer hub;
    hub.addUser(QStringLiteral("mgr"), QStringLiteral("manager"), true, QStringLiteral("4711"));
    hub.addUser(QStringLiteral("kelner"), QStringLiteral("cashier"), true, QStringLiteral("4712"));
    const HubTestDevice self = hub.pairDevice(QStringLiteral("kassa-self-0a1b"), QStringLiteral("Bar"));
    hub.pairDevice(QStringLiteral("kassa-oud"), QStringLiteral("Oud"));
    VenquilHubHttpClientOptions options;
    options.deviceSecret = [secret = self.secret] { return std::optional<QString>(secret); };
    VenquilHubHttpClient client(hubUrl(hub.port()), self.id, QStringLiteral("loc-1"),
                                QStringLiteral("tenant-1"), options);

    // A cashier's own PIN, or a cashier's PIN for the manager, changes nothing.
    for (const char* user : {"kelner", "mgr"}) {
        const auto refused = runToEnd(NetworkSetupService::disconnectRegisteredDevice(
            client, QStringLiteral("kassa-oud"), QString::fromLatin1(user), QStringLiteral("4712")));
        ASSERT_TRUE(refused.ok());
        EXPECT_EQ(refused.value(), HubDeviceDisconnectOutcome::refused);
        EXPECT_TRUE(isRegisteredAtHub(hub, QStringLiteral("kassa-oud")));
    }

    const auto done = runToEnd(NetworkSetupService::disconnectRegisteredDevice(
        client, QStringLiteral("kassa-oud"), QStringLiteral("mgr"), QStringLiteral("4711")));
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(done.value(), HubDeviceDisconnectOutcome::disconnected);
    EXPECT_FALSE(isRegisteredAtHub(hub, QStringLiteral("kassa-oud")));
    // A device the hub no longer holds: nothing to pass on, nothing thrown.
    EXPECT_TRUE(runToEnd(NetworkSetupService::disconnectRegisteredDevice(client, QStringLiteral("kassa-oud"),
                                                                         QStringLiteral("mgr"),
                                                                         QStringLiteral("4711")))
                    .ok());

    // No main register at the address: unreachable, not refused.
    VenquilHubHttpClient nowhere(hubUrl(closedPort()), self.id, QStringLiteral("loc-1"),
                                 QStringLiteral("tenant-1"), options);
    const auto unreachable = runToEnd(NetworkSetupService::disconnectRegisteredDevice(
        nowhere, QStringLiteral("kassa-oud"), QStringLiteral("mgr"), QStringLiteral("4711")));
    ASSERT_TRUE(unreachable.ok());
    EXPECT_EQ(unreachable.value(), HubDeviceDisconnectOutcome::unreachable);
}

TEST(NetworkSetupPromote, RequestIsAuditedAndAFailedWriteReachesTheCaller) {
    Register self;
    CommandMetadata metadata;
    metadata.commandId = QStringLiteral("cmd-1");
    metadata.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 15), Qt::UTC);
    ASSERT_TRUE(runToEnd(self.service->recordPromoteToHubRequested(QStringLiteral("u-7"), metadata)).ok());

    const auto rows = self.database.run([](AppDatabase& database) {
        std::vector<std::tuple<QString, QString, qint64, QString, QString>> out;
        auto st = database.connection().prepare(
            "SELECT id, type, occurred_at, actor_id, payload_json FROM audit_events ORDER BY rowid");
        while (st.step())
            out.emplace_back(st.read<QString>(0), st.read<QString>(1), st.read<qint64>(2),
                             st.read<QString>(3), st.read<QString>(4));
        return out;
    });
    ASSERT_EQ(rows.size(), 1u);
    const auto& [id, type, occurredAt, actor, payload] = rows[0];
    EXPECT_EQ(id, QStringLiteral("audit-1"));
    EXPECT_EQ(type, QStringLiteral("network.promote_to_hub.requested"));
    EXPECT_EQ(occurredAt, metadata.createdAt.toSecsSinceEpoch());
    EXPECT_EQ(actor, QStringLiteral("u-7"));
    EXPECT_EQ(Json::parse(payload.toStdString()), (Json{{"deviceId", "kassa-self-0a1b"},
                                                        {"locationId", "loc-1"},
                                                        {"tenantId", "tenant-1"},
                                                        {"status", "not_implemented"},
                                                        {"warning", "split_brain_risk"}}));
    const auto settings = self.database.run([](AppDatabase& database) {
        return database.connection().queryScalar<qint64>("SELECT COUNT(*) FROM local_network_settings");
    });
    EXPECT_EQ(settings, 0); // the role does not change

    // The audit table refuses the row (its id is taken): the caller sees the failure.
    self.database.run([](AppDatabase& database) {
        database.connection().execute("INSERT INTO audit_events (id, type, occurred_at, payload_json) VALUES "
                                      "('audit-2', 'x', 0, '{}')");
    });
    EXPECT_FALSE(runToEnd(self.service->recordPromoteToHubRequested(std::nullopt, metadata)).ok());
}

} // namespace network_setup_service_test
