#pragma once

// How the main register ranks this machine's IPv4 addresses: physical adapters before virtual ones
// (hypervisor switches, VPN tunnels, container bridges, Bluetooth, ...), and within each group 192.168/16
// before 10/8 before 172.16/12 before every other address.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

// One IPv4 address (dotted text) and the name of the adapter that carries it.
struct LanAdresKandidaat {
    QString address;
    QString adapterName;

    bool operator==(const LanAdresKandidaat&) const = default;
};

// Whether the adapter name (any case) names a virtual adapter.
bool isVirtueleKaart(const QString& adapterName);

// 3 for "192.168.", 2 for "10.", 1 for 172.16 to 172.31, 0 for anything else.
int adresVoorkeur(const QString& address);

// Drops 127.x and 169.254.x, sorts by score (range preference + 10 on a physical adapter) highest first,
// equal scores by address text, and keeps each address once, at its best place.
QStringList rangschikLanAdressen(const std::vector<LanAdresKandidaat>& candidates);

// The first ranked address in a private range; none when there is none.
std::optional<QString> primaireLanIPv4(const QStringList& ranked);

// The IPv4 candidates of every interface in the order the system gives them; none when the interfaces cannot
// be listed. The system's source is `systemLanInterfaces()` in services; tests give their own lists.
using LanInterfaceSource = std::function<std::optional<std::vector<LanAdresKandidaat>>()>;

// The ranked IPv4 addresses of the source; empty when it cannot list its interfaces or fails.
QStringList lanAdressenOpVoorkeur(const LanInterfaceSource& source);

} // namespace venquil
