#pragma once

// The main register's "Kassa koppelen" dialog: the pairing code of the hub this register runs, read
// in-process from the hub's store (no network answer carries it), how long it is valid, and its renewal.
// A user who may manage devices renews it beside the code; while the dialog is open an offer that runs out
// is renewed by itself. An offer made void by too many wrong codes is not: it waits for the button, so
// guessing cannot draw fresh codes on its own. A register that typed the right code after others guessed
// wrong ones waits here for the manager: "Kassa wil koppelen vanaf <adres>: toestaan?" with "Toestaan" and
// "Weigeren" for a user who may manage devices. The rules are the free functions below.

#include "core/hub/hub_state_records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class Clock;
struct MasterdataHubAccess;

// What the dialog shows of an offer at `now`.
struct KassaKoppelenWeergave {
    QString code;      // "123 456"; empty when no valid offer
    QString geldigTot; // "Geldig tot 12:10" (local time); empty with the code
    QString melding;   // why there is no code; empty with one
    bool vernieuwZichtbaar = false;
    bool vanzelfVernieuwen = false; // no offer, or one that ran out
    QString pogingen; // a voided previous code, wrong codes given for the code shown last; empty when none
    bool operator==(const KassaKoppelenWeergave&) const = default;
};
KassaKoppelenWeergave kassaKoppelenWeergave(const std::optional<HubPairingOffer>& aanbod,
                                            const QDateTime& now, bool magVernieuwen);

// A request to pair that waits for the manager, as the dialog shows it.
struct KassaKoppelenVerzoek {
    QString adres;
    QString deviceId;
    QString vraag;                // "Kassa wil koppelen vanaf 192.168.1.23: toestaan?"
    QString naam;                 // "Naam: Terras", the name the register gave; "" when none
    bool kanBeantwoorden = false; // the user may manage devices
    bool operator==(const KassaKoppelenVerzoek&) const = default;
};
// The requests in the order they came: those waiting with the question; those allowed or paired with
// their state and no answer (they keep their place).
std::vector<KassaKoppelenVerzoek> kassaKoppelenVerzoeken(const std::vector<HubPairingApproval>& verzoeken,
                                                         bool magBeantwoorden);

class KassaKoppelenDialoogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString titel READ titel CONSTANT) // "Kassa koppelen"
    Q_PROPERTY(QString uitleg READ uitleg CONSTANT)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QString geldigTot READ geldigTot NOTIFY changed)
    Q_PROPERTY(QString melding READ melding NOTIFY changed)
    Q_PROPERTY(QString pogingen READ pogingen NOTIFY changed)
    Q_PROPERTY(bool vernieuwZichtbaar READ vernieuwZichtbaar NOTIFY changed)
    Q_PROPERTY(bool bezig READ bezig NOTIFY changed)
    Q_PROPERTY(QString vernieuwTekst READ vernieuwTekst CONSTANT) // "Nieuwe code"
    Q_PROPERTY(QString sluitTekst READ sluitTekst CONSTANT)       // "Sluiten"
    // {vraag, naam, kanBeantwoorden} per waiting request.
    Q_PROPERTY(QVariantList verzoeken READ verzoekenLijst NOTIFY changed)
    Q_PROPERTY(QString toestaanTekst READ toestaanTekst CONSTANT) // "Toestaan"
    Q_PROPERTY(QString weigerenTekst READ weigerenTekst CONSTANT) // "Weigeren"

public:
    // Where the model reads and renews the offer: the hub's store on this register, in-process. Without
    // a hub `lees` gives none.
    struct Bronnen {
        std::function<QCoro::Task<std::optional<HubPairingOffer>>()> lees;
        // `opVerzoek`: the user asked for it ("Nieuwe code"); else an offer that ran out is renewed.
        std::function<QCoro::Task<void>(bool opVerzoek)> vernieuw;
        std::function<bool()> magVernieuwen;
        const Clock* clock = nullptr; // none: the system clock
        // The requests to pair that wait for the manager, and the manager's answer to one.
        std::function<QCoro::Task<std::vector<HubPairingApproval>>()> verzoeken;
        std::function<QCoro::Task<bool>(QString adres, QString deviceId, bool toestaan)> beantwoord;
    };

    explicit KassaKoppelenDialoogModel(QObject* parent = nullptr);

    static QString titel() { return QStringLiteral("Kassa koppelen"); }
    static QString uitleg();
    static QString vernieuwTekst() { return QStringLiteral("Nieuwe code"); }
    static QString sluitTekst() { return QStringLiteral("Sluiten"); }
    static QString toestaanTekst() { return QStringLiteral("Toestaan"); }
    static QString weigerenTekst() { return QStringLiteral("Weigeren"); }
    const std::vector<KassaKoppelenVerzoek>& verzoeken() const { return _verzoeken; }
    QVariantList verzoekenLijst() const;

    bool isOpen() const { return _open; }
    QString code() const { return _weergave.code; }
    QString geldigTot() const { return _weergave.geldigTot; }
    QString melding() const { return _weergave.melding; }
    QString pogingen() const { return _weergave.pogingen; }
    bool vernieuwZichtbaar() const { return _weergave.vernieuwZichtbaar; }
    bool bezig() const { return _bezig; }

    void setBronnen(Bronnen bronnen) { _bronnen = std::move(bronnen); }
    // Opens the dialog and reads the offer; checks it every second while open.
    QCoro::Task<void> toon();
    // Reads the offer again (and renews it when it ran out); the timer calls it.
    QCoro::Task<void> lees();
    Q_INVOKABLE void vernieuw();
    Q_INVOKABLE void sluit();
    // The manager's answer to the waiting request at `index`.
    Q_INVOKABLE void toestaan(int index);
    Q_INVOKABLE void weigeren(int index);
    QCoro::Task<void> beantwoord(int index, bool toestaan);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runVernieuwen(bool opVerzoek);
    QDateTime now() const;
    void toonWeergave(const std::optional<HubPairingOffer>& aanbod);

    Bronnen _bronnen;
    bool _open = false;
    bool _bezig = false;
    KassaKoppelenWeergave _weergave;
    std::vector<KassaKoppelenVerzoek> _verzoeken;
    QTimer _timer;
};

// The sources over the hub this register runs, asked anew at every read (none while no hub runs):
// the offer as the store holds it, and a new one for the hub's own device id (asked for on this screen:
// with a fresh count of the location's wrong codes).
KassaKoppelenDialoogModel::Bronnen
kassaKoppelenBronnenUitHub(std::function<std::optional<MasterdataHubAccess>()> hub,
                           std::function<bool()> magVernieuwen, const Clock* clock = nullptr);

} // namespace venquil
