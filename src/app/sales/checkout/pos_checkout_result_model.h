/*
 * Holds three cent amounts that QML writes and derives the formatted texts and visibility flags
 * from them on each read, without caching. The derived amount texts and flags share one notify
 * signal with the inputs, so a write to one amount makes the bindings on all of them read again.
 */
#pragma once

// The texts of the checkout's result view: the total, the change and the tip (each only when above 0) and
// the buttons.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosCheckoutResultModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double totalCents MEMBER _totalCents NOTIFY changed)
    Q_PROPERTY(double changeCents MEMBER _changeCents NOTIFY changed)
    Q_PROPERTY(double tipCents MEMBER _tipCents NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString changeText READ changeText NOTIFY changed)
    Q_PROPERTY(bool showChange READ showChange NOTIFY changed)
    Q_PROPERTY(QString tipText READ tipText NOTIFY changed)
    Q_PROPERTY(bool showTip READ showTip NOTIFY changed)
    Q_PROPERTY(QString totalLabel READ totalLabel CONSTANT)   // "Totaal"
    Q_PROPERTY(QString changeLabel READ changeLabel CONSTANT) // "Wisselgeld"
    Q_PROPERTY(QString tipLabel READ tipLabel CONSTANT)       // "Fooi"
    Q_PROPERTY(QString printText READ printText CONSTANT)     // "Print bon"
    Q_PROPERTY(QString emailText READ emailText CONSTANT)     // "E-mail bon"
    Q_PROPERTY(QString closeText READ closeText CONSTANT)     // "Sluiten"

public:
    explicit PosCheckoutResultModel(QObject* parent = nullptr) : QObject(parent) {}

    QString totalText() const;
    QString changeText() const;
    // False for a negative amount as well as for zero.
    bool showChange() const;
    QString tipText() const;
    bool showTip() const;
    static QString totalLabel() { return QStringLiteral("Totaal"); }
    static QString changeLabel() { return QStringLiteral("Wisselgeld"); }
    static QString tipLabel() { return QStringLiteral("Fooi"); }
    static QString printText() { return QStringLiteral("Print bon"); }
    static QString emailText() { return QStringLiteral("E-mail bon"); }
    static QString closeText() { return QStringLiteral("Sluiten"); }

Q_SIGNALS:
    // Emitted by the write code that moc generates for the MEMBER properties, when the new value
    // differs. C++ code that assigns a field directly must emit it itself.
    void changed();

private:
    // Kept as written, fractions included; rounding to whole cents happens only on reading.
    double _totalCents = 0;
    double _changeCents = 0;
    double _tipCents = 0;
};

} // namespace venquil
