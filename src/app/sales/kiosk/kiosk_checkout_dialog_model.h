#pragma once

// The kiosk checkout dialog ("Je bestelling"): the order as it was when the guest tapped "Afrekenen", the
// question where the guest eats when the register records a service mode, and one way to pay, by card.
// The page opens it with `toon` and awaits the answer; the dialog's buttons call the invokables.

#include "app/pos_shell/pos_shell_views.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace venquil {

class KioskCheckoutDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // One map per receipt line (the kiosk order bar's line form).
    Q_PROPERTY(QVariantList regels READ regels NOTIFY changed)
    Q_PROPERTY(QString totaalTekst READ totaalTekst NOTIFY changed)
    Q_PROPERTY(bool vraagBestelwijze READ vraagBestelwijze NOTIFY changed)
    // The chosen service mode code ("eat_in", "take_away"), empty while none is chosen.
    Q_PROPERTY(QString bestelwijze READ bestelwijzeTekst NOTIFY changed)
    Q_PROPERTY(bool betaalMag READ betaalMag NOTIFY changed)
    Q_PROPERTY(QString titel READ titel CONSTANT)
    Q_PROPERTY(QString terugTekst READ terugTekst CONSTANT)
    Q_PROPERTY(QString totaalLabel READ totaalLabel CONSTANT)
    Q_PROPERTY(QString vraagTekst READ vraagTekst CONSTANT)
    Q_PROPERTY(QString hierEtenTekst READ hierEtenTekst CONSTANT)
    Q_PROPERTY(QString meenemenTekst READ meenemenTekst CONSTANT)
    Q_PROPERTY(QString betaalTekst READ betaalTekst CONSTANT)
    Q_PROPERTY(QString toevoegenTekst READ toevoegenTekst CONSTANT)

public:
    // What the dialog shows, read once when it opens.
    struct Inhoud {
        QList<PosReceiptLineView> regels;
        qint64 totaalCents = 0;
        std::function<std::optional<QString>(const PosReceiptLineView&)> beeldVoorRegel;
        bool vraagBestelwijze = false;
        std::optional<QString> bekendeBestelwijze;
        // Told every chosen code at once.
        std::function<void(const QString& code)> meldBestelwijze;
    };

    explicit KioskCheckoutDialogModel(QObject* parent = nullptr) : QObject(parent) {}

    bool isOpen() const { return _open; }
    QVariantList regels() const { return _regels; }
    QString totaalTekst() const { return _totaalTekst; }
    bool vraagBestelwijze() const { return _vraagBestelwijze; }
    const std::optional<QString>& bestelwijze() const { return _bestelwijze; }
    QString bestelwijzeTekst() const { return _bestelwijze.value_or(QString()); }
    // "Betaal met pin" waits for a service mode while the question is asked.
    bool betaalMag() const { return !_vraagBestelwijze || _bestelwijze.has_value(); }
    static QString titel();
    static QString terugTekst();
    static QString totaalLabel();
    static QString vraagTekst();
    static QString hierEtenTekst();
    static QString meenemenTekst();
    static QString betaalTekst();
    static QString toevoegenTekst();

    // Opens the dialog; true to pay, false back to ordering, none when it was dismissed by a tap outside
    // (or opened again over itself).
    QCoro::Task<std::optional<bool>> toon(Inhoud inhoud);

    // A service mode button: chooses the code ("eat_in" or "take_away"; anything else is ignored) and reports
    // it at once.
    Q_INVOKABLE void _kies(const QString& code);
    // "Betaal met pin" (only while allowed), the close button and "Nog iets toevoegen", a tap outside.
    Q_INVOKABLE void betaal();
    Q_INVOKABLE void terug();
    Q_INVOKABLE void sluitZonderKeuze();

Q_SIGNALS:
    void changed();
    // -1: dismissed; 0: back to ordering; 1: pay.
    void gesloten(int keuze);

private:
    void sluit(int keuze);

    bool _open = false;
    QVariantList _regels;
    QString _totaalTekst;
    bool _vraagBestelwijze = false;
    std::optional<QString> _bestelwijze;
    std::function<void(const QString&)> _meldBestelwijze;
};

} // namespace venquil
