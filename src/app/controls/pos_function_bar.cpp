/*
 * Works out which function buttons fit in a bar, how wide they are and how each one looks, and
 * passes taps on as a name. The width left beside the fixed slots decides how many actions are
 * shown, and that number then decides the width of each button. The model keeps the layout, the
 * contents, the bar width and the quick checkout state, and derives its buttons again on each
 * read. Names form the link with the view: the maps carry them out, and activate takes one back
 * and checks it against the current state before emitting.
 */
#include "pos_function_bar.h"

#include "app/pos_shell/pos_shell_state.h"

#include <algorithm>
#include <cmath>

namespace venquil {

namespace pos_function_bar_detail {

using M = PosFunctionBarMeasures;

// std::clamp with a range that cannot invert: on a small bar the lower bound gives way to the upper one.
template <typename T> T clampRange(T value, T low, T high) {
    // For low 3 and high 1 the lower bound becomes 1, so the result is 1. std::clamp itself has
    // undefined behaviour when low exceeds high.
    return std::clamp(value, std::min(low, high), high);
}

// Glyphs of the theme's font for the functions' meanings.
const char16_t* const kIconClose = u"\u2715";     // close
const char16_t* const kIconPause = u"\u2016";     // pause in a circle
const char16_t* const kIconList = u"\u2630";      // list
const char16_t* const kIconTable = u"\u22A4";     // restaurant table
const char16_t* const kIconBookmark = u"\u2690";  // bookmark outline
const char16_t* const kIconPerson = u"\u2659";    // person outline
const char16_t* const kIconApps = u"\u229E";      // apps grid
const char16_t* const kIconCard = u"\u25AD";      // payment card
const char16_t* const kIconReceipt = u"\u2263";   // long receipt
const char16_t* const kIconHistory = u"\u21BA";   // history
const char16_t* const kIconBag = u"\u2302";       // shopping bag
const char16_t* const kIconBell = u"\u2762";      // active bell
const char16_t* const kIconLightning = u"\u26A1"; // lightning

QString glyph(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Colours travel as the names of theme roles, such as onPrimary, and not as colour values, so
// whoever draws the button has to look them up.
QVariantMap styleMap(const PosFunctionBarButtonStyle& style) {
    return {{QStringLiteral("name"), style.name},
            {QStringLiteral("filled"), style.filled},
            {QStringLiteral("background"), style.background},
            {QStringLiteral("foreground"), style.foreground},
            {QStringLiteral("border"), style.border},
            {QStringLiteral("borderWidth"), style.borderWidth},
            {QStringLiteral("paddingHorizontal"), style.paddingHorizontal},
            {QStringLiteral("paddingVertical"), style.paddingVertical},
            {QStringLiteral("radius"), style.radius},
            {QStringLiteral("minWidth"), style.minWidth},
            {QStringLiteral("minHeight"), style.minHeight}};
}

// The name is a separate parameter because the quick checkout button has no action to take it
// from. It is the same text that activate expects back. The style is resolved here from the
// button's style name and its narrow flag.
QVariantMap buttonMap(const PosFunctionBarButton& button, const QString& name, double width) {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("empty"), button.empty},
            {QStringLiteral("label"), button.label},
            {QStringLiteral("stackedLines"), button.stackedLines},
            {QStringLiteral("icon"), button.icon},
            {QStringLiteral("objectName"), button.objectName},
            {QStringLiteral("style"), styleMap(posFunctionBarButtonStyle(button.style, button.narrow))},
            {QStringLiteral("filled"), button.filled},
            {QStringLiteral("colorRole"), button.colorRole},
            {QStringLiteral("maxLines"), button.maxLines},
            {QStringLiteral("narrow"), button.narrow},
            {QStringLiteral("enabled"), button.enabled},
            {QStringLiteral("width"), button.empty ? 0.0 : width}};
}

} // namespace pos_function_bar_detail

// Subtracts both outer margins and the trailing slot with its gap; a visible quick checkout costs
// one more slot and gap. A bar too small for these yields 0, so later steps need not handle a
// negative width.
double posFunctionBarFreeWidth(double barWidth, bool quickCheckoutShown) {
    using namespace pos_function_bar_detail;
    double width = barWidth - 2 * M::marginHorizontal - M::spacing - M::slotWidth;
    if (quickCheckoutShown)
        width -= M::spacing + M::slotWidth;
    return std::max(0.0, width);
}

