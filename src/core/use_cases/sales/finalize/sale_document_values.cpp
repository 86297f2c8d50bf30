/*
 * Turns values of a finalized sale into the texts and JSON pieces that its documents share, and
 * keeps no state. Display labels and cashier names both go through one trim step,
 * saleTrimmedNonBlank. An absent value appears either as JSON null, through saleTextOrNull, or as
 * a key that is left out. appendReceiptNumberKeys writes into the caller's object, while the other
 * JSON functions return a new value.
 */
#include "core/use_cases/sales/finalize/sale_document_values.h"

#include "core/domain/sales/bonnummer.h"

namespace venquil {

QString saleDocumentTime(const QDateTime& time) {
    // The conversion to UTC comes first, so the text ends in "Z": 14:00 at +02:00 becomes
    // 12:00:00.000Z. An invalid time gives an empty string.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QString> saleTrimmedNonBlank(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> nonEmptyDisplayLabel(const std::optional<QString>& text) {
    const std::optional<QString> trimmed = saleTrimmedNonBlank(text);
    if (!trimmed)
        return std::nullopt;
    // Cutting after the trim keeps leading blanks from using up the 256 UTF-16 units.
    return trimmed->left(256);
}

Json saleTextOrNull(const std::optional<QString>& text) {
    // Only a missing text becomes null; an empty one stays an empty string.
    return text ? Json(*text) : Json(nullptr);
}

std::optional<QString> builtInPaymentMethodName(const QString& paymentMethodId) {
    if (paymentMethodId == QLatin1String("voucher"))
        return QStringLiteral("Kadobon");
    if (paymentMethodId == QLatin1String("account"))
        return QStringLiteral("Op rekening");
    if (paymentMethodId == QLatin1String("online"))
        return QStringLiteral("Online betaald");
    return std::nullopt;
}

void appendReceiptNumberKeys(Json& document, std::optional<qint64> deviceNumber,
                             std::optional<qint64> receiptNumber, const std::optional<QString>& receiptSeries,
                             bool withOrderNumber, std::optional<qint64> orderNumber) {
    if (receiptNumber)
        document["receiptNumber"] = *receiptNumber;
    // The series is never written without a receipt number.
    if (receiptNumber && isKassaReeks(receiptSeries))
        document["receiptSeries"] = "kassa";
    if (withOrderNumber) {
        // With order number 12 and receipt number 340 this shows 12, without an order number 340,
        // and without both the key is left out.
        const std::optional<qint64> shown = orderNumber ? orderNumber : receiptNumber;
        if (shown)
            document["orderNumber"] = *shown;
    }
    if (deviceNumber)
        document["deviceNumber"] = *deviceNumber;
    if (receiptNumber)
        document["deviceSequence"] = *receiptNumber;
}

Json saleTotalsJson(const OrderTotalsComputation& totals) {
    Json json = Json::object();
    json["subtotalCents"] = totals.subtotalCents;
    json["taxCents"] = totals.taxCents;
    json["totalCents"] = totals.totalCents;
    json["currencyCode"] = totals.currencyCode;
    return json;
}

Json saleCashierJson(const std::optional<QString>& userId, const std::optional<QString>& displayName) {
    Json json = Json::object();
    json["userId"] = saleTextOrNull(userId);
    if (const auto name = saleTrimmedNonBlank(displayName))
        json["displayName"] = *name;
    return json;
}

Json saleSettlementJson(const QString& settlementType, const QString& paymentStatus,
                        const PaymentSettlementSnapshot& settlement) {
    Json json = Json::object();
    json["settlementType"] = settlementType;
    json["paymentStatus"] = paymentStatus;
    json["paidTotalCents"] = settlement.paidTotalCents;
    json["changeCents"] = settlement.changeCents;
    json["tipCents"] = settlement.tipCents;
    json["cashbackCents"] = settlement.cashbackCents;
    json["settlementDifferenceCents"] = settlement.settlementDifferenceCents;
    json["roundingCents"] = settlement.roundingCents;
    return json;
}

} // namespace venquil
