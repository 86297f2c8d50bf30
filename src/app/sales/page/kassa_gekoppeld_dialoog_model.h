#pragma once

// The restart dialog after the first complete download ("Kassa gekoppeld"): its title line, the note that
// applies, the coupling button while a main register of this location was found, and the restart. The
// sales page fills it and hands in the two actions; the dialog's buttons call the invokables. The rules
// are the free functions below.

#include "app/pos_shell/session/location_info.h"
#include "services/hub/lan_hub_discovery.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

// Company name, location name (each trimmed, left out when empty) and "Kassa <n>" joined by " · ";
// "deze kassa" when none is known.
QString kassaGekoppeldTitelRegel(const LocationInfo& info, std::optional<qint64> kassanummer);

// The one note of the dialog and how it is coloured: "primary" (coupled), "muted" (a main register was
// found), "error" (only the portal knows of one); both empty when none applies.
struct KassaGekoppeldNotitie {
    QString tekst;
    QString soort;
    bool operator==(const KassaGekoppeldNotitie&) const = default;
};
KassaGekoppeldNotitie kassaGekoppeldNotitie(bool gekoppeld, const std::optional<HubDiscoverResult>& gevonden,
                                            bool portalZegtHoofdkassa);

// The main register this register may couple to, from a scan in scan order: the first with a hub device
// id other than `ownDeviceId` and the same, non-empty location id as `ownLocationId`.
std::optional<HubDiscoverResult> kiesBestaandeHoofdkassa(const std::vector<HubDiscoverResult>& gevonden,
                                                         const QString& ownDeviceId,
                                                         const QString& ownLocationId);

// The pairing code as the main register shows it: six digits after trimming; none otherwise.
std::optional<QString> geldigeKoppelcode(const QString& invoer);

class KassaGekoppeldDialoogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString titel READ titel CONSTANT) // "Kassa gekoppeld"
    Q_PROPERTY(QString titelRegel READ titelRegel NOTIFY changed)
    Q_PROPERTY(QString tekst READ tekst CONSTANT)
    Q_PROPERTY(QString notitie READ notitie NOTIFY changed)
    Q_PROPERTY(QString notitieSoort READ notitieSoort NOTIFY changed)
    Q_PROPERTY(bool koppelZichtbaar READ koppelZichtbaar NOTIFY changed)
    Q_PROPERTY(bool bezig READ bezig NOTIFY changed)
    Q_PROPERTY(QString koppelTekst READ koppelTekst CONSTANT)     // "Koppelen aan hoofdkassa"
    Q_PROPERTY(QString herstartTekst READ herstartTekst CONSTANT) // "Kassa nu herstarten"
    // The pairing code is being asked (the dialog opens the keypad input while this is true).
    Q_PROPERTY(bool koppelcodeGevraagd READ koppelcodeGevraagd NOTIFY changed)
    Q_PROPERTY(QString koppelcodeTitel READ koppelcodeTitel CONSTANT)
    Q_PROPERTY(QString koppelcodeHulp READ koppelcodeHulp CONSTANT)

public:
    // Couples to the found main register; true when coupled.
    using Koppelen = std::function<QCoro::Task<bool>(HubDiscoverResult hub)>;
    // The restart steps, with whether the register joins a main register.
    using Herstarten = std::function<QCoro::Task<void>(bool voegtZichBijHoofdkassa)>;

    explicit KassaGekoppeldDialoogModel(QObject* parent = nullptr) : QObject(parent) {}

    static QString titel() { return QStringLiteral("Kassa gekoppeld"); }
    static QString tekst();
    static QString koppelTekst() { return QStringLiteral("Koppelen aan hoofdkassa"); }
    static QString herstartTekst() { return QStringLiteral("Kassa nu herstarten"); }
    static QString koppelcodeTitel() { return QStringLiteral("Koppelcode van de hoofdkassa"); }
    static QString koppelcodeHulp();

    bool isOpen() const { return _open; }
    QString titelRegel() const { return _titelRegel; }
    QString notitie() const { return currentNotitie().tekst; }
    QString notitieSoort() const { return currentNotitie().soort; }
    bool koppelZichtbaar() const { return _gevonden.has_value() && !_gekoppeld; }
    bool bezig() const { return _bezig; }
    bool koppelcodeGevraagd() const { return _koppelcodeGevraagd; }
    bool gekoppeld() const { return _gekoppeld; }
    const std::optional<HubDiscoverResult>& gevonden() const { return _gevonden; }
    bool portalZegtHoofdkassa() const { return _portalZegtHoofdkassa; }
    // Whether the steps after the restart treat the register as one that joins a main register: only
    // when it actually coupled.
    bool voegtZichBijHoofdkassa() const { return _gekoppeld; }

    // A new showing: no main register found yet, not coupled.
    void begin(QString titelRegel, bool portalZegtHoofdkassa, Koppelen koppelen, Herstarten herstarten);
    // The scan's result (ignored once the showing it belongs to is over).
    void setGevonden(std::optional<HubDiscoverResult> gevonden);
    // Opens the dialog and completes when it closes.
    QCoro::Task<void> toon();
    void sluit();

    // "Koppelen aan hoofdkassa" and "Kassa nu herstarten"; ignored while an action runs.
    Q_INVOKABLE void koppel();
    Q_INVOKABLE void herstart();

    // Asks the operator for the pairing code through the dialog; none when cancelled.
    QCoro::Task<std::optional<QString>> vraagKoppelcode();
    // The keypad input's answer: the digits, or an invalid value when cancelled.
    Q_INVOKABLE void koppelcodeIngevoerd(const QVariant& waarde);

    // Which showing the model is in; grows with each begin().
    quint64 showing() const { return _showing; }

Q_SIGNALS:
    void changed();
    void gesloten();
    // The keypad input answered (its value, or none, waits for vraagKoppelcode).
    void koppelcodeBeantwoord();

private:
    KassaGekoppeldNotitie currentNotitie() const {
        return kassaGekoppeldNotitie(_gekoppeld, _gevonden, _portalZegtHoofdkassa);
    }
    QCoro::Task<void> runKoppelen(HubDiscoverResult hub);
    QCoro::Task<void> runHerstarten(bool voegtZichBij);

    bool _open = false;
    QString _titelRegel;
    std::optional<HubDiscoverResult> _gevonden;
    bool _gekoppeld = false;
    bool _portalZegtHoofdkassa = false;
    bool _bezig = false;
    bool _koppelcodeGevraagd = false;
    std::optional<QString> _koppelcodeAntwoord;
    Koppelen _koppelen;
    Herstarten _herstarten;
    quint64 _showing = 0;
};

} // namespace venquil
