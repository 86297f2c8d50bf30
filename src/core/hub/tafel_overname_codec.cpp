/*
 * Packs an order with its lines and payments into a JSON snapshot, and writes such a snapshot into
 * the local database. pakIn builds the map; on the receiving side parseSnapshotText turns text
 * into an object, and pakUit imports the order, brings one that is already known in line with it
 * and adds the payments not stored yet, within one database transaction. Texts, numbers and lists
 * of the wrong type raise TableOrderSnapshotError, while pakUit returns false for a snapshot
 * without a foundation object or a text id in it. readHeader reads separate top-level keys, which
 * pakIn does not write.
 */
#include "core/hub/tafel_overname_codec.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/parked/parked_order_payload.h"

#include <cmath>
#include <map>
#include <set>

namespace venquil {

namespace tafel_overname_codec_detail {

QString keyText(const char* key) {
    return QString::fromLatin1(key);
}

// Treats null as absent, which matches the nulls betalingNaarMap writes for empty optionals. The
// pointer refers into `object`, so it is valid only while that object lives and is not changed.
const Json* presentMember(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    // Only absence is tolerated: a number or list under a text key raises an error, so a malformed
    // field is not mistaken for one left out.
    if (!value->is_string())
        throw TableOrderSnapshotError(keyText(key) + QStringLiteral(" is not a text"));
    return value->get<QString>();
}

// A finite number within ±(2^53 − 1), cut to a whole number.
std::optional<qint64> optionalWhole(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw TableOrderSnapshotError(keyText(key) + QStringLiteral(" is not a number"));
    const QString outOfRange = keyText(key) + QStringLiteral(" is out of range");
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // The range has to be checked before the cast below, since converting a double that does
        // not fit a qint64 is undefined. NaN and infinity are refused here as well.
        if (!std::isfinite(number) ||
            std::fabs(number) > static_cast<double>(ParkedOrderPayload::kMaxWholeNumber))
            throw TableOrderSnapshotError(outOfRange);
        // trunc cuts towards zero: 12.9 gives 12 and -12.9 gives -12.
        return static_cast<qint64>(std::trunc(number));
    }
    const std::optional<std::int64_t> whole =
        peerJsonIntInRange(*value, -ParkedOrderPayload::kMaxWholeNumber, ParkedOrderPayload::kMaxWholeNumber);
    if (!whole)
        throw TableOrderSnapshotError(outOfRange);
    return static_cast<qint64>(*whole);
}

// A time text; a text without zone counts as UTC. None when absent or unreadable.
std::optional<QDateTime> lenientUtcTime(const Json& object, const char* key) {
    const Json* value = presentMember(object, key);
    // Unlike optionalText, a value of the wrong type is no error here; betalingUitMap puts the
    // current time in its place.
    if (!value || !value->is_string())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value->get<QString>().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // Qt reads a text without zone as local time. Rebuilding it from the same date and clock
    // digits makes 12:00 mean 12:00 UTC on every register, whatever its time zone; toUTC() would
    // shift it. A text with +02:00 takes the other path and becomes 10:00 UTC.
    if (parsed.timeSpec() == Qt::LocalTime)
        return QDateTime(parsed.date(), parsed.time(), Qt::UTC);
    return parsed.toUTC();
}

// An order in one of these two states is final for pakUit, which then writes nothing from the
// snapshot.
bool isClosedStatus(const QString& status) {
    return status == QLatin1String("cancelled") || status == QLatin1String("finalized");
}

// The list under `key` (none when absent or null); every element must be an object.
std::vector<Json> objectList(const Json& snapshot, const char* key) {
    std::vector<Json> list;
    const Json* value = presentMember(snapshot, key);
    if (!value)
        return list;
    if (!value->is_array())
        throw TableOrderSnapshotError(keyText(key) + QStringLiteral(" is not a list"));
    for (const Json& element : *value) {
        if (!element.is_object())
            throw TableOrderSnapshotError(keyText(key) +
                                          QStringLiteral(" holds a value that is not an object"));
        // The elements are copied, so pakUit can put its own tenant and location in them while the
        // snapshot stays as it came.
        list.push_back(element);
    }
    return list;
}

// The snapshot's header onto the local order; written only when one of the seven values differs.
void schrijfBon(const OrderFoundationEntry& local, const Json& foundation, OrderFoundationRepository& orders,
                const Clock& clock) {
    OrderFoundationEntry next = local;
    next.tenantId = ParkedOrderPayload::requiredText(foundation, "tenantId");
    next.locationId = ParkedOrderPayload::requiredText(foundation, "locationId");
    // A snapshot without a status sets the order to "open", whereas the optional fields below keep
    // their local value when absent. A snapshot can therefore replace a table, customer or bill
    // number but not clear it.
    next.status = optionalText(foundation, "status").value_or(QStringLiteral("open"));
    if (auto tableId = optionalText(foundation, "tableId"))
        next.tableId = tableId;
    if (auto customerId = optionalText(foundation, "customerId"))
        next.customerId = customerId;
    if (auto customerName = optionalText(foundation, "customerName"))
        next.customerName = customerName;
    if (auto billNumber = optionalWhole(foundation, "tableBillNumber"))
        next.tableBillNumber = billNumber;
    if (next.tenantId == local.tenantId && next.locationId == local.locationId &&
        next.status == local.status && next.tableId == local.tableId && next.customerId == local.customerId &&
        next.customerName == local.customerName && next.tableBillNumber == local.tableBillNumber)
        return;
    // The version counts on from the local row, not from the snapshot: local version 4 becomes 5.
    // An unchanged header has already returned, so importing the same snapshot again does not
    // raise it.
    next.version = local.version + 1;
    next.updatedAt = clock.nowUtc();
    orders.update(next);
}

// Brings a known local order in line with the snapshot's lines and header.
void herstelBestaandeBon(const Json& foundation, const QString& orderId, const std::vector<Json>& lineMaps,
                         OrderFoundationRepository& orders, OrderLineRepository& lines, const Clock& clock) {
    // Read here, after pakUit has run the import, so that the comparison and the version step in
    // schrijfBon start from the row as it is now.
    const std::optional<OrderFoundationEntry> local = orders.findById(orderId);
    if (!local)
        return;
    std::vector<OrderLineEntry> incoming;
    std::set<QString> incomingIds;
    for (const Json& map : lineMaps) {
        OrderLineEntry line = TafelOvernameCodec::regelUitMap(map);
        // All lines are parsed and checked in this loop before the first write below, so a line of
        // another order stops the repair before it has changed anything.
        if (line.orderId != orderId)
            throw TableOrderSnapshotError(QStringLiteral("line ") + line.id +
                                          QStringLiteral(" belongs to another order: ") + line.orderId);
        // The id has to be copied into the set before the line is moved into the list on the next
        // step.
        incomingIds.insert(line.id);
        incoming.push_back(std::move(line));
    }
    std::map<QString, OrderLineEntry> stored;
    // Lines deleted here are needed in this map too: the last loop tells a deleted line from an
    // unknown one by it, and would otherwise call create for an id that already has a row.
    for (OrderLineEntry& line : lines.listAllByOrder(orderId, true))
        stored.emplace(line.id, std::move(line));

    const QDateTime now = clock.nowUtc();
    for (auto& [id, line] : stored) {
        // Leaves rows alone that are already deleted or that the snapshot still holds; what
        // remains was dropped from the order elsewhere and is soft-deleted below.
        if (line.deletedAt || incomingIds.count(id))
            continue;
        OrderLineEntry removed = line;
        removed.version += 1;
        removed.updatedAt = now;
        removed.deletedAt = now;
        lines.softDelete(removed);
        // The booked stock quantity has its own call, made after the delete, so that a removed
        // line does not keep a quantity booked.
        if (line.stockBookedQty != 0)
            lines.setStockBookedQty(id, 0);
    }
    for (OrderLineEntry& line : incoming) {
        auto known = stored.find(line.id);
        if (known == stored.end()) {
            lines.create(line);
            continue;
        }
        const OrderLineEntry& mine = known->second;
        if (mine.deletedAt) {
            // Deleted here before the adoption: the snapshot holds it, so it comes back.
            line.version = std::max(line.version, mine.version + 1);
            line.deletedAt = std::nullopt;
            lines.update(line);
        } else if (line.version > mine.version) {
            // Only a strictly newer line replaces a live local one. With version 4 on both sides
            // the local line stays, even if its contents differ.
            lines.update(line);
        }
    }
    schrijfBon(*local, foundation, orders, clock);
}

} // namespace tafel_overname_codec_detail

