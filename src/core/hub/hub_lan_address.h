#pragma once

// The main register's own LAN address: the ranked IPv4 addresses of this machine (physical adapters
// before virtual ones, 192.168 before 10 before 172.16/12), the primary private one, and the base address
// under which the hub announces itself. The interfaces come from an injectable lister.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// One network interface with its addresses as text, both families, in the order the system gives them.
struct LanInterfaceEntry {
    QString name;
    QStringList addresses;

    bool operator==(const LanInterfaceEntry&) const = default;
};

// Lists the interfaces, loopback interfaces and link-local addresses left out. Throws when the system
// cannot list them.
class LanInterfaceLister {
public:
    virtual ~LanInterfaceLister() = default;
    virtual std::vector<LanInterfaceEntry> listInterfaces() const = 0;
};

// The operating system's interfaces through getifaddrs.
class GetifaddrsLanInterfaceLister final : public LanInterfaceLister {
public:
    std::vector<LanInterfaceEntry> listInterfaces() const override;
    static const GetifaddrsLanInterfaceLister& instance();
};

// The IPv4 addresses of every interface, ranked best first without repeats; empty when listing fails.
QStringList lanAdressenOpVoorkeur(const LanInterfaceLister& lister);

// The first ranked address in a private range (192.168/16, 10/8, 172.16/12); none when there is none.
std::optional<QString> detectPrimaryLanIPv4(const LanInterfaceLister& lister);

// "http://" + the primary address (or "127.0.0.1") + ":" + port, nothing after the port.
QString buildDefaultHubBaseUrl(int port, const LanInterfaceLister& lister);

} // namespace venquil
