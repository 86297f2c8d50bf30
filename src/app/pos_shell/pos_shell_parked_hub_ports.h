#pragma once

// How the park, resume and parked-order list of the sales screen reach the main register, made on the event
// loop with the values of that moment and called by the commands and the query on the register database
// worker:
// - on an extra register through the main register's client: each call runs on the event loop and the
//   worker waits with a time-out (a push is queued there and not waited for);
// - on the main register through its own hub state: each call is a hub database job, waited for with a
//   time-out.
// A time-out or a client that is gone counts as a main register that does not answer.

#include "core/use_cases/sales/parked/park_resume_cancel_commands.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class HubResourceLockGate;
class VenquilHubHttpClient;
struct PosShellReaders;

class PosShellParkedHubClient final : public ParkedOrderHubClient {
public:
    // 6 s of the client's own time-out plus a small margin for the hop.
    static constexpr std::chrono::milliseconds kWait{6500};

    explicit PosShellParkedHubClient(std::weak_ptr<VenquilHubHttpClient> client,
                                     std::chrono::milliseconds wait = kWait,
                                     ParkedPushSink onPushAnswered = {});

    std::vector<Json> listParkedOrders() override;
    std::optional<Json> fetchParkedOrder(const QString& orderId) override;
    std::optional<bool> deleteParkedOrder(const QString& orderId) override;
    void pushParkedOrder(const Json& payload) override;

private:
    std::weak_ptr<VenquilHubHttpClient> _client;
    std::chrono::milliseconds _wait;
    ParkedPushSink _onPushAnswered;
};

// The main register's list, read beforehand on the event loop, for the parked-order query: listing never
// holds the register database worker on a call to the main register.
class PosShellListedParkedOrders final : public ParkedOrderHubClient {
public:
    explicit PosShellListedParkedOrders(std::vector<Json> listed) : _listed(std::move(listed)) {}

    std::vector<Json> listParkedOrders() override { return _listed; }
    std::optional<Json> fetchParkedOrder(const QString&) override { return std::nullopt; }
    std::optional<bool> deleteParkedOrder(const QString&) override { return std::nullopt; }
    void pushParkedOrder(const Json&) override {}

private:
    std::vector<Json> _listed;
};

// The main register's own hub state as the park, resume and list callbacks use it; every callback of an
// absent access finds nothing.
struct PosShellParkedHubStore {
    static constexpr std::chrono::milliseconds kWait{4500};

    std::optional<HubStoreAccess> access;
    QString deviceId; // this register, the hub's own device
    std::chrono::milliseconds wait = kWait;

    HandOffParkedOrder handOff() const;
    LookupParkedPayload lookup() const;
    RemoveParkedPayload remove() const;
    IsClaimedElsewhere isClaimedElsewhere() const;
    std::function<std::vector<Json>()> list() const;
};

// What one park, resume or list uses of the main register, read from the controller's readers at that
// moment: the client on an extra register, the own hub state on the main register, neither without a LAN.
struct PosShellParkedHubPorts {
    std::shared_ptr<VenquilHubHttpClient> http; // the client below talks through it
    std::shared_ptr<PosShellParkedHubClient> client;
    PosShellParkedHubStore store;
    std::shared_ptr<HubResourceLockGate> lockGate; // keeps `claimGate` alive
    HubOrderClaimGate* claimGate = nullptr;
    TableOrderOperationContext coordination;

    // `onPushAnswered` hears the answers to the parked orders the client pushes.
    static PosShellParkedHubPorts from(const PosShellReaders& readers, const QString& deviceId,
                                       ParkedPushSink onPushAnswered = {});
};

} // namespace venquil
