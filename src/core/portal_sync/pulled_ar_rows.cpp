/*
 * Turns the portal's customer rows and invoice statuses into writes on the register database. Both
 * store functions answer a body that is not an array with an empty outcome, then walk the rows
 * inside one transaction and catch errors per row, so a bad row lands in the skipped list while
 * the others are still written. Customers are decided by version, the higher one winning. Invoices
 * are decided by comparing values and by whether a local payment still waits for the portal.
 * Invoices the register does not know are passed over, not created.
 */
#include "core/portal_sync/pulled_ar_rows.h"

#include "core/database/app_database.h"
#include "core/domain/money/invoice_entries.h"
#include "core/portal_sync/cloud_row_values.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"

#include <exception>

namespace venquil {

namespace pulled_ar_rows_detail {

// A missing key, the number 1 and the text "true" all give false, without an error for the wrong
// type. A customer row without "is_active" therefore becomes inactive, and one without
// "allow_account_sales" may not buy on account.
bool isJsonTrue(const Json& row, const char* key) {
    const Json* value = cloud_row::present(row, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

std::optional<QString> textId(const Json& row) {
    const Json* id = cloud_row::present(row, "id");
    if (id == nullptr || !id->is_string())
        return std::nullopt;
    return id->get<QString>();
}

QString skippedLine(const QString& id, const std::exception& error) {
    return QStringLiteral("id=%1: %2").arg(id, QString::fromUtf8(error.what()));
}

} // namespace pulled_ar_rows_detail

std::optional<CustomerEntry> customerFromCloudRow(const Json& row, const QString& tenantId,
                                                  const QDateTime& now,
                                                  const std::optional<CustomerEntry>& stored) {
    using namespace cloud_row;
    using pulled_ar_rows_detail::isJsonTrue;
    const std::optional<QString> id = row.is_object() ? pulled_ar_rows_detail::textId(row) : std::nullopt;
    if (!id)
        return std::nullopt;
    const QDateTime nowUtc = now.toUTC();
    // The repository is handed the whole entry, so a field not assigned below keeps its stored
    // value. The fields that are assigned are replaced even when the row lacks them: a row without
    // "phone" clears the stored number.
    CustomerEntry c = stored.value_or(CustomerEntry{});
    c.id = *id;
    c.tenantId = tenantId;
    // The fallback of 1 must stay equal to the one in storePulledCustomers, which compares
    // versions before this entry is built; otherwise the version compared and the version stored
    // would differ.
    c.version = wholeNumberOrNone(row, "version").value_or(1);
    c.customerNumber = textOrNone(row, "customer_number");
    c.name = textOrNone(row, "name").value_or(QStringLiteral("Klant"));
    c.email = textOrNone(row, "email");
    c.phone = textOrNone(row, "phone");
    c.vatNumber = textOrNone(row, "vat_number");
    c.defaultPaymentTermDays = wholeNumberOrNone(row, "default_payment_term_days");
    c.allowAccountSales = isJsonTrue(row, "allow_account_sales");
    c.creditLimitCents = wholeNumberOrNumericText(row, "credit_limit_cents");
    c.invoiceEmail = textOrNone(row, "invoice_email");
    c.locationId = textOrNone(row, "location_id");
    c.recordNr = wholeNumberOrNone(row, "record_nr").value_or(0);
    c.firstName = textOrNone(row, "first_name");
    c.lastName = textOrNone(row, "last_name");
    c.companyName = textOrNone(row, "company_name");
    c.street = textOrNone(row, "street");
    c.houseNumber = textOrNone(row, "house_number");
    c.postalCode = textOrNone(row, "postal_code");
    c.city = textOrNone(row, "city");
    c.note = textOrNone(row, "note");
    c.allergens = textOrNone(row, "allergens");
    c.priceListId = textOrNone(row, "price_list_id");
    c.discountPercentBps = wholeNumberOrNone(row, "discount_percent_bps");
    c.isActive = isJsonTrue(row, "is_active");
    c.deletedAt = utcTimeOrNone(row, "deleted_at");
    // A known customer keeps its own creation time even when the row sends another one; the update
    // time is taken from the row in both cases.
    if (!stored)
        c.createdAt = utcTimeOrNone(row, "created_at").value_or(nowUtc);
    c.updatedAt = utcTimeOrNone(row, "updated_at").value_or(nowUtc);
    c.source = MasterdataSource::cloud;
    return c;
}

PulledCustomersOutcome storePulledCustomers(AppDatabase& database, const Json& customers,
                                            const QString& tenantId, const QDateTime& now) {
    PulledCustomersOutcome outcome;
    if (!customers.is_array())
        return outcome;
    CustomerRepository repository(database);
    database.connection().transaction([&] {
        // Unchanged rows are passed over on one read of the whole table; only the others look their
        // customer up. The versions read first stay right to skip by: a pulled row only raises them.
        const QHash<QByteArray, qint64> storedVersions = repository.readableVersions();
        for (const Json& row : customers) {
            if (!row.is_object())
                continue;
            const Json* idValue = cloud_row::present(row, "id");
            if (idValue == nullptr || !idValue->is_string())
                continue;
            // The id becomes a text only for a row that is not passed over.
            std::optional<QString> id;
            // The try block sits inside the loop and inside the transaction, so an error ends only
            // its own row and never reaches the transaction, which would otherwise lose the rows
            // already written.
            try {
                const qint64 version = cloud_row::wholeNumberOrNone(row, "version").value_or(1);
                // With version 4 stored, a pulled 3 or 4 stops here and a 5 goes on. The map is
                // keyed by UTF-8 bytes, so the JSON string can be looked up as it is.
                const auto storedVersion =
                    storedVersions.constFind(cloud_row::boundUtf8(idValue->get_ref<const std::string&>()));
                if (storedVersion != storedVersions.cend() && *storedVersion >= version)
                    continue;
                id = idValue->get<QString>();
                // The second check catches an id that occurs twice in one list. With 3 stored and
                // rows of version 5 and then 4, both pass the map, which still says 3, but this
                // read finds the 5 just written and drops the 4.
                const std::optional<CustomerEntry> stored = repository.findById(*id);
                if (stored && stored->version >= version)
                    continue;
                const std::optional<CustomerEntry> customer =
                    customerFromCloudRow(row, tenantId, now, stored);
                if (!customer)
                    continue;
                if (stored)
                    repository.update(*customer);
                else
                    repository.create(*customer);
                // Added only after the write went through, so a customer whose write raised an
                // error is reported as skipped and not as stored.
                outcome.stored.push_back(*customer);
            } catch (const std::exception& error) {
                // The id is still unset when reading the version raised the error, so it is taken
                // from the JSON value again to name the row.
                outcome.skipped << pulled_ar_rows_detail::skippedLine(id.value_or(idValue->get<QString>()),
                                                                      error);
            }
        }
    });
    return outcome;
}

PulledInvoiceStatusesOutcome storePulledInvoiceStatuses(AppDatabase& database, const Json& invoices,
                                                        const QDateTime& now) {
    PulledInvoiceStatusesOutcome outcome;
    if (!invoices.is_array())
        return outcome;
    InvoiceRepository repository(database);
    InvoicePaymentRepository payments(database);
    database.connection().transaction([&] {
        for (const Json& row : invoices) {
            if (!row.is_object())
                continue;
            const std::optional<QString> id = pulled_ar_rows_detail::textId(row);
            const Json* status = cloud_row::present(row, "status");
            if (!id || status == nullptr || !status->is_string())
                continue;
            try {
                const std::optional<InvoiceEntry> invoice = repository.findById(*id);
                if (!invoice)
                    continue;
                // For an invoice of 12100 cents, a "paidCents" of "5000" gives 5000, while a
                // missing or unreadable one gives 12100. The inner catch takes only
                // CloudRowValueError; other errors skip the row.
                qint64 paid = invoice->totalCents;
                try {
                    if (const std::optional<qint64> read =
                            cloud_row::wholeNumberOrNumericText(row, "paidCents"))
                        paid = *read;
                } catch (const CloudRowValueError&) {
                    // An unreadable amount counts as the whole invoice.
                }
                const QString newStatus = status->get<QString>();
                // Comparing first keeps the count to real changes and spares the payment lookup
                // for invoices that already match.
                if (invoice->status == newStatus && invoice->paidCents == paid)
                    continue;
                // A payment taken here that the portal has not accepted yet would be undone.
                bool waiting = false;
                for (const InvoicePaymentEntry& payment : payments.listByInvoice(*id))
                    waiting = waiting || !payment.syncedAt.has_value();
                // A waiting invoice is neither counted nor listed as skipped. Nothing is
                // remembered about it, so its status is written by a later call that carries it
                // again, once its payments have a sync time.
                if (waiting)
                    continue;
                repository.updatePaymentStatus(*id, paid, newStatus, now.toUTC());
                ++outcome.updated;
            } catch (const std::exception& error) {
                outcome.skipped << pulled_ar_rows_detail::skippedLine(*id, error);
            }
        }
    });
    return outcome;
}

} // namespace venquil
