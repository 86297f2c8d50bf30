#include "core/network/diagnostics/network_diagnostics.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace network_diagnostics_test {

const QDateTime kAt = QDateTime::fromString("2026-03-01T10:00:00.250Z", Qt::ISODateWithMs);

VenquilNetworkSettings lanSettings(VenquilDeviceRole role, bool enabled) {
    VenquilNetworkSettings settings;
    settings.deviceId = QStringLiteral("kassa-2");
    settings.role = role;
    settings.networkEnabled = enabled;
    return settings;
}

TEST(HubEndpointTest, StripsEverythingButSchemeHostAndPort) {
    struct Case {
        std::optional<QString> endpoint;
        std::optional<QString> stripped;
        std::optional<QString> host;
    };
    const Case cases[] = {
        {QStringLiteral(" http://beheer:geheim@192.168.1.20:8765/hub/v1?token=abc#x "),
         QStringLiteral("http://192.168.1.20:8765"), QStringLiteral("192.168.1.20")},
        {QStringLiteral("https://kassa-1.local/hub/v1"), QStringLiteral("https://kassa-1.local"),
         QStringLiteral("kassa-1.local")},
        {QStringLiteral("//192.168.1.20:8765"), QStringLiteral("http://192.168.1.20:8765"),
         QStringLiteral("192.168.1.20")},
        {QStringLiteral("http://[::1]:8765/x"), QStringLiteral("http://[::1]:8765"), QStringLiteral("::1")},
        // No authority part: the text stays (without any user part), the host is empty.
        {QStringLiteral("localhost:8765"), QStringLiteral("localhost:8765"), QString()},
        {QStringLiteral("beheer:geheim@kassa-1:8765"), QStringLiteral("kassa-1:8765"), QString()},
        // A host is needed where an authority is written.
        {QStringLiteral("http://:8765"), std::nullopt, QString()},
        // Unreadable, blank or absent.
        {QStringLiteral("http://host:99999"), std::nullopt, std::nullopt},
        {QStringLiteral("192.168.1.20:8765"), std::nullopt, std::nullopt},
        {QStringLiteral("   "), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string name = c.endpoint.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(stripHubEndpointSecrets(c.endpoint), c.stripped) << name;
        EXPECT_EQ(hubHostFromEndpoint(c.endpoint), c.host) << name;
    }
}

TEST(NetworkDiagnosticsAssemblerTest, DerivesConnectionAndRuntimeStateWithoutARuntime) {
    const NetworkRuntimeTelemetry telemetry;
    struct Case {
        VenquilDeviceRole role;
        bool enabled;
        bool pastConnection;
        bool hubConnected;
        NetworkRuntimeState state;
        const char* mode;
    };
    const Case cases[] = {
        {VenquilDeviceRole::satellite, true, true, true, NetworkRuntimeState::satelliteConnected,
         "satellite"},
        {VenquilDeviceRole::satellite, true, false, false, NetworkRuntimeState::hubDisconnected, "satellite"},
        {VenquilDeviceRole::hub, true, false, true, NetworkRuntimeState::hubActive, "hub"},
        {VenquilDeviceRole::standalone, true, false, false, NetworkRuntimeState::hubActive, "standalone"},
        {VenquilDeviceRole::satellite, false, true, false, NetworkRuntimeState::disabled, "disabled"},
        {VenquilDeviceRole::hub, false, false, false, NetworkRuntimeState::disabled, "disabled"},
    };
    for (const Case& c : cases) {
        VenquilNetworkSettings settings = lanSettings(c.role, c.enabled);
        if (c.pastConnection)
            settings.lastHubConnectionAt = kAt;
        const NetworkDiagnosticsSnapshot s =
            NetworkDiagnosticsAssembler::assemble(nullptr, settings, telemetry);
        const std::string name = toString(c.role).toStdString() + (c.enabled ? " on" : " off");
        EXPECT_EQ(s.hubConnected, c.hubConnected) << name;
        EXPECT_EQ(s.runtimeState, c.state) << name;
        EXPECT_EQ(s.networkMode, c.mode) << name;
        EXPECT_EQ(s.note, c.enabled ? std::nullopt : std::optional(QStringLiteral("Netwerk uitgeschakeld.")))
            << name;
        EXPECT_FALSE(s.connectionStatus.has_value()) << name;
    }
}

TEST(NetworkDiagnosticsAssemblerTest, PrefersTheRuntimeAndCopiesTelemetry) {
    VenquilNetworkSettings settings = lanSettings(VenquilDeviceRole::satellite, false);
    settings.hubEndpoint = QStringLiteral("http://beheer:geheim@192.168.1.20:8765");
    settings.lastHubConnectionAt = kAt;
    settings.lastHubLatencyMs = 12;

    NetworkRuntimeFacts runtime;
    runtime.inEmergency = true;
    runtime.emergencyMessage = QStringLiteral("Hoofdkassa niet bereikbaar");
    runtime.uiStatus = NetworkUiStatus::emergencyMode;
    runtime.isHubConnected = false;

    const NetworkRuntimeTelemetry telemetry = NetworkRuntimeTelemetry().copyWith({
        .lastSseEventType = QStringLiteral("hub.ping"),
        .lastSseEventAt = kAt,
        .emergencyModeReason = QStringLiteral("oude reden"),
        .connectedDeviceCount = 3,
        .reconnectCount = 4,
        .knownHubInstanceId = QStringLiteral("inst-a"),
        .splitBrainWarning = true,
    });

    // A runtime in emergency wins even with the network switch off.
    const NetworkDiagnosticsSnapshot s = NetworkDiagnosticsAssembler::assemble(&runtime, settings, telemetry);
    EXPECT_EQ(s.runtimeState, NetworkRuntimeState::emergencyMode);
    EXPECT_FALSE(s.hubConnected);
    EXPECT_EQ(s.emergencyModeReason, "Hoofdkassa niet bereikbaar");
    // Without a connection state in the telemetry, the runtime's status names the connection.
    EXPECT_EQ(s.connectionStatus, "emergencyMode");
    // The endpoint is shown as stored; the host comes from it.
    EXPECT_EQ(s.hubEndpoint, settings.hubEndpoint);
    EXPECT_EQ(s.hubHost, "192.168.1.20");
    EXPECT_EQ(s.lastHubLatencyMs, 12);
    EXPECT_EQ(s.lastHubConnectionAt, kAt);
    EXPECT_EQ(s.lastSseEventType, "hub.ping");
    EXPECT_EQ(s.connectedDeviceCount, 3);
    EXPECT_EQ(s.reconnectCount, 4);
    EXPECT_EQ(s.knownHubInstanceId, "inst-a");
    EXPECT_EQ(s.splitBrainWarning, true);

    runtime.inEmergency = false;
    runtime.emergencyMessage.reset();
    runtime.isHubConnected = true;
    settings.networkEnabled = true;
    const NetworkDiagnosticsSnapshot connected = NetworkDiagnosticsAssembler::assemble(
        &runtime, settings, telemetry.copyWith({.connectionState = NetworkConnectionState::degraded}));
    EXPECT_EQ(connected.runtimeState, NetworkRuntimeState::satelliteConnected);
    EXPECT_EQ(connected.emergencyModeReason, "oude reden");
    EXPECT_EQ(connected.connectionStatus, "degraded");
}

TEST(LanRuntimeSupportPayloadTest, WithoutAnythingGivesDefaultsAndNulls) {
    const Json payload = buildLanRuntimeSupportPayload({});
    const Json expected = Json::parse(R"({
        "settings": {"networkEnabled": null, "deviceRole": "hub", "hubEndpoint": null, "hubProtocolVersion": null},
        "connection": {"state": "disconnected", "emergencyMode": false, "emergencyModeReason": null,
                       "uiStatus": "disabled"},
        "telemetry": {"lastHeartbeatAtUtc": null, "lastSseEventAtUtc": null, "lastSsePingAtUtc": null,
                      "lastSseEventType": null, "lastReconnectAtUtc": null, "lastReconnectReason": null,
                      "reconnectCount": 0, "sseReconnectAttempt": 0, "connectionQuality": null,
                      "connectedDeviceCount": null, "splitBrainWarning": null, "knownHubInstanceId": null,
                      "remoteHubInstanceId": null, "degradedSinceUtc": null, "emergencyModeReason": null},
        "join": {"state": "demo", "detail": null, "failureCode": null, "lastTransitionAtUtc": null,
                 "bootstrapStartedAtUtc": null, "appliedEntityCount": 0},
        "adoptedHubContext": null,
        "parity": null
    })");
    // Same members in the same order.
    EXPECT_EQ(payload.dump(), expected.dump());
}

