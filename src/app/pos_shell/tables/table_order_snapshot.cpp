/*
 * Builds the JSON snapshot of a table order and reads back which lines and payments such a
 * snapshot contains. The builder first drops deleted lines and cleans the payment references, then
 * writes the summary fields and finally merges in the packed order, so the packed part is made
 * from the already filtered data. The id reader turns a snapshot into a set of prefixed keys that
 * can be compared with keys made by the same two key functions. The two payment readers at the end
 * query the database and answer with an empty result when that fails.
 */
#include "app/pos_shell/tables/table_order_snapshot.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/tafel_overname_codec.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace table_order_snapshot_detail {

// The keys under which a cloud payment keeps the access to its event stream.
constexpr const char* kSecretReferenceKeys[] = {"eventsToken", "eventsStreamUrl"};

// Drops the secret keys from the object and from every object below it; true when one was dropped.
bool stripSecretReferenceKeys(Json& value) {
    // In each `||` below the erase or the recursive call stands on the left, so it runs even when
    // something was dropped before. With the operands swapped, short-circuiting would stop the
    // removal after the first hit.
    bool stripped = false;
    if (value.is_object()) {
        for (const char* key : kSecretReferenceKeys)
            stripped = value.erase(key) > 0 || stripped;
        for (auto& [key, child] : value.items())
            stripped = stripSecretReferenceKeys(child) || stripped;
    } else if (value.is_array()) {
        for (Json& child : value)
            stripped = stripSecretReferenceKeys(child) || stripped;
    }
    return stripped;
}

// One entry of the short "lines" list. Optional fields are written as null rather than left out,
// so each entry has the same keys.
Json snapshotLineMap(const OrderLineEntry& line) {
    Json map = Json::object();
    map["lineId"] = line.id;
    map["productId"] = jsonOrNull(line.productId);
    map["productName"] = line.name;
    map["lineType"] = line.lineType;
    map["quantity"] = line.quantity;
    map["unitPriceCents"] = line.unitPriceCents;
    map["totalCents"] = line.totalCents;
    map["parentLineId"] = jsonOrNull(line.parentOrderLineId);
    map["taxRateId"] = jsonOrNull(line.taxRateId);
    map["taxRatePercentBasisPoints"] = jsonOrNull(line.taxRatePercentBasisPoints);
    map["revenueGroupId"] = jsonOrNull(line.revenueGroupId);
    return map;
}

} // namespace table_order_snapshot_detail

std::optional<QString> tableOrderSnapshotPaymentReference(const std::optional<QString>& reference) {
    using namespace table_order_snapshot_detail;
    if (!reference)
        return reference;
    // With exceptions switched off, text that is not JSON gives a discarded value, which is no
    // object and therefore falls into the unchanged case below.
    Json parsed = Json::parse(reference->toStdString(), nullptr, false);
    // The original text is returned when nothing was dropped, so a reference is rewritten, with
    // possibly different spacing, only if a key was really removed.
    if (!parsed.is_object() || !stripSecretReferenceKeys(parsed))
        return reference;
    return QString::fromStdString(parsed.dump());
}

