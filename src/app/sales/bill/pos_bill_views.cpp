/*
 * Turns the sales state and single bill lines into the Dutch texts, chips, sizes and button looks
 * of the bill views. The functions change nothing in what they are given and do not depend on an
 * order of calls. The panel's header and the compact table bar read the number of bills through
 * the same helper, so they agree on it. A drag of the receipt sheet uses two functions in turn:
 * one follows the movement, the other decides at its end whether the sheet stays open.
 */
#include "app/sales/bill/pos_bill_views.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "services/settings/venquil_settings_providers.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace venquil {

QList<PosReceiptQuickChip> posReceiptQuickChips(const PosReceiptLineView& line,
                                                const std::function<bool(VenquilPermission)>& canAccess) {
    // Calling an empty std::function throws, so a missing `canAccess` counts as "no": then only
    // "Opmerking" is left, and "Aanpassen" for a line with children.
    const auto may = [&canAccess](VenquilPermission permission) {
        return canAccess && canAccess(permission);
    };
    QList<PosReceiptQuickChip> chips;
    chips.append({PosReceiptLineQuickAction::note, QStringLiteral("Opmerking"), QStringLiteral("\u270E"),
                  QStringLiteral("receipt-inline-note")});
    if (may(VenquilPermission::applyDiscount)) {
        chips.append({PosReceiptLineQuickAction::discountEuro, QStringLiteral("Korting €"),
                      QStringLiteral("€"), QStringLiteral("receipt-inline-discount-eur")});
        chips.append({PosReceiptLineQuickAction::discountPercent, QStringLiteral("Korting %"),
                      QStringLiteral("%"), QStringLiteral("receipt-inline-discount-pct")});
    }
    if (may(VenquilPermission::salesRepresentation))
        chips.append({PosReceiptLineQuickAction::representation, QStringLiteral("Representatie"),
                      QStringLiteral("\u2691"), QStringLiteral("receipt-inline-representation")});
    if (may(VenquilPermission::salesOwnUse))
        chips.append({PosReceiptLineQuickAction::ownUse, QStringLiteral("Eigen gebruik"),
                      QStringLiteral("\u2302"), QStringLiteral("receipt-inline-own-use")});
    if (may(VenquilPermission::salesBreakage))
        chips.append({PosReceiptLineQuickAction::waste, QStringLiteral("Breuk"), QStringLiteral("\u26A0"),
                      QStringLiteral("receipt-inline-waste")});
    if (!line.children.isEmpty())
        chips.append({PosReceiptLineQuickAction::adjust, QStringLiteral("Aanpassen"),
                      QStringLiteral("\u2699"), QStringLiteral("receipt-inline-adjust")});
    return chips;
}

// The remainder after division by 1 decides: 3.0 leaves 0 and gives "3", 1.5 leaves 0.5 and gives
// "1.50". QString::number ignores the system's locale, so the decimal sign is a point on every
// device.
QString posOrderPanelQuantityText(double quantity) {
    if (std::isfinite(quantity) && std::fmod(quantity, 1.0) == 0.0)
        return QString::number(quantity, 'f', 0);
    return QString::number(quantity, 'f', 2);
}

QString posOrderPanelAantalText(double quantity) {
    return QStringLiteral("Aantal ") + posOrderPanelQuantityText(quantity);
}

QString posOrderPanelArtikelenText(const PosShellState& state) {
    double sum = 0.0;
    for (const PosReceiptLineView& line : state.receiptLines())
        sum += line.quantity;
    return posOrderPanelQuantityText(sum) +
           (sum == 1.0 ? QStringLiteral(" artikel") : QStringLiteral(" artikelen"));
}

namespace pos_bill_views_detail {

// Anything but the exact text "table" is treated as a sale without a table.
bool isTableOrder(const PosShellState& state) {
    return state.activeOrderType() == QStringLiteral("table");
}

// An unset count reads as 0, which stays below the 2 from which the callers show a number of
// bills.
qint64 billCount(const PosShellState& state) {
    return state.activeTableOrderCount().value_or(0);
}

} // namespace pos_bill_views_detail

QString posOrderContextTitle(const PosShellState& state) {
    return pos_bill_views_detail::isTableOrder(state) ? posTafelLabel(state)
                                                      : QStringLiteral("Losse verkoop");
}

QString posOrderContextBillsText(const PosShellState& state) {
    const qint64 count = pos_bill_views_detail::billCount(state);
    if (!pos_bill_views_detail::isTableOrder(state) || count < 2)
        return {};
    return QString::number(count) + QStringLiteral(" rekeningen");
}

// An empty customer id counts as not linked, so a balance without a customer is not shown. The
// balance is in cents: 1250 with 2 invoices gives "Open: € 12,50 · 2 facturen".
QString posOrderContextOpenItemsText(const PosShellState& state) {
    const qint64 count = state.activeOrderCustomerOpenInvoiceCount();
    const bool linked = state.activeOrderCustomerId() && !state.activeOrderCustomerId()->isEmpty();
    if (!linked || count <= 0)
        return {};
    return QStringLiteral("Open: ") + formatEuroNl(state.activeOrderCustomerOpenBalanceCents()) +
           QStringLiteral(" · ") + QString::number(count) +
           (count == 1 ? QStringLiteral(" factuur") : QStringLiteral(" facturen"));
}

// 500 gives 210; 200 would give 84 and is raised to 110; 800 would give 336 and is cut to 300. The
// check for a finite height comes first because std::clamp hands NaN back unchanged.
double posOrderPanelKeypadHeight(double availableHeight) {
    if (!std::isfinite(availableHeight) || availableHeight <= 0)
        return 300;
    return std::clamp(availableHeight * 0.42, 110.0, 300.0);
}

