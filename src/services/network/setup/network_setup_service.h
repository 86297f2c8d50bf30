#pragma once

// The actions with which an operator sets up the LAN of a location: scan for main registers, test an
// address typed by hand, pair this register with a main register (with the code shown there, or without a
// code while the main register's manager keeps a pairing window open), build the settings for a register
// that becomes the main register, disconnect a registered device, and record a request to promote this
// register. It stores no settings itself: the records it builds go to the LAN runtime holder, which stores
// and applies them. Every action that talks to a main register at an address of its own uses a short-lived
// client for that address, closed when the action ends, whatever the outcome.

#include "core/commands/command_metadata.h"
#include "core/network/lan_addresses.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/network/joined_business.h"
#include "core/use_cases/network/venquil_network_settings.h"
#include "services/hub/lan_hub_discovery.h"
#include "services/network/hub_client/venquil_hub_http_client.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;

// The outcome of testing an address: `ok`, or an operator text in `error`.
struct HubEndpointTestResult {
    std::optional<QString> error;
    bool ok = false;

    bool operator==(const HubEndpointTestResult&) const = default;
};

// The outcome of pairing: on success no `error` and the `settings` to apply (with the register number
// the main register assigned, when it gave one); on refusal only `error`.
struct SatellitePairResult {
    std::optional<QString> error;
    std::optional<int> kassanummer;
    std::optional<VenquilNetworkSettings> settings;
    // The main register's business when it is not this register's own: a fresh register takes it before it
    // joins (`HubNetworkRuntimeNotifier::adoptBusiness`).
    std::optional<JoinedBusiness> business;
    // The main register's reason of a refusal ("pairing_window_closed", ...), when it gave one.
    std::optional<QString> refusalCode;
};

struct NetworkSetupServiceOptions {
    QString tenantId;
    QString locationId;
    QString deviceId;
    // This register's display label at the time of the call; none or blank: "Kassa " and the id's end.
    std::function<std::optional<QString>()> deviceLabel;
    // The hosts the scan probes (production: lanHubProbeAddresses(systemLanInterfaces())).
    HubProbeAddressSource probeAddresses;
    HubLanDiscovery::Options discovery;
    std::chrono::milliseconds perHostTimeout = HubLanDiscovery::kDefaultPerHostTimeout;
    // This machine's interfaces, for the address a new main register announces.
    LanInterfaceSource interfaces;
    // Template of every short-lived client: the device secret's getter and store (a granted pairing
    // stores the secret the main register hands out), and a time-out override for tests.
    VenquilHubHttpClientOptions client;
    // Defaults: the system clock and UUIDs.
    const Clock* clock = nullptr;
    IdSource* ids = nullptr;
};

class NetworkSetupService {
public:
    static constexpr quint16 kHubPort = 8765;

    // `database` (the register database, for the audit trail) must outlive the service. Keep the service
    // alive while its actions run.
    NetworkSetupService(AppDatabase& database, NetworkSetupServiceOptions options);
    ~NetworkSetupService();
    NetworkSetupService(const NetworkSetupService&) = delete;
    NetworkSetupService& operator=(const NetworkSetupService&) = delete;

    // Every main register that answered the scan, without this register itself and each hub once.
    QCoro::Task<std::vector<HubDiscoverResult>> discoverHubsOnLan();
    // In scan order: drops results whose hub device id is this register's; keeps the first result per hub
    // device id (per base address when the id is empty).
    static std::vector<HubDiscoverResult>
    filterGevondenHoofdkassas(const std::vector<HubDiscoverResult>& found, const QString& ownDeviceId);

    // Asks the address's health: not reachable gives "Hoofdkassa niet bereikbaar", a missing or
    // incompatible protocol version the mismatch text.
    QCoro::Task<HubEndpointTestResult> testHubEndpoint(QString baseUrl);
    // Trimmed; "http://" in front when it does not begin with "http"; ":8765" after the host when no
    // port was given. User information and a fragment are dropped.
    static QString normalizeManualHubBaseUrl(const QString& text);

    // Pairs without a code; the main register grants it only while its pairing window is open.
    QCoro::Task<SatellitePairResult> connectSatelliteAuto(HubDiscoverResult found);
    // Pairs with the six-digit code shown on the main register. For an address typed by hand pass
    // {normalizeManualHubBaseUrl(text)} with an empty hub device id; it is then learnt from the main
    // register once paired.
    QCoro::Task<SatellitePairResult> connectSatelliteWithCode(HubDiscoverResult found, QString code);

    // Settings that make this register the main register at its own LAN address on port 8765.
    VenquilNetworkSettings settingsForNewHub() const;

    // Asks the main register, through the running runtime's client, to disconnect a device on behalf of
    // a manager (the main register checks the manager's PIN and right), and tells what it answered.
    static QCoro::Task<HubDeviceDisconnectOutcome> disconnectRegisteredDevice(VenquilHubHttpClient& client,
                                                                              QString deviceId,
                                                                              QString managerUserId,
                                                                              QString managerPin);

    // Appends the audit event "network.promote_to_hub.requested"; the role does not change. A failed
    // write reaches the caller.
    QCoro::Task<void> recordPromoteToHubRequested(std::optional<QString> actorUserId,
                                                  CommandMetadata metadata);

private:
    QCoro::Task<SatellitePairResult> pair(HubDiscoverResult found, std::optional<QString> code);
    std::unique_ptr<VenquilHubHttpClient> makeClient(const QString& baseUrl) const;
    QString pairingLabel() const;

    AppDatabase& _database;
    NetworkSetupServiceOptions _options;
    std::shared_ptr<HubLanDiscovery> _discovery;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