Json TafelOvernameCodec::parseSnapshotText(const QString& text) {
    PeerJsonError error = PeerJsonError::None;
    Json parsed = parsePeerJson(text, &error);
    // parsePeerJson reports bad text through a discarded value and `error`, not by throwing; this
    // turns that into the exception callers of the codec handle.
    if (parsed.is_discarded())
        throw TableOrderSnapshotError(peerJsonErrorText(error));
    if (!parsed.is_object())
        throw TableOrderSnapshotError(QStringLiteral("the snapshot is not an object"));
    return parsed;
}

TableOrderSnapshotHeader TafelOvernameCodec::readHeader(const Json& snapshot) {
    using namespace tafel_overname_codec_detail;
    if (!snapshot.is_object())
        throw TableOrderSnapshotError(QStringLiteral("the snapshot is not an object"));
    TableOrderSnapshotHeader header;
    // A missing, null or empty orderId ends up as the same empty text, so the single check below
    // covers all three. The other header fields may be absent.
    header.orderId = optionalText(snapshot, "orderId").value_or(QString());
    if (header.orderId.isEmpty())
        throw TableOrderSnapshotError(QStringLiteral("orderId is missing"));
    header.tableId = optionalText(snapshot, "tableId");
    header.locationId = optionalText(snapshot, "locationId");
    header.sourceDeviceId = optionalText(snapshot, "sourceDeviceId");
    header.orderNumber = optionalWhole(snapshot, "orderNumber");
    return header;
}

