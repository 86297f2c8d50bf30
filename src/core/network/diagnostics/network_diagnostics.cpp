/*
 * Turns the LAN runtime's state into two forms for support: a flat snapshot and a JSON document.
 * Both builders keep no state and read only their arguments, so the same input gives the same
 * result. A missing runtime is normal input, and each builder then falls back to the settings, the
 * telemetry or fixed values. The endpoint helpers share one reading step, then check the raw text
 * for "//", because QUrl also accepts "hub:8080" but takes "hub" as its scheme. The snapshot uses
 * them for the host, the JSON for an endpoint without its login part.
 */
#include "core/network/diagnostics/network_diagnostics.h"

#include <QUrl>

namespace venquil {

namespace network_diagnostics_detail {

// Whether the text carries an authority part: "//" right after the scheme (or at the start without one).
bool hasAuthorityPart(const QString& text) {
    qsizetype index = 0;
    if (!text.isEmpty() && text.at(0).isLetter() && text.at(0).unicode() < 128) {
        qsizetype i = 1;
        while (i < text.size()) {
            const QChar c = text.at(i);
            // The check against 128 keeps non-ASCII letters out, which isLetterOrNumber alone
            // would accept; a URL scheme is ASCII only.
            const bool schemeChar = c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('+') ||
                                                          c == QLatin1Char('-') || c == QLatin1Char('.'));
            if (!schemeChar)
                break;
            ++i;
        }
        if (i < text.size() && text.at(i) == QLatin1Char(':'))
            index = i + 1;
    }
    return text.mid(index, 2) == QLatin1String("//");
}

// Absent, blank and unparsable endpoints all end as nothing here. A value therefore also tells the
// callers that the optional is set, which is why they dereference endpoint without testing it
// again.
std::optional<QUrl> readEndpoint(const std::optional<QString>& endpoint) {
    if (!endpoint)
        return std::nullopt;
    const QString trimmed = endpoint->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace network_diagnostics_detail

std::optional<QString> hubHostFromEndpoint(const std::optional<QString>& endpoint) {
    using namespace network_diagnostics_detail;
    const std::optional<QUrl> url = readEndpoint(endpoint);
    if (!url)
        return std::nullopt;
    // QUrl finds no host in "hub:8080", so the empty text marks an endpoint that is filled in but
    // names no host in URL form, as distinct from nothing at all.
    if (!hasAuthorityPart(endpoint->trimmed()))
        return QString();
    return url->host();
}

std::optional<QString> stripHubEndpointSecrets(const std::optional<QString>& endpoint) {
    using namespace network_diagnostics_detail;
    const std::optional<QUrl> url = readEndpoint(endpoint);
    if (!url)
        return std::nullopt;
    const QString trimmed = endpoint->trimmed();
    if (!hasAuthorityPart(trimmed)) {
        // A bare "user:pw@host:port" reads as a scheme and a path; drop the user part all the same.
        const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
        // The last "@" is the cut, so a password that holds one goes too: "u:p@x@hub:80" gives
        // "hub:80".
        return at < 0 ? trimmed : trimmed.mid(at + 1);
    }
    const QString host = url->host();
    if (host.isEmpty())
        return std::nullopt;
    const QString scheme = url->scheme().isEmpty() ? QStringLiteral("http") : url->scheme();
    // QUrl::host gives an IPv6 address without its brackets. They have to come back, or the
    // address's own colons would run into the port: "fe80::1" with port 8080 must read
    // "[fe80::1]:8080".
    const QString hostPart = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    QString stripped = scheme + QStringLiteral("://") + hostPart;
    // QUrl gives -1 when the text names no port; nothing is added then, not even the scheme's
    // default port.
    if (url->port() >= 0)
        stripped += QLatin1Char(':') + QString::number(url->port());
    return stripped;
}

// Fills the snapshot in one pass. hubConnected must be set before the runtime state is chosen,
// because the last two branches of that choice read it.
NetworkDiagnosticsSnapshot NetworkDiagnosticsAssembler::assemble(const NetworkRuntimeFacts* runtime,
                                                                 const VenquilNetworkSettings& settings,
                                                                 const NetworkRuntimeTelemetry& telemetry) {
    NetworkDiagnosticsSnapshot s;
    s.role = settings.role;
    s.networkEnabled = settings.networkEnabled;
    s.protocolVersion = settings.hubProtocolVersion;
    s.networkMode = settings.networkEnabled ? toString(settings.role) : QStringLiteral("disabled");
    if (runtime) {
        s.hubConnected = runtime->isHubConnected;
    } else {
        // Without a runtime the answer is inferred from the settings: a hub with the network on
        // counts as connected to itself, while another role counts as connected once any earlier
        // hub connection is on record, however old.
        s.hubConnected = settings.networkEnabled && (settings.role == VenquilDeviceRole::hub ||
                                                     settings.lastHubConnectionAt.has_value());
    }

    // The order decides. An emergency wins even with the network off, and "disabled" comes before
    // the role. A standalone register shares hubActive with the hub, so only a remaining role can
    // end as satelliteConnected or hubDisconnected.
    if (runtime && runtime->inEmergency)
        s.runtimeState = NetworkRuntimeState::emergencyMode;
    else if (!settings.networkEnabled)
        s.runtimeState = NetworkRuntimeState::disabled;
    else if (settings.role == VenquilDeviceRole::hub || settings.role == VenquilDeviceRole::standalone)
        s.runtimeState = NetworkRuntimeState::hubActive;
    else if (s.hubConnected)
        s.runtimeState = NetworkRuntimeState::satelliteConnected;
    else
        s.runtimeState = NetworkRuntimeState::hubDisconnected;

    s.hubEndpoint = settings.hubEndpoint;
    s.lastHubConnectionAt = settings.lastHubConnectionAt;
    s.lastHeartbeatAt = telemetry.lastHeartbeatAt;
    s.connectedDeviceCount = telemetry.connectedDeviceCount;
    s.hubHost = hubHostFromEndpoint(settings.hubEndpoint);
    s.lastHubLatencyMs = settings.lastHubLatencyMs;
    if (!settings.networkEnabled)
        s.note = QStringLiteral("Netwerk uitgeschakeld.");
    s.lastSseEventType = telemetry.lastSseEventType;
    s.lastSseEventAt = telemetry.lastSseEventAt;
    s.lastReconnectReason = telemetry.lastReconnectReason;
    s.lastReconnectAt = telemetry.lastReconnectAt;
    // The live runtime's message goes before the one in telemetry, which fills in when there is no
    // runtime or it carries no message.
    s.emergencyModeReason =
        runtime && runtime->emergencyMessage ? runtime->emergencyMessage : telemetry.emergencyModeReason;
    // The telemetry's connection state wins over the runtime's UI status. The two come from
    // different enums, so the text may be a name from either; with neither source it stays unset.
    if (telemetry.connectionState)
        s.connectionStatus = networkConnectionStateName(*telemetry.connectionState);
    else if (runtime)
        s.connectionStatus = networkUiStatusName(runtime->uiStatus);
    s.reconnectCount = telemetry.reconnectCount;
    s.sseReconnectAttempt = telemetry.sseReconnectAttempt;
    s.connectionQuality = telemetry.connectionQuality;
    s.lastSsePingAt = telemetry.lastSsePingAt;
    s.knownHubInstanceId = telemetry.knownHubInstanceId;
    s.remoteHubInstanceId = telemetry.remoteHubInstanceId;
    s.splitBrainWarning = telemetry.splitBrainWarning;
    s.degradedSince = telemetry.degradedSince;
    return s;
}

// Sets the same keys whether or not a field has a value, so a reader can tell an empty field from
// an unknown one. The "Utc" suffix relies on the record holding UTC times; nothing is converted
// here. The two counters are plain integers and need no null form.
Json telemetryToSupportMap(const NetworkRuntimeTelemetry& t) {
    Json map = Json::object();
    map["lastHeartbeatAtUtc"] = jsonOrNull(t.lastHeartbeatAt);
    map["lastSseEventAtUtc"] = jsonOrNull(t.lastSseEventAt);
    map["lastSsePingAtUtc"] = jsonOrNull(t.lastSsePingAt);
    map["lastSseEventType"] = jsonOrNull(t.lastSseEventType);
    map["lastReconnectAtUtc"] = jsonOrNull(t.lastReconnectAt);
    map["lastReconnectReason"] = jsonOrNull(t.lastReconnectReason);
    map["reconnectCount"] = t.reconnectCount;
    map["sseReconnectAttempt"] = t.sseReconnectAttempt;
    map["connectionQuality"] = jsonOrNull(t.connectionQuality);
    map["connectedDeviceCount"] = jsonOrNull(t.connectedDeviceCount);
    map["splitBrainWarning"] = jsonOrNull(t.splitBrainWarning);
    map["knownHubInstanceId"] = jsonOrNull(t.knownHubInstanceId);
    map["remoteHubInstanceId"] = jsonOrNull(t.remoteHubInstanceId);
    map["degradedSinceUtc"] = jsonOrNull(t.degradedSince);
    map["emergencyModeReason"] = jsonOrNull(t.emergencyModeReason);
    return map;
}

// Builds each section as its own object and moves it into the payload. An absent input changes the
// values, not the set of keys.
Json buildLanRuntimeSupportPayload(const LanRuntimeSupportInputs& in) {
    Json payload = Json::object();

    Json settings = Json::object();
    if (in.settings) {
        settings["networkEnabled"] = in.settings->networkEnabled;
        settings["deviceRole"] = toString(in.settings->role);
        settings["hubEndpoint"] = jsonOrNull(stripHubEndpointSecrets(in.settings->hubEndpoint));
        settings["hubProtocolVersion"] = in.settings->hubProtocolVersion;
    } else {
        // With no settings the keys stay and hold null, except the role, which reads "hub", the
        // same default as in NetworkDiagnosticsSnapshot.
        settings["networkEnabled"] = nullptr;
        settings["deviceRole"] = "hub";
        settings["hubEndpoint"] = nullptr;
        settings["hubProtocolVersion"] = nullptr;
    }
    payload["settings"] = std::move(settings);

    Json connection = Json::object();
    connection["state"] =
        in.runtime ? networkConnectionStateName(in.runtime->connectionState) : QStringLiteral("disconnected");
    connection["emergencyMode"] = in.runtime ? in.runtime->inEmergency : false;
    // Only the runtime's own message counts here, unlike in the snapshot. The telemetry's reason
    // is exported separately under "telemetry", so the two can differ.
    connection["emergencyModeReason"] = jsonOrNull(in.runtime ? in.runtime->emergencyMessage : std::nullopt);
    // Comes from the inputs, not from the runtime's facts, so there is a status to show without a
    // runtime too.
    connection["uiStatus"] = networkUiStatusName(in.uiStatus);
    payload["connection"] = std::move(connection);

    payload["telemetry"] = telemetryToSupportMap(in.telemetry);

    Json join = Json::object();
    join["state"] = satelliteJoinStateName(in.join.state);
    join["detail"] = jsonOrNull(in.join.detail);
    join["failureCode"] = jsonOrNull(in.join.failureCode);
    join["lastTransitionAtUtc"] = jsonOrNull(in.join.lastTransitionAt);
    join["bootstrapStartedAtUtc"] = jsonOrNull(in.join.bootstrapStartedAt);
    join["appliedEntityCount"] = in.join.appliedEntityCount;
    payload["join"] = std::move(join);

    // Both arms of the conditional must have the type Json, hence the explicit Json(nullptr) for
    // an absent value.
    payload["adoptedHubContext"] = in.adoptedHubContext ? *in.adoptedHubContext : Json(nullptr);
    payload["parity"] = in.parity ? *in.parity : Json(nullptr);
    return payload;
}

} // namespace venquil
