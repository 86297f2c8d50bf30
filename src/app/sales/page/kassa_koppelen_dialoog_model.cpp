/*
 * Shows the main register's current pairing code and the registers asking to be paired, and keeps
 * both up to date while the dialog is open. toon() starts a one-second timer whose ticks call
 * lees(); that reads the offer and the requests through the functions in _bronnen, and emits
 * changed() where the result differs from what is shown. A missing or expired code makes lees()
 * start a renewal by itself, while vernieuw() starts one for the operator. During a renewal _bezig
 * holds off further reads. kassaKoppelenBronnenUitHub() supplies the functions that reach the
 * hub's database.
 */
#include "app/sales/page/kassa_koppelen_dialoog_model.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/network_operator_messages.h"
#include "core/runtime/clock.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>

namespace venquil {

// Without a usable code the view carries a message and sets vanzelfVernieuwen, which lees() takes
// as the cue to renew. The notes in pogingen are filled for an expired offer too, as they are set
// before the expiry test.
KassaKoppelenWeergave kassaKoppelenWeergave(const std::optional<HubPairingOffer>& aanbod,
                                            const QDateTime& now, bool magVernieuwen) {
    KassaKoppelenWeergave weergave;
    weergave.vernieuwZichtbaar = magVernieuwen;
    if (aanbod)
        weergave.pogingen = NetworkOperatorMessages::pairingCodeNotes(*aanbod);
    if (!aanbod) {
        weergave.melding = QStringLiteral("Geen actieve koppelcode op de hoofdkassa.");
        weergave.vanzelfVernieuwen = true;
        return weergave;
    }
    if (aanbod->isExpired(now)) {
        weergave.melding = QStringLiteral("Koppelcode is verlopen. Vraag een nieuwe code aan.");
        weergave.vanzelfVernieuwen = true;
        return weergave;
    }
    // Grouped for reading aloud or copying: "123456" becomes "123 456". The expiry is converted to
    // local time for display only; the expiry test above uses the time passed in.
    weergave.code = aanbod->code.left(3) + QLatin1Char(' ') + aanbod->code.mid(3);
    weergave.geldigTot = QStringLiteral("Geldig tot %1")
                             .arg(aanbod->expiresAt.toLocalTime().toString(QStringLiteral("HH:mm")));
    return weergave;
}

std::vector<KassaKoppelenVerzoek> kassaKoppelenVerzoeken(const std::vector<HubPairingApproval>& verzoeken,
                                                         bool magBeantwoorden) {
    std::vector<KassaKoppelenVerzoek> lijst;
    for (const HubPairingApproval& verzoek : verzoeken) {
        // An answered request keeps its place with its state, so the list does not shift.
        const bool wacht = !verzoek.allowed && !verzoek.paired;
        // paired is tested before allowed, so a request with both flags reads as paired. Only a
        // request with neither flag can be answered, and then only when magBeantwoorden is true.
        lijst.push_back(KassaKoppelenVerzoek{
            verzoek.address, verzoek.deviceId,
            verzoek.paired    ? NetworkOperatorMessages::pairingApprovalPaired(verzoek.address)
            : verzoek.allowed ? NetworkOperatorMessages::pairingApprovalAllowed(verzoek.address)
                              : NetworkOperatorMessages::pairingApprovalQuestion(verzoek.address),
            NetworkOperatorMessages::pairingApprovalName(verzoek.displayName, verzoek.deviceId),
            magBeantwoorden && wacht});
    }
    return lijst;
}

KassaKoppelenDialoogModel::KassaKoppelenDialoogModel(QObject* parent) : QObject(parent) {
    _timer.setInterval(1000);
    // A tick does not wait for the read it starts; lees() itself returns at once when the dialog
    // is closed or a renewal is running.
    connect(&_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto reading = lees(); });
}

QString KassaKoppelenDialoogModel::uitleg() {
    return QStringLiteral("Voer deze code in op de extra kassa om die aan deze hoofdkassa te koppelen.");
}

QDateTime KassaKoppelenDialoogModel::now() const {
    return (_bronnen.clock ? *_bronnen.clock : SystemClock::instance()).nowUtc();
}

QCoro::Task<void> KassaKoppelenDialoogModel::toon() {
    _open = true;
    Q_EMIT changed();
    _timer.start();
    // Reads at once, so the dialog does not stay empty until the first tick. The task completes
    // after this first read, not when the dialog closes.
    auto reading = lees();
    co_await reading;
}

void KassaKoppelenDialoogModel::sluit() {
    // Stopping the timer does not end a read already under way; that one finds _open false after
    // its await and drops its result.
    _timer.stop();
    _open = false;
    Q_EMIT changed();
}

