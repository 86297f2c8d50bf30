#pragma once

// The decisions of bill editing that need neither the store nor the event loop: which order a line belongs
// to, whether a child line may hang under a bill line and what it is called, the parent and price of an
// option from the fixed grid, the quantity changes the kitchen is told of, and which path emptying the bill
// takes. The controller runs the commands these plans name.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class PosShellState;
struct OrderLineEntry;
struct PosOrderLineView;
struct PosReceiptLineView;
struct ProductPriceEntry;
// Declared with the attached-line command (core/use_cases/sales/attached_line_commands.h).
enum class PosOrderAttachedLineKind;

// The operator texts of bill editing.
struct PosLineEditTexts {
    static constexpr const char* kRegelVerwijderd = "Regel verwijderd.";
    static constexpr const char* kKortingToegepast = "Korting toegepast.";
    static constexpr const char* kOpmerkingToegevoegd = "Opmerking toegevoegd.";
    static constexpr const char* kAlleenOpProductregels = "Alleen op productregels mogelijk.";
    static constexpr const char* kGeenKortingToegestaan = "Dit artikel staat geen korting toe.";
    static constexpr const char* kMeldGebruikerAan = "Meld een gebruiker aan om Venquil te gebruiken.";
    static constexpr const char* kSelecteerHoofdartikel = "Selecteer eerst het hoofdartikel.";
    static constexpr const char* kGeenCondimentMogelijk = "Deze bonregel kan geen condiment ontvangen.";
    static constexpr const char* kSelecteerHoofdartikelOpBon = "Selecteer eerst een hoofdartikel op de bon.";
    static constexpr const char* kNegatievePrijsDelta = "priceDeltaCents must be >= 0.";
    static constexpr const char* kGeenCatalogusprijsCondiment =
        "Geen actieve catalogusprijs voor dit condiment.";
    static constexpr const char* kArtikelNietGevonden = "Artikel niet gevonden.";
    static constexpr const char* kOrderGeleegd = "Order geleegd.";
    static constexpr const char* kGeenActieveVerkoop = "Geen actieve verkoop.";
    static constexpr const char* kBonGeannuleerd = "Bon geannuleerd.";
    static constexpr const char* kRetourNietOpTafel = "Retour werkt niet op een actieve tafelbon.";
    static constexpr const char* kRetourmodus = "Retourmodus: tik het volgende artikel.";
    // An order with a completed payment is not emptied, voided or parked: the payment would lose its sale.
    static constexpr const char* kBetalingEerstAfhandelen =
        "Op deze bon is al betaald. Maak de betaling eerst ongedaan of rond de verkoop af.";
    // The reason code of a voided direct sale.
    static constexpr const char* kVoidReasonCode = "user_voided_receipt";
};

// The first line in the state's lines with that id.
std::optional<PosOrderLineView> posLineByIdFromState(const PosShellState& state, const QString& lineId);

// The order of a line on the bill: its own order id, else the active order id (also when the line is not on
// the bill). None without an active order.
std::optional<QString> posOrderIdVoorRegel(const PosShellState& state, const QString& lineId);

// The ids of a bill line grouped by order: orders in the order they first appear, ids within an order in
// the bill line's order. Ids without an order are left out.
QList<std::pair<QString, QStringList>> posGroupLineIdsByOrder(const PosShellState& state,
                                                              const QStringList& lineIds);

// A quantity above 0 is set on the line; 0 or less removes it.
bool posQuantityRemovesLine(double quantity);

// Quantity changes for the kitchen, line id → change (new minus old). Empty when nothing changed.
using PosKitchenQuantityChanges = QMap<QString, double>;

// A quantity update of one line from its stored value (none when the line was not found) to a new quantity.
PosKitchenQuantityChanges posKitchenChangeForQuantity(const std::optional<OrderLineEntry>& before,
                                                      double newQuantity);
// The removal of the lines with the given ids among the lines read: each minus its quantity.
PosKitchenQuantityChanges posKitchenChangeForRemoval(const std::vector<OrderLineEntry>& linesRead,
                                                     const QStringList& removedIds);
