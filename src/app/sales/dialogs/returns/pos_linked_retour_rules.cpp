/*
 * Holds the decisions and texts of a return on a receipt as functions without stored state: each
 * result follows from the arguments, apart from the local time zone used for dates. Typed keys
 * build up a receipt number, which is checked for form before a lookup. From the sale that is
 * found, the functions pick the returnable lines, work out the refund in whole cents and tell
 * whether a card refund can be offered. The rest formats titles, quantities and dates, and keeps
 * the dragged sheet within its sizes.
 */
#include "app/sales/dialogs/returns/pos_linked_retour_rules.h"

#include "app/sales/page/pos_display_formats.h"
#include "core/domain/sales/bonnummer.h"
#include "core/use_cases/sales/returns/linked_retour_helpers.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace venquil {

std::optional<QString> linkedRetourBonnummerWeigering(const QString& typed) {
    // Only the form is judged, after trimming, so " 37 " passes. Whether such a receipt exists is
    // left to the lookup.
    if (BonnummerZoekterm::lees(typed.trimmed()))
        return std::nullopt;
    return QStringLiteral("Vul het bonnummer in zoals op de bon, bijvoorbeeld 37 of 5-2.");
}

LinkedRetourToetsUitkomst linkedRetourToets(const QString& current, const PosKey& key) {
    // Enter leaves the text as it is and only asks for the search.
    if (key.action == PosKeyAction::enter)
        return {true, true, current};
    // Backspace on an empty text still counts as handled, so the key does not travel on to another
    // handler.
    if (key.action == PosKeyAction::backspace)
        return {true, false, current.isEmpty() ? current : current.left(current.size() - 1)};
    // Static, so the pattern is compiled once and not at each key press. It checks one key at a
    // time: "5-" followed by "2" gives "5-2", but "--" can be typed too and is left to
    // linkedRetourBonnummerWeigering.
    static const QRegularExpression oneDigitOrHyphen(QStringLiteral("^[0-9-]$"));
    if (key.action == PosKeyAction::character && oneDigitOrHyphen.match(key.text).hasMatch())
        return {true, false, current + key.text};
    return {false, false, current};
}

bool linkedRetourIsKaartbetaling(const QString& paymentMethodId) {
    return paymentMethodId == QLatin1String("card") || paymentMethodId == QLatin1String("pin");
}

bool linkedRetourHeeftPinOrigineel(const LinkedRetourLookupResult& result) {
    // The lookup's flag is enough by itself. Without it, one and the same payment has to be both
    // booked and by card; a booked cash payment beside an unbooked card payment does not count.
    if (result.cardRefundPossible)
        return true;
    return std::any_of(result.salePayments.begin(), result.salePayments.end(), [](const SalePaymentEntry& p) {
        return isGeboekteBetaling(p) && linkedRetourIsKaartbetaling(p.paymentMethodId);
    });
}

std::vector<SaleLineEntry> linkedRetourRetourneerbareRegels(const QList<SaleLineEntry>& saleLines) {
    std::vector<SaleLineEntry> lines;
    for (const SaleLineEntry& line : saleLines)
        if (isRetourneerbareArtikelregel(line))
            lines.push_back(line);
    return lines;
}

qint64 linkedRetourSomCents(const std::vector<LinkedRetourLineInput>& lines) {
    qint64 sum = 0;
    for (const LinkedRetourLineInput& line : lines)
        sum += linkedRetourBrutoCents(line);
    return sum;
}

qint64 linkedRetourTerugTeGevenCents(const QList<SaleLineEntry>& saleLines, const SaleLineEntry& line) {
    const std::vector<SaleLineEntry> all(saleLines.begin(), saleLines.end());
    // The whole sale goes along with the single chosen line, so that the lines belonging to it can
    // be found and their amounts included in the sum.
    return linkedRetourSomCents(linkedRetourRegelsVoor(all, {line}));
}

