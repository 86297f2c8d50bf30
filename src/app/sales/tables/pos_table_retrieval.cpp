/*
 * Prepares the reopening of a paid table receipt: the rows of the list, the refusal of a searched
 * receipt, the question how the money goes back, and the refund that follows from the answer.
 * tafelTerughalenVraag and tafelTerughalenTerugbetaling form a pair, as the answer strings put on
 * the buttons in the first are matched in the second. Both rely on tafelTerughalenPinMogelijk to
 * tell a cash payment from the rest. Nothing is carried out here; the functions only return texts
 * and values.
 */
#include "app/sales/tables/pos_table_retrieval.h"

#include "app/sales/page/pos_display_formats.h"
#include "core/domain/sales/bonnummer.h"

#include <algorithm>

namespace venquil {

namespace pos_table_retrieval_detail {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const QString& dotSeparator() {
    static const QString text = QStringLiteral(" · ");
    return text;
}

} // namespace pos_table_retrieval_detail

QString tafelTerughalenTijd(const QDateTime& moment, const QDateTime& now) {
    const QDateTime local = moment.toLocalTime();
    const QString time = local.toString(QStringLiteral("HH:mm"));
    // Both moments are converted to local time first, so "today" follows the register's clock and
    // not the zone a moment was stored in.
    if (local.date() == now.toLocalTime().date())
        return time;
    // Day and month are not padded and the year is left out: 5 March at 18:07, seen a day later,
    // gives "5-3 18:07".
    return QStringLiteral("%1-%2 %3").arg(local.date().day()).arg(local.date().month()).arg(time);
}

double tafelTerughalenLijstBreedte(double screenWidth) {
    // A screen of 1280 gives 640, 500 gives 436 and 300 gives 280.
    return std::clamp(screenWidth - 64.0, 280.0, 640.0);
}

TafelTerughalenRij tafelTerughalenRij(const AfgerekendeTafelbon& bon, const QDateTime& now) {
    using pos_table_retrieval_detail::dotSeparator;
    TafelTerughalenRij row;
    row.saleId = bon.sale.id;
    row.key = QStringLiteral("tafel-terughalen-") + bon.sale.id;
    row.titel = bon.tafelLabel;
    // A name of only spaces adds neither a name nor a separator.
    if (bon.customerName && !bon.customerName->trimmed().isEmpty())
        row.titel += dotSeparator() + bon.customerName->trimmed();
    // A receipt without a number shows a dash in its place, so the parts of the line keep their
    // positions.
    row.onderregel = QStringLiteral("Bon ") +
                     BonnummerVanVerkoop::bonnummer(bon.sale).value_or(QStringLiteral("—")) + dotSeparator() +
                     tafelTerughalenTijd(bon.sale.createdAt, now) + dotSeparator() + bon.betaalwijzen;
    row.bedrag = formatEuroNl(bon.sale.totalCents);
    return row;
}

std::optional<QString> tafelTerughalenEigenKandidaat(const LinkedRetourLookupResult& result) {
    // The first match wins. The text compared is a value to match, not only a label: if it is
    // worded differently where the candidates are made, no candidate is found here.
    for (const LinkedRetourKandidaat& candidate : result.candidates)
        if (candidate.registerName == QLatin1String("Deze kassa"))
            return candidate.saleId;
    return std::nullopt;
}

std::optional<QString> tafelTerughalenZoekWeigering(const LinkedRetourLookupResult& result) {
    // Tested before the sale, so a result that points to another register is refused even if it
    // carries a sale.
    if (result.otherRegisterName || result.moetKiezen())
        return QStringLiteral("Deze tafelbon is van een andere kassa. Haal hem terug op die kassa.");
    if (!result.sale) {
        // A message that is missing or blank falls back to the general text, so a refusal is not
        // shown empty.
        const QString message = result.message.value_or(QString()).trimmed();
        return message.isEmpty() ? QStringLiteral("Controleer het bonnummer.") : message;
    }
    return std::nullopt;
}

QString tafelTerughalenNietTerugTitel(const std::optional<QString>& bonnummer) {
    return QStringLiteral("Bon ") + bonnummer.value_or(QString()) + QStringLiteral(" niet terug te halen");
}

// Only the exact text "contant" rules this out; any other description counts as possible.
bool tafelTerughalenPinMogelijk(const PosTerugbetaalwijze& terugbetaling) {
    return terugbetaling.omschrijving != QLatin1String("contant");
}

TafelTerughalenVraag tafelTerughalenVraag(const QString& title, const std::optional<QString>& bonnummer,
                                          qint64 totalCents, const QString& betaalwijzen,
                                          const PosTerugbetaalwijze& terugbetaling) {
    const bool pin = tafelTerughalenPinMogelijk(terugbetaling);
    const bool viaProvider = terugbetaling.provider == QLatin1String("multisafepay");
    TafelTerughalenVraag question;
    question.title = title;
    QStringList lines;
    lines << QStringLiteral("Bon ") + bonnummer.value_or(QStringLiteral("—")) + QStringLiteral(" (") +
                 formatEuroNl(totalCents) +
                 QStringLiteral(") wordt helemaal teruggedraaid en de tafel gaat weer open met dezelfde "
                                "artikelen. Pas aan en reken opnieuw af.");
    // Becomes a blank line in the joined text.
    lines << QString();
    lines << QStringLiteral("De klant betaalde met: ") + betaalwijzen + QStringLiteral(".");
    if (pin && viaProvider)
        lines << QStringLiteral(
            "Pin terugboeken: Het geld gaat via MultiSafepay terug op de pas waarmee betaald "
            "is. De klant hoeft niet te pinnen.");
    lines << QStringLiteral("Hoe geef je het geld terug?");
    question.text = lines.join(QLatin1Char('\n'));

    // Its empty answer matches none of the cases in tafelTerughalenTerugbetaling, so cancelling
    // yields no refund.
    const TafelTerughalenKnop cancel{QString(), QStringLiteral("Annuleren"), QString(), false, false};
    const QString contantKey = QStringLiteral("tafel-terughalen-contant");
    const QString pinKey = QStringLiteral("tafel-terughalen-pin");
    // The filled button is the last one and follows the original payment: pin after a payment
    // other than cash, cash after cash. The pin answers differ on purpose, because "pin" goes back
    // along the original method and "pin-handmatig" does not.
    if (pin) {
        question.knoppen = {
            cancel,
            {contantKey, QStringLiteral("Contant teruggeven"), QStringLiteral("contant"), false, true},
            {pinKey,
             viaProvider ? QStringLiteral("Pin terugboeken") : QStringLiteral("Pin (zelf op terminal)"),
             QStringLiteral("pin"), true, false}};
    } else {
        question.knoppen = {
            cancel,
            {pinKey, QStringLiteral("Pin (zelf op terminal)"), QStringLiteral("pin-handmatig"), false, true},
            {contantKey, QStringLiteral("Contant teruggeven"), QStringLiteral("contant"), true, false}};
    }
    return question;
}

std::optional<TafelTerughalenTerugbetaling>
tafelTerughalenTerugbetaling(const QString& answer, const PosTerugbetaalwijze& terugbetaling) {
    const QString manual = QStringLiteral("manual");
    // Keeps the method and provider of the original payment.
    if (answer == QLatin1String("pin"))
        return TafelTerughalenTerugbetaling{terugbetaling.methodId, terugbetaling.provider};
    if (answer == QLatin1String("pin-handmatig"))
        return TafelTerughalenTerugbetaling{QStringLiteral("card"), manual};
    // Cash after another kind of payment gives method "cash"; cash after cash keeps the original
    // method id. The provider is "manual" in both cases.
    if (answer == QLatin1String("contant"))
        return TafelTerughalenTerugbetaling{
            tafelTerughalenPinMogelijk(terugbetaling) ? QStringLiteral("cash") : terugbetaling.methodId,
            manual};
    return std::nullopt;
}

} // namespace venquil
