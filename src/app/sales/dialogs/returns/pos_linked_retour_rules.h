#pragma once

// The rules of the return on a receipt ("Retour op bon") as the sheet shows them: which lines can be ticked,
// what one line gives back, whether the sale was paid by card (and so offers the card refund), and the texts
// of the receipt card, the candidate cards and the rows. Pure functions; PosLinkedRetourSheetModel applies
// them.

#include "app/controls/input/pos_hardware_keys.h"
#include "app/pos_shell/pos_shell_views.h"
#include "core/domain/sales/sale_entries.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// What the sheet hands to the confirmation: the sale, the ticked lines with their children, the refund
// method ("card" or "cash") and provider ("multisafepay" or "manual"), and the trimmed reason (none when
// blank).
struct LinkedRetourSelection {
    SaleEntry sale;
    std::vector<LinkedRetourLineInput> lines;
    QString paymentMethodId;
    QString paymentProviderId;
    std::optional<QString> reason;

    bool operator==(const LinkedRetourSelection&) const = default;
};

// The typed receipt number is refused before any lookup: the malformed-number message, or none when it
// can be looked up.
std::optional<QString> linkedRetourBonnummerWeigering(const QString& typed);

// A physical key on the search step (as posKeyOf reads it): appends a digit or hyphen, removes the last
// character, or starts the search. `handled` false leaves the key to others.
struct LinkedRetourToetsUitkomst {
    bool handled = false;
    bool search = false;
    QString text; // the receipt-number text after the key

    bool operator==(const LinkedRetourToetsUitkomst&) const = default;
};
LinkedRetourToetsUitkomst linkedRetourToets(const QString& current, const PosKey& key);

// "card" and "pin" are card payments.
bool linkedRetourIsKaartbetaling(const QString& paymentMethodId);
// The card refund is offered: the lookup's MultiSafepay flag, or a booked card payment.
bool linkedRetourHeeftPinOrigineel(const LinkedRetourLookupResult& result);

// The lines of the sale that get a tick box, in the sale's order.
std::vector<SaleLineEntry> linkedRetourRetourneerbareRegels(const QList<SaleLineEntry>& saleLines);
// What returning this line gives back: its own gross amount with its options and deposit added and its
// discount subtracted.
qint64 linkedRetourTerugTeGevenCents(const QList<SaleLineEntry>& saleLines, const SaleLineEntry& line);
// The sum of the gross amounts of the built lines.
qint64 linkedRetourSomCents(const std::vector<LinkedRetourLineInput>& lines);

// A quantity as the row shows it: "2" when whole, else the plain decimal form with a point ("1.5").
QString linkedRetourAantal(double quantity);
// The row's second line: "2 × € 2,50".
QString linkedRetourRegelDetail(const SaleLineEntry& line);
// A line whose whole quantity came back before (`returned`: what was returned of it).
bool linkedRetourAlTeruggeboekt(const SaleLineEntry& line, double returned);
// The detail of such a line, and the sheet's message when nothing of the receipt is left to return.
QString linkedRetourAlTeruggeboektDetail();
QString linkedRetourBonAlTeruggeboekt();
// The receipt card's payment line: each kind once in order of first appearance, "PIN" for a card payment,
// "Contant" for any other, joined by " + "; empty without payments.
QString linkedRetourBetaalRegel(const QList<SalePaymentEntry>& payments);
// "Bon " and the receipt number as printed, "–" when it has none.
QString linkedRetourBonTitel(const SaleEntry& sale);
// The select step's title: the receipt title and, for another register's receipt, " · " and its name.
QString linkedRetourKopTitel(const SaleEntry& sale, const std::optional<QString>& otherRegisterName);
// A candidate card's title "Bon 37 · Deze kassa" and subtitle "14-03 09:05 · € 12,50" (local time).
QString linkedRetourKandidaatTitel(const LinkedRetourKandidaat& candidate);
QString linkedRetourKandidaatOnderregel(const LinkedRetourKandidaat& candidate);
// The sale's date on the receipt card, "14-03-2026" (local time).
QString linkedRetourDatum(const QDateTime& moment);

// The refund tiles' texts.
QString linkedRetourPinTegelTekst();
QString linkedRetourContantTegelTekst(bool pinOrigineel);

// The sheet's height as a share of the available height: opens at 0.85, dragged between 0.5 and 0.95.
inline constexpr double kLinkedRetourSheetOpen = 0.85;
inline constexpr double kLinkedRetourSheetMin = 0.5;
inline constexpr double kLinkedRetourSheetMax = 0.95;
double linkedRetourSheetFractie(double fraction);
// A drag released at this (unclamped) share closes the sheet: more than 0.15 below the smallest size.
bool linkedRetourSheetWegGesleept(double fraction);

} // namespace venquil
