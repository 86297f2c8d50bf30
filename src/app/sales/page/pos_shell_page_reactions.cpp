/*
 * Reacts on the sales page to values that change elsewhere: the network's join state and ticks,
 * the online-order notice, settings, prices and the controller's state. _registerReactions stores
 * the current values in ReactionParts as a baseline and connects the handlers. Where a reaction
 * depends on a change, its handler compares the new value with the stored one and stores the new
 * one. The work then goes through laterOpPagina, or for master data through a debounce timer, so
 * it runs after the sender has finished. Each piece of work uses the step set in ReactionParts, or
 * else the page or its controller.
 */
#include "app/sales/page/pos_shell_page_reactions.h"

#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QPointer>
#include <QTimer>

namespace venquil {

bool pageJoinBecameReady(std::optional<SatelliteJoinState> previous, SatelliteJoinState next) {
    // An empty previous value compares unequal to runtimeReady, so a first snapshot that is
    // already ready counts as becoming ready. A repeated runtimeReady does not.
    return next == SatelliteJoinState::runtimeReady && previous != SatelliteJoinState::runtimeReady;
}

bool pageZClosedTickRaised(std::optional<int> previous, int next) {
    // From 3 to 4 is a raise; 4 to 4 and 4 to 0 are not. Without a previous value the answer is
    // false, because there is nothing to compare the tick with.
    return previous && *previous < next;
}

bool pageOnlineMeldingIsNew(const std::optional<OnlineWachterMelding>& previous,
                            const std::optional<OnlineWachterMelding>& next) {
    // Identity is the sequence number alone: the same number with another text is not new, and a
    // notice that disappeared (an empty next) is not new either.
    return next && (!previous || previous->volgnummer != next->volgnummer);
}

bool pageUserSwitched(const std::optional<VenquilUserContext>& previous, const VenquilUserContext& next) {
    // userId is optional, so signing out (from an id to no id) and signing in (from no id to an
    // id) both count as a switch. An empty previous context does not.
    return previous && (previous->userId != next.userId || previous->isSystemOwner != next.isSystemOwner);
}

bool pageNobodySignedIn(const VenquilUserContext& context) {
    // An id of spaces counts as no id. A system owner without an id still counts as signed in.
    return context.userId.value_or(QString()).trimmed().isEmpty() && !context.isSystemOwner;
}

QString pageZClosedMessage() {
    return QStringLiteral("De hoofdkassa heeft de dag afgesloten \u2014 deze kassa is nu ook afgesloten "
                          "(Z-rapport gemaakt).");
}

PosShellPageState::ReactionParts::~ReactionParts() {
    // The Qt connections and the join listener are two separate registrations. The join notifier
    // hands out an id instead of a connection, with 0 standing for no listener, so it needs its
    // own removal. joinNotifier is a raw pointer: the notifier must still exist when this runs.
    for (const QMetaObject::Connection& connection : connections)
        QObject::disconnect(connection);
    if (joinNotifier && joinListenerId != 0)
        joinNotifier->removeListener(joinListenerId);
}

namespace pos_shell_page_reactions_detail {

using Step = std::function<QCoro::Task<void>()>;

// Runs `work` after the current event, while the page is still shown.
void laterOpPagina(PosShellPageState* page, std::function<void()> work) {
    // The page is the timer's context object, so the call is dropped when the page is destroyed
    // first. The isAlive() test covers a page that still exists but is no longer in use. That is
    // why `work` may capture the raw page pointer.
    QTimer::singleShot(0, page, [page, work = std::move(work)] {
        if (page->isAlive())
            work();
    });
}

void toonReactieMelding(PosShellPageState& page, const QString& text) {
    page._toonMelding(PosPageNotice{text, 6000, QStringLiteral("default"), 16, QString(), false});
}

bool isKiosk(const PosShellPageState& page) {
    // The comparison is case-sensitive and ignores surrounding spaces: " kiosk " matches, "Kiosk"
    // does not.
    return page.session()->settings().settings().device.deviceType.trimmed() == QLatin1String("kiosk");
}

Step herlaadStap(PosShellPageState* page) {
    // Returns a copy of the replacement step, or a lambda that holds the raw page pointer. The
    // lambda has no check of its own, so callers look up the step right after they have checked
    // the page and start it at once.
    const PosShellPageState::ReactionParts& parts = page->reactionParts();
    if (parts.herlaadSessie)
        return parts.herlaadSessie;
    return [page] { return page->controller().initialize(true); };
}

Step productGridStap(PosShellPageState* page) {
    const PosShellPageState::ReactionParts& parts = page->reactionParts();
    if (parts.ververstProductGrid)
        return parts.ververstProductGrid;
    return [page] { return page->controller().refreshProductGrid(); };
}

// Runs one step on its own; a failure is only logged.
QCoro::Task<void> runStap(Step stepArgument, QString nameArgument) {
    // The copy sits in the coroutine's frame, so the callable and its captures stay alive while
    // the step is suspended, even though callers drop the returned task.
    const Step step = stepArgument;
    const QString name = nameArgument;
    auto running = asOutcome(step);
    const TaskOutcome<void> done = co_await running;
    // The error ends here. A caller that awaits runStap goes on as if the step had succeeded,
    // which gebruikersWissel relies on to resume the table after a failed reload.
    if (!done)
        vlog(QStringLiteral("[kassa] ") + name + QStringLiteral(" mislukt: ") + done.errorMessage());
}

// Another user signed in (or out): the outgoing user's table work is put aside, the session reloads and
// the new user's table is resumed, one after the other.
QCoro::Task<void> gebruikersWissel(QPointer<PosShellPageState> pageArgument, QString outgoingArgument) {
    // The page can disappear during each wait, so it is held by QPointer and tested again after
    // each co_await before it is used.
    const QPointer<PosShellPageState> page = pageArgument;
    const QString outgoing = outgoingArgument;
    if (!page || !page->isAlive())
        co_return;
    // An empty outgoing id means there is no user whose work can be parked. The reload and the
    // table resumption still follow.
    if (!outgoing.trimmed().isEmpty()) {
        std::function<QCoro::Task<void>(QString)> park = page->reactionParts().parkeerVoorGebruikerswissel;
        PosShellPageState* raw = page.data();
        if (!park)
            park = [raw](QString userId) { return raw->controller().parkOutgoingWorkForUserSwitch(userId); };
        auto parking = asOutcome([&] { return park(outgoing); });
        const TaskOutcome<void> parked = co_await parking;
        // Failed parking is logged and the switch goes on, so the new user still gets a freshly
        // loaded session.
        if (!parked)
            vlog(QStringLiteral("[kassa] werk van de vorige gebruiker wegzetten mislukt: ") +
                 parked.errorMessage());
        if (!page || !page->isAlive())
            co_return;
    }
    // The reload is awaited before the resumption starts; running them side by side would let the
    // reload work on the session while the table is being put back.
    auto reloading = runStap(herlaadStap(page.data()), QStringLiteral("herladen na gebruikerswissel"));
    co_await reloading;
    if (!page || !page->isAlive())
        co_return;
    Step resume = page->reactionParts().hervatTafel;
    PosShellPageState* raw = page.data();
    if (!resume)
        resume = [raw] { return raw->controller().resumeActiveTableForActorIfAny(); };
    auto resuming = runStap(resume, QStringLiteral("tafel hervatten"));
    co_await resuming;
}

} // namespace pos_shell_page_reactions_detail

PosShellPageState::ReactionParts& PosShellPageState::reactionParts() const {
    // Created on first use, from const callers too. Steps and delays can therefore be filled in
    // before _registerReactions, which keeps the same object and only adds to it.
    if (!_reactionParts)
        _reactionParts = std::make_shared<ReactionParts>();
    return *_reactionParts;
}

void PosShellPageState::_registerReactions() {
    using namespace pos_shell_page_reactions_detail;
    if (!isAlive())
        return;
    ReactionParts& parts = reactionParts();
    // A second call would connect the handlers twice and run each reaction double. The flag is set
    // before the first connection is made.
    if (parts.registered)
        return;
    parts.registered = true;
    // The join notifier takes a plain callback that Qt does not drop with the page, so that
    // callback needs a pointer that turns null by itself.
    const QPointer<PosShellPageState> self(this);
    PosShellDependencies& deps = dependencies();
    VenquilSettingsProviders& settings = session()->settings();

    // The values at registration are the previous values of the first change.
    parts.categoryMode = settings.posProductScreenCategoryMode();
    parts.tileVisualMode = settings.posProductTileVisualMode();
    parts.userContext = settings.userContext();
    // A notice that is already present here becomes the baseline and is not shown; the next one
    // with another sequence number is.
    parts.onlineMelding = onlineWachterMeldingProvider().melding();

    // Without network providers the satellite and master-data reactions are left out. The
    // reactions further down are still connected.
    if (VenquilNetworkProviders* network = deps.networkProviders.get()) {
        parts.zClosedTick = network->satelliteCloseoutZClosedTick();
        parts.masterdataTick = network->masterdataApplyTick();
        parts.joinState = network->joinNotifier().snapshot().state;
        parts.joinNotifier = &network->joinNotifier();
        // The join notifier tells its listeners synchronously; the reload runs after that.
        parts.joinListenerId =
            network->joinNotifier().addListener([self](const SatelliteJoinSnapshot& snapshot) {
                if (!self || !self->isAlive())
                    return;
                ReactionParts& own = self->reactionParts();
                const std::optional<SatelliteJoinState> previous = own.joinState;
                // Stored before the decision, so two ready snapshots in a row give one reload.
                // Leaving the ready state is stored as well, which makes the next ready state
                // count again.
                own.joinState = snapshot.state;
                if (!pageJoinBecameReady(previous, snapshot.state))
                    return;
                PosShellPageState* page = self.data();
                laterOpPagina(page, [page] {
                    [[maybe_unused]] auto reloading =
                        runStap(herlaadStap(page), QStringLiteral("herladen na koppelen"));
                });
            });

        parts.connections.push_back(connect(
            network, &VenquilNetworkProviders::satelliteCloseoutZClosedTickChanged, this, [this, network] {
                ReactionParts& own = reactionParts();
                const std::optional<int> previous = own.zClosedTick;
                const int next = network->satelliteCloseoutZClosedTick();
                // The new tick is stored even when it is lower. After 5, 0, 1 the message appears
                // at 1, because 0 has become the value to compare with.
                own.zClosedTick = next;
                if (pageZClosedTickRaised(previous, next))
                    laterOpPagina(this, [this] { toonReactieMelding(*this, pageZClosedMessage()); });
            }));

        parts.connections.push_back(
            connect(network, &VenquilNetworkProviders::masterdataApplyTickChanged, this, [this](int tick) {
                ReactionParts& own = reactionParts();
                const std::optional<int> previous = own.masterdataTick;
                own.masterdataTick = tick;
                // Unlike the day-closed tick, a lower value counts here too: each difference asks
                // for a reload.
                if (!isAlive() || !previous || *previous == tick)
                    return;
                // The timer is made on the first change and reused. With the default 200 ms, ticks
                // at 0, 150 and 300 ms lead to one reload at about 500 ms. dispose() stops and
                // releases it.
                if (!_masterdataReloadTimer) {
                    _masterdataReloadTimer = std::make_shared<QTimer>();
                    _masterdataReloadTimer->setSingleShot(true);
                    _masterdataReloadTimer->callOnTimeout(this, [this] {
                        if (!isAlive())
                            return;
                        [[maybe_unused]] auto reloading =
                            runStap(herlaadStap(this), QStringLiteral("herladen na stamgegevens"));
                    });
                }
                // A newer tick replaces the wait.
                _masterdataReloadTimer->start(reactionParts().masterdataDebounceMs);
            }));
    }

    parts.connections.push_back(
        connect(&onlineWachterMeldingProvider(), &OnlineWachterMeldingProvider::meldingChanged, this, [this] {
            ReactionParts& own = reactionParts();
            const std::optional<OnlineWachterMelding> previous = own.onlineMelding;
            const std::optional<OnlineWachterMelding> next = onlineWachterMeldingProvider().melding();
            // An absent notice is stored as well, so number 7, then none, then 7 again shows the
            // notice a second time.
            own.onlineMelding = next;
            if (!pageOnlineMeldingIsNew(previous, next))
                return;
            // Copied now, because the provider may already hold another notice, or none, when the
            // deferred message is shown.
            const QString tekst = next->tekst;
            laterOpPagina(this, [this, tekst] { toonReactieMelding(*this, tekst); });
        }));

    parts.connections.push_back(connect(&settings, &VenquilSettingsProviders::changed, this, [this, self] {
        if (!isAlive())
            return;
        ReactionParts& own = reactionParts();
        const VenquilSettingsProviders& current = session()->settings();

        const VenquilPosProductScreenCategoryMode categoryMode = current.posProductScreenCategoryMode();
        const VenquilPosProductTileVisualMode tileVisualMode = current.posProductTileVisualMode();
        // The signal does not say which setting changed, so the handler compares with what it saw
        // last. A change of both modes at once gives one grid refresh.
        const bool gridChanged = (own.categoryMode && *own.categoryMode != categoryMode) ||
                                 (own.tileVisualMode && *own.tileVisualMode != tileVisualMode);
        own.categoryMode = categoryMode;
        own.tileVisualMode = tileVisualMode;
        if (gridChanged) {
            laterOpPagina(this, [this] {
                [[maybe_unused]] auto refreshing =
                    runStap(productGridStap(this), QStringLiteral("productgrid verversen"));
            });
        }

        // This is a copy: own.userContext is overwritten below, while the outgoing user's id is
        // still needed.
        const std::optional<VenquilUserContext> previous = own.userContext;
        const VenquilUserContext next = current.userContext();
        if (previous != next) {
            own.userContext = next;
            if (pageUserSwitched(previous, next)) {
                const QString outgoing = previous->userId.value_or(QString());
                laterOpPagina(this, [self, outgoing] {
                    [[maybe_unused]] auto switching = gebruikersWissel(self, outgoing);
                });
            }
            // Runs on the change itself, without waiting for the guard that _planKioskAanmelding
            // keeps between its own attempts.
            if (pageNobodySignedIn(next)) {
                laterOpPagina(this, [this] {
                    const ReactionParts& latest = reactionParts();
                    if (latest.zorgKioskAangemeld)
                        latest.zorgKioskAangemeld();
                    else
                        _zorgKioskAangemeld();
                });
            }
        }
        // Runs on each settings change, since the device type and the signed-in user, which both
        // decide about the kiosk sign-in, come from the settings.
        _planKioskAanmelding();
    }));

    const auto syncPrijs = [this] {
        laterOpPagina(this, [this] {
            const ReactionParts& own = reactionParts();
            if (own.syncPrijsWeergave)
                own.syncPrijsWeergave();
            else
                controller().syncActivePriceDisplayFromContext();
        });
    };
    parts.connections.push_back(
        connect(&session()->priceLevels(), &PosPriceLevelsConfigNotifier::changed, this, syncPrijs));
    parts.connections.push_back(
        connect(&session()->priceContext(), &PosPriceContextNotifier::changed, this, syncPrijs));

    parts.connections.push_back(connect(&controller(), &PosShellController::stateChanged, this, [this] {
        if (!isAlive())
            return;
        const std::optional<QString> saleId = shellState().lastReceiptSaleId();
        if (!isKiosk(*this)) {
            // On other devices the id is only remembered, so a register that becomes a kiosk does
            // not say thanks for a sale made before that.
            _laatsteKioskVerkoopId = saleId;
        } else if (saleId && saleId != _laatsteKioskVerkoopId) {
            // Stored before the deferred call, so further state changes with the same receipt do
            // not repeat the thank-you step. An empty id leaves the stored one in place.
            _laatsteKioskVerkoopId = saleId;
            const QString id = *saleId;
            laterOpPagina(this, [this, id] {
                const ReactionParts& own = reactionParts();
                if (own.kioskBedankt)
                    own.kioskBedankt(id);
            });
        }
        _planKioskAanmelding();
    }));

    _planKioskAanmelding();
}

void PosShellPageState::_planKioskAanmelding() {
    using namespace pos_shell_page_reactions_detail;
    // The kiosk's own watches (the thank-you step after a sale, the drawer) are connected with the
    // reactions.
    _kioskKoppel();
    // Many signals lead here. The flag lets one attempt through per guard period; the other tests
    // end the cycle as soon as somebody is signed in or the device is no kiosk.
    if (!isAlive() || _kioskAanmeldingGepland || !isKiosk(*this) ||
        !pageNobodySignedIn(session()->settings().userContext()))
        return;
    _kioskAanmeldingGepland = true;
    laterOpPagina(this, [this] {
        ReactionParts& parts = reactionParts();
        if (parts.zorgKioskAangemeld)
            parts.zorgKioskAangemeld();
        else
            _zorgKioskAangemeld();
        // The guard starts after the attempt. With the default 10,000 ms, an attempt at 0 s blocks
        // new ones until 10 s; then the flag is cleared and a new attempt follows only if still
        // nobody is signed in.
        if (!parts.kioskGuard) {
            parts.kioskGuard = new QTimer(this);
            parts.kioskGuard->setSingleShot(true);
            parts.kioskGuard->callOnTimeout(this, [this] {
                _kioskAanmeldingGepland = false;
                // The first look after the guard: a sign-in that did not take is tried again.
                _planKioskAanmelding();
            });
        }
        parts.kioskGuard->start(parts.kioskGuardMs);
    });
}

} // namespace venquil
