#pragma once

// Rules around correcting a paid receipt: why a table receipt cannot be brought back, how its lines are put
// back on the reopened table, how its payment methods read as one text, and the label of a paid table
// receipt.

#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class SalesRepository;

// Why the table receipt cannot be recalled, or none. A table sale is blocked by the over-return message for
// returning all its returnable article lines with a product (with their money-carrying children) against the
// returns already booked in `sales`; any other sale by "Bon <number> is geen tafelbon. ...". Inside a job.
std::optional<QString> corrigeerBonBlokkade(const std::vector<SaleLineEntry>& lines, const SaleEntry& sale,
                                            SalesRepository& sales);

// The lines a table recall returns and puts back: the returnable article lines (top-level "product" or
// "normal" with a quantity above 0) that have a product id, in sale order.
std::vector<SaleLineEntry> tafelbonArtikelregels(const std::vector<SaleLineEntry>& lines);

// The line key (order line id) of the article's kind line: its last child of type "representation",
// "own_use" or "waste"; none without such a child or when that child has no line key.
std::optional<QString> tafelbonSoortregelSleutel(const std::vector<SaleLineEntry>& lines,
                                                 const SaleLineEntry& article);

// A child line put back under a recalled article with the attached-line command.
struct TafelbonBijregel {
    QString lineType; // "discount", "note", "representation", "own_use" or "waste"
    QString name;
    double quantity = 1.0;
    std::optional<qint64> discountGrossCents; // discounts only
    std::optional<QString> reasonCode;        // the reason kinds only
    std::optional<QString> reasonText;

    bool operator==(const TafelbonBijregel&) const = default;
};

// How one recalled article line goes back onto the new bill.
struct TafelbonHerstelregel {
    SaleLineEntry article;
    // The unit price to fix; none lets the catalogue price apply.
    std::optional<qint64> priceCents;
    // Its "modifier" and "deposit" children, in sale order, added as options.
    std::vector<SaleLineEntry> options;
    // Its discount, note and reason children, in sale order.
    std::vector<TafelbonBijregel> attached;
};

// The plan for one article line. `kindOrderLine` is the order line its kind line came from, when it was
// read. Without a kind line the article keeps the sale line's unit price; with one, the price is the order
// line's price delta divided by the article quantity, rounded half away from zero (none when there is no
// delta). A discount with a unit price becomes a gross discount of |unit price| x |quantity|; a reason
// child takes the article's quantity and the reason of `kindOrderLine`.
TafelbonHerstelregel tafelbonHerstelregel(const std::vector<SaleLineEntry>& lines,
                                          const SaleLineEntry& article,
                                          const std::optional<OrderLineEntry>& kindOrderLine);

// The name of a payment method by id; none when there is no such method.
using PaymentMethodNameLookup = std::function<std::optional<QString>(const QString& paymentMethodId)>;

// The booked ("recorded" or "completed") payments' method names, each once in first-seen order, joined by
// " + "; without a method name "Contant" for "cash", "Pin" for "card", else the id; "—" when none.
QString betaalwijzenVan(const std::vector<SalePaymentEntry>& payments, const PaymentMethodNameLookup& nameOf);

// The table's trimmed name, "Tafel" when missing or blank, followed by "-" and the bill number above 1.
QString afgerekendeTafelLabel(const std::optional<QString>& tableName, std::optional<qint64> billNumber);

} // namespace venquil
