#pragma once

// The one JSON form in which a parked order travels between registers: the payload with its order map and
// order line maps, how it is built from the local stores and how a received one is stored as a local order.
// Times are written as the stores give them back (whole seconds, local time) as local ISO 8601 text without
// zone designator; readers take any ISO 8601 date-time and read a text without zone as local time.

#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class Clock;
class OrderFoundationRepository;
class OrderLineRepository;

// A payload from another register that cannot be used: a missing required value, a value of the wrong type,
// an unreadable time or a number that is not a finite whole number in range.
class ParkedOrderPayloadError : public std::runtime_error {
public:
    explicit ParkedOrderPayloadError(const QString& message)
        : std::runtime_error("parked_order.invalid_payload: " + message.toStdString()) {}
};

// The values of one payload's top level besides its maps.
struct ParkedOrderPayloadHeader {
    std::optional<QString> customerName;
    std::optional<QString> lockedByDeviceId;
    std::optional<QString> lockedByUserId;
    QString sourceDeviceId;
    // Only for a push after a park that hands the order to another session.
    bool isSessionTransfer = false;
    std::optional<QString> ownerUserId;
};

class ParkedOrderPayload {
public:
    // Whole numbers read from another register must lie within ±(2^53 − 1), what every JSON reader keeps
    // exact.
    static constexpr qint64 kMaxWholeNumber = 9007199254740991LL;

    // The order map: every key present (null when empty) except "tableBillNumber", which is written only when
    // the order has one. Order number, bill-printed time and service mode are left out.
    static Json foundationToMap(const OrderFoundationEntry& order);
    // The order line map: every key present except "stockBookedQty", written only when not 0. The weight flag
    // and kitchen-announced time are left out.
    static Json lineToMap(const OrderLineEntry& line);
    // Quantities of the live top-level product lines; options, deposits, discounts and the rest count
    // nothing.
    static double parkedOrderArticleUnits(const std::vector<OrderLineEntry>& lines);

    // The payload of an order with its live lines, keys in their fixed order.
    static Json build(const OrderFoundationEntry& order, const std::vector<OrderLineEntry>& lines,
                      const ParkedOrderPayloadHeader& header);

    // Stores a received payload. Without "foundation" nothing happens. An unknown order is created with every
    // line of the payload; a known one only gets a missing customer name filled in (version + 1, change time
    // now). A line of another order, tenant or location is refused. Every error (ParkedOrderPayloadError, a
    // store's error such as a duplicate line id) reaches the caller; writes made before it stay unless the
    // caller's transaction rolls back.
    static void importFromHubPayload(const Json& payload, OrderLineRepository& lines,
                                     OrderFoundationRepository& orders, const Clock& clock);

    // A stored time as local ISO 8601 text with milliseconds and no zone designator.
    static QString localIsoText(const QDateTime& time);
    // Any ISO 8601 date-time; without zone designator it is local time. None for an unreadable text.
    static std::optional<QDateTime> parseIsoDateTime(const QString& text);

    // Readers shared with the panel rows. Each throws ParkedOrderPayloadError naming the key.
    static std::optional<QString> optionalText(const Json& object, const char* key);
    static QString requiredText(const Json& object, const char* key);
    static QDateTime requiredTime(const Json& object, const char* key);
    static std::optional<QDateTime> optionalTime(const Json& object, const char* key);
    // A number that must be a finite whole number within ±kMaxWholeNumber.
    static std::optional<qint64> optionalWholeNumber(const Json& object, const char* key);
    // A finite number.
    static std::optional<double> optionalNumber(const Json& object, const char* key);

    // The order and lines a payload describes, read without writing anything.
    static OrderFoundationEntry orderFromMap(const Json& foundation, const Json& payload);
    static OrderLineEntry lineFromMap(const Json& map);
};

} // namespace venquil