// Chooses how many actions to show, then keeps the first, the last and as many as fit right after
// the first. Example with 8 actions, 5 of them primary, and a room of 300: 300 / 78 allows 3, 300
// / 201 asks for 1, the primary count raises that to 5, and the width brings it back to 3. Shown
// are the first, the second and the last. Only the size of primary is used, not its contents.
QList<PosFunctionAction> posFunctionBarDisplayActions(const QList<PosFunctionAction>& primary,
                                                      const QList<PosFunctionAction>& allVisible,
                                                      double freeWidth) {
    using namespace pos_function_bar_detail;
    const int n = static_cast<int>(allVisible.size());
    // One or two actions are shown at any width, and the bounds below rely on at least three.
    if (n < 3)
        return allVisible;
    // A row of buttons has one gap fewer than it has buttons. Adding one gap to the width lets
    // each button be counted together with a gap of its own.
    const double room = std::max(0.0, freeWidth) + M::spacing;
    const int byWidth = clampRange(static_cast<int>(std::floor(room / 78)), 2, n);
    int count = clampRange(static_cast<int>(std::floor(room / 201)), static_cast<int>(primary.size()), n);
    // Comes after the step with the primary count, so that the available width has the last word.
    // byWidth is at least 2, which leaves places for the first and the last action.
    count = clampRange(count, 2, byWidth);
    // At most n - 2, so the slice taken from the second action stops before the last one and no
    // action appears twice.
    const int middle = std::clamp(count - 2, 0, n - 2);
    QList<PosFunctionAction> shown;
    shown.append(allVisible.first());
    shown.append(allVisible.mid(1, middle));
    shown.append(allVisible.last());
    return shown;
}

// Divides what remains after the gaps evenly, within the minimum and maximum width. The narrow
// flag is taken from the limited width, so it matches what is drawn.
PosFunctionBarButtonSize posFunctionBarButtonSize(double freeWidth, int shown) {
    using namespace pos_function_bar_detail;
    // Without buttons there is no width to divide, and the division below would be by zero.
    if (shown < 1)
        return {};
    const double width =
        clampRange((freeWidth - M::spacing * (shown - 1)) / shown, M::minButtonWidth, M::maxButtonWidth);
    return {width, width < M::narrowBelow};
}

// Splits at the first space only: "Geparkeerde bonnen (3)" becomes "Geparkeerde" and "bonnen (3)".
// A label without a space stays a single line.
QStringList posFunctionBarStackedLines(const QString& label) {
    const QString trimmed = label.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {trimmed};
    return {trimmed.left(space), trimmed.mid(space + 1)};
}

// Maps a style name to roles and border. An unknown name gets the outlined style, and the result
// then carries posBarOutlined instead of the name asked for.
PosFunctionBarButtonStyle posFunctionBarButtonStyle(const QString& name, bool narrow) {
    PosFunctionBarButtonStyle style;
    if (name == QStringLiteral("posBarFilled")) {
        style = {name, true, QStringLiteral("primary"), QStringLiteral("onPrimary"), {}, 0};
    } else if (name == QStringLiteral("posBarAttention")) {
        style = {name, true, QStringLiteral("error"), QStringLiteral("onError"), {}, 0};
    } else if (name == QStringLiteral("posBarActionsHighlighted")) {
        style = {name, false, {}, QStringLiteral("primary"), QStringLiteral("primary"), 2};
    } else if (name == QStringLiteral("posBarDangerOutlined")) {
        style = {name,
                 false,
                 QStringLiteral("dangerContainer"),
                 QStringLiteral("danger"),
                 QStringLiteral("danger"),
                 1};
    } else {
        style = {QStringLiteral("posBarOutlined"), false, {}, QStringLiteral("onSurface"),
                 QStringLiteral("outlineVariant"), 1};
    }
    // Has to follow the branches, since each of them assigns the whole struct and would put the
    // paddings back to their defaults.
    if (narrow) {
        style.paddingHorizontal = 4;
        style.paddingVertical = 6;
    }
    return style;
}

