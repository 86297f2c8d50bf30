#pragma once

// The support settings and diagnostics of this register: the network probes, the snapshot they make with
// the remote-support tool probe, and `SupportModule`, the one object the support page works through.

#include "core/runtime/owner_guard.h"
#include "core/support/support_configuration.h"
#include "core/support/support_diagnostics.h"
#include "services/support/rustdesk_support.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;

// Absent for a blank host; else whether a TCP connection was made within 3 s (closed at once).
std::optional<bool> tryTcpReachable(const QString& host, quint16 port, int timeoutMs = 3000);
// Absent for a blank host; else whether the name gave at least one address within 3 s.
std::optional<bool> tryDnsResolveHost(const QString& host, int timeoutMs = 3000);
// Whether the public name resolves within 2 s.
bool probeInternetLight(const QString& publicHost, int timeoutMs = 2000);

// The probes the snapshot runs; blocking, called one after another on a worker.
struct SupportNetworkProbes {
    static constexpr const char* kDefaultInternetProbeHost = "dns.google";

    std::function<std::optional<bool>()> internet;
    std::function<std::optional<bool>(const QString& host)> dns;
    std::function<std::optional<bool>(const QString& host, quint16 port)> tcp;

    static SupportNetworkProbes
    real(QString internetProbeHost = QString::fromLatin1(kDefaultInternetProbeHost));
};

class SupportDiagnosticsService {
public:
    explicit SupportDiagnosticsService(RustDeskEnvironmentProbe probe = RustDeskEnvironmentProbe(),
                                       SupportNetworkProbes network = SupportNetworkProbes::real())
        : _probe(std::move(probe)), _network(std::move(network)) {}

    // Strictly in order: internet, tool probe, DNS, id-server port, relay port. Blocks; never fails.
    SupportDiagnosticsSnapshot buildSnapshotNow(const SupportDeviceFacts& facts) const;
    // The same on a short-lived worker.
    QCoro::Task<SupportDiagnosticsSnapshot> buildSnapshot(const SupportDeviceFacts& facts) const;

private:
    RustDeskEnvironmentProbe _probe;
    SupportNetworkProbes _network;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

class SupportModule {
public:
    SupportModule(AppDatabase& database, SupportDiagnosticsService diagnostics,
                  SupportReadinessService readiness, RustDeskSupportAdapter adapter);
    // The module of the running register: real probes, launcher and fallback. Without `probeInternet`
    // (a register without a portal registration) the light internet probe is left out.
    static std::unique_ptr<SupportModule> defaultFactory(AppDatabase& database, bool probeInternet = true);

    QCoro::Task<VenquilSupportMode> loadSupportMode(QString deviceId);
    QCoro::Task<void> saveSupportMode(QString deviceId, VenquilSupportMode mode);
    QCoro::Task<SupportLocalDeploymentRecord> loadDeploymentRecord(QString deviceId);
    // Stores an acceptable import and answers true; false without writing otherwise.
    QCoro::Task<bool> persistValidatedSupportDeployment(QString deviceId,
                                                        ImportedSupportConfiguration configuration);
    QCoro::Task<std::optional<QDateTime>> lastSuccessfulSessionAt(QString deviceId);
    QCoro::Task<void> recordSuccessfulRemoteSession(QString deviceId);

    QCoro::Task<SupportDiagnosticsSnapshot> loadDiagnostics(SupportDeviceFacts facts);
    QCoro::Task<SupportLaunchResult> openRustDesk();
    const SupportReadinessService& readiness() const { return _readiness; }

private:
    AppDatabase& _database;
    SupportDiagnosticsService _diagnostics;
    SupportReadinessService _readiness;
    RustDeskSupportAdapter _adapter;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
