#pragma once

// The rules behind turning an accepted online order into kitchen lines and, when the customer prepaid,
// a finalized sale; and behind booking back a cancelled order. No database or network access.

#include "core/domain/sales/order_entries.h"
#include "core/online/online_order_records.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

struct SaleLineEntry;
struct LinkedRetourLineInput;

// An online line read as one base product with options.
struct OnlineRegelSplitsing {
    QString basisNaam;
    qint64 basisPrijsCents = 0;
    std::vector<OnlineOrderLineOption> opties;

    bool operator==(const OnlineRegelSplitsing&) const = default;
};

// Splits only when the base price plus the option prices is exactly the line's unit price.
std::optional<OnlineRegelSplitsing> splitsOnlineRegel(const OnlineOrderLine& line);
// The product ids of the options of every line that splits, in first-seen order.
QStringList onlineOptieArtikelIds(const std::vector<OnlineOrderLine>& lines);

// "online_prepaid" and "paid".
bool isOnlineVooruitbetaald(const OnlineOrderSummary& summary);
// "pickup" -> "take_away", "delivery" -> "delivery", "eat_in" -> "eat_in"; else none.
std::optional<QString> bestelwijzeVanOnlineFulfillment(const QString& fulfillmentType);

// The revenue group and tax rate of a local product.
struct OnlineArtikelInfo {
    std::optional<QString> revenueGroupId;
    std::optional<QString> taxRateId;
};

// The order and lines of the kitchen tickets of an online order (not stored). The caller records the
// service mode of `orderId` from `bestelwijzeVanOnlineFulfillment`.
std::pair<OrderFoundationEntry, std::vector<OrderLineEntry>>
onlineWerkbonOrder(const OnlineOrderDetail& detail, const QString& locationId, const QDateTime& now,
                   const std::map<QString, OnlineArtikelInfo>& productInfo, const QString& orderId,
                   const QSet<QString>& depositIds, const QString& tenantId);

struct OnlineBoekPlan {
    std::vector<OnlineOrderLine> regels;    // empty when refused
    std::optional<QString> bezorgArtikelId; // the product that carries the delivery fee
    qint64 kortingCents = 0;
    qint64 fooiCents = 0;
    qint64 nettoCents = 0;        // lines + delivery fee - discount, tip excluded
    std::optional<QString> reden; // the reason code that blocks booking

    bool operator==(const OnlineBoekPlan&) const = default;
};

// The first failing check decides; never throws.
OnlineBoekPlan planOnlineBoeking(const QSet<QString>& knownProductIds,
                                 const std::optional<QString>& bezorgArtikelId,
                                 const OnlineOrderDetail& detail);
// The operator explanation of a reason code.
QString onlineBoekRedenTekst(const QString& code);

enum class OnlineTerugboekingSoort { geboekt, alGedaan, mislukt };

struct OnlineTerugboeking {
    OnlineTerugboekingSoort soort = OnlineTerugboekingSoort::mislukt;
    std::optional<QString> retourBonnummer;
    qint64 bedragCents = 0;
    std::optional<QString> reden;
    std::optional<QString> bonnummer;

    bool operator==(const OnlineTerugboeking&) const = default;
};

// The linked-return lines that take back the whole sale.
std::vector<LinkedRetourLineInput> onlineTegenboekingRegels(const std::vector<SaleLineEntry>& saleLines);
// The operator message of a cancellation, or none when there is nothing to tell.
std::optional<QString> onlineAnnuleringMelding(bool keukenGemeld, const QString& label,
                                               const std::optional<QString>& refundStatus,
                                               const std::optional<OnlineTerugboeking>& terugboeking);

} // namespace venquil
