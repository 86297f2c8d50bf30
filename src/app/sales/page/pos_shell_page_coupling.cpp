/*
 * Takes a register from its first complete portal download to a program restart, with or without
 * joining a main register found on the LAN. _verwerkVolledigeDownload decides the start: a
 * complete download opens the restart dialog, an incomplete one opens the failure dialog with its
 * retry. A LAN scan runs beside the restart dialog, whose callbacks pair with the hub that was
 * found and later run the set-up steps and the restart. The network set-up page is a second way to
 * a restart. All flows share the CouplingParts, made on first use, where a filled function
 * replaces the real step. The page can go during an await, so the flows test a QPointer to it
 * before they touch it again.
 */
#include "app/sales/page/pos_shell_page_coupling.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/options/network_setup_wizard_model.h"
#include "app/controls/login/eerste_pincode_dialog.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/satellite_pairing_adoption.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/eerste_start_na_koppelen.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/eerste_sync_mislukt_dialoog_model.h"
#include "app/sales/page/kassa_gekoppeld_dialoog_model.h"
#include "app/sales/page/kassa_koppelen_dialoog_model.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "platform/program_restart.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <stdexcept>

namespace venquil {

namespace pos_shell_page_coupling_detail {

using Gevonden = std::vector<HubDiscoverResult>;

// Takes the page by reference, so a coroutine tests its QPointer to the page before it calls this.
void toonKoppelMelding(PosShellPageState& page, const QString& text) {
    page._toonMelding(PosPageNotice{text, 4000, QStringLiteral("error"), 16, QString(), false});
}

// The general text for a pairing that fails without a reason of its own: no set-up service to pair
// with, or a pairing result whose error is missing or blank.
QString nietGelukt() {
    return QStringLiteral("Koppelen aan de hoofdkassa is niet gelukt.");
}

// The LAN scan against its time limit: whichever ends first settles the answer.
struct ScanRace {
    QPromise<Gevonden> promise;
    // Set by the first settle and not reset, so one race gives one answer. The slower side, scan
    // or timer, still calls settle and is turned away here.
    bool settled = false;