QCoro::Task<void> KassaKoppelenDialoogModel::lees() {
    if (!_open || _bezig || !_bronnen.lees)
        co_return;
    const QPointer<KassaKoppelenDialoogModel> self(this);
    // asOutcome turns an exception into a value, so a failed read is logged, the view stays as it
    // was and the next tick tries again.
    auto reading = asOutcome<std::exception>([this] { return _bronnen.lees(); });
    const TaskOutcome<std::optional<HubPairingOffer>> aanbod = co_await guard(this, reading);
    if (!aanbod) {
        vlog(QStringLiteral("[hub] koppelcode niet te lezen: ") + aanbod.errorMessage());
        co_return;
    }
    // The dialog can be closed or destroyed during the await, so this test comes before any member
    // is used again.
    if (!self || !_open)
        co_return;
    toonWeergave(aanbod.value());
    if (_bronnen.verzoeken) {
        auto asking = asOutcome<std::exception>([this] { return _bronnen.verzoeken(); });
        const TaskOutcome<std::vector<HubPairingApproval>> verzoeken = co_await guard(this, asking);
        if (!verzoeken) {
            vlog(QStringLiteral("[hub] koppelverzoeken niet te lezen: ") + verzoeken.errorMessage());
            co_return;
        }
        if (!self || !_open)
            co_return;
        const bool mag = _bronnen.magVernieuwen && _bronnen.magVernieuwen();
        std::vector<KassaKoppelenVerzoek> lijst = kassaKoppelenVerzoeken(verzoeken.value(), mag);
        // This runs every second; comparing first keeps an unchanged list from notifying its
        // listeners each time.
        if (lijst != _verzoeken) {
            _verzoeken = std::move(lijst);
            Q_EMIT changed();
        }
    }
    // Uses the view as it stands after the awaits above. The flag survives a failed renewal, so a
    // later read tries again.
    if (_weergave.vanzelfVernieuwen && _bronnen.vernieuw) {
        auto renewing = runVernieuwen(false);
        co_await guard(this, renewing);
    }
}

void KassaKoppelenDialoogModel::toonWeergave(const std::optional<HubPairingOffer>& aanbod) {
    const bool mag = _bronnen.magVernieuwen && _bronnen.magVernieuwen();
    const KassaKoppelenWeergave weergave = kassaKoppelenWeergave(aanbod, now(), mag);
    if (weergave == _weergave)
        return;
    _weergave = weergave;
    Q_EMIT changed();
}

// The order must stay that of _verzoeken, because toestaan() and weigeren() take a position in
// that list. Address and device id are left out; beantwoord() looks them up by index.
QVariantList KassaKoppelenDialoogModel::verzoekenLijst() const {
    QVariantList lijst;
    for (const KassaKoppelenVerzoek& verzoek : _verzoeken)
        lijst.push_back(QVariantMap{{QStringLiteral("vraag"), verzoek.vraag},
                                    {QStringLiteral("naam"), verzoek.naam},
                                    {QStringLiteral("kanBeantwoorden"), verzoek.kanBeantwoorden}});
    return lijst;
}

void KassaKoppelenDialoogModel::toestaan(int index) {
    [[maybe_unused]] auto answering = beantwoord(index, true);
}

void KassaKoppelenDialoogModel::weigeren(int index) {
    [[maybe_unused]] auto answering = beantwoord(index, false);
}

QCoro::Task<void> KassaKoppelenDialoogModel::beantwoord(int index, bool toestaan) {
    if (index < 0 || index >= static_cast<int>(_verzoeken.size()) || !_bronnen.beantwoord ||
        !_verzoeken[static_cast<std::size_t>(index)].kanBeantwoorden)
        co_return;
    const QPointer<KassaKoppelenDialoogModel> self(this);
    KassaKoppelenVerzoek& getoond = _verzoeken[static_cast<std::size_t>(index)];
    // A copy is needed: the erase below invalidates the reference, and lees() may replace the
    // whole list while the answer is being stored.
    const KassaKoppelenVerzoek verzoek = getoond;
    // Allowed: it keeps its place with its state; refused: gone from the list at once. The next read
    // shows what the hub holds.
    if (toestaan) {
        getoond.vraag = NetworkOperatorMessages::pairingApprovalAllowed(verzoek.adres);
        // Blocks a second answer to the same request before the hub has handled the first.
        getoond.kanBeantwoorden = false;
    } else {
        _verzoeken.erase(_verzoeken.begin() + index);
    }
    Q_EMIT changed();
    auto answering = asOutcome<std::exception>(
        [this, verzoek, toestaan] { return _bronnen.beantwoord(verzoek.adres, verzoek.deviceId, toestaan); });
    const TaskOutcome<bool> answered = co_await guard(this, answering);
    if (!answered)
        vlog(QStringLiteral("[hub] antwoord op koppelverzoek niet opgeslagen: ") + answered.errorMessage());
    if (!self)
        co_return;
    // Read again after a failure as well, so the list returns to what the hub holds: a refusal
    // that was not stored shows up again.
    auto reading = lees();
    co_await guard(this, reading);
}

void KassaKoppelenDialoogModel::vernieuw() {
    // vernieuwZichtbaar holds the permission as it was when the view was last built; magVernieuwen
    // is not asked again here.
    if (!_open || _bezig || !_weergave.vernieuwZichtbaar || !_bronnen.vernieuw)
        return;
    [[maybe_unused]] auto renewing = runVernieuwen(true);
}