// A weighed line keeps its caption at exactly 1 as well, since one unit of weight is not one
// piece.
std::optional<QString> posFullReceiptQuantityCaption(const PosReceiptLineView& line) {
    if (line.quantity == 1.0 && !line.isWeightLine)
        return std::nullopt;
    return formatAantalMetEenheid(line.isWeightLine, line.quantity) + QStringLiteral(" x");
}

// Has no empty case, unlike the wide caption: the text stands between the two buttons, so a
// quantity of 1 is written out too.
QString posFullReceiptNarrowQuantity(const PosReceiptLineView& line) {
    return formatAantalMetEenheid(line.isWeightLine, line.quantity) + QStringLiteral("x");
}

QString posFullReceiptLineCountText(qsizetype count) {
    return QString::number(count) + QStringLiteral(" regels");
}

// The limit itself counts as wide: 699 is narrow, 700 is not.
bool posFullReceiptIsNarrow(double screenWidth) {
    return screenWidth < 700;
}

QString posCompactBonStrookLineText(const PosReceiptLineView& line) {
    if (line.quantity == 1.0 && !line.isWeightLine)
        return line.name;
    return formatAantalMetEenheid(line.isWeightLine, line.quantity) + QStringLiteral("x ") + line.name;
}

QString posCompactBonStrookLabel(const PosShellState& state) {
    QString label = QStringLiteral("Totaal");
    const QString table = state.activeTableName().value_or(QString());
    const QString customer = state.activeOrderCustomerName().value_or(QString());
    // A table called by its number alone reads "Tafel 8", so a bare figure never stands where "Totaal" does.
    static const QRegularExpression bareNumber(QStringLiteral("^[0-9]+$"));
    // Only a name made up wholly of digits gets the prefix: "8" becomes "Tafel 8", while "8a" and
    // "Terras 3" stay as they are.
    if (!table.isEmpty())
        label = bareNumber.match(table).hasMatch() ? QStringLiteral("Tafel ") + table : table;
    else if (!customer.isEmpty())
        label = customer;
    const qsizetype count = state.receiptLines().size();
    // Counts bill lines, not pieces: a single line of five colas is 1 and adds nothing to the
    // label.
    if (count > 2)
        label += QStringLiteral("  ·  ") + QString::number(count) + QStringLiteral(" regels");
    return label;
}

// Does not look at the order type, unlike posOrderContextBillsText, so the caller decides when a
// table bar is in place.
QString posCompactTableBarText(const PosShellState& state) {
    QString text = posTafelLabel(state);
    const qint64 count = pos_bill_views_detail::billCount(state);
    if (count >= 2)
        text += QStringLiteral("  ·  ") + QString::number(count) + QStringLiteral(" rekeningen");
    return text;
}

// `deltaY` is the distance from the point where `startFraction` was taken. On a screen of 1000,
// 200 down from 0.6 gives 0.4, and 500 up would give 1.1 and is cut to 0.95. The negated test also
// catches a NaN height, which `<= 0` would let through to the division.
double posFullReceiptSheetFractionAfterDrag(double startFraction, double deltaY, double screenHeight) {
    if (!(screenHeight > 0))
        return startFraction;
    return std::clamp(startFraction - deltaY / screenHeight, 0.0, 0.95);
}

// The test must come before the clamp, which would otherwise lift every small share to 0.5 and
// never close the sheet. 0.39 closes it, 0.4 springs back to 0.5, 0.7 stays, 0.97 becomes 0.95.
std::optional<double> posFullReceiptSheetSettledFraction(double fraction) {
    if (fraction < 0.4)
        return std::nullopt;
    return std::clamp(fraction, 0.5, 0.95);
}

PosCompactBalkKnopLook posCompactBalkKnopLook(bool primary, bool enabled) {
    PosCompactBalkKnopLook look;
    look.bold = primary;
    // A filled button leaves `border` empty and the opacity at 1.0, so only its two colours show
    // that it is disabled.
    if (primary) {
        look.background = enabled ? QStringLiteral("primary") : QStringLiteral("surfaceContainerHighest");
        look.content = enabled ? QStringLiteral("onPrimary") : QStringLiteral("mutedText");
        return look;
    }
    // An outlined button leaves `background` empty and keeps the same border in both states; its
    // content alone shows that it is disabled.
    look.border = QStringLiteral("outline");
    look.content = enabled ? QStringLiteral("primary") : QStringLiteral("mutedText");
    look.contentOpacity = enabled ? 1.0 : 0.5;
    return look;
}

// A page without a session answers "no", and the session is tested first because its settings are
// read through that pointer.
bool posBillPermission(const PosShellPageState& page, VenquilPermission permission) {
    return page.session() && page.session()->settings().canAccess(permission);
}

// The action goes to QML by name, such as "discountEuro". The names in the header stand in the
// order of the enum, and a new action needs its place in both.
QVariantList posReceiptQuickChipsForQml(const QList<PosReceiptQuickChip>& chips) {
    QVariantList list;
    for (const PosReceiptQuickChip& chip : chips)
        list.append(QVariantMap{{QStringLiteral("action"), valueName(chip.action)},
                                {QStringLiteral("label"), chip.label},
                                {QStringLiteral("icon"), chip.icon},
                                {QStringLiteral("objectName"), chip.objectName}});
    return list;
}

// Gives one caption for each child in the same order, so a caption's index is also that of its
// child line.
QStringList posReceiptChildCaptions(const PosReceiptLineView& line) {
    QStringList captions;
    for (const PosOrderLineView& child : line.children)
        captions.append(posReceiptChildCaptionForUi(child));
    return captions;
}

} // namespace venquil
