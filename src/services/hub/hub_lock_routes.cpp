// Locks on tables and parked bills through the hub: claims and releases, adoption of a held table's
// orders, the occupied tables, and a manager's takeover or forced release. A claim, its takeover event and
// its claim event run in one hub database job, so no other request comes between them. Manager acts, and
// the "takeover" and "force" flags, count only with a proof of the manager's PIN ("managerUserId",
// "pinProof").

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_claim_records.h"
#include "core/hub/network_operator_messages.h"
#include "core/runtime/owner_guard.h"
#include "services/hub/hub_route_context.h"
#include "services/hub/hub_route_groups.h"

#include <QUuid>

#include <nlohmann/json.hpp>

namespace venquil {

namespace hub_lock_routes_detail {

// Stands in for a command id the client did not send and names the release events; a fresh UUID
// keeps them distinct.
QString freshLockRouteId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The acting device: the one the guard identified by its signature (a body naming another was refused);
// without a guard the body's id when given (an empty one counts only where `emptyCounts`), else the
// "x-device-id" header.
QString lockRouteCaller(const LanHttpRequest& request, const std::optional<QString>& bodyId,
                        bool emptyCounts) {
    if (!request.caller.isEmpty())
        return request.caller;
    // With "sourceDeviceId": "" in the body and "kassa-2" in the header, `emptyCounts` gives the
    // empty id and leaves the header unread; without it the result is "kassa-2".
    if (bodyId && (emptyCounts || !bodyId->isEmpty()))
        return *bodyId;
    const QString header = request.header(QStringLiteral("x-device-id")).trimmed();
    // The result can be empty when nothing names a device, so each route has to cope with that
    // itself.
    return header.isEmpty() ? request.caller : header;
}

// Accepts only the JSON boolean true. The text "true", the number 1 and an absent key are all
// false, so a loosely typed body does not switch on a manager's flag.
bool isJsonTrue(const Json& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

// Folds an absent text and an empty one together, so callers need a single isEmpty() test.
QString textOrEmpty(const Json& body, const char* key) {
    return hubOptionalText(body, key).value_or(QString());
}

// Whether the request proves a manager (its "managerUserId" and "pinProof"); refusals go to the log.
QCoro::Task<bool> managerProven(HubRouteContext* hub, const LanHttpRequest& request, const Json& body) {
    auto proving = proveHubManager(*hub, request, body, hub->now(), vlog);
    const HubPinCheck check = co_await guard(hub->lifetime(), proving);
    // Any verdict other than `proven` counts as no manager; the callers do not learn which one it
    // was.
    co_return check.verdict == HubPinVerdict::proven;
}

// A "takeover" or "force" flag counts only for a proven manager; otherwise the request is an ordinary one.
QCoro::Task<bool> managerFlag(HubRouteContext* hub, const LanHttpRequest& request, const Json& body,
                              const char* key) {
    // An ordinary request stops here without a PIN check. A proof sent without the flag therefore
    // changes nothing.
    if (!isJsonTrue(body, key))
        co_return false;
    auto proving = managerProven(hub, request, body);
    const bool proven = co_await guard(hub->lifetime(), proving);
    co_return proven;
}

// Adds one claim route, for tables or for orders. `param` is the name of the path's placeholder
// and `resourceType` the kind of lock in the store. The handler settles the caller and the
// manager's proof first and then does all its store work in a single job.
void registerClaim(LanHttpRouter& router, HubRouteContext* hub, const QString& path, const QString& param,
                   const QString& resourceType) {
    // The captures belong to the lambda object and not to the coroutine's frame, so that object
    // must live until the handler has finished. The request is taken by value, so the coroutine
    // has its own copy across the awaits.
    router.add(
        "POST", path, [hub, param, resourceType](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            const Json body = readHubJsonBody(request);
            const HubOrderClaimRequest claim =
                HubOrderClaimRequest::fromJson(body, QDateTime::currentDateTimeUtc());
            const QString caller = lockRouteCaller(request, claim.sourceDeviceId, false);
            // Proven before the store job is made: the job is a plain function that cannot await.
            // An unproven flag does not refuse the request, it only makes `takeover` false.
            auto proving = managerFlag(hub, request, body, "takeover");
            const bool takeover = co_await guard(hub->lifetime(), proving);
            const QString commandId = claim.commandId.isEmpty() ? freshLockRouteId() : claim.commandId;
            // The store gets an id in any case, but the takeover event gets only one the client
            // sent. For a request without a command id the claim runs under a fresh UUID and the
            // event carries none.
            const std::optional<QString> requestCommandId =
                claim.commandId.isEmpty() ? std::nullopt : std::optional<QString>(claim.commandId);
            // Copies what the job needs, since it runs apart from this function. The resource id
            // is read out of the request while the capture is made, so the request itself is not
            // copied along.
            auto claiming = hub->withStore([=, resourceId = request.param(param)](HubStateStore& store) {
                std::optional<QString> previousOwner;
                // The holder has to be looked up before the claim below, which puts the lock in
                // the caller's name; afterwards the old owner could no longer be told.
                if (takeover) {
                    if (const auto live = store.activeLock(resourceType, resourceId))
                        previousOwner = live->lockedByDeviceId;
                }
                const HubOrderClaimResponse answer = store.claimResource(
                    resourceType, resourceId, caller, claim.actorUserId, commandId, takeover);
                // Announced only for a takeover that was granted. If nobody held the lock it is
                // still announced, with no previous owner.
                if (takeover && answer.granted) {
                    store.broadcastLockTakeover(claim.actorUserId, requestCommandId, caller, previousOwner,
                                                resourceId, resourceType, std::nullopt);
                }
                // Sent for refused claims too, with `granted` telling them apart. The two calls
                // order their arguments differently: the caller comes second for a table and last
                // for an order.
                if (resourceType == QStringLiteral("table"))
                    store.broadcastTableClaimed(answer.granted, caller, resourceId, answer.ownerDeviceId);
                else
                    store.broadcastOrderClaimed(answer.granted, resourceId, answer.ownerDeviceId, caller);
                return answer.toJson();
            });
            const Json answer = co_await guard(hub->lifetime(), claiming);
            // A refused claim also answers 200, so the client has to read the outcome from the
            // body.
            co_return LanHttpResponse::json(200, answer);
        });
}

// The counterpart of `registerClaim`, with the same meaning of `param` and `resourceType`. The
// store decides whether the caller may release; a proven "force" flag is passed on to it.
void registerRelease(LanHttpRouter& router, HubRouteContext* hub, const QString& path, const QString& param,
                     const QString& resourceType) {
    router.add(
        "POST", path, [hub, param, resourceType](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            const Json body = readHubJsonBody(request);
            // Unlike in a claim, an empty "sourceDeviceId" in the body stands here and the header
            // is not consulted.
            const QString caller = lockRouteCaller(request, hubOptionalText(body, "sourceDeviceId"), true);
            auto proving = managerFlag(hub, request, body, "force");
            const bool force = co_await guard(hub->lifetime(), proving);
            auto releasing = hub->withStore([=, resourceId = request.param(param)](HubStateStore& store) {
                // Takes the id before the type, the reverse of `claimResource`.
                const bool released = store.releaseResource(resourceId, resourceType, caller, force);
                // Only a release that happened is announced: a refused one leaves the holder's lock in place.
                if (released) {
                    const bool table = resourceType == QStringLiteral("table");
                    HubEventEnvelope event;
                    event.eventId = freshLockRouteId();
                    // An event needs a source, so the hub's own id stands in for an unnamed
                    // caller. The payload's "releasedByDeviceId" keeps the caller as it was, empty
                    // in that case.
                    event.sourceDeviceId = caller.isEmpty() ? hub->identity().hubDeviceId : caller;
                    // The type and the payload key go together: "table.released" has a "tableId",
                    // and the order route sends "parked.released" with an "orderId".
                    event.eventType =
                        table ? QStringLiteral("table.released") : QStringLiteral("parked.released");
                    event.occurredAt = QDateTime::currentDateTimeUtc();
                    event.payload =
                        Json{{table ? "tableId" : "orderId", resourceId}, {"releasedByDeviceId", caller}};
                    store.broadcastEvent(event);
                }
                return released;
            });
            const bool released = co_await guard(hub->lifetime(), releasing);
            co_return LanHttpResponse::json(200, Json{{"released", released}});
        });
}

// The common start of a manager action: the 400 checks, the manager's device and the command id.
struct ManagerLockAction {
    std::optional<LanHttpResponse> refusal;
    QString managerUserId;
    QString managerDeviceId;
    QString commandId;
};

// When `refusal` is set the other fields are still empty, so callers must test it first. It checks
// only that the fields are there; the PIN proof is a separate step that the routes run next.
ManagerLockAction readManagerLockAction(const LanHttpRequest& request, const Json& body) {
    ManagerLockAction action;
    action.refusal = hubManagerFieldsMissing(body, true);
    if (action.refusal)
        return action;
    action.managerUserId = textOrEmpty(body, "managerUserId");
    // The signed caller wins over what the body claims. Without one, "managerDeviceId" is tried
    // and then "sourceDeviceId": a body with only "sourceDeviceId": "kassa-1" acts as "kassa-1".
    QString device = request.caller.isEmpty() ? textOrEmpty(body, "managerDeviceId") : request.caller;
    if (device.isEmpty())
        device = textOrEmpty(body, "sourceDeviceId");
    action.managerDeviceId = device.isEmpty() ? request.caller : device;
    action.commandId = textOrEmpty(body, "commandId");
    if (action.commandId.isEmpty())
        action.commandId = freshLockRouteId();
    return action;
}

// One handler for both manager acts, told apart by `takeover`. The order is fixed: the 400 checks,
// the proof, the resource fields, then the store job.
void registerManagerLockRoute(LanHttpRouter& router, HubRouteContext* hub, const QString& path,
                              bool takeover) {
    router.add("POST", path, [hub, takeover](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
        const Json body = readHubJsonBody(request);
        const ManagerLockAction action = readManagerLockAction(request, body);
        if (action.refusal)
            co_return *action.refusal;
        auto proving = managerProven(hub, request, body);
        if (!co_await guard(hub->lifetime(), proving))
            co_return hubManagerRefused();
        const QString resourceType = textOrEmpty(body, "resourceType");
        const QString resourceId = textOrEmpty(body, "resourceId");
        // Checked after the proof, so an unproven request gets the manager refusal whatever
        // resource it names. The failure travels as a 200 with a result body, in the same form as
        // the store's own results.
        if (resourceType.isEmpty() || resourceId.isEmpty()) {
            co_return LanHttpResponse::json(
                200, HubManagerRecoveryResult::failure(NetworkOperatorMessages::sourceNotFound()).toJson());
        }
        auto acting = hub->withStore([=](HubStateStore& store) {
            // Both store calls take the same arguments in the same order: command, device, user,
            // resource id, resource type. They again put the id before the type.
            const HubManagerRecoveryResult result =
                takeover ? store.managerTakeoverLock(action.commandId, action.managerDeviceId,
                                                     action.managerUserId, resourceId, resourceType)
                         : store.managerForceReleaseLock(action.commandId, action.managerDeviceId,
                                                         action.managerUserId, resourceId, resourceType);
            return result.toJson();
        });
        const Json answer = co_await guard(hub->lifetime(), acting);
        co_return LanHttpResponse::json(200, answer);
    });
}

} // namespace hub_lock_routes_detail

void registerHubLockRoutes(LanHttpRouter& router, HubRouteContext& context) {
    using namespace hub_lock_routes_detail;
    // The handlers keep this pointer and use it at each request, so the context must outlive the
    // routes registered here.
    HubRouteContext* hub = &context;

    router.add("GET", "/hub/v1/tables/states", [hub](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
        // The rows become JSON inside the job, so only finished values leave it and no session is
        // read outside the store's turn.
        auto listing = hub->withStore([](HubStateStore& store) {
            Json sessions = Json::array();
            for (const HubTableSession& session : store.listTableSessions()) {
                Json entry{{"tableId", session.tableId},
                           {"status", session.status},
                           {"assignedDeviceId", session.assignedDeviceId}};
                // A session without a user has no "assignedUserId" key at all, which a client must
                // expect instead of null.
                if (session.assignedUserId)
                    entry["assignedUserId"] = *session.assignedUserId;
                entry["updatedAt"] = jsonUtcTime(session.updatedAt);
                sessions.push_back(std::move(entry));
            }
            return sessions;
        });
        const Json sessions = co_await guard(hub->lifetime(), listing);
        co_return LanHttpResponse::json(200, Json{{"tableSessions", sessions}});
    });

    // The name between < and > must match the next argument, because the handler reads the
    // resource id under that name.
    registerClaim(router, hub, QStringLiteral("/hub/v1/tables/<tableId>/claim"), QStringLiteral("tableId"),
                  QStringLiteral("table"));
    registerClaim(router, hub, QStringLiteral("/hub/v1/orders/<orderId>/claim"), QStringLiteral("orderId"),
                  QStringLiteral("order"));
    registerRelease(router, hub, QStringLiteral("/hub/v1/tables/<tableId>/release"),
                    QStringLiteral("tableId"), QStringLiteral("table"));
    registerRelease(router, hub, QStringLiteral("/hub/v1/orders/<orderId>/release"),
                    QStringLiteral("orderId"), QStringLiteral("order"));

    router.add("POST", "/hub/v1/tables/<tableId>/adopt",
               [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                   const Json body = readHubJsonBody(request);
                   const QString caller =
                       lockRouteCaller(request, hubOptionalText(body, "sourceDeviceId"), true);
                   // Adoption hands the orders to a named device, so this route refuses an empty
                   // caller, where a release goes on with one.
                   if (caller.isEmpty())
                       co_return LanHttpResponse::text(400, R"({"error":"sourceDeviceId required"})");
                   auto adopting = hub->withStore(
                       [caller, tableId = request.param(QStringLiteral("tableId"))](HubStateStore& store) {
                           return store.adoptTableOrders(caller, tableId);
                       });
                   const auto [orders, error] = co_await guard(hub->lifetime(), adopting);
                   // A set error decides the answer, and the orders are then left unread. An
                   // adoption without an error but with no orders gives 200 and an empty list.
                   if (error)
                       co_return LanHttpResponse::json(409, Json{{"error", *error}});
                   Json list = Json::array();
                   for (const Json& order : orders)
                       list.push_back(order);
                   co_return LanHttpResponse::json(200, Json{{"orders", std::move(list)}});
               });

    // The last argument picks the act: true takes the lock over, false releases it by force.
    registerManagerLockRoute(router, hub, QStringLiteral("/hub/v1/manager/recovery/takeover"), true);
    registerManagerLockRoute(router, hub, QStringLiteral("/hub/v1/manager/recovery/release"), false);

    // Acts on a user and not on a lock, so it has its own handler, but it keeps the same order as
    // the two routes above: field checks, then proof, then one store job.
    router.add("POST", "/hub/v1/manager/recovery/force-logout",
               [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                   const Json body = readHubJsonBody(request);
                   const ManagerLockAction action = readManagerLockAction(request, body);
                   if (action.refusal)
                       co_return *action.refusal;
                   auto proving = managerProven(hub, request, body);
                   if (!co_await guard(hub->lifetime(), proving))
                       co_return hubManagerRefused();
                   const QString userId = textOrEmpty(body, "userId");
                   auto acting = hub->withStore([action, userId](HubStateStore& store) {
                       return store
                           .managerForceLogoutUser(action.commandId, action.managerDeviceId,
                                                   action.managerUserId, userId)
                           .toJson();
                   });
                   const Json answer = co_await guard(hub->lifetime(), acting);
                   co_return LanHttpResponse::json(200, answer);
               });
}

} // namespace venquil
