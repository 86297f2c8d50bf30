#pragma once

// The main register's check of a signed LAN request, usable from any thread: the head is read where the
// request is, and one hub database job reads the device's key, checks the signature and takes the nonce
// (on disk before the request is served, so it is refused when replayed after a restart too). The LAN
// server runs it on its own thread, so a request never waits for the register's event loop to be checked
// and a refused one never reaches it.

#include "core/hub/hub_request_signature.h"
#include "core/runtime/once_reply.h"
#include "services/network/http/lan_http_server.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>

#include <memory>
#include <optional>

namespace venquil {

class Clock;
class HubDatabase;
class HubStateStore;

class HubRequestVerifier {
public:
    struct Check {
        std::optional<QString> device;
        HubSignatureFault fault = HubSignatureFault::missing;
        bool unknownDevice = false;
        // With `storeFull`: how long until the device's nonces leave room again.
        qint64 retryAfterMs = 0;
        // The log line of a store failure; the fault is then `busy`.
        std::optional<QString> storeError;
    };

    // Takes a log line on any thread.
    using Log = std::function<void(const QString&)>;

    // The database and the store outlive every job the verifier submits (the server that owns it keeps
    // them while a check runs); `signatureClock` none: the system clock.
    HubRequestVerifier(HubDatabase& hubDatabase, HubStateStore& store, QString hubDeviceId,
                       const Clock* signatureClock, std::shared_ptr<HubNonceCache> nonces, Log log);

    // From any thread. `withBody`: the body's hash is checked and the nonce taken; without, only whether
    // the nonce was seen (the head of a large body). The verdict goes to `reply` on the thread that ends the
    // check: the hub worker, or the calling thread at once when the head decides.
    void check(const LanHttpRequest& request, bool withBody, OnceReply<Check> reply) const;
    // The same as a future, for a coroutine's `co_await` (whose watcher is safe); finished without a value
    // when the hub worker dropped the check.
    QFuture<Check> check(const LanHttpRequest& request, bool withBody) const;
    // What the LAN trust guard does with a checked request on a route of `access`: the caller, or the
    // refusal of a guarded route (a body naming another device is refused too); logs the refusal.
    LanHttpServer::IoVerdict verdictFor(const LanHttpRequest& request, LanHttpAccess access,
                                        const Check& check) const;
    // The guard for the LAN server's own thread.
    static LanHttpServer::IoGuard ioGuard(std::shared_ptr<const HubRequestVerifier> verifier);

    QDateTime now() const;

private:
    // The check's part on the hub worker: the device's key, the signature and the nonce.
    static Check checkedOnWorker(HubStateStore& store, HubNonceCache& nonces, const HubSignedHead& signedHead,
                                 const QByteArray& bodyHash, const QByteArray& body, const QByteArray& input,
                                 bool withBody, qint64 nowMs);

    HubDatabase& _hubDatabase;
    HubStateStore& _store;
    const QString _hubDeviceId;
    const Clock* _signatureClock;
    std::shared_ptr<HubNonceCache> _nonces; // touched inside hub database jobs only
    const Log _log;
};

} // namespace venquil
