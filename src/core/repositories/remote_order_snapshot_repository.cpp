/*
 * Stores order snapshots as JSON payloads, with a few fields copied into columns for selecting and
 * deleting. A full refresh clears one location and sends each usable snapshot through the same
 * upsert as a single update. Listing decodes the payloads again and leaves out rows it cannot
 * read.
 */
#include "core/repositories/remote_order_snapshot_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

namespace venquil {

namespace {

using schema::RemoteOrderSnapshot;

// "orderNumber" must be a whole JSON number when present; a text or a fraction is a type error.
std::optional<qint64> orderNumberOf(const Json& snapshot) {
    const auto it = snapshot.find("orderNumber");
    // Missing and null both mean an order without a number, which is allowed.
    if (it == snapshot.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number_integer())
        throw MasterdataSnapshotCodec::missing("orderNumber", &*it, QStringLiteral("int?"));
    return it->get<qint64>();
}

} // namespace

// The columns come from the arguments, not from the payload, so the caller has to pass values that
// agree with the snapshot.
void RemoteOrderSnapshotRepository::upsertSnapshot(const QString& locationId, const QString& orderId,
                                                   std::optional<qint64> orderNumber, const Json& snapshot,
                                                   const QString& snapshotType, const QString& sourceDeviceId,
                                                   const std::optional<QString>& tableId) {
    RemoteOrderSnapshot row;
    row.orderId = orderId;
    row.snapshotType = snapshotType;
    row.tableId = tableId;
    row.locationId = locationId;
    row.sourceDeviceId = sourceDeviceId;
    row.orderNumber = orderNumber;
    row.payloadJson = QString::fromStdString(snapshot.dump());
    // The time of storing by the injected clock, not a time taken from the snapshot.
    row.updatedAt = _clock.nowUtc();
    schema::remoteOrderSnapshotsTable().upsert(_database.connection(), row);
}

// Goes by order id alone, whatever the location or snapshot type.
void RemoteOrderSnapshotRepository::removeSnapshot(const QString& orderId) {
    schema::remoteOrderSnapshotsTable().deleteWhere(_database.connection(), "\"order_id\" = ?", orderId);
}

void RemoteOrderSnapshotRepository::replaceAll(const QString& locationId,
                                               const std::vector<Json>& snapshots) {
    using C = MasterdataSnapshotCodec;
    auto& db = _database.connection();
    db.transaction([&] {
        // Clears only this location, and in the same transaction as the refill, so orders absent
        // from the new list disappear together with the arrival of the new ones.
        schema::remoteOrderSnapshotsTable().deleteWhere(db, "\"location_id\" = ?", locationId);
        for (const auto& snapshot : snapshots) {
            const auto orderId = C::stringFieldOrNull(snapshot, "orderId");
            // A snapshot without an order id is skipped, and the rest of the list is still stored.
            if (!orderId)
                continue;
            // A snapshot without a type counts as a table order, the type that listTableOrders
            // selects.
            upsertSnapshot(locationId, *orderId, orderNumberOf(snapshot), snapshot,
                           C::stringFieldOr(snapshot, "snapshotType", QString::fromLatin1(kTableOrderType)),
                           C::stringFieldOr(snapshot, "sourceDeviceId", QString()),
                           C::stringFieldOrNull(snapshot, "tableId"));
        }
    });
}

std::vector<Json> RemoteOrderSnapshotRepository::listTableOrders(const QString& locationId) {
    const auto rows = schema::remoteOrderSnapshotsTable().select(
        _database.connection(), "WHERE \"location_id\" = ? AND \"snapshot_type\" = ?", locationId,
        QString::fromLatin1(kTableOrderType));
    std::vector<Json> snapshots;
    snapshots.reserve(rows.size());
    for (const auto& row : rows) {
        // The try stands inside the loop, so an unreadable payload costs only its own row.
        try {
            Json decoded = Json::parse(row.payloadJson.toStdString());
            // Text such as "[]" or "5" is valid JSON but no order; throwing here sends it to the
            // same log and skip as a parse error.
            if (!decoded.is_object())
                throw std::invalid_argument("payload is not a JSON object");
            snapshots.push_back(std::move(decoded));
        } catch (const std::exception& error) {
            vlog(QStringLiteral("remote_order_snapshots: skipped unreadable row %1: %2")
                     .arg(row.orderId, QString::fromUtf8(error.what())));
        }
    }
    return snapshots;
}

} // namespace venquil
