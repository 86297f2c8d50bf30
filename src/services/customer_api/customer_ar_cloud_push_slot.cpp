/*
 * Keeps one shared push object for each database in a process-wide map, with a mutex around every
 * look-up and change. The key is the database's address, not its content, so a slot should be
 * cleared before its database goes; otherwise another database created at that address would find
 * the old push.
 */
#include "services/customer_api/customer_ar_cloud_push_slot.h"

#include "services/customer_api/customer_ar_cloud_push.h"

#include <map>
#include <mutex>

namespace venquil {

namespace customer_ar_cloud_push_slot_detail {

// Never destroyed: a holder that goes at process exit, after the statics, still reaches its slot.
std::mutex& slotMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::map<const AppDatabase*, std::shared_ptr<CustomerArCloudPush>>& slots() {
    static auto* pushes = new std::map<const AppDatabase*, std::shared_ptr<CustomerArCloudPush>>;
    return *pushes;
}

} // namespace customer_ar_cloud_push_slot_detail

std::shared_ptr<CustomerArCloudPush> processCustomerArCloudPush(const AppDatabase& database) {
    std::lock_guard lock(customer_ar_cloud_push_slot_detail::slotMutex());
    const auto& slots = customer_ar_cloud_push_slot_detail::slots();
    const auto found = slots.find(&database);
    // The shared pointer is copied while the lock is held, so the caller's push stays alive even
    // if the slot is cleared or replaced right afterwards.
    return found == slots.end() ? nullptr : found->second;
}

void setProcessCustomerArCloudPush(const AppDatabase& database, std::shared_ptr<CustomerArCloudPush> push) {
    std::lock_guard lock(customer_ar_cloud_push_slot_detail::slotMutex());
    auto& slots = customer_ar_cloud_push_slot_detail::slots();
    if (push)
        slots[&database] = std::move(push);
    else
        slots.erase(&database);
}

} // namespace venquil
