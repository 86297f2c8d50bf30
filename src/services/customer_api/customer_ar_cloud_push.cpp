/*
 * Exchanges accounts-receivable records between the register database and the portal, in both
 * directions. A customer or invoice is posted on its own; when that fails, its id is stored as a
 * pending record, which a later run resolves to the row as it then stands and posts again. Pulls
 * fetch a list, store it in one database job and log the rows that were skipped. Payments go out
 * as a batch, and the ids in the answer decide which of them are marked as synchronised. Failures
 * end as a return value, a log line or an error text, and the member coroutines wait through the
 * shared lifetime guard.
 */
#include "services/customer_api/customer_ar_cloud_push.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/money/invoice_entries.h"
#include "core/portal_sync/pending_ar_pushes.h"
#include "core/portal_sync/pulled_ar_rows.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/customers/customer_ar_json.h"
#include "services/customer_api/customer_api_http.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace venquil {

namespace customer_ar_cloud_push_detail {

// The object test comes first because the key look-up is meant for objects. A missing key, a null
// and a number all give none, so a caller never sees a converted value.
std::optional<QString> textMember(const Json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

// The text ids of "accepted" when the body is an object holding that list.
QSet<QString> acceptedIds(const std::optional<Json>& body) {
    QSet<QString> accepted;
    if (!body || !body->is_object())
        return accepted;
    const auto list = body->find("accepted");
    if (list == body->end() || !list->is_array())
        return accepted;
    // Entries that are not text are passed over and duplicates merge: ["a", 7, "a"] gives one id,
    // "a".
    for (const Json& id : *list) {
        if (id.is_string())
            accepted.insert(id.get<QString>());
    }
    return accepted;
}

// The list under `key` of an answer, or none.
std::optional<Json> listOf(const std::optional<Json>& answer, const char* key) {
    if (!answer || !answer->is_object())
        return std::nullopt;
    const auto it = answer->find(key);
    if (it == answer->end() || !it->is_array())
        return std::nullopt;
    // An empty list is still returned as a list, so callers can tell "no rows" from an answer of
    // another shape.
    return *it;
}

// The line is appended directly to the tag, so a tag has to end with its own separating space.
void logSkipped(const char* tag, const QStringList& lines) {
    for (const QString& line : lines)
        vlog(QString::fromLatin1(tag) + line);
}

} // namespace customer_ar_cloud_push_detail

using namespace customer_ar_cloud_push_detail;

// The client is owned and is dereferenced without a test, so it must not be null. The database is
// merely pointed to and has to outlive this object; null switches off the recording of refused
// pushes.
CustomerArCloudPush::CustomerArCloudPush(std::unique_ptr<CustomerApiClient> client, AppDatabase* database)
    : _client(std::move(client)), _database(database) {}

CustomerArCloudPush::~CustomerArCloudPush() = default;

// Shared by the direct pushes and the repeat run. It records nothing itself, which leaves each
// caller to decide what a refusal means.
QCoro::Task<bool> CustomerArCloudPush::postOne(QString pathArgument, const char* listKey, Json itemArgument) {
    const QString path = pathArgument;
    Json body = Json::object();
    // Wraps the single item in a list, as the upsert paths take lists: a customer goes out as
    // {"customers": [{...}]}.
    body[listKey] = Json::array({itemArgument});
    auto posting = asOutcome([&] { return _client->post(path, body); });
    // The guard ends this wait when the object goes, so code after it can still use the members.
    // The result has two layers: whether the call completed at all, and whether the portal
    // accepted the item.
    const TaskOutcome<bool> accepted = co_await guard(_lifetime, posting);
    co_return accepted&& accepted.value();
}

QCoro::Task<bool> CustomerArCloudPush::pushCustomer(Json customerArgument) {
    const Json customer = customerArgument;
    auto posting = postOne(QString::fromLatin1(kCustomersUpsertPath), "customers", customer);
    const bool accepted = co_await guard(_lifetime, posting);
    const std::optional<QString> id = textMember(customer, "id");
    // Without a database or a text id there is nothing to record, and the refusal is just
    // returned. An accepted push leaves an older pending record in place; pushPendingRecords sends
    // that once more and then removes it.
    if (accepted || !_database || !id)
        co_return accepted;
    // Kept until a later push of the stored customer is accepted.
    auto recording = asOutcome(_database->run([id = *id](AppDatabase& d) {
        addPendingArPush(d, PendingArPush{PendingArPush::Kind::customer, id, std::nullopt});
    }));
    // A failed recording is logged and does not change the result: the caller gets false either
    // way, but no later cycle will repeat this push.
    const TaskOutcome<void> recorded = co_await guard(_lifetime, recording);
    if (!recorded)
        vlog(QStringLiteral("portal_sync.ar.pending_not_recorded customer=%1: %2")
                 .arg(*id, recorded.errorMessage()));
    co_return false;
}

QCoro::Task<bool> CustomerArCloudPush::pushInvoice(Json invoiceArgument) {
    const Json invoice = invoiceArgument;
    auto posting = postOne(QString::fromLatin1(kInvoicesUpsertPath), "invoices", invoice);
    const bool accepted = co_await guard(_lifetime, posting);
    const std::optional<QString> id = textMember(invoice, "id");
    if (accepted || !_database || !id)
        co_return accepted;
    // The sale id is kept beside the invoice id because the repeat run passes it separately when
    // it builds the JSON from the stored invoice. It may be absent, and the record is made all the
    // same.
    auto recording =
        asOutcome(_database->run([id = *id, saleId = textMember(invoice, "saleId")](AppDatabase& d) {
            addPendingArPush(d, PendingArPush{PendingArPush::Kind::invoice, id, saleId});
        }));
    const TaskOutcome<void> recorded = co_await guard(_lifetime, recording);
    if (!recorded)
        vlog(QStringLiteral("portal_sync.ar.pending_not_recorded invoice=%1: %2")
                 .arg(*id, recorded.errorMessage()));
    co_return false;
}

QCoro::Task<QSet<QString>> CustomerArCloudPush::pushInvoicePayments(std::vector<Json> paymentsArgument) {
    const std::vector<Json> payments = paymentsArgument;
    if (payments.empty())
        co_return QSet<QString>();
    Json body = Json::object();
    body["payments"] = Json::array();
    for (const Json& payment : payments)
        body["payments"].push_back(payment);
    auto posting =
        asOutcome([&] { return _client->postJson(QString::fromLatin1(kInvoicePaymentsPath), body); });
    const TaskOutcome<std::optional<CustomerApiJsonAnswer>> answer = co_await guard(_lifetime, posting);
    // The first test covers a call that failed, the second a call that ended without an answer.
    // Both give an empty set, so the payments stay unsynchronised and can be sent again.
    if (!answer || !answer.value())
        co_return QSet<QString>();
    co_return acceptedIds(answer.value()->body);
}

QCoro::Task<bool> CustomerArCloudPush::mailAction(QString invoiceIdArgument, QString actionArgument) {
    // Encoding keeps an id within one path segment: "a/b" becomes "a%2Fb" and cannot shift the
    // action that follows. The action is appended as it is, so it must be a plain path word.
    const QString path = QStringLiteral("/customer/v1/ar/invoices/") + customerApiEncoded(invoiceIdArgument) +
                         QLatin1Char('/') + actionArgument;
    auto posting = asOutcome([&] { return _client->post(path, Json::object()); });
    const TaskOutcome<bool> answer = co_await guard(_lifetime, posting);
    co_return answer&& answer.value();
}

QCoro::Task<bool> CustomerArCloudPush::sendInvoiceEmail(QString invoiceId) {
    auto sending = mailAction(invoiceId, QStringLiteral("send-email"));
    co_return co_await sending;
}

QCoro::Task<bool> CustomerArCloudPush::sendInvoiceReminder(QString invoiceId) {
    auto sending = mailAction(invoiceId, QStringLiteral("send-reminder"));
    co_return co_await sending;
}

QCoro::Task<void> CustomerArCloudPush::pullCustomers(CustomerPulled onCustomerArgument, AppDatabase& database,
                                                     QString tenantIdArgument) {
    const CustomerPulled onCustomer = onCustomerArgument;
    const QString tenantId = tenantIdArgument;
    // A failed request or an answer without a "customers" list ends the pull before the database
    // is touched.
    auto asking = asOutcome([&] { return _client->get(QString::fromLatin1(kPullCustomersPath)); });
    const TaskOutcome<std::optional<Json>> answer = co_await guard(_lifetime, asking);
    if (!answer)
        co_return;
    std::optional<Json> rows = listOf(answer.value(), "customers");
    if (!rows)
        co_return;
    // The job takes its own copies of the rows and the tenant id, so it does not depend on this
    // coroutine's frame. The time is read when the job runs, not when the answer came in.
    auto storing = asOutcome(database.run([rows = std::move(*rows), tenantId](AppDatabase& d) {
        return storePulledCustomers(d, rows, tenantId, QDateTime::currentDateTimeUtc());
    }));
    const TaskOutcome<PulledCustomersOutcome> stored = co_await guard(_lifetime, storing);
    if (!stored) {
        vlog(QStringLiteral("portal_sync.ar.customers_pull_failed ") + stored.errorMessage());
        co_return;
    }
    // Skipped rows are logged before the callback test, so they show up even when nobody listens
    // for customers.
    logSkipped("portal_sync.ar.customer_skipped ", stored->skipped);
    if (!onCustomer)
        co_return;
    for (const CustomerEntry& customer : stored->stored) {
        // The customers are already stored at this point. An exception from the callback is caught
        // for each customer, so one failure does not keep the others from being handed over.
        const TaskOutcome<void> handed = outcomeOf([&] { onCustomer(customer); });
        if (!handed)
            vlog(QStringLiteral("portal_sync.ar.customer_not_handed id=%1: %2")
                     .arg(customer.id, handed.errorMessage()));
    }
}

QCoro::Task<void> CustomerArCloudPush::pullInvoiceStatuses(AppDatabase& database) {
    auto asking = asOutcome([&] { return _client->get(QString::fromLatin1(kPullInvoiceStatusPath)); });
    const TaskOutcome<std::optional<Json>> answer = co_await guard(_lifetime, asking);
    if (!answer)
        co_return;
    std::optional<Json> rows = listOf(answer.value(), "invoices");
    if (!rows)
        co_return;
    // Follows the same steps as the customer pull, but takes no tenant id and reports to no
    // callback.
    auto storing = asOutcome(database.run([rows = std::move(*rows)](AppDatabase& d) {
        return storePulledInvoiceStatuses(d, rows, QDateTime::currentDateTimeUtc());
    }));
    const TaskOutcome<PulledInvoiceStatusesOutcome> stored = co_await guard(_lifetime, storing);
    if (!stored) {
        vlog(QStringLiteral("portal_sync.ar.invoice_status_pull_failed ") + stored.errorMessage());
        co_return;
    }
    logSkipped("portal_sync.ar.invoice_status_skipped ", stored->skipped);
}

QCoro::Task<void> CustomerArCloudPush::pushPendingRecords(AppDatabase& database) {
    // Each record with the row as it is stored now; none when the row is gone.
    struct Due {
        PendingArPush record;
        std::optional<Json> item;
    };
    // All records and their rows are read in one job, before the first request, so no database job
    // waits for the network.
    auto reading = asOutcome(database.run([](AppDatabase& d) {
        std::vector<Due> due;
        for (const PendingArPush& record : readPendingArPushes(d)) {
            Due entry{record, std::nullopt};
            if (record.kind == PendingArPush::Kind::customer) {
                if (const std::optional<CustomerEntry> customer = CustomerRepository(d).findById(record.id))
                    entry.item = customerArJson(*customer);
            } else if (const std::optional<InvoiceEntry> invoice = InvoiceRepository(d).findById(record.id)) {
                // An invoice row that is gone leaves the item empty, just like a missing customer;
                // the entry is still added so that its record can be cleared.
                entry.item = invoiceArJson(*invoice, record.saleId);
            }
            due.push_back(std::move(entry));
        }
        return due;
    }));
    const TaskOutcome<std::vector<Due>> due = co_await guard(_lifetime, reading);
    if (!due) {
        vlog(QStringLiteral("portal_sync.ar.pending_unreadable ") + due.errorMessage());
        co_return;
    }
    for (const Due& entry : due.value()) {
        // A record without a row counts as done from the start: nothing is sent and the record is
        // removed below.
        bool done = !entry.item.has_value();
        if (entry.item) {
            const bool customer = entry.record.kind == PendingArPush::Kind::customer;
            // Uses postOne rather than pushCustomer or pushInvoice, since those would record a
            // refusal that is already on record.
            auto posting = postOne(QString::fromLatin1(customer ? kCustomersUpsertPath : kInvoicesUpsertPath),
                                   customer ? "customers" : "invoices", *entry.item);
            done = co_await guard(_lifetime, posting);
        }
        // A refused item keeps its record for a later run, and the loop goes on with the next one.
        if (!done)
            continue;
        auto removing = asOutcome(database.run(
            [record = entry.record](AppDatabase& d) { removePendingArPush(d, record.kind, record.id); }));
        const TaskOutcome<void> removed = co_await guard(_lifetime, removing);
        // When the removal fails the record stays, so the same item is posted again in a later
        // run.
        if (!removed)
            vlog(QStringLiteral("portal_sync.ar.pending_not_removed id=%1: %2")
                     .arg(entry.record.id, removed.errorMessage()));
    }
}

// Runs in three steps: list, send, mark. These waits are not tied to a lifetime guard, so the
// database, the portal and the clock must all exist until the task has ended.
QCoro::Task<InvoicePaymentsPushOutcome> pushUnsyncedInvoicePayments(AppDatabase& database,
                                                                    CustomerArCloudPush& portal,
                                                                    QString tenantIdArgument,
                                                                    const Clock& clock) {
    const QString tenantId = tenantIdArgument;
    InvoicePaymentsPushOutcome outcome;
    auto listing = asOutcome(database.run([tenantId](AppDatabase& d) {
        std::vector<Json> payments;
        for (const InvoicePaymentEntry& payment : InvoicePaymentRepository(d).listNietGesynct(tenantId))
            payments.push_back(invoicePaymentArJson(payment));
        return payments;
    }));
    const TaskOutcome<std::vector<Json>> unsent = co_await listing;
    if (!unsent) {
        outcome.error = unsent.errorMessage();
        co_return outcome;
    }
    if (unsent->empty())
        co_return outcome;
    // Counts what is offered to the portal, whether or not an answer follows.
    outcome.sent = static_cast<int>(unsent->size());
    QSet<QString> sentIds;
    for (const Json& payment : unsent.value()) {
        if (const std::optional<QString> id = textMember(payment, "id"))
            sentIds.insert(*id);
    }
    auto pushing = portal.pushInvoicePayments(unsent.value());
    const QSet<QString> accepted = co_await pushing;
    // Only what this push sent and the portal accepted is marked; the rest goes with the next push.
    QStringList ids;
    // With p1, p2 and p3 sent and p2 and p9 accepted, p2 alone is marked: sent is 3 and marked is
    // 1.
    for (const QString& id : accepted) {
        if (sentIds.contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        co_return outcome;
    // The clock is read once, before the job starts, so all ids of this push get the same time.
    auto marking = asOutcome(database.run(
        [ids, at = clock.nowUtc()](AppDatabase& d) { InvoicePaymentRepository(d).markeerGesynct(ids, at); }));
    const TaskOutcome<void> marked = co_await marking;
    // On a failed write marked stays 0 while sent keeps its count; the portal has then accepted
    // payments that the register still lists as unsent.
    if (!marked)
        outcome.error = marked.errorMessage();
    else
        outcome.marked = static_cast<int>(ids.size());
    co_return outcome;
}

} // namespace venquil
