#pragma once

// The strip of large buttons along the bottom of the sales screen. The controller's visibility rules say
// which functions are shown and enabled (PosFunctionBarResolvedLayout); this decides how many of them fit
// the free width, how wide they are, and each button's label, glyph, look and objectName. Functions that do
// not fit are reached through the actions panel.

#include "app/pos_shell/function_bar_layout.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellState;

// Measures of the bar in logical pixels.
struct PosFunctionBarMeasures {
    static constexpr double barHeight = 100;
    static constexpr double marginHorizontal = 8;
    static constexpr double marginVertical = 6;
    static constexpr double frameRadius = 8;
    static constexpr double spacing = 6;
    static constexpr double slotWidth = 165; // the quick-checkout and the checkout slot
    static constexpr double iconSize = 18;
    static constexpr double minButtonWidth = 72;
    static constexpr double maxButtonWidth = 195;
    static constexpr double narrowBelow = 125;
};

// The width left for the function buttons in a bar of `barWidth`: the side margins, the checkout slot and,
// when shown, the quick-checkout slot come off (never below 0).
double posFunctionBarFreeWidth(double barWidth, bool quickCheckoutShown);

// The functions that get a button at this free width: the first and last of `allVisible` and as many of
// the ones between as fit, at least enough for `primary`. Fewer than three visible functions all show.
QList<PosFunctionAction> posFunctionBarDisplayActions(const QList<PosFunctionAction>& primary,
                                                      const QList<PosFunctionAction>& allVisible,
                                                      double freeWidth);

struct PosFunctionBarButtonSize {
    double width = 0;
    bool narrow = false; // stacked label under the glyph
};

// The one width of all `shown` buttons (6 pixels apart), kept within 72..195.
PosFunctionBarButtonSize posFunctionBarButtonSize(double freeWidth, int shown);

// The two lines of a narrow button's label: before and after the first space of the trimmed label.
QStringList posFunctionBarStackedLines(const QString& label);

// A button look. Colours are names of the theme's colour roles; an empty background is transparent.
struct PosFunctionBarButtonStyle {
    QString name;
    bool filled = false;
    QString background;
    QString foreground;
    QString border; // outlined styles only
    int borderWidth = 0;
    double paddingHorizontal = 6;
    double paddingVertical = 4;
    double radius = 10;
    double minWidth = 52;
    double minHeight = 64;

    bool operator==(const PosFunctionBarButtonStyle&) const = default;
};

// "posBarFilled", "posBarAttention", "posBarActionsHighlighted", "posBarDangerOutlined" or
// "posBarOutlined" (also for an unknown name); `narrow` gives the inner space of a stacked button.
PosFunctionBarButtonStyle posFunctionBarButtonStyle(const QString& name, bool narrow = false);

// What the bar shows of the sale besides the layout.
struct PosFunctionBarContent {
    QString customerName; // the active order's customer name, may be blank
    int parkedOrderCount = 0;
    int newWebOrderCount = 0;
    bool actionsPanelOpen = false;
};

struct PosFunctionBarButton {
    PosFunctionAction action = PosFunctionAction::cancelSale;
    bool empty = false; // no button, an empty space of zero size (inventory)
    QString label;
    QStringList stackedLines;
    QString icon;
    QString objectName;
    QString style;
    bool filled = false;
    QString colorRole; // the glyph and label colour when set ("danger" for cancel sale)
    int maxLines = 2;
    bool narrow = false;
    bool enabled = false;
};

PosFunctionBarButton posFunctionBarButton(PosFunctionAction action,
                                          const PosFunctionBarResolvedLayout& layout,
                                          const PosFunctionBarContent& content, bool narrow);

