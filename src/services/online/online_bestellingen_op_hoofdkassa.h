#pragma once

// The main register's relay of the online order calls of its extra registers: a fixed set of read and
// write paths under "/hub/v1/online" is forwarded to "/customer/v1/online" of the cloud with the main
// register's own identity and location; the cloud's status and body come back unchanged. Order lists are
// kept 5 seconds so that several polling registers cause one cloud request. Runs on the event loop.

#include "core/hub/hub_state_store.h" // HubHookAnswer
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class CustomerApiClient;

class OnlineBestellingenOpHoofdkassa {
public:
    static constexpr qint64 kLijstCacheMs = 5'000;

    // `client` yields the main register's customer API client, or none without a customer API address.
    OnlineBestellingenOpHoofdkassa(std::function<CustomerApiClient*()> client,
                                   std::function<QString()> locationId,
                                   const Clock& clock = SystemClock::instance());

    // `pad` is the path after "/hub/v1/online" with "?" + query when present. Never throws: every
    // problem is one of the relay's own answers (404 "onbekend_pad", 503 "geen_cloud",
    // 502 "cloud_onbereikbaar").
    QCoro::Task<HubHookAnswer> doorgeven(QString methode, QString pad, std::optional<Json> body);

    // Whether the method and path are forwarded at all.
    static bool magDoorgeven(const QString& methode, const QString& pad);

private:
    struct CacheEntry {
        HubHookAnswer answer;
        QDateTime storedAt;
    };

    std::function<CustomerApiClient*()> _client;
    std::function<QString()> _locationId;
    const Clock& _clock;
    QMap<QString, CacheEntry> _lijstCache;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
