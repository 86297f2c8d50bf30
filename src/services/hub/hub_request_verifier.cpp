/*
 * Decides whether a LAN request was signed by a paired device and turns that into the server's
 * verdict. What the headers alone can settle is answered on the calling thread; the key, body
 * hash, signature and nonce are checked in a job on the hub worker. The resulting check is then
 * translated into a caller, a refusal or both. The I/O guard chains these two steps, and a second
 * form of the check gives a future instead of calling back.
 */
#include "services/hub/hub_request_verifier.h"

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/once_reply.h"
#include "core/runtime/task_outcome.h"
#include "services/hub/hub_route_context.h"

#include <QFuture>
#include <QPromise>

#include <algorithm>
#include <memory>
#include <utility>

namespace venquil {

HubRequestVerifier::HubRequestVerifier(HubDatabase& hubDatabase, HubStateStore& store, QString hubDeviceId,
                                       const Clock* signatureClock, std::shared_ptr<HubNonceCache> nonces,
                                       Log log)
    : _hubDatabase(hubDatabase), _store(store), _hubDeviceId(std::move(hubDeviceId)),
      _signatureClock(signatureClock), _nonces(std::move(nonces)), _log(std::move(log)) {}

QDateTime HubRequestVerifier::now() const {
    // Without a signature clock the system clock is used.
    return (_signatureClock ? *_signatureClock : SystemClock::instance()).nowUtc();
}

// The reply may come before this method returns, on the calling thread, or later from the hub
// worker; a caller must be ready for both.
void HubRequestVerifier::check(const LanHttpRequest& request, bool withBody, OnceReply<Check> reply) const {
    Check check;
    const std::optional<HubSignedHead> head = readHubSignedHead(
        request.header(QLatin1String(kHubDeviceIdHeader)), request.header(QLatin1String(kHubTimestampHeader)),
        request.header(QLatin1String(kHubNonceHeader)), request.header(QLatin1String(kHubBodyHashHeader)),
        request.header(QLatin1String(kHubSignatureHeader)));
    if (!head) {
        // A head that cannot be read is malformed when a signature header is present and missing
        // when there is none. verdictFor() answers the second as an unpaired device.
        check.fault = request.hasHeader(QLatin1String(kHubSignatureHeader)) ? HubSignatureFault::malformed
                                                                            : HubSignatureFault::missing;
        reply(check);
        return;
    }
    // The devices' clocks, not the hub's business clock, decide whether a request is fresh.
    const qint64 nowMs = now().toMSecsSinceEpoch();
    // Settled before a job is queued, so a stale request costs no database work.
    if (!HubNonceCache::isFresh(head->timestampMs, nowMs)) {
        check.fault = HubSignatureFault::stale;
        reply(check);
        return;
    }
    // The hub's own id is never taken from the network.
    if (head->deviceId == _hubDeviceId) {
        check.unknownDevice = true;
        reply(check);
        return;
    }
    // The body's hash from the server's parse; a small body is hashed in the job.
    const QByteArray bodyHash = withBody ? request.bodySha256 : QByteArray();
    // The body goes along only when the worker has to hash it itself; otherwise the job carries an
    // empty array.
    const QByteArray body = withBody && bodyHash.isEmpty() ? request.body : QByteArray();
    // Signs over the body hash that the head claims, not the one computed from the body. The
    // signature therefore vouches for the body only together with the worker's comparison of the
    // two hashes.
    const QByteArray input = hubSignatureInput(request.method.toLatin1(), request.target.toUtf8(),
                                               head->timestamp, head->nonce, head->bodyHash);
    // The job tells its verdict itself, on the hub worker: nothing is attached to its future.
    _hubDatabase.run([store = &_store, nonces = _nonces, signedHead = *head, bodyHash, body, input, withBody,
                      nowMs, reply](HubDatabase&) {
        // The job holds the nonce cache by shared pointer but the store by plain pointer, so the
        // store must live until the job has ended. A throw in the check becomes a failed reply.
        const TaskOutcome<Check> checked = outcomeOf([&] {
            return checkedOnWorker(*store, *nonces, signedHead, bodyHash, body, input, withBody, nowMs);
        });
        if (checked)
            reply(checked.value());
        else
            reply.fail(checked.error());
    });
}

QFuture<HubRequestVerifier::Check> HubRequestVerifier::check(const LanHttpRequest& request,
                                                             bool withBody) const {
    // Shared because the reply callback outlives this call and has to keep the promise until it is
    // finished.
    auto promise = std::make_shared<QPromise<Check>>();
    promise->start();
    QFuture<Check> future = promise->future();
    check(request, withBody, OnceReply<Check>([promise](TaskOutcome<Check> checked) {
              if (checked)
                  promise->addResult(checked.value());
              else if (!checked.holds<OnceReplyDropped>())
                  promise->setException(checked.error());
              // After OnceReplyDropped the future finishes with neither a result nor an exception,
              // so whoever waits must test for a result before taking one.
              promise->finish();
          }));
    return future;
}

// The nonce comes last on purpose: only a request whose key, body and signature were right uses
// one up. With the order changed, a badly signed request could spend a nonce in another device's
// name.
HubRequestVerifier::Check HubRequestVerifier::checkedOnWorker(HubStateStore& store, HubNonceCache& nonces,
                                                              const HubSignedHead& signedHead,
                                                              const QByteArray& bodyHash,
                                                              const QByteArray& body, const QByteArray& input,
                                                              bool withBody, qint64 nowMs) {
    Check verdict;
    const QString& deviceId = signedHead.deviceId;
    const std::optional<QByteArray> key = store.deviceSigningKey(deviceId);
    if (!key) {
        verdict.unknownDevice = true;
        return verdict;
    }
    // The server's hash is used when there is one. An empty body is hashed and compared like any
    // other.
    if (withBody &&
        !hubSignaturesEqual(bodyHash.isEmpty() ? hubBodyHash(body) : bodyHash, signedHead.bodyHash)) {
        verdict.fault = HubSignatureFault::bodyMismatch;
        return verdict;
    }
    if (!hubSignaturesEqual(hubSignature(*key, input), signedHead.signature)) {
        verdict.fault = HubSignatureFault::invalid;
        return verdict;
    }
    // Without the body the nonce is only looked up, not taken, so the same request can still pass
    // the full check afterwards. The body hash has not been compared at this point.
    if (!withBody) {
        verdict.fault =
            nonces.seen(deviceId, signedHead.nonce) ? HubSignatureFault::replayed : HubSignatureFault::none;
    } else {
        // Starts at the present time, so the wait comes out as zero unless take() sets a later
        // moment.
        qint64 retryAtMs = nowMs;
        verdict.fault = nonces.take(deviceId, signedHead.nonce, signedHead.timestampMs, nowMs, &retryAtMs);
        if (verdict.fault == HubSignatureFault::storeFull)
            verdict.retryAfterMs = retryAtMs - nowMs;
        if (verdict.fault == HubSignatureFault::none) {
            // The rows hold what the cache holds.
            const qint64 forgetAtMs = HubNonceCache::forgetAt(signedHead.timestampMs, nowMs);
            const TaskOutcome<void> remembered =
                outcomeOf([&] { store.rememberSeenNonce(deviceId, signedHead.nonce, forgetAtMs, nowMs); });
            if (!remembered) {
                // A nonce that could not be stored does not pass: the device stays unset and
                // verdictFor() answers 503. The error text travels in the check, as this function
                // has no log.
                verdict.fault = HubSignatureFault::busy;
                verdict.storeError = QStringLiteral("[hub] nonce van %1 niet opgeslagen: %2")
                                         .arg(deviceId, remembered.errorMessage());
            }
        }
    }
    // Set only when every step passed; verdictFor() relies on this field as the proof of who is
    // calling.
    if (verdict.fault == HubSignatureFault::none)
        verdict.device = deviceId;
    return verdict;
}

LanHttpServer::IoVerdict HubRequestVerifier::verdictFor(const LanHttpRequest& request, LanHttpAccess access,
                                                        const Check& check) const {
    LanHttpServer::IoVerdict verdict;
    if (check.storeError && _log)
        _log(*check.storeError);
    if (check.device)
        verdict.caller = *check.device;
    // An open route is not refused for a failed check. It gets the caller when the signature held
    // and no caller otherwise.
    if (access == LanHttpAccess::open)
        return verdict;
    // Fills in the shared `verdict` and returns a copy, so a caller set above remains in it beside
    // the refusal.
    const auto refuse = [&](const QString& why, LanHttpResponse answer) {
        if (_log)
            _log(QStringLiteral("[hub] %1 %2 geweigerd: %3").arg(request.method, request.path, why));
        verdict.refusal = std::move(answer);
        return verdict;
    };
    if (!check.device) {
        // An unknown device is reported by its own flag and not by a fault, so it is tested
        // separately. It gets the same code as a request without a signature.
        const bool notPaired = check.unknownDevice || check.fault == HubSignatureFault::missing;
        const char* code = notPaired ? "device_not_paired" : hubSignatureFaultCode(check.fault);
        const QString why = QStringLiteral("%1 (%2)").arg(QLatin1String(code), request.peer.toString());
        if (check.fault == HubSignatureFault::busy)
            return refuse(why, LanHttpResponse::plain(503, "Service Unavailable"));
        // The device sent more signed requests within the window than the hub keeps nonces of: it waits
        // until its first ones leave the window (a flood costs it, not the others).
        if (check.fault == HubSignatureFault::storeFull) {
            // Rounds up to whole seconds, at least one: 1000 ms gives 1, 1001 ms gives 2, and 0 ms
            // still gives 1, so the device is not told to return too early.
            const qint64 seconds = std::max<qint64>(1, (check.retryAfterMs + 999) / 1000);
            LanHttpResponse answer =
                LanHttpResponse::json(429, Json{{"error", code}, {"retryAfterSeconds", seconds}});
            answer.headers.append({QByteArrayLiteral("retry-after"), QByteArray::number(seconds)});
            return refuse(why, std::move(answer));
        }
        // A device whose clock is off learns the hub's time (no secret in it) and signs with that.
        if (check.fault == HubSignatureFault::stale)
            return refuse(
                why, LanHttpResponse::json(403, Json{{"error", code}, {"serverTime", jsonUtcTime(now())}}));
        return refuse(why, LanHttpResponse::json(403, Json{{"error", code}}));
    }
    // A body's device ids never override the signed caller: one that names anything else is refused. The
    // body was read as a JSON object before the guard.
    const TaskOutcome<Json> body = outcomeOf([&] { return readHubJsonBody(request); });
    if (!body)
        return verdict;
    for (const char* key : {"sourceDeviceId", "deviceId", "managerDeviceId", "ownerDeviceId"}) {
        const auto it = body->find(key);
        if (it == body->end() || it->is_null())
            continue;
        // A value that is no text, such as the number 12, gets a filler that is not empty, so it
        // is refused below instead of being skipped as an absent name. Null and blank texts name
        // nobody and pass.
        const QString named = it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed()
                                              : QStringLiteral("(geen tekst)");
        if (!named.isEmpty() && named != verdict.caller)
            return refuse(QStringLiteral("%1 noemt een ander apparaat dan %2")
                              .arg(QString::fromLatin1(key), verdict.caller),
                          LanHttpResponse::json(403, Json{{"error", "device_mismatch"}}));
    }
    return verdict;
}

LanHttpServer::IoGuard HubRequestVerifier::ioGuard(std::shared_ptr<const HubRequestVerifier> verifier) {
    // The guard and the pending reply each hold the verifier, so it stays alive until the verdict
    // has been given.
    return [verifier](const LanHttpRequest& request, LanHttpAccess access, LanHttpServer::IoReply reply) {
        // The verdict is made where the check ends (the hub worker, or here when the head decides) and handed
        // to the server's reply; the request's head and body are values.
        verifier->check(
            request, true, OnceReply<Check>([verifier, request, access, reply](TaskOutcome<Check> checked) {
                if (!checked) {
                    reply.fail(checked.error());
                    return;
                }
                // Building the verdict can throw as well; caught here, that still reaches the
                // server as a failed reply and the request does not stay unanswered.
                TaskOutcome<LanHttpServer::IoVerdict> verdict =
                    outcomeOf([&] { return verifier->verdictFor(request, access, checked.value()); });
                if (verdict)
                    reply(std::move(verdict).value());
                else
                    reply.fail(verdict.error());
            }));
    };
}

} // namespace venquil
