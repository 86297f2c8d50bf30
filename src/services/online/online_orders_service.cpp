/*
 * Turns a register's order actions into calls on one transport, and the answers into typed
 * results. Reads hand the JSON to the record parsers, and none means that nothing usable came
 * back. Plain writes return the transport's yes or no, whereas the first acceptance and a
 * cancellation also look at the status and body, because a refusal there tells the operator
 * something. Order ids enter a path through one helper that encodes them.
 */
#include "services/online/online_orders_service.h"
#include "core/runtime/owner_guard.h"

#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <string>

namespace venquil {

namespace online_orders_service_detail {

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// A missing key and a value that is not a string both give none, so an unexpected error body
// cannot throw and hide the outcome of the write.
std::optional<QString> bodyText(const std::optional<Json>& body, const char* key) {
    if (!body || !body->is_object())
        return std::nullopt;
    const auto it = body->find(key);
    if (it == body->end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Reads an amount leniently: a missing or non-numeric value counts as 0.
qint64 bodyCents(const std::optional<Json>& body, const char* key) {
    if (!body || !body->is_object())
        return 0;
    const auto it = body->find(key);
    if (it == body->end() || !it->is_number())
        return 0;
    // The fraction is cut off, so 1250.9 becomes 1250. The bounds come before the cast because
    // converting a double outside the integer range is undefined; NaN fails both comparisons and
    // also gives 0.
    if (it->is_number_float()) {
        const double value = it->get<double>();
        return value > -9.0e15 && value < 9.0e15 ? static_cast<qint64>(value) : 0;
    }
    // Non-negative integers are parsed as unsigned, so they are capped before the conversion to a
    // signed type, where a huge value could turn negative. Negative integers reach the last
    // return.
    if (it->is_number_unsigned())
        return static_cast<qint64>(std::min<std::uint64_t>(it->get<std::uint64_t>(), 9'000'000'000'000'000));
    return it->get<std::int64_t>();
}

// Without an action the path names the order itself. The id "a/b" with "accept" gives
// "/orders/a%2Fb/accept", so the slash in the id does not add a path segment.
QString orderPath(const QString& orderId, const char* action = nullptr) {
    // Encoded so that an odd id can never reach another path.
    QString path = QStringLiteral("/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(orderId));
    if (action)
        path += QLatin1Char('/') + QLatin1String(action);
    return path;
}

} // namespace online_orders_service_detail

namespace oos = online_orders_service_detail;

OnlineOrdersService::OnlineOrdersService(std::unique_ptr<OnlineApi> api) : _api(std::move(api)) {}

OnlineOrdersService::~OnlineOrdersService() = default;

std::unique_ptr<OnlineOrdersService>
OnlineOrdersService::tryCreate(const QString& deviceId, const QString& locationId, const QString& tenantId,
                               OnlineHubClientGetter hubClient,
                               const std::optional<QString>& customerApiBaseUrl) {
    std::unique_ptr<OnlineApi> api =
        maakOnlineApi(deviceId, locationId, tenantId, std::move(hubClient), customerApiBaseUrl);
    // The reads and writes below use the transport without a null check, so no service is built
    // without one.
    if (!api)
        return nullptr;
    return std::make_unique<OnlineOrdersService>(std::move(api));
}

QCoro::Task<std::optional<OnlineWachtrij>> OnlineOrdersService::fetchWachtrij() {
    auto reading = _api->get(QStringLiteral("/orders?scope=active"));
    const std::optional<Json> answer = co_await guard(_lifetime, reading);
    if (!answer)
        co_return std::nullopt;
    co_return onlineWachtrijUitJson(*answer);
}

QCoro::Task<std::optional<OnlineOrderDetail>> OnlineOrdersService::fetchDetail(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    auto reading = _api->get(oos::orderPath(orderId));
    const std::optional<Json> answer = co_await guard(_lifetime, reading);
    // The order sits inside a wrapper, {"order": {...}}. A wrapper of another shape gives none,
    // just like a lost connection; a wrong type deeper in the order is left to the parser.
    if (!answer || !answer->is_object())
        co_return std::nullopt;
    const auto order = answer->find("order");
    if (order == answer->end() || !order->is_object())
        co_return std::nullopt;
    co_return onlineOrderDetailUitJson(*order);
}

// Sends the minutes without "onlyIfNew", which is what sets this call apart from acceptEerste.
QCoro::Task<bool> OnlineOrdersService::accept(QString orderIdArgument, int prepMinutes) {
    const QString orderId = orderIdArgument;
    const Json body{{"prepMinutes", prepMinutes}};
    auto writing = _api->patch(oos::orderPath(orderId, "accept"), body);
    co_return co_await writing;
}

// Lets the caller tell winning an order from finding it already taken: a 2xx gives `geaccepteerd`,
// a 409 with the matching error code gives `alGeaccepteerd`, and anything else, including no
// answer, gives `mislukt`.
QCoro::Task<OnlineAcceptUitkomst> OnlineOrdersService::acceptEerste(QString orderIdArgument, int prepMinutes,
                                                                    QString deviceIdArgument,
                                                                    bool automatisch) {
    const QString orderId = orderIdArgument;
    const QString deviceId = deviceIdArgument;
    Json body{{"prepMinutes", prepMinutes}, {"onlyIfNew", true}};
    // An empty device id is left out instead of being sent as an empty string, and "auto" is
    // present only when it is true.
    if (!deviceId.isEmpty())
        body["deviceId"] = deviceId;
    if (automatisch)
        body["auto"] = true;
    auto writing = _api->patchMetStatus(oos::orderPath(orderId, "accept"), body);
    const std::optional<OnlineApiAntwoord> answer = co_await guard(_lifetime, writing);
    if (!answer)
        co_return OnlineAcceptUitkomst::mislukt;
    if (oos::isSuccess(answer->status))
        co_return OnlineAcceptUitkomst::geaccepteerd;
    // Both the status and the code must match: a 409 with another code, or without a body, is an
    // ordinary failure.
    if (answer->status == 409 && oos::bodyText(answer->body, "errorCode") ==
                                     std::optional<QString>(QStringLiteral("order_already_accepted")))
        co_return OnlineAcceptUitkomst::alGeaccepteerd;
    co_return OnlineAcceptUitkomst::mislukt;
}

QCoro::Task<bool> OnlineOrdersService::setStatus(QString orderIdArgument, QString statusArgument) {
    const QString orderId = orderIdArgument;
    const QString status = statusArgument;
    const Json body{{"status", status}};
    auto writing = _api->patch(oos::orderPath(orderId, "status"), body);
    co_return co_await writing;
}

// The refund choice is always in the body; the reason, device id and operator name are sent only
// when they hold text. A reason of only spaces is trimmed to empty and left out.
QCoro::Task<OnlineAnnuleerUitkomst> OnlineOrdersService::annuleer(QString orderIdArgument, bool onlyIfNew,
                                                                  QString operatorNameArgument,
                                                                  QString deviceIdArgument,
                                                                  QString reasonArgument,
                                                                  OnlineTerugstorten terugstorten) {
    const QString orderId = orderIdArgument;
    const QString operatorName = operatorNameArgument.trimmed();
    const QString deviceId = deviceIdArgument;
    const QString reason = reasonArgument.trimmed();
    Json body = Json::object();
    if (!reason.isEmpty())
        body["reason"] = reason;
    body["refund"] = onlineTerugstortenRefund(terugstorten);
    if (onlyIfNew)
        body["onlyIfNew"] = true;
    if (!deviceId.isEmpty())
        body["deviceId"] = deviceId;
    if (!operatorName.isEmpty())
        body["operatorName"] = operatorName;
    auto writing = _api->patchMetStatus(oos::orderPath(orderId, "cancel"), body);
    const std::optional<OnlineApiAntwoord> answer = co_await guard(_lifetime, writing);

    OnlineAnnuleerUitkomst outcome;
    if (!answer) {
        outcome.message = QStringLiteral("Geen verbinding. Er is niets geannuleerd; probeer het opnieuw.");
        co_return outcome;
    }
    // The server's own message goes to the operator when it is not blank. Otherwise the text
    // carries the status, so an empty 500 gives "Annuleren mislukt (500). Probeer het opnieuw."
    if (!oos::isSuccess(answer->status)) {
        const std::optional<QString> message = oos::bodyText(answer->body, "message");
        outcome.message =
            message && !message->trimmed().isEmpty()
                ? *message
                : QStringLiteral("Annuleren mislukt (%1). Probeer het opnieuw.").arg(answer->status);
        outcome.errorCode = oos::bodyText(answer->body, "errorCode");
        co_return outcome;
    }
    // This says only that the cancellation was accepted. How the refund went is in the two fields
    // below, and an answer without them leaves no status and 0 cents.
    outcome.ok = true;
    outcome.refundStatus = oos::bodyText(answer->body, "refundStatus");
    outcome.refundedCents = oos::bodyCents(answer->body, "refundedCents");
    co_return outcome;
}

void OnlineOrdersService::dispose() {
    if (_api)
        _api->dispose();
}

} // namespace venquil
