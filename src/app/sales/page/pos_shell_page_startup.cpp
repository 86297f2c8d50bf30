/*
 * Carries the sales page from creation to disposal. initState registers the page and its key
 * filter; onFirstFrame then starts the asynchronous start-up chain, the portal callbacks and the
 * reactions; dispose undoes the registrations. The chain runs in a fixed order: preferences,
 * network, prices, sales session, open table, interrupted card payments and unfinished sales.
 * Coroutines here test the page again after a wait before they touch it. StartupHooks can replace
 * steps. The rest turns key presses into scans or quantities, copies stored preferences into the
 * settings and runs the screensaver's idle timer.
 */
#include "app/sales/page/background_link_rules.h"
#include "app/sales/page/pos_shell_page_startup_hooks.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "core/navigation/venquil_navigation_guard.h"

#include "app/controls/input/pos_hardware_keys.h"
#include "app/customer_display/klantendisplay_zender.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/masterdata_wiring.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/catalogue/pos_shell_price_levels_port.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/portal_settings_last_sync.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_barcode_wedge.h"
#include "app/sales/page/pos_preference_hydration.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/print_entries.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/settings/klantdisplay_reclame_config.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "services/hub/lan_status_report.h"
#include "services/payments/ccv_its_startup_recovery_service.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

namespace venquil {

namespace pos_shell_page_startup_detail {

// Hands every key press that reaches a window to the page's barcode wedge; a consumed key goes no further.
// Only windows: the window passes the key on to its items, which would otherwise count it twice.
class PageHardwareKeyFilter final : public QObject {
public:
    // Has no QObject parent: the page creates the filter in initState and deletes it itself in
    // dispose().
    explicit PageHardwareKeyFilter(PosShellPageState& page) : QObject(nullptr), _page(&page) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A page that is gone leaves _page null, and keys then pass through untouched. Non-window
        // objects are skipped because an application-wide filter sees the same key press again for
        // the items inside the window.
        if (!_page || event->type() != QEvent::KeyPress || !watched || !watched->isWindowType())
            return false;
        return _page->_handleHardwareKeyForScanning(static_cast<const QKeyEvent&>(*event),
                                                    posEntryTakesKeys(watched));
    }

private:
    QPointer<PosShellPageState> _page;
};

// The pages created in this process and not yet disposed, by creation number.
std::vector<std::pair<quint64, PosShellPageState*>>& livePages() {
    // The pointers are raw and _releaseStockCheckIfOwn dereferences them, so a page must be taken
    // out by dispose() before it is destroyed.
    static std::vector<std::pair<quint64, PosShellPageState*>> pages;
    return pages;
}

quint64 nextPageSequence() {
    static quint64 sequence = 0;
    // Numbers start at 1 and rise, so a larger number means a page initialised later.
    // _releaseStockCheckIfOwn depends on that order.
    return ++sequence;
}

// A recovery of interrupted card payments runs once at a time in the process.
bool& cardRecoveryRunning() {
    static bool running = false;
    return running;
}

QCoro::Task<void> startupNothing() {
    // Gives the "page is gone" branch of the step lambdas a finished task of the same type as the
    // real call.
    co_return;
}

const PosShellPageState::StartupHooks& noHooks() {
    // One shared empty set, so that _hooks() can return a reference when no hooks were set.
    static const PosShellPageState::StartupHooks hooks;
    return hooks;
}

// Runs a page task whose failure only gets a log line.
QCoro::Task<void> runDetached(QString what, std::function<QCoro::Task<void>()> work) {
    // Callers drop the returned task and the coroutine goes on by itself. The label and the job
    // are therefore kept in its own frame until the job ends.
    const QString label = what;
    const std::function<QCoro::Task<void>()> job = work;
    auto running = asOutcome<std::exception>(job);
    const TaskOutcome<void> done = co_await running;
    if (!done)
        vlog(QStringLiteral("[PosShellPage] ") + label + QStringLiteral(" mislukt: ") + done.errorMessage());
}

// One awaited step of the start-up chain: the stand-in when set, else the real call. A failure is logged;
// answers whether the step succeeded.
QCoro::Task<bool> startupStep(PosShellPageState::StartupHooks::Step standIn, QString whatArgument,
                              PosShellPageState::StartupHooks::Step real) {
    const QString what = whatArgument;
    // The chosen callable is kept in this frame. A step may be a coroutine lambda whose captures
    // live in the closure, so the closure has to last until the step has finished.
    const PosShellPageState::StartupHooks::Step step = standIn ? standIn : real;
    auto running = asOutcome<std::exception>(step);
    const TaskOutcome<void> done = co_await running;
    if (!done)
        vlog(QStringLiteral("[PosShellPage] ") + what + QStringLiteral(" mislukt: ") + done.errorMessage());
    // The caller decides what a failure means: the chain ignores it for the preferences and the
    // network settings, but stops on it for the sales session and the table.
    co_return done.ok();
}

// The same for a step that does not wait.
bool startupCall(const PosShellPageState::StartupHooks::Call& standIn, const QString& what,
                 const std::function<void()>& real) {
    // Covers only what happens during the call itself. Work that the call starts and does not
    // await reports its failure elsewhere.
    const TaskOutcome<void> done = outcomeOf<std::exception>([&] { standIn ? standIn() : real(); });
    if (!done)
        vlog(QStringLiteral("[PosShellPage] ") + what + QStringLiteral(" mislukt: ") + done.errorMessage());
    return done.ok();
}

// The customer-display advertising switch and image list, written while the page lives.
QCoro::Task<void> loadKlantdisplayReclame(QPointer<PosShellPageState> pageArgument, AppDatabase* database,
                                          PosLocalKvRepository* kv,
                                          LocalPosPresentationPrefsRepository* prefs,
                                          QString locationIdArgument) {
    // The two reads are independent: if the switch cannot be read, its setting stays as it was and
    // the image list is still loaded. The database jobs use the raw repository pointers, so the
    // dependencies must outlive them.
    const QPointer<PosShellPageState> page = pageArgument;
    const QString locationId = locationIdArgument;
    auto switchLoad = asOutcome<std::exception>(
        database->run([kv](AppDatabase&) { return KlantdisplayReclameInstelling::laad(*kv); }));
    const TaskOutcome<bool> aan = co_await switchLoad;
    // The database job is not tied to the page. When the page has gone in the meantime, the result
    // is simply dropped.
    if (page && page->isAlive() && aan)
        page->session()->settings().setKlantdisplayReclameAan(aan.value());
    auto imagesLoad = asOutcome<std::exception>(database->run(
        [prefs, locationId](AppDatabase&) { return prefs->loadKlantdisplayReclameConfig(locationId); }));
    const TaskOutcome<std::optional<QString>> config = co_await imagesLoad;
    // A successful read without a stored list is passed on too; a failed read leaves the current
    // images in place.
    if (page && page->isAlive() && config)
        page->session()->settings().setKlantdisplayReclameAfbeeldingen(
            parseKlantdisplayReclameAfbeeldingenJson(config.value()));
}

// The portal's kiosk screensaver configuration and customer-display adverts, each followed by a fresh read
// of what is stored, while the page lives.
QCoro::Task<void> fetchCustomerScreenSettings(QPointer<PosShellPageState> pageArgument,
                                              QPointer<PortalSyncService> portalArgument,
                                              PosShellDependencies* deps, QString locationIdArgument) {
    const QPointer<PosShellPageState> page = pageArgument;
    const QPointer<PortalSyncService> portal = portalArgument;
    const QString locationId = locationIdArgument;
    if (!portal)
        co_return;
    auto screensaver = portal->fetchAndApplyKioskScreensaverConfig(locationId);
    co_await screensaver;
    // Both the page and the service can disappear while waiting, and both are used again below.
    if (!page || !page->isAlive() || !portal)
        co_return;
    LocalPosPresentationPrefsRepository* prefs = deps->presentationPrefs.get();
    // The configuration is read back from the store, so the page takes over what is stored there,
    // whatever came of the fetch.
    auto loading = asOutcome<std::exception>(
        deps->database.run([prefs, locationId](AppDatabase&) { return prefs->loadForLocation(locationId); }));
    const TaskOutcome<PresentationPrefsSnapshot> stored = co_await loading;
    if (!page || !page->isAlive() || !portal)
        co_return;
    // A failed read, an absent text or an empty text leaves the page's current screensaver
    // configuration unchanged.
    if (stored && stored->screensaverConfigJson && !stored->screensaverConfigJson->isEmpty())
        page->_updateKioskScreensaverConfig(*stored->screensaverConfigJson);
    auto adverts = portal->fetchAndApplyKlantdisplayReclameConfig(locationId);
    co_await adverts;
    if (!page || !page->isAlive())
        co_return;
    auto reloading = loadKlantdisplayReclame(page, &deps->database, deps->localKv.get(),
                                             deps->presentationPrefs.get(), locationId);
    co_await reloading;
}

QCoro::Task<PresentationPrefsSnapshot> loadStoredPrefs(PosShellDependencies* deps) {
    // The location id is copied here and captured by value, so the database job does not reach
    // into the dependencies for it. A failed read is not caught: it reaches the awaiting caller.
    const QString locationId = deps->locationId;
    LocalPosPresentationPrefsRepository* prefs = deps->presentationPrefs.get();
    auto loading =
        deps->database.run([prefs, locationId](AppDatabase&) { return prefs->loadForLocation(locationId); });
    const PresentationPrefsSnapshot stored = co_await loading;
    co_return stored;
}

} // namespace pos_shell_page_startup_detail

