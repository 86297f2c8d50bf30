#include "services/support/support_module.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"

#include <QCoroFuture>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <future>
#include <thread>

namespace venquil {

namespace {

constexpr quint16 kIdServerPort = 21115;
constexpr quint16 kRelayPort = 21117;

} // namespace

std::optional<bool> tryTcpReachable(const QString& host, quint16 port, int timeoutMs) {
    const QString name = host.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    QTcpSocket socket;
    socket.connectToHost(name, port);
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

std::optional<bool> tryDnsResolveHost(const QString& host, int timeoutMs) {
    const QString name = host.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    // The lookup runs on a thread of its own: the name service has no time limit of its own.
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> resolving = promise->get_future();
    std::thread([promise, name] {
        const QHostInfo info = QHostInfo::fromName(name);
        promise->set_value(info.error() == QHostInfo::NoError && !info.addresses().isEmpty());
    }).detach();
    if (resolving.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return false;
    return resolving.get();
}

bool probeInternetLight(const QString& publicHost, int timeoutMs) {
    return tryDnsResolveHost(publicHost, timeoutMs).value_or(false);
}

SupportNetworkProbes SupportNetworkProbes::real(QString internetProbeHost) {
    SupportNetworkProbes probes;
    probes.internet = [host = std::move(internetProbeHost)]() -> std::optional<bool> {
        return probeInternetLight(host);
    };
    probes.dns = [](const QString& host) { return tryDnsResolveHost(host); };
    probes.tcp = [](const QString& host, quint16 port) { return tryTcpReachable(host, port); };
    return probes;
}

SupportDiagnosticsSnapshot
SupportDiagnosticsService::buildSnapshotNow(const SupportDeviceFacts& facts) const {
    SupportNetworkAnswers answers;
    try {
        answers.internetHeuristic = _network.internet ? _network.internet() : std::nullopt;
    } catch (...) {
        answers.internetHeuristic.reset();
    }
    const RustDeskProbeResult probe = _probe.evaluateNow();
    const QString idHost = facts.idServerHost.value_or(QString()).trimmed();
    const QString relay = facts.relayHost.value_or(QString()).trimmed();
    auto dns = [this](const QString& host) {
        try {
            return supportTriStateFrom(_network.dns(host));
        } catch (...) {
            return SupportTriState::unknown;
        }
    };
    auto tcp = [this](const QString& host, quint16 port) -> std::optional<bool> {
        try {
            return _network.tcp(host, port).value_or(false);
        } catch (...) {
            return false;
        }
    };
    if (!idHost.isEmpty()) {
        answers.dnsResolved = dns(idHost);
        answers.serverTcpReachable = tcp(idHost, kIdServerPort);
    } else if (!relay.isEmpty()) {
        answers.dnsResolved = dns(relay);
    }
    if (!relay.isEmpty())
        answers.relayTcpReachable = tcp(relay, kRelayPort);
    else if (!idHost.isEmpty())
        answers.relayTcpReachable = tcp(idHost, kRelayPort);
    return assembleSupportSnapshot(facts, probe, answers);
}

QCoro::Task<SupportDiagnosticsSnapshot>
SupportDiagnosticsService::buildSnapshot(const SupportDeviceFacts& facts) const {
    SupportDiagnosticsService copy = *this;
    QFuture<SupportDiagnosticsSnapshot> building =
        QtConcurrent::run([copy, facts] { return copy.buildSnapshotNow(facts); });
    const SupportDiagnosticsSnapshot snapshot = co_await building;
    co_return snapshot;
}

SupportModule::SupportModule(AppDatabase& database, SupportDiagnosticsService diagnostics,
                             SupportReadinessService readiness, RustDeskSupportAdapter adapter)
    : _database(database), _diagnostics(std::move(diagnostics)), _readiness(std::move(readiness)),
      _adapter(std::move(adapter)) {}

std::unique_ptr<SupportModule> SupportModule::defaultFactory(AppDatabase& database, bool probeInternet) {
    SupportNetworkProbes network = SupportNetworkProbes::real();
    if (!probeInternet)
        network.internet = {};
    return std::make_unique<SupportModule>(
        database, SupportDiagnosticsService(RustDeskEnvironmentProbe(), std::move(network)),
        SupportReadinessService(),
        RustDeskSupportAdapter(WindowsRustDeskLauncher(), SupportStoreFallbackLauncher()));
}

QCoro::Task<VenquilSupportMode> SupportModule::loadSupportMode(QString deviceId) {
    auto loading = _database.run(
        [deviceId](AppDatabase& d) { return SupportPreferencesRepository(d).loadSupportMode(deviceId); });
    const VenquilSupportMode mode = co_await loading;
    co_return mode;
}

QCoro::Task<void> SupportModule::saveSupportMode(QString deviceId, VenquilSupportMode mode) {
    auto saving = _database.run([deviceId, mode](AppDatabase& d) {
        SupportPreferencesRepository(d).saveSupportMode(deviceId, mode);
    });
    co_await saving;
}

QCoro::Task<SupportLocalDeploymentRecord> SupportModule::loadDeploymentRecord(QString deviceId) {
    auto loading = _database.run([deviceId](AppDatabase& d) {
        return SupportPreferencesRepository(d).loadDeploymentRecord(deviceId);
    });
    const SupportLocalDeploymentRecord record = co_await loading;
    co_return record;
}

QCoro::Task<bool>
SupportModule::persistValidatedSupportDeployment(QString deviceId,
                                                 ImportedSupportConfiguration configuration) {
    const std::optional<SupportLocalDeploymentRecord> record =
        supportDeploymentRecordFromImport(configuration);
    if (!record)
        co_return false;
    auto saving = _database.run([deviceId, record = *record](AppDatabase& d) {
        SupportPreferencesRepository(d).saveDeploymentRecord(deviceId, record);
    });
    co_await saving;
    co_return true;
}

QCoro::Task<std::optional<QDateTime>> SupportModule::lastSuccessfulSessionAt(QString deviceId) {
    auto loading = _database.run([deviceId](AppDatabase& d) {
        return SupportPreferencesRepository(d).loadLastSuccessfulSessionAt(deviceId);
    });
    const std::optional<QDateTime> at = co_await loading;
    co_return at;
}

QCoro::Task<void> SupportModule::recordSuccessfulRemoteSession(QString deviceId) {
    auto saving = _database.run([deviceId](AppDatabase& d) {
        SupportPreferencesRepository(d).recordSuccessfulRemoteSession(deviceId, QStringLiteral("rustdesk"));
    });
    co_await saving;
}

QCoro::Task<SupportDiagnosticsSnapshot> SupportModule::loadDiagnostics(SupportDeviceFacts facts) {
    const SupportDiagnosticsSnapshot snapshot = co_await _diagnostics.buildSnapshot(facts);
    co_return snapshot;
}

QCoro::Task<SupportLaunchResult> SupportModule::openRustDesk() {
    const SupportLaunchResult result = co_await _adapter.openRustDesk();
    co_return result;
}

} // namespace venquil
