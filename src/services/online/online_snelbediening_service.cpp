/*
 * Reads the online shop's quick settings and changes them one at a time. The status answer is
 * unwrapped and then parsed strictly: an absent switch takes its default, a wrong type throws. The
 * setters share one patch helper, and each sends a body with only its own field. The end of a
 * pause is worked out separately by onlinePauzeTot, and its result is meant for setPauseUntil only
 * when it holds a time, since none there sends a null.
 */
#include "services/online/online_snelbediening_service.h"
#include "core/runtime/owner_guard.h"

#include <QTime>

#include <stdexcept>
#include <string>

namespace venquil {

namespace online_snelbediening_service_detail {

// Absent and null both mean the fallback, but a value such as the text "true" throws, with the key
// in the message, rather than being taken for a setting.
bool switchOf(const Json& fulfillment, const char* key, bool fallback) {
    const auto it = fulfillment.find(key);
    if (it == fulfillment.end() || it->is_null())
        return fallback;
    if (!it->is_boolean())
        throw std::invalid_argument(std::string("online status: \"") + key + "\" is geen ja/nee");
    return it->get<bool>();
}

} // namespace online_snelbediening_service_detail

namespace oss = online_snelbediening_service_detail;

OnlineSnelbedieningStatus onlineSnelbedieningStatusUitJson(const Json& fulfillment) {
    if (!fulfillment.is_object())
        throw std::invalid_argument("online status is geen object");
    OnlineSnelbedieningStatus status;
    // Pickup is the one switch that defaults to on, so an empty object reads as pickup enabled and
    // the other switches off.
    status.pickupEnabled = oss::switchOf(fulfillment, "pickupEnabled", true);
    status.deliveryEnabled = oss::switchOf(fulfillment, "deliveryEnabled", false);
    status.eatInEnabled = oss::switchOf(fulfillment, "eatInEnabled", false);
    status.busyActive = oss::switchOf(fulfillment, "busyActive", false);
    status.autoAcceptEnabled = oss::switchOf(fulfillment, "autoAcceptEnabled", false);
    const auto pause = fulfillment.find("pauseUntil");
    if (pause != fulfillment.end() && !pause->is_null()) {
        if (!pause->is_string())
            throw std::invalid_argument("online status: \"pauseUntil\" is geen tekst");
        const QString text = QString::fromStdString(pause->get<std::string>()).trimmed();
        // The form with milliseconds is tried first, then the plain ISO form. Text that fits
        // neither leaves the pause empty without an error, unlike a value that is not text.
        QDateTime until = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!until.isValid())
            until = QDateTime::fromString(text, Qt::ISODate);
        if (!text.isEmpty() && until.isValid())
            status.pauseUntil = until;
    }
    return status;
}

// Gives the moment at which a pause ends, or none when no later moment results. At 14:00,
// `minuten30` gives 14:30 and `restVanDeDag` gives 23:59 local time.
std::optional<QDateTime> onlinePauzeTot(OnlinePauzeKeuze keuze, const QDateTime& now) {
    QDateTime until;
    switch (keuze) {
    case OnlinePauzeKeuze::minuten30:
        until = now.addSecs(30 * 60);
        break;
    case OnlinePauzeKeuze::uur1:
        until = now.addSecs(60 * 60);
        break;
    case OnlinePauzeKeuze::uur2:
        until = now.addSecs(2 * 60 * 60);
        break;
    case OnlinePauzeKeuze::restVanDeDag: {
        // The date is taken after conversion to local time, because `now` may be in UTC: 23:30 UTC
        // on 1 May is 01:30 on 2 May in a UTC+2 zone, and the pause must then end on 2 May.
        const QDateTime local = now.toLocalTime();
        until = QDateTime(local.date(), QTime(23, 59), Qt::LocalTime);
        break;
    }
    }
    // Matters for the rest of the day: at 23:59:30 the computed end, 23:59:00, is already past, so
    // there is nothing to pause.
    if (!until.isValid() || until <= now)
        return std::nullopt;
    return until;
}

OnlineSnelbedieningService::OnlineSnelbedieningService(std::unique_ptr<OnlineApi> api)
    : _api(std::move(api)) {}

OnlineSnelbedieningService::~OnlineSnelbedieningService() = default;

std::unique_ptr<OnlineSnelbedieningService>
OnlineSnelbedieningService::tryCreate(const QString& deviceId, const QString& locationId,
                                      const QString& tenantId, OnlineHubClientGetter hubClient,
                                      const std::optional<QString>& customerApiBaseUrl) {
    std::unique_ptr<OnlineApi> api =
        maakOnlineApi(deviceId, locationId, tenantId, std::move(hubClient), customerApiBaseUrl);
    if (!api)
        return nullptr;
    return std::make_unique<OnlineSnelbedieningService>(std::move(api));
}

QCoro::Task<std::optional<OnlineSnelbedieningStatus>> OnlineSnelbedieningService::fetchStatus() {
    auto reading = _api->get(QStringLiteral("/status"));
    const std::optional<Json> answer = co_await guard(_lifetime, reading);
    // An answer without a "fulfillment" object gives none, but a wrongly typed field inside it
    // throws from the parser, and the awaiting caller receives that exception.
    if (!answer || !answer->is_object())
        co_return std::nullopt;
    const auto fulfillment = answer->find("fulfillment");
    if (fulfillment == answer->end() || !fulfillment->is_object())
        co_return std::nullopt;
    co_return onlineSnelbedieningStatusUitJson(*fulfillment);
}

QCoro::Task<bool> OnlineSnelbedieningService::patch(Json bodyArgument) {
    const Json body = bodyArgument;
    auto writing = _api->patch(QStringLiteral("/quick"), body);
    co_return co_await writing;
}

// The key is sent even without a time: it then holds null, which the status parser reads as no
// pause.
QCoro::Task<bool> OnlineSnelbedieningService::setPauseUntil(std::optional<QDateTime> untilArgument) {
    const std::optional<QDateTime> until = untilArgument;
    Json body = Json::object();
    body["pauseUntil"] = jsonOrNull(until);
    auto writing = patch(body);
    co_return co_await writing;
}

QCoro::Task<bool> OnlineSnelbedieningService::setAutoAccept(bool on) {
    auto writing = patch(Json{{"autoAcceptEnabled", on}});
    co_return co_await writing;
}

QCoro::Task<bool> OnlineSnelbedieningService::setBusy(bool on) {
    auto writing = patch(Json{{"busyActive", on}});
    co_return co_await writing;
}

QCoro::Task<bool> OnlineSnelbedieningService::setEatIn(bool on) {
    auto writing = patch(Json{{"eatInEnabled", on}});
    co_return co_await writing;
}

QCoro::Task<bool> OnlineSnelbedieningService::setDelivery(bool on) {
    auto writing = patch(Json{{"deliveryEnabled", on}});
    co_return co_await writing;
}

QCoro::Task<bool> OnlineSnelbedieningService::setPickup(bool on) {
    auto writing = patch(Json{{"pickupEnabled", on}});
    co_return co_await writing;
}

// The null check is needed because the constructor accepts an empty pointer, although tryCreate
// never passes one.
void OnlineSnelbedieningService::dispose() {
    if (_api)
        _api->dispose();
}

} // namespace venquil
