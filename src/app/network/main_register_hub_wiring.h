#pragma once

// The main register's own services wired into its LAN runtime. When the register runs the hub, the hub
// server and its state store know the LAN protocol but none of the register's business: this fills their
// hooks with the register's services (print routing, relayed printing, own parked orders, the other
// registers' sync events, the order-mode setting, the stock state and its broadcast, the relay of sale
// receipts to the cloud, the register number catch-up), and hands the runtime the Z closeout this
// register runs when its hub asks for a location-wide one.
//
// Runs on the event loop. Store hooks run on the hub database's worker: they capture only shared state,
// never this object, so a hook that fires after a new start or a stop does nothing harmful. Reads of the
// register database from a store hook wait a bounded time, so the hub worker and the register worker can
// never hold each other.
//
// Every `wire` replaces what the previous one made; `stop` ends the relay, the stock subscription and the
// catch-up timer. The runtime's hub server and store are rebuilt by every start of the runtime, so the
// owner calls `wire` again after each of them.

#include "core/runtime/owner_guard.h"
#include "core/use_cases/reports/locatie_overzicht.h"
#include "services/hub/hub_sync_receiver.h"
#include "services/network/hub_runtime/hub_network_runtime.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoroTask>
#include <QDateTime>
#include <QMetaObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class Clock;
class IdSource;
class MasterdataDistributionService;
struct CustomerEntry;
struct HubRegisteredDevice;
struct PosShellDependencies;
struct ProductAvailabilityEntry;

using Json = nlohmann::ordered_json;

// What the owner hands the runtime: the hub server's suppliers and this register's Z closeout.
struct HubRuntimeSuppliers {
    // printRoutingProvider, printRelayHandler, localParkedOrdersProvider and kassanummerToewijzer (the
    // portal's number, or the main register's own for a business without a portal).
    HubServerHooks hubHooks;
    std::function<QCoro::Task<HubCloseoutZRunResult>(QString commandId)> closeoutZRunner;
};

struct MainRegisterHubWiringOptions {
    // The register number catch-up runs once per wiring and then at this interval.
    std::chrono::milliseconds slotCatchUpInterval{std::chrono::hours(4)};
    // Asks the portal for a register number; unset: no catch-up runs.
    SatellietSlotInhaalslag::SlotRequest slotRequest;
    // The master-data distribution service, for customers spread to the other registers; none: nothing.
    std::function<MasterdataDistributionService*()> distribution;
    // None: the system clock / UUIDs.
    const Clock* clock = nullptr;
    IdSource* ids = nullptr;
};

class MainRegisterOperations;

class MainRegisterHubWiring {
public:
    static constexpr const char* kCashManagementRefusal = "Kas-tellen staat aan; deze kassa sluit apart af.";
    static constexpr const char* kCloseoutFailed = "Afsluiten mislukt";
    static constexpr const char* kStockStateEvent = "stock.availability.state";
    static constexpr const char* kLocationSettingsEvent = "location.settings.updated";

    MainRegisterHubWiring();
    explicit MainRegisterHubWiring(MainRegisterHubWiringOptions options);
    ~MainRegisterHubWiring();
    MainRegisterHubWiring(const MainRegisterHubWiring&) = delete;
    MainRegisterHubWiring& operator=(const MainRegisterHubWiring&) = delete;

    // The suppliers the runtime passes to its hub server, and the Z closeout (every role).
    static HubRuntimeSuppliers suppliersFor(PosShellDependencies& dependencies);

    // After the runtime started: in the hub role (a hub server runs) fills the store's and server's hooks,
    // subscribes to the stock deviations, starts the sale receipt relay and the register number catch-up.
    // Replaces the previous wiring; without a hub server it only ends the previous one.
    void wire(HubNetworkRuntime& runtime, PosShellDependencies& dependencies);
    // Every role: location settings from the portal are broadcast to the other registers while this
    // register runs the hub. Replaces the previous portal hooks.
    void wirePortalHooks(HubNetworkRuntime& runtime, PosShellDependencies& dependencies);
    // Disposes the relay and cancels the stock subscription, the catch-up timer and the portal hooks.
    void stop();

    // Spreads a customer to the other registers as a master-data change of this register; errors are
    // logged and swallowed. Nothing without a distribution service or before a wiring.
    QCoro::Task<void> klantNaarKassas(CustomerEntry customer);

    // The known registers at `at`: this register first (reachable), then every registered device other than
    // the hub and this register; a device marked defective counts unreachable.
    static std::vector<LokaalBekendApparaat>
    bekendeApparaten(const std::vector<HubRegisteredDevice>& registered, const QString& ownDeviceId,
                     const std::optional<QString>& ownLabel, const QDateTime& at);
    // The same over the wired hub's store; only this register without a wiring.
    QCoro::Task<std::vector<LokaalBekendApparaat>> bekendeApparaten(QDateTime at);

    // What the current wiring holds.
    bool isHubWired() const;
    bool hasSaleReceiptRelay() const;
    bool hasStockSubscription() const;
    bool hasSlotCatchUp() const;
    bool hasPortalHooks() const;
    int slotCatchUpRuns() const;

    struct State;

private:
    MainRegisterHubWiringOptions _options;
    std::shared_ptr<State> _state;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
