/*
 * Hands out receipt and order numbers from counter rows kept per location, and can raise, read or
 * reset those counters. Apart from configureDeviceNumber, the public methods take one path: open a
 * transaction, let resolveKey pick the row, then read or write under the key it returned. A
 * counter holds the last number handed out, so a draw returns the stored value plus one and saves
 * it. Writes pass a companion with just the columns to change, which leaves the row's other
 * counters alone.
 */
#include "core/repositories/orders/device_receipt_sequence_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/sales_ledger_tables.h"

#include <algorithm>
#include <vector>

namespace venquil {

using schema::DeviceReceiptSequence;
using schema::DeviceReceiptSequencesCompanion;

namespace {

const db::Table<DeviceReceiptSequence>& table() {
    return schema::deviceReceiptSequencesTable();
}

std::optional<DeviceReceiptSequence> readRow(sql::Connection& connection, const QString& key) {
    return table().selectOne(connection, "WHERE \"location_id\" = ?", key);
}

// An empty value loses to a number and two empty values stay empty, so an order counter that was
// never set remains distinct from 0: empty and 7 give 7.
std::optional<qint64> greaterOf(std::optional<qint64> a, std::optional<qint64> b) {
    if (a && b)
        return std::max(*a, *b);
    return a ? a : b;
}

} // namespace

// Picks the row to work on: the location's own when it has a number, otherwise the single
// configured row. With A configured at receipt 10 and a stray B at 12, asking for B raises A to
// 12, deletes B and returns A, so the next draw gives 13. It can write, so callers run it inside
// their transaction, reads included.
QString DeviceReceiptSequenceRepository::resolveKey(const QString& locationId) {
    auto& connection = _database.connection();
    const std::vector<DeviceReceiptSequence> rows = table().select(connection);
    const DeviceReceiptSequence* own = nullptr;
    std::vector<const DeviceReceiptSequence*> configured;
    for (const auto& row : rows) {
        if (row.locationId == locationId)
            own = &row;
        if (row.deviceNumber)
            configured.push_back(&row);
    }
    // With no configured row, or with two or more, there is no single row to redirect to, so the
    // location keeps its own key, even when no row exists for it yet.
    if ((own && own->deviceNumber) || configured.size() != 1)
        return locationId;
    // The location's own row, if present, has no number here, so target is a different row and the
    // delete below cannot remove it.
    const DeviceReceiptSequence& target = *configured.front();
    if (!own)
        return target.locationId;

    // A stray row of this location: fold its counters into the configured row, then drop it. The offline
    // counter is folded too, so that no "kassa" receipt number is handed out twice.
    DeviceReceiptSequencesCompanion merged;
    merged.set(&DeviceReceiptSequence::lastSequence, std::max(target.lastSequence, own->lastSequence))
        .set(&DeviceReceiptSequence::lastOrderSequence,
             greaterOf(target.lastOrderSequence, own->lastOrderSequence))
        .set(&DeviceReceiptSequence::lastOfflineSequence,
             std::max(target.lastOfflineSequence, own->lastOfflineSequence))
        .set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
    table().update(connection, merged, "\"location_id\" = ?", target.locationId);
    table().deleteWhere(connection, "\"location_id\" = ?", locationId);
    return target.locationId;
}

std::optional<qint64> DeviceReceiptSequenceRepository::getDeviceNumber(const QString& locationId) {
    return _database.connection().transaction([&]() -> std::optional<qint64> {
        const auto row = readRow(_database.connection(), resolveKey(locationId));
        return row ? row->deviceNumber : std::nullopt;
    });
}

// Does not go through resolveKey, which could send the number to another location's configured
// row. Once a second row has a number, locations without one are no longer redirected and count on
// their own rows.
void DeviceReceiptSequenceRepository::configureDeviceNumber(qint64 deviceNumber, const QString& locationId) {
    DeviceReceiptSequencesCompanion values;
    values.set(&DeviceReceiptSequence::locationId, locationId)
        .set(&DeviceReceiptSequence::deviceNumber, std::optional<qint64>(deviceNumber))
        .set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
    table().upsert(_database.connection(), values);
}

qint64 DeviceReceiptSequenceRepository::incrementAndGetSequence(const QString& locationId) {
    auto& connection = _database.connection();
    return connection.transaction([&] {
        const QString key = resolveKey(locationId);
        const auto row = readRow(connection, key);
        // A missing row counts as 0, so the first draw gives 1; a stored 41 gives 42.
        const qint64 next = row ? row->lastSequence + 1 : 1;
        DeviceReceiptSequencesCompanion values;
        values.set(&DeviceReceiptSequence::lastSequence, next);
        if (row) {
            values.set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
            table().update(connection, values, "\"location_id\" = ?", key);
        } else {
            values.set(&DeviceReceiptSequence::locationId, key);
            table().insert(connection, values);
        }
        return next;
    });
}

// Same draw as incrementAndGetSequence on a separate counter: local draws and ensureAtLeast do not
// move it, while resetSequence sets both back.
qint64 DeviceReceiptSequenceRepository::incrementAndGetOfflineSequence(const QString& locationId) {
    auto& connection = _database.connection();
    return connection.transaction([&] {
        const QString key = resolveKey(locationId);
        const auto row = readRow(connection, key);
        const qint64 next = row ? row->lastOfflineSequence + 1 : 1;
        DeviceReceiptSequencesCompanion values;
        values.set(&DeviceReceiptSequence::lastOfflineSequence, next);
        if (row) {
            values.set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
            table().update(connection, values, "\"location_id\" = ?", key);
        } else {
            values.set(&DeviceReceiptSequence::locationId, key);
            table().insert(connection, values);
        }
        return next;
    });
}

// With the counter at 20, a receipt number of 25 stores 25 and the next local draw gives 26; 18
// leaves the counter alone. Without a row, one is inserted that starts at the given number.
void DeviceReceiptSequenceRepository::ensureAtLeast(const QString& locationId, qint64 receiptNumber) {
    auto& connection = _database.connection();
    connection.transaction([&] {
        const QString key = resolveKey(locationId);
        const auto row = readRow(connection, key);
        DeviceReceiptSequencesCompanion values;
        values.set(&DeviceReceiptSequence::lastSequence, receiptNumber);
        if (!row) {
            values.set(&DeviceReceiptSequence::locationId, key);
            table().insert(connection, values);
        } else if (row->lastSequence < receiptNumber) {
            values.set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
            table().update(connection, values, "\"location_id\" = ?", key);
        }
    });
}

qint64 DeviceReceiptSequenceRepository::nextOrderSequence(const QString& locationId, qint64 startValue) {
    auto& connection = _database.connection();
    return connection.transaction([&] {
        const QString key = resolveKey(locationId);
        const auto row = readRow(connection, key);
        // The floor is the number before the start value. With start 100, an empty counter or 40
        // gives 100, and 150 gives 151.
        const qint64 floor = startValue - 1;
        const qint64 current = row && row->lastOrderSequence ? *row->lastOrderSequence : floor;
        const qint64 next = std::max(current, floor) + 1;
        DeviceReceiptSequencesCompanion values;
        values.set(&DeviceReceiptSequence::lastOrderSequence, std::optional<qint64>(next));
        if (row) {
            values.set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
            table().update(connection, values, "\"location_id\" = ?", key);
        } else {
            values.set(&DeviceReceiptSequence::locationId, key);
            table().insert(connection, values);
        }
        return next;
    });
}

void DeviceReceiptSequenceRepository::ensureOrderAtLeast(const QString& locationId, qint64 orderNumber) {
    auto& connection = _database.connection();
    connection.transaction([&] {
        const QString key = resolveKey(locationId);
        const auto row = readRow(connection, key);
        // An empty counter is compared as 0, so an existing row without one is not written for
        // order number 0 or lower.
        if (row && row->lastOrderSequence.value_or(0) >= orderNumber)
            return;
        DeviceReceiptSequencesCompanion values;
        values.set(&DeviceReceiptSequence::locationId, key)
            .set(&DeviceReceiptSequence::lastOrderSequence, std::optional<qint64>(orderNumber))
            .set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
        table().upsert(connection, values);
    });
}

std::optional<DeviceReceiptSequenceRepository::Standen>
DeviceReceiptSequenceRepository::standen(const QString& locationId) {
    return _database.connection().transaction([&]() -> std::optional<Standen> {
        const auto row = readRow(_database.connection(), resolveKey(locationId));
        if (!row)
            return std::nullopt;
        return Standen{row->lastSequence, row->lastOrderSequence};
    });
}

void DeviceReceiptSequenceRepository::resetSequence(const QString& locationId) {
    auto& connection = _database.connection();
    connection.transaction([&] {
        const QString key = resolveKey(locationId);
        DeviceReceiptSequencesCompanion values;
        values.set(&DeviceReceiptSequence::lastSequence, qint64{0})
            .set(&DeviceReceiptSequence::lastOfflineSequence, qint64{0})
            .set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
        // An update, not an upsert: with no row under the key nothing is written, and the first
        // draw starts at 1 anyway.
        table().update(connection, values, "\"location_id\" = ?", key);
    });
}

void DeviceReceiptSequenceRepository::resetOrderSequence(const QString& locationId, qint64 startValue) {
    auto& connection = _database.connection();
    connection.transaction([&] {
        const QString key = resolveKey(locationId);
        DeviceReceiptSequencesCompanion values;
        // Stores start minus one even when that lowers the counter, and makes the row if needed.
        // Reset to 1 stores 0, so a draw with start 1 gives 1; a draw with start 100 still gives
        // 100.
        values.set(&DeviceReceiptSequence::locationId, key)
            .set(&DeviceReceiptSequence::lastOrderSequence, std::optional<qint64>(startValue - 1))
            .set(&DeviceReceiptSequence::updatedAt, _clock.nowUtc());
        table().upsert(connection, values);
    });
}

} // namespace venquil
