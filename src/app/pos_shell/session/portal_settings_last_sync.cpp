/*
 * Keeps one process-wide sync moment, converted to UTC before it is compared and stored, so that
 * watchers are signalled only on a real change.
 */
#include "app/pos_shell/session/portal_settings_last_sync.h"

namespace venquil {

void PortalSettingsLastSyncState::setValue(const std::optional<QDateTime>& value) {
    std::optional<QDateTime> utc;
    if (value)
        utc = value->toUTC();
    if (utc == _value)
        return;
    _value = utc;
    Q_EMIT changed();
}

PortalSettingsLastSyncState& portalSettingsLastSyncProvider() {
    static PortalSettingsLastSyncState state;
    return state;
}

} // namespace venquil
