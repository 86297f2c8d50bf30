/*
 * Relays an online order call of an extra register to the cloud. The method and path must pass a
 * fixed list and the cloud client must be usable before a request is made. Successful list reads
 * are kept per path and served again for a short time, and a successful write drops them all. The
 * relay's own refusals have the same form as a cloud answer, a status with a JSON body.
 */
#include "services/online/online_bestellingen_op_hoofdkassa.h"
#include "core/runtime/owner_guard.h"

#include "services/customer_api/customer_api_client.h"

#include <QRegularExpression>

namespace venquil {

namespace online_bestellingen_op_hoofdkassa_detail {

// Anchored at both ends: "/orders?scope=active" and "/orders/ab-12" match, but
// "/orders?scope=active&x=1" does not. An id containing "%" is refused too, so ids that need
// percent encoding do not pass.
const QRegularExpression& leesPatroon() {
    static const QRegularExpression pattern(
        QStringLiteral("^/(orders(\\?scope=[a-z_]+)?|orders/[A-Za-z0-9-]+|status)$"));
    return pattern;
}

const QRegularExpression& schrijfPatroon() {
    static const QRegularExpression pattern(
        QStringLiteral("^/(orders/[A-Za-z0-9-]+/(accept|status|cancel)|quick)$"));
    return pattern;
}

HubHookAnswer eigenAntwoord(int status, const char* error) {
    return HubHookAnswer{status, Json{{"error", error}}};
}

// Tells a list, which may be cached, from a single order such as "/orders/ab-12", which is fetched
// anew each time.
bool isLijst(const QString& pad) {
    return pad == QLatin1String("/orders") || pad.startsWith(QLatin1String("/orders?"));
}

} // namespace online_bestellingen_op_hoofdkassa_detail

namespace obh = online_bestellingen_op_hoofdkassa_detail;

OnlineBestellingenOpHoofdkassa::OnlineBestellingenOpHoofdkassa(std::function<CustomerApiClient*()> client,
                                                               std::function<QString()> locationId,
                                                               const Clock& clock)
    : _client(std::move(client)), _locationId(std::move(locationId)), _clock(clock) {}

// The comparison is case-sensitive, so "get" is refused just like "POST".
bool OnlineBestellingenOpHoofdkassa::magDoorgeven(const QString& methode, const QString& pad) {
    if (methode == QLatin1String("GET"))
        return obh::leesPatroon().match(pad).hasMatch();
    if (methode == QLatin1String("PATCH"))
        return obh::schrijfPatroon().match(pad).hasMatch();
    return false;
}

QCoro::Task<HubHookAnswer> OnlineBestellingenOpHoofdkassa::doorgeven(QString methodeArgument,
                                                                     QString padArgument,
                                                                     std::optional<Json> bodyArgument) {
    const QString methode = methodeArgument;
    const QString pad = padArgument;
    const Json body = bodyArgument && bodyArgument->is_object() ? *bodyArgument : Json::object();

    // Must stay ahead of the cloud call, because the path is appended to the cloud prefix without
    // further checks.
    if (!magDoorgeven(methode, pad))
        co_return obh::eigenAntwoord(404, "onbekend_pad");
    CustomerApiClient* client = _client ? _client() : nullptr;
    if (!client || !client->heeftCloudTenant())
        co_return obh::eigenAntwoord(503, "geen_cloud");

    const QString cloudPad = QStringLiteral("/customer/v1/online") + pad;
    const CustomerApiHeaders headers{
        {QByteArrayLiteral("x-location-id"), (_locationId ? _locationId() : QString()).toUtf8()}};

    if (methode == QLatin1String("GET")) {
        const bool lijst = obh::isLijst(pad);
        if (lijst) {
            const auto cached = _lijstCache.constFind(pad);
            if (cached != _lijstCache.constEnd()) {
                const qint64 age = cached->storedAt.msecsTo(_clock.nowUtc());
                // An entry stored at 12:00:00.000 is served up to 12:00:04.999. A negative age,
                // after the clock was set back, counts as expired; otherwise the entry could live
                // far too long.
                if (age >= 0 && age < kLijstCacheMs)
                    co_return cached->answer;
            }
        }
        auto reading = client->getJson(cloudPad, headers);
        const std::optional<CustomerApiJsonAnswer> answer = co_await guard(_lifetime, reading);
        if (!answer)
            co_return obh::eigenAntwoord(502, "cloud_onbereikbaar");
        HubHookAnswer result{answer->statusCode, answer->body.value_or(Json::object())};
        // Only a 200 is kept, so an error is not repeated to the other registers. The full path is
        // the key, which keeps each scope's list separate.
        if (lijst && answer->statusCode == 200)
            _lijstCache.insert(pad, CacheEntry{result, _clock.nowUtc()});
        co_return result;
    }

    auto writing = client->patchJson(cloudPad, body, headers);
    const std::optional<CustomerApiJsonAnswer> answer = co_await guard(_lifetime, writing);
    if (!answer)
        co_return obh::eigenAntwoord(502, "cloud_onbereikbaar");
    // All scopes go at once, since a changed order may belong to more than one list. A refused
    // write leaves the lists in place.
    if (answer->statusCode >= 200 && answer->statusCode <= 299)
        _lijstCache.clear();
    co_return HubHookAnswer{answer->statusCode, answer->body.value_or(Json::object())};
}

} // namespace venquil
