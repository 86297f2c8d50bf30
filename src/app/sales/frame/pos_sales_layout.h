#pragma once

// What the selling surface shows (PosSalesLayout.qml): the arrangement of the layout mode, the stock-report
// bar, the dismiss layer and which slide-in panel is at the bottom of the product area, the parked orders as
// the parked orders panel lists them, and the surface's measures. Created in QML with `page: root.page`;
// follows the session state, the page and the stock states.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/page/pos_page_watch.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;

// The second line of the stock-report bar for `deviating` products that deviate from in stock.
QString voorraadMeldBalkOndertitel(int deviating);

// One tile of the parked orders panel.
struct PosParkedOrderTile {
    QString orderId;
    QString title;  // the customer's name, else "Geparkeerde bon"
    QString detail; // "3 artikelen · 14:05"
    QString total;  // "€ 12,50"

    bool operator==(const PosParkedOrderTile&) const = default;
};
PosParkedOrderTile posParkedOrderTile(const PosParkedOrderView& order);

// The slide-in panel at the bottom of the product area: the parked orders win over the actions panel.
enum class PosSlidePanel { none, parkedOrders, actions };
template <> struct EnumNames<PosSlidePanel> {
    static constexpr std::string_view typeName = "PosSlidePanel";
    static constexpr std::array<std::string_view, 3> names{"none", "parkedOrders", "actions"};
};
PosSlidePanel posSlidePanel(bool actionsPanelOpen, bool parkedOrdersPanelOpen);

class PosSalesLayoutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)

    // "compact", "standard", "wide" or "portrait": the session state's layout mode.
    Q_PROPERTY(QString layoutMode READ layoutMode NOTIFY changed)
    // Compact: one column with the compact bill strip, no bill column and no function bar.
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    // Compact and a table order on the screen.
    Q_PROPERTY(bool showTableBar READ showTableBar NOTIFY changed)
    Q_PROPERTY(bool showStockBar READ showStockBar NOTIFY changed)
    Q_PROPERTY(QString stockBarSubtitle READ stockBarSubtitle NOTIFY changed)
    // A slide-in panel is open: the transparent layer over the product area catches every tap.
    Q_PROPERTY(bool showDismissLayer READ showDismissLayer NOTIFY changed)
    // "none", "parkedOrders" or "actions".
    Q_PROPERTY(QString slidePanel READ slidePanelName NOTIFY changed)
    // The panel drawn in the slide-in area: the open one, or while it slides shut the one last open.
    Q_PROPERTY(QString shownSlidePanel READ shownSlidePanelName NOTIFY changed)

    // The parked orders panel: a list of {orderId, title, detail, total}.
    Q_PROPERTY(QVariantList parkedOrders READ parkedOrders NOTIFY changed)
    // The fixed texts and glyphs: stockBarTitle, stockBarListLabel, stockBarDoneLabel, parkedOrdersTitle,
    // parkedOrdersEmptyText, closeLabel, stockBarIcon, listIcon, closeIcon.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // Measures in logical pixels and the panel animation: dividerWidth, gap, compactGap, slideDurationMs,
    // stockBarHeight, parkedPanelHeaderHeight, parkedTileWidth, parkedTileHeight.
    Q_PROPERTY(QVariantMap measures READ measures CONSTANT)

public:
    explicit PosSalesLayoutModel(QObject* parent = nullptr);

    QObject* pageObject() const;
    void setPageObject(QObject* page);
    void setPage(PosShellPageState* page);

    QString layoutMode() const;
    bool compact() const;
    bool showTableBar() const;
    bool showStockBar() const;
    QString stockBarSubtitle() const;
    bool showDismissLayer() const;
    PosSlidePanel slidePanel() const;
    QString slidePanelName() const { return valueName(slidePanel()); }
    QString shownSlidePanelName() const { return valueName(_shownSlidePanel); }
    QVariantList parkedOrders() const;
    static QVariantMap texts();
    static QVariantMap measures();

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    void refresh();

    QPointer<PosShellPageState> _page;
    PosSlidePanel _shownSlidePanel = PosSlidePanel::none;
    void watchPage();
    PosPageWatch _watch;
};

} // namespace venquil
