/*
 * Writes a parked order with its live lines as a JSON payload and stores such a payload as an
 * order on another register. Going out, build puts a short summary beside the full order and line
 * maps. Coming in, importFromHubPayload reads the maps through typed helpers that throw
 * ParkedOrderPayloadError on a wrong type, and starts writing once the whole payload has been
 * read. The two directions share nothing but the key names, so a key changed on one side has to
 * change on the other. Absent and null mean the same to the readers.
 */
#include "core/use_cases/sales/parked/parked_order_payload.h"

#include "core/domain/masterdata_source.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

#include <cmath>

namespace venquil {

namespace {

// An absent value is written as an explicit null, so the key is there for a receiver that expects
// it. The readers in this file make no difference between null and a missing key.
Json parkedOrderPayloadTextOrNull(const std::optional<QString>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json wholeOrNull(const std::optional<qint64>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json timeOrNull(const std::optional<QDateTime>& value) {
    return value ? Json(ParkedOrderPayload::localIsoText(*value)) : Json(nullptr);
}

QString keyName(const char* key) {
    return QString::fromLatin1(key);
}

// Folds three cases into nullptr: not an object, no such key, and a null value. The pointer points
// into the given object, so it may not outlive that object or a change to it.
const Json* parkedOrderPayloadMember(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

bool optionalBool(const Json& object, const char* key, bool fallback) {
    const Json* value = parkedOrderPayloadMember(object, key);
    if (!value)
        return fallback;
    // Only true and false pass. A 0, a 1 or the text "true" throws instead of being converted, and
    // the fallback is for an absent value alone.
    if (!value->is_boolean())
        throw ParkedOrderPayloadError(keyName(key) + QStringLiteral(" is not a boolean"));
    return value->get<bool>();
}

// A source by its exact name; anything else counts as local.
MasterdataSource sourceOf(const Json& object) {
    // The one reader here that does not throw: a number or an unknown name gives local as well, so
    // an unfamiliar source does not keep an order from being imported.
    const Json* value = parkedOrderPayloadMember(object, "source");
    if (!value || !value->is_string())
        return MasterdataSource::local;
    return parseMasterdataSource(value->get<QString>()).value_or(MasterdataSource::local);
}

} // namespace

// The text carries no offset or zone. On a register at UTC+2, 10:15:00.250 UTC becomes a text
// ending in T12:15:00.250, and parseIsoDateTime takes a text without an offset as local time.
QString ParkedOrderPayload::localIsoText(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Takes ISO texts with or without milliseconds and offset, ignoring spaces around them. A text
// ending in T10:15:00Z gives 12:15 on a register at UTC+2. Anything unreadable gives none, and
// optionalTime turns that into an error.
std::optional<QDateTime> ParkedOrderPayload::parseIsoDateTime(const QString& text) {
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

// A value of the wrong type throws and does not count as absent; otherwise a damaged payload would
// lose the value without notice. An empty text is a value and is returned as such.
std::optional<QString> ParkedOrderPayload::optionalText(const Json& object, const char* key) {
    const Json* value = parkedOrderPayloadMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw ParkedOrderPayloadError(keyName(key) + QStringLiteral(" is not a text"));
    return value->get<QString>();
}

// Missing and null are both refused. An empty text passes, because only presence and type are
// checked.
QString ParkedOrderPayload::requiredText(const Json& object, const char* key) {
    std::optional<QString> value = optionalText(object, key);
    if (!value)
        throw ParkedOrderPayloadError(keyName(key) + QStringLiteral(" is missing"));
    return *value;
}

// Absent gives none, but a text that is present has to be a date-time: an empty one throws too.
// The message quotes the text, so the log shows what was received.
std::optional<QDateTime> ParkedOrderPayload::optionalTime(const Json& object, const char* key) {
    std::optional<QString> text = optionalText(object, key);
    if (!text)
        return std::nullopt;
    std::optional<QDateTime> parsed = parseIsoDateTime(*text);
    if (!parsed)
        throw ParkedOrderPayloadError(keyName(key) + QStringLiteral(" is not an ISO 8601 date-time: ") +
                                      *text);
    return parsed;
}

QDateTime ParkedOrderPayload::requiredTime(const Json& object, const char* key) {
    std::optional<QDateTime> value = optionalTime(object, key);
    if (!value)
        throw ParkedOrderPayloadError(keyName(key) + QStringLiteral(" is missing"));
    return *value;
}

// A whole number can arrive as a signed integer, an unsigned integer or a float, and each needs
// its own range check before it fits a qint64. Absent gives none; a text such as "250" throws.
std::optional<qint64> ParkedOrderPayload::optionalWholeNumber(const Json& object, const char* key) {
    const Json* value = parkedOrderPayloadMember(object, key);
    if (!value)
        return std::nullopt;
    const QString outOfRange = keyName(key) + QStringLiteral(" is not a whole number within ±2^53");
    // is_number_integer() is also true for unsigned values, so these are excluded here and get
    // their own branch below.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        const auto number = value->get<std::int64_t>();
        if (number > kMaxWholeNumber || number < -kMaxWholeNumber)
            throw ParkedOrderPayloadError(outOfRange);
        return static_cast<qint64>(number);
    }
    if (value->is_number_unsigned()) {
        // Read as unsigned on purpose. Taken as a signed number, 2^64 - 1 would turn into -1 and
        // slip through a range check; compared as unsigned it is refused.
        const auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(kMaxWholeNumber))
            throw ParkedOrderPayloadError(outOfRange);
        return static_cast<qint64>(number);
    }
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // 250.0 is accepted and becomes 250, while 2.5 is refused instead of being rounded. The
        // order matters: the range is tested before the cast, because casting a double that does
        // not fit a qint64 is undefined.
        if (!std::isfinite(number) || std::trunc(number) != number ||
            std::fabs(number) > static_cast<double>(kMaxWholeNumber))
            throw ParkedOrderPayloadError(outOfRange);
        return static_cast<qint64>(number);
    }
    throw ParkedOrderPayloadError(keyName(key) + QStringLiteral(" is not a number"));
}

// For values that may have a fraction, such as a quantity of 0.35; integers are accepted too. The
// finite check matters because a Json value built in memory can hold NaN or infinity, which would
// spoil every sum it enters.
std::optional<double> ParkedOrderPayload::optionalNumber(const Json& object, const char* key) {
    const Json* value = parkedOrderPayloadMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw ParkedOrderPayloadError(keyName(key) + QStringLiteral(" is not a number"));
    const double number = value->get<double>();
    if (!std::isfinite(number))
        throw ParkedOrderPayloadError(keyName(key) + QStringLiteral(" is not a finite number"));
    return number;
}

// The counterpart of orderFromMap, which reads back the same keys. The order's version goes along,
// so the importing register continues that count and does not start again at 1.
Json ParkedOrderPayload::foundationToMap(const OrderFoundationEntry& order) {
    Json map = Json::object();
    map["id"] = order.id;
    map["tenantId"] = order.tenantId;
    map["locationId"] = order.locationId;
    map["orderType"] = order.orderType;
    map["salesChannel"] = order.salesChannel;
    map["status"] = order.status;
    map["tableId"] = parkedOrderPayloadTextOrNull(order.tableId);
    map["customerId"] = parkedOrderPayloadTextOrNull(order.customerId);
    map["customerName"] = parkedOrderPayloadTextOrNull(order.customerName);
    map["requestedAt"] = timeOrNull(order.requestedAt);
    map["deliveryAddress"] = parkedOrderPayloadTextOrNull(order.deliveryAddress);
    map["isExternal"] = order.isExternal;
    map["externalOrderId"] = parkedOrderPayloadTextOrNull(order.externalOrderId);
    map["externalSource"] = parkedOrderPayloadTextOrNull(order.externalSource);
    map["invoiceRequested"] = order.invoiceRequested;
    map["invoiceNumber"] = parkedOrderPayloadTextOrNull(order.invoiceNumber);
    map["createdByUserId"] = parkedOrderPayloadTextOrNull(order.createdByUserId);
    map["ownerUserId"] = parkedOrderPayloadTextOrNull(order.ownerUserId);
    // Left out when absent, unlike the optional fields around it, which are written as null.
    // Reading gives none either way.
    if (order.tableBillNumber)
        map["tableBillNumber"] = *order.tableBillNumber;
    map["version"] = order.version;
    map["source"] = toString(order.source);
    map["createdAt"] = localIsoText(order.createdAt);
    map["updatedAt"] = localIsoText(order.updatedAt);
    map["deletedAt"] = timeOrNull(order.deletedAt);
    return map;
}

// The counterpart of lineFromMap. Amounts travel as whole cents and the tax rate as basis points,
// so no rounding takes place between registers: 21% travels as 2100.
Json ParkedOrderPayload::lineToMap(const OrderLineEntry& line) {
    Json map = Json::object();
    map["id"] = line.id;
    map["tenantId"] = line.tenantId;
    map["locationId"] = line.locationId;
    map["orderId"] = line.orderId;
    map["parentOrderLineId"] = parkedOrderPayloadTextOrNull(line.parentOrderLineId);
    map["productId"] = parkedOrderPayloadTextOrNull(line.productId);
    map["lineType"] = line.lineType;
    map["name"] = line.name;
    map["quantity"] = line.quantity;
    map["unitPriceCents"] = line.unitPriceCents;
    map["priceDeltaCents"] = wholeOrNull(line.priceDeltaCents);
    map["totalCents"] = line.totalCents;
    map["taxRateId"] = parkedOrderPayloadTextOrNull(line.taxRateId);
    map["taxRatePercentBasisPoints"] = wholeOrNull(line.taxRatePercentBasisPoints);
    map["revenueGroupId"] = parkedOrderPayloadTextOrNull(line.revenueGroupId);
    map["reasonCode"] = parkedOrderPayloadTextOrNull(line.reasonCode);
    map["reasonText"] = parkedOrderPayloadTextOrNull(line.reasonText);
    map["appliedProductPriceId"] = parkedOrderPayloadTextOrNull(line.appliedProductPriceId);
    map["appliedPriceType"] = parkedOrderPayloadTextOrNull(line.appliedPriceType);
    // Zero is left out and read back as 0. Any other value has to travel, or the receiving
    // register would take the line as having no stock booked.
    if (line.stockBookedQty != 0)
        map["stockBookedQty"] = line.stockBookedQty;
    // Only a line the kitchen has: the register that takes the order over must not send it again.
    if (line.kitchenAnnouncedAt)
        map["kitchenAnnouncedAt"] = localIsoText(*line.kitchenAnnouncedAt);
    map["version"] = line.version;
    map["source"] = toString(line.source);
    map["createdAt"] = localIsoText(line.createdAt);
    map["updatedAt"] = localIsoText(line.updatedAt);
    map["deletedAt"] = timeOrNull(line.deletedAt);
    return map;
}

// Counts what was ordered, not the number of rows. A product line of 2 with a child line of 2
// gives 2, because the child is skipped; a product line of 0.5 adds 0.5. Removed lines and other
// line types add nothing.
double ParkedOrderPayload::parkedOrderArticleUnits(const std::vector<OrderLineEntry>& lines) {
    double units = 0.0;
    for (const OrderLineEntry& line : lines) {
        if (line.deletedAt || line.parentOrderLineId || line.lineType != QLatin1String("product"))
            continue;
        units += line.quantity;
    }
    return units;
}

Json ParkedOrderPayload::build(const OrderFoundationEntry& order, const std::vector<OrderLineEntry>& lines,
                               const ParkedOrderPayloadHeader& header) {
    // Only live lines are sent, so the register that imports the bill does not receive the ones
    // removed before parking.
    Json lineMaps = Json::array();
    for (const OrderLineEntry& line : lines) {
        if (!line.deletedAt)
            lineMaps.push_back(lineToMap(line));
    }
    Json payload = Json::object();
    // The fields up to sourceDeviceId sum up the bill without the need to read its lines. The
    // import takes the order from "foundation" and "lines", and from this level otherwise only the
    // customer name.
    payload["orderId"] = order.id;
    payload["customerName"] = parkedOrderPayloadTextOrNull(header.customerName);
    payload["articleUnits"] = parkedOrderArticleUnits(lines);
    payload["totalCents"] = OrderTotalsCalculator::instance().calculate(lines).totalCents;
    payload["createdAt"] = localIsoText(order.createdAt);
    payload["updatedAt"] = localIsoText(order.updatedAt);
    payload["lockedByDeviceId"] = parkedOrderPayloadTextOrNull(header.lockedByDeviceId);
    payload["lockedByUserId"] = parkedOrderPayloadTextOrNull(header.lockedByUserId);
    payload["sourceDeviceId"] = header.sourceDeviceId;
    payload["foundation"] = foundationToMap(order);
    payload["lines"] = std::move(lineMaps);
    // Both keys are there for a session transfer only; in an ordinary park they are missing, not
    // false or null. This ownerUserId comes from the header, apart from the owner recorded in the
    // foundation, and orderFromMap reads the latter.
    if (header.isSessionTransfer) {
        payload["isSessionTransfer"] = true;
        if (header.ownerUserId)
            payload["ownerUserId"] = *header.ownerUserId;
    }
    return payload;
}

// Identity, order type and the two times are required, as nothing could stand in for them. Sales
// channel, status and version have defaults, so a foundation without them comes in as a "pos"
// order, parked, at version 1.
OrderFoundationEntry ParkedOrderPayload::orderFromMap(const Json& foundation, const Json& payload) {
    OrderFoundationEntry order;
    order.id = requiredText(foundation, "id");
    order.tenantId = requiredText(foundation, "tenantId");
    order.locationId = requiredText(foundation, "locationId");
    order.orderType = requiredText(foundation, "orderType");
    order.salesChannel = optionalText(foundation, "salesChannel").value_or(QStringLiteral("pos"));
    order.status = optionalText(foundation, "status").value_or(QStringLiteral("parked"));
    order.tableId = optionalText(foundation, "tableId");
    order.customerId = optionalText(foundation, "customerId");
    order.customerName = optionalText(foundation, "customerName");
    // The foundation's own name goes first; the one at the top of the payload, which comes from
    // the header, fills in only when the order has none.
    if (!order.customerName)
        order.customerName = optionalText(payload, "customerName");
    order.requestedAt = optionalTime(foundation, "requestedAt");
    order.deliveryAddress = optionalText(foundation, "deliveryAddress");
    order.isExternal = optionalBool(foundation, "isExternal", false);
    order.externalOrderId = optionalText(foundation, "externalOrderId");
    order.externalSource = optionalText(foundation, "externalSource");
    order.invoiceRequested = optionalBool(foundation, "invoiceRequested", false);
    order.invoiceNumber = optionalText(foundation, "invoiceNumber");
    order.createdByUserId = optionalText(foundation, "createdByUserId");
    order.ownerUserId = optionalText(foundation, "ownerUserId");
    order.tableBillNumber = optionalWholeNumber(foundation, "tableBillNumber");
    order.version = optionalWholeNumber(foundation, "version").value_or(1);
    order.source = sourceOf(foundation);
    order.createdAt = requiredTime(foundation, "createdAt");
    order.updatedAt = requiredTime(foundation, "updatedAt");
    order.deletedAt = optionalTime(foundation, "deletedAt");
    return order;
}

// Checked first, so that a list entry that is a number or a text is reported as such and not as a
// line whose id is missing.
OrderLineEntry ParkedOrderPayload::lineFromMap(const Json& map) {
    if (!map.is_object())
        throw ParkedOrderPayloadError(QStringLiteral("a line is not an object"));
    OrderLineEntry line;
    line.id = requiredText(map, "id");
    line.tenantId = requiredText(map, "tenantId");
    line.locationId = requiredText(map, "locationId");
    line.orderId = requiredText(map, "orderId");
    line.parentOrderLineId = optionalText(map, "parentOrderLineId");
    line.productId = optionalText(map, "productId");
    line.lineType = requiredText(map, "lineType");
    line.name = requiredText(map, "name");
    const std::optional<double> quantity = optionalNumber(map, "quantity");
    const std::optional<qint64> unitPrice = optionalWholeNumber(map, "unitPriceCents");
    const std::optional<qint64> total = optionalWholeNumber(map, "totalCents");
    // Tests presence, not value: a price or a total of 0 is accepted, while a missing one throws.
    // Filling in 0 would change the bill without anyone noticing. The id was read earlier, so the
    // message can name the line.
    if (!quantity || !unitPrice || !total)
        throw ParkedOrderPayloadError(QStringLiteral("line ") + line.id +
                                      QStringLiteral(" lacks quantity, unitPriceCents or totalCents"));
    line.quantity = *quantity;
    line.unitPriceCents = *unitPrice;
    line.totalCents = *total;
    line.priceDeltaCents = optionalWholeNumber(map, "priceDeltaCents");
    line.taxRateId = optionalText(map, "taxRateId");
    line.taxRatePercentBasisPoints = optionalWholeNumber(map, "taxRatePercentBasisPoints");
    line.revenueGroupId = optionalText(map, "revenueGroupId");
    line.reasonCode = optionalText(map, "reasonCode");
    line.reasonText = optionalText(map, "reasonText");
    line.appliedProductPriceId = optionalText(map, "appliedProductPriceId");
    line.appliedPriceType = optionalText(map, "appliedPriceType");
    line.isWeightLine = false;
    // Absent from a register of an older version: the line then counts as not sent, as it always did.
    line.kitchenAnnouncedAt = optionalTime(map, "kitchenAnnouncedAt");
    // Matches lineToMap, which leaves out a zero.
    line.stockBookedQty = optionalWholeNumber(map, "stockBookedQty").value_or(0);
    line.version = optionalWholeNumber(map, "version").value_or(1);
    line.source = sourceOf(map);
    line.createdAt = requiredTime(map, "createdAt");
    line.updatedAt = requiredTime(map, "updatedAt");
    // build sends no removed lines, but a payload that does hold one keeps its mark, so such a
    // line is stored as removed and not brought back to life.
    line.deletedAt = optionalTime(map, "deletedAt");
    return line;
}

// Opens no transaction of its own. The checks guard against a malformed payload, but a database
// error between two writes is undone only by a transaction of the caller, as importAndReload has
// one.
void ParkedOrderPayload::importFromHubPayload(const Json& payload, OrderLineRepository& lines,
                                              OrderFoundationRepository& orders, const Clock& clock) {
    if (!payload.is_object())
        throw ParkedOrderPayloadError(QStringLiteral("the payload is not an object"));
    auto found = payload.find("foundation");
    // A payload without the full order is no error: nothing is stored and the call returns
    // normally. A caller that needs the order has to look it up afterwards; the resume then finds
    // none.
    if (found == payload.end() || found->is_null())
        return;
    const Json& foundation = *found;
    if (!foundation.is_object())
        throw ParkedOrderPayloadError(QStringLiteral("foundation is not an object"));

    const QString orderId = requiredText(foundation, "id");
    // An order that is already here is not overwritten: its status and lines stay, and the
    // payload's lines are not even read. Importing the same payload twice therefore adds no second
    // set of lines.
    if (std::optional<OrderFoundationEntry> stored = orders.findById(orderId)) {
        std::optional<QString> name = optionalText(foundation, "customerName");
        if (!name)
            name = optionalText(payload, "customerName");
        // A name stored here wins over the received one. Only a missing name is filled in, and
        // without a name to add the row and its version stay untouched.
        if (stored->customerName || !name)
            return;
        stored->customerName = name;
        // This is a local change like any other, so version and time move along: a stored order at
        // version 3 without a name becomes version 4 with one.
        stored->version += 1;
        stored->updatedAt = clock.nowUtc();
        orders.update(*stored);
        return;
    }

    // Everything is read before the first write, so a malformed payload leaves nothing behind.
    const OrderFoundationEntry order = orderFromMap(foundation, payload);
    std::vector<OrderLineEntry> newLines;
    // Missing or null lines are allowed and give an order without lines; any other type than an
    // array is refused.
    if (auto list = payload.find("lines"); list != payload.end() && !list->is_null()) {
        if (!list->is_array())
            throw ParkedOrderPayloadError(QStringLiteral("lines is not an array"));
        for (const Json& map : *list) {
            OrderLineEntry line = lineFromMap(map);
            // A line naming another order would end up on that order.
            if (line.orderId != order.id)
                throw ParkedOrderPayloadError(QStringLiteral("line ") + line.id +
                                              QStringLiteral(" belongs to another order: ") + line.orderId);
            // Nor may another register slip in a line of another tenant or location.
            if (line.tenantId != order.tenantId)
                throw ParkedOrderPayloadError(QStringLiteral("line ") + line.id +
                                              QStringLiteral(" belongs to another tenant: ") + line.tenantId);
            // Compared with the order in the same payload, not with this register's own location,
            // so the check proves that the payload is consistent in itself and no more than that.
            if (line.locationId != order.locationId)
                throw ParkedOrderPayloadError(QStringLiteral("line ") + line.id +
                                              QStringLiteral(" belongs to another location: ") +
                                              line.locationId);
            // A line joins the list only after its three checks. One bad line throws before
            // create() is called, so the good lines before it are not stored either.
            newLines.push_back(std::move(line));
        }
    }
    // The order goes first, because the lines refer to it by orderId; they follow in the sequence
    // of the payload.
    orders.create(order);
    for (const OrderLineEntry& line : newLines)
        lines.create(line);
}

} // namespace venquil
