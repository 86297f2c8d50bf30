#pragma once

// The main register's operations for the other registers of its location, behind the hub server's routes
// and its receiver of their outbox events: returns on receipts of any register, gift cards, stock events,
// customers and invoices, the relay of online-order calls and the location overview. One set is made per hub
// start; the hooks keep their set alive while a request runs, so a new start or a stop never pulls a service
// from under a running request.
//
// The hooks run on the event loop. What only reads runs on the hub's read-only connections (a gift card, the
// invoices, the location overview), so a register's question never waits in front of the sale; what writes
// is a short register-database job.

#include "core/use_cases/reports/locatie_overzicht.h"
#include "services/hub/hub_sync_receiver.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <vector>

namespace venquil {

class Clock;
class IdSource;
class MasterdataDistributionService;
struct HubServerHooks;
class HubRouteContext;
struct PosShellDependencies;

struct MainRegisterOperationsOptions {
    // The master-data distribution, for customers handed back to every register; none: not handed back.
    std::function<MasterdataDistributionService*()> distribution;
    // The registers of the location as the hub knows them at a moment (this register first).
    std::function<QCoro::Task<std::vector<LokaalBekendApparaat>>(QDateTime at)> bekendeApparaten;
    const Clock* clock = nullptr; // none: the system clock
    IdSource* ids = nullptr;      // none: UUIDs
};

class MainRegisterOperations {
public:
    // Makes the services of one hub start over the register's dependencies (which must outlive the set).
    static std::shared_ptr<MainRegisterOperations> make(PosShellDependencies& dependencies,
                                                        MainRegisterOperationsOptions options);
    ~MainRegisterOperations();

    // Fills the server's operation hooks with this set; its reads go through the server's readers.
    static void install(const std::shared_ptr<MainRegisterOperations>& operations, HubRouteContext& context);
    // Empties every operation hook that `install` fills.
    static void clear(HubServerHooks& hooks);
    // The event kinds the receiver applies itself, over this set.
    static SatelliteSyncOperations syncOperations(const std::shared_ptr<MainRegisterOperations>& operations);

    struct Services;
    Services& services() { return *_services; }

private:
    MainRegisterOperations() = default;
    std::unique_ptr<Services> _services;
};

} // namespace venquil
