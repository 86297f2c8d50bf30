#pragma once

// The incomplete-download dialog's state for QML: its texts, whether it is open, and the operator's choice.
// The sales page hands it to toonEersteSyncMisluktDialoog; the dialog's buttons call the invokables.

#include "app/pos_shell/session/eerste_start_na_koppelen.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class EersteSyncMisluktDialoogModel : public QObject, public EersteSyncMisluktDialoog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString supportDetail READ supportDetail NOTIFY openChanged)
    Q_PROPERTY(QString titel READ titel CONSTANT)               // "Nog niet alles opgehaald"
    Q_PROPERTY(QString tekst READ tekst CONSTANT)               // the body text
    Q_PROPERTY(QString hint READ hint CONSTANT)                 // muted line below the body
    Q_PROPERTY(QString detailsKop READ detailsKop CONSTANT)     // title of the collapsed support section
    Q_PROPERTY(QString laterTekst READ laterTekst CONSTANT)     // "Later"
    Q_PROPERTY(QString opnieuwTekst READ opnieuwTekst CONSTANT) // "Opnieuw proberen"

public:
    explicit EersteSyncMisluktDialoogModel(QObject* parent = nullptr) : QObject(parent) {}

    bool isOpen() const { return _open; }
    QString supportDetail() const { return _supportDetail; }
    static QString titel() { return EersteSyncMisluktTeksten::titel(); }
    static QString tekst() { return EersteSyncMisluktTeksten::tekst(); }
    static QString hint() { return EersteSyncMisluktTeksten::hint(); }
    static QString detailsKop() { return EersteSyncMisluktTeksten::detailsKop(); }
    static QString laterTekst() { return EersteSyncMisluktTeksten::later(); }
    static QString opnieuwTekst() { return EersteSyncMisluktTeksten::opnieuw(); }

    // Opens the dialog and resolves with the choice (none when it was closed without one).
    QCoro::Task<std::optional<EersteSyncMisluktKeuze>> toon(QString supportDetail) override;

    // "eerste-sync-mislukt-later", "eerste-sync-mislukt-opnieuw", and closing it by tapping outside.
    Q_INVOKABLE void kiesLater();
    Q_INVOKABLE void kiesOpnieuwProberen();
    Q_INVOKABLE void sluitZonderKeuze();

Q_SIGNALS:
    void openChanged();
    // -1: closed without a choice; otherwise the EersteSyncMisluktKeuze value.
    void gesloten(int keuze);

private:
    void sluit(int keuze);

    bool _open = false;
    QString _supportDetail;
};

} // namespace venquil