Json buildTableOrderSnapshot(const TableOrderSnapshotInput& input) {
    using namespace table_order_snapshot_detail;
    const OrderFoundationEntry& order = input.order;
    // Total, short list and packed order all work from this filtered copy, so a line with
    // deletedAt set appears in none of them.
    std::vector<OrderLineEntry> live;
    for (const OrderLineEntry& line : input.lines)
        if (!line.deletedAt)
            live.push_back(line);
    // A copy, because the references are rewritten in the loop while the input stays as it was.
    std::vector<PaymentAttemptEntry> payments = input.payments;
    qint64 paidCents = 0;
    for (PaymentAttemptEntry& payment : payments) {
        if (payment.status == QLatin1String("completed"))
            paidCents += payment.amountCents;
        // This must happen before pakIn receives the payments, since the packed order carries them
        // along. It is done for payments of every status, while only completed ones add to the
        // paid amount.
        payment.externalReference = tableOrderSnapshotPaymentReference(payment.externalReference);
    }

    Json snapshot = Json::object();
    snapshot["orderId"] = order.id;
    snapshot["tableId"] = jsonOrNull(order.tableId);
    snapshot["locationId"] = order.locationId;
    snapshot["sourceDeviceId"] = input.sourceDeviceId;
    snapshot["orderNumber"] = jsonOrNull(order.orderNumber);
    snapshot["status"] = order.status;
    // Calculated from all live lines, not from the capped list: with 250 lines "lines" holds 200
    // entries, but the total covers 250.
    snapshot["totalCents"] = OrderTotalsCalculator::instance().calculate(live).totalCents;
    snapshot["customerName"] = jsonOrNull(order.customerName);
    snapshot["customerId"] = jsonOrNull(order.customerId);
    snapshot["ownerUserId"] = jsonOrNull(order.ownerUserId);
    snapshot["paidCents"] = paidCents;
    snapshot["tableBillNumber"] = order.tableBillNumber.value_or(1);
    snapshot["orderCreatedAt"] = jsonUtcTime(order.createdAt);
    if (order.billPrintedAt)
        snapshot["billPrintedAt"] = jsonUtcTime(*order.billPrintedAt);
    snapshot["updatedAt"] = jsonUtcTime(input.updatedAt);
    if (input.overdrachtNaarDeviceId)
        snapshot["overdrachtNaarDeviceId"] = *input.overdrachtNaarDeviceId;
    Json lines = Json::array();
    for (std::size_t i = 0; i < live.size() && i < table_order_snapshot::kMaxLines; ++i)
        lines.push_back(snapshotLineMap(live[i]));
    snapshot["lines"] = std::move(lines);
    // Merged last: the ordered JSON type appends new keys behind the existing ones in the order
    // they come, and a key that is already present would get the packed value.
    Json packed = TafelOvernameCodec::pakIn(payments, live, order);
    for (auto& [key, value] : packed.items())
        snapshot[key] = std::move(value);
    return snapshot;
}

QString tableOrderSnapshotLineKey(const QString& lineId) {
    return QStringLiteral("line:") + lineId;
}

QString tableOrderSnapshotPaymentKey(const QString& paymentId) {
    return QStringLiteral("payment:") + paymentId;
}

// Line ids from both lists share the "line:" prefix, so a line present in "orderLines" and "lines"
// yields one key. The different payment prefix keeps a payment and a line with equal ids apart.
QSet<QString> tableOrderSnapshotIds(const Json& snapshot) {
    QSet<QString> ids;
    if (!snapshot.is_object())
        return ids;
    // A missing list or one of another type adds nothing and does not stop the other lists from
    // being read.
    const auto collect = [&](const char* listKey, const char* idKey, QString (*key)(const QString&)) {
        const auto list = snapshot.find(listKey);
        if (list == snapshot.end() || !list->is_array())
            return;
        for (const Json& entry : *list) {
            if (!entry.is_object())
                continue;
            const auto id = entry.find(idKey);
            if (id != entry.end() && id->is_string() && !id->get<std::string>().empty())
                ids.insert(key(QString::fromStdString(id->get<std::string>())));
        }
    };
    collect("orderLines", "id", &tableOrderSnapshotLineKey);
    collect("lines", "lineId", &tableOrderSnapshotLineKey);
    collect("payments", "id", &tableOrderSnapshotPaymentKey);
    return ids;
}

// A failed read is logged and not thrown on, so a caller cannot tell a result of 0 after an error
// from an order without completed payments.
qint64 betaaldOpOrder(AppDatabase& database, const QString& orderId) {
    try {
        qint64 paid = 0;
        for (const PaymentAttemptEntry& attempt :
             PaymentAttemptRepository(database).listByOrderIdAndStatus(orderId, QStringLiteral("completed")))
            paid += attempt.amountCents;
        return paid;
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[TafelSnapshot] betalingen van order %1 niet leesbaar: %2")
                 .arg(orderId, QString::fromUtf8(error.what())));
        return 0;
    }
}

// Returns attempts of every status, so callers must filter on status themselves. As with the sum
// above, an error is logged and looks the same as an order without payments.
std::vector<PaymentAttemptEntry> betalingenOpOrder(AppDatabase& database, const QString& orderId) {
    try {
        return PaymentAttemptRepository(database).listByOrderId(orderId);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[TafelSnapshot] betalingen van order %1 niet leesbaar: %2")
                 .arg(orderId, QString::fromUtf8(error.what())));
        return {};
    }
}

} // namespace venquil
