#pragma once

// Rules shared by the order commands: how a refused rule becomes a command failure, the check that an order
// still takes changes, the sign of a line quantity, and the fields every new order line starts with.

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/domain/sales/order_entries.h"

#include <QString>

#include <optional>
#include <variant>

namespace venquil {

class AuditRepository;
class IdSource;
class OrderFoundationRepository;

// The failure of an order command for a refused rule: the issue's code and message, no details.
CommandError orderCommandError(const ValidationIssue& issue);

template <typename R> CommandResult<R> orderCommandFailure(const ValidationIssue& issue) {
    return CommandResult<R>::failure(orderCommandError(issue));
}

// Message of the open-order check when products or gift cards are added to an order that is not open.
inline const QString& kOrderNotOpenForArticlesMessage() {
    static const QString value =
        QStringLiteral("Deze bon is niet meer open; er kunnen geen artikelen meer bij.");
    return value;
}

// The order, or why it takes no changes.
using OpenOrderCheck = std::variant<OrderFoundationEntry, ValidationIssue>;

// Loads the order and refuses a missing, deleted or not open one; notOpenMessage names what can no longer
// be done with it.
OpenOrderCheck loadOpenOrder(OrderFoundationRepository& orders, const QString& orderId,
                             const QString& notOpenMessage);

// The quantity a line stores: |quantity| for a sale, -|quantity| for a return (never a negative zero). A
// quantity that is not a finite number, or that ends up zero, is refused.
using LineQuantityCheck = std::variant<double, ValidationIssue>;
LineQuantityCheck signedLineQuantity(double quantity, bool isReturn);

// A new top-level line of the order with the fields every new line gets: identity from the order, version
// 1, the order's source, no reason, no kitchen time, no booked stock, not a weight line, created and updated
// at the command's time. The caller fills product, type, name, quantity and the money fields.
OrderLineEntry newOrderLine(const QString& lineId, const OrderFoundationEntry& order,
                            const CommandMetadata& metadata);

// Appends an audit event of an order line ("order_line.added", "order_line.attached", ...): the line's
// identity, the command's id and device, and the snapshot.
void appendOrderLineAudit(AuditRepository& audit, IdSource& ids, const QString& eventType,
                          const CommandMetadata& metadata, const OrderLineEntry& line, Json snapshot);

// Audit snapshots leave absent values out.
void putOptionalText(Json& json, const char* key, const std::optional<QString>& value);

// round(value), halves away from zero; 0 for a value that is not finite or beyond the range of cents.
qint64 roundedCents(double value);

} // namespace venquil