// ==== Start-up, lifecycle and barcode wedge ====

void PosShellPageState::setStartupHooks(const StartupHooks& hooks) {
    // Stores a copy. A start-up chain that is already running keeps the hooks it copied at its
    // start, so hooks for the chain have to be set before onFirstFrame.
    _startupHooks = std::make_shared<StartupHooks>(hooks);
}

const PosShellPageState::StartupHooks& PosShellPageState::_hooks() const {
    return _startupHooks ? *_startupHooks : pos_shell_page_startup_detail::noHooks();
}

void PosShellPageState::initState() {
    // An existing key filter marks an earlier call, so a repeated initState does not register the
    // page or the filter twice. Without a session nothing is set up.
    if (!_session || _disposed || _hardwareKeyFilter)
        return;
    _startupSequence = pos_shell_page_startup_detail::nextPageSequence();
    pos_shell_page_startup_detail::livePages().emplace_back(_startupSequence, this);
    // A program that runs on a plain QCoreApplication has no application state to follow; the page
    // then works without the subscription.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        _lifecycleSubscription =
            connect(app, &QGuiApplication::applicationStateChanged, this,
                    [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
    }
    _hardwareKeyFilter = new pos_shell_page_startup_detail::PageHardwareKeyFilter(*this);
    // Installed on the application, so it sees the events of each window and not just one. The
    // filter itself narrows them down to key presses on windows.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(_hardwareKeyFilter);
    // The first-frame work is started by the page's frame (onFirstFrame) once it has been drawn.
}

void PosShellPageState::onFirstFrame() {
    // Later frames return here, so the chain, the callbacks and the reactions start once per page.
    if (_firstFrameDone || !isAlive())
        return;
    _firstFrameDone = true;
    const StartupHooks& hooks = _hooks();
    QPointer<PosShellPageState> self(this);

    // 1. The start-up chain, not awaited.
    [[maybe_unused]] auto chain = _bootstrapPriceContextAndShell();

    // 2 and 3. The update prompt and the back-action claim, while the page still lives.
    QTimer::singleShot(hooks.updatePromptDelay, this, [self] {
        // The hook is looked up when the timer fires, not when it is set. Without a hook there is
        // no prompt; there is no built-in alternative.
        if (self && self->isAlive() && self->_hooks().startupUpdatePrompt)
            self->_hooks().startupUpdatePrompt();
    });
    QTimer::singleShot(hooks.backActionDelay, this, [self] {
        if (self && self->isAlive() && self->_hooks().handleBackAction)
            self->_hooks().handleBackAction();
    });

    // 4 and 5. The portal synchronisation's callbacks.
    _installPortalCallbacks();

    // 6 and 7. The master-data guard's authority source and the apply handlers are installed by the LAN's
    // master-data wiring of the holder (the guard follows the first loaded LAN settings).

    // 8. A network set-up left pending.
    if (hooks.maybeOpenPendingNetworkSetup) {
        hooks.maybeOpenPendingNetworkSetup();
    } else {
        [[maybe_unused]] auto setup = _maybeOpenPendingNetworkSetup();
    }

    // The reactions take their baseline values here, while the start-up chain begun above may
    // still be waiting on its first steps.
    if (hooks.registerReactions)
        hooks.registerReactions();
    else
        _registerReactions();

    // 9. What the portal synchronisation brings in.
    PortalSyncService* portal = dependencies().portalSync.get();
    if (!portal)
        return;
    // Both subscriptions are kept as members because dispose() ends them by hand; the page object
    // can go on existing after that.
    _syncCompletedSubscription =
        connect(portal, &PortalSyncService::syncCompleted, this,
                [this](const QStringList& sections) { _onSectionsReceived(sections); });
    _volledigeDownloadSubscription = connect(portal, &PortalSyncService::volledigeDownload, this,
                                             [this](const VolledigeDownloadUitkomst& outcome) {
                                                 if (isAlive())
                                                     _handOverVolledigeDownload(outcome);
                                             });
    // The download may have finished before the page subscribed.
    if (const std::optional<VolledigeDownloadUitkomst> done = portal->laatsteVolledigeDownload())
        _handOverVolledigeDownload(*done);
}

void PosShellPageState::_handOverVolledigeDownload(const VolledigeDownloadUitkomst& outcome) {
    if (_hooks().verwerkVolledigeDownload)
        _hooks().verwerkVolledigeDownload(outcome);
    else
        _verwerkVolledigeDownload(outcome);
}

void PosShellPageState::_installPortalCallbacks() {
    PortalSyncService* portal = dependencies().portalSync.get();
    if (!portal)
        return;
    // The service keeps these callbacks and dispose() does not take them back. Each one therefore
    // tests the page first and does nothing once it is gone. A page that installs later replaces
    // them.
    QPointer<PosShellPageState> self(this);
    portal->onLocationSettingsApplied = [self] {
        if (!self || !self->isAlive())
            return;
        [[maybe_unused]] auto hydrating =
            pos_shell_page_startup_detail::runDetached(QStringLiteral("voorkeuren laden"), [self] {
                return self ? self->_hydrateLocalPosPresentationPrefsFromDrift()
                            : pos_shell_page_startup_detail::startupNothing();
            });
    };
    portal->onLocationInfo = [self](std::optional<QString> companyName, std::optional<QString> locationName) {
        if (self && self->isAlive())
            locationInfoProvider().setValue(LocationInfo{std::move(companyName), std::move(locationName)});
    };
    // The callback above reports future changes only. Names the service already has are taken over
    // here, or they would stay hidden until the next change.
    if (portal->companyName() || portal->locationName())
        locationInfoProvider().setValue(LocationInfo{portal->companyName(), portal->locationName()});
    portal->onPendingImportsChecked = [self] {
        if (self && self->isAlive())
            portalSettingsLastSyncProvider().setValue(QDateTime::currentDateTimeUtc());
    };
    // The same catch-up for the time of the last contact; afterwards each check of pending imports
    // moves it to the current time in UTC.
    if (const std::optional<QDateTime> contact = portal->lastPortalContactAt())
        portalSettingsLastSyncProvider().setValue(*contact);
    // Reads only the card-payment preferences again, so a changed coupling does not restart the
    // screensaver choice and portal fetches that belong to the full hydration.
    portal->onPinCouplingChanged = [self] {
        if (!self || !self->isAlive())
            return;
        [[maybe_unused]] auto hydrating =
            pos_shell_page_startup_detail::runDetached(QStringLiteral("pinvoorkeuren laden"), [self] {
                return self ? self->_rehydratePinPrefsFromDrift()
                            : pos_shell_page_startup_detail::startupNothing();
            });
    };
    // onPrinterRoutingChanged stays unset: no printer set-up form keeps loaded data in this program yet.
    // The ordering modes of the location settings; a text that came before the page waits in the service.
    portal->setBestelwijzenHandler([self](const QString& text) {
        if (!self || !self->isAlive())
            return;
        [[maybe_unused]] auto setting = pos_shell_page_startup_detail::runDetached(
            QStringLiteral("bestelwijzen overnemen"), [self, text] {
                return self ? self->controller().zetBestelwijzeVanLijst(text)
                            : pos_shell_page_startup_detail::startupNothing();
            });
    });
}

void PosShellPageState::_onSectionsReceived(const QStringList& sections) {
    // An empty list means nothing came in, so nothing is refreshed or sent on. A list with just
    // "users", for example, renews the permissions and rebroadcasts the master data, but leaves
    // the product grid alone.
    if (!isAlive() || sections.isEmpty())
        return;
    PosShellController& sessionController = controller();
    if (sections.contains(QStringLiteral("articles"))) {
        [[maybe_unused]] auto refreshing = sessionController.refreshProductGrid();
    }
    // "kiosk_categories": the kiosk's product display reads the store at each use, nothing is cached here.
    if (sections.contains(QStringLiteral("roles")) || sections.contains(QStringLiteral("users"))) {
        VenquilSettingsProviders& settings = session()->settings();
        settings.setMasterdataApplyTick(settings.masterdataApplyTick()); // fetches the permissions again
    }
    // Does not look at the section names: each non-empty delivery is passed on when the
    // master-data wiring exists.
    if (MasterdataWiring* masterdata = dependencies().masterdata.get()) {
        [[maybe_unused]] auto rebroadcasting =
            sessionController.rebroadcastPortalMasterdata(masterdata->hubDistribution());
    }
}

QCoro::Task<void> PosShellPageState::_bootstrapPriceContextAndShell() {
    if (!isAlive())
        co_return;
    QPointer<PosShellPageState> self(this);
    // A copy, not a reference: the chain spans many waits, and setStartupHooks may replace the
    // page's hooks in between. The session and dependencies are held as raw pointers and must
    // outlive the chain.
    const StartupHooks hooks = _hooks();
    PosShellSession* shellSession = _session;
    PosShellDependencies* deps = &dependencies();

    // 1. Device-local preferences; 2. the device's LAN settings. Failures are ignored.
    auto prefs = pos_shell_page_startup_detail::startupStep(
        hooks.hydratePrefs, QStringLiteral("voorkeuren laden"), [self] {
            return self ? self->_hydrateLocalPosPresentationPrefsFromDrift()
                        : pos_shell_page_startup_detail::startupNothing();
        });
    co_await guard(this, prefs);
    // self is tested first, because isAlive() may only be called while the page object exists. The
    // same pair of tests follows the later waits in this chain.
    if (!self || !isAlive())
        co_return;
    auto network = pos_shell_page_startup_detail::startupStep(
        hooks.hydrateNetworkSettings, QStringLiteral("netwerkinstellingen laden"),
        [deps]() -> QCoro::Task<void> {
            // Without network providers there is nothing to load, and the step counts as
            // succeeded.
            if (!deps->networkProviders)
                co_return;
            // The loader wants a provider, so a local one is filled with the page's dependencies.
            // It lives in this coroutine's frame until the loading has ended.
            PosShellDependenciesProvider holder;
            holder.provide(deps);
            auto loading = hydrateVenquilNetworkSettings(holder, *deps->networkProviders);
            co_await loading;
        });
    co_await guard(this, network);
    if (!self || !isAlive())
        co_return;

    // 3. The LAN runtime; after it the kitchen and status links (a failure skips the rest of them) and the
    // own table tickets.
    auto runtime = pos_shell_page_startup_detail::startupStep(
        hooks.startHubNetworkRuntime, QStringLiteral("LAN starten"), [self] {
            return self ? self->_startHubNetworkRuntime() : pos_shell_page_startup_detail::startupNothing();
        });
    // The result is kept because the links below need a running LAN. The prices and the sales
    // session go ahead without it.
    const bool runtimeStarted = co_await guard(this, runtime);
    if (!self || !isAlive())
        co_return;
    // The && chain stops at the first failure. If linking the kitchen postbus fails, the waiting
    // tickets are not followed and the register count does not start; `linked` is then false and
    // the own table tickets are not published again, but the chain itself continues.
    const bool linked = runtimeStarted &&
                        pos_shell_page_startup_detail::startupCall(hooks.koppelKdsPostbus,
                                                                   QStringLiteral("keukenpostbus koppelen"),
                                                                   [this] { _koppelKdsPostbus(); }) &&
                        pos_shell_page_startup_detail::startupCall(
                            hooks.volgKeukenbonnenDieWachten, QStringLiteral("wachtende keukenbonnen volgen"),
                            [this] { _volgKeukenbonnenDieWachten(); }) &&
                        pos_shell_page_startup_detail::startupCall(hooks.startKassaTelling,
                                                                   QStringLiteral("kassatelling starten"),
                                                                   [this] { _startKassaTelling(); });
    // Starts the publishing without waiting for it, so a slow network does not hold up the price
    // lists and the sales session.
    if (linked && isAlive()) {
        pos_shell_page_startup_detail::startupCall(
            hooks.herpubliceerEigenTafelbonnen, QStringLiteral("tafelbonnen opnieuw melden"),
            [this] { [[maybe_unused]] auto publishing = controller().herpubliceerEigenTafelbonnen(); });
    }

    // 4 and 5. The price lists file and the active price list; failures are ignored.
    pos_shell_page_startup_detail::startupCall(hooks.hydratePriceLevels, QStringLiteral("prijslijsten laden"),
                                               [shellSession] { shellSession->priceLevels().hydrate(); });
    // Comes after the price lists have been loaded and before the session starts, so the first
    // initialize() already finds the restored price context.
    pos_shell_page_startup_detail::startupCall(hooks.hydratePriceContext,
                                               QStringLiteral("prijscontext herstellen"),
                                               [shellSession] { shellSession->priceContext().hydrate(); });
    // The portal's price lists reach the holders from now on (those that came earlier, at once).
    if (PortalSyncService* portal = deps->portalSync.get())
        portal->wirePriceNotifiers(std::make_shared<PosShellPriceLevelsPort>(shellSession->priceContext(),
                                                                             shellSession->priceLevels()));

    // 6 and 7. The sales session and the operator's active table; a failure ends the chain (the controller
    // reports its own errors).
    if (!self || !isAlive())
        co_return;
    auto initialize = pos_shell_page_startup_detail::startupStep(
        hooks.initializeController, QStringLiteral("verkoopsessie starten"), [self] {
            return self ? self->controller().initialize() : pos_shell_page_startup_detail::startupNothing();
        });
    const bool initialized = co_await guard(this, initialize);
    // Without a sales session the remaining steps have nothing to work on: no table is resumed,
    // and no card payment or paid sale is picked up.
    if (!initialized || !self || !isAlive())
        co_return;
    auto resume = pos_shell_page_startup_detail::startupStep(
        hooks.resumeActiveTable, QStringLiteral("actieve tafel hervatten"), [self] {
            return self ? self->controller().resumeActiveTableForActorIfAny()
                        : pos_shell_page_startup_detail::startupNothing();
        });
    const bool resumed = co_await guard(this, resume);
    // A failed table resumption also ends the chain, so the card recovery and the finishing of
    // paid sales are not started in that case.
    if (!resumed || !self || !isAlive())
        co_return;

    // 8. Card payments a stop interrupted; a failure is ignored.
    auto recover = pos_shell_page_startup_detail::startupStep(
        hooks.recoverCardTerminal, QStringLiteral("pinbetalingen herstellen"), [self] {
            return self ? self->_recoverCardTerminal() : pos_shell_page_startup_detail::startupNothing();
        });
    // The returned success flag is dropped on purpose: paid sales are finished even when the card
    // recovery failed.
    co_await guard(this, recover);
    if (!self || !isAlive())
        co_return;

    // 9. Sales a stop left paid but unfinished; a failure is ignored.
    auto finish = pos_shell_page_startup_detail::startupStep(
        hooks.finishPaidSales, QStringLiteral("betaalde verkopen afronden"),
        [self] { return self ? self->_finishPaidSales() : pos_shell_page_startup_detail::startupNothing(); });
    // The last wait has no guard or test after it, because nothing of the page is used once it
    // returns.
    co_await finish;
}

QCoro::Task<void> PosShellPageState::_finishPaidSales() {
    QPointer<PosShellPageState> self(this);
    auto finishing = controller().finishPaidUnfinishedSales();
    // The count goes to betaaldeVerkopenAfgerondMelding, which decides whether there is something
    // to show. An error is not caught here; the surrounding start-up step logs it.
    const int finished = co_await guard(this, finishing);
    if (!self || !isAlive())
        co_return;
    if (const std::optional<PosPageNotice> notice = betaaldeVerkopenAfgerondMelding(finished))
        _toonMelding(*notice);
}

QCoro::Task<void> PosShellPageState::_recoverCardTerminal() {
    PosShellDependencies* deps = &dependencies();
    CcvItsStartupRecoveryService* recovery = deps->ccvItsStartupRecovery.get();
    // The flag belongs to the process, so a second page that starts during a recovery leaves the
    // work to the first one.
    if (!recovery || pos_shell_page_startup_detail::cardRecoveryRunning())
        co_return;
    QPointer<PosShellPageState> self(this);
    // Set before the first wait. Set any later, another page could pass the test above while this
    // one is suspended.
    pos_shell_page_startup_detail::cardRecoveryRunning() = true;
    // The root started a recovery when it built the holder: it ends first, so no attempt is handled twice.
    const std::vector<QFuture<void>> rootJobs = deps->startupJobs;
    for (const QFuture<void>& job : rootJobs) {
        QFuture<void> waiting = job;
        // The outcome is not looked at: a failed job has ended just as well, and the loop goes on
        // to the next one.
        auto finishing = asOutcome<std::exception>(std::move(waiting));
        co_await guard(this, finishing);
    }
    auto running = asOutcome<std::exception>([recovery] { return recovery->recover(); });
    const TaskOutcome<std::vector<CcvItsRecoveryResult>> outcome = co_await guard(this, running);
    // Released once recover() has ended. The handling of the results below is no longer covered by
    // the flag.
    pos_shell_page_startup_detail::cardRecoveryRunning() = false;
    // What the start of the program settled comes first, taken over once.
    std::vector<CcvItsRecoveryResult> results;
    // std::exchange empties the stored list while taking it, so a page that starts later does not
    // report and finalise the same payments again.
    if (deps->ccvItsStartupResults)
        results = std::exchange(deps->ccvItsStartupResults->results, {});
    if (outcome) {
        const std::vector<CcvItsRecoveryResult> ownResults = outcome.value();
        results.insert(results.end(), ownResults.begin(), ownResults.end());
    } else {
        vlog(QStringLiteral("[CcvItsStartupRecovery] herstel mislukt: ") + outcome.errorMessage());
    }
    // The tests come after the log line, so a failed recovery is logged even when there is nothing
    // to show or the page has gone.
    if (results.empty() || !self || !isAlive())
        co_return;
    int completed = 0;
    int failed = 0;
    int reconciled = 0;
    // Holds the orders that were really finalised. With one failed result and two completed ones
    // for order A, the counts are failed 1, completed 2 and finalised 1, as the second result for
    // A is skipped.
    std::set<QString> finalized;
    for (const CcvItsRecoveryResult& result : results) {
        if (std::holds_alternative<CcvItsRecoveryFailed>(result)) {
            ++failed;
            continue;
        }
        if (std::holds_alternative<CcvItsRecoveryReconciled>(result)) {
            ++reconciled;
            continue;
        }
        ++completed;
        const std::optional<QString> orderId = recoveredAttempt(result).orderId;
        // A result without an order id still counts as completed, but there is no sale to finish
        // for it.
        if (!orderId || finalized.count(*orderId) || !self || !isAlive())
            continue;
        const QString id = *orderId;
        auto finalizing = asOutcome<std::exception>(
            [self, id] { return self->controller().autoFinalizeRecoveredOrder(id); });
        const TaskOutcome<bool> done = co_await guard(this, finalizing);
        // The id is stored only after success. If finalising fails or answers false, a later
        // result for the same order gets another try.
        if (done && done.value())
            finalized.insert(id);
    }
    if (self && isAlive())
        _showCcvRecoveryNotification(completed, failed, reconciled, static_cast<int>(finalized.size()));
}

QCoro::Task<void> PosShellPageState::_applyPriceList(QString priceListIdArgument) {
    const QString priceListId = priceListIdArgument;
    if (!isAlive() || !_requirePosOperatorSession())
        co_return;
    // The tile is hidden without the permission; the choice itself is refused too.
    if (!session()->settings().canAccess(VenquilPermission::switchPriceList)) {
        _toonMelding(PosPageNotice{QStringLiteral("Geen toegang"), 1400, QStringLiteral("default"), 112,
                                   QString(), false});
        co_return;
    }
    QPointer<PosShellPageState> self(this);
    // The choice has to be in the price context before the controller is told, since
    // onPosPriceContextChanged() receives no price list id itself.
    session()->priceContext().setPriceListId(priceListId);
    auto applying = controller().onPosPriceContextChanged();
    co_await guard(this, applying);
    if (!self || !isAlive())
        co_return;
    // Reached only when the controller has taken over the list. If that throws, the panel stays
    // open and runDetached, started by applyPriceList, logs the error.
    setActionsPanelOpen(false);
}

void PosShellPageState::applyPriceList(const QString& priceListId) {
    [[maybe_unused]] auto applying = pos_shell_page_startup_detail::runDetached(
        QStringLiteral("prijslijst kiezen"), [self = QPointer<PosShellPageState>(this), priceListId] {
            return self ? self->_applyPriceList(priceListId)
                        : pos_shell_page_startup_detail::startupNothing();
        });
}

bool PosShellPageState::_handleHardwareKeyForScanning(const QKeyEvent& event, bool entryTakesKeys) {
    // A key held down repeats itself; counting the repeats would put characters in the buffer that
    // were not pressed separately.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    if (_navigationTarget != VenquilNavigationTarget::kassa || !isAlive() || _modalDepth > 0 ||
        _searchHasFocus || entryTakesKeys) {
        // Outside the plain sales view the key belongs to something else. The half-filled buffer
        // is dropped so that its characters do not end up in front of a later scan, and the timer
        // is stopped so they do not become a quantity.
        _scanBuffer.clear();
        if (_multiplierKeysTimer)
            _multiplierKeysTimer->stop();
        return false;
    }
    const StartupHooks& hooks = _hooks();
    // Time is counted in microseconds, because the gap between keys is what tells a scanner from
    // typing. A hook can supply the clock, which makes the gaps repeatable.
    const qint64 now = hooks.nowUs ? hooks.nowUs() : posBarcodeWedgeSteadyNowUs();
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // The call updates the buffer and the time of the last key by reference; the steps below work
    // with the updated buffer.
    const PosBarcodeWedgeStep step =
        posBarcodeWedgeKeyDown(_scanBuffer, _lastScanKeyAtUs, enter, event.text(), now);
    if (!step.consumed) {
        // Keys typed by hand reach the multiplier once the burst has ended without the Enter of a scan.
        if (!enter && !_scanBuffer.isEmpty()) {
            // The timer is created on the first typed key and then reused. Its interval is the
            // burst gap converted to milliseconds plus 50, so it fires after the gap has safely
            // passed.
            if (!_multiplierKeysTimer) {
                _multiplierKeysTimer = std::make_shared<QTimer>();
                _multiplierKeysTimer->setSingleShot(true);
                _multiplierKeysTimer->setInterval(static_cast<int>(kPosBarcodeWedgeBurstGapUs / 1000) + 50);
                QObject::connect(_multiplierKeysTimer.get(), &QTimer::timeout, this,
                                 [this] { _typedBurstToMultiplier(); });
            }
            // Starting a running timer restarts it, so each further key moves the moment on and a
            // burst is handled once, as a whole.
            _multiplierKeysTimer->start();
        }
        // The key is not consumed, so it still reaches the window and its items.
        return false;
    }
    // The buffer turned out to be a scan. Without this stop the timer could still hand its
    // characters to the multiplier.
    if (_multiplierKeysTimer)
        _multiplierKeysTimer->stop();
    // Without an operator session the scan is dropped, yet the Enter is still consumed, so it does
    // not press a button on the page. step.scan must be set whenever step.consumed is.
    if (_requirePosOperatorSession()) {
        [[maybe_unused]] auto searching = controller().setSearchQuery(*step.scan);
    }
    return true;
}

