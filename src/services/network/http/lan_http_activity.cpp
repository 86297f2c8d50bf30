/*
 * Counts checks on other threads in a shared atomic; the one that brings it to zero posts the idle
 * test.
 */
#include "services/network/http/lan_http_activity.h"

namespace venquil {

LanHttpActivity::Elsewhere::Elsewhere(const LanHttpActivity& activity)
    : _count(activity._elsewhere), _post(activity._post) {
    _count->fetch_add(1);
}

LanHttpActivity::Elsewhere::~Elsewhere() {
    if (_count->fetch_sub(1) == 1)
        _post([](LanHttpActivity& activity) { activity.notifyWhenIdle(); });
}

} // namespace venquil
