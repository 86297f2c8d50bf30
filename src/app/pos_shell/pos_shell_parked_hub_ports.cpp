/*
 * Connects the parked-order commands to the main register along one of two routes: HTTP calls made
 * on the event loop, or jobs on the register's own hub database. `PosShellParkedHubPorts::from`
 * picks the route, with the own store going before the client. Both routes end in a helper that
 * waits for a limited time and turns exceptions and time-outs into a log line and a fallback
 * value, so callers on the worker get an ordinary result. Pushing a parked order over HTTP is the
 * exception: it is queued, and its answer arrives later through a sink.
 */
#include "app/pos_shell/pos_shell_parked_hub_ports.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/bounded_future_wait.h"
#include "services/runtime/event_loop_call.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>

#include <exception>

namespace venquil {

namespace pos_shell_parked_hub_ports_detail {

void logParkedHubFailure(const QString& what, const QString& why) {
    vlog(QStringLiteral("[parked] hoofdkassa: %1 mislukt: %2").arg(what, why));
}

// One call of the client on the event loop, waited for from the worker; `fallback` when the client is gone,
// the call fails or does not finish in time.
template <typename T, typename Call>
T onClient(const std::weak_ptr<VenquilHubHttpClient>& client, std::chrono::milliseconds wait,
           const QString& what, T fallback, Call call) {
    // Covers both the call and the wait, so a failure reaches the caller as `fallback` and leaves
    // its reason in the log.
    try {
        // The captures are copies because the worker stops waiting after `wait`, and its own
        // variables may then be gone while the event loop still has this call to run.
        return callOnEventLoop<T>(
            [client, call, fallback]() -> QCoro::Task<T> {
                // Held across the call: the runtime may drop its client meanwhile.
                const std::shared_ptr<VenquilHubHttpClient> live = client.lock();
                // A client that is already gone is not logged; only a call that fails is.
                if (!live)
                    co_return fallback;
                auto running = call(*live);
                T value = co_await running;
                co_return value;
            },
            wait);
    } catch (const std::exception& error) {
        logParkedHubFailure(what, QString::fromUtf8(error.what()));
    }
    return fallback;
}

// Fire-and-forget on the event loop: the client logs nothing itself, so a refused push is logged here, and
// the answer goes to the sink.
QCoro::Task<void> pushQuietly(std::shared_ptr<VenquilHubHttpClient> clientArgument, Json payloadArgument,
                              ParkedPushSink sinkArgument) {
    // This coroutine outlives the code that started it, so it owns its client, payload and sink.
    // `live` keeps the client in existence until the answer is in.
    const std::shared_ptr<VenquilHubHttpClient> live = clientArgument;
    const Json payload = payloadArgument;
    const ParkedPushSink sink = sinkArgument;
    // `asOutcome` makes a failed push a value instead of an exception, so the code after the await
    // also runs then: the failure is logged and the sink gets a default `ParkedPushAnswer`.
    auto pushing = asOutcome(live->pushParkedOrder(payload));
    const TaskOutcome<ParkedPushAnswer> pushed = co_await pushing;
    const ParkedPushAnswer answer = pushed ? pushed.value() : ParkedPushAnswer{};
    if (!pushed)
        logParkedHubFailure(QStringLiteral("doorsturen geparkeerde bon"), pushed.errorMessage());
    else if (answer.outcome != ParkedPushAnswer::Outcome::accepted)
        logParkedHubFailure(QStringLiteral("doorsturen geparkeerde bon"), parkedPushReasonText(answer));
    // The sink is told about accepted, refused and failed pushes alike, and must look at the
    // answer itself. It is skipped when the payload has no `orderId` string, as the answer could
    // not be tied to an order.
    const auto id = payload.find("orderId");
    if (sink && id != payload.end() && id->is_string())
        sink(QString::fromStdString(id->get<std::string>()), answer);
}

// One job on the main register's own hub state, waited for from the worker; `fallback` without a store, on
// a failure or a time-out.
template <typename T, typename Job>
T onStore(const std::optional<HubStoreAccess>& access, std::chrono::milliseconds wait, const QString& what,
          T fallback, Job job) {
    // Both pointers are needed: the database runs the job and the store is what the job works on.
    if (!access || !access->database || !access->store)
        return fallback;
    try {
        // The queued job takes its own share of the store and a copy of `job`, so it does not
        // depend on this stack frame if the wait ends first.
        std::shared_ptr<HubStateStore> store = access->store;
        BoundedJob<T> running;
        [[maybe_unused]] auto queued =
            access->database->run(running.job([store, job](HubDatabase&) { return job(*store); }));
        // After a time-out the fallback says only that no result came in time; it does not prove
        // that a write was not carried out.
        if (!running.waitFor(wait)) {
            logParkedHubFailure(what, QStringLiteral("hub job timed out"));
            return fallback;
        }
        return running.take(queued);
    } catch (const std::exception& error) {
        logParkedHubFailure(what, QString::fromUtf8(error.what()));
    }
    return fallback;
}

} // namespace pos_shell_parked_hub_ports_detail

using namespace pos_shell_parked_hub_ports_detail;

// Holds the client weakly, so this object does not keep it alive; each call locks it again.
PosShellParkedHubClient::PosShellParkedHubClient(std::weak_ptr<VenquilHubHttpClient> client,
                                                 std::chrono::milliseconds wait,
                                                 ParkedPushSink onPushAnswered)
    : _client(std::move(client)), _wait(wait), _onPushAnswered(std::move(onPushAnswered)) {}

// An empty list can mean that nothing is parked or that the call failed; the difference shows only
// in the log.
std::vector<Json> PosShellParkedHubClient::listParkedOrders() {
    return onClient<std::vector<Json>>(_client, _wait, QStringLiteral("lijst geparkeerde bonnen"), {},
                                       [](VenquilHubHttpClient& c) { return c.listParkedOrders(); });
}

std::optional<Json> PosShellParkedHubClient::fetchParkedOrder(const QString& orderId) {
    return onClient<std::optional<Json>>(
        _client, _wait, QStringLiteral("ophalen geparkeerde bon"), std::nullopt,
        [orderId](VenquilHubHttpClient& c) { return c.fetchParkedOrder(orderId); });
}

// Three results: true or false is the client's own answer, and nullopt also stands for a call that
// failed or ran out of time. Do not treat nullopt as false.
std::optional<bool> PosShellParkedHubClient::deleteParkedOrder(const QString& orderId) {
    return onClient<std::optional<bool>>(
        _client, _wait, QStringLiteral("verwijderen geparkeerde bon"), std::nullopt,
        [orderId](VenquilHubHttpClient& c) { return c.deleteParkedOrder(orderId); });
}

// Returns before anything is sent, so `_wait` plays no part here and the caller learns nothing of
// the result.
void PosShellParkedHubClient::pushParkedOrder(const Json& payload) {
    // The client is held from the park on: the runtime may drop it before the event loop takes the push,
    // and the push is still offered to the main register.
    std::shared_ptr<VenquilHubHttpClient> client = _client.lock();
    QCoreApplication* app = QCoreApplication::instance();
    // On this path the order is logged and not queued, and the sink is not called.
    if (!client || !app) {
        logParkedHubFailure(QStringLiteral("doorsturen geparkeerde bon"),
                            QStringLiteral("geen verbinding met de hoofdkassa"));
        return;
    }
    // A queued call on the application object runs on that object's thread, whichever thread parks
    // the order. Dropping the returned task inside does not stop the push, since a started QCoro
    // coroutine runs on without it.
    QMetaObject::invokeMethod(
        app,
        [client = std::move(client), payload, sink = _onPushAnswered] {
            [[maybe_unused]] auto pushing = pushQuietly(client, payload, sink);
        },
        Qt::QueuedConnection);
}

// Without access the callback itself is empty, as with the other factories below; with access it
// is always set, even if the hub fails later.
HandOffParkedOrder PosShellParkedHubStore::handOff() const {
    if (!access)
        return {};
    // The callback copies the whole struct, so it keeps the database and store alive and can be
    // used after the struct is gone.
    return [self = *this](const QString& orderId, const Json& payload) {
        onStore<bool>(self.access, self.wait, QStringLiteral("geparkeerde bon bewaren"), false,
                      [orderId, payload](HubStateStore& store) {
                          store.upsertParkedOrder(orderId, payload);
                          // The value only gives `onStore` a result type to wait for. The caller
                          // drops it, so a failed hand-off is visible in the log alone.
                          return true;
                      });
    };
}

// nullopt covers both an order the store does not give and a read that failed or timed out.
LookupParkedPayload PosShellParkedHubStore::lookup() const {
    if (!access)
        return {};
    return [self = *this](const QString& orderId) {
        return onStore<std::optional<Json>>(
            self.access, self.wait, QStringLiteral("geparkeerde bon lezen"), std::nullopt,
            [orderId](HubStateStore& store) { return store.getParkedOrder(orderId); });
    };
}

RemoveParkedPayload PosShellParkedHubStore::remove() const {
    if (!access)
        return {};
    return [self = *this](const QString& orderId) {
        onStore<bool>(self.access, self.wait, QStringLiteral("geparkeerde bon verwijderen"), false,
                      [orderId, deviceId = self.deviceId](HubStateStore& store) {
                          return store.removeParkedOrder(orderId, deviceId);
                      });
    };
}

// A failed or late check answers false, the same as an order that is not claimed.
IsClaimedElsewhere PosShellParkedHubStore::isClaimedElsewhere() const {
    if (!access)
        return {};
    return [self = *this](const QString& orderId) {
        return onStore<bool>(self.access, self.wait, QStringLiteral("geparkeerde bon controleren"), false,
                             [orderId](HubStateStore& store) { return store.isExternallyClaimed(orderId); });
    };
}

std::function<std::vector<Json>()> PosShellParkedHubStore::list() const {
    if (!access)
        return {};
    return [self = *this] {
        return onStore<std::vector<Json>>(self.access, self.wait, QStringLiteral("lijst geparkeerde bonnen"),
                                          {}, [](HubStateStore& store) { return store.listParkedOrders(); });
    };
}

// Run this on the event loop for each operation, since the readers are asked at that moment and
// the result is a snapshot. Each reader may be an unset function and is tested before the call,
// because calling an empty `std::function` throws.
PosShellParkedHubPorts PosShellParkedHubPorts::from(const PosShellReaders& readers, const QString& deviceId,
                                                    ParkedPushSink onPushAnswered) {
    PosShellParkedHubPorts ports;
    ports.store.deviceId = deviceId;
    ports.store.access = readers.hubStateStore ? readers.hubStateStore() : std::nullopt;
    // A half-filled access is dropped before the route is chosen. With a database but no store,
    // for example, the register goes on to look for a client instead of getting callbacks that can
    // only return fallbacks.
    if (ports.store.access && (!ports.store.access->database || !ports.store.access->store))
        ports.store.access.reset();
    // The main register uses its own hub state, never a client of its own.
    if (!ports.store.access) {
        std::shared_ptr<VenquilHubHttpClient> client =
            readers.hubHttpClient ? readers.hubHttpClient() : nullptr;
        if (client) {
            // `client` holds this object only weakly; the strong pointer kept in `http` is what
            // makes it last as long as the ports do.
            ports.http = client;
            ports.client = std::make_shared<PosShellParkedHubClient>(client, PosShellParkedHubClient::kWait,
                                                                     std::move(onPushAnswered));
        }
    }
    ports.lockGate = readers.hubResourceLockGate ? readers.hubResourceLockGate() : nullptr;
    // A raw view of the object `lockGate` owns, valid only while that pointer is held. It is null
    // when there is no gate or when the gate does not implement `HubOrderClaimGate`.
    ports.claimGate = dynamic_cast<HubOrderClaimGate*>(ports.lockGate.get());
    ports.coordination =
        readers.tableOperationContext ? readers.tableOperationContext() : TableOrderOperationContext{};
    return ports;
}

} // namespace venquil
