#pragma once

// What every route of the main register's hub server reaches: the hub database with the state store that
// lives in its jobs, the register database, the server's identity and the hooks the LAN runtime sets. Route
// groups register their routes on the server's router through functions of the form
//     void registerHub<Group>Routes(LanHttpRouter& router, HubRouteContext& context);
// and run every store call inside a hub database job (`withStore`). The server's guard has identified the
// caller before a guarded handler runs: `request.caller` is the authenticated device, and a body device id
// ("sourceDeviceId", "deviceId", "managerDeviceId") naming another device has already been refused.

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/runtime/owner_guard.h"
#include "services/hub/hub_manager_check.h"
#include "services/hub/hub_masterdata_reads.h"
#include "services/hub/hub_pin_challenges.h"
#include "services/network/http/lan_http_router.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;
class HubRegisterDatabase;
class Clock;

// The server's fixed values (the constructor's fields).
struct HubServerIdentity {
    QString tenantId;
    QString locationId;
    QString hubDeviceId;
    QString locationLabel;
    QString publicBaseUrl;
    QString hubInstanceId;
};

// Operations of the register that runs the hub, set by the LAN runtime after start; an unset hook makes its
// route answer "hub_niet_gereed" where the route's rules say so. Route groups add the hooks they need here.
struct HubServerHooks {
    std::function<std::optional<QString>()> tenantDisplayName;
    std::function<std::optional<QString>()> locationDisplayName;
    std::function<QCoro::Task<Json>()> printRoutingProvider;
    std::function<QCoro::Task<std::optional<std::vector<Json>>>()> localParkedOrdersProvider;
    // Prints relayed bytes on a printer role of the hub register; a failure throws with its text.
    std::function<QCoro::Task<void>(QString rolKey, QString documentType, QByteArray bytes)>
        printRelayHandler;
    std::function<QCoro::Task<std::optional<int>>(QString deviceId, QString label)> kassanummerToewijzer;
    // Relays and operations: whether a kitchen screen with this screen key listens, asked only where no
    // watch is set (a route context without the server); unset: no screen is listening.
    std::function<bool(QString screenKey)> kdsScreenListening;
    // Watches a relayed kitchen ticket from before its broadcast (set by the server): the future gets whether
    // a kitchen screen of its key had the ticket when the hub handed it to the open streams (false when the
    // server stops first). A screen that came up after the hand-out did not get it.
    std::function<QFuture<bool>(QString documentId)> kdsTicketWatch;
    // Whether the calling device gets no PIN hashes with the master data (the server answers it).
    std::function<bool(const LanHttpRequest& request)> withholdsPinHashes;
    // The users' shared PIN verifiers, derived ahead by the server: finished once no derivation is under
    // way (a route that hands verifiers out waits for it first), and where a route reports the verifiers
    // it had to derive on the request path after all.
    std::function<QFuture<void>()> sharedPinsSettled;
    std::function<void(int derivedOnRequest)> sharedPinsDerivedOnRequest;
    // Receives one sync-outbox event of a register (status 200, 400, or 503 while the operation for its
    // kind is not set up); runs on the event loop. Takes precedence over the store's `satellietSyncHandler`.
    std::function<QCoro::Task<int>(Json event)> satelliteSyncReceiver;

    // The operations the main register runs for the other registers; all run on the event loop and an
    // unset one makes its route answer "hub_niet_gereed". Errors reach the server (500).
    // The stock route's answer: {"items": [...]} and "uitverkochtTochVerkopen" when the setting is stored.
    std::function<QCoro::Task<Json>()> voorraadStand;
    std::function<QCoro::Task<std::vector<Json>>(qint64 nummer, std::optional<qint64> kassanummer)>
        retourBonnenZoeker;
    // The claim outcome as JSON ("ok", "melding", "bonOnbekend").
    std::function<QCoro::Task<Json>(Json request)> retourClaimer;
    std::function<QCoro::Task<void>(QString retourSaleId)> retourVrijgever;
    std::function<QCoro::Task<Json>(QString code)> kadobonOpzoeker;
    std::function<QCoro::Task<Json>(QString code, qint64 requestedCents, QString saleId, QString sleutel)>
        kadobonInwisselaar;
    // `pad` follows "/hub/v1/online" and carries "?" + the query when there is one.
    std::function<QCoro::Task<HubHookAnswer>(QString methode, QString pad, std::optional<Json> body)>
        onlineDoorgever;
    std::function<QCoro::Task<std::vector<Json>>(std::optional<QString> customerId, bool alleenOpen,
                                                 int limiet)>
        facturenLijst;
    std::function<QCoro::Task<bool>(QString invoiceId, bool herinnering)> factuurMailer;
    std::function<QCoro::Task<Json>(QDateTime from, QDateTime to)> locatieOverzicht;
};

