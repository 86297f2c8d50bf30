#pragma once

// Decides, before an order command changes an order or its lines, whether the acting user may; takes over
// orders that have no owner yet; and leaves an audit event for every refusal and every takeover. The
// takeover is written in the calling command's transaction and stays even when a later check fails.

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/domain/sales/order_entries.h"
#include "core/runtime/id_source.h"

#include <optional>

namespace venquil {

class AuditRepository;
class OrderFoundationRepository;

struct OrderOwnershipGateResult {
    std::optional<ValidationIssue> denial;
    OrderFoundationEntry order; // the order to continue with: as loaded, or as rewritten by a takeover
};

class OrderOwnershipGate {
public:
    // For every change of an open order and its lines.
    static OrderOwnershipGateResult prepareForMutation(AuditRepository& audit,
                                                       const CommandMetadata& metadata,
                                                       const OrderFoundationEntry& order,
                                                       OrderFoundationRepository& orders,
                                                       IdSource& ids = UuidIdSource::instance());

    // For resuming (and cancelling) a parked order: the acting user takes it over from its owner.
    static OrderOwnershipGateResult prepareForCrossUserResume(AuditRepository& audit,
                                                              const CommandMetadata& metadata,
                                                              const OrderFoundationEntry& order,
                                                              OrderFoundationRepository& orders,
                                                              IdSource& ids = UuidIdSource::instance());
};

} // namespace venquil
