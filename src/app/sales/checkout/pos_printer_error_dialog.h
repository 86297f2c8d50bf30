#pragma once

// The printer error dialog of the sales page: a receipt did not print. Its title names the printer that
// failed; it offers "Sluiten" and "Opnieuw proberen" (when the caller can retry); a tap beside it counts as
// "Sluiten". The page asks it once per failed outcome and repeats while retries fail.

#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

template <typename T> class QPromise;

namespace venquil {

// "Printerfout" without a printer name, else "Printerfout — " and the name.
QString printerFoutTitel(const ReceiptPrintOutcome& outcome);

class PosPrinterErrorDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString titel READ titel NOTIFY changed)
    Q_PROPERTY(QString tekst READ tekst CONSTANT)
    Q_PROPERTY(bool kanOpnieuw READ kanOpnieuw NOTIFY changed)
    Q_PROPERTY(QString opnieuwTekst READ opnieuwTekst CONSTANT) // "Opnieuw proberen"
    Q_PROPERTY(QString sluitTekst READ sluitTekst CONSTANT)     // "Sluiten"

public:
    explicit PosPrinterErrorDialogModel(QObject* parent = nullptr) : QObject(parent) {}
    // A dialog still shown answers "Sluiten".
    ~PosPrinterErrorDialogModel() override;

    bool isOpen() const { return _open; }
    const QString& titel() const { return _titel; }
    static QString tekst() {
        return QStringLiteral("De bon kon niet worden afgedrukt. Hij blijft in de afdrukbuffer staan — er is "
                              "geen bon uitgeprint.");
    }
    bool kanOpnieuw() const { return _kanOpnieuw; }
    static QString opnieuwTekst() { return QStringLiteral("Opnieuw proberen"); }
    static QString sluitTekst() { return QStringLiteral("Sluiten"); }

    // Shows the dialog for the outcome; true when the operator chose to try again.
    QCoro::Task<bool> vraag(ReceiptPrintOutcome outcome, bool kanOpnieuw);
    // The buttons: true for "Opnieuw proberen", false for "Sluiten" or a tap beside the dialog.
    Q_INVOKABLE void antwoord(bool opnieuw);

Q_SIGNALS:
    void changed();
    void beantwoord(bool opnieuw);

private:
    bool _open = false;
    bool _kanOpnieuw = false;
    QString _titel = QStringLiteral("Printerfout");
    std::shared_ptr<QPromise<bool>> _answer;
};

} // namespace venquil
