#pragma once

// The register's client of the portal's accounts receivable: pushes customers and invoices as they are
// made or changed, invoice payments in batches, asks the portal to e-mail an invoice or a reminder, and
// pulls the portal's customers and invoice statuses once per portal cycle. Every request goes through a
// CustomerApiClient (identity headers, 10 seconds, nothing at all without a cloud tenant). A customer or
// invoice push that the portal does not accept is recorded in the register database and sent again, from
// the row as it is then stored, by the next portal cycle. One shared instance exists when a customer API
// base address is configured. Runs on the event loop.

#include "core/domain/sales/customer_entry.h"
#include "core/json/qt_json.h"
#include "core/runtime/owner_guard.h"
#include "services/customer_api/customer_api_client.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;

class CustomerArCloudPush {
public:
    static constexpr const char* kCustomersUpsertPath = "/customer/v1/ar/customers/upsert";
    static constexpr const char* kInvoicesUpsertPath = "/customer/v1/ar/invoices/upsert";
    static constexpr const char* kInvoicePaymentsPath = "/customer/v1/ar/device/invoice-payments";
    static constexpr const char* kPullCustomersPath = "/customer/v1/ar/device/customers";
    static constexpr const char* kPullInvoiceStatusPath = "/customer/v1/ar/device/invoice-status";

    // `database`: where refused customer and invoice pushes are recorded; none records nothing.
    explicit CustomerArCloudPush(std::unique_ptr<CustomerApiClient> client, AppDatabase* database = nullptr);
    ~CustomerArCloudPush();

    CustomerApiClient& client() { return *_client; }

    // POST "/customer/v1/ar/customers/upsert" with "customers" = [customer]. True on a 2xx answer; never
    // throws. Otherwise the customer's id is recorded for the next cycle.
    QCoro::Task<bool> pushCustomer(Json customer);
    // POST "/customer/v1/ar/invoices/upsert" with "invoices" = [invoice]. Like pushCustomer; the record
    // keeps the invoice's id and sale id.
    QCoro::Task<bool> pushInvoice(Json invoice);

    // POST "/customer/v1/ar/device/invoice-payments" with "payments" = the list: the text ids of the
    // answer's "accepted" list, whatever the status. Empty for an empty input (no request), no answer or
    // another answer shape.
    QCoro::Task<QSet<QString>> pushInvoicePayments(std::vector<Json> payments);

    // POST "/customer/v1/ar/invoices/<id>/send-email" (or "/send-reminder") with {}; true on a 2xx status,
    // false on any other status, no answer or without a cloud tenant.
    QCoro::Task<bool> sendInvoiceEmail(QString invoiceId);
    QCoro::Task<bool> sendInvoiceReminder(QString invoiceId);

    // GET "/customer/v1/ar/device/customers": stores the customers the portal holds in a newer version and
    // calls `onCustomer` (when set) for each stored one. Never throws.
    using CustomerPulled = std::function<void(const CustomerEntry&)>;
    QCoro::Task<void> pullCustomers(CustomerPulled onCustomer, AppDatabase& database, QString tenantId);
    // GET "/customer/v1/ar/device/invoice-status": writes the portal's status and paid amount to the local
    // invoices. Never throws.
    QCoro::Task<void> pullInvoiceStatuses(AppDatabase& database);
    // Pushes every recorded customer and invoice again from its stored row and removes the record after a
    // 2xx (also when the row is gone). Never throws.
    QCoro::Task<void> pushPendingRecords(AppDatabase& database);

private:
    QCoro::Task<bool> postOne(QString path, const char* listKey, Json item);
    QCoro::Task<bool> mailAction(QString invoiceId, QString action);

    std::unique_ptr<CustomerApiClient> _client;
    AppDatabase* _database;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// What one payments push did.
struct InvoicePaymentsPushOutcome {
    int sent = 0;
    int marked = 0;
    std::optional<QString> error; // the store could not be read or written
};

// The payments push wherever it runs (portal cycle, main register follow-ups, back-office booking): the
// tenant's oldest 100 unsynchronised invoice payments are sent, and those the portal accepted get the
// current time as synchronisation time. Never throws.
QCoro::Task<InvoicePaymentsPushOutcome> pushUnsyncedInvoicePayments(AppDatabase& database,
                                                                    CustomerArCloudPush& portal,
                                                                    QString tenantId, const Clock& clock);

} // namespace venquil
