#pragma once

// The parked orders panel at the bottom of the product area: the parked bills of the sales state as a grid
// of tiles, each with its short number, lock badge, owner line, time, units, total and customer. A tap on a
// tile reopens that bill through the page; the panel changes nothing itself. Created in QML with
// `page: root.page`; follows the session state.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/page/pos_page_watch.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <optional>

namespace venquil {

class PosShellPageState;

// 360 high, at most 42 % of the screen and at least 220; on a screen so low that 42 % is below 220 the
// upper bound wins.
double posParkedOrdersPanelHeight(double screenHeight);
// The time of the last change in local time, "2026-03-07 18:05"; empty when unknown.
QString posParkedOrderTimeText(const std::optional<QDateTime>& updatedAt);
// "1 artikel", "3 artikelen", "1.50 artikelen".
QString posParkedOrderUnitsText(double articleUnits);

// The badge of a tile: the lock is this register's for the signed-in operator, another's, or there is none.
enum class PosParkedOrderBadge { dezeSessie, anderApparaat, vrij };
PosParkedOrderBadge posParkedOrderBadge(const PosParkedOrderView& order);
QString posParkedOrderBadgeText(PosParkedOrderBadge badge);

// The tile grid: tiles at most 280 wide and 10 apart, as many columns as that asks, 1.35 times as wide as
// high.
struct PosParkedOrdersGrid {
    int columns = 1;
    double tileWidth = 0;
    double tileHeight = 0;
    bool operator==(const PosParkedOrdersGrid&) const = default;
};
PosParkedOrdersGrid posParkedOrdersGrid(double width);

// What one tile shows.
struct PosParkedOrderTileView {
    QString orderId;
    QString key;   // "parked-order-<id>"
    QString title; // "Bon " and the first eight characters of the id
    QString badgeText;
    // "warning" (locked) or "success" (free): the semantic colour group of the badge.
    QString badgeKind;
    bool otherUser = false;
    // "Andere gebruiker", with the parker's name when the register knows it ("Andere gebruiker: Sanne").
    QString otherUserText;
    QString timeText;
    QString unitsText;
    QString amountText;
    // Untrimmed; empty when blank.
    QString customerName;
    // "Niet op de hoofdkassa: " and the reason, for a bill the main register does not hold; else empty.
    QString notAtHubText;
    bool operator==(const PosParkedOrderTileView&) const = default;
};
PosParkedOrderTileView posParkedOrderTileView(const PosParkedOrderView& order);

class PosParkedOrdersPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    // The screen's height (written by the panel) and the panel's height from it.
    Q_PROPERTY(double screenHeight READ screenHeight WRITE setScreenHeight NOTIFY changed)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY changed)
    // The grid's width (written by the panel) and the grid at that width.
    Q_PROPERTY(double gridWidth READ gridWidth WRITE setGridWidth NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(double tileWidth READ tileWidth NOTIFY changed)
    Q_PROPERTY(double tileHeight READ tileHeight NOTIFY changed)
    Q_PROPERTY(int spacing READ spacing CONSTANT)
    // The tiles: {orderId, key, title, badgeText, badgeKind, otherUser, timeText, unitsText, amountText,
    // customerName, notAtHubText}.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // title, emptyText, closeTooltip, closeIcon, otherUser.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // The total's colour (ARGB text).
    Q_PROPERTY(QString amountColor READ amountColor CONSTANT)

public:
    explicit PosParkedOrdersPanelModel(QObject* parent = nullptr);
    ~PosParkedOrdersPanelModel() override;

    QObject* pageObject() const;
    void setPageObject(QObject* page);

    double screenHeight() const { return _screenHeight; }
    void setScreenHeight(double height);
    double panelHeight() const { return posParkedOrdersPanelHeight(_screenHeight); }
    double gridWidth() const { return _gridWidth; }
    void setGridWidth(double width);
    int columns() const { return posParkedOrdersGrid(_gridWidth).columns; }
    // Whole pixels, so the tiles' borders stay sharp.
    double tileWidth() const { return std::floor(posParkedOrdersGrid(_gridWidth).tileWidth); }
    double tileHeight() const { return std::floor(posParkedOrdersGrid(_gridWidth).tileHeight); }
    static int spacing() { return 10; }
    QVariantList tiles() const;
    bool empty() const;
    static QVariantMap texts();
    static QString amountColor() { return QStringLiteral("#ff2e7d32"); }

    // The close button: hides the panel.
    Q_INVOKABLE void close();
    // A tile: hides the panel and reopens that bill.
    Q_INVOKABLE void open(const QString& orderId);

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    QPointer<PosShellPageState> _page;
    double _screenHeight = 0;
    double _gridWidth = 0;
    PosPageWatch _watch;
};

} // namespace venquil