    void settle(Gevonden found) {
        if (settled)
            return;
        // Marked before the promise is touched: finishing the promise can wake the waiting
        // coroutine, and a settle reached from there must already find the race decided.
        settled = true;
        promise.addResult(std::move(found));
        promise.finish();
    }
};

// Runs the scan and hands its hubs to the race. The shared pointer keeps the race alive for a scan
// that outlasts both the time limit and the page.
QCoro::Task<void> scanIntoRace(std::function<QCoro::Task<Gevonden>()> discoverArgument,
                               std::shared_ptr<ScanRace> raceArgument) {
    const std::function<QCoro::Task<Gevonden>()> discover = discoverArgument;
    const std::shared_ptr<ScanRace> race = raceArgument;
    auto scanning = asOutcome(discover);
    const TaskOutcome<Gevonden> found = co_await scanning;
    if (!found) {
        vlog(QStringLiteral("[koppelen] zoeken naar een hoofdkassa mislukt: ") + found.errorMessage());
        // A failed scan settles with an empty list, so the search ends at once as "nothing found"
        // instead of waiting for the time limit.
        race->settle({});
        co_return;
    }
    race->settle(found.value());
}

// Puts the scan's result into the restart dialog, unless that showing is over.
QCoro::Task<void> zoekVoorDialoog(QPointer<PosShellPageState> pageArgument,
                                  QPointer<KassaGekoppeldDialoogModel> dialoogArgument, quint64 showing) {
    const QPointer<PosShellPageState> page = pageArgument;
    const QPointer<KassaGekoppeldDialoogModel> dialoog = dialoogArgument;
    auto searching = page->_zoekBestaandeHoofdkassa();
    const std::optional<HubDiscoverResult> found = co_await searching;
    // The showing number ties the answer to one opening of the dialog. If the search began for
    // showing 3 and the dialog is at showing 4 when it ends, the result is dropped.
    if (!page || !page->isAlive() || !dialoog || dialoog->showing() != showing)
        co_return;
    dialoog->setGevonden(found);
}

// The answer of the pairing callback once the page is gone: a finished task, so the dialog can
// await it like a real attempt that failed.
QCoro::Task<bool> nietGekoppeld() {
    co_return false;
}

// The same for the restart callback, which has no answer to give.
QCoro::Task<void> klaar() {
    co_return;
}

// Asks the portal sync for a new complete download; its outcome comes back through its signal.
QCoro::Task<void> haalAllesOpnieuwOp(QPointer<PortalSyncService> portalArgument) {
    const QPointer<PortalSyncService> portal = portalArgument;
    if (!portal)
        co_return;
    // Turning an exception into an outcome matters here because the caller does not await this
    // task: a failure would otherwise reach nobody, and now it is logged.
    auto fetching = asOutcome<std::exception>([&] { return portal->haalAllesOpnieuwOp(); });
    const TaskOutcome<void> fetched = co_await fetching;
    if (!fetched)
        vlog(QStringLiteral("[koppelen] opnieuw ophalen mislukt: ") + fetched.errorMessage());
}

// Collects what the first-start steps need, so they do not depend on the page itself. The database
// is passed as a pointer into the page's dependencies, while pageShown watches the page through a
// QPointer and turns false once the page is gone.
EersteStartOmgeving omgevingVoor(PosShellPageState& page) {
    PosShellDependencies& deps = page.dependencies();
    EersteStartOmgeving omgeving;
    omgeving.database = &deps.database;
    omgeving.tenantId = deps.tenantId;
    omgeving.deviceId = deps.deviceId;
    omgeving.deviceType = page.session()->settings().settings().device.deviceType;
    // Without a portal sync the push callback is not filled in here, so the steps have to cope
    // without one.
    if (PortalSyncService* portal = deps.portalSync.get()) {
        omgeving.pushUsersToPortal = [portal] {
            return portal->pushSectionForEntityNu(QStringLiteral("user"));
        };
    }
    const QPointer<PosShellPageState> self(&page);
    omgeving.pageShown = [self] { return self && self->isAlive(); };
    return omgeving;
}

// One of the two set-up steps of the restart button: the first manager PIN or the built-in printer.
QCoro::Task<void> stapNaKoppelen(QPointer<PosShellPageState> pageArgument, bool voegtZichBij, bool pincode) {
    const QPointer<PosShellPageState> page = pageArgument;
    if (!page || !page->isAlive())
        co_return;
    const EersteStartOmgeving omgeving = omgevingVoor(*page);
    PosShellPageState::CouplingParts& parts = page->couplingParts();
    if (pincode) {
        auto asking = vraagEerstePincodeNaKoppelen(omgeving, *parts.eerstePincodeDialoog, voegtZichBij);
        co_await asking;
        co_return;
    }
    auto adopting = stelIngebouwdeBonprinterInNaKoppelen(omgeving, parts.ingebouwdePrinter, voegtZichBij);
    co_await adopting;
}

// Answers no value when the restart was started and a text when it was not. An error that is empty
// or only spaces is replaced by a general sentence, so a failure is not mistaken for a silent one.
std::optional<QString> platformHerstart() {
    QString error;
    if (platform::herstartKassaApp(&error))
        return std::nullopt;
    return error.trimmed().isEmpty() ? QStringLiteral("het programma kon niet opnieuw starten.") : error;
}

} // namespace pos_shell_page_coupling_detail

// Builds the parts on the first call and returns the same ones afterwards. The models get the page
// as their QObject parent, so the page deletes them and the parts hold plain pointers. The
// const_cast is needed because the const getters below can be the first to ask.
PosShellPageState::CouplingParts& PosShellPageState::couplingParts() const {
    if (!_couplingParts) {
        auto* self = const_cast<PosShellPageState*>(this);
        auto parts = std::make_shared<CouplingParts>();
        parts->eersteSyncMislukt = new EersteSyncMisluktDialoogModel(self);
        parts->kassaGekoppeld = new KassaGekoppeldDialoogModel(self);
        parts->kassaKoppelen = new KassaKoppelenDialoogModel(self);
        parts->eerstePincodeDialoog = new EerstePincodeDialoogModel(self);
        parts->netwerkSetup = new NetworkSetupWizardModel(self);
        parts->netwerkSetup->setSession(self->session());
        _couplingParts = std::move(parts);
    }
    return *_couplingParts;
}

QObject* PosShellPageState::eersteSyncMisluktDialoogObject() const {
    return couplingParts().eersteSyncMislukt;
}

QObject* PosShellPageState::kassaGekoppeldDialoogObject() const {
    return couplingParts().kassaGekoppeld;
}

QObject* PosShellPageState::eerstePincodeDialoogObject() const {
    return couplingParts().eerstePincodeDialoog;
}

QObject* PosShellPageState::netwerkSetupPaginaObject() const {
    return couplingParts().netwerkSetup;
}

QObject* PosShellPageState::kassaKoppelenDialoogObject() const {
    return couplingParts().kassaKoppelen;
}

// This register counts as a main register while its LAN runtime gives access to a hub store;
// without a runtime the answer is false.
bool PosShellPageState::_runsHub() const {
    HubNetworkRuntimeNotifier* runtime = dependencies().hubNetworkRuntime.get();
    return runtime && runtime->hubStoreAccess().has_value();
}

void PosShellPageState::_openKassaKoppelen() {
    if (!_requirePosOperatorSession())
        return;
    KassaKoppelenDialoogModel* dialoog = couplingParts().kassaKoppelen;
    if (dialoog->isOpen())
        return;
    const QPointer<PosShellPageState> self(this);
    // Both sources are functions that look at the page when they are called. A LAN runtime that
    // starts, stops or changes while the dialog is open is therefore seen, and a page that has
    // gone gives no access and no rights.
    dialoog->setBronnen(kassaKoppelenBronnenUitHub(
        [self]() -> std::optional<MasterdataHubAccess> {
            if (!self || !self->dependencies().hubNetworkRuntime)
                return std::nullopt;
            return self->dependencies().hubNetworkRuntime->hubStoreAccess();
        },
        [self] { return self && self->_canManageDevices(); }));
    [[maybe_unused]] auto showing = dialoog->toon();
}

QCoro::Task<void> PosShellPageState::_maybeOpenPendingNetworkSetup() {
    if (!isAlive())
        co_return;
    VenquilNetworkProviders* providers = dependencies().networkProviders.get();
    if (!providers || !providers->pendingNetworkSetupOnEntry())
        co_return;
    // Cleared first, so the set-up opens once.
    providers->setPendingNetworkSetupOnEntry(false);
    if (!isAlive())
        co_return;
    auto showing = _toonNetwerkSetup(true);
    co_await guard(this, showing);
}

// The set-up opened by hand. It does not search for a hub by itself, unlike the pending set-up on
// entry, which passes true.
void PosShellPageState::_openNetworkSetup() {
    if (!isAlive() || couplingParts().netwerkSetup->isOpen())
        return;
    [[maybe_unused]] auto showing = _toonNetwerkSetup(false);
}

QCoro::Task<void> PosShellPageState::_toonNetwerkSetup(bool autoDiscover) {
    const QPointer<PosShellPageState> self(this);
    NetworkSetupWizardModel* pagina = couplingParts().netwerkSetup;
    // Tested before pushModal, so a second request for an open page leaves the modal count alone.
    if (pagina->isOpen())
        co_return;
    // The session is handed over at each opening, since the parts keep the page model from their
    // first use on.
    pagina->setSession(session());
    pushModal();
    auto showing = pagina->show(autoDiscover);
    co_await guard(this, showing);
    if (!self)
        co_return;
    popModal();
    // Read after the modal is taken down, so a restart that fails can show its notice on an
    // uncovered page.
    if (pagina->restartNeeded())
        _herstartNaNetwerkSetup();
}

void PosShellPageState::_herstartNaNetwerkSetup() {
    using namespace pos_shell_page_coupling_detail;
    if (!isAlive())
        return;
    // What runs now was started for the register's own business (its users, sign-in and sales): the
    // operator of that business is signed out and the program starts again under the main register's.
    session()->auth().logout();
    // The replacement from the parts goes before the platform's restart.
    const std::function<std::optional<QString>()> herstart =
        couplingParts().herstart ? couplingParts().herstart : platformHerstart;
    const auto restarted = outcomeOf<std::exception>(herstart);
    // A restart can fail in two ways, by throwing or by returning a text. Both end up in one
    // optional, where no value means that nothing went wrong.
    const std::optional<QString> error =
        restarted ? restarted.value() : std::optional<QString>(restarted.errorMessage());
    if (error)
        toonKoppelMelding(*this, QStringLiteral("Herstarten is niet gelukt: ") + *error);
}

// Handles the outcome of a full download while the first start still waits for its restart.
// Outcomes of later downloads find the flag cleared and do nothing.
void PosShellPageState::_verwerkVolledigeDownload(const VolledigeDownloadUitkomst& outcome) {
    if (!isAlive() || !session()->pendingFirstStartRestartPrompt())
        return;
    // Complete means both that the portal was reached and that nothing was left out: reached with
    // one section in nietOpgehaald still goes to the failure dialog. This test stands before the
    // "later" test, so a download that succeeds after the operator chose "later" still leads to
    // the restart dialog.
    if (outcome.bereikt && outcome.nietOpgehaald.isEmpty()) {
        session()->setPendingFirstStartRestartPrompt(false);
        // A failure dialog still open is over: everything came in.
        couplingParts().eersteSyncMislukt->sluitZonderKeuze();
        [[maybe_unused]] auto showing = _showKassaGekoppeldDialog();
        return;
    }
    // An incomplete download stays silent while the failure dialog is open or after the operator
    // put it off, so repeated failures do not stack dialogs.
    if (_eersteSyncDialoogOpen || _eersteSyncLater)
        return;
    [[maybe_unused]] auto showing = _toonEersteSyncMislukt(outcome);
}

QCoro::Task<void> PosShellPageState::_toonEersteSyncMislukt(VolledigeDownloadUitkomst outcomeArgument) {
    const VolledigeDownloadUitkomst outcome = outcomeArgument;
    if (!isAlive())
        co_return;
    const QPointer<PosShellPageState> self(this);
    // Set before the first await, so a second failed download that arrives while the dialog is
    // shown finds it and does not open another.
    _eersteSyncDialoogOpen = true;
    pushModal();
    auto showing = toonEersteSyncMisluktDialoog(*couplingParts().eersteSyncMislukt, outcome);
    const EersteSyncMisluktKeuze keuze = co_await guard(this, showing);
    if (!self)
        co_return;
    // Undone before the isAlive test: a page that still exists but is no longer alive gets its
    // flag and modal count back too.
    _eersteSyncDialoogOpen = false;
    popModal();
    if (!isAlive())
        co_return;
    if (keuze == EersteSyncMisluktKeuze::later) {
        _eersteSyncLater = true;
        co_return;
    }
    // Choosing to try again lifts the earlier delay, so if this new download fails as well the
    // dialog comes back.
    _eersteSyncLater = false;
    _toonMelding(PosPageNotice{QStringLiteral("Bezig met ophalen\u2026"), 4000, QStringLiteral("default"), 16,
                               QString(), false});
    // Started and not awaited. The result returns through _verwerkVolledigeDownload, which then
    // opens the restart dialog or this one again.
    if (PortalSyncService* portal = dependencies().portalSync.get()) {
        [[maybe_unused]] auto fetching =
            pos_shell_page_coupling_detail::haalAllesOpnieuwOp(QPointer<PortalSyncService>(portal));
    }
}

QCoro::Task<void> PosShellPageState::_showKassaGekoppeldDialog() {
    using namespace pos_shell_page_coupling_detail;
    if (!isAlive())
        co_return;
    const QPointer<PosShellPageState> self(this);
    const LocationInfo info = locationInfoProvider().value();
    const QString locationId = dependencies().locationId;
    // The closure takes a copy of the location id, so the database work does not reach back into
    // the page.
    auto reading = asOutcome<std::exception>(dependencies().database.run([locationId](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).getDeviceNumber(locationId);
    }));
    const TaskOutcome<std::optional<qint64>> nummer = co_await guard(this, reading);
    if (!self || !isAlive())
        co_return;
    // The device number is only part of the title. If it cannot be read the dialog still opens,
    // with a title made without a number.
    if (!nummer)
        vlog(QStringLiteral("[koppelen] kassanummer lezen mislukt: ") + nummer.errorMessage());
    const QString titelRegel = kassaGekoppeldTitelRegel(info, nummer ? nummer.value() : std::nullopt);

