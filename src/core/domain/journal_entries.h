#pragma once

// The records of the fiscal journal, the report journal and the e-mail delivery journal.

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// One link of the hash-chained fiscal journal of a device. Stored as `id`, `sale_id` and `payload_json`:
// entryId, referenceId and payloadRaw here.
struct FiscalJournalEntry {
    QString entryId;
    QString tenantId;
    QString locationId;
    QString deviceId;
    QString chainId;
    qint64 sequenceNo = 0;
    QString referenceId; // the sale, order, table, report or other item the entry concerns
    QString entryType;
    QString payloadRaw; // the payload as JSON text, exactly as hashed
    std::optional<QString> previousHash;
    QString payloadHash;
    QString entryHash;
    QDateTime createdAt;

    bool operator==(const FiscalJournalEntry&) const = default;
};

// One stored report.
struct ReportJournalEntry {
    QString id;
    QString tenantId;
    QString locationId;
    QString reportType;
    QDateTime periodStart;
    QDateTime periodEnd;
    QString periodKey;
    QString payloadJson;
    QString payloadHash;
    QDateTime createdAt;

    bool operator==(const ReportJournalEntry&) const = default;
};

// One e-mail delivery.
struct EmailDeliveryJournalEntry {
    QString id;
    QString provider;
    QString purpose;
    QString referenceId;
    std::optional<QString> printDocumentId;
    QString toAddress;
    QString subject;
    QString status;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    std::optional<QString> externalMessageId;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const EmailDeliveryJournalEntry&) const = default;
};

} // namespace venquil
