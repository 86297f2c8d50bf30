/*
 * Keeps the state of the restart dialog and turns what is known about a main register into its
 * title line, note and buttons. The owner calls begin() with the two actions and then toon(),
 * which stays suspended until sluit() emits gesloten(); a scan result can arrive through
 * setGevonden() in between. koppel() and herstart() start coroutines nobody awaits, and the shared
 * _bezig lets one run at a time within a showing. Both remember _showing and leave the state alone
 * once begin() has started another one. vraagKoppelcode() waits in the same way for
 * koppelcodeIngevoerd().
 */
#include "app/sales/page/kassa_gekoppeld_dialoog_model.h"
#include "core/runtime/owner_guard.h"

#include "services/runtime/signal_or_gone.h"

#include <QCoroSignal>
#include <QPointer>

namespace venquil {

// The number counts as known whenever it is set, 0 included. Company " Bakkerij ", a blank
// location and number 2 give "Bakkerij · Kassa 2".
QString kassaGekoppeldTitelRegel(const LocationInfo& info, std::optional<qint64> kassanummer) {
    QStringList delen;
    for (const std::optional<QString>& naam : {info.companyName, info.locationName}) {
        const QString trimmed = naam.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            delen.append(trimmed);
    }
    if (kassanummer)
        delen.append(QStringLiteral("Kassa ") + QString::number(*kassanummer));
    if (delen.isEmpty())
        return QStringLiteral("deze kassa");
    return delen.join(QStringLiteral(" · "));
}

// The order of the tests is the priority. A found register stays set after coupling, so gekoppeld
// has to be tested first or the dialog would keep asking to couple; a register found on the
// network in turn outranks what the portal says.
KassaGekoppeldNotitie kassaGekoppeldNotitie(bool gekoppeld, const std::optional<HubDiscoverResult>& gevonden,
                                            bool portalZegtHoofdkassa) {
    if (gekoppeld)
        return {
            QStringLiteral("Gekoppeld aan de hoofdkassa. Herstart de kassa om af te ronden; daarna deelt hij "
                           "tafels en bonnen met de andere kassa."),
            QStringLiteral("primary")};
    if (gevonden)
        return {
            QStringLiteral("Er draait al een hoofdkassa in deze zaak: \u201C") + gevonden->deviceDisplayName +
                QStringLiteral("\u201D. Koppel deze kassa daaraan, dan delen ze tafels en bonnen. Doe je dat "
                               "niet, dan werkt deze kassa op zichzelf."),
            QStringLiteral("muted")};
    if (portalZegtHoofdkassa)
        return {QStringLiteral(
                    "Volgens de portal draait er al een hoofdkassa op dit filiaal, maar die is hier op "
                    "het netwerk niet te vinden. Controleer of deze kassa op hetzelfde netwerk zit; "
                    "anders werken de twee kassa\u2019s los van elkaar."),
                QStringLiteral("error")};
    return {};
}

// Without the blank test an empty own location would equal the empty location of a hub that names
// none. For own device A at location 7, a scan of A/7, B/9, C/7 gives C: the first is this
// register itself, the second is elsewhere.
std::optional<HubDiscoverResult> kiesBestaandeHoofdkassa(const std::vector<HubDiscoverResult>& gevonden,
                                                         const QString& ownDeviceId,
                                                         const QString& ownLocationId) {
    // Only a main register of this very location is offered; one that names no location is not.
    if (ownLocationId.trimmed().isEmpty())
        return std::nullopt;
    for (const HubDiscoverResult& hub : gevonden) {
        if (hub.hubDeviceId.isEmpty() || hub.hubDeviceId == ownDeviceId)
            continue;
        if (hub.locationId == ownLocationId)
            return hub;
    }
    return std::nullopt;
}

std::optional<QString> geldigeKoppelcode(const QString& invoer) {
    const QString code = invoer.trimmed();
    if (code.size() != 6)
        return std::nullopt;
    // The explicit range admits ASCII digits only, where QChar::isDigit() would also accept those
    // of other scripts. The code stays text, so " 004217 " gives "004217" with its leading zeros.
    for (const QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return code;
}

QString KassaGekoppeldDialoogModel::tekst() {
    return QStringLiteral("De instellingen zijn opgehaald. De kassa herstart nu zodat de schermindeling en "
                          "gebruikers volledig geladen worden.");
}

QString KassaGekoppeldDialoogModel::koppelcodeHulp() {
    return QStringLiteral("Voer de zes cijfers in die op de hoofdkassa staan.");
}

void KassaGekoppeldDialoogModel::begin(QString titelRegel, bool portalZegtHoofdkassa, Koppelen koppelen,
                                       Herstarten herstarten) {
    // An action still waiting from the previous showing compares this number after its await, so
    // it can no longer clear _bezig or set _gekoppeld for the new one.
    ++_showing;
    _titelRegel = std::move(titelRegel);
    _portalZegtHoofdkassa = portalZegtHoofdkassa;
    _gevonden.reset();
    _gekoppeld = false;
    _bezig = false;
    _koppelen = std::move(koppelen);
    _herstarten = std::move(herstarten);
    Q_EMIT changed();
}

void KassaGekoppeldDialoogModel::setGevonden(std::optional<HubDiscoverResult> gevonden) {
    if (_gevonden == gevonden)
        return;
    _gevonden = std::move(gevonden);
    Q_EMIT changed();
}

QCoro::Task<void> KassaGekoppeldDialoogModel::toon() {
    _open = true;
    Q_EMIT changed();
    auto closing = signalOrGone(this, &KassaGekoppeldDialoogModel::gesloten);
    co_await closing;
}

void KassaGekoppeldDialoogModel::sluit() {
    if (!_open)
        return;
    _open = false;
    // An open code question is answered as cancelled, since vraagKoppelcode() would otherwise stay
    // suspended after the dialog closed. _open is already false, so whoever handles the changed()
    // emitted in there sees a closed dialog.
    if (_koppelcodeGevraagd)
        koppelcodeIngevoerd(QVariant());
    Q_EMIT changed();
    Q_EMIT gesloten();
}

void KassaGekoppeldDialoogModel::koppel() {
    // koppelZichtbaar() also guarantees that _gevonden holds a value, which the dereference below
    // relies on.
    if (!_open || _bezig || !koppelZichtbaar() || !_koppelen)
        return;
    [[maybe_unused]] auto running = runKoppelen(*_gevonden);
}

QCoro::Task<void> KassaGekoppeldDialoogModel::runKoppelen(HubDiscoverResult hubArgument) {
    const HubDiscoverResult hub = hubArgument;
    QPointer<KassaGekoppeldDialoogModel> self(this);
    const quint64 showing = _showing;
    _bezig = true;
    Q_EMIT changed();
    auto coupling = _koppelen(hub);
    const bool gekoppeld = co_await guard(this, coupling);
    // The model can be destroyed or begun anew during the await, so no member may be touched
    // before this test. When coupling returned false, _gekoppeld stays as it was and the button
    // remains for another try.
    if (!self || showing != _showing)
        co_return;
    _bezig = false;
    if (gekoppeld)
        _gekoppeld = true;
    Q_EMIT changed();
}

void KassaGekoppeldDialoogModel::herstart() {
    if (!_open || _bezig || !_herstarten)
        return;
    [[maybe_unused]] auto running = runHerstarten(voegtZichBijHoofdkassa());
}

QCoro::Task<void> KassaGekoppeldDialoogModel::runHerstarten(bool voegtZichBij) {
    QPointer<KassaGekoppeldDialoogModel> self(this);
    const quint64 showing = _showing;
    _bezig = true;
    Q_EMIT changed();
    auto restarting = _herstarten(voegtZichBij);
    co_await guard(this, restarting);
    // Reached only when the restart did not end the program: the dialog stays for another try.
    if (!self || showing != _showing)
        co_return;
    _bezig = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> KassaGekoppeldDialoogModel::vraagKoppelcode() {
    QPointer<KassaGekoppeldDialoogModel> self(this);
    // A leftover answer is dropped before asking. What comes back is the text as entered; the
    // format rule of geldigeKoppelcode() is not applied here.
    _koppelcodeAntwoord.reset();
    _koppelcodeGevraagd = true;
    Q_EMIT changed();
    auto answering = signalOrGone(this, &KassaGekoppeldDialoogModel::koppelcodeBeantwoord);
    co_await answering;
    if (!self)
        co_return std::nullopt;
    std::optional<QString> antwoord = _koppelcodeAntwoord;
    _koppelcodeAntwoord.reset();
    co_return antwoord;
}

void KassaGekoppeldDialoogModel::koppelcodeIngevoerd(const QVariant& waarde) {
    if (!_koppelcodeGevraagd)
        return;
    // Lowering the flag first makes a second answer to the same question a no-op. The answer must
    // be stored before koppelcodeBeantwoord() is emitted, because vraagKoppelcode() reads it when
    // it resumes.
    _koppelcodeGevraagd = false;
    if (waarde.isValid() && !waarde.isNull())
        _koppelcodeAntwoord = waarde.toString();
    else
        _koppelcodeAntwoord.reset();
    Q_EMIT changed();
    Q_EMIT koppelcodeBeantwoord();
}

} // namespace venquil
