/*
 * Derives the support status from device facts, a client probe and network answers, judges whether
 * remote help can start, and builds the JSON export. assembleSupportSnapshot merges the three
 * inputs and lets support_rules fill in the derived states; evaluate turns that snapshot and a
 * mode into a list of checks plus one verdict; buildMap writes out both. Tri-states keep "not
 * determined" apart from "no" along the way. Evaluation must come before export, because buildMap
 * only copies the report it is given.
 */
#include "core/support/support_diagnostics.h"

#include "core/diagnostics/pilot_diag.h"

namespace venquil {

// These words go into the export through buildMap, so changing one changes the exported data. A
// value outside the enumerators also ends as "unknown".
QString toString(SupportTriState value) {
    switch (value) {
    case SupportTriState::yes:
        return QStringLiteral("yes");
    case SupportTriState::no:
        return QStringLiteral("no");
    case SupportTriState::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString supportTriStateDutch(SupportTriState value) {
    switch (value) {
    case SupportTriState::yes:
        return QStringLiteral("ja");
    case SupportTriState::no:
        return QStringLiteral("nee");
    case SupportTriState::unknown:
        break;
    }
    return QStringLiteral("onbekend");
}

SupportTriState supportTriStateFrom(std::optional<bool> value) {
    if (!value)
        return SupportTriState::unknown;
    return *value ? SupportTriState::yes : SupportTriState::no;
}

QString supportConfigurationSourceValueName(SupportConfigurationSource source) {
    switch (source) {
    case SupportConfigurationSource::operatorSupplied:
        return QStringLiteral("operatorSupplied");
    case SupportConfigurationSource::importedValidatedBundle:
        return QStringLiteral("importedValidatedBundle");
    case SupportConfigurationSource::none:
        break;
    }
    return QStringLiteral("none");
}

namespace {

bool supportTextNotBlank(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty();
}

} // namespace

bool SupportDeviceFacts::hasConfiguredHost() const {
    return supportTextNotBlank(idServerHost) || supportTextNotBlank(relayHost);
}

namespace support_rules {

// Evidence of either kind is enough for yes, but no takes both: the config file is known to be
// missing and no configuration source is recorded. With no hosts and no file but source
// operatorSupplied the answer stays unknown, which evaluate passes, where a no would fail the
// check and block unattended mode.
SupportTriState rustDeskConfigured(const SupportDeviceFacts& facts, SupportTriState clientConfigFilePresent) {
    if (facts.hasConfiguredHost() || clientConfigFilePresent == SupportTriState::yes)
        return SupportTriState::yes;
    if (clientConfigFilePresent == SupportTriState::no &&
        facts.configurationSource == SupportConfigurationSource::none)
        return SupportTriState::no;
    return SupportTriState::unknown;
}

// Unknown here means that the question does not apply, since no client was confirmed; a version
// text is then ignored. No means that the client is there but gave no version.
SupportTriState versionKnown(SupportTriState installed, const std::optional<QString>& version) {
    if (installed != SupportTriState::yes)
        return SupportTriState::unknown;
    return supportTextNotBlank(version) ? SupportTriState::yes : SupportTriState::no;
}

// Compares only major and minor with 1.2, using the leading run of digits and dots. "1.1.9-rc" is
// cut to "1.1.9" and read as 1 and 1, so it is older; "1.2.0" is not, nor is "2", whose missing
// minor counts as 0. Text that starts with a letter gives 0 and 0 and so counts as older.
bool isOlderThanMinimum(const QString& version) {
    const QString trimmed = version.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && (trimmed.at(end).isDigit() || trimmed.at(end) == QLatin1Char('.')))
        ++end;
    const QStringList parts = trimmed.left(end).split(QLatin1Char('.'));
    auto part = [&parts](int index) {
        if (index >= parts.size())
            return 0LL;
        bool ok = false;
        const qint64 value = parts.at(index).toLongLong(&ok, 10);
        return ok ? value : 0LL;
    };
    const qint64 major = part(0);
    const qint64 minor = part(1);
    return major < 1 || (major == 1 && minor < 2);
}

std::optional<QString> versionWarning(SupportTriState installed, const std::optional<QString>& version) {
    if (installed != SupportTriState::yes)
        return std::nullopt;
    // Must precede the age test, which dereferences the version.
    if (!supportTextNotBlank(version))
        return QStringLiteral("RustDesk-versie is onbekend; werk bij naar een ondersteunde versie.");
    if (isOlderThanMinimum(*version))
        return QStringLiteral("RustDesk lijkt verouderd; installeer een recente stabiele release.");
    return std::nullopt;
}

} // namespace support_rules

SupportDiagnosticsSnapshot assembleSupportSnapshot(const SupportDeviceFacts& facts,
                                                   const RustDeskProbeResult& probe,
                                                   const SupportNetworkAnswers& network) {
    SupportDiagnosticsSnapshot snapshot;
    snapshot.facts = facts;
    snapshot.internetHeuristic = network.internetHeuristic;
    snapshot.installed = probe.installed;
    snapshot.configured = support_rules::rustDeskConfigured(facts, probe.clientConfigFilePresent);
    snapshot.version = probe.version;
    snapshot.versionKnown = support_rules::versionKnown(probe.installed, probe.version);
    snapshot.windowsServiceRunning = probe.serviceRunning;
    // Same probe value as windowsServiceRunning; evaluate reads this field, and the export writes
    // both.
    snapshot.serviceRunning = probe.serviceRunning;
    snapshot.serverTcpReachable = network.serverTcpReachable;
    // None of the three inputs is consulted for this, so the export shows "unknown" for a snapshot
    // built here.
    snapshot.permissionsGranted = SupportTriState::unknown;
    snapshot.dnsResolved = network.dnsResolved;
    snapshot.relayTcpReachable = network.relayTcpReachable;
    snapshot.versionWarning = support_rules::versionWarning(probe.installed, probe.version);
    // Copies of values that facts also holds. The export takes hosts and mode from these copies
    // but the configuration source from facts, so a later change to one side must be made on the
    // other too.
    snapshot.idServerHost = facts.idServerHost;
    snapshot.relayHost = facts.relayHost;
    snapshot.supportMode = facts.supportMode;
    return snapshot;
}

// Returns copies in check order. An undetermined installation or configuration was added with ok
// true and therefore does not appear here.
std::vector<SupportReadinessCheck> SupportReadinessReport::failingChecks() const {
    std::vector<SupportReadinessCheck> failing;
    for (const SupportReadinessCheck& check : checks)
        if (!check.ok)
            failing.push_back(check);
    return failing;
}

// The check list and the verdict are worked out separately: a failed check does not by itself make
// the report not ready. The mode judged is the parameter, not snapshot.supportMode.
SupportReadinessReport SupportReadinessService::evaluate(VenquilSupportMode mode,
                                                         const SupportDiagnosticsSnapshot& snapshot) const {
    SupportReadinessReport report;
    // Returns before the verdict is computed, so isReady keeps the report's initial value and this
    // is the only check.
    if (mode == VenquilSupportMode::disabled) {
        report.checks.push_back({QStringLiteral("support.disabled"), false,
                                 QStringLiteral("Remote support staat uit (supportmodus disabled).")});
        return report;
    }
    // Appends in call order, which is also the order in the export. Codes are converted as
    // Latin-1, so they must stay within it.
    auto add = [&report](const char* code, bool ok, const QString& message) {
        report.checks.push_back({QString::fromLatin1(code), ok, message});
    };
    const bool idKnown = !snapshot.facts.supportId.trimmed().isEmpty();
    if (idKnown)
        add("device.id", true, QStringLiteral("Support-ID (deviceId) is bekend."));
    else
        add("device.id", false, QStringLiteral("Support-ID ontbreekt — bind/activeer dit apparaat."));

    switch (snapshot.installed) {
    case SupportTriState::no:
        add("rustdesk.missing", false, QStringLiteral("RustDesk is niet geïnstalleerd of niet gevonden."));
        break;
    // Not being able to tell is no failure: the entry informs, and the verdict below blocks only
    // on a definite no.
    case SupportTriState::unknown:
        add("rustdesk.unknown", true,
            QStringLiteral("RustDesk-installatie kon niet worden vastgesteld (onbekend)."));
        break;
    case SupportTriState::yes:
        add("rustdesk.present", true, QStringLiteral("RustDesk lijkt geïnstalleerd."));
        break;
    }
    switch (snapshot.configured) {
    case SupportTriState::yes:
        add("rustdesk.configured", true,
            QStringLiteral("RustDesk lijkt geconfigureerd (Venquil-hosts en/of lokale client-config)."));
        break;
    case SupportTriState::unknown:
        add("rustdesk.configured_unknown", true,
            QStringLiteral(
                "RustDesk-configuratie is onbekend (geen hosts in Venquil en geen lokale TOML-detectie)."));
        break;
    case SupportTriState::no:
        add("rustdesk.not_configured", false,
            QStringLiteral("RustDesk mist zichtbare id/relay-config (import of MSI/MDM deployment nodig)."));
        break;
    }
    switch (snapshot.versionKnown) {
    case SupportTriState::yes:
        add("rustdesk.version_known", true, QStringLiteral("RustDesk-versie is uitgelezen."));
        break;
    case SupportTriState::no:
        add("rustdesk.version_unknown", true,
            QStringLiteral("RustDesk-versie niet uit te lezen (aanbevolen: recente client)."));
        break;
    // Snapshots from assembleSupportSnapshot get here only when the client is not confirmed as
    // installed.
    case SupportTriState::unknown:
        add("rustdesk.version_skipped", true,
            QStringLiteral("RustDesk-versie niet van toepassing (client niet gevonden)."));
        break;
    }
    const bool onWindows = snapshot.facts.platform.toLower().contains(QLatin1String("windows"));
    const bool unattended = mode == VenquilSupportMode::alwaysAllowed;
    // Only unattended use on Windows needs the service, and there unknown fails just like no.
    if (onWindows && unattended) {
        if (snapshot.serviceRunning == SupportTriState::yes)
            add("windows.service", true, QStringLiteral("RustDesk Windows-service draait (RUNNING)."));
        else
            add("windows.service", false,
                QStringLiteral(
                    "Voor unattended Windows-ondersteuning moet de RustDesk-service actief zijn."));
    }
    // An unknown answer adds no entry at all, unlike the installation states above.
    if (snapshot.dnsResolved == SupportTriState::no)
        add("dns.id_server", false,
            QStringLiteral("DNS voor id-server host faalt — controleer ") + _defaultIdServerHost +
                QStringLiteral(" / self-hosted DNS."));
    else if (snapshot.dnsResolved == SupportTriState::yes)
        add("dns.id_server", true, QStringLiteral("DNS voor geconfigureerde host lijkt OK."));
    // The outer test asks whether there is a result, the dereference what it was; without a result
    // there is no entry.
    if (snapshot.serverTcpReachable)
        add("tcp.id_server", *snapshot.serverTcpReachable,
            *snapshot.serverTcpReachable
                ? QStringLiteral("TCP 21115 naar id-server host lijkt bereikbaar.")
                : QStringLiteral("TCP 21115 naar id-server host niet bereikbaar (firewall/host?)."));
    if (snapshot.relayTcpReachable)
        add("tcp.relay", *snapshot.relayTcpReachable,
            *snapshot.relayTcpReachable
                ? QStringLiteral("TCP 21117 relay-poort lijkt bereikbaar.")
                : QStringLiteral("TCP 21117 relay-check faalt — controleer hbbr/firewall."));
    // All three outcomes pass and the verdict ignores them, so an unreachable internet shows only
    // in the message.
    if (!snapshot.internetHeuristic)
        add("internet.probe", true, QStringLiteral("Internet niet getest."));
    else if (*snapshot.internetHeuristic)
        add("internet.probe", true, QStringLiteral("Internet lijkt bereikbaar (DNS-probe)."));
    else
        add("internet.probe", true,
            QStringLiteral("Internet lijkt niet bereikbaar (DNS-probe); remote kan falen."));

    // Outside unattended mode, a support ID and a client not known to be absent are enough. With
    // an ID, installation unknown and DNS no, the report is ready although dns.id_server failed;
    // in alwaysAllowed mode the same snapshot is not ready.
    bool ready = idKnown && snapshot.installed != SupportTriState::no;
    if (unattended) {
        if (onWindows && snapshot.serviceRunning != SupportTriState::yes)
            ready = false;
        // An empty optional does not equal false, so a port without a result does not block;
        // writing !serverTcpReachable would test for emptiness instead.
        if (snapshot.configured == SupportTriState::no || snapshot.dnsResolved == SupportTriState::no ||
            snapshot.serverTcpReachable == false || snapshot.relayTcpReachable == false)
            ready = false;
    }
    report.isReady = ready;
    return report;
}

// Clock and log entries come in as arguments, so equal arguments give equal output. Absent
// optionals are written as null and tri-states as words, so their keys are present in either case.
Json SupportDiagnosticsExport::buildMap(const Json& lanRuntime, const SupportReadinessReport& report,
                                        const SupportDiagnosticsSnapshot& snapshot, const QDateTime& nowUtc,
                                        const std::vector<PilotDiagEntry>& entries) {
    const SupportDeviceFacts& facts = snapshot.facts;
    Json map = Json::object();
    map["exportedAtUtc"] = jsonUtcTime(nowUtc);
    map["schemaVersion"] = 2;
    Json device = Json::object();
    device["supportId"] = facts.supportId;
    device["platform"] = facts.platform;
    device["appVersion"] = facts.appVersion;
    device["appBuild"] = facts.appBuild;
    map["device"] = std::move(device);
    map["supportMode"] = toString(snapshot.supportMode);
    Json hosts = Json::object();
    hosts["idServerHost"] = jsonOrNull(snapshot.idServerHost);
    hosts["relayHost"] = jsonOrNull(snapshot.relayHost);
    hosts["configurationSource"] = supportConfigurationSourceValueName(facts.configurationSource);
    map["configuredHosts"] = std::move(hosts);
    Json readiness = Json::object();
    readiness["isReady"] = report.isReady;
    Json checks = Json::array();
    for (const SupportReadinessCheck& check : report.checks) {
        Json item = Json::object();
        item["code"] = check.code;
        item["ok"] = check.ok;
        item["message"] = check.message;
        checks.push_back(std::move(item));
    }
    readiness["checks"] = std::move(checks);
    map["readiness"] = std::move(readiness);
    Json rustdesk = Json::object();
    rustdesk["installed"] = toString(snapshot.installed);
    rustdesk["configured"] = toString(snapshot.configured);
    rustdesk["version"] = jsonOrNull(snapshot.version);
    rustdesk["versionKnown"] = toString(snapshot.versionKnown);
    rustdesk["windowsServiceRunning"] = toString(snapshot.windowsServiceRunning);
    rustdesk["serviceRunning"] = toString(snapshot.serviceRunning);
    rustdesk["serverTcpReachable"] = jsonOrNull(snapshot.serverTcpReachable);
    rustdesk["permissionsGranted"] = toString(snapshot.permissionsGranted);
    rustdesk["dnsResolved"] = toString(snapshot.dnsResolved);
    rustdesk["relayTcpReachable"] = jsonOrNull(snapshot.relayTcpReachable);
    rustdesk["versionWarning"] = jsonOrNull(snapshot.versionWarning);
    map["rustdesk"] = std::move(rustdesk);
    Json network = Json::object();
    network["internetHeuristic"] = jsonOrNull(snapshot.internetHeuristic);
    map["network"] = std::move(network);
    map["lanRuntime"] = lanRuntime;
    Json pilot = Json::object();
    pilot["capacity"] = PilotDiag::kCapacity;
    // Keeps the tail when there are more entries than the capacity: with a capacity of 3 and 5
    // entries, first is 2 and count is 3. The size test is needed because the unsigned subtraction
    // would wrap to a huge number for a shorter list.
    const std::size_t first =
        entries.size() > PilotDiag::kCapacity ? entries.size() - PilotDiag::kCapacity : 0;
    pilot["count"] = entries.size() - first;
    Json lines = Json::array();
    for (std::size_t i = first; i < entries.size(); ++i)
        lines.push_back(entries[i].toMap());
    pilot["entries"] = std::move(lines);
    map["pilotDiag"] = std::move(pilot);
    Json sync = Json::object();
    sync["pendingCount"] = facts.pendingCount;
    sync["lastSuccessAtUtc"] = jsonOrNull(facts.lastSuccessAtUtc);
    sync["lastErrorSummary"] = jsonOrNull(facts.lastErrorSummary);
    map["sync"] = std::move(sync);
    return map;
}

// Reads the clock and PilotDiag at the moment of the call, so two exports of one snapshot can
// differ.
Json SupportDiagnosticsExport::buildMap(const Json& lanRuntime, const SupportReadinessReport& report,
                                        const SupportDiagnosticsSnapshot& snapshot) {
    return buildMap(lanRuntime, report, snapshot, QDateTime::currentDateTimeUtc(), PilotDiag::recent());
}

// Goes through the short overload, so it too takes the current time and entries; 2 is the indent
// width.
QString SupportDiagnosticsExport::buildJsonPretty(const Json& lanRuntime,
                                                  const SupportReadinessReport& report,
                                                  const SupportDiagnosticsSnapshot& snapshot) {
    return QString::fromStdString(buildMap(lanRuntime, report, snapshot).dump(2));
}

} // namespace venquil
