#pragma once

// The records of invoices, their links to sales, their lines and the payments received on them.

#include "core/domain/masterdata_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// One invoice.
struct InvoiceEntry {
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
    MasterdataSource source = MasterdataSource::local;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool operator==(const InvoiceEntry&) const = default;
};

// The link of one sale to an invoice.
struct InvoiceSaleEntry {
    QString id;
    QString tenantId;
    QString invoiceId;
    QString saleId;
    QDateTime createdAt;

    bool operator==(const InvoiceSaleEntry&) const = default;
};

// One line of an invoice.
struct InvoiceLineEntry {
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

    bool operator==(const InvoiceLineEntry&) const = default;
};

// One payment received on an invoice.
struct InvoicePaymentEntry {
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
    std::optional<QDateTime> syncedAt; // when the portal or the main register accepted or mirrored it

    bool operator==(const InvoicePaymentEntry&) const = default;
};

} // namespace venquil