// Builds a button from three sources: the action sets the icon and object name, the layout says
// whether it is enabled, and the content fills in names and counts. The outlined style set first
// holds for the actions that choose no other.
PosFunctionBarButton posFunctionBarButton(PosFunctionAction action,
                                          const PosFunctionBarResolvedLayout& layout,
                                          const PosFunctionBarContent& content, bool narrow) {
    using namespace pos_function_bar_detail;
    using A = PosFunctionAction;
    PosFunctionBarButton button;
    button.action = action;
    button.narrow = narrow;
    button.enabled = layout.isEnabled(action);
    button.style = QStringLiteral("posBarOutlined");
    switch (action) {
    case A::cancelSale:
        button.label = QStringLiteral("Annuleer verkoop");
        button.icon = glyph(kIconClose);
        button.objectName = QStringLiteral("clear-order-button");
        button.style = QStringLiteral("posBarDangerOutlined");
        button.colorRole = QStringLiteral("danger");
        break;
    case A::parkSale:
        button.label = QStringLiteral("Parkeer bon");
        button.icon = glyph(kIconPause);
        button.objectName = QStringLiteral("park-order-button");
        break;
    case A::parkedSales:
        // The count appears from 1 upwards, so 3 parked sales give "Geparkeerde bonnen (3)".
        button.label = content.parkedOrderCount > 0
                           ? QStringLiteral("Geparkeerde bonnen (%1)").arg(content.parkedOrderCount)
                           : QStringLiteral("Geparkeerde bonnen");
        button.icon = glyph(kIconList);
        button.objectName = QStringLiteral("open-parked-orders-button");
        break;
    case A::tables:
        button.label = QStringLiteral("Tafels");
        button.icon = glyph(kIconTable);
        button.objectName = QStringLiteral("open-tables-button");
        break;
    case A::suspendTable:
        button.label = QStringLiteral("Tafel bewaren");
        button.icon = glyph(kIconBookmark);
        button.objectName = QStringLiteral("suspend-table-button");
        break;
    case A::customer: {
        // A name of nothing but spaces counts as no customer, so the button does not lose its
        // text.
        const QString name = content.customerName.trimmed();
        button.label = name.isEmpty() ? QStringLiteral("Klant") : name;
        button.icon = glyph(kIconPerson);
        button.objectName = QStringLiteral("pos-customer-button");
        // A customer name can have any length, unlike the fixed labels, so this button is limited
        // to one line.
        button.maxLines = 1;
        break;
    }
    case A::actions:
        button.label = QStringLiteral("Acties");
        button.icon = glyph(kIconApps);
        button.objectName = QStringLiteral("pos-actions-button");
        button.style = content.actionsPanelOpen ? QStringLiteral("posBarActionsHighlighted")
                                                : QStringLiteral("posBarOutlined");
        break;
    case A::checkout:
        button.label = QStringLiteral("Afrekenen");
        button.icon = glyph(kIconCard);
        button.objectName = QStringLiteral("order-open-checkout-button");
        button.style = QStringLiteral("posBarFilled");
        button.filled = true;
        break;
    case A::printReceipt:
        button.label = QStringLiteral("Print bon");
        button.icon = glyph(kIconReceipt);
        button.objectName = QStringLiteral("pos-print-receipt-button");
        break;
    case A::journal:
        button.label = QStringLiteral("Journaal");
        button.icon = glyph(kIconHistory);
        button.objectName = QStringLiteral("pos-journal-button");
        break;
    case A::inventory:
        // This action has no button in the bar. The early return skips the label and its lines,
        // buttonMap gives it width 0, and activate refuses its name.
        button.empty = true;
        button.enabled = false;
        return button;
    case A::webOrders: {
        // A count of 2 gives "2 nieuw" with the bell and the filled attention style. Zero or less
        // gives "Online" with the bag and the default outline.
        const int count = content.newWebOrderCount;
        button.label = count < 1 ? QStringLiteral("Online") : QStringLiteral("%1 nieuw").arg(count);
        button.icon = glyph(count < 1 ? kIconBag : kIconBell);
        button.objectName = QStringLiteral("pos-web-orders-button");
        if (count >= 1) {
            button.style = QStringLiteral("posBarAttention");
            button.filled = true;
        }
        break;
    }
    }
    // Done after the switch because the lines are cut from the final label, including a count or
    // customer name.
    button.stackedLines = posFunctionBarStackedLines(button.label);
    return button;
}

PosFunctionBarModel::PosFunctionBarModel(QObject* parent) : QObject(parent) {}

void PosFunctionBarModel::setLayout(const PosFunctionBarResolvedLayout& layout) {
    if (_layout == layout)
        return;
    _layout = layout;
    Q_EMIT changed();
}

// Takes over just the customer name and the number of parked sales, so other changes in the shell
// state do not redraw the bar. If both differ, both are stored before the single emission, and no
// reader sees a new name beside an old count.
void PosFunctionBarModel::setState(const PosShellState& state) {
    const QString name = state.activeOrderCustomerName().value_or(QString());
    const int parked = static_cast<int>(state.parkedOrders().size());
    if (name == _content.customerName && parked == _content.parkedOrderCount)
        return;
    _content.customerName = name;
    _content.parkedOrderCount = parked;
    Q_EMIT changed();
}

void PosFunctionBarModel::setBarWidth(double width) {
    // Adding 1 keeps the relative comparison usable around 0, as a width can be before the bar is
    // laid out.
    if (qFuzzyCompare(_barWidth + 1, width + 1))
        return;
    _barWidth = width;
    Q_EMIT changed();
}

