/*
 * Describes how the hub's row structs map to SQL tables and offers two write helpers on top of
 * that mapping. Each accessor builds its table description once, on the first call, and then
 * returns the same object, which lives until the program ends. `hubSchemaTables` relies on that
 * lifetime, because it gathers plain pointers to these objects in one list. In a description,
 * `col` pairs a camelCase name with a struct member, whereas the closing list names the key by its
 * SQL column, such as `lock_key` for `lockKey`.
 */
#include "core/hub/hub_tables.h"

namespace venquil::schema {

using db::col;

// The key is `lock_key` and not `id`, so a resource can have only one lock row. Because the key
// text starts with the resource type, table 12 and order 12 get the separate keys "table:12" and
// "order:12" and do not block each other.
const db::Table<HubNetworkOrderLock>& hubNetworkOrderLocksTable() {
    using R = HubNetworkOrderLock;
    static const db::Table<R> table("hubNetworkOrderLocks", "hub_network_order_locks", "HubNetworkOrderLock",
                                    {
                                        col("lockKey", &R::lockKey),
                                        col("id", &R::id),
                                        col("resourceType", &R::resourceType),
                                        col("resourceId", &R::resourceId),
                                        col("lockedByDeviceId", &R::lockedByDeviceId),
                                        col("lockedByUserId", &R::lockedByUserId),
                                        col("lockedAt", &R::lockedAt),
                                        col("expiresAt", &R::expiresAt),
                                        col("commandId", &R::commandId),
                                    },
                                    {"lock_key"});
    return table;
}

// Keyed by the floor table alone, so a table cannot be stored as held by two devices at once. The
// device is a required field, while the user may be absent.
const db::Table<HubNetworkTableSession>& hubNetworkTableSessionsTable() {
    using R = HubNetworkTableSession;
    static const db::Table<R> table("hubNetworkTableSessions", "hub_network_table_sessions",
                                    "HubNetworkTableSession",
                                    {
                                        col("tableId", &R::tableId),
                                        col("status", &R::status),
                                        col("assignedDeviceId", &R::assignedDeviceId),
                                        col("assignedUserId", &R::assignedUserId),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"table_id"});
    return table;
}

// Keyed by user, like `_userSessions` in the state store, so a sign-in on a second device cannot
// leave two rows for one person. `session_id` is an ordinary column and is not what identifies the
// row.
const db::Table<HubLocationUserSession>& hubLocationUserSessionsTable() {
    using R = HubLocationUserSession;
    static const db::Table<R> table("hubLocationUserSessions", "hub_location_user_sessions",
                                    "HubLocationUserSession",
                                    {
                                        col("userId", &R::userId),
                                        col("sessionId", &R::sessionId),
                                        col("sourceDeviceId", &R::sourceDeviceId),
                                        col("displayName", &R::displayName),
                                        col("startedAt", &R::startedAt),
                                    },
                                    {"user_id"});
    return table;
}

// `defaultSql` is raw SQL text, which is why the string defaults carry their own single quotes and
// the flag is a bare 0. The values repeat the member defaults of the struct ("satellite", "1.0.0",
// false). Change both together, or a row inserted without these columns will differ from one built
// in code.
const db::Table<HubRegisteredDeviceRow>& hubRegisteredDeviceRowsTable() {
    using R = HubRegisteredDeviceRow;
    static const db::Table<R> table(
        "hubRegisteredDeviceRows", "hub_registered_device_rows", "HubRegisteredDeviceRow",
        {
            col("deviceId", &R::deviceId),
            col("displayName", &R::displayName),
            col("deviceRole", &R::deviceRole, {.defaultSql = "'satellite'"}),
            col("isHub", &R::isHub),
            col("pairedAt", &R::pairedAt),
            col("lastSeenAt", &R::lastSeenAt),
            col("connectionStatus", &R::connectionStatus),
            col("lastCommandAt", &R::lastCommandAt),
            col("lastSsePingAt", &R::lastSsePingAt),
            col("lastKnownIp", &R::lastKnownIp),
            col("protocolVersion", &R::protocolVersion, {.defaultSql = "'1.0.0'"}),
            col("emergencyModeActive", &R::emergencyModeActive, {.defaultSql = "0"}),
            col("markedDefectiveAt", &R::markedDefectiveAt),
        },
        {"device_id"});
    return table;
}

// Shares the device id as key with the registered device rows, but no link between the two tables
// is declared here. The command and ping times are optional, so a device that has only sent
// heartbeats can still have a row.
const db::Table<HubNetworkDevicePresenceData>& hubNetworkDevicePresenceTable() {
    using R = HubNetworkDevicePresenceData;
    static const db::Table<R> table("hubNetworkDevicePresence", "hub_network_device_presence",
                                    "HubNetworkDevicePresenceData",
                                    {
                                        col("deviceId", &R::deviceId),
                                        col("lastHeartbeatAt", &R::lastHeartbeatAt),
                                        col("lastCommandAt", &R::lastCommandAt),
                                        col("lastSsePingAt", &R::lastSsePingAt),
                                        col("recoveryReason", &R::recoveryReason),
                                    },
                                    {"device_id"});
    return table;
}

// The table itself would accept several offers, since its key is just `id`. The limit of one comes
// from writing every offer under the same fixed id. The defaults for `wrongCodes` and `codeHash`
// let a row be inserted without naming them: it then starts at 0 wrong codes with an empty hash.
const db::Table<HubActivePairingRow>& hubActivePairingRowsTable() {
    using R = HubActivePairingRow;
    static const db::Table<R> table("hubActivePairingRows", "hub_active_pairing_rows", "HubActivePairingRow",
                                    {
                                        col("id", &R::id),
                                        col("code", &R::code),
                                        col("expiresAt", &R::expiresAt),
                                        col("hubDeviceId", &R::hubDeviceId),
                                        col("hubDeviceLabel", &R::hubDeviceLabel),
                                        col("locationLabel", &R::locationLabel),
                                        col("wrongCodes", &R::wrongCodes, {.defaultSql = "0"}),
                                        col("codeHash", &R::codeHash, {.defaultSql = "''"}),
                                    },
                                    {"id"});
    return table;
}

// Counts per caller address, next to the per-offer count in `wrongCodes`. If two addresses each
// give three wrong codes for one offer, there are two rows here with 3 each, while the offer
// itself stands at 6. Callers whose address is unknown share the row with the empty address.
const db::Table<HubPairingWrongCodeRow>& hubPairingWrongCodeRowsTable() {
    using R = HubPairingWrongCodeRow;
    static const db::Table<R> table("hubPairingWrongCodeRows", "hub_pairing_wrong_code_rows",
                                    "HubPairingWrongCodeRow",
                                    {
                                        col("address", &R::address),
                                        col("wrongInARow", &R::wrongInARow),
                                        col("lastWrongAt", &R::lastWrongAt),
                                    },
                                    {"address"});
    return table;
}

// The key is the pair of device and nonce, so two devices may happen to use the same nonce, while
// a repeat from one device hits its existing row. `forgetAtMs` is a plain integer because date
// columns hold whole seconds: 1700000000750 ms would shrink to 1700000000 s and lose the last 750
// ms.
const db::Table<HubSeenNonceRow>& hubSeenNonceRowsTable() {
    using R = HubSeenNonceRow;
    static const db::Table<R> table("hubSeenNonceRows", "hub_seen_nonce_rows", "HubSeenNonceRow",
                                    {
                                        col("deviceId", &R::deviceId),
                                        col("nonce", &R::nonce),
                                        col("forgetAtMs", &R::forgetAtMs),
                                    },
                                    {"device_id", "nonce"});
    return table;
}

// Keyed by order, so an order has one mark whichever device finalized it. The time is in
// milliseconds, so the two hours a mark lasts are 7200000: one set at 1000000 runs until 8200000.
const db::Table<HubParkedFinalizedRow>& hubParkedFinalizedRowsTable() {
    using R = HubParkedFinalizedRow;
    static const db::Table<R> table("hubParkedFinalizedRows", "hub_parked_finalized_rows",
                                    "HubParkedFinalizedRow",
                                    {
                                        col("orderId", &R::orderId),
                                        col("deviceId", &R::deviceId),
                                        col("finalizedAtMs", &R::finalizedAtMs),
                                    },
                                    {"order_id"});
    return table;
}

// Each event has its own id, so several events about the same device or resource stand side by
// side. The user, target and resource columns are optional because not every event has them.
const db::Table<HubPairingAuditRow>& hubPairingAuditRowsTable() {
    using R = HubPairingAuditRow;
    static const db::Table<R> table("hubPairingAuditRows", "hub_pairing_audit_rows", "HubPairingAuditRow",
                                    {
                                        col("id", &R::id),
                                        col("eventType", &R::eventType),
                                        col("sourceDeviceId", &R::sourceDeviceId),
                                        col("actorUserId", &R::actorUserId),
                                        col("targetDeviceId", &R::targetDeviceId),
                                        col("resourceType", &R::resourceType),
                                        col("resourceId", &R::resourceId),
                                        col("payloadJson", &R::payloadJson),
                                        col("occurredAt", &R::occurredAt),
                                    },
                                    {"id"});
    return table;
}

// `value` is text for every key, so a counter stored here has to be turned into text on writing
// and parsed again on reading.
const db::Table<HubRuntimeMetadataRow>& hubRuntimeMetadataRowsTable() {
    using R = HubRuntimeMetadataRow;
    static const db::Table<R> table("hubRuntimeMetadataRows", "hub_runtime_metadata_rows",
                                    "HubRuntimeMetadataRow",
                                    {
                                        col("key", &R::key),
                                        col("value", &R::value),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"key"});
    return table;
}

// `snapshot_type` is not part of the key. An order saved under another type therefore takes over
// its existing row and does not get a second one.
const db::Table<HubOrderSnapshotRow>& hubOrderSnapshotRowsTable() {
    using R = HubOrderSnapshotRow;
    static const db::Table<R> table("hubOrderSnapshotRows", "hub_order_snapshot_rows", "HubOrderSnapshotRow",
                                    {
                                        col("orderId", &R::orderId),
                                        col("snapshotType", &R::snapshotType),
                                        col("tableId", &R::tableId),
                                        col("locationId", &R::locationId),
                                        col("sourceDeviceId", &R::sourceDeviceId),
                                        col("orderNumber", &R::orderNumber),
                                        col("payloadJson", &R::payloadJson),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"order_id"});
    return table;
}

// The amount is an integer number of cents, so 1250 stands for 12.50 and no rounding occurs.
// `closedAt` and `cloudRelayedAt` are optional, and an empty value means that step has not been
// recorded yet.
const db::Table<HubSaleReceiptRow>& hubSaleReceiptRowsTable() {
    using R = HubSaleReceiptRow;
    static const db::Table<R> table("hubSaleReceiptRows", "hub_sale_receipt_rows", "HubSaleReceiptRow",
                                    {
                                        col("saleId", &R::saleId),
                                        col("locationId", &R::locationId),
                                        col("sourceDeviceId", &R::sourceDeviceId),
                                        col("totalCents", &R::totalCents),
                                        col("createdAt", &R::createdAt),
                                        col("summaryJson", &R::summaryJson),
                                        col("receiptPayloadJson", &R::receiptPayloadJson),
                                        col("closedAt", &R::closedAt),
                                        col("cloudRelayedAt", &R::cloudRelayedAt),
                                    },
                                    {"sale_id"});
    return table;
}

// A new table must be added to this list as well as given an accessor, or code that walks the list
// will not see it. The order here is its own and differs from the order of the accessors above.
// Filling the list calls each accessor, so the descriptions exist before their addresses are
// taken.
const std::vector<const db::TableDef*>& hubSchemaTables() {
    static const std::vector<const db::TableDef*> tables = {
        &hubNetworkOrderLocksTable(),    &hubNetworkTableSessionsTable(),  &hubLocationUserSessionsTable(),
        &hubRegisteredDeviceRowsTable(), &hubNetworkDevicePresenceTable(), &hubActivePairingRowsTable(),
        &hubPairingAuditRowsTable(),     &hubRuntimeMetadataRowsTable(),   &hubOrderSnapshotRowsTable(),
        &hubSaleReceiptRowsTable(),      &hubPairingWrongCodeRowsTable(),  &hubSeenNonceRowsTable(),
        &hubParkedFinalizedRowsTable(),
    };
    return tables;
}

void upsertHubSaleReceipt(sql::Connection& connection, const HubSaleReceiptRow& row) {
    // The list names the columns to overwrite when the sale is already stored. If a receipt closed
    // earlier is sent again with 1300 cents in place of 1250, the total changes but its closing
    // time survives, even though `row.closedAt` is empty. A column added to the table later must
    // be listed here too if a repeat should update it.
    hubSaleReceiptRowsTable().upsert(connection, row,
                                     {"location_id", "source_device_id", "total_cents", "created_at",
                                      "summary_json", "receipt_payload_json"});
}

void putHubMetadata(sql::Connection& connection, const QString& key, const QString& value,
                    const QDateTime& updatedAt) {
    // The row is filled by position, so the arguments must follow the member order of the struct.
    // Key and value are both strings, and swapping them would still compile.
    hubRuntimeMetadataRowsTable().upsert(connection, HubRuntimeMetadataRow{key, value, updatedAt});
}

} // namespace venquil::schema
