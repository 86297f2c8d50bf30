#pragma once

// The outgoing queues of the register: the sync event outbox (events for the main register or the
// cloud), the hub receipt outbox (satellite receipts waiting for the main register) and the e-mail
// delivery journal.

#include "core/database/table.h"

namespace venquil::sql {
class Connection;
}

namespace venquil::schema {

// One event waiting for, or done with, delivery. Status "pending", "synced" or "dead_letter".
struct SyncEventOutboxData {
    QString id;
    QString eventId;
    QString idempotencyKey;
    QString tenantId;
    QString locationId;
    QString deviceId;
    QString eventType;
    qint64 eventVersion = 0;
    QString payloadJson;
    QDateTime occurredAt;
    QString syncStatus;
    qint64 retryCount = 0;
    std::optional<QDateTime> lastAttemptAt;
    std::optional<QString> lastError;
    bool operator==(const SyncEventOutboxData&) const = default;
};
using SyncEventOutboxCompanion = db::Companion<SyncEventOutboxData>;
const db::Table<SyncEventOutboxData>& syncEventOutboxTable();

// One satellite receipt that the main register has not taken yet.
struct HubReceiptOutboxData {
    QString saleId;
    QString payloadJson;
    QDateTime createdAt;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    bool operator==(const HubReceiptOutboxData&) const = default;
};
using HubReceiptOutboxCompanion = db::Companion<HubReceiptOutboxData>;
const db::Table<HubReceiptOutboxData>& hubReceiptOutboxTable();

// One e-mail handed to the cloud API and how its delivery went.
struct EmailDeliveryJournalData {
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
    bool operator==(const EmailDeliveryJournalData&) const = default;
};
using EmailDeliveryJournalCompanion = db::Companion<EmailDeliveryJournalData>;
const db::Table<EmailDeliveryJournalData>& emailDeliveryJournalTable();

// The secondary indexes of these tables, each "if not exists".
void ensureOutboxIndexes(sql::Connection& connection);

} // namespace venquil::schema
