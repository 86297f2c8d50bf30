// The links the sales page keeps running behind the screen: kitchen tickets through the main register and
// their waiting notices, the main register's LAN status report, the card-terminal recovery notice and the
// customer display.

#include "app/customer_display/klantendisplay_zender.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/background_link_rules.h"
#include "app/sales/page/hub_event_reactions.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "services/hub/lan_status_report.h"
#include "services/kds/buffered_kds_hub_postbus.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>

namespace venquil {

namespace pos_shell_page_background_detail {

// Looks the runtime up at the moment of the call. The result is a plain pointer that can be null,
// so callers check it and do not keep it.
HubNetworkRuntime* lanRuntimeVan(PosShellDependencies& deps) {
    return deps.hubNetworkRuntime ? deps.hubNetworkRuntime->runtime() : nullptr;
}

// One kitchen ticket through the main register: broadcast by this register's own hub, sent to the hub by
// an extra register, else not delivered (it stays in the buffer).
QCoro::Task<KdsHubAflevering> bezorgKeukenbon(PosShellDependencies* deps, QString schermKeyArgument,
                                              QString documentIdArgument, Json ticketArgument) {
    const QString schermKey = schermKeyArgument;
    const QString documentId = documentIdArgument;
    const Json ticket = ticketArgument;
    // The runtime and `deps` are used only before the first co_await. What is needed afterwards is
    // held in locals of the coroutine, so a runtime that stops during the delivery is not touched
    // again.
    HubNetworkRuntime* runtime = lanRuntimeVan(*deps);
    // A register with its own hub server is handled entirely in this branch. When its store or
    // database is absent the delivery fails; it does not go on to try the HTTP client.
    if (runtime && runtime->hubServer()) {
        const std::shared_ptr<HubStateStore> store = runtime->hubStore();
        const std::shared_ptr<HubDatabase> hubDatabase = runtime->hubDatabase();
        if (!store || !hubDatabase)
            co_return KdsHubAflevering::mislukt();
        const QString deviceId = deps->deviceId;
        // The lambda owns copies of all it uses, including the shared pointer to the store,
        // because it runs inside the hub database's own run. A failure there arrives as an outcome
        // that tests false and becomes mislukt.
        auto broadcasting =
            asOutcome(hubDatabase->run([store, documentId, schermKey, deviceId, ticket](HubDatabase&) {
                store->broadcastKdsTicket(documentId, schermKey, deviceId, ticket);
            }));
        const TaskOutcome<void> broadcast = co_await broadcasting;
        co_return broadcast ? KdsHubAflevering::gelukt() : KdsHubAflevering::mislukt();
    }
    // Covers both a register without a runtime and one whose runtime has no HTTP client: either
    // way the ticket counts as not delivered.
    const std::shared_ptr<VenquilHubHttpClient> client = runtime ? runtime->httpClient() : nullptr;
    if (!client)
        co_return KdsHubAflevering::mislukt();
    auto sending = asOutcome(client->stuurKdsBon(documentId, schermKey, ticket));
    const TaskOutcome<bool> sent = co_await sending;
    // Two things must hold: the call itself succeeded and its answer is true. The value is read
    // only after the first test, and an answer of false is reported as mislukt just like a failed
    // call.
    co_return sent&& sent.value() ? KdsHubAflevering::gelukt() : KdsHubAflevering::mislukt();
}

// The hub's registered devices and how many are online, read from the runtime running now; none without a
// hub server (then nothing is reported).
QCoro::Task<std::optional<KassaTelling>> telKassas(QPointer<HubNetworkRuntimeNotifier> notifierArgument,
                                                   const Clock* clock) {
    // The QPointer becomes null when the notifier is destroyed, so a count asked for after that
    // ends without a result instead of reaching a dead object.
    const QPointer<HubNetworkRuntimeNotifier> notifier = notifierArgument;
    HubNetworkRuntime* runtime = notifier ? notifier->runtime() : nullptr;
    if (!runtime || !runtime->hubServer())
        co_return std::nullopt;
    // The loader below receives the store and the database by reference. These shared pointers sit
    // in the coroutine's frame and keep both alive until the count has finished.
    const std::shared_ptr<HubStateStore> store = runtime->hubStore();
    const std::shared_ptr<HubDatabase> hubDatabase = runtime->hubDatabase();
    if (!store || !hubDatabase)
        co_return std::nullopt;
    // Kept in a named local so that the loader outlives the task it returns, which is awaited two
    // lines further on.
    const auto lader = hubKassaTellingLader(*hubDatabase, *store, *clock);
    auto counting = lader();
    const std::optional<KassaTelling> telling = co_await counting;
    co_return telling;
}

QCoro::Task<OpenTafelStand> laadOpenTafels(PosShellDependencies* deps, const Clock* clock) {
    // Copied before the database work starts, so the lambda does not read `deps` while it runs.
    const QString locationId = deps->locationId;
    const QString tenantId = deps->tenantId;
    const QString deviceId = deps->deviceId;
    auto loading = deps->database.run([locationId, tenantId, deviceId](AppDatabase& d) {
        return openTafelStandVan(d, locationId, tenantId, deviceId);
    });
    OpenTafelStand stand = co_await loading;
    // The business date is not part of the query: it follows from the clock after loading, so a
    // load that spans the change of day gets the later date.
    stand.businessDate = bedrijfsdagSleutelVan(clock->nowUtc());
    co_return stand;
}

} // namespace pos_shell_page_background_detail

void PosShellPageState::_koppelKdsPostbus() {
    if (!isAlive() || !dependencies().kdsPostbus)
        return;
    // The sender stays after the page: it looks at the LAN runtime at every ticket.
    PosShellDependencies* deps = &dependencies();
    // Captures `deps` and not `this`, so a ticket sent after the page has gone touches no member
    // of the page. The dependencies must stay alive for as long as the postbus can call this.
    deps->kdsPostbus->setBezorger([deps](QString schermKey, QString documentId, Json ticket) {
        return pos_shell_page_background_detail::bezorgKeukenbon(deps, std::move(schermKey),
                                                                 std::move(documentId), std::move(ticket));
    });
}

void PosShellPageState::_volgKeukenbonnenDieWachten() {
    if (!isAlive() || !dependencies().kdsPostbus)
        return;
    // Ends the earlier subscription first; otherwise a second call would show each notice twice.
    if (_stopKeukenbonnenVolgen)
        _stopKeukenbonnenVolgen();
    BufferedKdsHubPostbus* postbus = dependencies().kdsPostbus.get();
    // Holds the previous count between two signals and starts at the current one, so tickets
    // already waiting are not taken for new. Starting at 2, a signal with 3 compares 2 with 3 and
    // then remembers 3.
    auto laatstGezien = std::make_shared<int>(postbus->wachtend());
    const QPointer<PosShellPageState> self(this);
    const QMetaObject::Connection listening =
        connect(postbus, &BufferedKdsHubPostbus::wachtendChanged, this, [self, laatstGezien](int nu) {
            if (!self || !self->isAlive())
                return;
            // The rule gets both the old and the new count and may return nothing. The new count
            // is stored either way, so the next comparison starts from the latest value.
            if (const std::optional<PosPageNotice> notice = keukenbonnenWachtMelding(*laatstGezien, nu))
                self->_toonMelding(*notice);
            *laatstGezien = nu;
        });
    // Holds only the connection handle, not the page, and disconnecting a connection that is
    // already gone has no effect.
    _stopKeukenbonnenVolgen = [listening] { QObject::disconnect(listening); };
    // Started after the connection is made, so a change in the waiting count during the recovery
    // is already heard. The result is not awaited here.
    hubZonderWachten(postbus->herstel(), QStringLiteral("keukenbonnen herstellen"));
}

void PosShellPageState::_startKassaTelling() {
    if (!isAlive())
        return;
    PosShellDependencies* deps = &dependencies();
    // The role is read once, at this call. A register that becomes the main register later starts
    // reporting only when this method runs again.
    HubNetworkRuntime* runtime = pos_shell_page_background_detail::lanRuntimeVan(*deps);
    // Only the main register reports.
    if (!runtime || runtime->settings().role != VenquilDeviceRole::hub)
        return;
    // Stopped before it is replaced, so a repeated call does not leave two reporters at work.
    if (_kassaTellingMelder)
        _kassaTellingMelder->stop();
    // The reporter and both callbacks refer to the session's clock by address, so the session has
    // to outlive them.
    const Clock* clock = &session()->clock();
    // The callback holds the notifier and not the runtime found above, so each count uses the
    // runtime that is active at that moment, also after a restart of the LAN.
    const QPointer<HubNetworkRuntimeNotifier> notifier(deps->hubNetworkRuntime.get());
    _kassaTellingMelder = std::make_shared<KassaTellingMelder>(
        deps->customerApi.get(), deps->locationId,
        [notifier, clock] { return pos_shell_page_background_detail::telKassas(notifier, clock); },
        [deps, clock] { return pos_shell_page_background_detail::laadOpenTafels(deps, clock); }, *clock);
    _kassaTellingMelder->start();
}

// Shares its calculation with laadOpenTafels, so the page and the status report give the same key
// for the same moment.
QString PosShellPageState::_bedrijfsdagSleutel(const QDateTime& time) {
    return bedrijfsdagSleutelVan(time);
}

void PosShellPageState::_showCcvRecoveryNotification(int completed, int failed, int reconciled,
                                                     int finalized) {
    if (!isAlive())
        return;
    // The rule decides from the four counts whether there is anything to tell; without a notice
    // the operator sees nothing.
    if (const std::optional<PosPageNotice> notice =
            ccvHerstelMelding(completed, failed, reconciled, finalized))
        _toonMelding(*notice);
}

void PosShellPageState::_werkKlantendisplayBij(const PosShellState& state) {
    if (!isAlive())
        return;
    // Created at the first update and reused afterwards, so the sender keeps its own state from
    // one update to the next.
    if (!_klantendisplayZender)
        _klantendisplayZender = std::make_shared<KlantendisplayZender>(dependencies().database);
    const VenquilSettingsProviders& settings = session()->settings();
    // The settings are read again at each update and handed over before the state is shown, so a
    // changed duration or image list already applies to this state.
    _klantendisplayZender->setResultaatDuur(std::chrono::seconds(settings.klantendisplayResultaatSeconden()));
    // Called with an empty list when advertising is off instead of being skipped, so the sender
    // also hears that it was switched off.
    _klantendisplayZender->setReclameAfbeeldingen(
        settings.klantdisplayReclameAan() ? settings.klantdisplayReclameAfbeeldingen() : QStringList());
    _klantendisplayZender->toon(state, locationInfoProvider().value().companyName);
}

} // namespace venquil
