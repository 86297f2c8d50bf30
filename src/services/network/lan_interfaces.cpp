/*
 * Collects the candidates for the LAN address ranking by walking the interfaces and flattening
 * them into one list, an entry per IPv4 address.
 */
#include "services/network/lan_interfaces.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace venquil {

LanInterfaceSource systemLanInterfaces() {
    // The system is asked on each call of the returned function, so a later call sees a changed
    // network.
    return []() -> std::optional<std::vector<LanAdresKandidaat>> {
        const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
        // No interfaces at all gives none, while interfaces without a usable address give an empty
        // list.
        if (interfaces.isEmpty())
            return std::nullopt;
        std::vector<LanAdresKandidaat> candidates;
        for (const QNetworkInterface& networkInterface : interfaces) {
            if (networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack))
                continue;
            const QString name = networkInterface.humanReadableName().isEmpty()
                                     ? networkInterface.name()
                                     : networkInterface.humanReadableName();
            // An interface with two IPv4 addresses yields two candidates with the same name.
            for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
                const QHostAddress address = entry.ip();
                if (address.protocol() != QAbstractSocket::IPv4Protocol)
                    continue;
                candidates.push_back({address.toString(), name});
            }
        }
        return candidates;
    };
}

} // namespace venquil
