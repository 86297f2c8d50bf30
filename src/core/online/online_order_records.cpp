/*
 * Reads the JSON of online orders into summary, detail and queue records. The detail reader starts
 * with the summary reader and then adds lines, options, amounts and delivery texts; the queue
 * reader uses the summary reader for each order. The shared helpers treat a missing key and a null
 * alike, giving none or a default. A value of the wrong type mostly throws std::invalid_argument,
 * while times, option lists and the delivery block are skipped when they have an unexpected type.
 * Callers must be ready for that exception, also from the queue reader.
 */
#include "core/online/online_order_records.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace venquil {

namespace online_order_records_detail {

// Never returns, which lets integerOf and addressPart end on this call without a return value. The
// message names the key but not the offending value.
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw std::invalid_argument(std::string("online bestelling: \"") + key + "\" is geen " + expected);
}

// The pointer refers into the given object and is valid only as long as that object lives
// unchanged. A value that is not an object gives null, so callers need no check of their own.
const Json* present(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// An empty text is returned as an empty text, not as none; only a missing key or null gives none.
std::optional<QString> optText(const Json& object, const char* key) {
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "tekst");
    return QString::fromStdString(value->get<std::string>());
}

// The fallback replaces a missing or null value, but not an empty text that was sent.
QString text(const Json& object, const char* key, const QString& fallback = QString()) {
    return optText(object, key).value_or(fallback);
}

// A JSON number as an integer; fractions are truncated. A number outside the 64-bit range is refused
// rather than converted with undefined results.
qint64 integerOf(const Json& value, const char* key) {
    // Must come before the signed test, which is also true for unsigned numbers. Without this
    // order a value above the signed maximum would wrap to a negative amount.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            wrongType(key, "geldig getal");
        return static_cast<qint64>(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // Truncation goes toward zero: 12.9 becomes 12 and -12.9 becomes -12. The lower bound
        // itself is accepted, because -2^63 fits in 64 bits.
        const double number = std::trunc(value.get<double>());
        // 2^63 as a double; everything at or above it does not fit.
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
            wrongType(key, "geldig getal");
        return static_cast<qint64>(number);
    }
    // Texts and booleans end here, so "12" in quotes is refused rather than parsed.
    wrongType(key, "getal");
}

std::optional<qint64> optInteger(const Json& object, const char* key) {
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    return integerOf(*value, key);
}

qint64 integer(const Json& object, const char* key, qint64 fallback = 0) {
    return optInteger(object, key).value_or(fallback);
}