void PosShellPageState::_typedBurstToMultiplier() {
    // Emptied before the tests, so the burst is used up on each path and cannot mix with the next
    // keys.
    const QString typed = std::exchange(_scanBuffer, QString());
    _lastScanKeyAtUs.reset();
    // Tested again because the timer fires later: a dialog may have opened or the search field may
    // have taken the focus since the key press.
    if (!isAlive() || _navigationTarget != VenquilNavigationTarget::kassa || _modalDepth > 0 ||
        _searchHasFocus)
        return;
    // Only a burst of digits and the multiply key ("x" or "*") is a quantity; anything else is left alone.
    QStringList keys;
    // Keys are collected first and sent afterwards, so one wrong character cancels the whole
    // burst. "12*" becomes 1, 2, X; "3a" sends nothing, not even the 3.
    for (const QChar c : typed) {
        // isDigit() also accepts digits of other scripts; the limit of 128 keeps just 0 to 9.
        if (c.isDigit() && c.unicode() < 128)
            keys << QString(c);
        else if (c == QLatin1Char('x') || c == QLatin1Char('X') || c == QLatin1Char('*'))
            keys << QStringLiteral("X");
        else
            return;
    }
    for (const QString& key : keys)
        onMultiplierKey(key);
}

void PosShellPageState::didChangeAppLifecycleState(Qt::ApplicationState state) {
    // The inactive state is not included, so merely losing the focus does not mark the program as
    // paused.
    if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) {
        _wasPaused = true;
        return;
    }
    // Becoming active without an earlier pause, as at the start of the program, does not trigger a
    // recovery.
    if (state != Qt::ApplicationActive || !_wasPaused || !isAlive())
        return;
    if (_hooks().recoverAfterAppLifecycle) {
        _hooks().recoverAfterAppLifecycle();
        return;
    }
    HubNetworkRuntimeNotifier* runtime = dependencies().hubNetworkRuntime.get();
    if (!runtime)
        return;
    // The task holds the notifier and not the page, so the recovery can finish even if the page is
    // closed meanwhile.
    QPointer<HubNetworkRuntimeNotifier> notifier(runtime);
    [[maybe_unused]] auto recovering =
        pos_shell_page_startup_detail::runDetached(QStringLiteral("LAN herstellen na hervatten"), [notifier] {
            return notifier ? notifier->recoverAfterAppLifecycle()
                            : pos_shell_page_startup_detail::startupNothing();
        });
}

