/*
 * Talks to the main register over HTTP with JSON bodies and turns its answers into records, lists
 * or plain yes and no. Requests pass through send, which calls sendOnce and repeats it once when
 * the register finds the signature's time stale; the clock difference learned there is kept for
 * later requests. Some methods let transport and protocol errors reach the caller, others go
 * through trySend or an outcome and return none, false or an empty list, so the failure form has
 * to be checked per method. Actions confirmed with a PIN first fetch a challenge and add a proof
 * to the body, then post to the very path the proof was made for. After close, new requests are
 * refused.
 */
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/once_per_change_log.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_pin_proof.h"
#include "core/hub/hub_request_signature.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/settings/pin_hash.h"
#include "platform/secure_key_store.h"
#include "services/network/http/capped_reply.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>

namespace venquil {

namespace venquil_hub_http_client_detail {

struct ReplyLater {
    // Deletes a reply through the event loop. A coroutine can resume from within a signal of that
    // reply, where Qt does not allow a direct delete.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

void netDiag(const QString& message) {
    PilotDiag::log(QStringLiteral("net"), message);
}

// The first line of the error text, at most 200 characters.
QString summary(const QString& error) {
    QString line = error.section(QLatin1Char('\n'), 0, 0);
    return line.size() > 200 ? line.left(200) : line;
}

// Gives none for unreadable text as well as for a list, number or null at the top, so callers can
// look up keys in the result without testing its type again.
std::optional<Json> jsonObject(const QByteArray& body) {
    Json json = parsePeerJson(body);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// The objects under `key`: empty when absent, none when it is no list or holds a non-object.
std::optional<std::vector<Json>> objectsUnder(const Json& object, const char* key) {
    std::vector<Json> result;
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return result;
    // One wrong element refuses the whole list: [{}, 3] gives none, while an absent or null key
    // gives an empty list. Callers can thus tell "nothing there" from "not readable".
    if (!found->is_array())
        return std::nullopt;
    for (const Json& element : *found) {
        if (!element.is_object())
            return std::nullopt;
        result.push_back(element);
    }
    return result;
}

// An absent key and null both give none, but a value of another type throws. Callers either let
// that HubProtocolError pass on or run the reading inside outcomeOf.
std::optional<QString> textAt(const Json& json, const char* key) {
    auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw HubProtocolError(QStringLiteral("%1 is geen tekst").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}

// Strict like textAt: 1 or "true" throws instead of counting as true. isJsonTrue is the lenient
// counterpart for answers where anything but true means no.
std::optional<bool> boolAt(const Json& json, const char* key) {
    auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    if (!found->is_boolean())
        throw HubProtocolError(QStringLiteral("%1 is geen boolean").arg(QLatin1String(key)));
    return found->get<bool>();
}

std::optional<QDateTime> timeAt(const Json& json, const char* key) {
    const std::optional<QString> text = textAt(json, key);
    if (!text)
        return std::nullopt;
    // Accepts times with or without milliseconds. Text without an offset is taken by Qt as local
    // time, so toUTC can shift it; with "Z" it stays as it is.
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        throw HubProtocolError(QStringLiteral("%1 is geen ISO 8601-tijd").arg(QLatin1String(key)));
    return time.toUTC();
}

// Does not throw: absent, null, 1 and "true" all count as false. A grant or acceptance therefore
// needs a real JSON true.
bool isJsonTrue(const Json& json, const char* key) {
    auto found = json.find(key);
    return found != json.end() && found->is_boolean() && found->get<bool>();
}

std::optional<qint64> integerAt(const Json& json, const char* key) {
    auto found = json.find(key);
    // Lenient, unlike textAt: "5", 5.0 and null give none rather than an error.
    if (found == json.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

// One session with an unreadable field is skipped (logged once per change), the others kept.
std::vector<HubTableSession> tableSessionsFrom(const std::vector<Json>& elements, const QDateTime& now) {
    const std::function<std::optional<HubTableSession>(const Json&)> read =
        [&now](const Json& element) -> std::optional<HubTableSession> {
        // Missing fields get a default; a field of another type throws out of textAt and costs
        // this one session.
        HubTableSession session;
        session.tableId = textAt(element, "tableId").value_or(QString());
        session.status = textAt(element, "status").value_or(QStringLiteral("occupied"));
        session.assignedDeviceId = textAt(element, "assignedDeviceId").value_or(QString());
        session.assignedUserId = textAt(element, "assignedUserId");
        const std::optional<QString> updated = textAt(element, "updatedAt");
        const QDateTime parsed = updated ? QDateTime::fromString(*updated, Qt::ISODateWithMs) : QDateTime();
        // A text that is no time falls back on the moment of reading, so a bad updatedAt text does
        // not lose the session. A number in its place does throw.
        session.updatedAt = parsed.isValid() ? parsed.toUTC() : now;
        return session;
    };
    return readEachEntry(elements, read, QStringLiteral("[hub-client] tafelsessies:"),
                         QStringLiteral("[hub-client] tafelsessies van de hoofdkassa:"));
}

// The message is the same for each refusal built here; the code is what tells a network failure
// from a rejection.
HubPairingValidationResult pairingRefusal(const char* code) {
    return HubPairingValidationResult::refused(QString::fromLatin1(code),
                                               QStringLiteral("Hoofdkassa niet bereikbaar."));
}

// A 200 pairing answer; throws HubProtocolError for a text key of another type.
HubPairingValidationResult pairingFrom(const Json& json) {
    HubPairingValidationResult result;
    // Absent or non-boolean counts as not granted, so an answer that leaves the key out cannot
    // pair the device.
    result.granted = isJsonTrue(json, "granted");
    result.hubEndpoint = textAt(json, "hubEndpoint").value_or(QString());
    result.protocolVersion = textAt(json, "protocolVersion").value_or(QString());
    result.failureCode = textAt(json, "failureCode").value_or(QString());
    result.failureMessage = textAt(json, "failureMessage").value_or(QString());
    if (const std::optional<qint64> slot = integerAt(json, "slotNumber"))
        result.slotNumber = static_cast<int>(*slot);
    // Leaves here inside the result; pairing takes it out again before the caller sees the result.
    result.deviceSecret = textAt(json, "deviceSecret");
    return result;
}

qint64 elapsedMs(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1000 / 1000;
}

// An id as one path segment: "/", "?", "#" and "%" in it are encoded, so it cannot change the route.
QString pathSegment(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// A query value that comes from outside ("+", "&", "#", "=" in a gift-card code or customer id) goes out
// percent-encoded, so it reaches the main register as the same text.
void addEncodedQueryItem(QUrlQuery& query, const QString& key, const QString& value) {
    query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

// The body shared by forced release and takeover, which differ in their path alone. It is complete
// before withPinProof gets it, and the device named in it is this client's own.
Json managerLockBody(const QString& resourceType, const QString& resourceId, const QString& managerUserId,
                     const QString& commandId, const QString& managerDeviceId) {
    Json body = Json::object();
    body["resourceType"] = resourceType;
    body["resourceId"] = resourceId;
    body["managerUserId"] = managerUserId;
    body["commandId"] = commandId;
    body["managerDeviceId"] = managerDeviceId;
    body["confirmed"] = true;
    return body;
}

} // namespace venquil_hub_http_client_detail

namespace vhc = venquil_hub_http_client_detail;

std::optional<QString> HubDeviceSecretStore::read() const {
    // A store that fails to read looks the same as one without a secret: the caller gets none in
    // both cases.
    auto reading = outcomeOf([this] { return _store.read(key()); });
    if (!reading)
        return std::nullopt;
    return reading.value();
}

void HubDeviceSecretStore::write(const QString& secret) {
    // Errors pass to the caller, unlike in read, because a secret that was not kept must not look
    // stored.
    _store.write(key(), secret);
}

QString HubDeviceSecretStore::key() {
    // Reading and writing share this name. With another text, a secret stored earlier would no
    // longer be found.
    return QStringLiteral("hub_device_secret");
}

QString snapshotPushResultaatText(SnapshotPushResultaat value) {
    switch (value) {
    case SnapshotPushResultaat::aangenomen:
        return QStringLiteral("SnapshotPushResultaat.aangenomen");
    case SnapshotPushResultaat::overgenomenDoorAnder:
        return QStringLiteral("SnapshotPushResultaat.overgenomenDoorAnder");
    case SnapshotPushResultaat::mislukt:
        // Leaves the switch for the return below, which also catches a value outside the enum.
        // Having no default label lets the compiler warn when a new enumerator is not handled.
        break;
    }
    return QStringLiteral("SnapshotPushResultaat.mislukt");
}

// Takes user name and password out of an address before it is logged. A parsed address has its
// user info cleared; text in which QUrl finds none is cut by hand.
QString hubEndpointForLog(const QString& url) {
    QUrl parsed(url);
    if (!parsed.isValid() || parsed.userInfo().isEmpty()) {
        const qsizetype at = url.indexOf(QLatin1Char('@'));
        const qsizetype scheme = url.indexOf(QStringLiteral("://"));
        if (at < 0)
            return url;
        // Keeps the scheme and drops what stands up to the "@". For a:b@kassa there is no "://",
        // so just kassa remains.
        return (scheme >= 0 && scheme < at ? url.left(scheme + 3) : QString()) + url.mid(at + 1);
    }
    parsed.setUserInfo(QString());
    return parsed.toString();
}

std::optional<QByteArray> hubDeviceNameHeader(const std::optional<QString>& name) {
    if (!name)
        return std::nullopt;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Header values are limited to plain characters, so the name goes percent-encoded as UTF-8:
    // "Kassa één" becomes Kassa%20%C3%A9%C3%A9n. The listed characters stay as they are. A blank
    // name has already given none, so no empty header is sent.
    return QUrl::toPercentEncoding(trimmed, "!~*'()");
}

VenquilHubHttpClient::VenquilHubHttpClient(QString baseUrl, QString deviceId, QString locationId,
                                           QString tenantId, Options options)
    : _baseUrl(std::move(baseUrl)), _deviceId(std::move(deviceId)), _locationId(std::move(locationId)),
      _tenantId(std::move(tenantId)), _options(std::move(options)),
      _network(std::make_unique<QNetworkAccessManager>()) {
    // Requests go straight to the register on the local network, whatever proxy the system has
    // set.
    _network->setProxy(QNetworkProxy::NoProxy);
    // A redirect comes back as an answer with its 3xx status. Following it would send a request
    // whose signature was made for another target.
    _network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

VenquilHubHttpClient::~VenquilHubHttpClient() {
    close();
}

// Aborts the replies still under way, which ends the waits on them, and lets sendOnce refuse later
// requests. The network object itself stays, so a second call, such as the one from the
// destructor, finds it in place.
void VenquilHubHttpClient::close() {
    if (!_network)
        return;
    for (QNetworkReply* reply : _network->findChildren<QNetworkReply*>())
        reply->abort();
    _closed = true;
}

// An override replaces the time limit of every route that asks here, the short and the long ones
// alike.
std::chrono::milliseconds VenquilHubHttpClient::timeoutFor(std::chrono::milliseconds own) const {
    return _options.timeoutOverride.value_or(own);
}

Json VenquilHubHttpClient::sourceBody() const {
    return Json{{"sourceDeviceId", _deviceId}};
}

// Sends a request and repeats it at most once, when the register rejects the signature for its
// time. The arguments are copied into the first call, so they are still whole for the second.
QCoro::Task<HubHttpAnswer> VenquilHubHttpClient::send(QByteArray method, QString path, QByteArray body,
                                                      std::chrono::milliseconds timeout, QUrlQuery query) {
    auto sending = sendOnce(method, path, body, timeout, query);
    HubHttpAnswer answer = co_await guard(_lifetime, sending);
    // The cheap text search keeps an ordinary 403 from being parsed. Such an answer goes back to
    // the caller unchanged.
    if (answer.status != 403 || !answer.body.contains("signature_stale"))
        co_return answer;
    const std::optional<Json> json = vhc::jsonObject(answer.body);
    // Without a serverTime there is nothing to correct with, so the 403 stands. A serverTime that
    // is no ISO time throws out of timeAt and so out of send.
    const std::optional<QDateTime> hubTime = json ? vhc::timeAt(*json, "serverTime") : std::nullopt;
    if (!hubTime)
        co_return answer;
    // Positive when the register is ahead: 12:00:00 here and 12:00:05 there gives 5000, which
    // sendOnce adds to the local time when it signs.
    const qint64 offset = QDateTime::currentDateTimeUtc().msecsTo(*hubTime);
    vhc::netDiag(
        QStringLiteral("klok wijkt %1 ms af van de hoofdkassa; verzoek opnieuw met haar tijd").arg(offset));
    // Kept in the client, so later requests are signed with the corrected time at once instead of
    // each failing first.
    _clockOffsetMs = offset;
    auto again = sendOnce(method, path, body, timeout, query);
    // Returned as it comes, even if it is stale again, so two clocks that keep disagreeing cannot
    // cause an endless loop.
    co_return co_await again;
}

// Performs one exchange. It throws HubTransportError when no complete answer came: closed client,
// bad address, timeout, too large an answer or no HTTP status. A 4xx or 5xx is an answer like any
// other, and the caller judges it.
QCoro::Task<HubHttpAnswer> VenquilHubHttpClient::sendOnce(QByteArray methodArgument, QString pathArgument,
                                                          QByteArray bodyArgument,
                                                          std::chrono::milliseconds timeout,
                                                          QUrlQuery queryArgument) {
    const QByteArray method = methodArgument;
    const QString path = pathArgument;
    const QByteArray body = bodyArgument;
    const QUrlQuery query = queryArgument;
    if (_closed)
        throw HubTransportError(QStringLiteral("verbinding gesloten"));
    QUrl url(_baseUrl + path);
    if (!query.isEmpty())
        url.setQuery(query);
    // Other schemes are refused before anything is sent. The address in the error goes through
    // hubEndpointForLog, since error texts end up in the log.
    if (!url.isValid() || url.scheme() != QStringLiteral("http"))
        throw HubTransportError(QStringLiteral("ongeldig adres %1").arg(hubEndpointForLog(_baseUrl)));
    QNetworkRequest request(url);
    request.setRawHeader("content-type", "application/json");
    request.setRawHeader("x-device-id", _deviceId.toUtf8());
    request.setRawHeader("x-tenant-id", _tenantId.toUtf8());
    request.setRawHeader("x-location-id", _locationId.toUtf8());
    // The name is asked for at each request, so a change shows up without building a new client. A
    // missing or blank name leaves the header out.
    if (_options.kassaNaam)
        if (const std::optional<QByteArray> name = hubDeviceNameHeader(_options.kassaNaam()))
            request.setRawHeader("x-device-name", *name);
    // Also asked for at each request; without a mode or with an empty one the header is left out.
    if (_options.kasbeheerModus)
        if (const std::optional<QString> mode = _options.kasbeheerModus(); mode && !mode->isEmpty())
            request.setRawHeader("x-kasbeheer-modus", mode->toLatin1());
    // Signed with the key of the device secret; the secret itself never goes on the wire. The target is
    // the request line's as the network layer writes it.
    if (_options.deviceSecret)
        if (const std::optional<QString> secret = _options.deviceSecret(); secret && !secret->isEmpty()) {
            QUrl line = url;
            // Leaves path and query, for example /hub/v1/sales?limit=200. The register checks the
            // signature against the target it received, so any difference in encoding here would
            // make it fail.
            QUrl::FormattingOptions format = QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                                             QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority;
            // A request line cannot have an empty path; "/" is sent instead and must be signed
            // that way.
            if (line.path().isEmpty())
                line.setPath(QStringLiteral("/"));
            else
                format |= QUrl::NormalizePathSegments;
            // The signature takes in the method, target and body, so these must not change after
            // this point. The time is the local one plus the difference that send learned.
            for (const auto& [name, value] :
                 hubSignedHeaders(_deviceId, hubSigningKeyOfSecret(*secret), method, line.toEncoded(format),
                                  body, QDateTime::currentDateTimeUtc().addMSecs(_clockOffsetMs)))
                request.setRawHeader(name, value);
        }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Keeps the exchange on HTTP/1.1, because Qt 6 may otherwise try HTTP/2.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    std::unique_ptr<QNetworkReply, vhc::ReplyLater> reply;
    // deleteResource sends no body, so a DELETE that has one goes out as a custom request, like
    // POST and PATCH.
    if (method == "GET")
        reply.reset(_network->get(request));
    else if (method == "DELETE" && body.isEmpty())
        reply.reset(_network->deleteResource(request));
    else
        reply.reset(_network->sendCustomRequest(request, method, body));

    QNetworkReply* raw = reply.get();
    // The size limit is handed to the wait itself, together with the time limit; the end record
    // says which of them was hit.
    const qint64 cap = _options.maxAnswerBytes;
    auto waiting = awaitCappedReply(raw, cap, timeout);
    const CappedReplyEnd end = co_await guard(_lifetime, waiting);
    const bool timedOut = end.timedOut;
    const bool tooLarge = end.tooLarge;
    const QString where = method + QLatin1Char(' ') + path;
    // Both cut-off cases are tested before the status: a reply that was broken off may already
    // have a status, and its partial body would pass for a full answer.
    if (timedOut)
        throw HubTransportError(
            QStringLiteral("%1: geen antwoord binnen %2 ms").arg(where).arg(timeout.count()));
    if (tooLarge)
        throw HubTransportError(QStringLiteral("%1: antwoord groter dan %2 bytes").arg(where).arg(cap));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived, for instance because the connection was
    // refused.
    if (!status.isValid())
        throw HubTransportError(QStringLiteral("%1: %2").arg(where, raw->errorString()));
    HubHttpAnswer answer{status.toInt(), raw->readAll(), std::nullopt};
    bool whole = false;
    // Reads the header as whole seconds. "3" gives 3; the date form of Retry-After, a missing
    // header or a negative number leaves the field empty.
    const int retryAfter = raw->rawHeader("retry-after").trimmed().toInt(&whole);
    if (whole && retryAfter >= 0)
        answer.retryAfterSeconds = retryAfter;
    co_return answer;
}

QCoro::Task<HubHttpAnswer> VenquilHubHttpClient::sendTakingTurns(QByteArray methodArgument,
                                                                 QString pathArgument,
                                                                 std::chrono::milliseconds timeout,
                                                                 QUrlQuery queryArgument) {
    const QByteArray method = methodArgument;
    const QString path = pathArgument;
    const QUrlQuery query = queryArgument;
    // One clock runs across the repeats, so the given time limit covers the requests and the
    // pauses between them together.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // What is left of the limit goes to this attempt, with at least 1 ms, because the pause
        // may have run longer than planned and a zero or negative limit must not be passed on.
        const std::chrono::milliseconds left = timeout - std::chrono::milliseconds(clock.elapsed());
        auto sending = send(method, path, {}, std::max(left, std::chrono::milliseconds(1)), query);
        HubHttpAnswer answer = co_await guard(_lifetime, sending);
        // A 503 or 429 without a readable Retry-After is returned at once: without a named wait
        // there is no turn to wait for.
        if ((answer.status != 503 && answer.status != 429) || !answer.retryAfterSeconds)
            co_return answer;
        // The main register's own bound: its turn comes after the wait it names (a wait of a few seconds
        // at most, whatever it says), while the answer can still come in time.
        const std::chrono::milliseconds wait =
            std::chrono::seconds(std::clamp(*answer.retryAfterSeconds, 1, 5));
        // With a limit of 12 s, a 503 after 2 s that names 3 s leads to another attempt, since 5
        // is below 12. The same answer after 10 s is returned, as 13 is past the limit.
        if (std::chrono::milliseconds(clock.elapsed()) + wait >= timeout)
            co_return answer;
        vhc::netDiag(
            QStringLiteral("%1: HTTP %2, opnieuw over %3 ms").arg(path).arg(answer.status).arg(wait.count()));
        co_await guard(_lifetime, OwnedPause(_network.get(), wait));
    }
}

// --- shared orders ---

QCoro::Task<HubOrderClaimResponse> VenquilHubHttpClient::claim(QString pathArgument,
                                                               std::optional<QString> actorArgument,
                                                               QString commandArgument,
                                                               QString resourceArgument) {
    // Shared by table and order claims. Another status than 200 becomes an ordinary refusal, but a
    // transport error or a body that is no JSON object throws, so callers have to handle both.
    const QString path = pathArgument;
    const std::optional<QString> actorUserId = actorArgument;
    const QString commandId = commandArgument;
    const QString resourceId = resourceArgument;
    HubOrderClaimRequest claimRequest;
    claimRequest.commandId = commandId;
    claimRequest.sourceDeviceId = _deviceId;
    claimRequest.actorUserId = actorUserId;
    // Holds the id of whatever is claimed; for a table claim the table id travels in this field.
    claimRequest.orderId = resourceId;
    claimRequest.requestedAt = QDateTime::currentDateTimeUtc();
    Json body = claimRequest.toJson();
    // Said outright in the body: this path claims without asking to take over from a present
    // holder.
    body["takeover"] = false;
    auto sending =
        send("POST", path, QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(8)));
    const HubHttpAnswer answer = co_await guard(_lifetime, sending);
    // Taken after the answer came in. It serves as the refusal's time and is handed to the parser
    // of a 200 answer.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (answer.status != 200) {
        // Made up here rather than read from the answer, so it does not carry the register's own
        // reason for refusing. The command id is copied so the caller can match it.
        HubOrderClaimResponse refused;
        refused.commandId = commandId;
        refused.granted = false;
        refused.conflictReason = QStringLiteral("hubRejected");
        refused.respondedAt = now;
        co_return refused;
    }
    const std::optional<Json> json = vhc::jsonObject(answer.body);
    if (!json)
        throw HubProtocolError(QStringLiteral("claimantwoord is geen JSON-object"));
    HubOrderClaimResponse response = HubOrderClaimResponse::fromJson(*json, now);
    co_return response;
}

// The id is encoded for the path but goes unencoded into the body: table a/b is addressed as a%2Fb
// and named as a/b.
QCoro::Task<HubOrderClaimResponse> VenquilHubHttpClient::claimTable(std::optional<QString> actorUserId,
                                                                    QString commandId, QString tableId) {
    return claim(QStringLiteral("/hub/v1/tables/%1/claim").arg(vhc::pathSegment(tableId)),
                 std::move(actorUserId), std::move(commandId), tableId);
}

// Takes the same way as claimTable, under the orders route.
QCoro::Task<HubOrderClaimResponse> VenquilHubHttpClient::claimOrder(std::optional<QString> actorUserId,
                                                                    QString commandId, QString orderId) {
    return claim(QStringLiteral("/hub/v1/orders/%1/claim").arg(vhc::pathSegment(orderId)),
                 std::move(actorUserId), std::move(commandId), orderId);
}

// False means that the register answered and did not release; a register that cannot be reached
// throws instead. A caller that treats both alike has to catch the error.
QCoro::Task<bool> VenquilHubHttpClient::release(QString pathArgument) {
    const QString path = pathArgument;
    auto sending = send("POST", path, QByteArray::fromStdString(sourceBody().dump()),
                        timeoutFor(std::chrono::seconds(8)));
    const HubHttpAnswer answer = co_await guard(_lifetime, sending);
    if (answer.status != 200)
        co_return false;
    const std::optional<Json> json = vhc::jsonObject(answer.body);
    if (!json)
        throw HubProtocolError(QStringLiteral("vrijgaveantwoord is geen JSON-object"));
    // A 200 alone is not enough: without "released": true the lock counts as still held.
    co_return vhc::isJsonTrue(*json, "released");
}

// Returns the task of release directly, so its errors reach the caller as they are.
QCoro::Task<bool> VenquilHubHttpClient::releaseTable(QString tableId) {
    return release(QStringLiteral("/hub/v1/tables/%1/release").arg(vhc::pathSegment(tableId)));
}

QCoro::Task<bool> VenquilHubHttpClient::releaseOrder(QString orderId) {
    return release(QStringLiteral("/hub/v1/orders/%1/release").arg(vhc::pathSegment(orderId)));
}

// Reads a list of objects and turns each failure into an empty one. Callers therefore cannot tell
// "none" from "not readable"; where that matters, a method with an optional result is used, such
// as listTableSessions.
QCoro::Task<std::vector<Json>>
VenquilHubHttpClient::objectList(QString pathArgument, std::chrono::milliseconds timeout, const char* key) {
    const QString path = pathArgument;
    auto sending = asOutcome<std::exception>(send("GET", path, {}, timeoutFor(timeout)));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    // The key under which the state of this route as a whole is logged. The two failure places and
    // the recovery below must use the same text.
    const QString whole = QStringLiteral("[hub-client] ") + path + QStringLiteral(" geheel");
    if (!answer || answer->status != 200) {
        // Said once per change (an answer over the size cap ends here too), not on every pass.
        vlogOnChange(whole, QStringLiteral("[hub-client] %1 niet te lezen (%2); niets getoond")
                                .arg(path, !answer ? answer.errorMessage()
                                                   : QStringLiteral("status %1").arg(answer->status)));
        co_return std::vector<Json>{};
    }
    // The list's frame {"<key>": […]} adds two levels to its entries: an entry as deep as any peer JSON
    // may be still reads, and one deeper is skipped rather than losing the whole list.
    PeerJsonLimits limits;
    // The unraised limit is remembered for the entries, since the check per element below measures
    // from the element and not from the frame.
    const std::size_t entryDepth = limits.maxDepth;
    limits.maxDepth += 2;
    PeerJsonError error = PeerJsonError::None;
    const Json parsed = parsePeerJson(answer->body, &error, limits);
    if (parsed.is_discarded() || !parsed.is_object()) {
        vlogOnChange(whole, QStringLiteral("[hub-client] %1 niet te lezen (%2); niets getoond")
                                .arg(path, error == PeerJsonError::None ? QStringLiteral("geen JSON-object")
                                                                        : peerJsonErrorText(error)));
        co_return std::vector<Json>{};
    }
    // Closes the failure state for this route once its frame can be read, whatever its entries
    // turn out to be.
    vlogConditionEnded(whole);
    const Json* json = &parsed;
    // An element that is no object, or nested too deep, is skipped (logged once per change), the others
    // kept.
    std::vector<Json> elements;
    QStringList skipped;
    // An absent key or a value that is no list gives an empty result without counting as an
    // unreadable answer.
    const auto found = json->find(key);
    if (found != json->end() && found->is_array()) {
        for (const Json& element : *found) {
            // The type is tested before the depth. An entry fails on one of them and adds one text
            // to the skipped list; its neighbours are kept.
            if (!element.is_object())
                skipped.append(QStringLiteral("(geen object)"));
            else if (!peerJsonWithinDepth(element, entryDepth))
                skipped.append(QStringLiteral("(te diep genest)"));
            else
                elements.push_back(element);
        }
    }
    // Called also when nothing was skipped, with the full length of the list, so the report can
    // tell the skipped entries from the total.
    reportSkippedEntries(QStringLiteral("[hub-client] ") + path,
                         QStringLiteral("[hub-client] %1 %2:").arg(path, QLatin1String(key)), skipped,
                         found != json->end() && found->is_array() ? found->size() : 0);
    co_return elements;
}

// None means that the states could not be read, an empty list that there are no sessions. Callers
// must keep these apart, or a lost connection would look like free tables.
QCoro::Task<std::optional<std::vector<HubTableSession>>> VenquilHubHttpClient::listTableSessions() {
    auto sending = asOutcome<std::exception>(
        send("GET", QStringLiteral("/hub/v1/tables/states"), {}, timeoutFor(std::chrono::seconds(8))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    // Two degrees of strictness meet here: an element that is no object refuses the whole answer,
    // while an object with a wrong field is later skipped on its own.
    const std::optional<std::vector<Json>> elements =
        json ? vhc::objectsUnder(*json, "tableSessions") : std::nullopt;
    if (!elements)
        co_return std::nullopt;
    // One moment for the whole list, so sessions without a usable time get the same one.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto reading = outcomeOf<std::exception>([&] { return vhc::tableSessionsFrom(*elements, now); });
    if (!reading)
        co_return std::nullopt;
    std::optional<std::vector<HubTableSession>> sessions = reading.value();
    co_return sessions;
}

// A failure comes back as an empty list too, so an empty result does not prove that the register
// holds no snapshots.
QCoro::Task<std::vector<Json>> VenquilHubHttpClient::fetchOrderSnapshots() {
    return objectList(QStringLiteral("/hub/v1/orders/snapshots"), std::chrono::seconds(8), "snapshots");
}

// Sends the snapshot as it was given. Errors do not reach the caller as exceptions; they end as
// mislukt, together with the unexpected statuses.
QCoro::Task<SnapshotPushResultaat> VenquilHubHttpClient::pushOrderSnapshot(Json snapshotArgument) {
    const Json snapshot = snapshotArgument;
    auto sending = asOutcome<std::exception>(send("POST", QStringLiteral("/hub/v1/orders/snapshot"),
                                                  QByteArray::fromStdString(snapshot.dump()),
                                                  timeoutFor(std::chrono::seconds(6))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer)
        co_return SnapshotPushResultaat::mislukt;
    if (answer->status == 200)
        co_return SnapshotPushResultaat::aangenomen;
    // Kept apart from mislukt, so the caller can tell a conflict the register decided on from a
    // push that simply did not work.
    if (answer->status == 409)
        co_return SnapshotPushResultaat::overgenomenDoorAnder;
    co_return SnapshotPushResultaat::mislukt;
}

// False covers a refusal, a timeout and a register that is away. After a timeout the snapshot may
// still have been removed, because the request can have arrived.
QCoro::Task<bool> VenquilHubHttpClient::removeOrderSnapshot(QString orderId) {
    const QString path = QStringLiteral("/hub/v1/orders/snapshot/%1").arg(vhc::pathSegment(orderId));
    auto sending = asOutcome<std::exception>(send("DELETE", path, {}, timeoutFor(std::chrono::seconds(6))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    co_return answer && answer->status == 200;
}

// Shares objectList's habit of answering a failure with an empty list.
QCoro::Task<std::vector<Json>> VenquilHubHttpClient::listParkedOrders() {
    return objectList(QStringLiteral("/hub/v1/parked-orders"), std::chrono::seconds(6), "orders");
}

// Sorts the answer by who decided. Accepted, finalized and refused come from the register; the
// default answer stands for an exchange in which it took no decision.
QCoro::Task<ParkedPushAnswer> VenquilHubHttpClient::pushParkedOrder(Json parkedArgument) {
    using Outcome = ParkedPushAnswer::Outcome;
    const Json parked = parkedArgument;
    auto sending = asOutcome<std::exception>(send("POST", QStringLiteral("/hub/v1/parked-orders"),
                                                  QByteArray::fromStdString(parked.dump()),
                                                  timeoutFor(std::chrono::seconds(6))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    // No answer and a 5xx say nothing about the order itself, so they do not become refused.
    if (!answer || answer->status >= 500)
        co_return ParkedPushAnswer{};
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    // The refusal's code: "reason", else "error"; a value that is no text counts as none.
    QString reason;
    // The first key that holds text wins: {"reason": 5, "error": "locked"} gives "locked". Without
    // a JSON object the reason stays empty.
    for (const char* key : {"reason", "error"}) {
        if (!json)
            break;
        const auto found = json->find(key);
        if (found != json->end() && found->is_string()) {
            // Cut to 64 characters, since the text comes from outside and is passed on in the
            // answer.
            reason = QString::fromStdString(found->get<std::string>()).left(64);
            break;
        }
    }
    // A 200 is not yet an acceptance. Without "accepted": true it is finalized when the reason
    // says so, and otherwise falls through to refused.
    if (answer->status == 200) {
        if (json && vhc::isJsonTrue(*json, "accepted"))
            co_return ParkedPushAnswer{Outcome::accepted, QString()};
        if (reason == QLatin1String("already_finalized"))
            co_return ParkedPushAnswer{Outcome::finalized, reason};
    }
    // Covers 4xx, other statuses below 500 and an unaccepted 200. A refusal without a code gets
    // its status as reason, for example "status 422".
    co_return ParkedPushAnswer{Outcome::refused,
                               reason.isEmpty() ? QStringLiteral("status %1").arg(answer->status) : reason};
}

// Three results: true when the order was there, false when the register says it was not, none when
// this cannot be known.
QCoro::Task<std::optional<bool>> VenquilHubHttpClient::deleteParkedOrder(QString orderId) {
    const QString path = QStringLiteral("/hub/v1/parked-orders/%1").arg(vhc::pathSegment(orderId));
    auto sending = asOutcome<std::exception>(send("DELETE", path, {}, timeoutFor(std::chrono::seconds(6))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    if (!json)
        co_return std::nullopt;
    auto existed = json->find("existed");
    // A 200 that leaves the key out still reports a delete that went through, so it counts as
    // existed. A value that is neither absent, null nor boolean gives none.
    if (existed == json->end() || existed->is_null())
        co_return true;
    if (!existed->is_boolean())
        co_return std::nullopt;
    co_return existed->get<bool>();
}

// Asks the register for the next number of the given soort. None does not prove that no number was
// handed out: the answer may have been lost after the register counted, so asking again can skip
// one.
QCoro::Task<std::optional<qint64>>
VenquilHubHttpClient::nextSequence(QString locationArgument, qint64 startValue, QString soortArgument) {
    const Json body{{"locationId", locationArgument}, {"startValue", startValue}, {"soort", soortArgument}};
    auto sending = asOutcome<std::exception>(send("POST", QStringLiteral("/hub/v1/sequence/next"),
                                                  QByteArray::fromStdString(body.dump()),
                                                  timeoutFor(std::chrono::seconds(4))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    if (!json)
        co_return std::nullopt;
    // The number has to be a JSON integer; "12" as text gives none, like a failed request.
    co_return vhc::integerAt(*json, "next");
}

// The start value comes from the caller here and is sent along with the request.
QCoro::Task<std::optional<qint64>> VenquilHubHttpClient::nextOrderSequence(QString locationId,
                                                                           qint64 startValue) {
    return nextSequence(std::move(locationId), startValue, QStringLiteral("order"));
}

// Receipts send a fixed start value of 1 and a soort of their own, which keeps them apart from the
// order numbers in the request.
QCoro::Task<std::optional<qint64>> VenquilHubHttpClient::nextReceiptSequence(QString locationId) {
    return nextSequence(std::move(locationId), 1, QStringLiteral("bon"));
}

// --- health, pairing, sessions, devices, master data ---

QCoro::Task<HubHealthRecord> VenquilHubHttpClient::health() {
    // Started before the request, so the latency counts the whole exchange, including a repeat by
    // send after a stale signature.
    QElapsedTimer clock;
    clock.start();
    auto sending = asOutcome<std::exception>(
        send("GET", QStringLiteral("/hub/v1/health"), {}, timeoutFor(std::chrono::seconds(5))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    // Read straight after the wait, so logging and parsing do not add to it. It is filled in for
    // failures as well.
    const qint64 latency = vhc::elapsedMs(clock);
    if (!answer) {
        vhc::netDiag(QStringLiteral("health: EXCEPTION %1 latencyMs=%2")
                         .arg(vhc::summary(answer.errorMessage()))
                         .arg(latency));
        // A failure is a record marked false and not an exception; a caller that polls needs no
        // catch.
        co_return HubHealthRecord{std::nullopt, latency, false};
    }
    if (answer->status != 200) {
        vhc::netDiag(QStringLiteral("health: HTTP %1 bytes=%2 latencyMs=%3")
                         .arg(answer->status)
                         .arg(answer->body.size())
                         .arg(latency));
        // A status other than 200 counts as unhealthy even though the register did answer; the log
        // line is where the difference can be seen.
        co_return HubHealthRecord{std::nullopt, latency, false};
    }
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    if (!json) {
        vhc::netDiag(
            QStringLiteral("health: EXCEPTION antwoord is geen JSON-object latencyMs=%1").arg(latency));
        co_return HubHealthRecord{std::nullopt, latency, false};
    }
    // The body goes out as received, without reading its fields; the caller picks what it needs.
    co_return HubHealthRecord{*json, latency, true};
}

// Sends either kind of pairing request and turns each outcome into a result. No answer gives
// network_error, another status than 200 or 409 gives hub_rejected. An unreadable body gives
// network_error, except for a 409 that is no JSON object, which stays hub_rejected.
QCoro::Task<HubPairingValidationResult> VenquilHubHttpClient::pairing(QString pathArgument,
                                                                      Json bodyArgument) {
    const QString path = pathArgument;
    const Json body = bodyArgument;
    auto sending = asOutcome<std::exception>(
        send("POST", path, QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(8))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer)
        co_return vhc::pairingRefusal("network_error");
    // 409: this device id is paired already; the answer says so in the hub's words.
    if (answer->status != 200 && answer->status != 409)
        co_return vhc::pairingRefusal("hub_rejected");
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    if (!json)
        co_return vhc::pairingRefusal(answer->status == 409 ? "hub_rejected" : "network_error");
    // A text field of another type throws while being read; the outcome catches that, so the
    // caller still gets a refusal.
    auto reading = outcomeOf<std::exception>([&] {
        HubPairingValidationResult read = vhc::pairingFrom(*json);
        // Whatever the body claims, a conflict does not count as a grant, so the secret in it is
        // not stored either.
        if (answer->status == 409)
            read.granted = false;
        return read;
    });
    if (!reading)
        co_return vhc::pairingRefusal("network_error");
    HubPairingValidationResult result = reading.value();
    const std::optional<QString> secret = result.deviceSecret;
    // Removed before the result goes anywhere, so the secret reaches the store callback and not
    // the caller.
    result.deviceSecret.reset();
    // Stored before success is returned: later requests are signed with this secret, so a grant
    // whose secret got lost would leave a paired device that cannot sign.
    if (result.granted && secret && !secret->isEmpty() && _options.storeDeviceSecret) {
        auto storing = outcomeOf<std::exception>([&] {
            _options.storeDeviceSecret(*secret);
            return true;
        });
        // The register has granted the pairing by now, yet the caller is told it failed, because
        // this device cannot use it without the secret.
        if (!storing) {
            vhc::netDiag(QStringLiteral("pairing: apparaatsleutel niet opgeslagen: %1")
                             .arg(vhc::summary(storing.errorMessage())));
            co_return HubPairingValidationResult::refused(
                QStringLiteral("secret_store_failed"),
                QStringLiteral("De koppeling kon niet worden opgeslagen op deze kassa."));
        }
    }
    co_return result;
}

// The code goes in the body and not in the address, so it does not show up in a logged path.
QCoro::Task<HubPairingValidationResult> VenquilHubHttpClient::pairWithCode(QString code,
                                                                           QString displayName) {
    return pairing(QStringLiteral("/hub/v1/pairing/validate"),
                   Json{{"code", code}, {"sourceDeviceId", _deviceId}, {"deviceDisplayName", displayName}});
}

// The same exchange without a code. Whether the device is let in is for the register to say,
// through "granted".
QCoro::Task<HubPairingValidationResult> VenquilHubHttpClient::autoConnect(QString displayName) {
    return pairing(QStringLiteral("/hub/v1/pairing/auto"),
                   Json{{"sourceDeviceId", _deviceId}, {"deviceDisplayName", displayName}});
}

// Signs an operator in at the register. A status other than 200 gives the default record, while an
// unreachable register or an unreadable answer throws.
QCoro::Task<HubSessionLoginRecord> VenquilHubHttpClient::sessionLogin(QString displayName, QString sessionId,
                                                                      QString userId,
                                                                      std::optional<QString> pin) {
    Json body{{"sessionId", sessionId},
              {"userId", userId},
              {"sourceDeviceId", _deviceId},
              {"displayName", displayName}};
    // The PIN itself is not put in the body. When no proof can be made, withPinProof returns the
    // body as it was and the login is sent without one; the register then decides.
    if (pin && !pin->isEmpty()) {
        // The path given here has to be the one posted to below, because the proof is made for
        // that path.
        auto proving = withPinProof(QStringLiteral("/hub/v1/session/login"), std::move(body), userId, *pin);
        body = co_await guard(_lifetime, proving);
    }
    auto sending = send("POST", QStringLiteral("/hub/v1/session/login"),
                        QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(8)));
    const HubHttpAnswer answer = co_await guard(_lifetime, sending);
    if (answer.status != 200)
        co_return HubSessionLoginRecord{};
    const std::optional<Json> json = vhc::jsonObject(answer.body);
    if (!json)
        throw HubProtocolError(QStringLiteral("sessieantwoord is geen JSON-object"));
    // Granted needs a real true. A revokedDeviceId that is present but no text throws, so the
    // whole login answer is then unreadable.
    HubSessionLoginRecord record{vhc::isJsonTrue(*json, "granted"), vhc::textAt(*json, "revokedDeviceId")};
    co_return record;
}

// Reads one device. Missing fields take defaults, a field of another type throws; listDevices
// counts on that to skip the one device.
HubRegisteredDevice VenquilHubHttpClient::deviceFromJson(const Json& json, const QDateTime& now) {
    HubRegisteredDevice device;
    device.deviceId = vhc::textAt(json, "deviceId").value_or(QString());
    device.displayName = vhc::textAt(json, "displayName").value_or(QString());
    device.deviceRole = vhc::textAt(json, "deviceRole").value_or(QStringLiteral("satellite"));
    device.isHub = vhc::boolAt(json, "isHub").value_or(false);
    device.lastKnownIp = vhc::textAt(json, "lastKnownIp");
    device.protocolVersion = vhc::textAt(json, "protocolVersion").value_or(QStringLiteral("1.0.0"));
    device.emergencyModeActive = vhc::boolAt(json, "emergencyModeActive").value_or(false);
    // Without a time the moment of reading is used, so this device looks as if paired and seen
    // just now. The three optional times further down stay empty instead.
    device.pairedAt = vhc::timeAt(json, "pairedAt").value_or(now);
    device.lastSeenAt = vhc::timeAt(json, "lastSeenAt").value_or(now);
    device.activeUserId = vhc::textAt(json, "activeUserId");
    device.activeUserDisplayName = vhc::textAt(json, "activeUserDisplayName");
    // Gets the optional text itself, so the conversion also has to deal with an absent status.
    device.connectionStatus = hubDeviceConnectionStatusFromWire(vhc::textAt(json, "connectionStatus"));
    device.lastCommandAt = vhc::timeAt(json, "lastCommandAt");
    device.lastSsePingAt = vhc::timeAt(json, "lastSsePingAt");
    device.markedDefectiveAt = vhc::timeAt(json, "markedDefectiveAt");
    const std::optional<std::vector<Json>> locks = vhc::objectsUnder(json, "openLocks");
    // An absent openLocks means no locks. A malformed one refuses the device rather than showing
    // it with part of its locks.
    if (!locks)
        throw HubProtocolError(QStringLiteral("openLocks is geen lijst van objecten"));
    for (const Json& lock : *locks)
        device.openLocks.push_back(
            HubDeviceOpenLockSummary{vhc::textAt(lock, "resourceType").value_or(QString()),
                                     vhc::textAt(lock, "resourceId").value_or(QString()),
                                     vhc::timeAt(lock, "expiresAt").value_or(now)});
    return device;
}

// Filters twice: objectList drops elements that are no objects or too deep, then the reader drops
// devices with a wrong field. A failed request gives an empty list.
QCoro::Task<std::vector<HubRegisteredDevice>> VenquilHubHttpClient::listDevices() {
    auto listing = objectList(QStringLiteral("/hub/v1/devices"), std::chrono::seconds(8), "devices");
    const std::vector<Json> elements = co_await guard(_lifetime, listing);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One device with an unreadable field is skipped (logged once per change), the others listed.
    const std::function<std::optional<HubRegisteredDevice>(const Json&)> read =
        [&now](const Json& element) -> std::optional<HubRegisteredDevice> {
        return deviceFromJson(element, now);
    };
    std::vector<HubRegisteredDevice> devices =
        readEachEntry(elements, read, QStringLiteral("[hub-client] apparaten:"),
                      QStringLiteral("[hub-client] apparaten van de hoofdkassa:"));
    co_return devices;
}

// Narrows the outcome to yes or no. Refused and unreachable both become false; use
// disconnectDeviceOutcome where the difference matters.
QCoro::Task<bool> VenquilHubHttpClient::disconnectDevice(QString deviceId,
                                                         std::optional<QString> managerUserId,
                                                         std::optional<QString> managerPin) {
    auto asking =
        disconnectDeviceOutcome(std::move(deviceId), std::move(managerUserId), std::move(managerPin));
    const HubDeviceDisconnectOutcome outcome = co_await guard(_lifetime, asking);
    co_return outcome == HubDeviceDisconnectOutcome::disconnected;
}

// Reports what became of the request without throwing for a failed exchange, so that a register
// that is away can be told from one that refuses.
QCoro::Task<HubDeviceDisconnectOutcome>
VenquilHubHttpClient::disconnectDeviceOutcome(QString deviceId, std::optional<QString> managerUserId,
                                              std::optional<QString> managerPin) {
    const QString path = QStringLiteral("/hub/v1/devices/%1/disconnect").arg(vhc::pathSegment(deviceId));
    Json body = sourceBody();
    if (managerUserId)
        body["managerUserId"] = *managerUserId;
    // A proof belongs to a user, so a PIN without a manager id is not used. With an id alone the
    // request goes out unproven.
    if (managerUserId && managerPin) {
        auto proving = withPinProof(path, std::move(body), *managerUserId, *managerPin);
        body = co_await guard(_lifetime, proving);
    }
    auto sending = asOutcome<std::exception>(
        send("POST", path, QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(8))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer || answer->status == 0)
        co_return HubDeviceDisconnectOutcome::unreachable;
    if (answer->status != 200)
        co_return HubDeviceDisconnectOutcome::refused;
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    // A 200 that does not say "disconnected": true counts as refused, so success rests on the
    // register's own word.
    co_return json&& vhc::isJsonTrue(*json, "disconnected") ? HubDeviceDisconnectOutcome::disconnected
                                                            : HubDeviceDisconnectOutcome::refused;
}

// Fetches one page of changes. Unlike fetchMasterdataSnapshot it throws on failure:
// HubTransportError without an answer, a runtime error with the status for a non-200,
// HubProtocolError for an unreadable body.
QCoro::Task<HubMasterdataChangesPage>
VenquilHubHttpClient::fetchMasterdataChanges(int limit, QDateTime sinceArgument,
                                             std::optional<QString> afterArgument) {
    const QString sinceText = jsonUtcTime(sinceArgument);
    const std::optional<QString> afterId = afterArgument;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("since"), sinceText);
    query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    // Together with since it forms the position to read from; the cursor in the answer has the
    // same two parts and can be passed back in.
    if (afterId)
        query.addQueryItem(QStringLiteral("afterId"), *afterId);
    if (_options.withoutPinHashes)
        query.addQueryItem(QStringLiteral("pinHashes"), QStringLiteral("0"));
    QElapsedTimer clock;
    clock.start();
    // The 12 s cover the waits for a turn as well as the requests, so a busy register does not
    // stretch the call beyond them.
    auto sending = asOutcome<std::exception>(sendTakingTurns(
        "GET", QStringLiteral("/hub/v1/masterdata/changes"), timeoutFor(std::chrono::seconds(12)), query));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    const qint64 latency = vhc::elapsedMs(clock);
    if (!answer) {
        vhc::netDiag(QStringLiteral("fetchMasterdataChanges: EXCEPTION %1 since=%2 latencyMs=%3")
                         .arg(vhc::summary(answer.errorMessage()), sinceText)
                         .arg(latency));
        // The text of the caught error is kept, but its type becomes HubTransportError whatever it
        // was before.
        throw HubTransportError(answer.errorMessage());
    }
    if (answer->status != 200) {
        vhc::netDiag(QStringLiteral("fetchMasterdataChanges: HTTP %1 since=%2 limit=%3 bytes=%4 latencyMs=%5")
                         .arg(answer->status)
                         .arg(sinceText)
                         .arg(limit)
                         .arg(answer->body.size())
                         .arg(latency));
        throw std::runtime_error(
            QStringLiteral("hub.masterdata_failed: HTTP %1").arg(answer->status).toStdString());
    }
    // A body that is no JSON object (a list, a cut-off answer) is a parse failure like a bad element:
    // nothing of it is read.
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    const std::optional<std::vector<Json>> events = json ? vhc::objectsUnder(*json, "events") : std::nullopt;
    std::optional<QDateTime> cursorSince;
    std::optional<QString> cursorAfterId;
    std::optional<QString> epoch;
    // Reads epoch and cursor in one go, so a wrong type in either is caught and ends in the same
    // parse failure as a bad list.
    auto readingCursor = outcomeOf<std::exception>([&] {
        if (!json)
            return false;
        epoch = vhc::textAt(*json, "epoch");
        auto cursor = json->find("cursor");
        // An absent cursor, or one that is no object, leaves both parts empty and the page still
        // counts. Fields of a wrong type inside a cursor do not pass.
        if (cursor != json->end() && cursor->is_object()) {
            cursorSince = vhc::timeAt(*cursor, "since");
            cursorAfterId = vhc::textAt(*cursor, "afterId");
        }
        return true;
    });
    if (!json || !events || !readingCursor) {
        // The order matters: the cursor's error text exists just when the body and the events were
        // fine, so it is asked for last.
        const QString why = !json     ? QStringLiteral("antwoord is geen JSON-object")
                            : !events ? QStringLiteral("geen lijst van objecten onder events")
                                      : vhc::summary(readingCursor.errorMessage());
        vhc::netDiag(
            QStringLiteral("fetchMasterdataChanges: HTTP 200 PARSE-FAIL %1 since=%2 latencyMs=%3 bytes=%4")
                .arg(why, sinceText)
                .arg(latency)
                .arg(answer->body.size()));
        // Nothing of a half-readable page is returned, so the caller cannot move its position past
        // events it did not get.
        throw HubProtocolError(QStringLiteral("stamgegevensantwoord onleesbaar: %1").arg(why));
    }
    vhc::netDiag(
        QStringLiteral("fetchMasterdataChanges: HTTP 200 events=%1 since=%2 limit=%3 bytes=%4 latencyMs=%5")
            .arg(events->size())
            .arg(sinceText)
            .arg(limit)
            .arg(answer->body.size())
            .arg(latency));
    // Both cursor parts and the epoch may be empty; the caller has to allow for a page without
    // them.
    HubMasterdataChangesPage page{*events, cursorSince, cursorAfterId, epoch};
    co_return page;
}

// None means that the register did not confirm or its answer was unreadable; an empty list means
// that it answered without orders. The request changes something there, so a lost answer does not
// prove that nothing was adopted.
QCoro::Task<std::optional<std::vector<Json>>> VenquilHubHttpClient::adoptTableOrders(QString tableId) {
    const QString path = QStringLiteral("/hub/v1/tables/%1/adopt").arg(vhc::pathSegment(tableId));
    auto sending = asOutcome<std::exception>(send(
        "POST", path, QByteArray::fromStdString(sourceBody().dump()), timeoutFor(std::chrono::seconds(8))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    if (!json)
        co_return std::nullopt;
    // One element that is no object makes the whole result none, so orders are not silently left
    // out of an adoption.
    co_return vhc::objectsUnder(*json, "orders");
}

// An unknown order and an unreachable register both give none; the caller cannot conclude from it
// that the order is gone.
QCoro::Task<std::optional<Json>> VenquilHubHttpClient::fetchParkedOrder(QString orderId) {
    const QString path = QStringLiteral("/hub/v1/parked-orders/%1").arg(vhc::pathSegment(orderId));
    auto sending = asOutcome<std::exception>(send("GET", path, {}, timeoutFor(std::chrono::seconds(6))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    co_return vhc::jsonObject(answer->body);
}

// True just on a 200. On false the register may not know of the finalizing yet, so the caller has
// to decide whether to tell it again.
QCoro::Task<bool> VenquilHubHttpClient::notifyParkedOrderFinalized(QString orderId) {
    const QString path = QStringLiteral("/hub/v1/parked-orders/%1/finalized").arg(vhc::pathSegment(orderId));
    auto sending = asOutcome<std::exception>(send(
        "POST", path, QByteArray::fromStdString(sourceBody().dump()), timeoutFor(std::chrono::seconds(6))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    co_return answer && answer->status == 200;
}

// Fetches the master data in one answer. Failures give none instead of an exception, and the log
// lines name the fallback: reading the history of changes.
QCoro::Task<std::optional<std::vector<Json>>> VenquilHubHttpClient::fetchMasterdataSnapshot() {
    QUrlQuery query;
    // Sent as a fixed limit. The result carries no cursor, so a caller cannot ask for a following
    // part through this method.
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("5000"));
    if (_options.withoutPinHashes)
        query.addQueryItem(QStringLiteral("pinHashes"), QStringLiteral("0"));
    QElapsedTimer clock;
    clock.start();
    // The longest limit in this client, 30 s, since the answer holds the whole set and waiting for
    // a turn counts as well.
    auto sending = asOutcome<std::exception>(sendTakingTurns(
        "GET", QStringLiteral("/hub/v1/masterdata/snapshot"), timeoutFor(std::chrono::seconds(30)), query));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    const qint64 latency = vhc::elapsedMs(clock);
    if (!answer) {
        vhc::netDiag(QStringLiteral("fetchMasterdataSnapshot: fout %1 -- terugval op de geschiedenis")
                         .arg(answer.errorMessage()));
        co_return std::nullopt;
    }
    // A register without this route is an expected case, so it gets a line of its own and not the
    // general status line.
    if (answer->status == 404) {
        vhc::netDiag(QStringLiteral("fetchMasterdataSnapshot: hoofdkassa kent deze route niet (HTTP 404) -- "
                                    "terugval op de geschiedenis"));
        co_return std::nullopt;
    }
    if (answer->status != 200) {
        vhc::netDiag(QStringLiteral("fetchMasterdataSnapshot: HTTP %1 bytes=%2 latencyMs=%3")
                         .arg(answer->status)
                         .arg(answer->body.size())
                         .arg(latency));
        co_return std::nullopt;
    }
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    std::optional<std::vector<Json>> events = json ? vhc::objectsUnder(*json, "events") : std::nullopt;
    // Also reached when one event is no object: a set with a hole in it would look complete, so it
    // is dropped as a whole. An absent events key, however, gives an empty list.
    if (!events) {
        vhc::netDiag(
            QStringLiteral("fetchMasterdataSnapshot: fout hub.invalid_record: antwoord onleesbaar -- "
                           "terugval op de geschiedenis"));
        co_return std::nullopt;
    }
    vhc::netDiag(QStringLiteral("fetchMasterdataSnapshot: HTTP 200 events=%1 bytes=%2 latencyMs=%3")
                     .arg(events->size())
                     .arg(answer->body.size())
                     .arg(latency));
    co_return events;
}

QCoro::Task<void> VenquilHubHttpClient::stuurPrintNaarHoofdkassa(QByteArray bytesArgument,
                                                                 QString documentArgument,
                                                                 QString typeArgument, QString roleArgument) {
    const QByteArray bytes = bytesArgument;
    const QString documentId = documentArgument;
    const QString documentType = typeArgument;
    const QString roleKey = roleArgument;
    // JSON cannot hold raw bytes, so the job travels as base64 and grows by a third: 300 bytes
    // become 400 characters.
    const Json body{{"roleKey", roleKey},
                    {"documentId", documentId},
                    {"documentType", documentType},
                    {"bytesBase64", QString::fromLatin1(bytes.toBase64())},
                    {"sourceDeviceId", _deviceId}};
    auto sending = asOutcome<std::exception>(send("POST", QStringLiteral("/hub/v1/print"),
                                                  QByteArray::fromStdString(body.dump()),
                                                  timeoutFor(std::chrono::seconds(20))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    // The register sent no usable answer. After a timeout the job may still have arrived, so
    // sending it again can print it twice.
    if (!answer)
        throw std::runtime_error("hub.print_unreachable: hoofdkassa niet bereikbaar (" +
                                 vhc::summary(answer.errorMessage()).toStdString() + ")");
    if (answer->status != 200) {
        // The raw body is the fallback reason; a JSON object with a text under "error" replaces it
        // with that shorter text.
        QString reason = QString::fromUtf8(answer->body);
        if (const std::optional<Json> json = vhc::jsonObject(answer->body)) {
            auto error = json->find("error");
            if (error != json->end() && error->is_string())
                reason = QString::fromStdString(error->get<std::string>());
        }
        throw std::runtime_error(
            QStringLiteral("hub.print_failed: %1 \u2014 %2").arg(answer->status).arg(reason).toStdString());
    }
}

// --- location context ---

QCoro::Task<std::optional<HubLocationContext>> VenquilHubHttpClient::fetchLocationContext() {
    // Counts from before the request, so the logged latency includes a possible repeat after a
    // stale signature.
    QElapsedTimer clock;
    clock.start();
    auto sending = asOutcome<std::exception>(
        send("GET", QStringLiteral("/hub/v1/location/context"), {}, timeoutFor(std::chrono::seconds(5))));
    const TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    const qint64 latency = vhc::elapsedMs(clock);
    if (!answer) {
        vhc::netDiag(QStringLiteral("fetchLocationContext: EXCEPTION %1 latencyMs=%2")
                         .arg(vhc::summary(answer.errorMessage()))
                         .arg(latency));
        co_return std::nullopt;
    }
    if (answer->status != 200) {
        vhc::netDiag(QStringLiteral("fetchLocationContext: HTTP %1 bytes=%2 latencyMs=%3")
                         .arg(answer->status)
                         .arg(answer->body.size())
                         .arg(latency));
        co_return std::nullopt;
    }
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    // A body that is no object and a context with a wrong field both end as none here; the test on
    // json below tells them apart for the log.
    const std::optional<HubLocationContext> context =
        json ? HubLocationContext::fromJson(*json, QDateTime::currentDateTimeUtc()) : std::nullopt;
    if (!context) {
        const QString why = json ? QStringLiteral("locatiecontext heeft een veld van een ander type")
                                 : QStringLiteral("antwoord is geen JSON-object");
        vhc::netDiag(QStringLiteral("fetchLocationContext: HTTP 200 PARSE-FAIL %1 latencyMs=%2 bytes=%3")
                         .arg(why)
                         .arg(latency)
                         .arg(answer->body.size()));
        co_return std::nullopt;
    }
    // Tenant and location are logged on success, which shows from the log which context was
    // received.
    vhc::netDiag(
        QStringLiteral("fetchLocationContext: HTTP 200 bytes=%1 latencyMs=%2 tenantId=%3 locationId=%4")
            .arg(answer->body.size())
            .arg(latency)
            .arg(context->tenantId, context->locationId));
    co_return context;
}

// --- operations through the main register ---

QCoro::Task<std::optional<HubHttpAnswer>>
VenquilHubHttpClient::trySend(QByteArray methodArgument, QString pathArgument, QByteArray bodyArgument,
                              std::chrono::milliseconds timeout, QUrlQuery queryArgument) {
    // The base of the calls that must not throw: an exception from send becomes none and its text
    // is lost. An error status is still an answer here, so callers have to test the status
    // themselves.
    QByteArray method = methodArgument;
    QString path = pathArgument;
    QByteArray body = bodyArgument;
    QUrlQuery query = queryArgument;
    auto sending = asOutcome<std::exception>(
        send(std::move(method), std::move(path), std::move(body), timeout, std::move(query)));
    TaskOutcome<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer)
        co_return std::nullopt;
    std::optional<HubHttpAnswer> result = std::move(answer).value();
    co_return result;
}

// Narrows further than trySend: no answer, another status than 200 and a body that is no object
// all give none. It suits calls where the reason for a failure does not matter.
QCoro::Task<std::optional<Json>>
VenquilHubHttpClient::objectOn200(QByteArray methodArgument, QString pathArgument, QByteArray bodyArgument,
                                  std::chrono::milliseconds timeout, QUrlQuery queryArgument) {
    QByteArray method = methodArgument;
    QString path = pathArgument;
    QByteArray body = bodyArgument;
    QUrlQuery query = queryArgument;
    auto sending = trySend(std::move(method), std::move(path), std::move(body), timeout, std::move(query));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    co_return vhc::jsonObject(answer->body);
}

// None when the stock could not be read or "items" is no list; an empty list of items is a valid
// record. The elements of the list are passed on unchecked.
QCoro::Task<std::optional<HubStockRecord>> VenquilHubHttpClient::fetchVoorraadStandEnInstelling() {
    auto asking = objectOn200("GET", QStringLiteral("/hub/v1/stock/availability"), {},
                              timeoutFor(std::chrono::seconds(6)));
    const std::optional<Json> json = co_await guard(_lifetime, asking);
    if (!json)
        co_return std::nullopt;
    auto items = json->find("items");
    if (items == json->end() || !items->is_array())
        co_return std::nullopt;
    HubStockRecord record{*items, std::nullopt};
    auto toch = json->find("uitverkochtTochVerkopen");
    // Left empty when the register does not send the setting, so the caller can tell "not said"
    // from a plain false.
    if (toch != json->end() && toch->is_boolean())
        record.tochVerkopen = toch->get<bool>();
    co_return record;
}

QCoro::Task<std::optional<Json>> VenquilHubHttpClient::kadobonOpzoeken(QString code) {
    QUrlQuery query;
    // Trimmed, as in kadobonInwisselen, so a scanned code with a space behind it finds the same
    // card in both calls. A1+2 goes out as A1%2B2, because a bare plus may be read as a space.
    vhc::addEncodedQueryItem(query, QStringLiteral("code"), code.trimmed());
    return objectOn200("GET", QStringLiteral("/hub/v1/gift-cards/lookup"), {},
                       timeoutFor(std::chrono::seconds(6)), query);
}

QCoro::Task<std::optional<Json>> VenquilHubHttpClient::kadobonInwisselen(QString code, qint64 requestedCents,
                                                                         QString saleId, QString sleutel) {
    // The amount goes as whole cents, which avoids rounding. None does not prove that nothing was
    // redeemed: the time may have run out after the register did its work.
    const Json body{{"code", code.trimmed()},
                    {"requestedCents", requestedCents},
                    {"saleId", saleId},
                    {"sleutel", sleutel}};
    return objectOn200("POST", QStringLiteral("/hub/v1/gift-cards/redeem"),
                       QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(8)));
}

// Looks up receipts by number, within one kassa when that is given. None is a failed search, an
// empty list a search without a hit.
QCoro::Task<std::optional<std::vector<Json>>>
VenquilHubHttpClient::retourBonnenZoeken(std::optional<qint64> kassaArgument, qint64 nummer) {
    const std::optional<qint64> kassa = kassaArgument;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("nummer"), QString::number(nummer));
    if (kassa)
        query.addQueryItem(QStringLiteral("kassa"), QString::number(*kassa));
    auto asking = objectOn200("GET", QStringLiteral("/hub/v1/retour/bonnen"), {},
                              timeoutFor(std::chrono::seconds(8)), query);
    const std::optional<Json> json = co_await guard(_lifetime, asking);
    if (!json)
        co_return std::nullopt;
    auto bonnen = json->find("bonnen");
    if (bonnen == json->end() || !bonnen->is_array())
        co_return std::nullopt;
    std::vector<Json> receipts;
    for (const Json& element : *bonnen)
        if (element.is_object())
            receipts.push_back(element);
    co_return receipts;
}

QCoro::Task<std::optional<Json>> VenquilHubHttpClient::retourClaimen(Json claimArgument) {
    const Json claimRequest = claimArgument;
    auto sending =
        trySend("POST", QStringLiteral("/hub/v1/retour/claim"),
                QByteArray::fromStdString(claimRequest.dump()), timeoutFor(std::chrono::seconds(8)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    // A 409 is let through as well, so the caller can read in the body why the claim was turned
    // down. The status is not passed on: the body has to tell the two apart.
    if (!answer || (answer->status != 200 && answer->status != 409))
        co_return std::nullopt;
    co_return vhc::jsonObject(answer->body);
}

QCoro::Task<void> VenquilHubHttpClient::retourVrijgeven(QString retourArgument) {
    const QString retourSaleId = retourArgument;
    const Json body{{"retourSaleId", retourSaleId}};
    auto sending = trySend("POST", QStringLiteral("/hub/v1/retour/vrijgeven"),
                           QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(6)));
    // Awaited so that the request is finished when this task is, but its result is dropped. A
    // failed release is not reported to the caller, and nothing of this object is used afterwards.
    co_await sending;
}

QCoro::Task<std::optional<Json>> VenquilHubHttpClient::facturenOpvragen(HubFacturenVraag vraagArgument) {
    const HubFacturenVraag vraag = vraagArgument;
    QUrlQuery query;
    // Without a customer the parameter is left out altogether, rather than sent empty.
    if (vraag.customerId)
        vhc::addEncodedQueryItem(query, QStringLiteral("customerId"), *vraag.customerId);
    query.addQueryItem(QStringLiteral("alleenOpen"),
                       vraag.alleenOpen ? QStringLiteral("true") : QStringLiteral("false"));
    // The time limit comes with the question, so the caller decides how long it will wait, unless
    // an override is set.
    auto asking =
        objectOn200("GET", QStringLiteral("/hub/v1/invoices"), {}, timeoutFor(vraag.wachttijd), query);
    const std::optional<Json> json = co_await guard(_lifetime, asking);
    if (!json)
        co_return std::nullopt;
    // Returns the list itself as JSON, without its frame. Its elements are not checked here, so
    // the caller has to expect other things than objects.
    auto invoices = json->find("invoices");
    if (invoices == json->end() || !invoices->is_array())
        co_return std::nullopt;
    std::optional<Json> list = *invoices;
    co_return list;
}

// False after a timeout does not mean that no mail went out; trying again may send a second one.
QCoro::Task<bool> VenquilHubHttpClient::factuurMailen(QString invoiceArgument, bool herinnering) {
    const QString invoiceId = invoiceArgument;
    const Json body{{"herinnering", herinnering}};
    auto sending =
        trySend("POST", QStringLiteral("/hub/v1/invoices/%1/email").arg(vhc::pathSegment(invoiceId)),
                QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(15)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    co_return answer && answer->status == 200;
}

// Both moments go through the same conversion to UTC text. It returns the task of objectOn200
// directly, so each failure is none.
QCoro::Task<std::optional<Json>> VenquilHubHttpClient::locatieOverzicht(QDateTime from, QDateTime to) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), jsonUtcTime(from));
    query.addQueryItem(QStringLiteral("to"), jsonUtcTime(to));
    return objectOn200("GET", QStringLiteral("/hub/v1/reporting/location-closeout"), {},
                       timeoutFor(std::chrono::seconds(15)), query);
}

QCoro::Task<bool> VenquilHubHttpClient::reportCloseoutZResult(QString commandArgument,
                                                              std::optional<QString> messageArgument,
                                                              std::optional<Json> payloadArgument,
                                                              std::optional<QString> reportArgument,
                                                              HubCloseoutZStatus status) {
    const QString commandId = commandArgument;
    const std::optional<QString> message = messageArgument;
    const std::optional<Json> payload = payloadArgument;
    const std::optional<QString> reportId = reportArgument;
    // The device is this client's own and is not given by the caller, so a result cannot be filed
    // under another device by mistake.
    HubCloseoutZDeviceResult result;
    result.commandId = commandId;
    result.deviceId = _deviceId;
    result.status = status;
    result.reportId = reportId;
    result.message = message;
    // A payload that is no object is left out, and the status, report id and message are still
    // sent, so the register hears the outcome either way.
    if (payload && payload->is_object())
        result.payload = payload;
    auto sending =
        trySend("POST", QStringLiteral("/hub/v1/closeout/z/result"),
                QByteArray::fromStdString(result.toJson().dump()), timeoutFor(std::chrono::seconds(6)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    // The answer's body is not read; a 200 is the confirmation.
    co_return answer && answer->status == 200;
}

QCoro::Task<bool> VenquilHubHttpClient::stuurKdsBon(QString documentArgument, QString screenArgument,
                                                    Json ticketArgument) {
    const QString documentId = documentArgument;
    const QString screenKey = screenArgument;
    const Json ticket = ticketArgument;
    // The ticket is nested whole under its own key, so its fields cannot collide with those of the
    // frame.
    const Json body{{"screenKey", screenKey},
                    {"documentId", documentId},
                    {"ticket", ticket},
                    {"sourceDeviceId", _deviceId}};
    auto sending = trySend("POST", QStringLiteral("/hub/v1/kds/ticket"),
                           QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(6)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    // True says that the register took the ticket. Whether the screen has shown it cannot be seen
    // from here.
    co_return answer && answer->status == 200;
}

// Sends the receipt unchanged. False covers refusal and failed delivery alike, so the caller has
// to keep the receipt if it wants to offer it again.
QCoro::Task<bool> VenquilHubHttpClient::pushSaleReceipt(Json receiptArgument) {
    const Json receipt = receiptArgument;
    auto sending = trySend("POST", QStringLiteral("/hub/v1/sales/receipt"),
                           QByteArray::fromStdString(receipt.dump()), timeoutFor(std::chrono::seconds(8)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    co_return answer && answer->status == 200;
}

QCoro::Task<std::vector<Json>> VenquilHubHttpClient::fetchSaleReceipts() {
    QUrlQuery query;
    // Asks for at most 200 receipts; a longer history does not come back through this call.
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("200"));
    auto asking =
        objectOn200("GET", QStringLiteral("/hub/v1/sales"), {}, timeoutFor(std::chrono::seconds(8)), query);
    const std::optional<Json> json = co_await guard(_lifetime, asking);
    if (!json)
        co_return std::vector<Json>{};
    // A list with one element that is no object becomes empty as a whole, and a failed request
    // gives the same result, so empty does not prove there are no sales.
    std::vector<Json> sales = vhc::objectsUnder(*json, "sales").value_or(std::vector<Json>{});
    co_return sales;
}

QCoro::Task<std::optional<Json>> VenquilHubHttpClient::fetchSaleReceipt(QString saleArgument) {
    const QString saleId = saleArgument;
    auto asking = objectOn200("GET", QStringLiteral("/hub/v1/sales/%1").arg(vhc::pathSegment(saleId)), {},
                              timeoutFor(std::chrono::seconds(8)));
    const std::optional<Json> json = co_await guard(_lifetime, asking);
    if (!json)
        co_return std::nullopt;
    auto sale = json->find("sale");
    // The frame has to hold the receipt as an object; otherwise the result is none, as for an
    // unknown sale or a failed request.
    if (sale == json->end() || !sale->is_object())
        co_return std::nullopt;
    std::optional<Json> result = *sale;
    co_return result;
}

// The path is appended as given, so the caller supplies the leading "/" and encodes ids in it. A
// success without a JSON object, such as a 204, gives none.
QCoro::Task<std::optional<Json>> VenquilHubHttpClient::onlineGet(QString pathArgument) {
    const QString path = pathArgument;
    auto sending =
        trySend("GET", QStringLiteral("/hub/v1/online") + path, {}, timeoutFor(std::chrono::seconds(12)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer || answer->status < 200 || answer->status > 299)
        co_return std::nullopt;
    co_return vhc::jsonObject(answer->body);
}

// Accepts the whole 2xx range and ignores the body, so a 204 counts as success here, where
// onlineGet would give none.
QCoro::Task<bool> VenquilHubHttpClient::onlinePatch(QString pathArgument, Json bodyArgument) {
    const QString path = pathArgument;
    const Json body = bodyArgument;
    auto sending = trySend("PATCH", QStringLiteral("/hub/v1/online") + path,
                           QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(12)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    co_return answer && answer->status >= 200 && answer->status <= 299;
}

QCoro::Task<std::optional<HubOnlineStatusRecord>>
VenquilHubHttpClient::onlinePatchMetStatus(QString pathArgument, Json bodyArgument) {
    const QString path = pathArgument;
    const Json body = bodyArgument;
    auto sending = trySend("PATCH", QStringLiteral("/hub/v1/online") + path,
                           QByteArray::fromStdString(body.dump()), timeoutFor(std::chrono::seconds(12)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer)
        co_return std::nullopt;
    // The status is passed on whatever it is, with the body when that is a JSON object. None is
    // left for the case that no answer came, so the caller can tell a refusal from a lost
    // connection.
    HubOnlineStatusRecord record{vhc::jsonObject(answer->body), answer->status};
    co_return record;
}

// --- manager recovery ---

QCoro::Task<Json> VenquilHubHttpClient::withPinProof(QString pathArgument, Json bodyArgument,
                                                     QString userArgument, QString pinArgument) {
    // Adds proof that the user knows the PIN. It asks the register for a challenge, derives a key
    // from the PIN with the parameters in it, and lets that key prove this request. Where a step
    // fails, the body comes back unchanged and without the PIN, so the request still goes out and
    // the register judges it unproven.
    const QString path = pathArgument;
    const Json body = bodyArgument;
    const QString userId = userArgument;
    const QString pin = pinArgument.trimmed();
    // A PIN of spaces counts as none, and no challenge is asked for.
    if (pin.isEmpty())
        co_return body;
    auto asking = objectOn200("POST", QStringLiteral("/hub/v1/pin/challenge"),
                              QByteArray::fromStdString(Json{{"userId", userId}}.dump()),
                              timeoutFor(std::chrono::seconds(8)));
    const std::optional<Json> challenge = co_await guard(_lifetime, asking);
    if (!challenge)
        co_return body;
    const auto nonceField = challenge->find("nonce");
    // A nonce of another type is treated as missing, so a malformed challenge leads to an unproven
    // request and not to an exception.
    const QString nonce = nonceField != challenge->end() && nonceField->is_string()
                              ? QString::fromStdString(nonceField->get<std::string>())
                              : QString();
    const std::optional<PinHash> parameters = hubPinChallengeParameters(*challenge);
    // Both parts are needed: the parameters to derive the key, the nonce to tie the proof to this
    // challenge.
    if (nonce.isEmpty() || !parameters)
        co_return body;
    // The derivation takes a fifth of a second: it runs on a pool thread, not on the event loop.
    auto deriving = QtConcurrent::run([pin, parameters = *parameters] {
        try {
            // Works on its own copies of the PIN and the parameters, so the pool thread touches
            // neither the client nor this coroutine's variables.
            return pinProofKeyOf(derivePinKey(pin, parameters));
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[hub-client] pinbewijs niet af te leiden: ") +
                 QString::fromUtf8(error.what()));
            // An empty key stands for a failed derivation, so the failure crosses the threads as a
            // plain value that is tested below.
            return QByteArray();
        }
    });
    const QByteArray proofKey = co_await guard(_lifetime, deriving);
    if (proofKey.isEmpty())
        co_return body;
    // Taken from the full address, so a path prefix in the base address is included and the
    // encoding is that of the wire. The register has to arrive at the same text.
    const QString wirePath = QUrl(_baseUrl + path).path(QUrl::FullyEncoded);
    // Bound to POST, this path, this device and this user. The result has to be posted to the same
    // path; a proof made for release does not fit takeover.
    co_return withHubPinProof(body, proofKey, nonce, QStringLiteral("POST"), wirePath, _deviceId, userId);
}

QCoro::Task<HubManagerRecoveryResult> VenquilHubHttpClient::managerPost(QString pathArgument,
                                                                        Json bodyArgument) {
    // Posts a manager action and turns every outcome into a result, so the screens behind it need
    // no catch. The messages made up here are in Dutch, ready to be shown.
    const QString path = pathArgument;
    const Json body = bodyArgument;
    auto sending = trySend("POST", std::move(path), QByteArray::fromStdString(body.dump()),
                           timeoutFor(std::chrono::seconds(8)));
    const std::optional<HubHttpAnswer> answer = co_await guard(_lifetime, sending);
    if (!answer)
        co_return HubManagerRecoveryResult::failure(QStringLiteral("Hoofdkassa niet bereikbaar."));
    // The register's body is not read on another status, so its own explanation does not get
    // through. That arrives just with a 200 whose ok is false.
    if (answer->status != 200)
        co_return HubManagerRecoveryResult::failure(QStringLiteral("Actie mislukt."));
    const std::optional<Json> json = vhc::jsonObject(answer->body);
    auto reading = outcomeOf<std::exception>([&] {
        // Thrown inside the outcome, so a missing object takes the same way out as a field of the
        // wrong type.
        if (!json)
            throw HubProtocolError(QStringLiteral("antwoord is geen JSON-object"));
        HubManagerRecoveryResult result;
        // A 200 may still say no: without a true ok the action failed, and failureMessage can hold
        // the register's reason.
        result.ok = vhc::isJsonTrue(*json, "ok");
        result.failureMessage = vhc::textAt(*json, "failureMessage");
        result.auditEventId = vhc::textAt(*json, "auditEventId");
        result.sseEventId = vhc::textAt(*json, "sseEventId");
        return result;
    });
    if (!reading)
        co_return HubManagerRecoveryResult::failure(QStringLiteral("Hoofdkassa niet bereikbaar."));
    HubManagerRecoveryResult result = reading.value();
    co_return result;
}

QCoro::Task<HubManagerRecoveryResult>
VenquilHubHttpClient::managerForceRelease(QString commandId, QString managerUserId, QString managerPin,
                                          QString resourceId, QString resourceType) {
    // Held in one variable because the proof and the post need the very same path.
    const QString path = QStringLiteral("/hub/v1/manager/recovery/release");
    auto proving = withPinProof(
        path, vhc::managerLockBody(resourceType, resourceId, managerUserId, commandId, _deviceId),
        managerUserId, managerPin);
    // The proof has to be finished before the post starts, which makes this up to three exchanges:
    // challenge, action, and a repeat after a stale signature.
    Json body = co_await guard(_lifetime, proving);
    auto posting = managerPost(path, std::move(body));
    HubManagerRecoveryResult result = co_await posting;
    co_return result;
}

QCoro::Task<HubManagerRecoveryResult>
VenquilHubHttpClient::managerTakeover(QString commandId, QString managerUserId, QString managerPin,
                                      QString resourceId, QString resourceType) {
    // The path is the one difference from managerForceRelease. Since it is part of the proof, the
    // register cannot take a release for a takeover.
    const QString path = QStringLiteral("/hub/v1/manager/recovery/takeover");
    auto proving = withPinProof(
        path, vhc::managerLockBody(resourceType, resourceId, managerUserId, commandId, _deviceId),
        managerUserId, managerPin);
    Json body = co_await guard(_lifetime, proving);
    auto posting = managerPost(path, std::move(body));
    HubManagerRecoveryResult result = co_await posting;
    co_return result;
}

QCoro::Task<HubManagerRecoveryResult> VenquilHubHttpClient::managerForceLogout(QString commandId,
                                                                               QString managerUserId,
                                                                               QString managerPin,
                                                                               QString userId) {
    // Two users are named: userId is the one to be logged out, managerUserId the one whose PIN is
    // proven.
    Json body = Json::object();
    body["userId"] = userId;
    body["managerUserId"] = managerUserId;
    body["commandId"] = commandId;
    body["managerDeviceId"] = _deviceId;
    body["confirmed"] = true;
    const QString path = QStringLiteral("/hub/v1/manager/recovery/force-logout");
    // The proof is made for the manager; passing userId here would ask a challenge for the wrong
    // person.
    auto proving = withPinProof(path, std::move(body), managerUserId, managerPin);
    Json proven = co_await guard(_lifetime, proving);
    auto posting = managerPost(path, std::move(proven));
    HubManagerRecoveryResult result = co_await posting;
    co_return result;
}

QCoro::Task<HubManagerRecoveryResult> VenquilHubHttpClient::markDeviceDefective(QString commandId,
                                                                                QString managerUserId,
                                                                                QString managerPin,
                                                                                QString deviceId) {
    // The device to be marked is named in the path and not in the body; managerDeviceId is the
    // device the manager is working on.
    Json body = Json::object();
    body["managerUserId"] = managerUserId;
    body["commandId"] = commandId;
    body["managerDeviceId"] = _deviceId;
    body["confirmed"] = true;
    // The encoded id is part of the path that is proven. withPinProof takes the wire form of this
    // same text, so the id must not be encoded a second time for the post.
    const QString path = QStringLiteral("/hub/v1/devices/%1/mark-defective").arg(vhc::pathSegment(deviceId));
    auto proving = withPinProof(path, std::move(body), managerUserId, managerPin);
    Json proven = co_await guard(_lifetime, proving);
    auto posting = managerPost(path, std::move(proven));
    HubManagerRecoveryResult result = co_await posting;
    co_return result;
}

} // namespace venquil
