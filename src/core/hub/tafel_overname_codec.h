#pragma once

// The table-order snapshot: one JSON object per open table order, the same wherever it travels or is
// stored. A register pushes it after every change of an open table order; the main register keeps and
// relays it; a register that adopts the table turns it back into local orders, lines and payments.
// `TafelOvernameCodec` packs the full order into the snapshot and unpacks a received one. Ids travel
// unchanged. Synchronous; `pakUit` runs inside a register-database job.

#include "core/domain/sales/order_entries.h"
#include "core/runtime/clock.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

class AppDatabase;

// A snapshot that cannot be used: unreadable text, nesting too deep, a missing required value, a value of
// the wrong type, an unreadable time or a number out of range. Nothing of it is stored.
class TableOrderSnapshotError : public std::runtime_error {
public:
    explicit TableOrderSnapshotError(const QString& message)
        : std::runtime_error("table_order_snapshot.invalid: " + message.toStdString()) {}
};

// The keys of a snapshot's top level that the main register reads.
struct TableOrderSnapshotHeader {
    QString orderId;
    std::optional<QString> tableId;
    std::optional<QString> locationId;
    std::optional<QString> sourceDeviceId; // none: the main register's own
    std::optional<qint64> orderNumber;

    bool operator==(const TableOrderSnapshotHeader&) const = default;
};

class TafelOvernameCodec {
public:
    // A snapshot from another machine as an object. Size and depth are checked before any value is built.
    // Throws TableOrderSnapshotError.
    static Json parseSnapshotText(const QString& text);
    // "orderId" (required, not empty), "tableId", "locationId", "sourceDeviceId", "orderNumber". Throws
    // TableOrderSnapshotError for a missing order id, a wrong type or a number out of range.
    static TableOrderSnapshotHeader readHeader(const Json& snapshot);

    // {"foundation", "orderLines", "payments"} of the order, its lines and payment attempts, in the given
    // order; nothing is filtered.
    static Json pakIn(const std::vector<PaymentAttemptEntry>& payments,
                      const std::vector<OrderLineEntry>& lines, const OrderFoundationEntry& order);
    // The 14 keys of a payment attempt, all written.
    static Json betalingNaarMap(const PaymentAttemptEntry& payment);

    // Unpacks the snapshot into the register's orders, lines and payment attempts, all in one transaction.
    // False, with nothing written, when "foundation" is not an object with a text "id". A local order that
    // is cancelled or finalized is left untouched (true). A new order is created with its lines; a known
    // order loses the local lines the snapshot no longer has, gains the snapshot's lines it lacks (a line
    // deleted locally comes back), takes a snapshot line whose version is higher than its own, and takes
    // the snapshot's header. Payments are added when unknown. The snapshot's own tenant and location are
    // replaced by the given ones. Throws TableOrderSnapshotError (or the store's error) and rolls back.
    static bool pakUit(const Json& snapshot, AppDatabase& database, const QString& locationId,
                       const QString& tenantId, const Clock& clock = SystemClock::instance());

    // One order line map; throws TableOrderSnapshotError.
    static OrderLineEntry regelUitMap(const Json& map);
    // One payment map; none when it has no "id" or no "status" (a payment without a status is never taken
    // as completed; it is logged). Other absent values get their defaults, absent or unreadable times `now`.
    // Throws TableOrderSnapshotError for a value of the wrong type.
    static std::optional<PaymentAttemptEntry> betalingUitMap(const Json& map, const QDateTime& now);
};

} // namespace venquil
