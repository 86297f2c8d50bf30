/*
 * Turns the adapters' addresses into a ranked list without duplicates and picks the primary one
 * from it. lanAdressenOpVoorkeur asks the source for candidates and passes them to
 * rangschikLanAdressen; primaireLanIPv4 expects that ranked order, since it takes the first match.
 */
#include "core/network/lan_addresses.h"

#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace venquil {

namespace lan_addresses_detail {

const QRegularExpression& virtueleKaartPatroon() {
    // Matches anywhere in the name. The short names need a word boundary, and tun and tap a digit
    // too: "tun0" matches, "fortune1" does not.
    static const QRegularExpression pattern(
        QStringLiteral("vEthernet|WSL|Hyper-V|VirtualBox|vboxnet|VMware|vmnet|Docker|virbr|\\bbr-|Tailscale|"
                       "ZeroTier|Hamachi|WireGuard|OpenVPN|TAP-|\\btun\\d|\\btap\\d|Loopback|Bluetooth|Npcap|"
                       "Teredo|isatap"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& range172Patroon() {
    static const QRegularExpression pattern(QStringLiteral("^172\\.(1[6-9]|2\\d|3[01])\\."));
    return pattern;
}

} // namespace lan_addresses_detail

bool isVirtueleKaart(const QString& adapterName) {
    return lan_addresses_detail::virtueleKaartPatroon().match(adapterName).hasMatch();
}

int adresVoorkeur(const QString& address) {
    if (address.startsWith(QLatin1String("192.168.")))
        return 3;
    // The dot in the prefix keeps 100.x addresses out.
    if (address.startsWith(QLatin1String("10.")))
        return 2;
    if (lan_addresses_detail::range172Patroon().match(address).hasMatch())
        return 1;
    return 0;
}

QStringList rangschikLanAdressen(const std::vector<LanAdresKandidaat>& candidates) {
    struct Scored {
        QString address;
        int score;
    };
    std::vector<Scored> scored;
    for (const LanAdresKandidaat& candidate : candidates) {
        if (candidate.address.startsWith(QLatin1String("127.")) ||
            candidate.address.startsWith(QLatin1String("169.254.")))
            continue;
        // The bonus must exceed the highest preference, 3: a physical adapter with a public
        // address scores 10 and still beats a virtual one on 192.168 with 3.
        const int physical = isVirtueleKaart(candidate.adapterName) ? 0 : 10;
        scored.push_back({candidate.address, adresVoorkeur(candidate.address) + physical});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.address < b.address;
    });
    QStringList ranked;
    for (const Scored& s : scored) {
        // The list is already sorted, so the first occurrence is the best: an address scored 13
        // and 3 stays at 13.
        if (!ranked.contains(s.address))
            ranked.append(s.address);
    }
    return ranked;
}

std::optional<QString> primaireLanIPv4(const QStringList& ranked) {
    for (const QString& address : ranked) {
        // Skips public addresses even when they rank higher through a physical adapter.
        if (adresVoorkeur(address) > 0)
            return address;
    }
    return std::nullopt;
}

QStringList lanAdressenOpVoorkeur(const LanInterfaceSource& source) {
    // An empty std::function would throw when called.
    if (!source)
        return {};
    try {
        const std::optional<std::vector<LanAdresKandidaat>> candidates = source();
        if (!candidates)
            return {};
        return rangschikLanAdressen(*candidates);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace venquil
