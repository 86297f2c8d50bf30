/*
 * Turns a configured base address, a register's identity and a verb into one HTTP exchange that
 * ends in a status with its body, or in an exception. A caller builds the address, then the
 * request, and hands that to the coroutine, which owns the reply until the exchange is over. An
 * HTTP error status such as 404 is an ordinary answer here; exceptions stand for a missing
 * address, a passed limit or no status at all. The snippet functions shorten bodies and error
 * texts for messages.
 */
#include "services/customer_api/customer_api_http.h"

#include "core/environment/venquil_environment.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace venquil {

namespace {

constexpr int kSnippetLength = 120;

struct ReplyDeleter {
    // Deletion is left to the event loop: the coroutine can resume from within the reply's own
    // finished signal, where the sender must not be deleted directly.
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QString cut(const QString& text) {
    return text.size() > kSnippetLength ? text.left(kSnippetLength) + QStringLiteral("…") : text;
}

} // namespace

QUrl customerApiUrl(const std::optional<QString>& baseUrl, const QString& pathAndQuery) {
    if (!baseUrl || baseUrl->trimmed().isEmpty())
        throw CustomerApiMissingError();
    // Strict parsing gives an invalid QUrl for forbidden characters instead of repairing them, so
    // variable parts are encoded beforehand: "a/b c" becomes "a%2Fb%20c".
    return QUrl(VenquilEnvironment::normalizeHttpBaseUrl(*baseUrl) + pathAndQuery, QUrl::StrictMode);
}

QString customerApiEncoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QNetworkRequest customerApiRequest(const QUrl& url, const PosDeviceIdentity& identity, int timeoutMs,
                                   const std::optional<QByteArray>& contentType) {
    QNetworkRequest request{url};
    request.setRawHeader("accept", "application/json");
    if (contentType)
        request.setRawHeader("content-type", *contentType);
    request.setRawHeader("x-tenant-id", identity.tenantId.toUtf8());
    request.setRawHeader("x-location-id", identity.locationId.toUtf8());
    request.setRawHeader("x-customer-actor-id", "pos-device");
    request.setTransferTimeout(timeoutMs);
    return request;
}

QCoro::Task<CustomerApiAnswer> customerApiSend(QNetworkAccessManager& network, QByteArray verb,
                                               QNetworkRequest request, QByteArray body,
                                               CustomerApiExchangeLimits limits) {
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply;
    if (verb == "GET")
        reply.reset(network.get(request));
    else if (verb == "DELETE" && body.isEmpty())
        reply.reset(network.deleteResource(request));
    else
        reply.reset(network.sendCustomRequest(request, verb, body));
    // A peer that sends its answer slowly, or too much of it, is cut off: the idle time-out alone would let
    // a dripping answer hold the caller for ever.
    bool limitPassed = false;
    QTimer wholeExchange;
    if (limits.totalMs > 0) {
        wholeExchange.setSingleShot(true);
        QObject::connect(&wholeExchange, &QTimer::timeout, reply.get(), [&limitPassed, raw = reply.get()] {
            limitPassed = true;
            raw->abort();
        });
        wholeExchange.start(limits.totalMs);
    }
    QMetaObject::Connection sizeWatch;
    if (limits.maxBodyBytes > 0) {
        sizeWatch = QObject::connect(
            reply.get(), &QNetworkReply::downloadProgress, reply.get(),
            [&limitPassed, raw = reply.get(), max = limits.maxBodyBytes](qint64 received, qint64) {
                // A body of exactly the maximum passes. The flag keeps a further progress signal
                // from aborting a second time.
                if (received > max && !limitPassed) {
                    limitPassed = true;
                    raw->abort();
                }
            });
    }
    // A reply that has already finished emits no second signal, so waiting for one would never
    // end.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finished;
    }
    wholeExchange.stop();
    // The reply outlives this frame until its deferred deletion, while the lambda refers to a
    // local flag, so the connection has to end here.
    QObject::disconnect(sizeWatch);
    // Tested before the status, because a 200 may have arrived before the abort cut off the body.
    if (limitPassed)
        throw CustomerApiTransportError(QStringLiteral("customer_api.exchange_limit"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw CustomerApiTransportError(reply->errorString());
    co_return CustomerApiAnswer{status.toInt(), reply->readAll()};
}

QString customerApiResponseSnippet(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = QString(decoder.decode(body)).trimmed();
    if (text.isEmpty())
        return QStringLiteral("(empty body)");
    return cut(text);
}

QString customerApiErrorSnippet(const QString& errorText) {
    QString text = errorText.trimmed();
    // The pair goes first, so that "a\r\nb" becomes "a b" with one space, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.isEmpty())
        return QStringLiteral("geen verbinding");
    return cut(text);
}

} // namespace venquil