void PosShellPageState::_releaseStockCheckIfOwn() {
    if (!_lastController)
        return;
    // A page created later over the same controller has installed its own check.
    for (const auto& [sequence, page] : pos_shell_page_startup_detail::livePages()) {
        // With pages 1 and 2 on the same controller, disposing page 1 leaves the check alone,
        // because page 2 installed its own later. Clearing it here would leave page 2 without a
        // stock check.
        if (page != this && sequence > _startupSequence && page->_lastController == _lastController)
            return;
    }
    // An empty function takes the check away, so the controller keeps no callback into a page that
    // is being disposed.
    _lastController->setStockCheck({});
    if (_hooks().disposeStep)
        _hooks().disposeStep(QStringLiteral("voorraadCheck"));
}

void PosShellPageState::dispose() {
    // A second call does nothing, so the steps below run once.
    if (_disposed)
        return;
    const auto trace = [this](const char* step) {
        if (_hooks().disposeStep)
            _hooks().disposeStep(QString::fromLatin1(step));
    };
    // 1. The controller's stock check, when it is still this page's.
    _releaseStockCheckIfOwn();
    _disposed = true;
    // 2. The kitchen postbus listener.
    if (_stopKeukenbonnenVolgen) {
        // Moved out and cleared before it is called, so the member is already empty if stopping
        // leads back to this page.
        std::function<void()> stop = std::move(_stopKeukenbonnenVolgen);
        _stopKeukenbonnenVolgen = nullptr;
        stop();
        trace("keukenbonnen");
    }
    // 3. The hardware-key handler.
    if (_hardwareKeyFilter) {
        // Taken off the application first, then deleted, so no key event can be sent to a filter
        // that is being destroyed.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(_hardwareKeyFilter);
        delete _hardwareKeyFilter;
        _hardwareKeyFilter = nullptr;
        trace("toetsen");
    }
    // 5. The lifecycle observer.
    if (_lifecycleSubscription) {
        disconnect(_lifecycleSubscription);
        trace("levenscyclus");
    }
    // 6. The timers.
    if (_masterdataReloadTimer)
        _masterdataReloadTimer->stop();
    _masterdataReloadTimer.reset();
    // These timers are stopped but not released; the reload timer above is released as well.
    for (const std::shared_ptr<QTimer>& timer : {_kioskIdleTimer, _kioskBedanktTimer, _afterOrderTimer}) {
        if (timer)
            timer->stop();
    }
    trace("timers");
    // 7. The portal subscriptions.
    disconnect(_syncCompletedSubscription);
    // Without a portal service both connections are empty, and disconnecting an empty connection
    // does nothing.
    disconnect(_volledigeDownloadSubscription);
    trace("portal");
    // 8 and 9. The LAN status reporter and the customer display sender.
    if (_kassaTellingMelder) {
        _kassaTellingMelder->stop();
        trace("kassaTelling");
    }
    if (_klantendisplayZender) {
        // dispose() runs while the sender still exists; the reset then gives up the page's hold on
        // it.
        _klantendisplayZender->dispose();
        _klantendisplayZender.reset();
        trace("klantendisplay");
    }
    auto& pages = pos_shell_page_startup_detail::livePages();
    // From here on other pages no longer see this one when they decide whose stock check is
    // installed.
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [this](const auto& entry) { return entry.second == this; }),
                pages.end());
}

