#pragma once

// The main register's claims on tables and orders, as the table commands use them. On the main register the
// claims live in its own hub state; on a satellite they are requests to the main register. The
// implementation marshals each call to the event loop and waits there with a time-out.

#include "core/commands/command_result.h"

#include <QString>

#include <optional>

namespace venquil {

class HubResourceLockGate {
public:
    virtual ~HubResourceLockGate() = default;
    // None when the claim on the table ("table:" + id) is granted; else the refusal:
    // "network.hub_unavailable" ("Hoofdkassa niet bereikbaar") without a connection, or
    // "network.locked_by_other_device", "network.hub_rejected" or "network.lock_conflict".
    virtual std::optional<ValidationIssue> acquireTable(const std::optional<QString>& actorUserId,
                                                        const QString& tableId) = 0;
    // Gives up the table claim. May throw on transport errors.
    virtual void releaseTable(const QString& tableId) = 0;
    // Gives up the order claim. May throw on transport errors.
    virtual void releaseOrder(const QString& orderId) = 0;
};

} // namespace venquil
