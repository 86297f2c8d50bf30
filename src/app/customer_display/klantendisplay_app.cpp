/*
 * Holds the state behind the customer display's screen and turns it into ready-made texts and
 * values for the QML. A text enters through ontvang, becomes the current message, adjusts the
 * advertising rotation and ends in beeldChanged, upon which the QML reads its properties again.
 * The getters for receipt, result and highlighted article derive their values from the message at
 * each read through huidig(), so nothing has to be kept in step with it. A new screen size and a
 * rotation step reach the QML by the same signal.
 */
#include "app/customer_display/klantendisplay_app.h"

#include "app/customer_display/klantendisplay_view.h"

#include <QVariantMap>

#include <algorithm>

namespace venquil {

KlantendisplayAppState::KlantendisplayAppState(QObject* parent) : QObject(parent) {
    // Only the interval is set here; the timer starts once a message brings more than one image.
    _rotatie.setInterval(kReclameIntervalMs);
    connect(&_rotatie, &QTimer::timeout, this, &KlantendisplayAppState::volgendeReclame);
    // breed, tekstSchaal and inhoud depend on the screen size but notify through beeldChanged.
    // Without this link a resize would leave them stale in the QML.
    connect(this, &KlantendisplayAppState::schermChanged, this, &KlantendisplayAppState::beeldChanged);
}

KlantendisplayAppState::~KlantendisplayAppState() = default;

void KlantendisplayAppState::ontvang(const QString& tekst) {
    std::optional<KlantendisplayBericht> bericht = KlantendisplayBericht::vanJson(tekst);
    if (!bericht)
        return; // the previous picture stays
    _bericht = std::move(bericht);
    // Comes before the signal, so that the QML finds reclameIndex and reclameRoteert already
    // matching the new list.
    bijwerkenReclameRotatie(_bericht->reclameAfbeeldingen);
    Q_EMIT beeldChanged();
}

void KlantendisplayAppState::bijwerkenReclameRotatie(const QStringList& lijst) {
    // The sender repeats the image list in each ordinary message. Restarting on an equal list
    // would throw the rotation back to the first image at every change of the receipt.
    if (klantendisplay::lijstGelijk(lijst, _reclame))
        return; // the rotation goes on undisturbed
    _reclame = lijst;
    _reclameIndex = 0;
    // Stopping first also covers a new list of one image or none, and gives the first of several
    // images its full interval.
    _rotatie.stop();
    if (_reclame.size() > 1)
        _rotatie.start();
}

void KlantendisplayAppState::volgendeReclame() {
    if (_reclame.isEmpty())
        return;
    // Wraps round: with three images the index goes 0, 1, 2, 0. The check above prevents a
    // remainder by zero.
    _reclameIndex = (_reclameIndex + 1) % _reclame.size();
    Q_EMIT beeldChanged();
}

void KlantendisplayAppState::setSchermBreedte(double value) {
    if (value == _breedte)
        return;
    _breedte = value;
    Q_EMIT schermChanged();
}

void KlantendisplayAppState::setSchermHoogte(double value) {
    if (value == _hoogte)
        return;
    _hoogte = value;
    Q_EMIT schermChanged();
}

// Lets the getters work before the first valid message: they then read an empty one, with total 0
// and no optional parts. Later the reference points into _bericht, so it must not be kept across a
// call of ontvang.
const KlantendisplayBericht& KlantendisplayAppState::huidig() const {
    static const KlantendisplayBericht leeg;
    return _bericht ? *_bericht : leeg;
}

bool KlantendisplayAppState::breed() const {
    return klantendisplay::isBreed(_breedte, _hoogte);
}

double KlantendisplayAppState::tekstSchaal() const {
    return klantendisplay::tekstSchaal(huidig().apparaatModel, _hoogte);
}

QString KlantendisplayAppState::inhoud() const {
    const KlantendisplayBericht& b = huidig();
    // Designated initialisers have to follow the field order of InhoudVraag.
    return klantendisplay::inhoudNaam(klantendisplay::kiesInhoud({.breed = breed(),
                                                                  .wachtOpPin = b.wachtOpPinCent.has_value(),
                                                                  .uitgelicht = b.uitgelicht.has_value(),
                                                                  .regels = !b.regels.isEmpty(),
                                                                  .resultaat = heeftResultaat(),
                                                                  .reclame = !reclameBron().isEmpty()}));
}

QVariantList KlantendisplayAppState::regels() const {
    QVariantList result;
    for (const KlantendisplayRegel& regel : huidig().regels) {
        QVariantList onder;
        for (const KlantendisplayOnderregel& sub : regel.onder)
            onder.append(QVariantMap{
                {QStringLiteral("tekst"), QStringLiteral("+ ") + sub.tekst},
                {QStringLiteral("bedrag"), sub.bedragCent ? euroTekst(*sub.bedragCent) : QString()}});
        result.append(QVariantMap{{QStringLiteral("aantal"), klantendisplay::aantalTekst(regel.aantal)},
                                  {QStringLiteral("naam"), regel.naam},
                                  {QStringLiteral("bedrag"), euroTekst(regel.totaalCent)},
                                  {QStringLiteral("label"), klantendisplay::soortLabel(regel.soort)},
                                  {QStringLiteral("onder"), onder}});
    }
    return result;
}

QString KlantendisplayAppState::totaalTekst() const {
    return euroTekst(huidig().totaalCent);
}

QString KlantendisplayAppState::bedrijfsnaam() const {
    return huidig().bedrijfsnaam.value_or(QString()).trimmed();
}

QString KlantendisplayAppState::resultaatTotaalTekst() const {
    // The 0 only fills in while there is no result; heeftResultaat tells the two cases apart.
    return euroTekst(huidig().afgerekendTotaalCent.value_or(0));
}

QString KlantendisplayAppState::wisselgeldTekst() const {
    const std::optional<qint64>& wisselgeld = huidig().afgerekendWisselgeldCent;
    return wisselgeld && *wisselgeld > 0 ? euroTekst(*wisselgeld) : QString();
}

QString KlantendisplayAppState::uitgelichtNaam() const {
    return heeftUitgelicht() ? huidig().uitgelicht->naam : QString();
}

QString KlantendisplayAppState::uitgelichtPrijs() const {
    return heeftUitgelicht() ? euroTekst(huidig().uitgelicht->prijsCent) : QString();
}

QUrl KlantendisplayAppState::uitgelichtFoto() const {
    return heeftUitgelicht() ? QUrl(huidig().uitgelicht->fotoUrl) : QUrl();
}

QString KlantendisplayAppState::uitgelichtBevat() const {
    return heeftUitgelicht() ? klantendisplay::bevatTekst(huidig().uitgelicht->allergenen) : QString();
}

QString KlantendisplayAppState::wachtOpPinTekst() const {
    const std::optional<qint64>& bedrag = huidig().wachtOpPinCent;
    return bedrag ? euroTekst(*bedrag) : QString();
}

QString KlantendisplayAppState::deelVanTekst() const {
    const std::optional<qint64>& bedrag = huidig().wachtOpPinCent;
    return bedrag ? klantendisplay::deelVanTekst(*bedrag, huidig().totaalCent) : QString();
}

QUrl KlantendisplayAppState::reclameBron() const {
    const QStringList& lijst = huidig().reclameAfbeeldingen;
    if (lijst.isEmpty())
        return {};
    // The index is kept for _reclame, while this list comes from the message. The clamp keeps at()
    // within bounds whatever the index: 5 with three images gives 2.
    const int index = std::clamp(_reclameIndex, 0, static_cast<int>(lijst.size()) - 1);
    return QUrl::fromLocalFile(lijst.at(index));
}

} // namespace venquil
