#pragma once

// The rules of "Tafel terughalen": how a paid table receipt is listed, which receipt a number search brings
// back, the refund question and how its answer becomes a refund method and provider.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "app/pos_shell/pos_shell_views.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace venquil {

// The receipt's moment in local time: "HH:mm" on today's date, else "d-M HH:mm" (9 March 07:05 → "9-3
// 07:05").
QString tafelTerughalenTijd(const QDateTime& moment, const QDateTime& now);
// The list's content width: the screen width − 64, held between 280 and 640.
double tafelTerughalenLijstBreedte(double screenWidth);

// One row of the list of paid table receipts.
struct TafelTerughalenRij {
    QString saleId;
    // "tafel-terughalen-" and the sale id.
    QString key;
    // The table label, and " · " with the customer name when there is one.
    QString titel;
    // "Bon 12 · 14:05 · Contant".
    QString onderregel;
    // The sale total ("€ 12,50").
    QString bedrag;

    bool operator==(const TafelTerughalenRij&) const = default;
};
TafelTerughalenRij tafelTerughalenRij(const AfgerekendeTafelbon& bon, const QDateTime& now);

// A number search's answer that cannot come back here: the message to show ("Deze tafelbon is van een andere
// kassa. …", the lookup's own message, "Controleer het bonnummer."), or none when the answer holds this
// register's sale.
std::optional<QString> tafelTerughalenZoekWeigering(const LinkedRetourLookupResult& result);
// The candidate of this register ("Deze kassa") to look up again, when the search listed several.
std::optional<QString> tafelTerughalenEigenKandidaat(const LinkedRetourLookupResult& result);
// "Bon ", the receipt number (empty when none) and " niet terug te halen".
QString tafelTerughalenNietTerugTitel(const std::optional<QString>& bonnummer);

// One button of the refund question.
struct TafelTerughalenKnop {
    QString key;    // "tafel-terughalen-contant", "tafel-terughalen-pin", or empty for "Annuleren"
    QString label;  // "Annuleren", "Contant teruggeven", "Pin terugboeken", "Pin (zelf op terminal)"
    QString answer; // "contant", "pin", "pin-handmatig"; empty for "Annuleren"
    bool filled = false;
    bool outlined = false;

    bool operator==(const TafelTerughalenKnop&) const = default;
};

// The refund question: "Bon … wordt helemaal teruggedraaid …", the payment methods, the refund line for a
// provider refund and "Hoe geef je het geld terug?", with its buttons from left to right.
struct TafelTerughalenVraag {
    QString title;
    QString text;
    QList<TafelTerughalenKnop> knoppen;

    bool operator==(const TafelTerughalenVraag&) const = default;
};
TafelTerughalenVraag tafelTerughalenVraag(const QString& title, const std::optional<QString>& bonnummer,
                                          qint64 totalCents, const QString& betaalwijzen,
                                          const PosTerugbetaalwijze& terugbetaling);
// Whether the money can go back by card: the refund choice is not "contant".
bool tafelTerughalenPinMogelijk(const PosTerugbetaalwijze& terugbetaling);

// The refund method id and provider for the operator's answer; none for an unknown answer.
struct TafelTerughalenTerugbetaling {
    QString methodId;
    QString provider;

    bool operator==(const TafelTerughalenTerugbetaling&) const = default;
};
std::optional<TafelTerughalenTerugbetaling>
tafelTerughalenTerugbetaling(const QString& answer, const PosTerugbetaalwijze& terugbetaling);

} // namespace venquil