// ==== Device-local preference hydration ====

QCoro::Task<void> PosShellPageState::_hydrateLocalPosPresentationPrefsFromDrift() {
    if (!isAlive())
        co_return;
    QPointer<PosShellPageState> self(this);
    PosShellDependencies* deps = &dependencies();
    // Copied because the detached loads at the end still need it after this coroutine has
    // finished.
    const QString locationId = deps->locationId;

    // The location's capability snapshot has no store of its own on this register: nothing to load first.
    auto loadingPrefs = pos_shell_page_startup_detail::loadStoredPrefs(deps);
    // An error here leaves the method and is logged by the step or detached task that started it;
    // the settings are then untouched, since nothing is written before the reads are done.
    const PresentationPrefsSnapshot stored = co_await guard(this, loadingPrefs);
    if (!self || !isAlive())
        co_return;

    // Started without waiting; the steps below do not depend on its result.
    [[maybe_unused]] auto tochVerkopen = session()->voorraadTochVerkopen().laad();

    PrintRoutingSettingsRepository* routingRepository = deps->printRoutingSettings.get();
    auto loadingRouting =
        deps->database.run([routingRepository](AppDatabase&) { return routingRepository->load(); });
    const std::optional<PrintRoutingSettingEntry> routing = co_await guard(this, loadingRouting);
    if (!self || !isAlive())
        co_return;

    // The repository is built inside the job on the database the job receives, and the key and
    // result are the only things that cross over.
    auto loadingLoginMode = deps->database.run([](AppDatabase& d) {
        return PosLocalKvRepository(d).getString(
            QString::fromLatin1(VenquilSettingsMutationService::kPosLoginModeKey));
    });
    const std::optional<QString> loginModeText = co_await guard(this, loadingLoginMode);
    if (!self || !isAlive())
        co_return;

    VenquilSettingsProviders& settings = session()->settings();
    PersistedPresentationModes persisted = posPersistedPresentationModes(stored, routing);
    // Without a stored text the login mode in `persisted` stays as posPersistedPresentationModes
    // left it.
    if (loginModeText)
        persisted.posLoginMode = parseEnum<VenquilPosLoginMode>(*loginModeText);
    // The stored modes are merged into the current settings instead of replacing them. All reads
    // are finished by now, so the settings written from here to the end change without a wait in
    // between.
    settings.setLocalSystemSettings(
        mergePersistedPresentationModes(settings.localSystemSettings(), persisted));
    // A blank stored device type is ignored and the current one stays. It is written before the
    // device type is read again for the screensaver choice.
    if (stored.deviceType && !stored.deviceType->trimmed().isEmpty())
        settings.setLocalDeviceSettings(
            settings.localDeviceSettings().copyWith(stored.deviceType->trimmed()));

    const bool screensaverStored = stored.screensaverConfigJson && !stored.screensaverConfigJson->isEmpty();
    if (screensaverStored)
        _updateKioskScreensaverConfig(*stored.screensaverConfigJson);
    const QString deviceType =
        posEffectiveDeviceType(stored.deviceType, settings.localDeviceSettings().deviceType);
    // Uses _screensaverConfig as just updated from the stored text, so this has to come after that
    // update.
    const PosScreensaverChoice choice =
        posKiesScreensaver(_screensaverConfig, stored.screensaverConfigJson, deviceType);
    // A kiosk gets the idle timer and the automatic sign-in. Another device gets the timer only
    // when the choice asks for it, with the configuration that comes with the choice.
    if (choice.kiosk) {
        _startKioskIdleTimer();
        _zorgKioskAangemeld();
    } else if (choice.startIdleTimer) {
        // The timer reads its delay from _screensaverConfig, so the configuration is replaced
        // before the timer starts; the page is told only when something differs.
        if (!(_screensaverConfig == choice.config)) {
            _screensaverConfig = choice.config;
            Q_EMIT pageChanged();
        }
        _startKioskIdleTimer();
    }

    // An absent value means nothing was stored, and the current setting is kept. The result time
    // below follows the same rule.
    if (stored.autoReceiptPrint)
        settings.setAutoReceiptPrint(*stored.autoReceiptPrint);
    if (stored.klantendisplayResultaatSeconden)
        settings.setKlantendisplayResultaatSeconden(
            static_cast<int>(*stored.klantendisplayResultaatSeconden));

    // Not awaited: the advertising arrives later and tests the page itself, so it does not delay
    // the rest of the start-up chain.
    [[maybe_unused]] auto reclame = pos_shell_page_startup_detail::loadKlantdisplayReclame(
        self, &deps->database, deps->localKv.get(), deps->presentationPrefs.get(), locationId);
    // The customer-facing screens' settings from the portal; the stored values are read again after each.
    if (PortalSyncService* portal = deps->portalSync.get()) {
        [[maybe_unused]] auto fetching =
            pos_shell_page_startup_detail::fetchCustomerScreenSettings(self, portal, deps, locationId);
    }

    // Written without waiting for the portal fetches above, so the card-payment settings do not
    // depend on the network.
    settings.setPinIntegrationPrefs(posPinPrefsFromStored(stored, deps->demonstrationRegister));
}

