/*
 * Offers QML one input, dense, and the tile measures that follow from it. Writing dense emits the
 * notify signal shared by the measures, so the bound sizes switch together.
 */
#pragma once

// The measures of the checkout's summary tiles for QML: `PosCheckoutTileMetrics { dense: root.dense }`.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosCheckoutTileMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool dense MEMBER _dense NOTIFY changed)
    Q_PROPERTY(int inset READ inset NOTIFY changed)
    Q_PROPERTY(int labelGap READ labelGap NOTIFY changed)
    Q_PROPERTY(int labelFontSize READ labelFontSize NOTIFY changed)
    Q_PROPERTY(int headlineFontSize READ headlineFontSize NOTIFY changed)
    Q_PROPERTY(int valueFontSize READ valueFontSize NOTIFY changed)
    Q_PROPERTY(int rowFontSize READ rowFontSize NOTIFY changed)
    // The headline value's colour (0xFF2E7D32).
    Q_PROPERTY(QString checkoutGreen READ checkoutGreen CONSTANT)

public:
    explicit PosCheckoutTileMetrics(QObject* parent = nullptr) : QObject(parent) {}

    int inset() const;
    int labelGap() const;
    int labelFontSize() const;
    int headlineFontSize() const;
    int valueFontSize() const;
    int rowFontSize() const;
    // Written without alpha, which Qt reads as fully opaque, so it equals the 0xFF form above.
    static QString checkoutGreen() { return QStringLiteral("#2E7D32"); }

Q_SIGNALS:
    void changed();

private:
    // Until QML binds dense, reads return the measures for the non-dense case.
    bool _dense = false;
};

} // namespace venquil
