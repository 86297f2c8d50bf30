#include "core/masterdata/masterdata_change_hook.h"

#include "core/diagnostics/pilot_diag.h"

#include <exception>
#include <mutex>

namespace venquil {

namespace masterdata_change_hook_detail {

// Held while the hook runs, so that replacing or clearing it waits for a call in progress: the hook points
// into objects that go right after it is cleared. Recursive, for a hook that notifies again.
std::recursive_mutex& hookMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

MasterdataChangeHook& hookSlot() {
    static MasterdataChangeHook hook;
    return hook;
}

} // namespace masterdata_change_hook_detail

void setMasterdataChangeHook(MasterdataChangeHook hook) {
    std::lock_guard lock(masterdata_change_hook_detail::hookMutex());
    masterdata_change_hook_detail::hookSlot() = std::move(hook);
}

bool hasMasterdataChangeHook() {
    std::lock_guard lock(masterdata_change_hook_detail::hookMutex());
    return static_cast<bool>(masterdata_change_hook_detail::hookSlot());
}

void notifyMasterdataChanged(const QString& entityType) {
    std::lock_guard lock(masterdata_change_hook_detail::hookMutex());
    // A copy: a hook that replaces itself keeps running to its end.
    const MasterdataChangeHook hook = masterdata_change_hook_detail::hookSlot();
    if (!hook)
        return;
    try {
        hook(entityType);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[masterdata] push na wijziging mislukt: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace venquil