QCoro::Task<void> PosShellPageState::_rehydratePinPrefsFromDrift() {
    if (!isAlive())
        co_return;
    QPointer<PosShellPageState> self(this);
    // Repeats just the card-payment part of the full hydration, with the same conversion, so both
    // paths lead to the same settings.
    auto loadingPrefs = pos_shell_page_startup_detail::loadStoredPrefs(&dependencies());
    const PresentationPrefsSnapshot stored = co_await guard(this, loadingPrefs);
    if (!self || !isAlive())
        co_return;
    session()->settings().setPinIntegrationPrefs(
        posPinPrefsFromStored(stored, dependencies().demonstrationRegister));
}

void PosShellPageState::_updateKioskScreensaverConfig(const QString& json) {
    const KioskScreensaverConfig config = KioskScreensaverConfig::fromJson(json);
    // An equal configuration gives no signal, which spares the page a redraw. The idle timer is
    // not touched: a running one keeps its old delay until it is started again.
    if (config == _screensaverConfig)
        return;
    _screensaverConfig = config;
    Q_EMIT pageChanged();
}

void PosShellPageState::_applySavedScreensaverConfig(const QString& json) {
    if (!isAlive())
        return;
    // Goes first, because both the choice below and the idle timer read _screensaverConfig.
    _updateKioskScreensaverConfig(json);
    const PosScreensaverChoice choice =
        posKiesScreensaver(_screensaverConfig, json, session()->settings().localDeviceSettings().deviceType);
    if (!choice.startIdleTimer) {
        // Switched off: no screensaver comes any more.
        if (_kioskIdleTimer)
            _kioskIdleTimer->stop();
        return;
    }
    // The new delay counts from now (a screensaver on the screen stays until it is touched).
    if (!_screensaverVisible)
        _startKioskIdleTimer();
}