    CouplingParts& parts = couplingParts();
    // Stays false when there is neither a replacement nor a portal sync to ask.
    bool portalZegt = false;
    if (parts.hoofdkassaOpFiliaal)
        portalZegt = parts.hoofdkassaOpFiliaal();
    else if (PortalSyncService* portal = dependencies().portalSync.get())
        portalZegt = portal->hoofdkassaOpFiliaal();

    const QPointer<KassaGekoppeldDialoogModel> dialoog(parts.kassaGekoppeld);
    // Comes before the search is started, because the search is tied to the showing number read
    // right after it.
    dialoog->begin(
        titelRegel, portalZegt,
        [self](HubDiscoverResult hub) {
            return self ? self->_koppelAanGevondenHoofdkassa(std::move(hub)) : nietGekoppeld();
        },
        [self](bool voegtZichBij) { return self ? self->_herstartNaKoppelen(voegtZichBij) : klaar(); });
    // Not awaited: the dialog opens at once and the hub is filled in when the scan finds one,
    // which can take until the scan's time limit.
    [[maybe_unused]] auto searching = zoekVoorDialoog(self, dialoog, dialoog->showing());
    if (!isAlive())
        co_return;
    pushModal();
    auto showing = dialoog->toon();
    co_await guard(this, showing);
    if (!self)
        co_return;
    popModal();
}

