/*
 * Builds the descriptions of the outgoing queues and the indexes of the sync event outbox. Each
 * accessor creates its table object on first use and returns the same one afterwards, so pointers
 * to it stay valid. Sync events and hub receipts keep their payload as JSON text beside the
 * attempt count and last error, so one row holds both what to send and how sending went.
 */
#include "core/database/schema/outbox_tables.h"

#include "core/database/sql/connection.h"

namespace venquil::schema {

using db::col;

// eventId and idempotencyKey are ordinary columns beside the primary key id. Of those two only the
// idempotency key is made unique, by ensureOutboxIndexes.
const db::Table<SyncEventOutboxData>& syncEventOutboxTable() {
    using R = SyncEventOutboxData;
    static const db::Table<R> table("syncEventOutbox", "sync_event_outbox", "SyncEventOutboxData",
                                    {
                                        col("id", &R::id),
                                        col("eventId", &R::eventId),
                                        col("idempotencyKey", &R::idempotencyKey),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("deviceId", &R::deviceId),
                                        col("eventType", &R::eventType),
                                        col("eventVersion", &R::eventVersion),
                                        col("payloadJson", &R::payloadJson),
                                        col("occurredAt", &R::occurredAt),
                                        col("syncStatus", &R::syncStatus),
                                        col("retryCount", &R::retryCount, {.defaultSql = "0"}),
                                        col("lastAttemptAt", &R::lastAttemptAt),
                                        col("lastError", &R::lastError),
                                    },
                                    {"id"});
    return table;
}

// The sale id is the primary key, so a sale can wait here only once. Queuing sale S1 again while
// its row exists conflicts, and the writer has to update or replace that row.
const db::Table<HubReceiptOutboxData>& hubReceiptOutboxTable() {
    using R = HubReceiptOutboxData;
    static const db::Table<R> table("hubReceiptOutbox", "hub_receipt_outbox", "HubReceiptOutboxData",
                                    {
                                        col("saleId", &R::saleId),
                                        col("payloadJson", &R::payloadJson),
                                        col("createdAt", &R::createdAt),
                                        col("attempts", &R::attempts, {.defaultSql = "0"}),
                                        col("lastError", &R::lastError),
                                    },
                                    {"sale_id"});
    return table;
}

// attempts has no SQL default here, unlike the counters of the two outboxes, so a hand-written
// insert should name it. The struct starts it at 0.
const db::Table<EmailDeliveryJournalData>& emailDeliveryJournalTable() {
    using R = EmailDeliveryJournalData;
    static const db::Table<R> table("emailDeliveryJournal", "email_delivery_journal",
                                    "EmailDeliveryJournalData",
                                    {
                                        col("id", &R::id),
                                        col("provider", &R::provider),
                                        col("purpose", &R::purpose),
                                        col("referenceId", &R::referenceId),
                                        col("printDocumentId", &R::printDocumentId),
                                        col("toAddress", &R::toAddress),
                                        col("subject", &R::subject),
                                        col("status", &R::status),
                                        col("attempts", &R::attempts),
                                        col("lastError", &R::lastError),
                                        col("externalMessageId", &R::externalMessageId),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

void ensureOutboxIndexes(sql::Connection& connection) {
    // An event whose key is already stored is rejected even if its id and event_id are new, which
    // keeps a repeated enqueue from becoming a second event.
    connection.execute("create unique index if not exists idx_sync_event_outbox_idempotency on "
                       "sync_event_outbox(idempotency_key)");
    // Status comes first so that a search for one status reads a single stretch of the index,
    // already in occurred_at order. With pending events from 10:05 and 10:00, the 10:00 one is
    // found first without a sort and without passing over synced rows.
    connection.execute("create index if not exists idx_sync_event_outbox_status on "
                       "sync_event_outbox(sync_status, occurred_at)");
}

} // namespace venquil::schema
