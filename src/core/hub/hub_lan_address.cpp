#include "core/hub/hub_lan_address.h"

#include "core/network/lan_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace venquil {

namespace hub_lan_address_detail {

bool isDottedIPv4(const QString& text) {
    in_addr parsed{};
    return inet_pton(AF_INET, text.toLatin1().constData(), &parsed) == 1;
}

// The address as text; empty for other families and for link-local and loopback addresses.
QString addressText(const sockaddr* address) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        const std::uint32_t host = ntohl(v4->sin_addr.s_addr);
        if ((host >> 24) == 127 || (host >> 16) == 0xA9FE) // 127/8, 169.254/16
            return {};
        if (!inet_ntop(AF_INET, &v4->sin_addr, buffer, sizeof buffer))
            return {};
        return QString::fromLatin1(buffer);
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) || IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
            return {};
        if (!inet_ntop(AF_INET6, &v6->sin6_addr, buffer, sizeof buffer))
            return {};
        return QString::fromLatin1(buffer);
    }
    return {};
}

} // namespace hub_lan_address_detail

std::vector<LanInterfaceEntry> GetifaddrsLanInterfaceLister::listInterfaces() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        throw std::runtime_error(std::string("getifaddrs: ") + std::strerror(errno));
    std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> guard(list, freeifaddrs);
    std::vector<LanInterfaceEntry> interfaces;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const QString text = hub_lan_address_detail::addressText(entry->ifa_addr);
        if (text.isEmpty())
            continue;
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        auto found = std::find_if(interfaces.begin(), interfaces.end(),
                                  [&](const LanInterfaceEntry& known) { return known.name == name; });
        if (found == interfaces.end())
            interfaces.push_back({name, {text}});
        else
            found->addresses.append(text);
    }
    return interfaces;
}

const GetifaddrsLanInterfaceLister& GetifaddrsLanInterfaceLister::instance() {
    static const GetifaddrsLanInterfaceLister lister;
    return lister;
}

QStringList lanAdressenOpVoorkeur(const LanInterfaceLister& lister) {
    try {
        std::vector<LanAdresKandidaat> candidates;
        for (const LanInterfaceEntry& entry : lister.listInterfaces()) {
            for (const QString& address : entry.addresses) {
                if (hub_lan_address_detail::isDottedIPv4(address))
                    candidates.push_back({address, entry.name});
            }
        }
        return rangschikLanAdressen(candidates);
    } catch (...) {
        return {};
    }
}

std::optional<QString> detectPrimaryLanIPv4(const LanInterfaceLister& lister) {
    return primaireLanIPv4(lanAdressenOpVoorkeur(lister));
}

QString buildDefaultHubBaseUrl(int port, const LanInterfaceLister& lister) {
    return QStringLiteral("http://") + detectPrimaryLanIPv4(lister).value_or(QStringLiteral("127.0.0.1")) +
           QLatin1Char(':') + QString::number(port);
}

} // namespace venquil