// The keys have to stay equal to those betalingUitMap reads. A key renamed on one side only would
// not fail there but silently become a default or none.
Json TafelOvernameCodec::betalingNaarMap(const PaymentAttemptEntry& payment) {
    Json map = Json::object();
    map["id"] = payment.id;
    map["orderId"] = jsonOrNull(payment.orderId);
    map["saleId"] = jsonOrNull(payment.saleId);
    map["amountCents"] = payment.amountCents;
    map["currency"] = payment.currency;
    map["method"] = payment.method;
    map["paymentMethodId"] = jsonOrNull(payment.paymentMethodId);
    map["provider"] = payment.provider;
    map["status"] = payment.status;
    map["externalReference"] = jsonOrNull(payment.externalReference);
    map["idempotencyKey"] = payment.idempotencyKey;
    map["failureReason"] = jsonOrNull(payment.failureReason);
    map["createdAt"] = jsonUtcTime(payment.createdAt);
    map["updatedAt"] = jsonUtcTime(payment.updatedAt);
    return map;
}

Json TafelOvernameCodec::pakIn(const std::vector<PaymentAttemptEntry>& payments,
                               const std::vector<OrderLineEntry>& lines, const OrderFoundationEntry& order) {
    Json lineMaps = Json::array();
    for (const OrderLineEntry& line : lines)
        lineMaps.push_back(ParkedOrderPayload::lineToMap(line));
    Json paymentMaps = Json::array();
    for (const PaymentAttemptEntry& payment : payments)
        paymentMaps.push_back(betalingNaarMap(payment));
    // The lines go under "orderLines" here, while importFromHubPayload is given them under
    // "lines"; pakUit makes that change.
    Json packed = Json::object();
    packed["foundation"] = ParkedOrderPayload::foundationToMap(order);
    packed["orderLines"] = std::move(lineMaps);
    packed["payments"] = std::move(paymentMaps);
    return packed;
}

OrderLineEntry TafelOvernameCodec::regelUitMap(const Json& map) {
    try {
        return ParkedOrderPayload::lineFromMap(map);
    } catch (const ParkedOrderPayloadError& error) {
        // Callers of the codec then have one exception type to catch for a bad line, with the
        // original message kept.
        throw TableOrderSnapshotError(QString::fromUtf8(error.what()));
    }
}

