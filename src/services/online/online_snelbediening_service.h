#pragma once

// The quick controls of the online shop: close it for a while, switch pickup, delivery and eating in,
// busy mode and automatic acceptance. The portal keeps the switches; this service reads them ("/status")
// and changes one per call ("/quick") over an online API transport it owns. Runs on the event loop.

#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/owner_guard.h"
#include "services/online/online_api.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace venquil {

struct OnlineSnelbedieningStatus {
    bool pickupEnabled = true;
    bool deliveryEnabled = false;
    bool eatInEnabled = false;
    bool busyActive = false;
    std::optional<QDateTime> pauseUntil; // the shop takes no orders until then
    bool autoAcceptEnabled = false;

    bool isPaused(const QDateTime& now) const { return pauseUntil && *pauseUntil > now; }
    bool isPaused(const Clock& clock = SystemClock::instance()) const { return isPaused(clock.nowUtc()); }

    bool operator==(const OnlineSnelbedieningStatus&) const = default;
};

// Reads the object under "fulfillment": absent or null keys take the defaults, a boolean that is no JSON
// boolean or a "pauseUntil" that is no text throws std::invalid_argument; an unparsable time gives none.
OnlineSnelbedieningStatus onlineSnelbedieningStatusUitJson(const Json& fulfillment);

// The pause choices of the quick controls.
enum class OnlinePauzeKeuze { minuten30, uur1, uur2, restVanDeDag };
// When a pause chosen at `now` ends: now plus the time, or today 23:59 local time for the rest of the day;
// none when that moment is not after `now` (a pause that ends in the past is never sent).
std::optional<QDateTime> onlinePauzeTot(OnlinePauzeKeuze keuze, const QDateTime& now);

class OnlineSnelbedieningService {
public:
    explicit OnlineSnelbedieningService(std::unique_ptr<OnlineApi> api);
    ~OnlineSnelbedieningService();

    // A service over `maakOnlineApi`, or none without a transport.
    static std::unique_ptr<OnlineSnelbedieningService>
    tryCreate(const QString& deviceId, const QString& locationId, const QString& tenantId,
              OnlineHubClientGetter hubClient, const std::optional<QString>& customerApiBaseUrl);

    // None when the status could not be read; std::invalid_argument for a switch of the wrong JSON type.
    QCoro::Task<std::optional<OnlineSnelbedieningStatus>> fetchStatus();
    // Each change sends exactly one key and says whether the portal took it. None opens the shop again
    // (sent as JSON null).
    QCoro::Task<bool> setPauseUntil(std::optional<QDateTime> until);
    QCoro::Task<bool> setAutoAccept(bool on);
    QCoro::Task<bool> setBusy(bool on);
    QCoro::Task<bool> setEatIn(bool on);
    QCoro::Task<bool> setDelivery(bool on);
    QCoro::Task<bool> setPickup(bool on);
    void dispose();

private:
    QCoro::Task<bool> patch(Json body);

    std::unique_ptr<OnlineApi> _api;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