QCoro::Task<void> KassaKoppelenDialoogModel::runVernieuwen(bool opVerzoek) {
    const QPointer<KassaKoppelenDialoogModel> self(this);
    // From here on ticks of the timer return at once from lees(), so a read cannot start halfway
    // through the renewal.
    _bezig = true;
    Q_EMIT changed();
    std::optional<HubPairingOffer> aanbod;
    auto renewing = asOutcome<std::exception>([this, opVerzoek] { return _bronnen.vernieuw(opVerzoek); });
    const TaskOutcome<void> renewed = co_await guard(this, renewing);
    QString failure = renewed.errorMessage();
    bool gelukt = renewed.ok();
    if (gelukt && self) {
        // The renewal returns no code, so the offer is read back. This calls the source directly
        // because lees() would return immediately while _bezig is set.
        auto reading = asOutcome<std::exception>([this] { return _bronnen.lees(); });
        const TaskOutcome<std::optional<HubPairingOffer>> read = co_await guard(this, reading);
        gelukt = read.ok();
        if (gelukt)
            aanbod = read.value();
        else
            failure = read.errorMessage();
    }
    if (!gelukt)
        vlog(QStringLiteral("[hub] nieuwe koppelcode mislukt: ") + failure);
    if (!self)
        co_return;
    _bezig = false;
    if (gelukt) {
        toonWeergave(aanbod);
    } else {
        // Only these three fields change; vanzelfVernieuwen and vernieuwZichtbaar keep their
        // values, so both ways of renewing stay available. The next successful read replaces this
        // message.
        _weergave.code.clear();
        _weergave.geldigTot.clear();
        _weergave.melding = QStringLiteral("Nieuwe koppelcode maken is mislukt.");
    }
    // Needed even when toonWeergave() found no difference, because _bezig has changed.
    Q_EMIT changed();
}

KassaKoppelenDialoogModel::Bronnen
kassaKoppelenBronnenUitHub(std::function<std::optional<MasterdataHubAccess>()> hub,
                           std::function<bool()> magVernieuwen, const Clock* clock) {
    KassaKoppelenDialoogModel::Bronnen bronnen;
    // hub is called anew on each use, so a hub that appears or goes away later is noticed. The
    // capture lives in the closure, not in the coroutine frame, so it is used before the first
    // co_await and later steps work on locals. No hub reads as no offer, not as a failure.
    bronnen.lees = [hub]() -> QCoro::Task<std::optional<HubPairingOffer>> {
        const std::optional<MasterdataHubAccess> access = hub ? hub() : std::nullopt;
        if (!access || !access->database || !access->store)
            co_return std::nullopt;
        HubStateStore* store = access->store;
        auto reading = access->database->run([store](HubDatabase&) { return store->pairingOffer(); });
        co_return co_await reading;
    };
    bronnen.vernieuw = [hub](bool opVerzoek) -> QCoro::Task<void> {
        const std::optional<MasterdataHubAccess> access = hub ? hub() : std::nullopt;
        if (!access || !access->database || !access->store)
            co_return;
        HubStateStore* store = access->store;
        auto renewing = access->database->run([store, opVerzoek](HubDatabase&) {
            // Without a hub device id nothing is renewed and the task still completes normally.
            // opVerzoek is true when the operator asked through vernieuw() and false when lees()
            // renews by itself.
            if (!store->hubDeviceId)
                return;
            if (opVerzoek)
                store->renewPairingCodeOnScreen(*store->hubDeviceId);
            else
                store->refreshPairingCode(*store->hubDeviceId);
        });
        co_await renewing;
        vlog(QStringLiteral("[hub] nieuwe koppelcode gemaakt op de hoofdkassa"));
    };
    bronnen.verzoeken = [hub]() -> QCoro::Task<std::vector<HubPairingApproval>> {
        const std::optional<MasterdataHubAccess> access = hub ? hub() : std::nullopt;
        if (!access || !access->database || !access->store)
            co_return std::vector<HubPairingApproval>{};
        HubStateStore* store = access->store;
        auto reading = access->database->run([store](HubDatabase&) { return store->pairingApprovals(); });
        co_return co_await reading;
    };
    bronnen.beantwoord = [hub](QString adresArgument, QString deviceIdArgument,
                               bool toestaan) -> QCoro::Task<bool> {
        // The inner lambda captures its own copies of both texts, so it does not depend on this
        // coroutine's variables.
        const QString adres = adresArgument;
        const QString deviceId = deviceIdArgument;
        const std::optional<MasterdataHubAccess> access = hub ? hub() : std::nullopt;
        if (!access || !access->database || !access->store)
            co_return false;
        HubStateStore* store = access->store;
        auto answering = access->database->run([store, adres, deviceId, toestaan](HubDatabase&) {
            return store->answerPairingApproval(adres, deviceId, toestaan);
        });
        co_return co_await answering;
    };
    bronnen.magVernieuwen = std::move(magVernieuwen);
    // Kept as a plain pointer that now() dereferences on each use, so the clock must outlive the
    // model; null selects the system clock.
    bronnen.clock = clock;
    return bronnen;
}

} // namespace venquil
