#pragma once

// The online shop's orders as a register reads them from the online order API: the queue of active
// orders, one order with its lines and options, and the outcomes of accepting and cancelling. Records are
// immutable once read. Readers take the JSON the API answered: an absent or null value takes its default,
// a present value of the wrong JSON type makes the read fail with std::invalid_argument.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

struct OnlineOrderLineOption {
    QString name;                     // "name", trimmed; "" when absent
    qint64 priceCents = 0;            // "priceCents"
    std::optional<QString> productId; // "productId", trimmed; none when absent or empty

    bool operator==(const OnlineOrderLineOption&) const = default;
};

struct OnlineOrderLine {
    QString productId; // the local product id; "" when absent
    QString name;      // as shown on the ordering site, options included
    qint64 quantity = 1;
    qint64 unitPriceCents = 0; // options included
    qint64 lineTotalCents = 0;
    std::optional<QString> note;
    std::optional<QString> baseName;          // the product without its options
    std::optional<qint64> baseUnitPriceCents; // the price without its options
    std::vector<OnlineOrderLineOption> options;

    bool operator==(const OnlineOrderLine&) const = default;
};

struct OnlineOrderSummary {
    QString id;
    QString publicCode;
    std::optional<qint64> seqNo;
    QString status;                                     // "awaiting_acceptance", "accepted", "ready", ...
    QString fulfillmentType = QStringLiteral("pickup"); // "pickup", "delivery", "eat_in"
    QString paymentMode;                                // "online_prepaid", "pay_on_delivery", ...
    QString paymentStatus = QStringLiteral("pending");
    QString customerName;
    std::optional<QString> customerPhone;
    qint64 totalCents = 0; // what the customer pays, tip included
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> promisedTime;
    std::optional<qint64> prepMinutes;
    qint64 itemCount = 0;
    std::optional<QString> acceptedByDeviceId;
    QString requestedTimeMode = QStringLiteral("asap"); // "asap" or "scheduled"
    std::optional<QString> refundStatus;                // "refunded", "manual", "failed"
    std::optional<QString> refundReference;

    bool isNew() const { return status == QLatin1String("awaiting_acceptance"); }
    bool isPaid() const { return paymentStatus == QLatin1String("paid"); }
    // A cancelled order whose prepaid money has not gone back yet.
    bool moetTerugstorten() const {
        return paymentMode == QLatin1String("online_prepaid") && isPaid() &&
               refundStatus != std::optional<QString>(QStringLiteral("refunded")) &&
               refundStatus != std::optional<QString>(QStringLiteral("manual"));
    }

    bool operator==(const OnlineOrderSummary&) const = default;
};

struct OnlineOrderDetail {
    OnlineOrderSummary summary;
    std::vector<OnlineOrderLine> lines;
    qint64 subtotalCents = 0;
    qint64 discountCents = 0;
    qint64 deliveryFeeCents = 0;
    qint64 tipCents = 0;
    std::optional<QString> customerNote;
    std::optional<QString> deliveryAddress;    // street line and postal line joined by ", "
    std::optional<QString> deliveryStreetLine; // street and house number
    std::optional<QString> deliveryPostalLine; // postal code and city
    std::optional<QString> deliveryNote;

    bool operator==(const OnlineOrderDetail&) const = default;
};

// The queue of active orders.
struct OnlineWachtrij {
    std::vector<OnlineOrderSummary> orders;
    bool autoAcceptEnabled = false;
    int prepMinutes = 20;

    bool operator==(const OnlineWachtrij&) const = default;
};

enum class OnlineAcceptUitkomst {
    geaccepteerd,   // this register accepted it
    alGeaccepteerd, // another register was first
    mislukt,        // anything else
};

struct OnlineAnnuleerUitkomst {
    bool ok = false;
    std::optional<QString> message; // operator message on failure
    std::optional<QString> errorCode;
    std::optional<QString> refundStatus;
    qint64 refundedCents = 0;

    bool operator==(const OnlineAnnuleerUitkomst&) const = default;
};

// How the money of a cancelled prepaid order goes back.
enum class OnlineTerugstorten {
    multisafepay, // the portal refunds through its payment provider (preselected)
    zelf,         // the shop refunds the customer itself
};
// The text sent under "refund": "msp" or "zelf".
QString onlineTerugstortenRefund(OnlineTerugstorten terugstorten);

// Readers (std::invalid_argument for a present value of the wrong JSON type).
OnlineOrderSummary onlineOrderSummaryUitJson(const Json& order);
// `order` is the object under "order" of the detail answer.
OnlineOrderDetail onlineOrderDetailUitJson(const Json& order);
OnlineOrderLine onlineOrderLineUitJson(const Json& line);
// The options of a line: a value that is not a list gives an empty list, elements that are not objects are
// skipped.
std::vector<OnlineOrderLineOption> onlineOrderLineOptionsUitJson(const Json& options);
// The queue answer; none when "orders" is not a list.
std::optional<OnlineWachtrij> onlineWachtrijUitJson(const Json& answer);

} // namespace venquil
