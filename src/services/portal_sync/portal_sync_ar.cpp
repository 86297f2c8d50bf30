// Step 6 of the portal cycle: the accounts receivable. Customers and invoices whose earlier push the
// portal did not accept go again, then the portal's customers and invoice statuses are pulled and the
// unsynchronised invoice payments pushed.

#include "core/runtime/clock.h"
#include "core/runtime/owner_guard.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/customer_api/customer_ar_cloud_push_slot.h"
#include "services/portal_sync/portal_sync_service.h"

#include <QPointer>

namespace venquil {

QCoro::Task<void> PortalSyncService::_pullArCustomersAndInvoiceStatuses() {
    const std::shared_ptr<CustomerArCloudPush> push = processCustomerArCloudPush(_database);
    if (!push)
        co_return;
    const QPointer<PortalSyncService> self(this);
    const QString tenantId = _tenantId;
    {
        auto resending = push->pushPendingRecords(_database);
        co_await guard(this, resending);
    }
    if (!self)
        co_return;
    {
        // The callback is read when a customer arrives, so a hub that starts or stops meanwhile is heard.
        CustomerArCloudPush::CustomerPulled handOut = [self](const CustomerEntry& customer) {
            if (self && self->onCustomerPulled)
                self->onCustomerPulled(customer);
        };
        auto pulling = push->pullCustomers(handOut, _database, tenantId);
        co_await guard(this, pulling);
    }
    if (!self)
        co_return;
    {
        auto pulling = push->pullInvoiceStatuses(_database);
        co_await guard(this, pulling);
    }
    if (!self)
        co_return;
    auto pushing = _pushFactuurontvangsten(tenantId, push);
    co_await pushing;
}

QCoro::Task<void>
PortalSyncService::_pushFactuurontvangsten(QString tenantIdArgument,
                                           std::shared_ptr<CustomerArCloudPush> pushArgument) {
    const QString tenantId = tenantIdArgument;
    const std::shared_ptr<CustomerArCloudPush> push = pushArgument;
    if (!push)
        co_return;
    // Failures end this step silently: unmarked payments go again next cycle.
    auto pushing = pushUnsyncedInvoicePayments(_database, *push, tenantId, SystemClock::instance());
    co_await pushing;
}

} // namespace venquil