// View model of PosFunctionBar.qml. The sales screen gives the layout and the state from C++ (or the
// content properties from QML) and the bar's width; a tap goes through `activate`, which emits `activated`
// with the function's name ("cancelSale", "parkSale", "parkedSales", "tables", "suspendTable", "customer",
// "actions", "checkout", "printReceipt", "journal", "webOrders") or "quickCheckout", only when enabled.
class PosFunctionBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY changed)
    Q_PROPERTY(bool actionsPanelOpen READ actionsPanelOpen WRITE setActionsPanelOpen NOTIFY changed)
    Q_PROPERTY(int newWebOrderCount READ newWebOrderCount WRITE setNewWebOrderCount NOTIFY changed)
    Q_PROPERTY(QString customerName READ customerName WRITE setCustomerName NOTIFY changed)
    Q_PROPERTY(int parkedOrderCount READ parkedOrderCount WRITE setParkedOrderCount NOTIFY changed)
    // The quick payment method's name; empty: no quick-checkout button.
    Q_PROPERTY(QString quickCheckoutLabel READ quickCheckoutLabel WRITE setQuickCheckoutLabel NOTIFY changed)
    // Whether the sales screen handles the quick checkout; without it the button is disabled.
    Q_PROPERTY(bool quickCheckoutAvailable READ quickCheckoutAvailable WRITE setQuickCheckoutAvailable NOTIFY
                   changed)

    Q_PROPERTY(double freeWidth READ freeWidth NOTIFY changed)
    Q_PROPERTY(double buttonWidth READ buttonWidth NOTIFY changed)
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
    Q_PROPERTY(QVariantMap checkoutButton READ checkoutButton NOTIFY changed)
    Q_PROPERTY(bool showQuickCheckout READ showQuickCheckout NOTIFY changed)
    Q_PROPERTY(QVariantMap quickCheckoutButton READ quickCheckoutButton NOTIFY changed)

    Q_PROPERTY(double barHeight READ barHeight CONSTANT)
    Q_PROPERTY(double marginHorizontal READ marginHorizontal CONSTANT)
    Q_PROPERTY(double marginVertical READ marginVertical CONSTANT)
    Q_PROPERTY(double frameRadius READ frameRadius CONSTANT)
    Q_PROPERTY(double spacing READ spacing CONSTANT)
    Q_PROPERTY(double slotWidth READ slotWidth CONSTANT)
    Q_PROPERTY(double iconSize READ iconSize CONSTANT)

public:
    explicit PosFunctionBarModel(QObject* parent = nullptr);

    void setLayout(const PosFunctionBarResolvedLayout& layout);
    const PosFunctionBarResolvedLayout& layout() const { return _layout; }
    // Takes the customer name and the number of parked orders of the state.
    void setState(const PosShellState& state);

    double barWidth() const { return _barWidth; }
    void setBarWidth(double width);
    bool actionsPanelOpen() const { return _content.actionsPanelOpen; }
    void setActionsPanelOpen(bool open);
    int newWebOrderCount() const { return _content.newWebOrderCount; }
    void setNewWebOrderCount(int count);
    QString customerName() const { return _content.customerName; }
    void setCustomerName(const QString& name);
    int parkedOrderCount() const { return _content.parkedOrderCount; }
    void setParkedOrderCount(int count);
    QString quickCheckoutLabel() const { return _quickCheckoutLabel; }
    void setQuickCheckoutLabel(const QString& label);
    bool quickCheckoutAvailable() const { return _quickCheckoutAvailable; }
    void setQuickCheckoutAvailable(bool available);

    bool showQuickCheckout() const { return !_quickCheckoutLabel.isEmpty(); }
    double freeWidth() const;
    QList<PosFunctionAction> displayActions() const;
    PosFunctionBarButtonSize buttonSize() const;
    double buttonWidth() const { return buttonSize().width; }
    bool narrow() const { return buttonSize().narrow; }
    QVariantList buttons() const;
    QVariantMap checkoutButton() const;
    QVariantMap quickCheckoutButton() const;

    double barHeight() const { return PosFunctionBarMeasures::barHeight; }
    double marginHorizontal() const { return PosFunctionBarMeasures::marginHorizontal; }
    double marginVertical() const { return PosFunctionBarMeasures::marginVertical; }
    double frameRadius() const { return PosFunctionBarMeasures::frameRadius; }
    double spacing() const { return PosFunctionBarMeasures::spacing; }
    double slotWidth() const { return PosFunctionBarMeasures::slotWidth; }
    double iconSize() const { return PosFunctionBarMeasures::iconSize; }

    // A tap on a button: emits `activated(name)` and returns true when that function is enabled.
    Q_INVOKABLE bool activate(const QString& name);

Q_SIGNALS:
    void changed();
    void activated(const QString& name);

private:
    PosFunctionBarResolvedLayout _layout;
    PosFunctionBarContent _content;
    double _barWidth = 0;
    QString _quickCheckoutLabel;
    bool _quickCheckoutAvailable = false;
};

} // namespace venquil