// Looks for one main register to join and answers none when nothing suitable is found, the scan
// fails, the limit passes or there is no network set-up service.
QCoro::Task<std::optional<HubDiscoverResult>> PosShellPageState::_zoekBestaandeHoofdkassa() {
    using namespace pos_shell_page_coupling_detail;
    if (!isAlive())
        co_return std::nullopt;
    const QPointer<PosShellPageState> self(this);
    const CouplingParts& parts = couplingParts();
    std::function<QCoro::Task<Gevonden>()> discover = parts.discoverHubs;
    if (!discover) {
        HubNetworkRuntimeNotifier* runtime = dependencies().hubNetworkRuntime.get();
        NetworkSetupService* service = runtime ? runtime->networkSetupService() : nullptr;
        if (!service)
            co_return std::nullopt;
        discover = [service] { return service->discoverHubsOnLan(); };
    }
    auto race = std::make_shared<ScanRace>();
    // The promise is started before its future is handed out, so the future belongs to a running
    // operation that settle can finish.
    race->promise.start();
    QFuture<Gevonden> answer = race->promise.future();
    // With the default limit of 30,000 ms, a scan that ends after 12 seconds settles the race and
    // the timer's empty list at 30 seconds is ignored. A scan that needs 40 seconds finds the race
    // settled as empty. The timer holds its own share of the race until it fires.
    QTimer::singleShot(parts.zoekLimietMs, [race] { race->settle({}); });
    [[maybe_unused]] auto scanning = scanIntoRace(discover, race);
    const Gevonden found = co_await guard(this, answer);
    if (!self || !isAlive())
        co_return std::nullopt;
    // The register's own device id and location go along, so the choice can take them into account
    // among the hubs that answered.
    const std::optional<HubDiscoverResult> chosen =
        kiesBestaandeHoofdkassa(found, dependencies().deviceId, dependencies().locationId);
    co_return chosen;
}

