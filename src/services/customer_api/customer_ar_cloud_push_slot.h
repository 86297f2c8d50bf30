#pragma once

// The accounts-receivable push of each register database: present only when a customer API address is
// configured. The composition root fills or clears the slot of its own database at start-up; the portal
// sync reads the slot of the database it serves, so two registers in one process never send each other's
// receivables.

#include <memory>

namespace venquil {

class AppDatabase;
class CustomerArCloudPush;

// Null when none is configured for this database. Read on the event loop.
std::shared_ptr<CustomerArCloudPush> processCustomerArCloudPush(const AppDatabase& database);
// Null clears the database's slot.
void setProcessCustomerArCloudPush(const AppDatabase& database, std::shared_ptr<CustomerArCloudPush> push);

} // namespace venquil
