#pragma once

// What the parked-order read model and the park / resume commands need of the main register. Core declares
// these ports; the hub client of a satellite and the main register's own hub state implement them (a call
// that answers marshals to the event loop and waits with a time-out, so a slow main register never blocks
// the screen).

#include "core/commands/command_result.h"
#include "core/json/qt_json.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

// Whether table and order claims go through the main register.
enum class SharedOrderCoordinationMode { localOnly, hubValidated };

// The coordination context of a table or park / resume command.
struct TableOrderOperationContext {
    SharedOrderCoordinationMode mode = SharedOrderCoordinationMode::localOnly;

    bool operator==(const TableOrderOperationContext&) const = default;
};

// What the main register answered to a parked order it was sent.
struct ParkedPushAnswer {
    enum class Outcome {
        accepted, // it holds the bill
        refused, // it keeps it out ("reason": "device_full", "full", "too_large", "too_deep", "not_owner", …)
        finalized,  // the bill was paid elsewhere: it is no parked bill any more
        unanswered, // no answer (or a failure of the main register itself): try again later
    };
    Outcome outcome = Outcome::unanswered;
    QString reason;

    bool operator==(const ParkedPushAnswer&) const = default;
};

// Why a bill is not at the main register, for the operator: "geen ruimte meer", "niet bereikbaar", ….
QString parkedPushReasonText(const ParkedPushAnswer& answer);
// The reason of a bill noted before the main register answered.
QString parkedPushNotSentText();

// Hears, on the event loop, what the main register answered to a parked order pushed after a park.
using ParkedPushSink = std::function<void(const QString& orderId, const ParkedPushAnswer& answer)>;

// The parked-order routes of the main register, as a satellite's client reaches them.
class ParkedOrderHubClient {
public:
    virtual ~ParkedOrderHubClient() = default;
    // Every parked-order payload the main register lists; an empty list when it does not answer.
    virtual std::vector<Json> listParkedOrders() = 0;
    // The payload of one parked order; none on any other answer than 200 or on an error.
    virtual std::optional<Json> fetchParkedOrder(const QString& orderId) = 0;
    // Removes a parked order at the main register: whether it still held it; none when it did not answer.
    virtual std::optional<bool> deleteParkedOrder(const QString& orderId) = 0;
    // Sends a parked order to the main register without waiting for it: the implementation queues the
    // push on the event loop and returns at once (a park never waits on the main register).
    virtual void pushParkedOrder(const Json& payload) = 0;
};

// The main register's claim on an order.
class HubOrderClaimGate {
public:
    virtual ~HubOrderClaimGate() = default;
    // None when the claim is granted, else the refusal ("network.locked_by_other_device",
    // "network.hub_rejected", "network.lock_conflict" or "network.hub_unavailable").
    virtual std::optional<ValidationIssue> acquireOrder(const std::optional<QString>& actorUserId,
                                                        const QString& orderId) = 0;
    virtual void releaseOrder(const QString& orderId) = 0;
};

} // namespace venquil
