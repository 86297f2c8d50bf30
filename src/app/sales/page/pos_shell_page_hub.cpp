// The sales page's part in the LAN: it starts the LAN runtime with its three handlers and reacts to the main
// register's realtime events, to each healthy hub connection and to a revoked operator session.

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/hub_event_reactions.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/kds/buffered_kds_hub_postbus.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace venquil {

namespace pos_shell_page_hub_detail {

using PagePointer = QPointer<PosShellPageState>;

// Two tests are needed: a QPointer turns null once the page object is destroyed, while isAlive()
// can already be false for a page that still exists. The coroutines below repeat this check after
// a co_await before they touch the page again, because it can disappear while they are suspended.
bool pageShown(const PagePointer& page) {
    return page && page->isAlive();
}

// Built once on first use and returned by reference; herlaad takes its set by value, so a caller's
// reload can't change this shared one.
const QSet<InvalidationTopic>& tafelsEnBonnen() {
    static const QSet<InvalidationTopic> topics{InvalidationTopic::tables, InvalidationTopic::parkedOrders};
    return topics;
}

// The current client of the main register (an extra register with a running LAN runtime), else null.
std::shared_ptr<VenquilHubHttpClient> hubClientVan(PosShellDependencies& deps) {
    // Each link may be absent: the notifier in the dependencies, the runtime inside it and the
    // client inside that. The result is asked for afresh at each use instead of being kept, so a
    // caller must test it for null.
    HubNetworkRuntime* runtime = deps.hubNetworkRuntime ? deps.hubNetworkRuntime->runtime() : nullptr;
    return runtime ? runtime->httpClient() : nullptr;
}

// Without a notifier or a running runtime the answer is false, so "not a satellite" doesn't prove
// that this is the main register.
bool isSatelliet(PosShellDependencies& deps) {
    HubNetworkRuntime* runtime = deps.hubNetworkRuntime ? deps.hubNetworkRuntime->runtime() : nullptr;
    return runtime && runtime->settings().role == VenquilDeviceRole::satellite;
}

std::optional<QString> aangemeldeGebruiker(const PosShellPageState& page) {
    const std::optional<QString>& userId = page.session()->settings().userContext().userId;
    // A blank id counts as nobody signed in, but a usable id is returned untrimmed: "  " gives
    // nullopt, while " 7 " stays " 7 ". Callers compare it exactly, so the other side must hold
    // the same text.
    if (!userId || userId->trimmed().isEmpty())
        return std::nullopt;
    return userId;
}

// Starts the reload and returns without its result; code after this call can't assume that the
// lists are already fresh.
void herlaad(PosShellPageState& page, QSet<InvalidationTopic> topics) {
    hubZonderWachten(page.controller().ingestExternalSurfaceInvalidation(std::move(topics)),
                     QStringLiteral("lijsten herladen"));
}

// A snapshot of another register's table order: store the copy, then take over the table when it was
// handed to this register.
QCoro::Task<void> bewaarSnapshot(PagePointer pageArgument, HubEventEnvelope envelopeArgument,
                                 bool overdracht) {
    // The page pointer and the envelope are held by value in the coroutine, so they stay valid
    // after the event handler that started it has returned.
    const PagePointer page = pageArgument;
    const HubEventEnvelope envelope = envelopeArgument;
    if (!pageShown(page))
        co_return;
    PosShellDependencies& deps = page->dependencies();
    AppDatabase* database = &deps.database;
    const QString locationId = deps.locationId;
    // A missing id would become an empty string here; onRealtimeEvent only starts this coroutine
    // when the payload has an orderId.
    const QString orderId = hubPayloadText(envelope.payload, "orderId").value_or(QString());
    const std::optional<qint64> orderNumber = hubPayloadInteger(envelope.payload, "orderNumber");
    const QString snapshotType =
        hubPayloadText(envelope.payload, "snapshotType")
            .value_or(QString::fromLatin1(RemoteOrderSnapshotRepository::kTableOrderType));
    const std::optional<QString> tableId = hubPayloadText(envelope.payload, "tableId");
    // A separate copy, because it may be replaced by the whole snapshot below while
    // envelope.payload is still needed for ownerUserId at the end.
    Json payload = envelope.payload;
    // A large snapshot's event carries only its small fields: the whole snapshot is read from the main
    // register (its list, or on the main register its own hub state).
    if (hubPayloadTrue(envelope.payload, "snapshotOmitted")) {
        // Stays empty when no source has the order, when the hub read fails or when there is
        // neither a client nor a hub store; the check below then stops the work.
        std::optional<Json> whole;
        HubNetworkRuntime* runtime = deps.hubNetworkRuntime ? deps.hubNetworkRuntime->runtime() : nullptr;
        // The client comes first, so the register's own hub database is only read when there is no
        // client to ask.
        if (const std::shared_ptr<VenquilHubHttpClient> client = hubClientVan(deps)) {
            auto fetching = client->fetchOrderSnapshots();
            const std::vector<Json> snapshots = co_await fetching;
            // The client returns the full list, so the wanted order is picked out by its id. If
            // the id occurs twice, the last one is kept.
            for (const Json& snapshot : snapshots)
                if (hubPayloadText(snapshot, "orderId") == orderId)
                    whole = snapshot;
        } else if (runtime && runtime->hubStore() && runtime->hubDatabase()) {
            auto reading =
                asOutcome(runtime->hubDatabase()->run([store = runtime->hubStore(), orderId](HubDatabase&) {
                    return store->tableOrderSnapshot(orderId);
                }));
            const TaskOutcome<std::optional<Json>> read = co_await reading;
            if (read)
                whole = read.value();
        }
        // Stopping here leaves the stored copy as it was; going on would overwrite it with the
        // event's few small fields.
        if (!whole || !pageShown(page))
            co_return;
        payload = *whole;
        // The type from the event, or its default, overrides whatever the fetched snapshot
        // carries, so the payload and the snapshotType argument of the upsert agree.
        payload["snapshotType"] = snapshotType.toStdString();
    }
    const QString source = envelope.sourceDeviceId;
    // The lambda captures by value, so the database work doesn't depend on the envelope or the
    // page still being there when it runs.
    auto storing = asOutcome(database->run([=](AppDatabase& d) {
        RemoteOrderSnapshotRepository(d).upsertSnapshot(locationId, orderId, orderNumber, payload,
                                                        snapshotType, source, tableId);
    }));
    const TaskOutcome<void> stored = co_await storing;
    // The takeover is only tried once the copy has been stored, since a failed write ends here. An
    // ordinary update, with overdracht false, is finished at this point too.
    if (!stored || !overdracht || !pageShown(page))
        co_return;
    const QString ownerUserId = hubPayloadText(envelope.payload, "ownerUserId").value_or(QString());
    auto receiving =
        asOutcome(page->controller().ontvangTafelOverdracht(ownerUserId, tableId.value_or(QString())));
    // The outcome is awaited but deliberately ignored: the stored copy remains whether or not the
    // takeover succeeds.
    [[maybe_unused]] const TaskOutcome<void> received = co_await receiving;
}

// The hub's table states: a failed read keeps the list as it is.
QCoro::Task<bool> leesTafelSessies(PagePointer pageArgument,
                                   std::shared_ptr<VenquilHubHttpClient> clientArgument) {
    const PagePointer page = pageArgument;
    const std::shared_ptr<VenquilHubHttpClient> client = clientArgument;
    auto reading = client->listTableSessions();
    const std::optional<std::vector<HubTableSession>> sessions = co_await reading;
    // No value and an empty list differ: nullopt means the read failed and keeps the current
    // states, while an empty list is a valid answer and clears them.
    if (!sessions || !pageShown(page))
        co_return false;
    page->dependencies().networkProviders->setHubRemoteTableSessions(*sessions);
    co_return true;
}

// The hub's copies of every register's table orders replace the local ones, unless the hub has none.
QCoro::Task<bool> vervangSnapshots(PagePointer pageArgument,
                                   std::shared_ptr<VenquilHubHttpClient> clientArgument) {
    const PagePointer page = pageArgument;
    const std::shared_ptr<VenquilHubHttpClient> client = clientArgument;
    // The page is used here without a check of its own, so the caller must have tested pageShown
    // directly before the call, as both callers do.
    AppDatabase* database = &page->dependencies().database;
    const QString locationId = page->dependencies().locationId;
    auto fetching = client->fetchOrderSnapshots();
    const std::vector<Json> snapshots = co_await fetching;
    // The client returns a plain list without a separate failure value, so an empty one is never
    // used to replace the local copies.
    if (snapshots.empty() || !pageShown(page))
        co_return false;
    auto replacing = asOutcome(database->run([locationId, snapshots](AppDatabase& d) {
        RemoteOrderSnapshotRepository(d).replaceAll(locationId, snapshots);
    }));
    const TaskOutcome<void> replaced = co_await replacing;
    // True means that the copies were replaced and the page can still show them, which is what the
    // caller needs to decide on a reload.
    co_return replaced.ok() && pageShown(page);
}

// Runs in two stages: first it starts sending this register's own work without waiting, then it
// reads the hub's state step by step. Because the sends are not awaited, the reads below may
// finish before them.
QCoro::Task<void> hubVerbonden(PagePointer pageArgument) {
    const PagePointer page = pageArgument;
    if (!pageShown(page))
        co_return;
    PosShellDependencies& deps = page->dependencies();
    PosShellController& shell = page->controller();
    hubZonderWachten(shell.herpubliceerEigenTafelbonnen(), QStringLiteral("tafelbonnen herpubliceren"));
    hubZonderWachten(shell.flushHubReceiptOutbox(), QStringLiteral("bonnen naar de hoofdkassa"));
    hubZonderWachten(shell.resendParkedOrdersToHub(), QStringLiteral("geparkeerde bonnen opnieuw"));
    // The scheduler and the kitchen postbus are optional dependencies, so each is only nudged when
    // it exists.
    if (deps.saleFinalizedScheduler)
        hubZonderWachten(deps.saleFinalizedScheduler->nu(true), QStringLiteral("sync-outbox"));
    if (deps.kdsPostbus)
        hubZonderWachten(deps.kdsPostbus->probeerOpnieuw(), QStringLiteral("keukenbonnen opnieuw"));
    const std::shared_ptr<VenquilHubHttpClient> client = hubClientVan(deps);
    if (!client)
        co_return;
    // Having a client is not enough for this step: the role in the runtime's settings must also be
    // satellite before stock is taken over from the main register.
    if (isSatelliet(deps))
        hubZonderWachten(page->session()->voorraadStanden().stemAfMetHoofdkassa(),
                         QStringLiteral("voorraad overnemen"));
    auto reading = leesTafelSessies(page, client);
    const bool gelezen = co_await reading;
    if (!pageShown(page))
        co_return;
    // The table states are shown at once instead of waiting for the snapshots. For example, if the
    // sessions are read but the hub returns no snapshots, only the tables topic reloads; if both
    // succeed, tables reload first and then tables and parked orders together.
    if (gelezen)
        herlaad(*page, {InvalidationTopic::tables});
    auto replacing = vervangSnapshots(page, client);
    const bool vervangen = co_await replacing;
    if (vervangen && pageShown(page))
        herlaad(*page, tafelsEnBonnen());
}

// After the main register restarted: its table states and snapshots again, then the lists reload.
QCoro::Task<void> naHubHerstart(PagePointer pageArgument) {
    // Unlike hubVerbonden, this sends nothing and reloads whatever the reads return, so the two
    // results are dropped. Without a client it goes straight to the reload.
    const PagePointer page = pageArgument;
    if (!pageShown(page))
        co_return;
    const std::shared_ptr<VenquilHubHttpClient> client = hubClientVan(page->dependencies());
    if (client) {
        auto reading = leesTafelSessies(page, client);
        [[maybe_unused]] const bool gelezen = co_await reading;
        // vervangSnapshots uses the page immediately, so the check has to be repeated after the
        // wait for the table states.
        if (!pageShown(page))
            co_return;
        auto replacing = vervangSnapshots(page, client);
        [[maybe_unused]] const bool vervangen = co_await replacing;
    }
    if (pageShown(page))
        herlaad(*page, tafelsEnBonnen());
}

// The operator signed in on another register: hand the open work there, sign out here.
QCoro::Task<void> geefSessieAf(PagePointer pageArgument, QString sourceDeviceIdArgument) {
    const PagePointer page = pageArgument;
    const QString sourceDeviceId = sourceDeviceIdArgument;
    if (!pageShown(page))
        co_return;
    // The session is tracked apart from the page, so the sign-out further down still happens when
    // the page disappears during the transfer, as long as the session itself exists.
    const QPointer<PosShellSession> session(page->session());
    PosShellController& shell = page->controller();
    // With no table open the current work is parked for the transfer; with a table open that table
    // is handed to the register where the operator signed in. Either way the outcome is ignored,
    // so a failed transfer doesn't keep the operator signed in here.
    if (!page->shellState().activeTableId()) {
        auto parking = asOutcome(shell.parkForSessionTransfer());
        [[maybe_unused]] const TaskOutcome<void> parked = co_await parking;
    } else {
        auto handing = asOutcome(shell.geefTafelDoorAanAndereKassa(sourceDeviceId));
        [[maybe_unused]] const TaskOutcome<void> handed = co_await handing;
    }
    // The device it went to, by name when this register holds the hub's list (the main register).
    std::optional<QString> where;
    // The page may have gone during the transfer; the runtime then counts as null and the name
    // lookup is skipped, but the sign-out still follows.
    HubNetworkRuntime* runtime = pageShown(page) && page->dependencies().hubNetworkRuntime
                                     ? page->dependencies().hubNetworkRuntime->runtime()
                                     : nullptr;
    if (runtime && runtime->hubStore() && runtime->hubDatabase()) {
        auto naming = asOutcome(
            runtime->hubDatabase()->run([store = runtime->hubStore(), sourceDeviceId](HubDatabase&) {
                return store->kassanaamVan(sourceDeviceId);
            }));
        const TaskOutcome<std::optional<QString>> named = co_await naming;
        // If the lookup fails, the name stays empty and the message is made without it.
        if (named)
            where = named.value();
    }
    // Comes after the transfer has been awaited, so parking or handing over starts while the
    // operator is still signed in.
    if (session)
        session->auth().logout();
    if (pageShown(page)) {
        page->_toonMelding(hubAccountElders());
        // The sign-in screen that follows says it too, until someone signs in here.
        Q_EMIT page->sessionTakenElsewhere(hubAfgemeldMelding(where));
    }
}

} // namespace pos_shell_page_hub_detail

QCoro::Task<void> PosShellPageState::_startHubNetworkRuntime() {
    using pos_shell_page_hub_detail::PagePointer;
    using pos_shell_page_hub_detail::pageShown;
    // A page without a LAN notifier simply has no LAN part; this is a normal end and not an error.
    if (!isAlive() || !dependencies().hubNetworkRuntime)
        co_return;
    HubNetworkRuntimeNotifier* notifier = dependencies().hubNetworkRuntime.get();
    // The runtime keeps these for the process; once the page is gone they do nothing.
    const PagePointer self(this);
    HubNetworkRuntimeCallbacks callbacks;
    // The three handlers hold a QPointer instead of a bare this, since they can outlive the page;
    // each one tests it before calling in.
    callbacks.onSessionRevoked = [self](const QString& revokedUserId, const QString& sourceDeviceId,
                                        const std::optional<QString>& revokedDeviceId) {
        if (pageShown(self))
            self->onSessionRevoked(revokedUserId, sourceDeviceId, revokedDeviceId);
    };
    callbacks.onRealtimeEvent = [self](const HubEventEnvelope& envelope) {
        if (pageShown(self))
            self->onRealtimeEvent(envelope);
    };
    callbacks.onHubConnected = [self] {
        // The handler is an ordinary function, so the coroutine is started here and not awaited.
        if (pageShown(self))
            hubZonderWachten(self->onHubConnected(), QStringLiteral("hoofdkassa verbonden"));
    };
    auto starting = notifier->startFromCurrentSettings(std::move(callbacks));
    // Nothing after this wait touches the page, so no further check is needed here.
    co_await starting;
}

// The blocks are separate tests and not one chain, so one event can pass through several: a
// "table.adopted" from another register gives up the table here, updates the hub's table states
// and may then reload the lists.
void PosShellPageState::onRealtimeEvent(const HubEventEnvelope& envelope) {
    using namespace pos_shell_page_hub_detail;
    if (!isAlive())
        return;
    PosShellDependencies& deps = dependencies();
    PosShellController& shell = controller();
    VenquilNetworkProviders& lan = *deps.networkProviders;
    const QString& type = envelope.eventType;
    const Json& payload = envelope.payload;
    // Events can carry this register's own id as their source. The flag keeps it from reacting to
    // its own action as if another register had done it.
    const bool vanDezeKassa = envelope.sourceDeviceId == deps.deviceId;

    if (type == QLatin1String("parked.order.finalized") || type == QLatin1String("parked.order.removed")) {
        // The flag passed along is true for "finalized" and false for "removed". Without an
        // orderId only this marking is skipped; the resend below still runs.
        if (const std::optional<QString> orderId = hubPayloadText(payload, "orderId"))
            hubZonderWachten(
                shell.markParkedOrderTransferred(*orderId, type == QLatin1String("parked.order.finalized")),
                QStringLiteral("geparkeerde bon bijwerken"));
        // Room was made on the main register: the bills it could not take yet go again.
        hubZonderWachten(shell.resendParkedOrdersToHub(), QStringLiteral("geparkeerde bonnen opnieuw"));
    }
    if (type == QLatin1String("parked.order.updated") && hubPayloadTrue(payload, "isSessionTransfer")) {
        const std::optional<QString> orderId = hubPayloadText(payload, "orderId");
        const std::optional<QString> owner = hubPayloadText(payload, "ownerUserId");
        const std::optional<QString> operatorId = aangemeldeGebruiker(*this);
        // The bill is only resumed when all parts are known, the signed-in operator is its owner
        // and the event came from elsewhere. With owner "12" and operator "12" it resumes, but not
        // when this register sent the event itself or when nobody is signed in.
        if (orderId && owner && operatorId && *owner == *operatorId && !vanDezeKassa)
            hubZonderWachten(shell.resumeParkedOrder(*orderId), QStringLiteral("overgedragen bon hervatten"));
    }
    if (type == QLatin1String("order.snapshot.updated")) {
        if (hubPayloadText(payload, "orderId")) {
            // Decided here from the event's payload and the two device ids; the coroutine only
            // receives the answer.
            const bool overdracht =
                hubSnapshotIsOverdrachtNaarHier(payload, envelope.sourceDeviceId, deps.deviceId);
            hubZonderWachten(bewaarSnapshot(PagePointer(this), envelope, overdracht),
                             QStringLiteral("tafelkopie bewaren"));
        }
    } else if (type == QLatin1String("order.snapshot.removed")) {
        if (const std::optional<QString> orderId = hubPayloadText(payload, "orderId")) {
            // A copy of its own for the lambda, so the removal doesn't depend on the payload or
            // the optional still existing.
            const QString id = *orderId;
            [[maybe_unused]] QFuture<void> removing = deps.database.run(
                [id](AppDatabase& d) { RemoteOrderSnapshotRepository(d).removeSnapshot(id); });
        }
    }
    if (type == QLatin1String("table.claimed")) {
        // The whole list is taken, a changed version is made from it and that is set back, so the
        // providers receive a complete new list instead of an edit in place.
        if (const std::optional<QString> tableId = hubPayloadText(payload, "tableId"))
            lan.setHubRemoteTableSessions(hubTafelSessiesBezet(lan.hubRemoteTableSessions(), *tableId,
                                                               envelope.sourceDeviceId, envelope.occurredAt));
    } else if (type == QLatin1String("table.adopted")) {
        const std::optional<QString> tableId = hubPayloadText(payload, "tableId");
        const QStringList orderIds = hubPayloadTexts(payload, "orderIds");
        // Only a takeover by another register makes this one give up its orders for the table. The
        // session list below is updated for either source.
        if (tableId && !vanDezeKassa)
            hubZonderWachten(shell.markTafelOvergenomen(orderIds, *tableId), QStringLiteral("tafel afgeven"));
        if (tableId)
            lan.setHubRemoteTableSessions(hubTafelSessiesBezet(lan.hubRemoteTableSessions(), *tableId,
                                                               envelope.sourceDeviceId, envelope.occurredAt));
    } else if (type == QLatin1String("table.released")) {
        if (const std::optional<QString> tableId = hubPayloadText(payload, "tableId"))
            lan.setHubRemoteTableSessions(hubTafelSessiesZonder(lan.hubRemoteTableSessions(), *tableId));
    }
    // A refused claim only concerns the register that made it, so others show nothing. Event types
    // without a notice give nullopt and are passed over.
    if (vanDezeKassa)
        if (const std::optional<PosPageNotice> notice = hubClaimGeweigerdMelding(type))
            _toonMelding(*notice);
    if (type == QLatin1String("hub.restarted")) {
        // Its own task, so the event stream never waits for it.
        QTimer::singleShot(0, this, [self = PagePointer(this)] {
            if (pageShown(self))
                hubZonderWachten(naHubHerstart(self), QStringLiteral("hersynchronisatie na herstart"));
        });
    }
    // Placed last, so changes made above to the hub's table states are already set when the reload
    // starts.
    if (hubEventHerlaadtLijsten(type))
        herlaad(*this, tafelsEnBonnen());
}

// Not a coroutine itself: it passes on the task of hubVerbonden, which holds a QPointer instead of
// relying on this.
QCoro::Task<void> PosShellPageState::onHubConnected() {
    return pos_shell_page_hub_detail::hubVerbonden(QPointer<PosShellPageState>(this));
}

void PosShellPageState::onSessionRevoked(const QString& revokedUserId, const QString& sourceDeviceId,
                                         const std::optional<QString>& revokedDeviceId) {
    using namespace pos_shell_page_hub_detail;
    if (!isAlive())
        return;
    // A takeover by this very register is no reason to sign out here.
    if (sourceDeviceId == dependencies().deviceId)
        return;
    // The revoked user and device are compared with the operator signed in at this moment and with
    // this register's own id; a revocation that doesn't apply here leaves the session alone.
    if (!hubSessieIntrekkingGeldtHier(revokedUserId, revokedDeviceId, aangemeldeGebruiker(*this),
                                      dependencies().deviceId))
        return;
    // The device id is captured by value because the parameter is a reference that may no longer
    // be valid when the timer fires. The page is tested again for the same reason.
    QTimer::singleShot(0, this, [self = PagePointer(this), sourceDeviceId] {
        if (pageShown(self))
            hubZonderWachten(geefSessieAf(self, sourceDeviceId), QStringLiteral("sessie overdragen"));
    });
}

} // namespace venquil
