#pragma once

// The size rules of the sales screens for QML (singleton `PosLayout`). The screen is the window's screen as
// QML sees it: its logical width and height and its device pixel ratio.

#include <QObject>
#include <QString>
#include <QVariantMap>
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
    // The UI mode's name ("handheld", "standard", "large", "wide") of the screen.
    Q_INVOKABLE QString uiMode(double screenWidth, double screenHeight, double devicePixelRatio) const;
    // The scale factor of a screen width (1.0 … 1.5).
    Q_INVOKABLE double maatSchaal(double screenWidth) const;
    // The bill column's width for the screen.
    Q_INVOKABLE double billPanelWidth(double screenWidth, double screenHeight, double devicePixelRatio) const;
    Q_INVOKABLE bool isWideDisplay(double screenWidth, double devicePixelRatio) const;
    Q_INVOKABLE double displayWidthPx(double screenWidth, double devicePixelRatio) const;
    // The checkout panel's sizes for the screen, by their names (panelPadding … noteButtonHeight).
    Q_INVOKABLE QVariantMap uiMetrics(double screenWidth, double devicePixelRatio) const;
};

} // namespace venquil
