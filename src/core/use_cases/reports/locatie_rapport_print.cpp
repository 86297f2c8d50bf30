/*
 * Shapes location figures into the payload of a printed report and queues the result for the
 * printer. The four public print functions differ only in title, footer and where their payload
 * comes from; they all end in _enqueueLocatieRapport, which makes the id, builds the text and
 * queues both. Three of them take a ready payload, while drukLocatieOverzichtAf first builds one
 * from a LocatieOverzicht. Every footer contains locatieRapportNoot, so each printout says that it
 * is no fiscal Z.
 */
#include "core/use_cases/reports/locatie_rapport_print.h"

#include "core/use_cases/reports/locatie_z_payload.h"

#include "core/database/app_database.h"
#include "core/use_cases/reporting/pos_report_plain_text.h"
#include "core/use_cases/reporting/report_print.h"

namespace venquil {

// The keys are the same as those of the "perKassa" rows in buildLocatieZPayloadUitBonnen, so both
// kinds of payload offer one row shape. Change them together.
Json PerKassaRegel::toJson() const {
    return Json{{"label", label},
                {"grossCents", grossCents},
                {"transactionCount", transactionCount},
                {"afgesloten", afgesloten}};
}

QString locatieRapportNoot() {
    return QStringLiteral(
        "Overzicht van alle kassa's op deze locatie. Dit is GEEN fiscale Z: elke kassa sluit "
        "zichzelf af met een eigen Z-rapport.");
}

// The end of the period comes before its start in the parameters. Both are QDateTime, so swapped
// arguments compile without a complaint.
Json locatieOverzichtAfdrukPayload(const QString& locationName, const LocatieOverzicht& o,
                                   const QDateTime& periodEndExclusive, const QDateTime& periodStart) {
    Json payload = Json::object();
    payload["format"] = Json{{"paperWidthMm", 80}, {"charsPerLine", 40}};
    payload["locationName"] = locationName;
    payload["deviceName"] = "Alle kassa's";
    payload["reportScope"] = "locatie";
    payload["dagStartUur"] = 0;
    payload["periodStart"] = locatieUtcText(periodStart);
    payload["periodEndExclusive"] = locatieUtcText(periodEndExclusive);
    payload["omzetExclCents"] = o.netCents;
    payload["omzetBtwCents"] = o.taxCents;
    // The inclusive and the total turnover are the same figure here, as they are in the payload
    // built from receipts.
    payload["omzetInclCents"] = o.grossCents;
    payload["omzetTotaalCents"] = o.grossCents;
    payload["aantalVerkopen"] = o.transactionCount;
    payload["tipTotalCents"] = o.tipCents;
    payload["changeTotalCents"] = o.changeCents;
    payload["roundingTotalCents"] = o.roundingCents;
    payload["statiegeldCents"] = o.statiegeldCents;
    payload["giftCardsIssuedCents"] = o.giftCardsIssuedCents;
    // Rates are keyed by their name, and the inclusive total is derived: a base of 10000 with 2100
    // tax gives 12100. The percentage stays blank because only the name and the amounts are taken
    // from the overview.
    Json btw = Json::object();
    for (const LocatieBtwTarief& tax : o.taxes)
        btw[tax.naam.toStdString()] = Json{{"displayName", tax.naam},
                                           {"percentLabel", ""},
                                           {"grondslagExclCents", tax.grondslagCents},
                                           {"btwCents", tax.btwCents},
                                           {"totaalInclCents", tax.grondslagCents + tax.btwCents}};
    payload["btwPerTarief"] = btw;
    Json betaalwijzen = Json::array();
    // The overview's name for a payment method serves as both its id and its display name.
    for (const LocatieBetaalwijze& payment : o.paymentMethods)
        betaalwijzen.push_back(Json{
            {"paymentMethodId", payment.naam}, {"name", payment.naam}, {"amountCents", payment.bedragCents}});
    payload["betaalwijzen"] = betaalwijzen;
    Json perKassa = Json::array();
    // Here "afgesloten" means that no turnover can be missing for the register, not that a closing
    // was found. The register that makes the report is marked, for example "Bar (deze)".
    for (const KassaBijdrage& kassa : o.devices)
        perKassa.push_back(
            PerKassaRegel{kassa.isDitApparaat ? kassa.label + QStringLiteral(" (deze)") : kassa.label,
                          kassa.grossCents, kassa.transactionCount, !kassa.omzetKanOntbreken()}
                .toJson());
    payload["perKassa"] = perKassa;
    return payload;
}

QString _enqueueLocatieRapport(AppDatabase& database, IdSource& ids, const QString& footer,
                               const QDateTime& time, const Json& payload, const QString& title) {
    // The id is made before the text because the text, the payload and the queued document must
    // all carry the same one.
    const QString reportId = ids.newId();
    const QString text = PosReportPlainTextBuilder::build(footer, payload, reportId, title, true);
    // The text is built before the transaction opens, so the transaction covers just the queueing.
    // Its result is the value that the print functions return.
    return database.connection().transaction([&] {
        return enqueuePosReportPrint(time, text, database, ids, reportId, payload,
                                     QStringLiteral("locatie_overzicht"));
    });
}

QString drukLocatieZRapportAf(AppDatabase& database, IdSource& ids, const QDateTime& reportTime,
                              const Json& payload) {
    return _enqueueLocatieRapport(database, ids, locatieRapportNoot(), reportTime, payload,
                                  QStringLiteral("Z-RAPPORT LOCATIE"));
}

// The register's label goes into the title, and the footer first says that the figures cover this
// register alone. With label "Bar" the title ends in "Bar, alsnog afgesloten".
QString drukLocatieZAanvullingAf(AppDatabase& database, IdSource& ids, const QString& label,
                                 const QDateTime& reportTime, const Json& payload) {
    return _enqueueLocatieRapport(
        database, ids,
        QStringLiteral("Aanvulling op het eerdere locatierapport — alleen deze kassa. ") +
            locatieRapportNoot(),
        reportTime, payload,
        QStringLiteral("Aanvulling locatie-afsluiting — ") + label + QStringLiteral(", alsnog afgesloten"));
}

// The footer opens by saying that nothing was closed, because the layout is shared with the Z
// report.
QString drukLocatieXUitBonnenAf(AppDatabase& database, IdSource& ids, const QDateTime& reportTime,
                                const Json& payload) {
    return _enqueueLocatieRapport(
        database, ids, QStringLiteral("Tussenstand — er is niets afgesloten. ") + locatieRapportNoot(),
        reportTime, payload, QStringLiteral("X-RAPPORT LOCATIE"));
}

QString drukLocatieOverzichtAf(AppDatabase& database, IdSource& ids, const QString& locationName,
                               const QDateTime& printTime, const LocatieOverzicht& overzicht,
                               const QDateTime& periodEndExclusive, const QDateTime& periodStart) {
    // The warning comes before the fixed note and points to the rows per register, where the open
    // ones can be found.
    const QString footer =
        overzicht.mogelijkOnvolledig()
            ? QStringLiteral("LET OP: mogelijk onvolledig — zie PER KASSA. ") + locatieRapportNoot()
            : locatieRapportNoot();
    return _enqueueLocatieRapport(
        database, ids, footer, printTime,
        locatieOverzichtAfdrukPayload(locationName, overzicht, periodEndExclusive, periodStart),
        QStringLiteral("X-RAPPORT LOCATIE"));
}

} // namespace venquil