// Asks for the pairing code, pairs with the hub and then adopts its settings. True comes back only
// after all three; the dialog gets false for every other end, and except for a cancelled or failed
// code input or a page that went, the operator sees a notice saying why.
QCoro::Task<bool> PosShellPageState::_koppelAanGevondenHoofdkassa(HubDiscoverResult hubArgument) {
    using namespace pos_shell_page_coupling_detail;
    const HubDiscoverResult hub = hubArgument;
    if (!isAlive())
        co_return false;
    const QPointer<PosShellPageState> self(this);
    const CouplingParts& parts = couplingParts();

    // The code shown on the main register: pairing without one is not offered.
    std::function<QCoro::Task<std::optional<QString>>()> vraag = parts.vraagKoppelcode;
    if (!vraag) {
        KassaGekoppeldDialoogModel* dialoog = parts.kassaGekoppeld;
        vraag = [dialoog] { return dialoog->vraagKoppelcode(); };
    }
    auto asking = asOutcome<std::exception>(vraag);
    const TaskOutcome<std::optional<QString>> invoer = co_await guard(this, asking);
    if (!self || !isAlive())
        co_return false;
    // A cancelled input and an input that failed are treated alike: back to the dialog without a
    // notice.
    if (!invoer || !invoer.value())
        co_return false;
    const std::optional<QString> code = geldigeKoppelcode(*invoer.value());
    if (!code) {
        toonKoppelMelding(*this,
                          QStringLiteral("De koppelcode bestaat uit de zes cijfers op de hoofdkassa."));
        co_return false;
    }

    std::function<QCoro::Task<SatellitePairResult>(HubDiscoverResult, QString)> koppel =
        couplingParts().koppel;
    if (!koppel) {
        HubNetworkRuntimeNotifier* runtime = dependencies().hubNetworkRuntime.get();
        NetworkSetupService* service = runtime ? runtime->networkSetupService() : nullptr;
        if (!service) {
            toonKoppelMelding(*this, nietGelukt());
            co_return false;
        }
        koppel = [service](HubDiscoverResult found, QString pairingCode) {
            return service->connectSatelliteWithCode(std::move(found), std::move(pairingCode));
        };
    }
    // The hub and the code are captured by reference. That holds because both are locals of this
    // coroutine, which waits here until the pairing ends.
    auto pairing = asOutcome<std::exception>([&] { return koppel(hub, *code); });
    const TaskOutcome<SatellitePairResult> paired = co_await guard(this, pairing);
    if (!self || !isAlive())
        co_return false;
    // An exception during pairing, such as a network failure, ends here. A refusal that comes back
    // as a normal result has no settings and is handled next.
    if (!paired) {
        toonKoppelMelding(*this, QStringLiteral("Koppelen mislukt: ") + paired.errorMessage());
        co_return false;
    }
    if (!paired->settings) {
        const QString error = paired->error.value_or(QString()).trimmed();
        toonKoppelMelding(*this, error.isEmpty() ? nietGelukt() : error);
        co_return false;
    }

    // A fresh register takes the main register's business before it joins; settings that could not be
    // stored give it back.
    auto adopting = adoptSatellitePairing(dependencies(), paired.value(), couplingParts().applySettings);
    const SatellitePairingAdoption adoption = co_await guard(this, adopting);
    if (!self || !isAlive())
        co_return false;
    if (adoption.error) {
        toonKoppelMelding(*this, QStringLiteral("Koppelen mislukt: ") + *adoption.error);
        co_return false;
    }
    co_return true;
}

