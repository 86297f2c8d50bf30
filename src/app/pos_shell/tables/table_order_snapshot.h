#pragma once

// The table-order snapshot a register publishes for each of its open table orders, and the two readers of
// an order's payments that the snapshot and the bill views share. The snapshot carries the full order (for
// a takeover by another register) but never a payment secret: the event-stream token and stream address
// of cloud payment references stay on this register.

#include "core/domain/sales/order_entries.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

class AppDatabase;

// What one snapshot is made of.
struct TableOrderSnapshotInput {
    OrderFoundationEntry order;
    // Every live line of the order, oldest first.
    std::vector<OrderLineEntry> lines;
    std::vector<PaymentAttemptEntry> payments;
    QString sourceDeviceId;
    QDateTime updatedAt;
    // Only on a hand-over to another register.
    std::optional<QString> overdrachtNaarDeviceId;
};

// The snapshot with its keys in their fixed order: "orderId", "tableId", "locationId", "sourceDeviceId",
// "orderNumber", "status", "totalCents", "customerName", "customerId", "ownerUserId", "paidCents",
// "tableBillNumber" (1 when none), "orderCreatedAt", "billPrintedAt" (only when printed), "updatedAt",
// "overdrachtNaarDeviceId" (only on a hand-over), "lines" (at most kMaxLines), then "foundation",
// "orderLines" and "payments" of the packed order. Absent optional values are null. The total is taken over
// every line, the paid amount over the completed payments. Pure.
Json buildTableOrderSnapshot(const TableOrderSnapshotInput& input);

// A payment reference as it may leave the register: a JSON object reference without "eventsToken" and
// "eventsStreamUrl" (at any depth); any other reference unchanged.
std::optional<QString> tableOrderSnapshotPaymentReference(const std::optional<QString>& reference);

// What a snapshot holds of its order, for comparing it with the order here: "line:" + id for every line of
// "orderLines" ("id") and of "lines" ("lineId"), "payment:" + id for every entry of "payments". Entries that
// are no object or have no text id are passed over. Pure.
QSet<QString> tableOrderSnapshotIds(const Json& snapshot);
QString tableOrderSnapshotLineKey(const QString& lineId);
QString tableOrderSnapshotPaymentKey(const QString& paymentId);

// Inside a register database job. The sum in cents of the order's completed payment attempts; 0 when they
// cannot be read.
qint64 betaaldOpOrder(AppDatabase& database, const QString& orderId);
// Inside a register database job. Every payment attempt of the order; none when they cannot be read.
std::vector<PaymentAttemptEntry> betalingenOpOrder(AppDatabase& database, const QString& orderId);

namespace table_order_snapshot {
// The snapshot's "lines" list holds at most this many lines (the packed order holds them all).
constexpr std::size_t kMaxLines = 200;
} // namespace table_order_snapshot

} // namespace venquil
