// The hub server's own routes: health, discovery, location context, pairing, devices, user sessions,
// the event stream and the master-data changes.

#include "core/database/app_database.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/hub/hub_location_context.h"
#include "core/hub/hub_session_records.h"
#include "core/hub/hub_shared_pins.h"
#include "core/hub/network_operator_messages.h"
#include "core/masterdata/masterdata_hub_follow.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/hub/hub_manager_check.h"
#include "services/hub/hub_masterdata_events.h"
#include "services/hub/hub_register_database.h"
#include "services/hub/hub_shared_pin_deriver.h"
#include "services/hub/venquil_hub_server.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace venquil {

namespace venquil_hub_server_routes_detail {

// Announced by health as both the version and the minimum compatible version, so raising it here
// also raises the minimum that callers are told.
const char* const kProtocolVersion = "1.0.0";

// Used for event ids and as the stand-by for a missing session or command id. Qt writes braces
// around a UUID by default; the ids on the wire go without them.
QString newHubUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A text source's value trimmed; blank counts as nothing.
std::optional<QString> schoon(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    // A name of nothing but spaces becomes none here, so a caller's value_or() then falls back to
    // its own label instead of showing an empty one.
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The fallback is an ordinary argument and so is worked out even when the body has the field: a
// newHubUuid() passed here is made either way and dropped when not needed.
QString textOr(const Json& body, const char* key, const QString& fallback) {
    const std::optional<QString> value = hubOptionalText(body, key);
    return value ? *value : fallback;
}

// A percent-encoded header value; none when an escape is malformed or the bytes are no UTF-8.
std::optional<QString> decodePercentHeader(const QString& raw) {
    const QByteArray bytes = raw.toUtf8();
    // Checks every escape before decoding, since fromPercentEncoding() does not report a malformed
    // one. The loop need not jump over the two digits it checked, as a hex digit is no percent
    // sign: in "%2541" the escape "%25" passes and "41" is plain text.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%')
            continue;
        // The length test comes first so the two digit reads stay inside the array: "%4" has size
        // 2, and 0 + 2 >= 2 refuses it. The casts are needed because isxdigit() is undefined for
        // negative values, which UTF-8 bytes above 0x7F are where char is signed.
        if (i + 2 >= bytes.size() || !isxdigit(static_cast<unsigned char>(bytes[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(bytes[i + 2])))
            return std::nullopt;
    }
    const QByteArray decoded = QByteArray::fromPercentEncoding(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts when its result is assigned to the QString, so hasError() has an answer
    // only after this line. "%C3%A9" gives one accented letter; "%FF" is a well-formed escape but
    // no UTF-8, and the whole value is dropped.
    const QString text = utf8.decode(decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// The caller's address as text, without the IPv4-mapped prefix.
std::optional<QString> clientIp(const LanHttpRequest& request) {
    if (request.peer.isNull())
        return std::nullopt;
    bool isV4 = false;
    // The flag also comes back true for an IPv6 address that wraps an IPv4 one, so a device has
    // the same text whether the listener sees it over a plain IPv4 socket or a dual-stack one.
    const quint32 v4 = request.peer.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : request.peer.toString();
}

// The id and time come from the caller, because a revoked session brings its own while the other
// events here get a fresh UUID and the server's time.
HubEventEnvelope hubEvent(const QString& id, const QString& source, const QString& type, const QDateTime& at,
                          Json payload) {
    HubEventEnvelope envelope;
    envelope.eventId = id;
    envelope.sourceDeviceId = source;
    envelope.eventType = type;
    envelope.occurredAt = at;
    envelope.payload = std::move(payload);
    return envelope;
}

// Another device's record as a satellite's screens show it (name, role, status, user, open locks):
// without its address, versions and timings.
Json deviceSeenByOthers(const HubRegisteredDevice& device) {
    Json json = device.toJson();
    // This is a list of what to leave out, not of what to show: a field newly added to the
    // device's toJson() reaches the other devices too until its key is added here. Erasing a key
    // that the record lacks does nothing.
    for (const char* key : {"lastKnownIp", "protocolVersion", "emergencyModeActive", "pairedAt",
                            "lastCommandAt", "lastSsePingAt"})
        json.erase(key);
    return json;
}

} // namespace venquil_hub_server_routes_detail

using namespace venquil_hub_server_routes_detail;

// Routes marked open also answer callers without a pairing; the others leave the access argument
// out and get the router's default. Each lambda is no coroutine itself: it moves the request into
// the handler's by-value parameter, which lives in the coroutine frame and so survives every
// co_await there.
void VenquilHubServer::registerServerRoutesHead(LanHttpRouter& router) {
    router.add(
        "GET", "/hub/v1/health", [this](LanHttpRequest r) { return health(std::move(r)); },
        LanHttpAccess::open);
    router.add("GET", "/hub/v1/events", [this](LanHttpRequest r) { return events(std::move(r)); });
    router.add("POST", "/hub/v1/session/login",
               [this](LanHttpRequest r) { return sessionLogin(std::move(r)); });
    router.add("POST", "/hub/v1/session/logout",
               [this](LanHttpRequest r) { return sessionLogout(std::move(r)); });
}

// A placeholder such as <deviceId> in a path is what the handler reads back with request.param(),
// so both names must stay equal. The open pairing handlers cannot count on request.caller being
// filled.
void VenquilHubServer::registerServerRoutesTail(LanHttpRouter& router) {
    const auto open = LanHttpAccess::open;
    router.add(
        "GET", "/hub/v1/discover", [this](LanHttpRequest r) { return discover(std::move(r)); }, open);
    router.add("GET", "/hub/v1/location/context",
               [this](LanHttpRequest r) { return locationContext(std::move(r)); });
    router.add(
        "GET", "/hub/v1/pairing", [this](LanHttpRequest r) { return pairingStatus(std::move(r)); }, open);
    // Refreshing the code needs a paired device and a manager proven by PIN.
    router.add("POST", "/hub/v1/pairing/refresh",
               [this](LanHttpRequest r) { return pairingRefresh(std::move(r)); });
    router.add(
        "POST", "/hub/v1/pairing/validate",
        [this](LanHttpRequest r) { return pairingValidate(std::move(r)); }, open);
    router.add(
        "POST", "/hub/v1/pairing/auto", [this](LanHttpRequest r) { return pairingAuto(std::move(r)); }, open);
    router.add("GET", "/hub/v1/devices", [this](LanHttpRequest r) { return listDevices(std::move(r)); });
    router.add("POST", "/hub/v1/devices/<deviceId>/disconnect",
               [this](LanHttpRequest r) { return disconnectDevice(std::move(r)); });
    router.add("POST", "/hub/v1/devices/<deviceId>/mark-defective",
               [this](LanHttpRequest r) { return markDeviceDefective(std::move(r)); });
    router.add("POST", "/hub/v1/devices/<deviceId>/remove",
               [this](LanHttpRequest r) { return removeDevice(std::move(r)); });
    router.add("GET", "/hub/v1/masterdata/changes",
               [this](LanHttpRequest r) { return masterdataChanges(std::move(r)); });
}

// Doubles as the heartbeat of a paired device: the call marks it online and takes over its name
// and drawer mode. An unpaired caller changes nothing about any device and gets no label back.
QCoro::Task<LanHttpResponse> VenquilHubServer::health(LanHttpRequest request) {
    const QString caller = request.caller; // only a paired caller gets device details
    std::optional<QString> name;
    // A header that is malformed, not UTF-8 or blank leaves the name empty, and the store then
    // keeps the name it has.
    if (!caller.isEmpty() && request.hasHeader(QStringLiteral("x-device-name")))
        name = schoon(decodePercentHeader(request.header(QStringLiteral("x-device-name"))));
    // Whether the register counts its drawer at its Z, for the main register's settings; an older
    // register sends none and stays unknown.
    std::optional<QString> kasbeheer;
    // Unlike the name, a header that is present but blank is still passed on, as an empty text; an
    // absent one is skipped.
    if (!caller.isEmpty() && request.hasHeader(QStringLiteral("x-kasbeheer-modus")))
        kasbeheer = request.header(QStringLiteral("x-kasbeheer-modus")).trimmed();
    // One moment serves the online mark, the clean-up, the device count and the answer's
    // serverTime, so they cannot disagree within one request.
    const QDateTime at = now();
    struct Facts {
        int connected = 0;
        std::optional<QString> label;
        std::optional<bool> bestelwijze;
        std::optional<QString> bestelwijzen;
    };
    // Everything goes in one store job, and the order inside matters: the caller is marked online
    // and stale state is cleared before the count, and the new name is stored before the label is
    // read back. The captures are copies, as the job runs apart from this coroutine.
    auto checking = _context.withStore([caller, name, kasbeheer, at](HubStateStore& store) {
        if (!caller.isEmpty()) {
            store.markDeviceOnline(caller, at);
            if (name)
                store.werkKassanaamBij(caller, *name);
            if (kasbeheer)
                store.noteKasbeheerModus(caller, *kasbeheer);
        }
        // Expired locks and stale state are cleared on every health call, also one from an
        // unpaired caller.
        store.purgeExpiredLocks(at);
        store.cleanupStaleRuntimeState(at);
        Facts facts;
        facts.connected = store.connectedDeviceCount(at);
        if (!caller.isEmpty())
            facts.label = store.kassanaamVan(caller);
        // These two store callbacks may be unset. The fact then stays empty and its key is left
        // out of the answer, so a caller can tell "not known" from false.
        if (store.bestelwijzeVoorExtraKassas)
            facts.bestelwijze = store.bestelwijzeVoorExtraKassas();
        if (store.bestelwijzenLijst)
            facts.bestelwijzen = store.bestelwijzenLijst();
        return facts;
    });
    const Facts facts = co_await guard(this, checking);
    const HubServerIdentity& id = _context.identity();
    Json answer = Json::object();
    answer["status"] = "ok";
    answer["protocol"] = Json{{"version", kProtocolVersion},
                              {"minCompatibleVersion", kProtocolVersion},
                              {"capabilities", Json::array({"locks", "sse", "session"})}};
    answer["tenantId"] = id.tenantId;
    answer["locationId"] = id.locationId;
    answer["hubDeviceId"] = id.hubDeviceId;
    answer["hubInstanceId"] = id.hubInstanceId;
    answer["connectedDevices"] = facts.connected;
    answer["serverTime"] = jsonUtcTime(at);
    if (facts.label)
        answer["deviceLabel"] = *facts.label;
    if (facts.bestelwijze)
        answer["bestelwijze"] = *facts.bestelwijze;
    if (facts.bestelwijzen)
        answer["bestelwijzen"] = *facts.bestelwijzen;
    co_return LanHttpResponse::json(200, answer);
}

// Mixes two sources: the ids come from the server's identity, while the labels, base address and
// instance id are what the store presents. It needs no pairing, so it reads nothing of the
// request.
QCoro::Task<LanHttpResponse> VenquilHubServer::discover(LanHttpRequest) {
    struct Presented {
        QString deviceLabel, locationLabel, baseUrl, instanceId;
    };
    // The labels are plain members of the store, so they are read inside a store job and copied
    // out; the rest of the handler works on the copies.
    auto reading = _context.withStore([](HubStateStore& store) {
        return Presented{store.hubDeviceLabel, store.locationLabel, store.publicBaseUrl, store.hubInstanceId};
    });
    const Presented presented = co_await guard(this, reading);
    const HubServerIdentity& id = _context.identity();
    const HubServerHooks& hooks = _context.hooks();
    // An unset hook and a blank name both end as none. The location then falls back to the store's
    // label, while the tenant name has no fallback and its key is left out.
    const std::optional<QString> locationName =
        hooks.locationDisplayName ? schoon(hooks.locationDisplayName()) : std::nullopt;
    const std::optional<QString> tenantName =
        hooks.tenantDisplayName ? schoon(hooks.tenantDisplayName()) : std::nullopt;
    Json answer = Json::object();
    answer["service"] = "venquil-hub";
    answer["hubDeviceId"] = id.hubDeviceId;
    answer["tenantId"] = id.tenantId;
    answer["locationId"] = id.locationId;
    answer["deviceDisplayName"] = presented.deviceLabel;
    answer["locationDisplayName"] = locationName.value_or(presented.locationLabel);
    answer["protocolVersion"] = kProtocolVersion;
    answer["baseUrl"] = presented.baseUrl;
    answer["hubInstanceId"] = presented.instanceId;
    answer["pairingRequired"] = false;
    if (tenantName)
        answer["tenantDisplayName"] = *tenantName;
    co_return LanHttpResponse::json(200, answer);
}

// Here the location name falls back to the identity's label, not to the store's as in discover, so
// this route needs no store job at all.
QCoro::Task<LanHttpResponse> VenquilHubServer::locationContext(LanHttpRequest) {
    const QPointer<VenquilHubServer> self(this);
    // A copy, because it is used again after the wait for the print routing, when the server may
    // be gone.
    const HubServerIdentity id = _context.identity();
    const HubServerHooks& hooks = _context.hooks();
    const std::optional<QString> locationName =
        hooks.locationDisplayName ? schoon(hooks.locationDisplayName()) : std::nullopt;
    std::optional<Json> printRouting;
    // The provider is copied into this frame, so the callable stays alive until its task has ended
    // even if the hook is replaced meanwhile.
    if (auto provider = hooks.printRoutingProvider) {
        auto providing = asOutcome([&provider] { return provider(); });
        // The outcome holds either the value or the error, so a failing provider costs the answer
        // its print routing and not the whole location context.
        TaskOutcome<Json> routing = co_await guard(this, providing);
        if (!self)
            co_return LanHttpResponse::plain(503, "Service Unavailable");
        // Three cases: an object is taken over, a value of another kind is dropped without a log
        // line, and a failure is logged. In the last two the context goes out without routing.
        if (routing && routing->is_object())
            printRouting = std::move(routing).value();
        else if (!routing)
            writeLog(QStringLiteral("[hub] printroutering niet beschikbaar: %1").arg(routing.errorMessage()));
    }
    HubLocationContext context;
    context.tenantId = id.tenantId;
    context.locationId = id.locationId;
    context.locationDisplayName = locationName.value_or(id.locationLabel);
    context.hubDeviceId = id.hubDeviceId;
    context.protocolVersion = QString::fromLatin1(kProtocolVersion);
    context.serverTime = now();
    context.printRouting = printRouting;
    co_return LanHttpResponse::json(200, context.toJson());
}

QCoro::Task<LanHttpResponse> VenquilHubServer::pairingStatus(LanHttpRequest request) {
    // A register that joins needs only the code from the main register's screen. An unpaired caller gets
    // an answer that stays the same whatever the offer does, so polling it cannot tell a guesser the
    // moment a new code appears.
    if (request.caller.isEmpty())
        co_return LanHttpResponse::json(200, Json::object());
    const QDateTime at = now();
    // The offer is asked for at a given moment, so the store can judge whether it still holds;
    // without one a paired caller gets "active": false and no other field.
    auto reading = _context.withStore([at](HubStateStore& store) { return store.currentPairingOffer(at); });
    const std::optional<HubPairingOffer> offer = co_await guard(this, reading);
    if (!offer)
        co_return LanHttpResponse::json(200, Json{{"active", false}});
    Json answer = Json{{"active", true}};
    // Held in a variable of its own because items() only refers to the object: looping over the
    // items() of a temporary would read a destroyed value.
    const Json offered = offer->toJson();
    // The code is shown on the main register's own screen only; no caller gets it, paired or not.
    for (const auto& [key, value] : offered.items()) {
        if (key != "code")
            answer[key] = value;
    }
    co_return LanHttpResponse::json(200, answer);
}

// The manager check comes before the store is touched, so a refused call leaves the code on the
// main register's screen as it was. The same gate opens disconnect, mark-defective and remove.
QCoro::Task<LanHttpResponse> VenquilHubServer::pairingRefresh(LanHttpRequest request) {
    const Json body = readHubJsonBody(request);
    auto gating = refuseUnlessManager(request, body, false);
    const std::optional<LanHttpResponse> refused = co_await guard(this, gating);
    if (refused)
        co_return *refused;
    const QString hubDeviceId = _context.identity().hubDeviceId;
    const QDateTime at = now();
    auto refreshing = _context.withStore(
        [hubDeviceId, at](HubStateStore& store) { return store.refreshPairingCode(hubDeviceId, at); });
    const HubPairingOffer offer = co_await guard(this, refreshing);
    // The new code is shown on the main register's screen only; no network answer carries it.
    Json answer = offer.toJson();
    // toJson() includes the code, so it must be taken out before the answer is built.
    answer.erase("code");
    co_return LanHttpResponse::json(200, answer);
}

// Validates the code in the store, then leaves the number, the event and the answer to
// finishPairing, also for a refusal. Only a missing code or device id is answered here, with a
// 400.
QCoro::Task<LanHttpResponse> VenquilHubServer::pairingValidate(LanHttpRequest request) {
    const Json body = readHubJsonBody(request);
    const QString code = textOr(body, "code", QString());
    // A joining device has no proven identity yet, so its id comes from the body or else from the
    // plain header. It is a claim; whether the caller is that device is settled separately by
    // "proven" below.
    const QString deviceId = textOr(body, "sourceDeviceId", request.header(QStringLiteral("x-device-id")));
    const QString displayName = textOr(body, "deviceDisplayName", QStringLiteral("Extra kassa"));
    if (code.isEmpty() || deviceId.isEmpty())
        co_return LanHttpResponse::text(400, "code and sourceDeviceId required");
    const std::optional<QString> ip = clientIp(request);
    // A paired device pairing again proves itself by signing the request (its secret then rotates).
    const bool proven = !request.caller.isEmpty() && request.caller == deviceId;
    // "proven" travels along so that the store can tell a known device pairing again from another
    // caller using its id. A new device arrives with false, as its request carries no caller.
    auto validating = _context.withStore([code, displayName, ip, deviceId, proven](HubStateStore& store) {
        return store.validatePairingCode(code, displayName, ip, deviceId, proven);
    });
    HubPairingValidationResult result = co_await guard(this, validating);
    auto finishing = finishPairing(std::move(result), deviceId, displayName, false);
    co_return co_await finishing;
}

// Pairing without a code. It differs from pairingValidate in the store call, in asking no code,
// and in the "method": "auto" that the last argument of finishPairing adds to the event.
QCoro::Task<LanHttpResponse> VenquilHubServer::pairingAuto(LanHttpRequest request) {
    const Json body = readHubJsonBody(request);
    const QString deviceId = textOr(body, "sourceDeviceId", request.header(QStringLiteral("x-device-id")));
    const QString displayName = textOr(body, "deviceDisplayName", QStringLiteral("Extra kassa"));
    if (deviceId.isEmpty())
        co_return LanHttpResponse::text(400, "sourceDeviceId required");
    const std::optional<QString> ip = clientIp(request);
    // Both sides must be filled and equal: an unpaired caller is empty and gives false, and so
    // does a paired device that names another device's id.
    const bool proven = !request.caller.isEmpty() && request.caller == deviceId;
    auto registering = _context.withStore([displayName, ip, deviceId, proven](HubStateStore& store) {
        return store.registerDeviceWithoutCode(displayName, ip, deviceId, proven);
    });
    HubPairingValidationResult result = co_await guard(this, registering);
    auto finishing = finishPairing(std::move(result), deviceId, displayName, true);
    co_return co_await finishing;
}

// Runs in a fixed order: the number is fetched first because both the event and the answer carry
// it, then the event is stored, then the answer is built. The parameters are taken by value
// because they must outlive the waits.
QCoro::Task<LanHttpResponse> VenquilHubServer::finishPairing(HubPairingValidationResult result,
                                                             QString deviceId, QString displayName,
                                                             bool automatic) {
    const QPointer<VenquilHubServer> self(this);
    // A refused pairing asks for no register number and announces nothing; it goes straight to the
    // answer with its failure code.
    if (result.granted) {
        auto asking = askRegisterNumber(deviceId, displayName);
        // Replaces whatever number the result held, also with none when there is no assigner or it
        // failed. The pairing itself stands either way.
        result.slotNumber = co_await guard(this, asking);
        if (!self)
            co_return LanHttpResponse::plain(503, "Service Unavailable");
        Json payload = Json{{"deviceId", deviceId}, {"displayName", displayName}};
        if (automatic)
            payload["method"] = "auto";
        if (result.slotNumber)
            payload["slotNumber"] = *result.slotNumber;
        const HubEventEnvelope paired = hubEvent(newHubUuid(), _context.identity().hubDeviceId,
                                                 QStringLiteral("device.paired"), now(), std::move(payload));
        // Goes through the store, whose broadcast reaches the open streams. It is waited for, so
        // the event has been handed to the store before the pairing device gets its answer.
        auto announcing =
            _context.withStore([paired](HubStateStore& store) { store.broadcastEvent(paired); });
        co_await guard(this, announcing);
    }
    Json answer = Json{{"granted", result.granted}};
    if (result.slotNumber)
        answer["slotNumber"] = *result.slotNumber;
    // Empty fields are left out instead of sent as empty texts, so a client has to treat each of
    // these keys as optional.
    if (!result.hubEndpoint.isEmpty())
        answer["hubEndpoint"] = result.hubEndpoint;
    if (!result.protocolVersion.isEmpty())
        answer["protocolVersion"] = result.protocolVersion;
    if (!result.failureCode.isEmpty())
        answer["failureCode"] = result.failureCode;
    if (!result.failureMessage.isEmpty())
        answer["failureMessage"] = result.failureMessage;
    // Handed out once; later requests are signed with a key derived from it.
    if (result.deviceSecret)
        answer["deviceSecret"] = *result.deviceSecret;
    // Of all refusals this one alone changes the status, to 409. Another refusal, such as a code
    // that was not accepted, is a 200 with "granted": false, so a client must read the body and
    // not just the status.
    const bool alreadyPaired = result.failureCode == QLatin1String(hub_pairing_refusals::kAlreadyPaired);
    co_return LanHttpResponse::json(alreadyPaired ? 409 : 200, answer);
}

// No assigner and a failing assigner both give none, and only the failure is logged. Callers
// therefore go on without a number and need no error handling of their own.
QCoro::Task<std::optional<int>> VenquilHubServer::askRegisterNumber(QString deviceId, QString label) {
    // A copy in this frame: it has to outlive the assigner's task, which may still be running when
    // the hook is changed.
    auto assigner = _context.hooks().kassanummerToewijzer;
    if (!assigner)
        co_return std::nullopt;
    // The lambda refers to the assigner, id and label by reference, which holds because all three
    // live in this coroutine's frame until the wait below is over.
    auto asking = asOutcome([&] { return assigner(deviceId, label); });
    const TaskOutcome<std::optional<int>> number = co_await guard(this, asking);
    if (!number) {
        writeLog(QStringLiteral("[hub] kassanummer voor %1 niet gekregen: %2")
                     .arg(deviceId, number.errorMessage()));
        co_return std::nullopt;
    }
    co_return number.value();
}

QCoro::Task<std::optional<LanHttpResponse>>
VenquilHubServer::refuseUnlessManager(LanHttpRequest request, Json body, bool needsConfirmation) {
    // The fields are checked first, so a body that cannot be judged gets its 400 without any PIN
    // work.
    if (std::optional<LanHttpResponse> missing = hubManagerFieldsMissing(body, needsConfirmation))
        co_return missing;
    const QPointer<VenquilHubServer> self(this);
    // The log callback may be called while the proof is still running, so it holds a QPointer,
    // which turns null with the server, and not a bare "this".
    auto proving = proveHubManager(_context, request, body, now(), [self](const QString& line) {
        if (self)
            self->writeLog(line);
    });
    const HubPinCheck check = co_await guard(this, proving);
    if (!self)
        co_return LanHttpResponse::plain(503, "Service Unavailable");
    // Only a proven PIN lets the action go on. Every other verdict ends in the same refusal, so
    // the caller cannot tell from the answer what was wrong.
    if (check.verdict == HubPinVerdict::proven)
        co_return std::nullopt;
    co_return hubManagerRefused();
}

QCoro::Task<LanHttpResponse> VenquilHubServer::listDevices(LanHttpRequest request) {
    const QDateTime at = now();
    const QString caller = request.caller;
    // The list is turned into JSON inside the store job, where the records are read. The caller is
    // compared per device: it gets its own record in full and the others in the reduced form.
    auto listing = _context.withStore([at, caller](HubStateStore& store) {
        // Starts as an array so that a hub without devices answers [] and not null.
        Json devices = Json::array();
        for (const HubRegisteredDevice& device : store.listRegisteredDevices(at))
            devices.push_back(device.deviceId == caller ? device.toJson() : deviceSeenByOthers(device));
        return devices;
    });
    const Json devices = co_await guard(this, listing);
    co_return LanHttpResponse::json(200, Json{{"devices", devices}});
}

QCoro::Task<LanHttpResponse> VenquilHubServer::disconnectDevice(LanHttpRequest request) {
    const Json body = readHubJsonBody(request);
    auto gating = refuseUnlessManager(request, body, false);
    const std::optional<LanHttpResponse> refused = co_await guard(this, gating);
    if (refused)
        co_return *refused;
    const QString deviceId = request.param(QStringLiteral("deviceId"));
    // The result of the store decides the answer's flag, not its status: a device that was not
    // disconnected still gives a 200, with "disconnected": false.
    auto disconnecting =
        _context.withStore([deviceId](HubStateStore& store) { return store.disconnectDevice(deviceId); });
    const bool disconnected = co_await guard(this, disconnecting);
    co_return LanHttpResponse::json(200, Json{{"disconnected", disconnected}});
}

// The third argument of the gate asks for a confirmation in the body as well, as removeDevice
// does; disconnecting and refreshing the code go without.
QCoro::Task<LanHttpResponse> VenquilHubServer::markDeviceDefective(LanHttpRequest request) {
    const Json body = readHubJsonBody(request);
    auto gating = refuseUnlessManager(request, body, true);
    const std::optional<LanHttpResponse> refused = co_await guard(this, gating);
    if (refused)
        co_return *refused;
    // Taking the value without a test relies on the gate above, which answers a body with missing
    // manager fields itself. Moving this line ahead of the gate would dereference an empty
    // optional.
    const QString managerUserId = *hubOptionalText(body, "managerUserId");
    // A client that sends its own command id can recognise the command by it; without one each
    // call counts under a new id.
    const QString commandId = textOr(body, "commandId", newHubUuid());
    // The acting device is the caller of the request, not a field of the body, so the body cannot
    // name another one.
    const QString managerDeviceId = request.caller;
    const QString deviceId = request.param(QStringLiteral("deviceId"));
    auto marking = _context.withStore([=](HubStateStore& store) {
        return store.markDeviceDefective(commandId, managerDeviceId, managerUserId, deviceId);
    });
    const HubManagerRecoveryResult result = co_await guard(this, marking);
    co_return LanHttpResponse::json(200, Json(result.toJson()));
}

QCoro::Task<LanHttpResponse> VenquilHubServer::removeDevice(LanHttpRequest request) {
    const Json body = readHubJsonBody(request);
    auto gating = refuseUnlessManager(request, body, true);
    const std::optional<LanHttpResponse> refused = co_await guard(this, gating);
    if (refused)
        co_return *refused;
    const QString managerUserId = *hubOptionalText(body, "managerUserId");
    const QString deviceId = request.param(QStringLiteral("deviceId"));
    auto removing = _context.withStore([deviceId, managerUserId](HubStateStore& store) {
        return store.removeOfflineDevice(deviceId, managerUserId);
    });
    const bool removed = co_await guard(this, removing);
    if (removed)
        co_return LanHttpResponse::json(200, Json{{"removed", true}});
    // The store gives a plain false for both cases, so the answer has one shared reason for a
    // device that is still online and one that is not known.
    co_return LanHttpResponse::json(200, Json{{"removed", false}, {"reason", "device_online_or_unknown"}});
}

// Works in four steps: look for a session of the user on another device, check the user in the
// register database, check the PIN if that other session would end, then register. The first and
// last are separate store jobs, so the last one tests again. The server may vanish during each
// wait, hence the repeated 503.
QCoro::Task<LanHttpResponse> VenquilHubServer::sessionLogin(LanHttpRequest request) {
    const QPointer<VenquilHubServer> self(this);
    const Json body = readHubJsonBody(request);
    const QString sessionId = textOr(body, "sessionId", newHubUuid());
    const QString userId = textOr(body, "userId", QString());
    const QString deviceId = textOr(body, "sourceDeviceId", request.caller);
    const std::optional<QString> displayName = hubOptionalText(body, "displayName");
    if (userId.isEmpty() || deviceId.isEmpty())
        co_return LanHttpResponse::text(400, "userId and sourceDeviceId required");
    // Reads only. The session pointer belongs to the store and is used inside the job alone; a
    // copy of the device id is what leaves it. A session on the same device counts as none, so
    // signing in again there needs no PIN proof.
    auto peeking = _context.withStore([userId, deviceId](HubStateStore& store) -> std::optional<QString> {
        const HubLocationSession* session = store.userSessions().find(userId);
        if (session && session->deviceId != deviceId)
            return session->deviceId;
        return std::nullopt;
    });
    const std::optional<QString> elsewhere = co_await guard(this, peeking);
    if (!self)
        co_return LanHttpResponse::plain(503, "Service Unavailable");
    // A deactivated user signs in nowhere, and a user the main register does not know ends no session
    // elsewhere: both refused as a wrong proof is, and no session is ended. Signing the user out on another
    // device takes a proof of the user's PIN, when the user has one.
    auto asking = hubSignInUser(_context.registerDatabase(), userId);
    const HubSignInUser user = co_await guard(this, asking);
    if (!self)
        co_return LanHttpResponse::plain(503, "Service Unavailable");
    // A deactivated user is refused in all cases, an unknown one only when a session elsewhere
    // would end. An unknown user without such a session goes on and is registered.
    if (user == HubSignInUser::deactivated || (user == HubSignInUser::unknown && elsewhere)) {
        writeLog(QStringLiteral("[hub] aanmelding van %1 op %2 geweigerd: geen actieve gebruiker")
                     .arg(userId, deviceId));
        co_return LanHttpResponse::json(403, Json{{"error", "pin_required"}});
    }
    bool proven = false;
    const bool pinless = user == HubSignInUser::withoutPin;
    // The proof is asked only when a session elsewhere is at stake and the user has a PIN. An
    // ordinary first sign-in therefore skips the check and keeps "proven" false, which the store
    // job below takes into account.
    if (elsewhere && !pinless) {
        auto checking =
            checkHubUserPin(_context.registerDatabase(), request.caller, userId,
                            hubPinEvidenceOf(_context, request, body, userId), std::nullopt, now());
        const HubPinCheck check = co_await guard(this, checking);
        if (!self)
            co_return LanHttpResponse::plain(503, "Service Unavailable");
        proven = check.verdict == HubPinVerdict::proven;
    }
    const QString hubDeviceId = _context.identity().hubDeviceId;
    auto registering = _context.withStore([=](HubStateStore& store) -> std::optional<HubSessionLoginOutcome> {
        // A login elsewhere that came in meanwhile is not revoked without the proof either.
        const HubLocationSession* session = store.userSessions().find(userId);
        // The test and the registration share one job, so no other login can slip between them.
        // Example: the first look found nothing, so "proven" is false; register B then signs the
        // user in; this job finds B's session, returns none, and the answer is a 403.
        if (session && session->deviceId != deviceId && !proven && !pinless)
            return std::nullopt;
        HubSessionLoginOutcome outcome = store.registerSessionLogin(displayName, sessionId, deviceId, userId);
        // The revocation is broadcast in the same job as the login that caused it, with the id and
        // time the store gave it, so the event and the stored change belong together.
        if (outcome.revoke)
            store.broadcastEvent(hubEvent(outcome.revoke->eventId, hubDeviceId,
                                          QStringLiteral("user.session.revoked"), outcome.revoke->occurredAt,
                                          outcome.revoke->toJson()));
        return outcome;
    });
    const std::optional<HubSessionLoginOutcome> outcome = co_await guard(this, registering);
    if (!self)
        co_return LanHttpResponse::plain(503, "Service Unavailable");
    if (!outcome) {
        // The other device is unknown here when its login came in after the first look, so the
        // line falls back to a general wording.
        writeLog(QStringLiteral("[hub] aanmelding van %1 op %2 geweigerd: de sessie op %3 eindigt alleen met "
                                "de pincode van de gebruiker")
                     .arg(userId, deviceId, elsewhere.value_or(QStringLiteral("een andere kassa"))));
        co_return LanHttpResponse::json(403, Json{{"error", "pin_required"}});
    }
    Json answer = Json{{"granted", outcome->granted}};
    if (outcome->revokedDeviceId)
        answer["revokedDeviceId"] = *outcome->revokedDeviceId;
    co_return LanHttpResponse::json(200, answer);
}

// Signing out answers "ok" also when the user or device id is missing, in which case the store is
// not touched. A client can repeat it without handling an error.
QCoro::Task<LanHttpResponse> VenquilHubServer::sessionLogout(LanHttpRequest request) {
    const Json body = readHubJsonBody(request);
    const QString userId = textOr(body, "userId", QString());
    const QString deviceId = textOr(body, "sourceDeviceId", request.caller);
    if (!userId.isEmpty() && !deviceId.isEmpty()) {
        auto removing = _context.withStore(
            [userId, deviceId](HubStateStore& store) { store.registerSessionLogout(deviceId, userId); });
        co_await guard(this, removing);
    }
    co_return LanHttpResponse::json(200, Json{{"ok", true}});
}

// Prepares the stream in two phases: the store work happens before the answer, and the stream
// itself is attached in openStream, once the HTTP server hands it over.
QCoro::Task<LanHttpResponse> VenquilHubServer::events(LanHttpRequest request) {
    const QPointer<VenquilHubServer> self(this);
    const QString deviceId = request.caller;
    // The header must be there and the caller must be known, but the id used from here on is the
    // caller's, not the header's text.
    if (request.header(QStringLiteral("x-device-id")).trimmed().isEmpty() || deviceId.isEmpty())
        co_return LanHttpResponse::text(400, "x-device-id required");
    // The device's previous stream ends before anything is announced.
    closeStreamOf(deviceId);
    const QString hubDeviceId = _context.identity().hubDeviceId;
    const QDateTime at = now();
    const HubEventEnvelope online = hubEvent(newHubUuid(), hubDeviceId, QStringLiteral("device.online"), at,
                                             Json{{"deviceId", deviceId}});
    // A kitchen screen names the screen key it shows the relayed tickets of, or at least asks for no PIN
    // verifiers, as only a kitchen display does.
    const QString kdsScreenKey =
        request.queryValue(QStringLiteral("kdsScreenKey")).value_or(QString()).trimmed();
    // Just "0" counts, spaces aside; "pinHashes=false" or an empty value leaves the hashes on.
    const bool withoutPinHashes =
        request.queryValue(QStringLiteral("pinHashes")).value_or(QString()).trimmed() == QLatin1String("0");
    auto recording =
        _context.withStore([deviceId, at, online, kdsScreenKey, withoutPinHashes](HubStateStore& store) {
            store.recordDeviceSsePing(deviceId, at);
            // Either sign is enough: a screen that sends "pinHashes=0" without a screen key is
            // marked as a kitchen display too.
            if (!kdsScreenKey.isEmpty() || withoutPinHashes)
                store.markKitchenDisplay(deviceId);
            store.broadcastEvent(online);
        });
    co_await guard(this, recording);
    if (!self)
        co_return LanHttpResponse::plain(503, "Service Unavailable");
    LanHttpResponse response;
    response.status = 200;
    response.contentType = "text/event-stream";
    response.headers = {
        {"cache-control", "no-cache"}, {"connection", "keep-alive"}, {"x-accel-buffering", "no"}};
    // Called after this coroutine has returned, so it keeps copies and a QPointer. If the server
    // is gone by then, the stream is closed at once, as nobody would feed or end it.
    response.openStream = [self, deviceId, kdsScreenKey, withoutPinHashes](LanHttpStream* stream) {
        if (!self) {
            stream->close();
            return;
        }
        // The stream is attached before the two calls below, so the events they bring about find
        // it among the open streams.
        self->attachStream(deviceId, stream, kdsScreenKey, withoutPinHashes);
        // The register number first; the pending closeout does not wait for the assigner.
        [[maybe_unused]] auto announcing = self->announceRegisterNumber(deviceId);
        // Started and not waited for, since this callback is no coroutine. It tells the store that
        // the device now listens.
        self->_context.withStore([deviceId](HubStateStore& store) { store.notifyDeviceListening(deviceId); });
    };
    co_return response;
}

// Tells a device its register number after its stream opened. Nobody waits for this task, so
// failures are caught or end it quietly, and the device then simply gets no number event this
// time.
QCoro::Task<void> VenquilHubServer::announceRegisterNumber(QString deviceId) {
    const QPointer<VenquilHubServer> self(this);
    const QString hubDeviceId = _context.identity().hubDeviceId;
    if (deviceId.isEmpty() || deviceId == hubDeviceId)
        co_return;
    std::optional<int> number;
    // A number found earlier is reused, so a device that reconnects often does not go to the
    // assigner each time. The event is still sent, because the new stream has not seen it.
    if (auto cached = _kassanummers.find(deviceId); cached != _kassanummers.end())
        number = cached->second;
    if (!number) {
        // Tested before the name is read, so a hub without an assigner does no store work for
        // nothing.
        if (!_context.hooks().kassanummerToewijzer)
            co_return;
        auto naming = asOutcome(
            _context.withStore([deviceId](HubStateStore& store) { return store.kassanaamVan(deviceId); }));
        const TaskOutcome<std::optional<QString>> name = co_await guard(this, naming);
        if (!self || !name)
            co_return;
        auto asking = askRegisterNumber(deviceId, name.value().value_or(QStringLiteral("Extra kassa")));
        number = co_await guard(this, asking);
        if (!self || !number)
            co_return;
        // Reached only with a real number. A failed attempt is not remembered, so the next stream
        // of the device asks again.
        _kassanummers[deviceId] = *number;
    }
    // The event goes out to every stream, not just this device's, so the payload names the device
    // that the number belongs to.
    const HubEventEnvelope assigned =
        hubEvent(newHubUuid(), hubDeviceId, QStringLiteral("device.slot_assigned"), now(),
                 Json{{"deviceId", deviceId}, {"slotNumber", *number}});
    auto announcing =
        asOutcome(_context.withStore([assigned](HubStateStore& store) { store.broadcastEvent(assigned); }));
    // The outcome is dropped on purpose of order: nothing after this line touches the server, so
    // no check of "self" is needed.
    co_await announcing;
}

QCoro::Task<LanHttpResponse> VenquilHubServer::masterdataChanges(LanHttpRequest request) {
    // Starts at the beginning of 1970, which means the whole feed. A "since" that cannot be read
    // is treated like a missing one and not refused.
    QDateTime since = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    if (const std::optional<QString> text = request.queryValue(QStringLiteral("since"))) {
        const QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
        if (parsed.isValid())
            since = parsed.toUTC();
    }
    int limit = 200;
    if (const std::optional<QString> text = request.queryValue(QStringLiteral("limit"))) {
        bool ok = false;
        // Read as 64 bits and clamped before the cast, so a large number cannot wrap: 0 becomes 1
        // and 5000000000 becomes 1000. Text that is no number, or too large even for 64 bits,
        // keeps the default of 200.
        const qint64 value = text->trimmed().toLongLong(&ok);
        if (ok)
            limit = static_cast<int>(std::clamp<qint64>(value, 1, 1000));
    }
    // The compound cursor: with "afterId" the rows at exactly "since" whose id sorts after it come too.
    const std::optional<QString> afterId = request.queryValue(QStringLiteral("afterId"));
    const QString tenantId = _context.identity().tenantId;
    const bool withhold = withholdsPinHashes(request);
    // The verifiers being derived ahead are waited for, not derived a second time here.
    if (!withhold) {
        // Waited for only when hashes will be sent; a device that gets none is not held up by the
        // deriving.
        auto settling = _pinDeriver->settled();
        co_await guard(this, settling);
    }
    // Read and written into text on the long reads' reader (HubMasterdataReads), never on the register's
    // worker or the event loop.
    HubMasterdataAsk ask;
    // Holds every choice of the request that changes the rows or their content, apart from the
    // limit, which is set below. The "+" tells an empty "afterId" from a missing one, and the last
    // digit keeps answers with PIN hashes apart from those without: "changes|<since>|+a7|1" is row
    // a7 onwards, hashes withheld.
    ask.family = QStringLiteral("changes|%1|%2|%3")
                     .arg(jsonUtcTime(since), afterId ? QStringLiteral("+") + *afterId : QString())
                     .arg(withhold ? 1 : 0);
    ask.limit = limit;
    ask.cut = hubChangesCut;
    ask.feed = true;
    // Runs later and on another thread, so it captures copies and uses no member of the server.
    ask.read = [tenantId, since, afterId, limit, withhold](AppDatabase& reader,
                                                           const std::function<bool()>& stop) {
        // One transaction around the rows, the epoch and the PIN verifiers makes them one
        // consistent view; read separately, a change in between could pair rows with the epoch of
        // another state.
        return reader.connection().transaction([&] {
            HubReadPage page;
            std::vector<schema::MasterdataChangelogData> rows =
                MasterdataChangelogRepository(reader).listFeedPage(tenantId, since, afterId, limit);
            const std::optional<QString> epoch = MasterdataEpoch::current(reader);
            // PINs leave only as hashes, and only to devices that sign operators in.
            if (withhold)
                withholdUserPinsInRows(rows);
            else
                page.missingPins = shareKnownUserPinsInRows(reader, rows);
            // Such a page carries the missing PINs and no body, cursor or epoch, so it is not an
            // answer yet.
            if (!page.missingPins.empty())
                return page;
            // A new epoch after every restore: the extra registers then follow the whole feed.
            if (epoch)
                page.tail["epoch"] = *epoch;
            // The cursor goes into a copy: page.tail keeps just the epoch, while this body gets
            // the cursor that fits its own last row.
            Json tail = page.tail;
            // The cursor is the time and id of the last row. If rows a, b and c share one time and
            // the page ends at b, the next request with that time and "afterId" b starts at c. An
            // empty page gives no cursor, so the client stays where it was.
            if (!rows.empty())
                tail["cursor"] =
                    Json{{"since", jsonUtcTime(rows.back().changedAt)}, {"afterId", rows.back().id}};
            page.body = hubMasterdataEventsAnswer(rows, tenantId, tail, stop, &page.marks);
            return page;
        });
    };
    const QPointer<VenquilHubServer> self(this);
    // The callback reports how many PIN verifiers were derived for this request; it can come after
    // the server is gone, so it goes through the QPointer.
    auto serving = serveHubMasterdataRead(_context.masterdataReads(), _context.registerDatabaseLink(),
                                          _context.lifetime(), request, std::move(ask), [self](int count) {
                                              if (self)
                                                  self->noteSharedPinsDerivedOnRequest(count);
                                          });
    const LanHttpResponse answer = co_await guard(this, serving);
    co_return answer;
}

} // namespace venquil
