#pragma once

// The customer-display application's state: the current message (received as `toon` text on the display's
// channel), the advertising rotation and what the screen shows, as properties for KlantendisplayView.qml.
// No database, no settings. UI thread of the display's engine.

#include "app/customer_display/klantendisplay_bericht.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class KlantendisplayAppState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Written by the screen from its size; the layout rules follow.
    Q_PROPERTY(double schermBreedte READ schermBreedte WRITE setSchermBreedte NOTIFY schermChanged)
    Q_PROPERTY(double schermHoogte READ schermHoogte WRITE setSchermHoogte NOTIFY schermChanged)
    Q_PROPERTY(bool breed READ breed NOTIFY beeldChanged)
    Q_PROPERTY(double tekstSchaal READ tekstSchaal NOTIFY beeldChanged)
    // "wachtOpPin", "bonMetUitgelicht", "bonMetReclame", "reclame", "uitgelichtBoven" or "bon".
    Q_PROPERTY(QString inhoud READ inhoud NOTIFY beeldChanged)

    // Receipt: each line a map of "aantal" ("2 x"), "naam", "bedrag", "label" (may be empty) and "onder"
    // (maps of "tekst" ("+ IJs") and "bedrag" (may be empty)).
    Q_PROPERTY(QVariantList regels READ regels NOTIFY beeldChanged)
    Q_PROPERTY(bool heeftRegels READ heeftRegels NOTIFY beeldChanged)
    Q_PROPERTY(QString totaalTekst READ totaalTekst NOTIFY beeldChanged)
    // Trimmed; shown on wide screens when not empty.
    Q_PROPERTY(QString bedrijfsnaam READ bedrijfsnaam NOTIFY beeldChanged)

    Q_PROPERTY(bool heeftResultaat READ heeftResultaat NOTIFY beeldChanged)
    Q_PROPERTY(QString resultaatTotaalTekst READ resultaatTotaalTekst NOTIFY beeldChanged)
    Q_PROPERTY(QString resultaatBetaalwijze READ resultaatBetaalwijze NOTIFY beeldChanged)
    // Empty unless the change is above 0.
    Q_PROPERTY(QString wisselgeldTekst READ wisselgeldTekst NOTIFY beeldChanged)

    Q_PROPERTY(bool heeftUitgelicht READ heeftUitgelicht NOTIFY beeldChanged)
    Q_PROPERTY(QString uitgelichtNaam READ uitgelichtNaam NOTIFY beeldChanged)
    Q_PROPERTY(QString uitgelichtPrijs READ uitgelichtPrijs NOTIFY beeldChanged)
    Q_PROPERTY(QUrl uitgelichtFoto READ uitgelichtFoto NOTIFY beeldChanged)
    // "Bevat: Gluten, Melk"; empty without allergens.
    Q_PROPERTY(QString uitgelichtBevat READ uitgelichtBevat NOTIFY beeldChanged)

    Q_PROPERTY(QString wachtOpPinTekst READ wachtOpPinTekst NOTIFY beeldChanged)
    // "Deel van € 12,50 totaal" for a part payment; else empty.
    Q_PROPERTY(QString deelVanTekst READ deelVanTekst NOTIFY beeldChanged)

    // The advertising image to show (a local file), empty without advertising.
    Q_PROPERTY(QUrl reclameBron READ reclameBron NOTIFY beeldChanged)
    Q_PROPERTY(int reclameIndex READ reclameIndex NOTIFY beeldChanged)
    Q_PROPERTY(bool reclameRoteert READ reclameRoteert NOTIFY beeldChanged)

    Q_PROPERTY(QString welkomTekst READ welkomTekst CONSTANT)
    Q_PROPERTY(QString totaalLabel READ totaalLabel CONSTANT)
    Q_PROPERTY(QString betaaldLabel READ betaaldLabel CONSTANT)
    Q_PROPERTY(QString wisselgeldLabel READ wisselgeldLabel CONSTANT)
    Q_PROPERTY(QString pinautomaatTekst READ pinautomaatTekst CONSTANT)

public:
    static constexpr int kReclameIntervalMs = 8000;

    explicit KlantendisplayAppState(QObject* parent = nullptr);
    ~KlantendisplayAppState() override;

    // One `toon` text of the display's channel (the program entry connects it): a valid message replaces the
    // picture, anything else is ignored.
    Q_INVOKABLE void ontvang(const QString& tekst);
    // One rotation step (the 8 s timer calls it).
    Q_INVOKABLE void volgendeReclame();

    const std::optional<KlantendisplayBericht>& bericht() const { return _bericht; }

    double schermBreedte() const { return _breedte; }
    void setSchermBreedte(double value);
    double schermHoogte() const { return _hoogte; }
    void setSchermHoogte(double value);
    bool breed() const;
    double tekstSchaal() const;
    QString inhoud() const;

    QVariantList regels() const;
    bool heeftRegels() const { return !huidig().regels.isEmpty(); }
    QString totaalTekst() const;
    QString bedrijfsnaam() const;
    bool heeftResultaat() const { return huidig().afgerekendTotaalCent.has_value(); }
    QString resultaatTotaalTekst() const;
    QString resultaatBetaalwijze() const { return huidig().afgerekendBetaalwijze.value_or(QString()); }
    QString wisselgeldTekst() const;
    bool heeftUitgelicht() const { return huidig().uitgelicht.has_value(); }
    QString uitgelichtNaam() const;
    QString uitgelichtPrijs() const;
    QUrl uitgelichtFoto() const;
    QString uitgelichtBevat() const;
    QString wachtOpPinTekst() const;
    QString deelVanTekst() const;
    QUrl reclameBron() const;
    int reclameIndex() const { return _reclameIndex; }
    bool reclameRoteert() const { return _rotatie.isActive(); }

    static QString welkomTekst() { return QStringLiteral("Welkom"); }
    static QString totaalLabel() { return QStringLiteral("Totaal"); }
    static QString betaaldLabel() { return QStringLiteral("Betaald"); }
    static QString wisselgeldLabel() { return QStringLiteral("Wisselgeld"); }
    static QString pinautomaatTekst() { return QStringLiteral("Betaal op de pinautomaat"); }

Q_SIGNALS:
    void schermChanged();
    void beeldChanged();

private:
    const KlantendisplayBericht& huidig() const;
    void bijwerkenReclameRotatie(const QStringList& lijst);

    std::optional<KlantendisplayBericht> _bericht;
    QStringList _reclame;
    int _reclameIndex = 0;
    QTimer _rotatie;
    double _breedte = 0;
    double _hoogte = 0;
};

} // namespace venquil
