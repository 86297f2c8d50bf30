#pragma once

// The bill views' measures and looks for QML (`PosBillLooks.balkKnop(primary, enabled)`, the sheet's drag).

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosBillLooks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PosBillLooks(QObject* parent = nullptr) : QObject(parent) {}

    // background, border (theme colour names, "" for none), content, contentOpacity, bold.
    Q_INVOKABLE QVariantMap balkKnop(bool primary, bool enabled) const;
    Q_INVOKABLE double sheetFractionAfterDrag(double startFraction, double deltaY, double screenHeight) const;
    // The settled share, or -1 when the sheet closes.
    Q_INVOKABLE double sheetSettledFraction(double fraction) const;
};

} // namespace venquil
