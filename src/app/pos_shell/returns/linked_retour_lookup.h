#pragma once

// The pure rules of a return on receipt as the sales session runs it: which local sales match a typed
// receipt number, the candidate list, the proposed refund method, the claim's quantities, the operator
// texts of a refused card refund, and the key under which a card refund that is not booked yet is kept.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "app/pos_shell/pos_shell_views.h"
#include "core/domain/sales/bonnummer.h"
#include "core/domain/sales/sale_entries.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"

#include <QHash>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

struct LinkedRetourTeksten {
    static constexpr const char* kTypHint =
        "Typ het bonnummer zoals het op de bon staat, bijvoorbeeld 37 of 5-2.";
    static constexpr const char* kNietGevonden = "Bon niet gevonden. Controleer het bonnummer.";
    static constexpr const char* kNietGevondenZonderHoofdkassa =
        "Bon niet gevonden op deze kassa. Bonnen van andere kassa's zijn te zoeken zodra de hoofdkassa "
        "bereikbaar is.";
    static constexpr const char* kFoutBijOphalen = "Fout bij ophalen bon. Probeer opnieuw.";
    static constexpr const char* kNietGefinaliseerd =
        "Bon is niet gefinaliseerd en kan niet geretourneerd worden.";
    static constexpr const char* kZelfRetour =
        "Dit is zelf een retour-bon en kan niet nogmaals geretourneerd worden.";
    static constexpr const char* kDezeKassa = "Deze kassa";
    static constexpr const char* kSelecteerArtikel = "Selecteer minimaal één artikel om te retourneren.";
    static constexpr const char* kHoofdkassaOnbereikbaar =
        "De hoofdkassa is niet bereikbaar. Een bon van een andere kassa kan pas terug als de hoofdkassa er "
        "weer is.";
    static constexpr const char* kGeenKassaApi =
        "PIN retour niet beschikbaar: kassa-API niet geconfigureerd.";
    static constexpr const char* kGeenPinBetaling =
        "Geen voltooide PIN-betaling gevonden op de originele bon.";
    static constexpr const char* kOnverwacht = "Onverwachte fout bij verwerken retour.";
};

// A sale of this register found under the number: not a return, the same receipt number, and of the
// series the term asks for (without a register number only sales outside the register series; with one
// only register-series sales of that register).
bool isLinkedRetourTreffer(const SaleEntry& sale, const BonnummerZoekterm& term);

// The candidates newest first (equal times keep their order).
void sorteerLinkedRetourKandidaten(QList<LinkedRetourKandidaat>& candidates);

// The candidate of a receipt map of another register.
LinkedRetourKandidaat netwerkKandidaat(const Json& bon, const QString& registerName);

// What came back of each line of this register's own receipt, by sale line id: its own returns (`eigen`,
// keyed by the line key each return named: the sale line id, or the order line id when it returned the
// main register's copy) or, when more, what the main register counts for it (`hoofdkassa`, keyed by the
// order line id as on its copy: returns of every register and the claims it holds). The larger of the two
// counts this register's own returns once whether or not they reached the main register yet.
QHash<QString, double> eigenBonTerug(const std::vector<SaleLineEntry>& lines,
                                     const QHash<QString, double>& eigen,
                                     const std::map<QString, double>& hoofdkassa);

// The refund method for a sale: `electronic` tells whether a payment method id counts as electronic.
// An electronic booked payment is refunded through the payment service when a completed card attempt
// exists, else by hand on the terminal; without one the money goes back in cash on the first booked
// payment's method (or "cash").
PosTerugbetaalwijze kiesTerugbetaalwijze(const std::vector<SalePaymentEntry>& payments,
                                         bool heeftVoltooideKaartbetaling,
                                         const std::function<bool(const QString&)>& electronic);

// The claimed quantity per line key: the absolute quantities of every line that is not a discount, added
// per line key (the sale line id when the line has none), in first-seen order.
Json linkedRetourClaimRegels(const std::vector<LinkedRetourLineInput>& lines);

// The money of a return as sold (discounts negative).
qint64 linkedRetourTerugTeBetalenCents(const std::vector<LinkedRetourLineInput>& lines);

// The operator text of a refused card refund by its error code and the service's explanation.
QString pinTerugboekingMelding(const QString& errorCode, const std::optional<QString>& reason);

// The pos_local_kv key of a card refund of these lines of the sale that is not booked yet; the same lines
// in any order give the same key.
QString linkedRetourTerugstortingSleutel(const QString& saleId,
                                         const std::vector<LinkedRetourLineInput>& lines);

// The start that every such key of the sale shares.
QString linkedRetourTerugstortingVoorvoegsel(const QString& saleId);

// A card refund made for a return that is not booked yet, as kept in pos_local_kv.
struct LinkedRetourTerugstorting {
    QString retourSaleId;
    QString paymentMethodId;
    qint64 amountCents = 0;
    QString mspOrderId;
    std::optional<QString> refundTransactionId;

    QString toText() const;
    // None for a text that is not such a record.
    static std::optional<LinkedRetourTerugstorting> fromText(const QString& text);

    bool operator==(const LinkedRetourTerugstorting&) const = default;
};

// The operator text when the card refund went through but the return could not be booked.
QString linkedRetourNietGeboektMelding(const QString& errorText);

// The refusal of a return of other lines of a sale that has a card refund not booked yet.
inline constexpr const char* kLinkedRetourAndereTerugstorting =
    "Op deze bon staat nog een PIN-terugstorting die niet als retour is geboekt. Doe eerst die retour "
    "opnieuw, met dezelfde artikelen.";

} // namespace venquil
