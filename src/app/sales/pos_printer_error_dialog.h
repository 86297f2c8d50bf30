#pragma once

// The printer error dialog of the sales page: a receipt did not print. It names the printer that failed and
// offers "Opnieuw proberen" (when the caller can retry) and "Sluiten"; a tap outside counts as "Sluiten".
// The page asks it once per failed outcome and repeats while retries fail.

#include "app/pos_shell/pos_shell_sale_views.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

// "De bon kon niet worden afgedrukt op <printer>." or, without a printer name, "De bon kon niet worden
// afgedrukt."
QString printerFoutTekst(const ReceiptPrintOutcome& outcome);

class PosPrinterErrorDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString titel READ titel CONSTANT) // "Afdrukken mislukt"
    Q_PROPERTY(QString tekst READ tekst NOTIFY changed)
    Q_PROPERTY(QString hulpTekst READ hulpTekst CONSTANT)
    Q_PROPERTY(bool kanOpnieuw READ kanOpnieuw NOTIFY changed)
    Q_PROPERTY(QString opnieuwTekst READ opnieuwTekst CONSTANT) // "Opnieuw proberen"
    Q_PROPERTY(QString sluitTekst READ sluitTekst CONSTANT)     // "Sluiten"

public:
    explicit PosPrinterErrorDialogModel(QObject* parent = nullptr) : QObject(parent) {}

    bool isOpen() const { return _open; }
    static QString titel() { return QStringLiteral("Afdrukken mislukt"); }
    const QString& tekst() const { return _tekst; }
    static QString hulpTekst() {
        return QStringLiteral("Controleer of de printer aan staat, papier heeft en verbonden is.");
    }
    bool kanOpnieuw() const { return _kanOpnieuw; }
    static QString opnieuwTekst() { return QStringLiteral("Opnieuw proberen"); }
    static QString sluitTekst() { return QStringLiteral("Sluiten"); }

    // Shows the dialog for the outcome; true when the operator chose to try again.
    QCoro::Task<bool> vraag(ReceiptPrintOutcome outcome, bool kanOpnieuw);
    // The buttons: true for "Opnieuw proberen", false for "Sluiten" or a tap outside.
    Q_INVOKABLE void antwoord(bool opnieuw);

Q_SIGNALS:
    void changed();
    void beantwoord(bool opnieuw);

private:
    bool _open = false;
    bool _kanOpnieuw = false;
    QString _tekst;
};

} // namespace venquil