std::optional<PaymentAttemptEntry> TafelOvernameCodec::betalingUitMap(const Json& map, const QDateTime& now) {
    using namespace tafel_overname_codec_detail;
    if (!map.is_object())
        throw TableOrderSnapshotError(QStringLiteral("a payment is not an object"));
    const std::optional<QString> id = optionalText(map, "id");
    // A payment without an id is skipped, not refused: without it, pakUit could not tell whether
    // the payment is already stored.
    if (!id)
        return std::nullopt;
    const std::optional<QString> status = optionalText(map, "status");
    // No status is assumed for a payment, as a guess could count money that was not received. It
    // is skipped with a log line and the rest of the snapshot still goes in.
    if (!status || status->trimmed().isEmpty()) {
        vlog(QStringLiteral("[tafelovername] betaling %1 zonder status overgeslagen").arg(*id));
        return std::nullopt;
    }
    PaymentAttemptEntry payment;
    payment.id = *id;
    payment.orderId = optionalText(map, "orderId");
    payment.saleId = optionalText(map, "saleId");
    payment.amountCents = optionalWhole(map, "amountCents").value_or(0);
    payment.currency = optionalText(map, "currency").value_or(QStringLiteral("EUR"));
    payment.method = optionalText(map, "method").value_or(QStringLiteral("cash"));
    payment.paymentMethodId = optionalText(map, "paymentMethodId");
    payment.provider = optionalText(map, "provider").value_or(QStringLiteral("manual"));
    payment.status = *status;
    payment.externalReference = optionalText(map, "externalReference");
    // Falling back to the payment's id gives the same key each time the same snapshot is read.
    payment.idempotencyKey = optionalText(map, "idempotencyKey").value_or(*id);
    payment.failureReason = optionalText(map, "failureReason");
    payment.createdAt = lenientUtcTime(map, "createdAt").value_or(now.toUTC());
    payment.updatedAt = lenientUtcTime(map, "updatedAt").value_or(now.toUTC());
    return payment;
}

bool TafelOvernameCodec::pakUit(const Json& snapshot, AppDatabase& database, const QString& locationId,
                                const QString& tenantId, const Clock& clock) {
    using namespace tafel_overname_codec_detail;
    if (!snapshot.is_object())
        return false;
    const Json* foundation = presentMember(snapshot, "foundation");
    // False stands for a snapshot that names no order at all; faults further inside it are raised
    // as exceptions instead.
    if (!foundation || !foundation->is_object())
        return false;
    const Json* idValue = presentMember(*foundation, "id");
    if (!idValue || !idValue->is_string())
        return false;
    const QString orderId = idValue->get<QString>();

    OrderFoundationRepository orders(database);
    OrderLineRepository lines(database);
    PaymentAttemptRepository payments(database);
    return database.connection().transaction([&] {
        const std::optional<OrderFoundationEntry> local = orders.findById(orderId);
        // Counts as success: a cancelled or finalized order is not reopened or changed by a late
        // snapshot, and its payments are not touched either.
        if (local && isClosedStatus(local->status))
            return true;

        Json copiedFoundation = *foundation;
        // The order takes the tenant and location of this register, not those in the snapshot. The
        // lines get the same two values below, so that order and lines agree.
        copiedFoundation["tenantId"] = tenantId;
        copiedFoundation["locationId"] = locationId;
        std::vector<Json> lineMaps = objectList(snapshot, "orderLines");
        Json copiedLines = Json::array();
        for (Json& map : lineMaps) {
            map["tenantId"] = tenantId;
            map["locationId"] = locationId;
            copiedLines.push_back(map);
        }
        // Read before the import, so a malformed payments list raises its error before anything is
        // written.
        const std::vector<Json> paymentMaps = objectList(snapshot, "payments");

        try {
            ParkedOrderPayload::importFromHubPayload(
                Json{{"foundation", copiedFoundation}, {"lines", copiedLines}}, lines, orders, clock);
        } catch (const ParkedOrderPayloadError& error) {
            throw TableOrderSnapshotError(QString::fromUtf8(error.what()));
        }
        // `local` was read before the import, so this is skipped for an order the import has just
        // brought in; only one that was already here needs its lines and header compared.
        if (local)
            herstelBestaandeBon(copiedFoundation, orderId, lineMaps, orders, lines, clock);

        const QDateTime now = clock.nowUtc();
        for (const Json& map : paymentMaps) {
            std::optional<PaymentAttemptEntry> payment = betalingUitMap(map, now);
            if (!payment)
                continue;
            // A payment that names no order belongs to the one it travelled with; one that names
            // another order is logged and skipped below.
            if (!payment->orderId)
                payment->orderId = orderId;
            if (*payment->orderId != orderId) {
                vlog(QStringLiteral("[tafelovername] betaling %1 hoort bij bon %2, niet bij %3: overgeslagen")
                         .arg(payment->id, *payment->orderId, orderId));
                continue;
            }
            // A payment whose id is already stored is left as it is, even when the snapshot has
            // another status for it. Reading the same snapshot twice therefore adds no second
            // payment.
            if (!payments.findById(payment->id))
                payments.create(*payment);
        }
        return true;
    });
}

} // namespace venquil
