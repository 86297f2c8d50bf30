// The hub side of the cloud relay of sale receipts: which receipts are still to be relayed, their failed
// attempts and the receipts set aside after too many failures. The counts are hub metadata rows
// ("cloudRelay:attempts:<saleId>", "cloudRelay:setAside:<saleId>"), so they survive a restart.

#include "core/hub/hub_database.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/hub_tables.h"

namespace venquil {

namespace hub_store_relay_detail {

// The sale id is appended directly to this text. Changing it would orphan stored counts, and those
// receipts would start again from zero.
const QString& attemptsPrefix() {
    static const QString value = QStringLiteral("cloudRelay:attempts:");
    return value;
}

const QString& setAsidePrefix() {
    static const QString value = QStringLiteral("cloudRelay:setAside:");
    return value;
}

std::optional<QString> metadataValue(sql::Connection& c, const QString& key) {
    return c.queryScalar<QString>("SELECT \"value\" FROM \"hub_runtime_metadata_rows\" WHERE \"key\" = ?",
                                  key);
}

// A missing, non-numeric or non-positive value counts as no attempts: " 2 " gives 2, while "abc"
// and "-1" give 0.
int storedAttempts(sql::Connection& c, const QString& saleId) {
    const auto text = metadataValue(c, attemptsPrefix() + saleId);
    if (!text)
        return 0;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

} // namespace hub_store_relay_detail

// Returns at most 200 receipts, oldest first. A receipt that failed below the limit still
// qualifies, so later calls return it again until it is relayed or set aside.
std::vector<HubUnrelayedSaleReceipt> HubStateStore::listCloudRelayCandidates() {
    using namespace hub_store_relay_detail;
    sql::Connection& c = _persistence.database().connection();
    std::vector<HubUnrelayedSaleReceipt> receipts;
    // The prefix is bound once and joined to each row's sale id in SQL, so the result must equal
    // the key that recordCloudRelayFailures writes.
    for (const auto& row : schema::hubSaleReceiptRowsTable().select(
             c,
             "WHERE \"cloud_relayed_at\" IS NULL AND NOT EXISTS (SELECT 1 FROM \"hub_runtime_metadata_rows\" "
             "m "
             "WHERE m.\"key\" = ? || \"hub_sale_receipt_rows\".\"sale_id\") "
             "ORDER BY \"created_at\" ASC LIMIT 200",
             setAsidePrefix())) {
        receipts.push_back(HubUnrelayedSaleReceipt{row.saleId, row.locationId, row.sourceDeviceId,
                                                   row.createdAt.toUTC(), row.receiptPayloadJson});
    }
    return receipts;
}

void HubStateStore::markCloudRelayed(const std::vector<QString>& saleIds, const QDateTime& time) {
    using namespace hub_store_relay_detail;
    if (saleIds.empty())
        return;
    sql::Connection& c = _persistence.database().connection();
    // Marking the receipts and dropping their attempt counts share one transaction, so a relayed
    // receipt does not keep a stale count if a step fails.
    c.transaction([&] {
        _persistence.markSaleReceiptsRelayed(saleIds, time);
        for (const auto& saleId : saleIds)
            c.execute("DELETE FROM \"hub_runtime_metadata_rows\" WHERE \"key\" = ?",
                      attemptsPrefix() + saleId);
    });
    c.noteWrite(QStringLiteral("hub_runtime_metadata_rows"));
}

// Adds one failure per entry and returns only the sale ids set aside by this call. The count is
// read again for each entry, so a sale id listed twice uses up two attempts.
std::vector<QString>
HubStateStore::recordCloudRelayFailures(const std::vector<std::pair<QString, QString>>& failures,
                                        const QString& sourceDeviceId, const QDateTime& time) {
    using namespace hub_store_relay_detail;
    std::vector<QString> setAside;
    if (failures.empty())
        return setAside;
    sql::Connection& c = _persistence.database().connection();
    c.transaction([&] {
        for (const auto& [saleId, reason] : failures) {
            const int attempts = storedAttempts(c, saleId) + 1;
            // With a limit of 5, a stored 3 becomes 4 and is saved for another try, while a stored
            // 4 becomes 5 and falls through to be set aside.
            if (attempts < kCloudRelayMaxAttempts) {
                schema::putHubMetadata(c, attemptsPrefix() + saleId, QString::number(attempts), time);
                continue;
            }
            // The set-aside row replaces the count, so the final number of attempts survives only
            // in the audit entry below.
            c.execute("DELETE FROM \"hub_runtime_metadata_rows\" WHERE \"key\" = ?",
                      attemptsPrefix() + saleId);
            // The value records when the receipt was set aside, but the candidate query and
            // isCloudRelaySetAside test only that the key exists.
            schema::putHubMetadata(c, setAsidePrefix() + saleId, jsonUtcTime(time), time);
            // The failure reason is stored only here; reasons for earlier attempts are not kept.
            _appendHubAudit(QStringLiteral("hub.sale_receipt.relay_skipped"), time,
                            Json{{"saleId", saleId}, {"attempts", attempts}, {"lastError", reason}},
                            sourceDeviceId,
                            HubAuditRefs{std::nullopt, std::nullopt, std::nullopt,
                                         QStringLiteral("sale_receipt"), saleId});
            setAside.push_back(saleId);
        }
    });
    c.noteWrite(QStringLiteral("hub_runtime_metadata_rows"));
    return setAside;
}

// Zero does not mean the receipt never failed, because the count is also deleted on relay and on
// setting aside. Use isCloudRelaySetAside to tell the latter apart.
int HubStateStore::cloudRelayAttempts(const QString& saleId) {
    return hub_store_relay_detail::storedAttempts(_persistence.database().connection(), saleId);
}

bool HubStateStore::isCloudRelaySetAside(const QString& saleId) {
    using namespace hub_store_relay_detail;
    return metadataValue(_persistence.database().connection(), setAsidePrefix() + saleId).has_value();
}

} // namespace venquil
