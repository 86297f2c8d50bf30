#pragma once

// The kiosk's order bar: the count and total of the order, a thumbnail of the last line, "Annuleren" and
// "Afrekenen", and the list of the order's lines that opens above it (quantities, removal, options). The
// expanded flag is the bar's own and closes, after the current event, once the order is empty. Actions do
// not pass the operator guard themselves (the kiosk user is signed in) and are not awaited.

#include "app/sales/page/pos_page_watch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;

class PosKioskOrderBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)

    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY changed)
    // "Je bestelling · 3 artikelen" or "Je bestelling is nog leeg".
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    // The total, or "Tik op een artikel om te beginnen" for an empty order.
    Q_PROPERTY(QString subText READ subText NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString checkoutText READ checkoutText CONSTANT)
    // The last line's picture (kioskBeeldVelden keys).
    Q_PROPERTY(QVariantMap thumbnail READ thumbnail NOTIFY changed)
    // One map per receipt line (kioskBonRegelMap).
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)

    // Measures and colours: wide, thumbEdge, buttonHeight, checkoutMinWidth, rowPadding, rowPictureEdge,
    // rowLetterSize, qtyButtonEdge, optionIndent, totalSize, checkoutFontSize; accent, barFill, barText,
    // outlineColour, checkoutFill, checkoutTextColour.
    Q_PROPERTY(QVariantMap look READ look NOTIFY changed)

public:
    explicit PosKioskOrderBarModel(QObject* parent = nullptr);
    ~PosKioskOrderBarModel() override;

    PosShellPageState* page() const { return _page; }
    void setPage(PosShellPageState* page);
    QObject* pageObject() const;
    void setPageObject(QObject* page);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    double screenWidth() const { return _screenWidth; }
    void setScreenWidth(double width);
    bool expanded() const { return _expanded; }
    void setExpanded(bool expanded);

    bool hasOrder() const { return !_lines.isEmpty(); }
    QString titleText() const;
    QString subText() const;
    QString countText() const { return _countText; }
    QString toggleText() const;
    static QString cancelText();
    static QString checkoutText();
    QVariantMap thumbnail() const { return _thumbnail; }
    QVariantList lines() const { return _lines; }

    QVariantMap look() const;

    // The toggle area and "Bekijk bestelling"/"Verberg": nothing while the order is empty.
    Q_INVOKABLE void toggle();
    // A line by its key: one more, one less (0 removes its last order line), remove the last order line.
    Q_INVOKABLE void plus(const QString& key);
    Q_INVOKABLE void minus(const QString& key);
    Q_INVOKABLE void remove(const QString& key);
    Q_INVOKABLE void removeOption(const QString& optionLineId);
    // "Afrekenen" (the kiosk checkout, only with an order) and "Annuleren" (the cancel-sale confirmation).
    Q_INVOKABLE void checkout();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void pageChanged();
    void changed();
    void linesChanged();

private:
    void recompute();
    // The receipt line's last order line set to its quantity plus `delta`, or to 0 when `toZero`.
    void adjust(const QString& key, double delta, bool toZero);

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    QMetaObject::Connection _displayConnection;
    bool _dark = false;
    double _screenWidth = 0;
    bool _expanded = false;
    bool _closeQueued = false;
    QString _countText;
    QVariantMap _thumbnail;
    QVariantList _lines;
};

} // namespace venquil
