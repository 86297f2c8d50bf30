#pragma once

// The texts, chips and measures of the bill views (bill panel, full receipt sheet, compact bill strip and
// table bar). Pure functions of the sales state: the view models turn them into properties.

#include "core/domain/enum_names.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QObject;

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace venquil {

class PosShellPageState;
class PosShellState;
struct PosReceiptLineView;
enum class VenquilPermission;

// The quick actions of a bill line, in the order of its chips.
enum class PosReceiptLineQuickAction {
    note,
    discountEuro,
    discountPercent,
    representation,
    ownUse,
    waste,
    adjust
};
template <> struct EnumNames<PosReceiptLineQuickAction> {
    static constexpr std::string_view typeName = "PosReceiptLineQuickAction";
    static constexpr std::array<std::string_view, 7> names{
        "note", "discountEuro", "discountPercent", "representation", "ownUse", "waste", "adjust"};
};

// One chip of a line's quick-action row.
struct PosReceiptQuickChip {
    PosReceiptLineQuickAction action = PosReceiptLineQuickAction::note;
    QString label;
    QString icon;       // a glyph of the theme's font
    QString objectName; // "receipt-inline-…"

    bool operator==(const PosReceiptQuickChip&) const = default;
};

// The chips a line offers: "Opmerking" always, the two discounts with applyDiscount, the three reasons with
// their permission, "Aanpassen" when the line has child lines.
QList<PosReceiptQuickChip> posReceiptQuickChips(const PosReceiptLineView& line,
                                                const std::function<bool(VenquilPermission)>& canAccess);

// A quantity on the bill panel: whole without decimals, else two decimals with a decimal point (2, 1.50).
QString posOrderPanelQuantityText(double quantity);
// "Aantal 2", "Aantal 1.50".
QString posOrderPanelAantalText(double quantity);
// The subtitle of the "Totaal" card: the quantities of all bill lines added up ("0 artikelen", "1 artikel",
// "1.50 artikelen").
QString posOrderPanelArtikelenText(const PosShellState& state);

// The header's title: posTafelLabel for a table order, else "Losse verkoop".
QString posOrderContextTitle(const PosShellState& state);
// The link to the other bills of a table: "2 rekeningen" for a table order with two or more bills, else
// empty.
QString posOrderContextBillsText(const PosShellState& state);
// "Open: € 12,50 · 2 facturen" for a linked customer with open invoices, else empty.
QString posOrderContextOpenItemsText(const PosShellState& state);

// The multiplier keypad's height in the bill panel: 42 % of the available height, kept between 110 and 300;
// 300 when the height is unbounded (not finite or not above 0).
double posOrderPanelKeypadHeight(double availableHeight);

// The quantity caption of a line on a wide receipt sheet ("2 x", "0,250 kg x"); none for a line of exactly
// 1 that is not weighed.
std::optional<QString> posFullReceiptQuantityCaption(const PosReceiptLineView& line);
// The quantity between minus and plus on a narrow receipt sheet ("2x", "0,250 kgx").
QString posFullReceiptNarrowQuantity(const PosReceiptLineView& line);
// "3 regels".
QString posFullReceiptLineCountText(qsizetype count);
// Below 700 the sheet is narrow.
bool posFullReceiptIsNarrow(double screenWidth);

// One line of the compact bill strip: the label alone for a quantity of exactly 1 that is not weighed, else
// the quantity, "x " and the label ("2x Cola", "1,50x Soep", "0,250 kgx Kaas").
QString posCompactBonStrookLineText(const PosReceiptLineView& line);
// The strip's summary label: the table name, else the customer name, else "Totaal"; with more than two lines
// "  ·  ", the count and " regels" follow.
QString posCompactBonStrookLabel(const PosShellState& state);
// The table bar's text: posTafelLabel, with "  ·  ", the count and " rekeningen" for two or more bills.
QString posCompactTableBarText(const PosShellState& state);

// The full receipt sheet's height as a share of the screen after a drag of its handle by `deltaY` (down is
// positive) from `startFraction`: never above 0.95, never below 0.
double posFullReceiptSheetFractionAfterDrag(double startFraction, double deltaY, double screenHeight);
// Where the sheet settles when the drag ends: none (the sheet closes) below 0.4, else kept between 0.5 and
// 0.95.
std::optional<double> posFullReceiptSheetSettledFraction(double fraction);

// The look of a button of the compact bottom bar: theme colour names and the content's opacity. A primary
// button is filled, any other outlined; without an action it is disabled: a primary one draws its content in
// the muted text colour, an outlined one in the muted text colour at half opacity.
struct PosCompactBalkKnopLook {
    QString background; // theme colour name, empty for none
    QString border;     // theme colour name, empty for none
    QString content;    // theme colour name
    double contentOpacity = 1.0;
    bool bold = false;

    bool operator==(const PosCompactBalkKnopLook&) const = default;
};
PosCompactBalkKnopLook posCompactBalkKnopLook(bool primary, bool enabled);

// The user's answer for a permission, asked through the page's settings.
bool posBillPermission(const PosShellPageState& page, VenquilPermission permission);
// The chips as maps for QML: action, label, icon, objectName.
QVariantList posReceiptQuickChipsForQml(const QList<PosReceiptQuickChip>& chips);
// The child captions of a bill line.
QStringList posReceiptChildCaptions(const PosReceiptLineView& line);

} // namespace venquil
