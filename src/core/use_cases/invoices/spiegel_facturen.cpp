#include "core/use_cases/invoices/spiegel_facturen.h"

#include "core/database/app_database.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/invoice_payment_repository.h"
#include "core/repositories/invoice_repository.h"

#include <stdexcept>
#include <string_view>

namespace venquil {

namespace {

const Json* member(const Json& map, std::string_view key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw std::invalid_argument("invoice object key \"" + std::string(key) + "\" is not " + expected);
}

std::optional<QString> requiredText(const Json& map, std::string_view key) {
    const Json* value = member(map, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<QString>();
}

std::optional<QString> optionalText(const Json& map, std::string_view key) {
    const Json* value = member(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text");
    return value->get<QString>();
}

std::optional<qint64> requiredInteger(const Json& map, std::string_view key) {
    const Json* value = member(map, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return value->get<qint64>();
}

qint64 integerOr(const Json& map, std::string_view key, qint64 fallback) {
    const Json* value = member(map, key);
    if (!value)
        return fallback;
    if (!value->is_number_integer())
        wrongType(key, "an integer");
    return value->get<qint64>();
}

QString textOr(const Json& map, std::string_view key, const QString& fallback) {
    return optionalText(map, key).value_or(fallback);
}

std::optional<QDateTime> dateOf(const Json& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : factuurDatum(*it);
}

} // namespace

std::optional<QDateTime> factuurDatum(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    try {
        return MasterdataSnapshotCodec::parseIso8601(value.get<QString>()).toUTC();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<InvoiceEntry> factuurUitMap(const Json& map, const QString& locationId,
                                          const QString& tenantId) {
    if (!map.is_object())
        return std::nullopt;
    const auto id = requiredText(map, "id");
    const auto customerId = requiredText(map, "customerId");
    const auto invoiceDate = dateOf(map, "invoiceDate");
    const auto dueDate = dateOf(map, "dueDate");
    const auto total = requiredInteger(map, "totalCents");
    if (!id || !customerId || !invoiceDate || !dueDate || !total)
        return std::nullopt;

    InvoiceEntry e;
    e.id = *id;
    e.tenantId = tenantId;
    if (!locationId.isEmpty())
        e.locationId = locationId;
    e.customerId = *customerId;
    e.invoiceNumber = optionalText(map, "invoiceNumber");
    e.invoiceDate = *invoiceDate;
    e.dueDate = *dueDate;
    e.status = textOr(map, "status", QStringLiteral("issued"));
    e.totalCents = *total;
    e.subtotalCents = integerOr(map, "subtotalCents", *total);
    e.taxCents = integerOr(map, "taxCents", 0);
    e.paidCents = integerOr(map, "paidCents", 0);
    e.currencyCode = textOr(map, "currencyCode", QStringLiteral("EUR"));
    e.version = integerOr(map, "version", 1);
    e.source = MasterdataSource::local;
    e.createdAt = dateOf(map, "createdAt").value_or(*invoiceDate);
    e.updatedAt = dateOf(map, "updatedAt").value_or(e.createdAt);
    e.deletedAt = dateOf(map, "deletedAt");
    return e;
}

std::optional<InvoiceLineEntry> factuurregelUitMap(const Json& map, const QString& invoiceId,
                                                   const QString& tenantId, const QDateTime& now) {
    if (!map.is_object())
        return std::nullopt;
    const auto id = requiredText(map, "id");
    const auto name = requiredText(map, "name");
    const Json* quantity = member(map, "quantity");
    if (!id || !name || !quantity || !quantity->is_number())
        return std::nullopt;

    InvoiceLineEntry l;
    l.id = *id;
    l.tenantId = tenantId;
    l.invoiceId = invoiceId;
    l.sourceSaleLineId = optionalText(map, "sourceSaleLineId");
    l.saleId = optionalText(map, "saleId");
    l.productId = optionalText(map, "productId");
    l.name = *name;
    l.quantity = quantity->get<double>();
    l.unitPriceCents = integerOr(map, "unitPriceCents", 0);
    l.totalCents = integerOr(map, "totalCents", 0);
    l.taxRateId = optionalText(map, "taxRateId");
    l.revenueGroupId = optionalText(map, "revenueGroupId");
    l.createdAt = dateOf(map, "createdAt").value_or(now);
    return l;
}

std::optional<InvoicePaymentEntry> ontvangstUitMap(const Json& map, const QString& locationId,
                                                   const QString& tenantId,
                                                   const std::optional<QString>& deviceId,
                                                   const std::optional<QDateTime>& syncedAt) {
    if (!map.is_object())
        return std::nullopt;
    const auto id = requiredText(map, "id");
    const auto invoiceId = requiredText(map, "invoiceId");
    const auto customerId = requiredText(map, "customerId");
    const auto commandId = requiredText(map, "commandId");
    const auto amount = requiredInteger(map, "amountCents");
    const auto receivedAt = dateOf(map, "receivedAt");
    if (!id || !invoiceId || !customerId || !commandId || !amount || !receivedAt)
        return std::nullopt;

    InvoicePaymentEntry p;
    p.id = *id;
    p.tenantId = tenantId;
    if (!locationId.isEmpty())
        p.locationId = locationId;
    const auto mapDevice = optionalText(map, "deviceId");
    p.deviceId = deviceId ? deviceId : mapDevice;
    p.invoiceId = *invoiceId;
    p.customerId = *customerId;
    p.amountCents = *amount;
    p.paidVia = textOr(map, "paidVia", QStringLiteral("cash"));
    p.paymentMethodId = optionalText(map, "paymentMethodId");
    p.receivedAt = *receivedAt;
    p.actorUserId = optionalText(map, "actorUserId");
    p.commandId = *commandId;
    p.note = optionalText(map, "note");
    p.createdAt = dateOf(map, "createdAt").value_or(*receivedAt);
    p.syncedAt = syncedAt;
    return p;
}

int spiegelFacturen(AppDatabase& database, const Json& invoices, const QString& locationId,
                    const QString& tenantId, const Clock& clock, IdSource& ids) {
    if (!invoices.is_array())
        return 0;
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
            invoiceStore.upsert(*invoice);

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
                    if (linkStore.findBySaleId(sale))
                        continue;
                    linkStore.create(
                        InvoiceSaleEntry{ids.newId(), tenantId, invoice->id, sale, invoice->createdAt});
                }
            }
            if (const auto payments = element.find("payments");
                payments != element.end() && payments->is_array()) {
                for (const Json& paymentMap : *payments) {
                    if (const auto payment =
                            ontvangstUitMap(paymentMap, locationId, tenantId, std::nullopt, now))
                        paymentStore.create(*payment);
                }
            }
            ++copied;
        }
        return copied;
    });
}

} // namespace venquil