// Runs the set-up steps that need the business data and then restarts the program. The flag says
// whether the register joins a main register and is passed on to both steps.
QCoro::Task<void> PosShellPageState::_herstartNaKoppelen(bool voegtZichBijHoofdkassa) {
    using namespace pos_shell_page_coupling_detail;
    const bool voegtZichBij = voegtZichBijHoofdkassa;
    if (!isAlive())
        co_return;
    const QPointer<PosShellPageState> self(this);

    // In this order: the first manager PIN, the built-in printer; a failure is only logged.
    const bool steps[] = {true, false};
    for (const bool pincode : steps) {
        // The replacement is looked up in each pass; an empty one gives way to the real step with
        // the same flag.
        std::function<QCoro::Task<void>(bool)> step =
            pincode ? couplingParts().eerstePincode : couplingParts().bonprinter;
        if (!step)
            step = [self, pincode](bool flag) { return stapNaKoppelen(self, flag, pincode); };
        auto running = asOutcome<std::exception>([&] { return step(voegtZichBij); });
        const TaskOutcome<void> ran = co_await guard(this, running);
        // Stops the whole sequence, restart included, when the page went during a step. A step
        // that merely failed does not stop it.
        if (!self || !isAlive())
            co_return;
        if (!ran)
            vlog((pincode ? QStringLiteral("[koppelen] eerste pincode mislukt: ")
                          : QStringLiteral("[koppelen] ingebouwde bonprinter mislukt: ")) +
                 ran.errorMessage());
    }

    const std::function<std::optional<QString>()> herstart =
        couplingParts().herstart ? couplingParts().herstart : platformHerstart;
    // Reached even if both steps failed, so a register is not kept from restarting by a missing
    // PIN or printer.
    const auto restarted = outcomeOf<std::exception>(herstart);
    if (!restarted) {
        toonKoppelMelding(*this, QStringLiteral("Herstarten is niet gelukt: ") + restarted.errorMessage());
        co_return;
    }
    if (const std::optional<QString>& error = restarted.value())
        toonKoppelMelding(*this, QStringLiteral("Herstarten is niet gelukt: ") + *error);
}

} // namespace venquil
