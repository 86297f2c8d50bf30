#pragma once

// Finds main registers on the LAN: every candidate address is asked GET "/hub/v1/discover" on the hub port,
// at most a batch at a time, and the answers that name the hub service become results in probe order. In
// production the addresses are hosts .1 to .254 of this machine's private /24 networks; the address list
// is injectable so that tests probe loopback addresses only. With a scope, hubs of another business or
// location are never reported.

#include "core/network/lan_addresses.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

using Json = nlohmann::ordered_json;

struct HubDiscoverResult {
    QString baseUrl; // always the probed address, whatever the answer announces
    QString hubDeviceId;
    QString tenantId;
    QString locationId;
    QString deviceDisplayName = QStringLiteral("Hoofdkassa");
    QString locationDisplayName;
    std::optional<QString> tenantDisplayName;

    // None when one of the read keys (or "protocolVersion") is present but not a text.
    static std::optional<HubDiscoverResult> fromJson(const QString& baseUrl, const Json& answer);
    bool operator==(const HubDiscoverResult&) const = default;
};

// Whether an IPv4 address text belongs to a network worth scanning: not loopback or link-local; 10/8,
// 192.168/16 and 172.16/12.
bool isUsableLanIpv4(const QString& address);
// The first three parts of each usable address, each prefix once, in the order first met.
QStringList candidateSubnetPrefixes(const std::vector<LanAdresKandidaat>& addresses);
// prefix.1 to prefix.254 for each prefix in order.
QStringList hubProbeHosts(const QStringList& prefixes);

// The IPv4 host addresses to probe, in probe order.
using HubProbeAddressSource = std::function<QStringList()>;
// The production source: the hosts of the private /24 networks of `interfaces` (none when they cannot be
// listed).
HubProbeAddressSource lanHubProbeAddresses(LanInterfaceSource interfaces);

// Whom the caller belongs to; a non-empty field must equal the hub's for the hub to be reported.
struct HubDiscoveryScope {
    QString tenantId;
    QString locationId;
};

class HubLanDiscovery {
public:
    static constexpr quint16 kHubPort = 8765;
    static constexpr int kBatchSize = 32;
    static constexpr std::chrono::milliseconds kDefaultPerHostTimeout{800};
    // An answer larger than this is no discovery answer.
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

    struct Options {
        quint16 port = kHubPort;
        int batchSize = kBatchSize;
        std::optional<HubDiscoveryScope> scope;
    };

    // Owns its HTTP client (made without a proxy: the probes stay on the LAN).
    HubLanDiscovery(HubProbeAddressSource addresses, Options options);
    explicit HubLanDiscovery(HubProbeAddressSource addresses);
    ~HubLanDiscovery();
    HubLanDiscovery(const HubLanDiscovery&) = delete;
    HubLanDiscovery& operator=(const HubLanDiscovery&) = delete;

    // Every hub that answered, in probe order; empty without addresses or after close(). Never fails.
    QCoro::Task<std::vector<HubDiscoverResult>>
    discoverHubs(std::chrono::milliseconds perHostTimeout = kDefaultPerHostTimeout);
    // The first hub found with this device id; none for an empty id (no request is made).
    QCoro::Task<std::optional<HubDiscoverResult>> findHubById(QString hubDeviceId);
    // Closes the HTTP client for good; call it when no scan runs.
    void close();

private:
    QCoro::Task<std::optional<HubDiscoverResult>> probe(QString host, std::chrono::milliseconds timeout);
    bool inScope(const HubDiscoverResult& result) const;

    HubProbeAddressSource _addresses;
    Options _options;
    std::unique_ptr<QNetworkAccessManager> _network;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
