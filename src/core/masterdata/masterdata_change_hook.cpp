#include "core/masterdata/masterdata_change_hook.h"

#include "core/diagnostics/pilot_diag.h"

#include <exception>
#include <map>
#include <mutex>

namespace venquil {

namespace masterdata_change_hook_detail {

// Held while a hook runs, so that replacing or clearing it waits for a call in progress: the hook points
// into objects that go right after it is cleared. Recursive, for a hook that notifies again.
// Never destroyed: a holder that goes at process exit, after the statics, still reaches its slot.
std::recursive_mutex& hookMutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

std::map<const AppDatabase*, MasterdataChangeHook>& hookSlots() {
    static auto* hooks = new std::map<const AppDatabase*, MasterdataChangeHook>;
    return *hooks;
}

} // namespace masterdata_change_hook_detail

void setMasterdataChangeHook(const AppDatabase& database, MasterdataChangeHook hook) {
    std::lock_guard lock(masterdata_change_hook_detail::hookMutex());
    auto& slots = masterdata_change_hook_detail::hookSlots();
    if (hook)
        slots[&database] = std::move(hook);
    else
        slots.erase(&database);
}

bool hasMasterdataChangeHook(const AppDatabase& database) {
    std::lock_guard lock(masterdata_change_hook_detail::hookMutex());
    return masterdata_change_hook_detail::hookSlots().count(&database) > 0;
}

void notifyMasterdataChanged(const AppDatabase& database, const QString& entityType) {
    std::lock_guard lock(masterdata_change_hook_detail::hookMutex());
    const auto& slots = masterdata_change_hook_detail::hookSlots();
    const auto found = slots.find(&database);
    if (found == slots.end())
        return;
    // A copy: a hook that replaces itself keeps running to its end.
    const MasterdataChangeHook hook = found->second;
    try {
        hook(entityType);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[masterdata] push na wijziging mislukt: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace venquil
