/*
 * Presents a receipt received as JSON as the sale, line and payment entries that the rest of the
 * program works with. NetwerkBon keeps its own copy of the receipt and reads fields from it on
 * demand, so the getters have no required order and a conversion never changes the receipt.
 * alsVerkoop, alsRegels and alsBetalingen use the same saleId, which ties their results together.
 * Fields that the receipt lacks stay empty or get a fixed default.
 */
#include "core/use_cases/returns/netwerk_bon.h"

#include "core/domain/sales/bonnummer.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/use_cases/returns/retour_bon_velden.h"

namespace venquil {

namespace netwerk_bon_detail {

// Static, so that objectOnder can return a reference to it that stays valid.
const Json& leegObject() {
    static const Json value = Json::object();
    return value;
}

// A missing or mistyped child reads as an empty object, so alsVerkoop can look up fields in
// "order" and "totals" without checking for them first.
const Json& objectOnder(const Json& object, const char* key) {
    if (!object.is_object())
        return leegObject();
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return leegObject();
    return *it;
}

// The pointers refer to entries inside `object` and hold only while it lives unchanged. Entries
// that are not objects are skipped, so the result can be shorter than the list.
std::vector<const Json*> objectenInLijst(const Json& object, const char* key) {
    std::vector<const Json*> out;
    if (!object.is_object())
        return out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    for (const Json& entry : *it) {
        if (entry.is_object())
            out.push_back(&entry);
    }
    return out;
}

// The first non-empty text among the keys of an online payment reference.
std::optional<QString> orderVerwijzing(const Json& reference) {
    // The order of the keys is the order of preference: "orderId" is looked at only when
    // "merchantOrderId" gives no text.
    for (const char* key : {"merchantOrderId", "orderId", "order_id"}) {
        if (auto value = retour_bon_velden::tekst(reference, key))
            return value;
    }
    return std::nullopt;
}

} // namespace netwerk_bon_detail

// The receipt is copied once into a shared constant, so the caller's JSON may go away afterwards.
// The clock is kept by address and must outlive this object.
NetwerkBon::NetwerkBon(const Json& bon, const Clock& clock)
    : _bon(std::make_shared<const Json>(bon)), _clock(&clock) {}

QString NetwerkBon::saleId() const {
    return retour_bon_velden::tekst(*_bon, "saleId").value_or(QString());
}

std::optional<qint64> NetwerkBon::deviceNumber() const {
    return retour_bon_velden::geheelOfNull(*_bon, "deviceNumber");
}

std::optional<qint64> NetwerkBon::receiptNumber() const {
    return retour_bon_velden::geheelOfNull(*_bon, "receiptNumber");
}

std::optional<QString> NetwerkBon::receiptSeries() const {
    return retour_bon_velden::tekst(*_bon, "receiptSeries");
}

std::optional<QString> NetwerkBon::deviceLabel() const {
    return retour_bon_velden::tekst(*_bon, "deviceLabel");
}

// A missing or unreadable time gives the present moment, so for such a receipt two calls can
// return different times.
QDateTime NetwerkBon::createdAt() const {
    if (const auto text = retour_bon_velden::tekst(*_bon, "createdAt")) {
        const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed.toLocalTime();
    }
    return _clock->nowUtc().toLocalTime();
}

std::map<QString, double> NetwerkBon::alTerug() const {
    std::map<QString, double> out;
    const auto it = _bon->find("alTerug");
    if (it == _bon->end() || !it->is_object())
        return out;
    // A key whose value is no number stays in the map with 0 instead of being dropped.
    for (const auto& [key, value] : it->items())
        out[QString::fromStdString(key)] = value.is_number() ? value.get<double>() : 0.0;
    return out;
}

// Looks at the first payment of this provider only, and gives nothing when there is none. Once one
// is found, the receipt's own order id serves as the fallback.
std::optional<QString> NetwerkBon::mspOrderId() const {
    const Json* payment = nullptr;
    for (const Json* candidate : netwerk_bon_detail::objectenInLijst(*_bon, "payments")) {
        if (retour_bon_velden::tekst(*candidate, "paymentProviderId") == QStringLiteral("multisafepay")) {
            payment = candidate;
            break;
        }
    }
    if (!payment)
        return std::nullopt;
    // The reference is JSON packed inside a text, so it has to be parsed again. A missing,
    // unreadable or idless reference ends at the fallback below.
    const auto reference = payment->find("providerExternalReferenceJson");
    if (reference != payment->end() && reference->is_string()) {
        const Json decoded = parsePeerJson(QString::fromStdString(reference->get<std::string>()));
        if (!decoded.is_discarded() && decoded.is_object()) {
            if (auto id = netwerk_bon_detail::orderVerwijzing(decoded))
                return id;
        }
    }
    return retour_bon_velden::tekst(*_bon, "orderId");
}

// The tenant and location come from the caller, not from the receipt. The status fields are fixed
// values that describe a finished and fully paid sale.
SaleEntry NetwerkBon::alsVerkoop(const QString& locationId, const QString& tenantId) const {
    const Json& bon = *_bon;
    const Json& order = netwerk_bon_detail::objectOnder(bon, "order");
    const Json& totals = netwerk_bon_detail::objectOnder(bon, "totals");
    SaleEntry sale;
    sale.id = saleId();
    sale.tenantId = tenantId;
    sale.locationId = locationId;
    // A receipt without an order id uses its sale id, so the field is filled whenever the sale id
    // is.
    sale.orderId = retour_bon_velden::tekst(bon, "orderId").value_or(sale.id);
    sale.customerId = retour_bon_velden::tekst(bon, "customerId");
    sale.orderTypeSnapshot = retour_bon_velden::tekst(order, "orderType");
    sale.salesChannelSnapshot = retour_bon_velden::tekst(bon, "salesChannel");
    // The channel on the receipt itself goes before the one recorded in its order.
    if (!sale.salesChannelSnapshot)
        sale.salesChannelSnapshot = retour_bon_velden::tekst(order, "salesChannel");
    sale.deviceNumber = deviceNumber();
    sale.deviceSequence = retour_bon_velden::geheelOfNull(bon, "deviceSequence");
    sale.receiptNumber = receiptNumber();
    sale.receiptSeries = receiptSeries();
    sale.saleType = SaleType::normal;
    sale.status = QStringLiteral("finalized");
    sale.settlementType = QStringLiteral("immediate");
    sale.paymentStatus = QStringLiteral("paid");
    sale.invoicePending = false;
    sale.subtotalCents = retour_bon_velden::geheel(totals, "subtotalCents");
    sale.taxCents = retour_bon_velden::geheel(totals, "taxCents");
    sale.totalCents = retour_bon_velden::geheel(totals, "totalCents");
    // Follows from the fixed "paid" status: the paid amount is taken to be the total and is not
    // added up from the payments.
    sale.paidTotalCents = sale.totalCents;
    sale.currencyCode = retour_bon_velden::tekst(totals, "currencyCode").value_or(QStringLiteral("EUR"));
    sale.createdAt = createdAt();
    sale.version = 1;
    sale.source = MasterdataSource::local;
    return sale;
}

std::vector<SaleLineEntry> NetwerkBon::alsRegels() const {
    // Lines get their rate id through their percentage, by way of the receipt's tax rows. The
    // first id for a percentage wins: with rows 2100 "a" and 2100 "b", a line at 2100 gets "a".
    std::map<qint64, QString> taxRateByBasisPoints;
    for (const Json* tax : netwerk_bon_detail::objectenInLijst(*_bon, "taxes")) {
        const auto basisPoints = retour_bon_velden::geheelOfNull(*tax, "taxRatePercentBasisPoints");
        const auto id = retour_bon_velden::tekst(*tax, "taxRateId");
        if (basisPoints && id && !taxRateByBasisPoints.count(*basisPoints))
            taxRateByBasisPoints.emplace(*basisPoints, *id);
    }
    const QString sale = saleId();
    std::vector<SaleLineEntry> out;
    for (const Json* line : retour_bon_velden::regels(*_bon)) {
        const auto key = retour_bon_velden::tekst(*line, "lineKey");
        // The line key becomes the entry's id, and child lines refer to their parent by it, so a
        // line without one cannot be used. Deleted lines are left out as well.
        if (!key || retour_bon_velden::tekst(*line, "lineType") == QStringLiteral("deleted"))
            continue;
        SaleLineEntry entry;
        entry.id = *key;
        entry.sourceOrderLineId = *key;
        entry.saleId = sale;
        entry.parentSaleLineId = retour_bon_velden::tekst(*line, "parentLineKey");
        entry.productId = retour_bon_velden::tekst(*line, "productId");
        entry.lineType = retour_bon_velden::tekst(*line, "lineType").value_or(QStringLiteral("product"));
        entry.name = retour_bon_velden::tekst(*line, "name").value_or(QString());
        entry.quantity = retour_bon_velden::getal(*line, "quantity");
        entry.unitPriceCents = retour_bon_velden::geheel(*line, "unitPriceCents");
        entry.totalCents = retour_bon_velden::geheel(*line, "lineTotalCents");
        entry.taxRatePercentBasisPoints = retour_bon_velden::geheelOfNull(*line, "taxRatePercentBasisPoints");
        // A line whose percentage is absent from the tax rows keeps its percentage but gets no
        // rate id.
        if (entry.taxRatePercentBasisPoints) {
            const auto found = taxRateByBasisPoints.find(*entry.taxRatePercentBasisPoints);
            if (found != taxRateByBasisPoints.end())
                entry.taxRateId = found->second;
        }
        entry.revenueGroupId = retour_bon_velden::tekst(*line, "revenueGroupId");
        const auto weight = line->find("isWeightLine");
        // Only a real boolean true counts; a missing key or another type means no weight line.
        entry.isWeightLine = weight != line->end() && weight->is_boolean() && weight->get<bool>();
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<SalePaymentEntry> NetwerkBon::alsBetalingen() const {
    const QString sale = saleId();
    // Read once before the loop, so the payments share one time even when createdAt falls back to
    // the clock.
    const QDateTime created = createdAt();
    std::vector<SalePaymentEntry> out;
    for (const Json* payment : netwerk_bon_detail::objectenInLijst(*_bon, "payments")) {
        const auto methodId = retour_bon_velden::tekst(*payment, "paymentMethodId");
        SalePaymentEntry entry;
        // Sale "s1" paid by method "pin" gives "s1-pin". Without a method id the entry's id ends
        // in "betaling" and the method is taken to be cash.
        entry.id = sale + QLatin1Char('-') + methodId.value_or(QStringLiteral("betaling"));
        entry.saleId = sale;
        entry.paymentMethodId = methodId.value_or(QStringLiteral("cash"));
        entry.amountCents = retour_bon_velden::geheel(*payment, "amountCents");
        entry.currencyCode =
            retour_bon_velden::tekst(*payment, "currencyCode").value_or(QStringLiteral("EUR"));
        entry.paymentStatus = QStringLiteral("recorded");
        entry.createdAt = created;
        out.push_back(std::move(entry));
    }
    return out;
}

std::optional<QString> netwerkBonNummerWeergave(const NetwerkBon& bon) {
    return bonnummerWeergave(bon.deviceNumber(), bon.receiptNumber(), bon.receiptSeries());
}

QString netwerkBonKassaLabel(const NetwerkBon& bon) {
    const std::optional<QString> label = bon.deviceLabel();
    const std::optional<qint64> number = bon.deviceNumber();
    // The number is added only when the label does not show it yet: "Bar" with number 3 becomes
    // "Bar (kassa 3)", while "Kassa 3" stays as it is.
    if (label && number && !label->contains(QString::number(*number)))
        return *label + QStringLiteral(" (kassa ") + QString::number(*number) + QLatin1Char(')');
    if (label)
        return *label;
    if (number)
        return QStringLiteral("Kassa ") + QString::number(*number);
    return QStringLiteral("Andere kassa");
}

} // namespace venquil
