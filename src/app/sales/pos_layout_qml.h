#pragma once

// The size rules of the sales screens for QML (singleton `PosLayout`).

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosLayoutQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PosLayout)
    QML_SINGLETON

public:
    explicit PosLayoutQml(QObject* parent = nullptr) : QObject(parent) {}

    // The layout mode's name ("compact", "standard", "wide", "portrait") of a body size.
    Q_INVOKABLE QString resolve(double width, double height) const;
};

} // namespace venquil
