#pragma once

// Invoices issued to account customers: the invoice rows, their links to finalized sales, the lines
// copied from those sales and the payments received on them.

#include "core/database/table.h"

namespace venquil::sql {
class Connection;
}

namespace venquil::schema {

// Stored row of `invoices` (the domain record is venquil::InvoiceEntry; `source` holds the name).
struct Invoice {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString customerId;
    std::optional<QString> invoiceNumber;
    QDateTime invoiceDate;
    QDateTime dueDate;
    QString status;
    qint64 subtotalCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    qint64 paidCents = 0;
    QString currencyCode;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const Invoice&) const = default;
};
using InvoicesCompanion = db::Companion<Invoice>;
const db::Table<Invoice>& invoicesTable();

// Stored row of `invoice_sales`: one per sale covered by an invoice.
struct InvoiceSale {
    QString id;
    QString tenantId;
    QString invoiceId;
    QString saleId;
    QDateTime createdAt;
    bool operator==(const InvoiceSale&) const = default;
};
using InvoiceSalesCompanion = db::Companion<InvoiceSale>;
const db::Table<InvoiceSale>& invoiceSalesTable();

// Stored row of `invoice_lines`: one per line copied from a sale.
struct InvoiceLine {
    QString id;
    QString tenantId;
    QString invoiceId;
    std::optional<QString> sourceSaleLineId;
    std::optional<QString> saleId;
    std::optional<QString> productId;
    QString name;
    double quantity = 0.0;
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    QDateTime createdAt;
    bool operator==(const InvoiceLine&) const = default;
};
using InvoiceLinesCompanion = db::Companion<InvoiceLine>;
const db::Table<InvoiceLine>& invoiceLinesTable();

// Stored row of `invoice_payments`: one per payment received on an invoice.
struct InvoicePayment {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    std::optional<QString> deviceId;
    QString invoiceId;
    QString customerId;
    qint64 amountCents = 0;
    QString paidVia;
    std::optional<QString> paymentMethodId;
    QDateTime receivedAt;
    std::optional<QString> actorUserId;
    QString commandId;
    std::optional<QString> note;
    QDateTime createdAt;
    std::optional<QDateTime> syncedAt;
    bool operator==(const InvoicePayment&) const = default;
};
using InvoicePaymentsCompanion = db::Companion<InvoicePayment>;
const db::Table<InvoicePayment>& invoicePaymentsTable();

// A sale belongs to one invoice at most: every link row counts, whatever its invoice's state.
void ensureInvoiceIndexes(sql::Connection& connection);

} // namespace venquil::schema
