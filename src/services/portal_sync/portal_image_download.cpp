#include "services/portal_sync/portal_image_download.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/network/http/capped_reply.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <QCoroSignal>

#include <memory>

namespace venquil {

namespace portal_image_download_detail {

// A literal address of this machine or its own network.
bool isInternalAddress(const QHostAddress& address) {
    if (address.isLoopback() || address.isLinkLocal() || address.isNull())
        return true;
    QHostAddress plain = address;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        plain = QHostAddress(v4);
    if (plain == QHostAddress::AnyIPv4 || plain == QHostAddress::AnyIPv6 || plain.isLoopback() ||
        plain.isLinkLocal())
        return true;
    for (const char* subnet : {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "100.64.0.0/10", "0.0.0.0/8",
                               "fc00::/7", "fec0::/10"}) {
        if (plain.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet))))
            return true;
    }
    return false;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace portal_image_download_detail

using namespace portal_image_download_detail;

bool portalImageAddressAllowed(const QUrl& url, const QUrl& portalBase) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (portalBase.isValid() && !portalBase.host().isEmpty() && sameOrigin(url, portalBase))
        return true;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    const QHostAddress literal(url.host());
    return literal.isNull() ? true : !isInternalAddress(literal);
}

bool hasImageSignature(const QByteArray& bytes) {
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xFF\xD8\xFF") ||
           bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") ||
           (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") || bytes.startsWith("BM");
}

namespace portal_image_download_detail {

// One request of a download: its status and body, or its redirect target.
struct Hop {
    bool failed = true;
    int status = 0;
    QUrl redirect;
    QByteArray bytes;
};

QCoro::Task<Hop> fetchOnce(QPointer<QNetworkAccessManager> manager, QUrl url, qint64 maxBytes,
                           std::chrono::milliseconds remaining) {
    Hop hop;
    if (!manager || remaining.count() <= 0)
        co_return hop;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    QNetworkReply* raw = reply.get();
    auto waiting = awaitCappedReply(raw, maxBytes, remaining);
    const CappedReplyEnd end = co_await waiting;
    const bool tooLarge = end.tooLarge;
    const bool timedOut = end.timedOut;
    if (tooLarge)
        vlog(QStringLiteral("portal_sync.image too large host=%1").arg(url.host()));
    if (tooLarge || timedOut || raw->error() != QNetworkReply::NoError)
        co_return hop;
    hop.failed = false;
    hop.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (hop.status >= 300 && hop.status < 400)
        hop.redirect = url.resolved(raw->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    else
        hop.bytes = raw->readAll();
    co_return hop;
}

} // namespace portal_image_download_detail

using namespace portal_image_download_detail;

QCoro::Task<std::optional<QByteArray>> downloadPortalImage(QNetworkAccessManager& network, QUrl urlArgument,
                                                           PortalImageDownloadRules rulesArgument) {
    QUrl url = urlArgument;
    const PortalImageDownloadRules rules = rulesArgument;
    const QPointer<QNetworkAccessManager> manager(&network);
    // One clock for the whole download, redirects included.
    QElapsedTimer clock;
    clock.start();
    for (int hops = 0; hops <= rules.maxRedirects; ++hops) {
        if (!portalImageAddressAllowed(url, rules.portalBase)) {
            vlog(QStringLiteral("portal_sync.image refused address host=%1").arg(url.host()));
            co_return std::nullopt;
        }
        const std::chrono::milliseconds remaining =
            rules.timeout - std::chrono::milliseconds(clock.elapsed());
        auto fetching = fetchOnce(manager, url, rules.maxBytes, remaining);
        const Hop hop = co_await fetching;
        if (hop.failed)
            co_return std::nullopt;
        if (hop.status >= 300 && hop.status < 400) {
            if (!hop.redirect.isValid())
                co_return std::nullopt;
            url = hop.redirect;
            continue;
        }
        if (hop.status != 200 || hop.bytes.size() > rules.maxBytes || !hasImageSignature(hop.bytes))
            co_return std::nullopt;
        co_return hop.bytes;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> downloadPortalImageTo(QNetworkAccessManager& network, QUrl urlArgument,
                                                          PortalImageDownloadRules rulesArgument,
                                                          QString pathArgument) {
    const QString path = pathArgument;
    auto downloading = downloadPortalImage(network, urlArgument, rulesArgument);
    const std::optional<QByteArray> bytes = co_await downloading;
    if (!bytes)
        co_return std::nullopt;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        co_return std::nullopt;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        co_return std::nullopt;
    co_return QFileInfo(path).absoluteFilePath();
}

} // namespace venquil
