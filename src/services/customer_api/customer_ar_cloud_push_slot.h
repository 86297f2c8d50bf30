#pragma once

// The process-wide accounts-receivable push: present only when a customer API address is configured. The
// composition root fills or clears it at start-up; the invoice, customer and hub relay services read it
// when they are built.

#include <memory>

namespace venquil {

class CustomerArCloudPush;

// Null when none is configured. Read on the event loop.
std::shared_ptr<CustomerArCloudPush> processCustomerArCloudPush();
// Null clears the slot.
void setProcessCustomerArCloudPush(std::shared_ptr<CustomerArCloudPush> push);

} // namespace venquil
