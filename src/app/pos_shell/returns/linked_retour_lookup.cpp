/*
 * Works out the decisions of a return on receipt from values the caller has already read: which
 * sales match, what came back earlier, how to refund and what to claim. Nothing here touches the
 * database or network itself; the payment method lookup comes in as a callback. The claim and the
 * refund key are both built from the selected lines. The refund record is stored as text between
 * attempts, so its writer and reader have to change together.
 */
#include "app/pos_shell/returns/linked_retour_lookup.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/use_cases/returns/netwerk_bon.h"
#include "core/use_cases/sales/returns/linked_retour_helpers.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace linked_retour_lookup_detail {

// An absent and an empty order line id are treated alike: both fall back to the sale line id.
QString lookupRegelSleutel(const LinkedRetourLineInput& line) {
    const QString key = line.sourceOrderLineId.value_or(QString());
    return key.isEmpty() ? line.originSaleLineId : key;
}

// A value of another type reads as missing, because asking the JSON library for a string there
// would throw.
std::optional<QString> lookupTekstVeld(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace linked_retour_lookup_detail

using namespace linked_retour_lookup_detail;

bool isLinkedRetourTreffer(const SaleEntry& sale, const BonnummerZoekterm& term) {
    if (sale.saleType == SaleType::linked_retour)
        return false;
    // A sale without a receipt number compares unequal to every number, so it drops out here.
    if (sale.receiptNumber != term.nummer)
        return false;
    if (!term.kassanummer)
        return !isKassaReeks(sale.receiptSeries);
    return isKassaReeks(sale.receiptSeries) && sale.deviceNumber == term.kassanummer;
}

void sorteerLinkedRetourKandidaten(QList<LinkedRetourKandidaat>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const LinkedRetourKandidaat& a, const LinkedRetourKandidaat& b) {
                         // Must stay a strict comparison: with >= two equal times would each sort
                         // before the other, which std::stable_sort does not allow.
                         return a.createdAt > b.createdAt;
                     });
}

LinkedRetourKandidaat netwerkKandidaat(const Json& bon, const QString& registerName) {
    const NetwerkBon receipt(bon);
    LinkedRetourKandidaat candidate;
    candidate.saleId = receipt.saleId();
    candidate.receiptNumberText = netwerkBonNummerWeergave(receipt).value_or(QString());
    candidate.registerName = registerName;
    candidate.createdAt = receipt.createdAt();
    // A missing or malformed total leaves the candidate's default amount in place instead of
    // failing the whole list. A fractional number is rounded to whole cents: 1249.6 becomes 1250.
    const auto totals = bon.find("totals");
    if (totals != bon.end() && totals->is_object()) {
        const auto total = totals->find("totalCents");
        if (total != totals->end() && total->is_number())
            candidate.totalCents = total->is_number_integer()
                                       ? total->get<qint64>()
                                       : static_cast<qint64>(std::llround(total->get<double>()));
    }
    return candidate;
}

// Example: own returns of 1 under the sale line id and 1 under the order line id make 2. If the
// main register also counts 2 the result is 2, not 4; if it counts 3, another register took one
// back and the result is 3.
QHash<QString, double> eigenBonTerug(const std::vector<SaleLineEntry>& lines,
                                     const QHash<QString, double>& eigen,
                                     const std::map<QString, double>& hoofdkassa) {
    QHash<QString, double> terug;
    for (const SaleLineEntry& line : lines) {
        const QString orderKey = line.sourceOrderLineId.isEmpty() ? line.id : line.sourceOrderLineId;
        double own = eigen.value(line.id);
        // Without an order line id both keys are the same, and adding again would count one return
        // twice.
        if (orderKey != line.id)
            own += eigen.value(orderKey);
        const auto counted = hoofdkassa.find(orderKey);
        const double main =
            counted == hoofdkassa.end() || !std::isfinite(counted->second) ? 0.0 : counted->second;
        const double returned = std::max(own, main);
        // Lines of which nothing came back are left out, so a missing key means zero.
        if (returned > 0.0)
            terug.insert(line.id, returned);
    }
    return terug;
}

PosTerugbetaalwijze kiesTerugbetaalwijze(const std::vector<SalePaymentEntry>& payments,
                                         bool heeftVoltooideKaartbetaling,
                                         const std::function<bool(const QString&)>& electronic) {
    std::vector<const SalePaymentEntry*> booked;
    for (const SalePaymentEntry& payment : payments)
        if (isGeboekteBetaling(payment))
            booked.push_back(&payment);
    // The first electronic payment in the given order decides. A sale paid partly in cash and
    // partly by card therefore gets the card proposal, even when the cash payment comes first.
    for (const SalePaymentEntry* payment : booked) {
        if (!electronic(payment->paymentMethodId))
            continue;
        // The controller compares this provider text with its own constant to recognise a card
        // refund, so the two must stay equal.
        if (heeftVoltooideKaartbetaling)
            return {payment->paymentMethodId, QStringLiteral("pin (terugboeking)"),
                    QStringLiteral("multisafepay")};
        return {payment->paymentMethodId, QStringLiteral("pin — boek het zelf terug op de terminal"),
                QStringLiteral("manual")};
    }
    return {booked.empty() ? QStringLiteral("cash") : booked.front()->paymentMethodId,
            QStringLiteral("contant"), QStringLiteral("manual")};
}

