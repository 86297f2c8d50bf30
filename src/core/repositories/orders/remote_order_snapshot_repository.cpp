/*
 * Stores table orders of other registers as JSON text beside a few columns used for lookup, and
 * parses that text again when listing. A full list goes through replaceAll, which reads the fields
 * of its entries first and then, in one transaction, deletes the location's rows and hands the
 * entries to upsertSnapshot. Single orders use upsertSnapshot and removeSnapshot directly. Depth
 * and size are checked in upsertSnapshot's path, so both ways of writing obey the same limits.
 */
#include "core/repositories/orders/remote_order_snapshot_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/diagnostics/once_per_change_log.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace venquil {

namespace {

using schema::RemoteOrderSnapshot;

// "orderNumber" must be a whole JSON number within 64 bits when present; a text, a fraction or a number
// out of range is a type error (never a wrapped-around value).
std::optional<qint64> orderNumberOf(const Json& snapshot) {
    const auto it = snapshot.find("orderNumber");
    // A missing key and an explicit null both mean "no number" and are no error.
    if (it == snapshot.end() || it->is_null())
        return std::nullopt;
    // The float test comes first, so 12.0 is refused just like 12.5: its value is whole, but it is
    // held as floating point.
    const auto number = it->is_number_float() ? std::nullopt : peerJsonInt64(*it);
    if (!number)
        throw MasterdataSnapshotCodec::missing("orderNumber", &*it, QStringLiteral("int?"));
    return number;
}

// The snapshot as stored text; refuses one nested or sized beyond what a table order can be, before
// anything walks it recursively, with the store's own refusal of a snapshot it cannot keep.
QString remoteSnapshotText(const QString& orderId, const Json& snapshot) {
    if (!peerJsonWithinDepth(snapshot, PeerJsonLimits{}.maxDepth))
        throw MasterdataSnapshotStateError(
            QStringLiteral("remote order snapshot %1 is nested too deeply").arg(orderId));
    std::string text = snapshot.dump();
    // The limit counts bytes of the dumped text, not characters: 4 * 1024 * 1024 = 4194304 bytes
    // are still accepted, one more is refused.
    if (text.size() > RemoteOrderSnapshotRepository::kMaxSnapshotBytes)
        throw MasterdataSnapshotStateError(
            QStringLiteral("remote order snapshot %1 is too large").arg(orderId));
    return QString::fromStdString(text);
}

} // namespace

void RemoteOrderSnapshotRepository::upsertSnapshot(const QString& locationId, const QString& orderId,
                                                   std::optional<qint64> orderNumber, const Json& snapshot,
                                                   const QString& snapshotType, const QString& sourceDeviceId,
                                                   const std::optional<QString>& tableId) {
    // The columns are filled from the arguments and not checked against the snapshot, so the
    // caller must pass values that agree with its content.
    RemoteOrderSnapshot row;
    row.orderId = orderId;
    row.snapshotType = snapshotType;
    row.tableId = tableId;
    row.locationId = locationId;
    row.sourceDeviceId = sourceDeviceId;
    row.orderNumber = orderNumber;
    row.payloadJson = remoteSnapshotText(orderId, snapshot);
    row.updatedAt = _clock.nowUtc();
    schema::remoteOrderSnapshotsTable().upsert(_database.connection(), row);
}

void RemoteOrderSnapshotRepository::removeSnapshot(const QString& orderId) {
    // Matches on the order id alone, whatever location the row belongs to.
    schema::remoteOrderSnapshotsTable().deleteWhere(_database.connection(), "\"order_id\" = ?", orderId);
}

void RemoteOrderSnapshotRepository::replaceAll(const QString& locationId,
                                               const std::vector<Json>& snapshots) {
    using C = MasterdataSnapshotCodec;
    auto& db = _database.connection();
    // The fields of one entry, read ahead of the write. `snapshot` points into the caller's vector
    // instead of copying the JSON, so a Read must not outlive this call.
    struct Read {
        QString orderId;
        std::optional<qint64> orderNumber;
        QString snapshotType;
        QString sourceDeviceId;
        std::optional<QString> tableId;
        const Json* snapshot = nullptr;
    };
    // One snapshot of another register with an unreadable field is skipped (logged once), never the list.
    const std::function<std::optional<Read>(const Json&)> read =
        [](const Json& snapshot) -> std::optional<Read> {
        if (!snapshot.is_object())
            throw MasterdataSnapshotCodec::missing("orderId", &snapshot, QStringLiteral("object"));
        // An entry without an "orderId" is no snapshot of the list.
        const std::optional<QString> orderId = C::stringFieldOrNull(snapshot, "orderId");
        if (!orderId)
            return std::nullopt;
        // The fallback type is the one listTableOrders selects on, so an entry without a type is
        // still listed.
        return Read{*orderId,
                    orderNumberOf(snapshot),
                    C::stringFieldOr(snapshot, "snapshotType", QString::fromLatin1(kTableOrderType)),
                    C::stringFieldOr(snapshot, "sourceDeviceId", QString()),
                    C::stringFieldOrNull(snapshot, "tableId"),
                    &snapshot};
    };
    // Reading is finished before the transaction opens, so the delete below runs only once the
    // fields to store are known.
    const std::vector<Read> readable =
        readEachEntry(snapshots, read, QStringLiteral("[remote_order_snapshots] hoofdkassa-lijst:"),
                      QStringLiteral("[remote_order_snapshots] tafelbonnen van de hoofdkassa:"));
    db.transaction([&] {
        // Deleting first drops orders that are no longer on the list: with A and B stored and a
        // list of B and C, B and C remain.
        schema::remoteOrderSnapshotsTable().deleteWhere(db, "\"location_id\" = ?", locationId);
        for (const Read& entry : readable)
            upsertSnapshot(locationId, entry.orderId, entry.orderNumber, *entry.snapshot, entry.snapshotType,
                           entry.sourceDeviceId, entry.tableId);
    });
}

std::vector<Json> RemoteOrderSnapshotRepository::listTableOrders(const QString& locationId) {
    const auto rows = schema::remoteOrderSnapshotsTable().select(
        _database.connection(), "WHERE \"location_id\" = ? AND \"snapshot_type\" = ?", locationId,
        QString::fromLatin1(kTableOrderType));
    std::vector<Json> snapshots;
    snapshots.reserve(rows.size());
    for (const auto& row : rows) {
        PeerJsonError error = PeerJsonError::None;
        Json decoded = parsePeerJson(row.payloadJson, &error);
        // Valid JSON that is no object, such as [] or 5, counts as malformed too, so a caller can
        // look up keys in whatever is returned.
        if (error == PeerJsonError::None && !decoded.is_object())
            error = PeerJsonError::Malformed;
        if (error != PeerJsonError::None) {
            vlog(QStringLiteral("remote_order_snapshots: skipped unreadable row %1: %2")
                     .arg(row.orderId, peerJsonErrorText(error)));
            // The row stays in the table, so later listings meet it again until it is overwritten
            // or removed.
            continue;
        }
        snapshots.push_back(std::move(decoded));
    }
    return snapshots;
}

} // namespace venquil
