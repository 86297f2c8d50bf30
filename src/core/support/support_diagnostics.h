#pragma once

// Remote-support readiness: the device facts, the snapshot of the remote-support tool and network probes,
// the pure rules over them (configured, version known, version warning), the readiness checks and the
// diagnostics export. Pure; the probes themselves run in services/support.

#include "core/json/qt_json.h"
#include "core/repositories/device/support_module_preferences_repository.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

struct PilotDiagEntry;

enum class SupportTriState { yes, no, unknown };

// "yes", "no", "unknown".
QString toString(SupportTriState value);
// "ja", "nee", "onbekend".
QString supportTriStateDutch(SupportTriState value);
SupportTriState supportTriStateFrom(std::optional<bool> value);
// "none", "operatorSupplied", "importedValidatedBundle".
QString supportConfigurationSourceValueName(SupportConfigurationSource source);

// What the remote-support tool probe found.
struct RustDeskProbeResult {
    SupportTriState installed = SupportTriState::unknown;
    std::optional<QString> version;
    SupportTriState serviceRunning = SupportTriState::unknown;
    SupportTriState clientConfigFilePresent = SupportTriState::unknown;

    static RustDeskProbeResult allUnknown() { return {}; }
    bool operator==(const RustDeskProbeResult&) const = default;
};

struct SupportDeviceFacts {
    QString supportId;
    QString platform;
    QString appVersion;
    QString appBuild;
    qint64 pendingCount = 0;
    std::optional<QDateTime> lastSuccessAtUtc;
    std::optional<QString> lastErrorSummary;
    VenquilSupportMode supportMode = VenquilSupportMode::onDemand;
    std::optional<QString> idServerHost;
    std::optional<QString> relayHost;
    SupportConfigurationSource configurationSource = SupportConfigurationSource::none;

    bool hasConfiguredHost() const;
    bool operator==(const SupportDeviceFacts&) const = default;
};

struct SupportDiagnosticsSnapshot {
    SupportDeviceFacts facts;
    std::optional<bool> internetHeuristic;
    SupportTriState installed = SupportTriState::unknown;
    SupportTriState configured = SupportTriState::unknown;
    std::optional<QString> version;
    SupportTriState versionKnown = SupportTriState::unknown;
    SupportTriState windowsServiceRunning = SupportTriState::unknown;
    SupportTriState serviceRunning = SupportTriState::unknown;
    std::optional<bool> serverTcpReachable;
    SupportTriState permissionsGranted = SupportTriState::unknown;
    SupportTriState dnsResolved = SupportTriState::unknown;
    std::optional<bool> relayTcpReachable;
    std::optional<QString> versionWarning;
    std::optional<QString> idServerHost;
    std::optional<QString> relayHost;
    VenquilSupportMode supportMode = VenquilSupportMode::onDemand;

    bool operator==(const SupportDiagnosticsSnapshot&) const = default;
};

// The snapshot rules, each on its own so that tests reach them.
namespace support_rules {
SupportTriState rustDeskConfigured(const SupportDeviceFacts& facts, SupportTriState clientConfigFilePresent);
SupportTriState versionKnown(SupportTriState installed, const std::optional<QString>& version);
// Numeric prefix of the version, major.minor.patch, missing parts 0; older than 1.2.0.
bool isOlderThanMinimum(const QString& version);
std::optional<QString> versionWarning(SupportTriState installed, const std::optional<QString>& version);
} // namespace support_rules

// The network answers the snapshot takes from its probes, in the order they ran.
struct SupportNetworkAnswers {
    std::optional<bool> internetHeuristic;
    SupportTriState dnsResolved = SupportTriState::unknown;
    std::optional<bool> serverTcpReachable;
    std::optional<bool> relayTcpReachable;
};

// The snapshot assembled from the facts, the tool probe and the network answers.
SupportDiagnosticsSnapshot assembleSupportSnapshot(const SupportDeviceFacts& facts,
                                                   const RustDeskProbeResult& probe,
                                                   const SupportNetworkAnswers& network);

struct SupportReadinessCheck {
    QString code;
    bool ok = false;
    QString message;
    bool operator==(const SupportReadinessCheck&) const = default;
};

struct SupportReadinessReport {
    bool isReady = false;
    std::vector<SupportReadinessCheck> checks;

    std::vector<SupportReadinessCheck> failingChecks() const;
};

class SupportReadinessService {
public:
    // `defaultIdServerHost` is named in the failing DNS check.
    explicit SupportReadinessService(QString defaultIdServerHost = QString::fromLatin1(kDefaultIdServerHost))
        : _defaultIdServerHost(std::move(defaultIdServerHost)) {}

    static constexpr const char* kDefaultIdServerHost = "rs-ny.rustdesk.com";

    SupportReadinessReport evaluate(VenquilSupportMode mode,
                                    const SupportDiagnosticsSnapshot& snapshot) const;

private:
    QString _defaultIdServerHost;
};

class SupportDiagnosticsExport {
public:
    // `entries` are the diagnostic log lines now in the buffer, oldest first.
    static Json buildMap(const Json& lanRuntime, const SupportReadinessReport& report,
                         const SupportDiagnosticsSnapshot& snapshot, const QDateTime& nowUtc,
                         const std::vector<PilotDiagEntry>& entries);
    // The same with the current time and the process's diagnostic buffer.
    static Json buildMap(const Json& lanRuntime, const SupportReadinessReport& report,
                         const SupportDiagnosticsSnapshot& snapshot);
    // Indented by two blanks per level.
    static QString buildJsonPretty(const Json& lanRuntime, const SupportReadinessReport& report,
                                   const SupportDiagnosticsSnapshot& snapshot);
};

} // namespace venquil
