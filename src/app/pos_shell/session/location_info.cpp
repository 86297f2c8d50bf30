/*
 * Keeps one location-name state per process, which signals only a real change, and hands the LAN
 * address listing to the shared ranking.
 */
#include "app/pos_shell/session/location_info.h"

namespace venquil {

void LocationInfoState::setValue(const LocationInfo& value) {
    if (value == _value)
        return;
    _value = value;
    Q_EMIT changed();
}

LocationInfoState& locationInfoProvider() {
    static LocationInfoState state;
    return state;
}

QStringList listLanIpv4Addresses(const LanInterfaceSource& source) {
    return lanAdressenOpVoorkeur(source);
}

} // namespace venquil
