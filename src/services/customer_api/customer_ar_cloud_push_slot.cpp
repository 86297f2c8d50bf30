#include "services/customer_api/customer_ar_cloud_push_slot.h"

#include "services/customer_api/customer_ar_cloud_push.h"

#include <mutex>

namespace venquil {

namespace customer_ar_cloud_push_slot_detail {

std::mutex& slotMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<CustomerArCloudPush>& slot() {
    static std::shared_ptr<CustomerArCloudPush> push;
    return push;
}

} // namespace customer_ar_cloud_push_slot_detail

std::shared_ptr<CustomerArCloudPush> processCustomerArCloudPush() {
    std::lock_guard lock(customer_ar_cloud_push_slot_detail::slotMutex());
    return customer_ar_cloud_push_slot_detail::slot();
}

void setProcessCustomerArCloudPush(std::shared_ptr<CustomerArCloudPush> push) {
    std::lock_guard lock(customer_ar_cloud_push_slot_detail::slotMutex());
    customer_ar_cloud_push_slot_detail::slot() = std::move(push);
}

} // namespace venquil