// A non-empty ISO 8601 text; anything else (also another JSON type) gives none.
std::optional<QDateTime> optInstant(const Json& object, const char* key) {
    const Json* value = present(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const QString textValue = QString::fromStdString(value->get<std::string>()).trimmed();
    if (textValue.isEmpty())
        return std::nullopt;
    // Tries the form with milliseconds first and the plain form second. Qt reads a text without a
    // zone or offset as local time.
    QDateTime parsed = QDateTime::fromString(textValue, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(textValue, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// The text form of a delivery address part: a text trimmed, a number by its decimal text.
QString addressPart(const Json& delivery, const char* key) {
    const Json* value = present(delivery, key);
    if (!value)
        return QString();
    // A house number may arrive as "12" or as 12; both give the same text.
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>()).trimmed();
    if (value->is_number_integer())
        return QString::number(value->get<std::int64_t>());
    if (value->is_number_unsigned())
        return QString::number(value->get<std::uint64_t>());
    if (value->is_number_float())
        return QString::number(value->get<double>());
    wrongType(key, "tekst of getal");
}

// Joins the parts that are present with one space. If only one is filled in, the line is that part
// alone, and if both are blank there is no line.
std::optional<QString> addressLine(const Json& delivery, const char* first, const char* second) {
    QStringList parts;
    for (const char* key : {first, second}) {
        const QString part = addressPart(delivery, key);
        if (!part.isEmpty())
            parts.push_back(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

} // namespace online_order_records_detail

namespace oor = online_order_records_detail;

QString onlineTerugstortenRefund(OnlineTerugstorten terugstorten) {
    switch (terugstorten) {
    case OnlineTerugstorten::multisafepay:
        return QStringLiteral("msp");
    case OnlineTerugstorten::zelf:
        return QStringLiteral("zelf");
    }
    // Reached only by a value outside the enum, which is then handled like multisafepay.
    return QStringLiteral("msp");
}

// Only a value that is not an object is refused outright. Missing fields take defaults, so an
// order without an id yields an empty id instead of an exception.
OnlineOrderSummary onlineOrderSummaryUitJson(const Json& order) {
    if (!order.is_object())
        throw std::invalid_argument("online bestelling is geen object");
    OnlineOrderSummary summary;
    summary.id = oor::text(order, "id");
    summary.publicCode = oor::text(order, "publicCode");
    summary.seqNo = oor::optInteger(order, "seqNo");
    summary.status = oor::text(order, "status");
    summary.fulfillmentType = oor::text(order, "fulfillmentType", QStringLiteral("pickup"));
    summary.paymentMode = oor::text(order, "paymentMode");
    // A missing payment status counts as pending, so isOnlineVooruitbetaald does not take such an
    // order as paid.
    summary.paymentStatus = oor::text(order, "paymentStatus", QStringLiteral("pending"));
    summary.customerName = oor::text(order, "customerName");
    summary.customerPhone = oor::optText(order, "customerPhone");
    summary.totalCents = oor::integer(order, "totalCents");
    summary.createdAt = oor::optInstant(order, "createdAt");
    summary.promisedTime = oor::optInstant(order, "promisedTime");
    summary.prepMinutes = oor::optInteger(order, "prepMinutes");
    summary.itemCount = oor::integer(order, "itemCount");
    summary.acceptedByDeviceId = oor::optText(order, "acceptedByDeviceId");
    summary.requestedTimeMode = oor::text(order, "requestedTimeMode", QStringLiteral("asap"));
    summary.refundStatus = oor::optText(order, "refundStatus");
    summary.refundReference = oor::optText(order, "refundReference");
    // Checked, not kept.
    (void)oor::optInteger(order, "refundedCents");
    (void)oor::optInstant(order, "requestedSlotStart");
    return summary;
}

// Anything but a list gives no options, and elements that are not objects are skipped. A field of
// the wrong type inside an option still throws.
std::vector<OnlineOrderLineOption> onlineOrderLineOptionsUitJson(const Json& options) {
    std::vector<OnlineOrderLineOption> result;
    if (!options.is_array())
        return result;
    for (const Json& element : options) {
        if (!element.is_object())
            continue;
        OnlineOrderLineOption option;
        option.name = oor::text(element, "name").trimmed();
        option.priceCents = oor::integer(element, "priceCents");
        if (const std::optional<QString> productId = oor::optText(element, "productId")) {
            // A blank product id becomes none. The trimmed form matters because planOnlineBoeking
            // looks up option ids exactly as stored here.
            const QString trimmed = productId->trimmed();
            if (!trimmed.isEmpty())
                option.productId = trimmed;
        }
        (void)oor::optText(element, "optionId");
        (void)oor::optText(element, "groupName");
        result.push_back(std::move(option));
    }
    return result;
}

OnlineOrderLine onlineOrderLineUitJson(const Json& line) {
    if (!line.is_object())
        throw std::invalid_argument("online bestelregel is geen object");
    OnlineOrderLine result;
    result.productId = oor::text(line, "productId");
    result.name = oor::text(line, "name");
    // Only a missing quantity becomes 1. A sent 0 is kept, and planOnlineBoeking refuses it later.
    result.quantity = oor::integer(line, "quantity", 1);
    result.unitPriceCents = oor::integer(line, "unitPriceCents");
    result.lineTotalCents = oor::integer(line, "lineTotalCents");
    result.note = oor::optText(line, "note");
    result.baseName = oor::optText(line, "baseName");
    // Stays optional because splitsOnlineRegel treats a missing base price differently from a base
    // price of 0.
    result.baseUnitPriceCents = oor::optInteger(line, "baseUnitPriceCents");
    if (const Json* options = oor::present(line, "options"))
        result.options = onlineOrderLineOptionsUitJson(*options);
    return result;
}

OnlineOrderDetail onlineOrderDetailUitJson(const Json& order) {
    OnlineOrderDetail detail;
    // Must run first: it throws when order is not an object, and the direct find on "delivery"
    // below relies on that.
    detail.summary = onlineOrderSummaryUitJson(order);
    // Missing lines leave the list empty, whereas a value that is not a list throws. Elements that
    // are not objects are dropped without an error.
    if (const Json* lines = oor::present(order, "lines")) {
        if (!lines->is_array())
            oor::wrongType("lines", "lijst");
        for (const Json& line : *lines)
            if (line.is_object())
                detail.lines.push_back(onlineOrderLineUitJson(line));
    }
    detail.subtotalCents = oor::integer(order, "subtotalCents");
    detail.discountCents = oor::integer(order, "discountCents");
    detail.deliveryFeeCents = oor::integer(order, "deliveryFeeCents");
    detail.tipCents = oor::integer(order, "tipCents");
    detail.customerNote = oor::optText(order, "customerNote");
    (void)oor::optText(order, "customerEmail");

    // A delivery value that is not an object is ignored, leaving all delivery fields unset.
    const auto deliveryIt = order.find("delivery");
    if (deliveryIt != order.end() && deliveryIt->is_object()) {
        const Json& delivery = *deliveryIt;
        detail.deliveryStreetLine = oor::addressLine(delivery, "street", "houseNumber");
        detail.deliveryPostalLine = oor::addressLine(delivery, "postalCode", "city");
        QStringList lines;
        // Puts a comma between street line and postal line only when both exist, so a lone line
        // has no stray separator.
        for (const auto& line : {detail.deliveryStreetLine, detail.deliveryPostalLine})
            if (line)
                lines.push_back(*line);
        if (!lines.isEmpty())
            detail.deliveryAddress = lines.join(QStringLiteral(", "));
        // A delivery note of another type is ignored, unlike customerNote above, which throws.
        if (const Json* note = oor::present(delivery, "note"); note && note->is_string()) {
            const QString trimmed = QString::fromStdString(note->get<std::string>()).trimmed();
            if (!trimmed.isEmpty())
                detail.deliveryNote = trimmed;
        }
    }
    return detail;
}

// None means the answer has no usable "orders" list; an empty list gives a queue without orders.
// One order with a field of the wrong type makes the whole call throw.
std::optional<OnlineWachtrij> onlineWachtrijUitJson(const Json& answer) {
    if (!answer.is_object())
        return std::nullopt;
    const auto ordersIt = answer.find("orders");
    if (ordersIt == answer.end() || !ordersIt->is_array())
        return std::nullopt;
    OnlineWachtrij queue;
    for (const Json& order : *ordersIt)
        if (order.is_object())
            queue.orders.push_back(onlineOrderSummaryUitJson(order));
    const auto autoIt = answer.find("autoAccept");
    if (autoIt != answer.end() && autoIt->is_object()) {
        const auto enabled = autoIt->find("enabled");
        // Only a real JSON true switches this on; the text "true" or the number 1 leaves it off.
        queue.autoAcceptEnabled = enabled != autoIt->end() && enabled->is_boolean() && enabled->get<bool>();
        // The default of 20 applies when the autoAccept object lacks the key. Without that object
        // the record keeps its own initial values.
        const qint64 minutes = oor::integer(*autoIt, "prepMinutes", 20);
        // Clamping before the cast keeps the value in range: with a 32-bit int, 3000000000 becomes
        // 2147483647 instead of wrapping to a negative number.
        queue.prepMinutes = static_cast<int>(
            std::clamp<qint64>(minutes, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    return queue;
}

} // namespace venquil