void PosShellPageState::_startKioskIdleTimer() {
    if (!isAlive())
        return;
    // Created once and restarted on later calls, so there is one connection to the timeout however
    // often the countdown begins again.
    if (!_kioskIdleTimer) {
        _kioskIdleTimer = std::make_shared<QTimer>();
        _kioskIdleTimer->setSingleShot(true);
        connect(_kioskIdleTimer.get(), &QTimer::timeout, this, [this] {
            if (!isAlive() || _screensaverVisible)
                return;
            // Never over an open dialog: wait another full period.
            if (_modalDepth > 0) {
                // Restarting from within the timeout is fine: the timer is single-shot and has
                // already ended.
                _startKioskIdleTimer();
                return;
            }
            setScreensaverVisible(true);
            _kioskScreensaverBegint();
        });
    }
    _kioskIdleTimer->stop();
    // Seconds become milliseconds: 90 gives 90,000. A negative value is raised to 0, which lets
    // the timer fire as soon as the event loop runs again.
    _kioskIdleTimer->start(std::max(0, _screensaverConfig.inactivitySeconds) * 1000);
}

void PosShellPageState::_dismissScreensaver() {
    if (!isAlive())
        return;
    // Both timers are stopped before the screen is cleared. The idle countdown then starts from
    // the full delay, so the touch that removes the screensaver counts as activity.
    if (_kioskIdleTimer)
        _kioskIdleTimer->stop();
    if (_afterOrderTimer)
        _afterOrderTimer->stop();
    setScreensaverVisible(false);
    _startKioskIdleTimer();
}

bool PosShellPageState::kioskIdleTimerActive() const {
    return _kioskIdleTimer && _kioskIdleTimer->isActive();
}

int PosShellPageState::kioskIdleTimerIntervalMs() const {
    // 0 means the timer was not created yet. After a start it gives the last delay used, also when
    // the timer has stopped, so use kioskIdleTimerActive() to know whether it runs.
    return _kioskIdleTimer ? _kioskIdleTimer->interval() : 0;
}

} // namespace venquil
