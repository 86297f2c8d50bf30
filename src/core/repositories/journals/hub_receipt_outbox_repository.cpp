/*
 * Holds receipts waiting for delivery, one row per sale: upsert queues a sale, listPending hands
 * out the oldest rows, and the caller then reports each by recordFailure or remove. A failed row
 * stays queued until it is removed.
 */
#include "core/repositories/journals/hub_receipt_outbox_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/database/sql/connection.h"

#include <stdexcept>

namespace venquil {

using schema::HubReceiptOutboxData;
using schema::hubReceiptOutboxTable;

void HubReceiptOutboxRepository::upsert(const QString& saleId, const QString& payloadJson,
                                        const QDateTime& createdAt) {
    if (!createdAt.isValid())
        throw std::invalid_argument("hub_receipt_outbox: invalid value for createdAt");
    schema::HubReceiptOutboxCompanion values;
    // The creation time is overwritten as well, so queuing a known sale again with a later time
    // moves it back in the listPending order.
    values.set(&HubReceiptOutboxData::saleId, saleId)
        .set(&HubReceiptOutboxData::payloadJson, payloadJson)
        .set(&HubReceiptOutboxData::createdAt, createdAt);
    // On a known sale only the given columns are overwritten: attempts and last error stay.
    hubReceiptOutboxTable().upsert(_database.connection(), values);
}

std::vector<HubReceiptOutboxPendingEntry> HubReceiptOutboxRepository::listPending() {
    // The sale id settles equal creation times, which keeps the order the same between calls.
    auto st = _database.connection().prepareCached(
        "SELECT payload_json, sale_id FROM hub_receipt_outbox ORDER BY created_at, sale_id LIMIT ?");
    st->bindAll(kPendingLimit);
    std::vector<HubReceiptOutboxPendingEntry> entries;
    // Payload first, then sale id, as in the SELECT.
    while (st->step())
        entries.push_back({st->readText(0), st->readText(1)});
    return entries;
}

void HubReceiptOutboxRepository::recordFailure(const QString& saleId, const QString& error) {
    auto& c = _database.connection();
    // The count is raised inside the statement, so 2 becomes 3 without a prior read. An unknown
    // sale updates nothing, and no write is noted.
    if (c.execute("UPDATE hub_receipt_outbox SET attempts = attempts + 1, last_error = ? WHERE sale_id = ?",
                  error, saleId) > 0)
        c.noteWrite(QStringLiteral("hub_receipt_outbox"));
}

void HubReceiptOutboxRepository::remove(const QString& saleId) {
    hubReceiptOutboxTable().deleteWhere(_database.connection(), "sale_id = ?", saleId);
}

} // namespace venquil