// A body field the route cannot use; the server answers it with 500.
class HubBodyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HubRouteContext {
public:
    HubRouteContext(HubDatabase& hubDatabase, HubStateStore& store,
                    std::shared_ptr<HubRegisterDatabase> registerDatabase, HubServerIdentity identity)
        : _hubDatabase(hubDatabase), _store(store), _registerDatabase(std::move(registerDatabase)),
          _identity(std::move(identity)), _masterdataReads(_registerDatabase) {}
    // With a link of its own, for an owner that outlives the context.
    HubRouteContext(HubDatabase& hubDatabase, HubStateStore& store, AppDatabase& registerDatabase,
                    HubServerIdentity identity);

    HubDatabase& hubDatabase() const { return _hubDatabase; }
    // Reached through its link only: a stopped server may outlive the database (hub_register_database.h).
    HubRegisterDatabase& registerDatabase() const { return *_registerDatabase; }
    const std::shared_ptr<HubRegisterDatabase>& registerDatabaseLink() const { return _registerDatabase; }
    const HubServerIdentity& identity() const { return _identity; }
    HubServerHooks& hooks() { return _hooks; }
    const HubServerHooks& hooks() const { return _hooks; }
    // The server's clock (the system clock until the server sets its own); it times the PIN throttle.
    void setClock(const Clock* clock) { _clock = clock; }
    QDateTime now() const;
    // The master-data reads of the snapshot and changes routes, off the register worker (event loop only).
    HubMasterdataReads& masterdataReads() { return _masterdataReads; }
    // The open nonces of PIN proofs (event loop only).
    HubPinChallenges& pinChallenges() { return _pinChallenges; }
    // Ends with the context: a route's handler awaits its jobs as `guard(context.lifetime(), job)`, so that
    // one still waiting when the server goes ends instead of resuming into it.
    const AsyncLifetime& lifetime() const { return _lifetime; }

    // Runs `job(HubStateStore&)` as a hub database job; the store is touched nowhere else.
    template <typename Job> auto withStore(Job job) {
        return _hubDatabase.run(
            [store = &_store, job = std::move(job)](HubDatabase&) mutable { return job(*store); });
    }

private:
    HubDatabase& _hubDatabase;
    HubStateStore& _store;
    std::shared_ptr<HubRegisterDatabase> _registerDatabase;
    HubServerIdentity _identity;
    HubServerHooks _hooks;
    HubMasterdataReads _masterdataReads;
    HubPinChallenges _pinChallenges;
    const Clock* _clock = nullptr;
    AsyncLifetime _lifetime; // last: it ends before the members a waiting handler would read
};

// The request body as a JSON object (as the server read it, see decodeLanJsonBody): an empty or blank body
// is an empty object; any other body that is not a JSON object in UTF-8 throws LanHttpInvalidJson (400).
Json readHubJsonBody(const LanHttpRequest& request);

// The fields every manager action names: "confirmed" must be JSON true (when asked) and "managerUserId" a
// non-empty text; otherwise the 400 answer "confirmed required" / "managerUserId required".
std::optional<LanHttpResponse> hubManagerFieldsMissing(const Json& body, bool needsConfirmation);

// The evidence of the request's "pinProof" for `userId`: its nonce is taken from the open challenges
// (a nonce that was not issued to this caller for this user leaves the proof out), and the message it
// covers is made from the request. Empty when the body carries no proof.
HubPinEvidence hubPinEvidenceOf(HubRouteContext& context, const LanHttpRequest& request, const Json& body,
                                const QString& userId);

// Whether the request proves a manager: its "pinProof" proves the PIN of the user "managerUserId" of the
// hub's own users, who holds "devices.manage" (or is an administrator); see checkHubUserPin for the
// throttle (per calling device and user). A refusal is written to `log` with the user id and the reason.
QCoro::Task<HubPinCheck> proveHubManager(HubRouteContext& context, LanHttpRequest request, Json body,
                                         QDateTime now, std::function<void(const QString&)> log);

// POST /hub/v1/pin/challenge {"userId"}: a nonce for one proof of that user's PIN by the caller, with the
// salt and iterations of the user's PIN hash ("salt" base64, "iterations") when the user has a PIN.
void registerHubPinChallengeRoute(LanHttpRouter& router, HubRouteContext& context);
// 403 {"error": "manager_not_allowed"}: the manager act is not proven.
LanHttpResponse hubManagerRefused();

// 503 {"error": "hub_niet_gereed"}: the operation behind the route is not available on this hub.
LanHttpResponse hubNietGereed();

} // namespace venquil
