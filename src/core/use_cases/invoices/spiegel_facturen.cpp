/*
 * Turns the JSON invoice, line and payment objects of the main register into store entries and
 * writes them to the local database. Small typed readers look up one key at a time: a missing
 * required key gives none, while a wrongly typed optional text or integer throws. The entry
 * builders combine those readers, and `spiegelFacturen` runs the builders per invoice inside one
 * transaction, so a throw from any reader ends the whole copy. Per invoice the order is fixed: the
 * invoice row, its lines, its sale links, its payments, and last the paid amount, which is summed
 * from the payments just stored.
 */
#include "core/use_cases/invoices/spiegel_facturen.h"

#include "core/database/app_database.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/use_cases/invoices/factuur_maps.h"

#include <stdexcept>
#include <string_view>

namespace venquil {

namespace {

// A key holding JSON null counts as absent, so the readers built on this treat both alike. The
// pointer refers into `map` and is valid only as long as that object.
const Json* spiegelFacturenMember(const Json& map, std::string_view key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void spiegelFacturenWrongType(std::string_view key, const char* expected) {
    throw std::invalid_argument("invoice object key \"" + std::string(key) + "\" is not " + expected);
}

// Only the type is tested: a number under the key gives none, while an empty text counts as
// present.
std::optional<QString> spiegelFacturenRequiredText(const Json& map, std::string_view key) {
    const Json* value = spiegelFacturenMember(map, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<QString>();
}

std::optional<QString> spiegelFacturenOptionalText(const Json& map, std::string_view key) {
    const Json* value = spiegelFacturenMember(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        spiegelFacturenWrongType(key, "a text");
    return value->get<QString>();
}

std::optional<qint64> requiredInteger(const Json& map, std::string_view key) {
    const Json* value = spiegelFacturenMember(map, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return value->get<qint64>();
}

// The fallback stands in for an absent or null value only; 12.5 or "12" throws instead of quietly
// becoming the fallback.
qint64 integerOr(const Json& map, std::string_view key, qint64 fallback) {
    const Json* value = spiegelFacturenMember(map, key);
    if (!value)
        return fallback;
    if (!value->is_number_integer())
        spiegelFacturenWrongType(key, "an integer");
    return value->get<qint64>();
}

QString textOr(const Json& map, std::string_view key, const QString& fallback) {
    return spiegelFacturenOptionalText(map, key).value_or(fallback);
}

// Unlike the optional text and integer readers this never throws on a wrong type: a number or an
// unreadable text gives none, and the caller's fallback date applies.
std::optional<QDateTime> dateOf(const Json& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : factuurDatum(*it);
}

} // namespace

std::optional<QDateTime> factuurDatum(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    try {
        // The parser reports bad text by throwing; the catch turns that into none, so one bad date
        // cannot end the copy.
        return MasterdataSnapshotCodec::parseIso8601(value.get<QString>()).toUTC();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<InvoiceEntry> factuurUitMap(const Json& map, const QString& locationId,
                                          const QString& tenantId) {
    if (!map.is_object())
        return std::nullopt;
    const auto id = spiegelFacturenRequiredText(map, "id");
    const auto customerId = spiegelFacturenRequiredText(map, "customerId");
    const auto invoiceDate = dateOf(map, "invoiceDate");
    const auto dueDate = dateOf(map, "dueDate");
    const auto total = requiredInteger(map, "totalCents");
    // All five are checked before the entry is filled, so the dereferences below are safe to make.
    // The optional keys are read only after this point, so a rejected object never throws over one
    // of them.
    if (!id || !customerId || !invoiceDate || !dueDate || !total)
        return std::nullopt;

    InvoiceEntry e;
    e.id = *id;
    e.tenantId = tenantId;
    // An empty location id leaves the field unset rather than storing a blank id.
    if (!locationId.isEmpty())
        e.locationId = locationId;
    e.customerId = *customerId;
    e.invoiceNumber = spiegelFacturenOptionalText(map, "invoiceNumber");
    e.invoiceDate = *invoiceDate;
    e.dueDate = *dueDate;
    e.status = textOr(map, "status", QStringLiteral("issued"));
    e.totalCents = *total;
    // With a total of 1210 and neither subtotal nor tax given, the entry gets subtotal 1210 and
    // tax 0.
    e.subtotalCents = integerOr(map, "subtotalCents", *total);
    e.taxCents = integerOr(map, "taxCents", 0);
    e.paidCents = integerOr(map, "paidCents", 0);
    e.currencyCode = textOr(map, "currencyCode", QStringLiteral("EUR"));
    e.version = integerOr(map, "version", 1);
    e.source = MasterdataSource::local;
    // The fallbacks chain, so this must be set before the update time: without either key both
    // become the invoice date.
    e.createdAt = dateOf(map, "createdAt").value_or(*invoiceDate);
    e.updatedAt = dateOf(map, "updatedAt").value_or(e.createdAt);
    e.deletedAt = dateOf(map, "deletedAt");
    return e;
}

std::optional<InvoiceLineEntry> factuurregelUitMap(const Json& map, const QString& invoiceId,
                                                   const QString& tenantId, const QDateTime& now) {
    if (!map.is_object())
        return std::nullopt;
    const auto id = spiegelFacturenRequiredText(map, "id");
    const auto name = spiegelFacturenRequiredText(map, "name");
    const Json* quantity = spiegelFacturenMember(map, "quantity");
    // Any JSON number will do for the quantity, so both 2 and 0.5 are accepted, unlike the cent
    // amounts, which must be integers.
    if (!id || !name || !quantity || !quantity->is_number())
        return std::nullopt;

    InvoiceLineEntry l;
    l.id = *id;
    l.tenantId = tenantId;
    l.invoiceId = invoiceId;
    l.sourceSaleLineId = spiegelFacturenOptionalText(map, "sourceSaleLineId");
    l.saleId = spiegelFacturenOptionalText(map, "saleId");
    l.productId = spiegelFacturenOptionalText(map, "productId");
    l.name = *name;
    l.quantity = quantity->get<double>();
    l.unitPriceCents = integerOr(map, "unitPriceCents", 0);
    l.totalCents = integerOr(map, "totalCents", 0);
    l.taxRateId = spiegelFacturenOptionalText(map, "taxRateId");
    l.revenueGroupId = spiegelFacturenOptionalText(map, "revenueGroupId");
    l.createdAt = dateOf(map, "createdAt").value_or(now);
    return l;
}

std::optional<InvoicePaymentEntry> ontvangstUitMap(const Json& map, const QString& locationId,
                                                   const QString& tenantId,
                                                   const std::optional<QString>& deviceId,
                                                   const std::optional<QDateTime>& syncedAt) {
    if (!map.is_object())
        return std::nullopt;
    const auto id = spiegelFacturenRequiredText(map, "id");
    const auto invoiceId = spiegelFacturenRequiredText(map, "invoiceId");
    const auto customerId = spiegelFacturenRequiredText(map, "customerId");
    const auto commandId = spiegelFacturenRequiredText(map, "commandId");
    const auto amount = requiredInteger(map, "amountCents");
    const auto receivedAt = dateOf(map, "receivedAt");
    if (!id || !invoiceId || !customerId || !commandId || !amount || !receivedAt)
        return std::nullopt;

    InvoicePaymentEntry p;
    p.id = *id;
    p.tenantId = tenantId;
    if (!locationId.isEmpty())
        p.locationId = locationId;
    // Read even when `deviceId` is given and wins, so a map device of the wrong type throws in
    // both cases.
    const auto mapDevice = spiegelFacturenOptionalText(map, "deviceId");
    p.deviceId = deviceId ? deviceId : mapDevice;
    p.invoiceId = *invoiceId;
    p.customerId = *customerId;
    p.amountCents = *amount;
    p.paidVia = textOr(map, "paidVia", QStringLiteral("cash"));
    p.paymentMethodId = spiegelFacturenOptionalText(map, "paymentMethodId");
    p.receivedAt = *receivedAt;
    p.actorUserId = spiegelFacturenOptionalText(map, "actorUserId");
    p.commandId = *commandId;
    p.note = spiegelFacturenOptionalText(map, "note");
    p.createdAt = dateOf(map, "createdAt").value_or(*receivedAt);
    p.syncedAt = syncedAt;
    return p;
}

InvoiceEntry factuurMetOntvangsten(AppDatabase& database, InvoiceEntry invoice) {
    qint64 received = 0;
    for (const InvoicePaymentEntry& payment : InvoicePaymentRepository(database).listByInvoice(invoice.id))
        received += payment.amountCents;
    // The paid amount is only ever raised. With 500 on the invoice, stored payments of 300 and 400
    // make it 700 with a matching status; a single payment of 300 leaves the 500 and its status
    // alone.
    if (received > invoice.paidCents) {
        invoice.paidCents = received;
        invoice.status = factuurStatusNaBetaling(received, invoice.totalCents);
    }
    return invoice;
}

int spiegelFacturen(AppDatabase& database, const Json& invoices, const QString& locationId,
                    const QString& tenantId, const Clock& clock, IdSource& ids) {
    if (!invoices.is_array())
        return 0;
    // Read once, so the lines without a creation time and the sync time of the payments in one
    // copy share the same moment.
    const QDateTime now = clock.nowUtc();
    return database.connection().transaction([&]() -> int {
        InvoiceRepository invoiceStore(database);
        InvoiceLineRepository lineStore(database);
        InvoiceSalesRepository linkStore(database);
        InvoicePaymentRepository paymentStore(database);
        int copied = 0;
        for (const Json& element : invoices) {
            const auto invoice = factuurUitMap(element, locationId, tenantId);
            if (!invoice)
                continue;
            // Must be asked before the upsert, after which the invoice would be found every time.
            const bool isNew = !invoiceStore.findById(invoice->id);
            invoiceStore.upsert(*invoice);

            // Without a "lines" list the stored lines stay; an empty list removes them all. A line
            // that is rejected is left out after the old ones are already gone.
            if (const auto lines = element.find("lines"); lines != element.end() && lines->is_array()) {
                lineStore.deleteByInvoiceId(invoice->id);
                for (const Json& lineMap : *lines) {
                    if (const auto line = factuurregelUitMap(lineMap, invoice->id, tenantId, now))
                        lineStore.create(*line);
                }
            }
            if (const auto saleIds = element.find("saleIds");
                saleIds != element.end() && saleIds->is_array()) {
                for (const Json& saleId : *saleIds) {
                    if (!saleId.is_string())
                        continue;
                    const QString sale = saleId.get<QString>();
                    // A sale keeps the link it has, even when that points to another invoice. The
                    // check also covers a sale id listed twice, since the first link is already
                    // stored when the second is looked up. Links missing from the list are not
                    // removed.
                    if (linkStore.findBySaleId(sale))
                        continue;
                    linkStore.create(
                        InvoiceSaleEntry{ids.newId(), tenantId, invoice->id, sale, invoice->createdAt});
                }
            }
            if (const auto payments = element.find("payments");
                payments != element.end() && payments->is_array()) {
                for (const Json& paymentMap : *payments) {
                    // No device is passed, so the one in the map is kept. The payment is filed
                    // under the invoice id in its own map, not under that of the surrounding
                    // object.
                    if (const auto payment =
                            ontvangstUitMap(paymentMap, locationId, tenantId, std::nullopt, now))
                        paymentStore.create(*payment);
                }
            }
            // Runs after the payments are stored, so the sum covers those from this object as well
            // as any that arrived before the invoice did.
            if (isNew) {
                const InvoiceEntry settled = factuurMetOntvangsten(database, *invoice);
                // Comparing the amounts is enough, because the status changes only together with
                // the paid amount.
                if (settled.paidCents != invoice->paidCents)
                    invoiceStore.updatePaymentStatus(settled.id, settled.paidCents, settled.status,
                                                     settled.updatedAt);
            }
            ++copied;
        }
        return copied;
    });
}

} // namespace venquil