QString linkedRetourAantal(double quantity) {
    // The range test comes before the cast, since converting a double that does not fit in qint64
    // is undefined. So 2.0 gives "2", while 1.5 and anything from 1e15 up take the general format.
    if (std::isfinite(quantity) && quantity == std::floor(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    // Twelve significant digits hide binary rounding: 0.1 + 0.2 shows as "0.3".
    return QString::number(quantity, 'g', 12);
}

QString linkedRetourRegelDetail(const SaleLineEntry& line) {
    return linkedRetourAantal(line.quantity) + QStringLiteral(" × ") + formatEuroNl(line.unitPriceCents);
}

bool linkedRetourAlTeruggeboekt(const SaleLineEntry& line, double returned) {
    // The small margin absorbs rounding in summed quantities: 0.7 + 0.1 comes out just under 0.8
    // and still counts as fully returned. Requiring more than 0 keeps a line with quantity 0 from
    // counting as returned when nothing came back.
    return std::isfinite(returned) && returned > 0.0 && returned + 1e-9 >= std::abs(line.quantity);
}

QString linkedRetourAlTeruggeboektDetail() {
    return QStringLiteral("Al teruggeboekt");
}

QString linkedRetourBonAlTeruggeboekt() {
    return QStringLiteral(
        "Deze bon is al teruggeboekt, ook als dat op een andere kassa was. Er kan niets meer "
        "terug.");
}

QString linkedRetourBetaalRegel(const QList<SalePaymentEntry>& payments) {
    QStringList kinds;
    for (const SalePaymentEntry& payment : payments) {
        const QString kind = linkedRetourIsKaartbetaling(payment.paymentMethodId) ? QStringLiteral("PIN")
                                                                                  : QStringLiteral("Contant");
        // Different card methods share one label, so payments by "card", "cash" and "pin" give
        // "PIN + Contant".
        if (!kinds.contains(kind))
            kinds << kind;
    }
    return kinds.join(QStringLiteral(" + "));
}

QString linkedRetourBonTitel(const SaleEntry& sale) {
    return QStringLiteral("Bon ") + BonnummerVanVerkoop::bonnummer(sale).value_or(QStringLiteral("–"));
}

QString linkedRetourKopTitel(const SaleEntry& sale, const std::optional<QString>& otherRegisterName) {
    QString title = linkedRetourBonTitel(sale);
    if (otherRegisterName)
        title += QStringLiteral(" · ") + *otherRegisterName;
    return title;
}

QString linkedRetourKandidaatTitel(const LinkedRetourKandidaat& candidate) {
    return QStringLiteral("Bon ") + candidate.receiptNumberText + QStringLiteral(" · ") +
           candidate.registerName;
}

QString linkedRetourKandidaatOnderregel(const LinkedRetourKandidaat& candidate) {
    return candidate.createdAt.toLocalTime().toString(QStringLiteral("dd-MM HH:mm")) + QStringLiteral(" · ") +
           formatEuroNl(candidate.totalCents);
}

QString linkedRetourDatum(const QDateTime& moment) {
    // Converted to local time before formatting, because the day itself can differ: 23:30 UTC on
    // 13 March is 14-03 at UTC+1.
    return moment.toLocalTime().toString(QStringLiteral("dd-MM-yyyy"));
}

QString linkedRetourPinTegelTekst() {
    return QStringLiteral("Het geld gaat via MultiSafepay terug op de pas waarmee betaald is. De klant hoeft "
                          "niet te pinnen.");
}

QString linkedRetourContantTegelTekst(bool pinOrigineel) {
    return pinOrigineel ? QStringLiteral("Origineel via PIN; contant teruggeven")
                        : QStringLiteral("Contant terugbetalen");
}

double linkedRetourSheetFractie(double fraction) {
    // Tested first because std::clamp hands a NaN back unchanged. An infinite share also becomes
    // the opening size, while a finite 0.3 becomes 0.5.
    if (!std::isfinite(fraction))
        return kLinkedRetourSheetOpen;
    return std::clamp(fraction, kLinkedRetourSheetMin, kLinkedRetourSheetMax);
}

bool linkedRetourSheetWegGesleept(double fraction) {
    // The limit is 0.35: released at 0.34 the sheet closes, at 0.4 it stays and
    // linkedRetourSheetFractie brings it back to 0.5. A share that was already clamped could never
    // get below the limit.
    return std::isfinite(fraction) && fraction < kLinkedRetourSheetMin - 0.15;
}

} // namespace venquil
