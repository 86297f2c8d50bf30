/*
 * Reads hub request bodies and settles whether a request proves a manager's PIN. That proof takes
 * two requests: the challenge route issues a nonce tied to the calling device and a user, and a
 * later manager action sends a proof over that nonce, which hubPinEvidenceOf takes back and
 * checkHubUserPin judges. Both sides share the context's open challenges. Database and derivation
 * jobs are awaited through the context's lifetime, so a handler still waiting when the context
 * ends does not resume into it.
 */
#include "services/hub/hub_route_context.h"

#include "core/json/peer_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/owner_guard.h"
#include "core/settings/pin_hash.h"
#include "services/hub/hub_register_database.h"

#include <nlohmann/json.hpp>

namespace venquil {

HubRouteContext::HubRouteContext(HubDatabase& hubDatabase, HubStateStore& store,
                                 AppDatabase& registerDatabase, HubServerIdentity identity)
    : HubRouteContext(hubDatabase, store, std::make_shared<HubRegisterDatabase>(registerDatabase),
                      std::move(identity)) {}

// The clock is a borrowed pointer read at each call, so it has to live as long as the context uses
// it.
QDateTime HubRouteContext::now() const {
    return (_clock ? *_clock : SystemClock::instance()).nowUtc();
}

Json readHubJsonBody(const LanHttpRequest& request) {
    // A body that was already parsed is used as it is; only without one are the raw bytes decoded
    // here. The result is a copy, so a coroutine can keep it independently of the request.
    if (request.json)
        return *request.json;
    const std::shared_ptr<const Json> decoded =
        decodeLanJsonBody(request.body, request.header(QStringLiteral("content-type")));
    if (!decoded)
        throw LanHttpInvalidJson();
    return *decoded;
}

std::optional<LanHttpResponse> hubManagerFieldsMissing(const Json& body, bool needsConfirmation) {
    if (needsConfirmation) {
        // The type test comes before get<bool>(), which throws on a non-boolean: "true" as text or
        // the number 1 gets the 400 answer. A body lacking both fields is told about "confirmed"
        // first.
        auto confirmed = body.find("confirmed");
        if (confirmed == body.end() || !confirmed->is_boolean() || !confirmed->get<bool>())
            return LanHttpResponse::text(400, "confirmed required");
    }
    if (hubOptionalText(body, "managerUserId").value_or(QString()).isEmpty())
        return LanHttpResponse::text(400, "managerUserId required");
    return std::nullopt;
}

HubPinEvidence hubPinEvidenceOf(HubRouteContext& context, const LanHttpRequest& request, const Json& body,
                                const QString& userId) {
    HubPinEvidence evidence;
    const std::optional<HubPinProof> proof = hubPinProofIn(body);
    if (!proof)
        return evidence;
    // Set before the nonce is tried, so a failed take returns a proof without a message, which
    // differs from the empty evidence of a body without a proof.
    evidence.proof = proof;
    // A nonce not open for this caller and user proves nothing, but the try still counts.
    if (!context.pinChallenges().take(proof->nonce, request.caller, userId))
        return evidence;
    evidence.proofMessage =
        hubPinProofMessage(proof->nonce, request.method, request.path, request.caller, userId, body);
    return evidence;
}

// The request, body and log are held by value because they must survive the suspension; the
// context is a reference and is not used after it.
QCoro::Task<HubPinCheck> proveHubManager(HubRouteContext& context, LanHttpRequest request, Json body,
                                         QDateTime now, std::function<void(const QString&)> log) {
    const QString userId = hubOptionalText(body, "managerUserId").value_or(QString()).trimmed();
    // The nonce is taken before the check is awaited, so it is spent whatever the verdict, and
    // another try needs a new challenge.
    const HubPinEvidence evidence = hubPinEvidenceOf(context, request, body, userId);
    auto checking = checkHubUserPin(context.registerDatabase(), request.caller, userId, evidence,
                                    HubStateStore::kManagerLockPermission(), now);
    const HubPinCheck check = co_await guard(context.lifetime(), checking);
    if (check.verdict == HubPinVerdict::proven || !log)
        co_return check;
    QString reason;
    if (check.verdict == HubPinVerdict::throttled)
        reason = QStringLiteral("te veel onjuiste pincodes, nog %1 s wachten").arg(check.waitSeconds);
    else if (evidence.isEmpty())
        reason = QStringLiteral("geen pinbewijs");
    else
        reason = QStringLiteral("pinbewijs onjuist of geen recht op apparaatbeheer");
    log(QStringLiteral("[hub] beheeractie geweigerd voor gebruiker %1: %2").arg(userId, reason));
    co_return check;
}

void registerHubPinChallengeRoute(LanHttpRouter& router, HubRouteContext& context) {
    // The handler keeps this bare pointer, so the context must outlive every call of the route.
    HubRouteContext* hub = &context;
    router.add("POST", "/hub/v1/pin/challenge",
               [hub](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                   const Json body = readHubJsonBody(request);
                   const QString userId = hubOptionalText(body, "userId").value_or(QString()).trimmed();
                   // The nonce is bound to the caller as well, so a request without one is refused
                   // with the same answer.
                   if (userId.isEmpty() || request.caller.isEmpty())
                       co_return LanHttpResponse::text(400, "userId required");
                   auto reading = hubUserPinSalt(hub->registerDatabase(), userId);
                   HubPinSaltRead read = co_await guard(hub->lifetime(), reading);
                   // A PIN set a moment ago whose shared form is not derived ahead yet: derived now, off
                   // the register worker, and read again.
                   if (read.missing) {
                       // This happens at most once: the second read is used as it comes, with or
                       // without a salt.
                       auto deriving = deriveHubSharedPinsNow(hub->registerDatabaseLink(), {*read.missing});
                       co_await guard(hub->lifetime(), deriving);
                       auto again = hubUserPinSalt(hub->registerDatabase(), userId);
                       read = co_await guard(hub->lifetime(), again);
                   }
                   const std::optional<HubPinSalt> salt = read.salt;
                   Json answer = Json::object();
                   // A user without a salt gets a nonce too; the answer is then 200 with "nonce"
                   // alone.
                   answer["nonce"] = hub->pinChallenges().issue(request.caller, userId).toStdString();
                   if (salt) {
                       // The derivation's parameters, so the register derives the same proof key.
                       answer["salt"] = salt->salt.toBase64().toStdString();
                       answer["iterations"] = salt->iterations;
                       // The scheme is named only for argon2id, whose result also depends on the
                       // memory cost; an answer with a salt but no "kdf" means the other
                       // derivation.
                       if (salt->kdf == PinHash::Kdf::argon2id) {
                           answer["kdf"] = PinHash::kArgon2idScheme;
                           answer["memoryKiB"] = salt->memoryKiB;
                       }
                   }
                   co_return LanHttpResponse::json(200, answer);
               });
}

LanHttpResponse hubManagerRefused() {
    return LanHttpResponse::json(403, Json{{"error", "manager_not_allowed"}});
}

LanHttpResponse hubNietGereed() {
    return LanHttpResponse::json(503, Json{{"error", "hub_niet_gereed"}});
}

} // namespace venquil