void PosFunctionBarModel::setActionsPanelOpen(bool open) {
    if (_content.actionsPanelOpen == open)
        return;
    _content.actionsPanelOpen = open;
    Q_EMIT changed();
}

void PosFunctionBarModel::setNewWebOrderCount(int count) {
    if (_content.newWebOrderCount == count)
        return;
    _content.newWebOrderCount = count;
    Q_EMIT changed();
}

// Writes the same field as setState, so whichever of the two is called last determines the name on
// the button. setParkedOrderCount shares its field with setState in the same way.
void PosFunctionBarModel::setCustomerName(const QString& name) {
    if (_content.customerName == name)
        return;
    _content.customerName = name;
    Q_EMIT changed();
}

void PosFunctionBarModel::setParkedOrderCount(int count) {
    if (_content.parkedOrderCount == count)
        return;
    _content.parkedOrderCount = count;
    Q_EMIT changed();
}

void PosFunctionBarModel::setQuickCheckoutLabel(const QString& label) {
    if (_quickCheckoutLabel == label)
        return;
    _quickCheckoutLabel = label;
    Q_EMIT changed();
}

void PosFunctionBarModel::setQuickCheckoutAvailable(bool available) {
    if (_quickCheckoutAvailable == available)
        return;
    _quickCheckoutAvailable = available;
    Q_EMIT changed();
}

// Start of the chain behind buttons: this width selects the actions, and their number sets the
// button size. Showing or hiding the quick checkout can therefore change both the number and the
// width of the other buttons.
double PosFunctionBarModel::freeWidth() const {
    return posFunctionBarFreeWidth(_barWidth, showQuickCheckout());
}

QList<PosFunctionAction> PosFunctionBarModel::displayActions() const {
    return posFunctionBarDisplayActions(_layout.primary, _layout.shownBarActions, freeWidth());
}

PosFunctionBarButtonSize PosFunctionBarModel::buttonSize() const {
    return posFunctionBarButtonSize(freeWidth(), static_cast<int>(displayActions().size()));
}

// Uses one size for the whole row, so all buttons switch to narrow together. buttonSize asks for
// the same actions as the loop, with no state change in between, so the width belongs to the
// number of buttons listed.
QVariantList PosFunctionBarModel::buttons() const {
    using namespace pos_function_bar_detail;
    const PosFunctionBarButtonSize size = buttonSize();
    QVariantList list;
    for (const PosFunctionAction action : displayActions())
        list.append(buttonMap(posFunctionBarButton(action, _layout, _content, size.narrow), valueName(action),
                              size.width));
    return list;
}

// The trailing action has a fixed slot, which freeWidth has already set aside. Its width does not
// depend on the number of other buttons, and it does not become narrow.
QVariantMap PosFunctionBarModel::checkoutButton() const {
    using namespace pos_function_bar_detail;
    return buttonMap(posFunctionBarButton(_layout.trailing, _layout, _content, false),
                     valueName(_layout.trailing), M::slotWidth);
}

// Filled in by hand because no PosFunctionAction stands for it. The label comes from outside and
// is kept whole as a single line instead of being split at its first space.
QVariantMap PosFunctionBarModel::quickCheckoutButton() const {
    using namespace pos_function_bar_detail;
    PosFunctionBarButton button;
    button.label = _quickCheckoutLabel;
    button.stackedLines = {_quickCheckoutLabel};
    button.icon = glyph(kIconLightning);
    button.objectName = QStringLiteral("order-quick-checkout-button");
    button.style = QStringLiteral("posBarFilled");
    button.filled = true;
    button.maxLines = 1;
    button.enabled = _quickCheckoutAvailable;
    return buttonMap(button, QStringLiteral("quickCheckout"), M::slotWidth);
}

// Checks the name against the present state, so a tap on a button that has just disappeared or
// been disabled returns false and emits nothing. quickCheckout is handled first, as it is not an
// action of the layout; a name that cannot be parsed leaves enabled false.
bool PosFunctionBarModel::activate(const QString& name) {
    bool enabled = false;
    if (name == QStringLiteral("quickCheckout")) {
        enabled = showQuickCheckout() && _quickCheckoutAvailable;
    } else if (const std::optional<PosFunctionAction> action = parseEnum<PosFunctionAction>(name)) {
        // Being enabled in the layout is not enough: the action must also be the trailing one or
        // be among those shown at this width. An action dropped because the bar is too small is
        // refused.
        enabled = *action != PosFunctionAction::inventory && _layout.isEnabled(*action) &&
                  (*action == _layout.trailing || displayActions().contains(*action));
    }
    if (enabled)
        Q_EMIT activated(name);
    return enabled;
}

} // namespace venquil