// An emptied order: every top-level line minus its quantity.
PosKitchenQuantityChanges posKitchenChangeForClear(const std::vector<OrderLineEntry>& linesRead);

// "Korting (10.0%)": the percentage with one decimal and a point.
QString posDiscountPercentLineName(double percent);

// The child line a bill-line action asks for.
struct PosAttachedLinePlan {
    QString orderId; // the parent's order, else the active order
    QString parentLineId;
    PosOrderAttachedLineKind kind{};
    QString name;
    double quantity = 1.0;
    std::optional<qint64> discountGrossCents;
    std::optional<double> discountPercent;

    bool operator==(const PosAttachedLinePlan&) const = default;
};

// What a bill-line action does: nothing (no active order), a refusal with its error notice, or the child
// line to add.
struct PosAttachedLineDecision {
    std::optional<QString> refusal;
    std::optional<PosAttachedLinePlan> plan;

    bool operator==(const PosAttachedLineDecision&) const = default;
};

// A zero-priced reason line ("Breuk", "Eigen gebruik", "Representatie") with the parent's quantity. Kind
// is one of waste, ownUse and representation.
PosAttachedLineDecision posPlanReasonLine(const PosShellState& state, const PosReceiptLineView& receiptLine,
                                          PosOrderAttachedLineKind kind);
// A discount of a percentage of the parent's gross value, named "Korting (p%)".
PosAttachedLineDecision posPlanDiscountPercent(const PosShellState& state,
                                               const PosReceiptLineView& receiptLine, double percent);
// A discount of a gross amount in cents, named "Korting".
PosAttachedLineDecision posPlanDiscountGrossCents(const PosShellState& state,
                                                  const PosReceiptLineView& receiptLine, qint64 grossCents);
// A note with the trimmed text (an empty text is refused by the command).
PosAttachedLineDecision posPlanNote(const PosShellState& state, const PosReceiptLineView& receiptLine,
                                    const QString& text);

// The product line an option from the fixed grid goes under: the selected top-level product line, or the
// error notice that says what to select.
struct PosModifierParent {
    std::optional<QString> lineId;
    std::optional<QString> refusal;

    bool operator==(const PosModifierParent&) const = default;
};
PosModifierParent posResolveModifierParentProductLineId(const PosShellState& state);

// The option's quantity: the parent line's quantity without sign, 1 when the line is not on the bill.
double posModifierQuantityForParent(const PosShellState& state, const QString& parentLineId);

// The price mode of an option cell, trimmed and "product_price" when empty; the refusal of an unknown mode.
struct PosModifierPriceMode {
    QString mode;
    std::optional<QString> refusal;
};
PosModifierPriceMode posModifierPriceMode(const QString& priceMode);

// The price of an option in its mode. The product's active price rows matter only for "product_price".
struct PosModifierPrice {
    qint64 unitPriceCents = 0;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;
    std::optional<QString> refusal;

    bool operator==(const PosModifierPrice&) const = default;
};
PosModifierPrice posModifierPrice(const QString& mode, const std::optional<qint64>& priceDeltaCents,
                                  const std::vector<ProductPriceEntry>& activePrices, const QString& priceKey,
                                  const QDateTime& nowUtc);

// Arming the return mode for the next article.
enum class PosPendingReturnStep { refusedOnTable, alreadyArmed, arm };
PosPendingReturnStep posPendingReturnStep(const PosShellState& state);

// Which path emptying the bill takes.
enum class PosClearOrderPath {
    nothing,             // no active order
    refusedPaid,         // a payment attempt of the order completed
    clearTableBill,      // empty every order of the table bill on the screen
    dropEmptyDirectSale, // no lines: cancel the empty order
    voidDirectSale       // void the direct sale with its lines
};
PosClearOrderPath posClearOrderPath(const PosShellState& state, bool hasCompletedPaymentAttempt);

} // namespace venquil