// Example: two lines with key "a" and quantities -1 and -2 give {"a": 3.0}. A quantity that is not
// finite adds 0 but still creates its key.
Json linkedRetourClaimRegels(const std::vector<LinkedRetourLineInput>& lines) {
    Json regels = Json::object();
    for (const LinkedRetourLineInput& line : lines) {
        if (line.korting)
            continue;
        const std::string key = lookupRegelSleutel(line).toStdString();
        const double quantity = std::isfinite(line.quantity) ? std::abs(line.quantity) : 0.0;
        const auto it = regels.find(key);
        const double earlier = it == regels.end() ? 0.0 : it->get<double>();
        regels[key] = earlier + quantity;
    }
    return regels;
}

// Discount lines count here although the claim skips them: an article of 500 cents with a discount
// of -50 gives 450.
qint64 linkedRetourTerugTeBetalenCents(const std::vector<LinkedRetourLineInput>& lines) {
    qint64 sum = 0;
    for (const LinkedRetourLineInput& line : lines)
        sum += linkedRetourBrutoCents(line);
    return sum;
}

// A blank reason counts as none. The general text then shows the error code in brackets, so the
// operator still has something to report.
QString pinTerugboekingMelding(const QString& errorCode, const std::optional<QString>& reason) {
    static const QString tail =
        QStringLiteral(". Kies eventueel \"Contant\" om het geld uit de lade terug te geven.");
    const QString why = reason.value_or(QString()).trimmed();
    if (errorCode == QLatin1String("provider.order_not_found"))
        return QStringLiteral(
            "PIN terugboeking mislukt: originele transactie niet gevonden bij MultiSafepay.");
    if (errorCode == QLatin1String("provider.refund_rejected"))
        return QStringLiteral("PIN terugboeking geweigerd door MultiSafepay") +
               (why.isEmpty() ? QStringLiteral(" (bijv. al volledig terugbetaald)")
                              : QStringLiteral(": ") + why) +
               tail;
    return QStringLiteral("PIN terugboeking mislukt") +
           (why.isEmpty() ? QStringLiteral(" (") + errorCode + QLatin1Char(')')
                          : QStringLiteral(" — MultiSafepay: ") + why) +
           tail;
}

// Each line contributes its id, absolute quantity and discount flag; amounts are not part of the
// key. Twelve significant digits absorb rounding noise, so 0.1 + 0.2 and 0.3 both become "0.3".
// Changing this format would make refund records that are already stored impossible to find by
// their lines.
QString linkedRetourTerugstortingSleutel(const QString& saleId,
                                         const std::vector<LinkedRetourLineInput>& lines) {
    QStringList parts;
    for (const LinkedRetourLineInput& line : lines)
        parts.append(QStringLiteral("%1|%2|%3")
                         .arg(line.originSaleLineId)
                         .arg(std::abs(line.quantity), 0, 'g', 12)
                         .arg(line.korting ? 1 : 0));
    parts.sort();
    const QByteArray digest =
        QCryptographicHash::hash(parts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
    return linkedRetourTerugstortingVoorvoegsel(saleId) + QString::fromLatin1(digest.left(32));
}

// The closing dot keeps sale "12" from matching the keys of sale "123" in a prefix search.
QString linkedRetourTerugstortingVoorvoegsel(const QString& saleId) {
    return QStringLiteral("linked_retour.terugstorting.") + saleId + QLatin1Char('.');
}

QString LinkedRetourTerugstorting::toText() const {
    Json json{{"retourSaleId", retourSaleId},
              {"paymentMethodId", paymentMethodId},
              {"amountCents", amountCents},
              {"mspOrderId", mspOrderId}};
    // Left out when there is none; fromText reads the missing key back as none, so a record
    // survives the round trip unchanged.
    if (refundTransactionId)
        json["refundTransactionId"] = *refundTransactionId;
    return jsonText(json);
}

std::optional<LinkedRetourTerugstorting> LinkedRetourTerugstorting::fromText(const QString& text) {
    const Json json = parsePeerJson(text.toUtf8());
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    LinkedRetourTerugstorting record;
    const std::optional<QString> retourSaleId = lookupTekstVeld(json, "retourSaleId");
    const std::optional<QString> paymentMethodId = lookupTekstVeld(json, "paymentMethodId");
    const std::optional<QString> mspOrderId = lookupTekstVeld(json, "mspOrderId");
    const auto amount = json.find("amountCents");
    // The return sale id must not be empty because a retry books under it. The amount must be a
    // JSON integer: 12.5 or "1250" makes the whole record invalid.
    if (!retourSaleId || retourSaleId->isEmpty() || !paymentMethodId || !mspOrderId || amount == json.end() ||
        !amount->is_number_integer())
        return std::nullopt;
    record.retourSaleId = *retourSaleId;
    record.paymentMethodId = *paymentMethodId;
    record.mspOrderId = *mspOrderId;
    record.amountCents = amount->get<qint64>();
    record.refundTransactionId = lookupTekstVeld(json, "refundTransactionId");
    return record;
}

QString linkedRetourNietGeboektMelding(const QString& errorText) {
    return QStringLiteral("Het geld is teruggestort op de pas, maar de retour is niet geboekt (") +
           errorText + QStringLiteral("). Probeer de retour opnieuw: er wordt niet nog eens teruggestort.");
}

} // namespace venquil
