/*
 * Finds hubs on the local network by sending an HTTP request to the hosts that share a /24 prefix
 * with this machine's LAN addresses. lanHubProbeAddresses() turns the interface addresses into
 * prefixes and those into a host list; discoverHubs() probes that list in batches, and probe()
 * keeps an answer only when its status, size, service name and field types hold. Results outside
 * the optional scope are dropped. findHubById() is a full scan followed by a comparison of ids.
 * The probes share one network manager, and once close() has dropped it no further batch starts.
 */
#include "services/hub/lan_hub_discovery.h"
#include "core/runtime/owner_guard.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <set>

namespace venquil {

namespace lan_hub_discovery_detail {

// The value of a key that must be a text when present; `ok` turns false for another type.
std::optional<QString> optionalText(const Json& answer, const char* key, bool& ok) {
    // An explicit null counts as another type, so it also turns ok false; a missing key leaves ok
    // as it was.
    const auto it = answer.find(key);
    if (it == answer.end())
        return std::nullopt;
    if (!it->is_string()) {
        ok = false;
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// Deletes a reply through the event loop, because a probe can resume from within one of the
// reply's own signals.
struct ReplyLater {
    void operator()(QNetworkReply* reply) const {
        if (reply)
            reply->deleteLater();
    }
};

} // namespace lan_hub_discovery_detail

// A missing field falls back to a default, but a field of the wrong type rejects the whole answer:
// without hubDeviceId the id is empty, with the number 5 as hubDeviceId there is no result.
std::optional<HubDiscoverResult> HubDiscoverResult::fromJson(const QString& baseUrl, const Json& answer) {
    using lan_hub_discovery_detail::optionalText;
    if (!answer.is_object())
        return std::nullopt;
    bool ok = true;
    HubDiscoverResult result;
    result.baseUrl = baseUrl;
    result.hubDeviceId = optionalText(answer, "hubDeviceId", ok).value_or(QString());
    result.tenantId = optionalText(answer, "tenantId", ok).value_or(QString());
    result.locationId = optionalText(answer, "locationId", ok).value_or(QString());
    result.deviceDisplayName =
        optionalText(answer, "deviceDisplayName", ok).value_or(QStringLiteral("Hoofdkassa"));
    result.locationDisplayName = optionalText(answer, "locationDisplayName", ok).value_or(QString());
    result.tenantDisplayName = optionalText(answer, "tenantDisplayName", ok);
    // Checked for its type only; the value is not kept.
    optionalText(answer, "protocolVersion", ok);
    if (!ok)
        return std::nullopt;
    return result;
}

bool isUsableLanIpv4(const QString& address) {
    if (address.startsWith(QLatin1String("127.")) || address.startsWith(QLatin1String("169.254.")))
        return false;
    if (address.startsWith(QLatin1String("10.")) || address.startsWith(QLatin1String("192.168.")))
        return true;
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("172"))
        return false;
    bool ok = false;
    const int second = parts[1].toInt(&ok);
    return ok && second >= 16 && second <= 31;
}

QStringList candidateSubnetPrefixes(const std::vector<LanAdresKandidaat>& addresses) {
    QStringList prefixes;
    for (const auto& candidate : addresses) {
        if (!isUsableLanIpv4(candidate.address))
            continue;
        const QStringList parts = candidate.address.split(QLatin1Char('.'));
        if (parts.size() != 4)
            continue;
        const QString prefix = parts.mid(0, 3).join(QLatin1Char('.'));
        if (!prefixes.contains(prefix))
            prefixes.push_back(prefix);
    }
    return prefixes;
}

QStringList hubProbeHosts(const QStringList& prefixes) {
    QStringList hosts;
    hosts.reserve(prefixes.size() * 254);
    for (const auto& prefix : prefixes) {
        // Leaves out .0 and .255, the network and broadcast addresses of a /24; two prefixes give
        // 508 hosts.
        for (int host = 1; host <= 254; ++host)
            hosts.push_back(prefix + QLatin1Char('.') + QString::number(host));
    }
    return hosts;
}

HubProbeAddressSource lanHubProbeAddresses(LanInterfaceSource interfaces) {
    // The interfaces are read at each call, so a scan after a network change uses the new
    // addresses. An unset or failed source gives no hosts.
    return [interfaces = std::move(interfaces)]() -> QStringList {
        if (!interfaces)
            return {};
        const auto listed = interfaces();
        if (!listed)
            return {};
        return hubProbeHosts(candidateSubnetPrefixes(*listed));
    };
}

HubLanDiscovery::HubLanDiscovery(HubProbeAddressSource addresses)
    : HubLanDiscovery(std::move(addresses), Options{}) {}

HubLanDiscovery::HubLanDiscovery(HubProbeAddressSource addresses, Options options)
    : _addresses(std::move(addresses)), _options(std::move(options)),
      _network(std::make_unique<QNetworkAccessManager>()) {
    // Hubs are addressed directly on the local network, so a proxy set for the application must
    // not apply.
    _network->setProxy(QNetworkProxy::NoProxy);
    // A batch size of 0 would keep start in discoverHubs() at the same host for good.
    if (_options.batchSize < 1)
        _options.batchSize = 1;
}

HubLanDiscovery::~HubLanDiscovery() = default;

void HubLanDiscovery::close() {
    _network.reset();
}

// An empty tenant or location in the scope matches any value; with both set, both must match.
bool HubLanDiscovery::inScope(const HubDiscoverResult& result) const {
    if (!_options.scope)
        return true;
    const auto& scope = *_options.scope;
    if (!scope.tenantId.isEmpty() && scope.tenantId != result.tenantId)
        return false;
    if (!scope.locationId.isEmpty() && scope.locationId != result.locationId)
        return false;
    return true;
}

QCoro::Task<std::vector<HubDiscoverResult>>
HubLanDiscovery::discoverHubs(std::chrono::milliseconds perHostTimeout) {
    std::vector<HubDiscoverResult> found;
    if (!_network || !_addresses)
        co_return found;
    const QStringList hosts = _addresses();
    // Limits the requests in flight: 254 hosts at a batch size of 50 go out in six rounds, the
    // last of 4 hosts.
    for (qsizetype start = 0; start < hosts.size(); start += _options.batchSize) {
        if (!_network)
            co_return found;
        // Every probe of the batch is in flight before the first is awaited.
        std::vector<QCoro::Task<std::optional<HubDiscoverResult>>> batch;
        const qsizetype end = std::min<qsizetype>(hosts.size(), start + _options.batchSize);
        for (qsizetype index = start; index < end; ++index)
            batch.push_back(probe(hosts[index], perHostTimeout));
        for (auto& probing : batch) {
            const std::optional<HubDiscoverResult> result = co_await guard(_lifetime, probing);
            if (result && inScope(*result))
                found.push_back(*result);
        }
    }
    co_return found;
}

QCoro::Task<std::optional<HubDiscoverResult>> HubLanDiscovery::findHubById(QString hubDeviceId) {
    const QString wanted = hubDeviceId;
    // A hub that sent no id has an empty hubDeviceId, which an empty search text would match.
    if (wanted.trimmed().isEmpty())
        co_return std::nullopt;
    auto scanning = discoverHubs();
    const std::vector<HubDiscoverResult> hubs = co_await guard(_lifetime, scanning);
    for (const auto& hub : hubs) {
        if (hub.hubDeviceId == wanted)
            co_return hub;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<HubDiscoverResult>> HubLanDiscovery::probe(QString host,
                                                                     std::chrono::milliseconds timeout) {
    using lan_hub_discovery_detail::ReplyLater;
    const QString baseUrl =
        QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(_options.port);
    const QUrl url(baseUrl + QStringLiteral("/hub/v1/discover"));
    if (!url.isValid())
        co_return std::nullopt;
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    // Redirects are not followed, so a 3xx answer fails the check for status 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("accept", "application/json");
    std::unique_ptr<QNetworkReply, ReplyLater> reply(_network->get(request));
    // A bound on the whole probe, also for a host that trickles bytes.
    QTimer::singleShot(timeout, reply.get(), [raw = reply.get()] { raw->abort(); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [raw = reply.get()](qint64 received, qint64) {
                         if (received > kMaxAnswerBytes)
                             raw->abort();
                     });
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await guard(_lifetime, finished);
    }
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    // One byte more than the limit is read, so an oversized body can be told from one that exactly
    // fills it.
    const QByteArray body = reply->read(kMaxAnswerBytes + 1);
    if (body.size() > kMaxAnswerBytes)
        co_return std::nullopt;
    const Json answer = parsePeerJson(body);
    if (!answer.is_object())
        co_return std::nullopt;
    const auto service = answer.find("service");
    // Another web server may answer on this port; the service name tells a hub apart.
    if (service == answer.end() || *service != Json("venquil-hub"))
        co_return std::nullopt;
    co_return HubDiscoverResult::fromJson(baseUrl, answer);
}

} // namespace venquil