TEST(LanRuntimeSupportPayloadTest, CarriesTheFactsWithoutEndpointSecrets) {
    LanRuntimeSupportInputs in;
    VenquilNetworkSettings settings = lanSettings(VenquilDeviceRole::satellite, true);
    settings.hubEndpoint = QStringLiteral("http://beheer:geheim@192.168.1.20:8765/hub/v1?x=1");
    in.settings = settings;
    in.uiStatus = NetworkUiStatus::degraded;
    in.runtime = NetworkRuntimeFacts{true, QStringLiteral("Noodmodus"), NetworkUiStatus::emergencyMode, false,
                                     NetworkConnectionState::emergencyMode};
    in.telemetry = NetworkRuntimeTelemetry().copyWith({.lastSseEventType = QStringLiteral("order.snapshot"),
                                                       .lastSseEventAt = kAt,
                                                       .lastHeartbeatAt = kAt.addSecs(-20),
                                                       .connectedDeviceCount = 2,
                                                       .lastSsePingAt = kAt.addSecs(-5),
                                                       .reconnectCount = 3,
                                                       .sseReconnectAttempt = 1,
                                                       .connectionQuality = QStringLiteral("fair"),
                                                       .degradedSince = kAt.addSecs(-60),
                                                       .splitBrainWarning = false});
    in.join.state = SatelliteJoinState::degraded;
    in.join.failureCode = QStringLiteral("bootstrap.resync_failed");
    // A local time goes out as UTC text.
    in.join.lastTransitionAt = kAt.toLocalTime();
    in.join.appliedEntityCount = 12;
    in.adoptedHubContext = Json{{"tenantId", "t1"}, {"locationId", "l1"}};
    in.parity = Json{{"isFullyInSync", false}};

    const Json payload = buildLanRuntimeSupportPayload(in);
    EXPECT_EQ(payload["settings"]["hubEndpoint"], "http://192.168.1.20:8765");
    EXPECT_EQ(payload.dump().find("geheim"), std::string::npos);
    EXPECT_EQ(payload["settings"]["deviceRole"], "satellite");
    EXPECT_EQ(payload["settings"]["networkEnabled"], true);
    EXPECT_EQ(payload["settings"]["hubProtocolVersion"], "1.0.0");
    EXPECT_EQ(
        payload["connection"],
        Json::parse(R"({"state": "emergencyMode", "emergencyMode": true, "emergencyModeReason": "Noodmodus",
                              "uiStatus": "degraded"})"));
    const Json& t = payload["telemetry"];
    EXPECT_EQ(t["lastSseEventAtUtc"], "2026-03-01T10:00:00.250Z");
    EXPECT_EQ(t["lastHeartbeatAtUtc"], "2026-03-01T09:59:40.250Z");
    EXPECT_EQ(t["lastSsePingAtUtc"], "2026-03-01T09:59:55.250Z");
    EXPECT_EQ(t["degradedSinceUtc"], "2026-03-01T09:59:00.250Z");
    EXPECT_EQ(t["lastSseEventType"], "order.snapshot");
    EXPECT_EQ(t["connectedDeviceCount"], 2);
    EXPECT_EQ(t["reconnectCount"], 3);
    EXPECT_EQ(t["sseReconnectAttempt"], 1);
    EXPECT_EQ(t["connectionQuality"], "fair");
    EXPECT_EQ(t["splitBrainWarning"], false);
    EXPECT_EQ(payload["join"]["state"], "degraded");
    EXPECT_EQ(payload["join"]["failureCode"], "bootstrap.resync_failed");
    EXPECT_EQ(payload["join"]["lastTransitionAtUtc"], "2026-03-01T10:00:00.250Z");
    EXPECT_EQ(payload["join"]["appliedEntityCount"], 12);
    EXPECT_EQ(payload["adoptedHubContext"], *in.adoptedHubContext);
    EXPECT_EQ(payload["parity"], *in.parity);
}

} // namespace network_diagnostics_test
