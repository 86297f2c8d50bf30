#pragma once

// The kiosk's product browsing: the category rail and the grid of product cards, in the photo layout (the
// kiosk categories and products of the kiosk display) or, while no kiosk category exists, the fallback
// layout (the sales-screen leaf categories and products). Follows the session state, the page, the
// settings, the stock states and the kiosk display. A category tap selects through the kiosk display or
// the controller; a card tap goes to the page's product tap, a sold-out card only tells the guest.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/page/pos_page_watch.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;

class PosKioskBrowsingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // The screen's logical width (wide from 1200) and the width the grid has.
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY changed)
    Q_PROPERTY(double gridWidth READ gridWidth WRITE setGridWidth NOTIFY changed)

    Q_PROPERTY(bool photoLayout READ photoLayout NOTIFY changed)
    Q_PROPERTY(bool showNoticeStrip READ showNoticeStrip NOTIFY changed)
    Q_PROPERTY(QString noticeText READ noticeText CONSTANT)
    // The rail: each entry a map with id, selectId (what a tap selects, "" for "Alles"), label, objectName,
    // selected, the picture keys of kioskBeeldVelden and the colours fill, border, borderWidth, labelColour.
    Q_PROPERTY(QVariantList railEntries READ railEntries NOTIFY railChanged)
    Q_PROPERTY(bool hasHeading READ hasHeading NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Measures and colours: railWidth, tilePictureSize, tileLetterSize, columns, large, spacing, cellWidth,
    // cellHeight, headingSize, plusSize, badgeFontSize, cardLetterSize; accent, railFill, noticeFill,
    // noticeTextColour.
    Q_PROPERTY(QVariantMap look READ look NOTIFY changed)
    // One map per card: productId, objectName, name, priceText, priceColour, soldOut, enabled, opacity,
    // quantity, hasBadge, badgeText and the picture keys.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)

public:
    explicit PosKioskBrowsingModel(QObject* parent = nullptr);
    ~PosKioskBrowsingModel() override;

    PosShellPageState* page() const { return _page; }
    void setPage(PosShellPageState* page);
    QObject* pageObject() const;
    void setPageObject(QObject* page);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    double screenWidth() const { return _screenWidth; }
    void setScreenWidth(double width);
    double gridWidth() const { return _gridWidth; }
    void setGridWidth(double width);

    bool photoLayout() const { return _photoLayout; }
    bool showNoticeStrip() const { return _showNoticeStrip; }
    static QString noticeText();
    QVariantList railEntries() const { return _railEntries; }
    bool hasHeading() const { return _hasHeading; }
    QString heading() const { return _heading; }
    QString countText() const { return _countText; }
    bool showEmpty() const { return _showEmpty; }
    static QString emptyText();
    bool busy() const { return _busy; }
    QVariantMap look() const { return _look; }
    QVariantList cards() const { return _cards; }

    // A rail tile: its id, or "" for "Alles".
    Q_INVOKABLE void selectCategory(const QString& categoryId);
    // A card; nothing while busy, the sold-out notice for a sold-out product, else the product tap.
    Q_INVOKABLE void tapCard(int index);

Q_SIGNALS:
    void pageChanged();
    void changed();
    void railChanged();
    void cardsChanged();

private:
    void connectSources();
    void recompute();

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    QMetaObject::Connection _stockConnection;
    QMetaObject::Connection _displayConnection;
    bool _dark = false;
    double _screenWidth = 0;
    double _gridWidth = 0;

    bool _photoLayout = false;
    bool _showNoticeStrip = false;
    QVariantMap _look;
    QVariantList _railEntries;
    bool _hasHeading = false;
    QString _heading;
    QString _countText;
    bool _showEmpty = false;
    bool _busy = false;
    QVariantList _cards;
    QList<PosProductView> _products;
    QList<bool> _soldOut;
};

} // namespace venquil
