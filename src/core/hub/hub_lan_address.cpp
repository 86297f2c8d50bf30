#include "core/hub/hub_lan_address.h"

namespace venquil {

std::optional<QString> detectPrimaryLanIPv4(const LanInterfaceSource& source) {
    return primaireLanIPv4(lanAdressenOpVoorkeur(source));
}

QString buildDefaultHubBaseUrl(int port, const LanInterfaceSource& source) {
    return QStringLiteral("http://") + detectPrimaryLanIPv4(source).value_or(QStringLiteral("127.0.0.1")) +
           QLatin1Char(':') + QString::number(port);
}

} // namespace venquil
