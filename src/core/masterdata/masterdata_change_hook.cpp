#include "core/masterdata/masterdata_change_hook.h"

#include "core/diagnostics/pilot_diag.h"

#include <exception>
#include <mutex>

namespace venquil {

namespace masterdata_change_hook_detail {

std::mutex& hookMutex() {
    static std::mutex mutex;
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
    MasterdataChangeHook hook;
    {
        std::lock_guard lock(masterdata_change_hook_detail::hookMutex());
        hook = masterdata_change_hook_detail::hookSlot();
    }
    if (!hook)
        return;
    try {
        hook(entityType);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[masterdata] push na wijziging mislukt: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace venquil
