#pragma once

// The texts of the checkout's result view: the total, the change (only when above 0) and the buttons.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosCheckoutResultModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double totalCents MEMBER _totalCents NOTIFY changed)
    Q_PROPERTY(double changeCents MEMBER _changeCents NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString changeText READ changeText NOTIFY changed)
    Q_PROPERTY(bool showChange READ showChange NOTIFY changed)
    Q_PROPERTY(QString totalLabel READ totalLabel CONSTANT)   // "Totaal"
    Q_PROPERTY(QString changeLabel READ changeLabel CONSTANT) // "Wisselgeld"
    Q_PROPERTY(QString printText READ printText CONSTANT)     // "Print bon"
    Q_PROPERTY(QString emailText READ emailText CONSTANT)     // "E-mail bon"
    Q_PROPERTY(QString closeText READ closeText CONSTANT)     // "Sluiten"

public:
    explicit PosCheckoutResultModel(QObject* parent = nullptr) : QObject(parent) {}

    QString totalText() const;
    QString changeText() const;
    bool showChange() const;
    static QString totalLabel() { return QStringLiteral("Totaal"); }
    static QString changeLabel() { return QStringLiteral("Wisselgeld"); }
    static QString printText() { return QStringLiteral("Print bon"); }
    static QString emailText() { return QStringLiteral("E-mail bon"); }
    static QString closeText() { return QStringLiteral("Sluiten"); }

Q_SIGNALS:
    void changed();

private:
    double _totalCents = 0;
    double _changeCents = 0;
};

} // namespace venquil
