/*
 * Reads and writes print categories, whose two key lists are lists in the entry but JSON text in
 * the row. A write starts from a ready entry or from a JSON snapshot; both fill a PrintCategory
 * row and store it through valuesOf. The snapshot path takes its scalar fields through strict
 * readers that throw on a wrong kind, and the upsert is its last step, so a refused snapshot
 * writes nothing. Both reads skip rows with deleted_at set, while both writes can set or empty
 * that column.
 */
#include "core/repositories/printing/print_category_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/printing/printer_role_keys.h"

#include <cstdint>
#include <string_view>

namespace venquil {

namespace {

using schema::PrintCategory;

PrintCategoryEntry printCategoryToEntry(const PrintCategory& row) {
    PrintCategoryEntry entry;
    entry.id = row.id;
    entry.tenantId = row.tenantId;
    entry.locationId = row.locationId;
    entry.name = row.name;
    entry.sortOrder = row.sortOrder;
    entry.printEnabled = row.printEnabled;
    entry.withinCategorySort = row.withinCategorySort;
    entry.createdAt = row.createdAt;
    entry.updatedAt = row.updatedAt;
    entry.deletedAt = row.deletedAt;
    // Stored keys pass through the same coercion as keys from a snapshot, so both sources are read
    // by one set of rules.
    entry.printerRoleKeys = coercePrinterRoleKeys(row.printerRoleKeysJson);
    entry.kdsScreenKeys = coercePrinterRoleKeys(row.kdsScreenKeysJson);
    return entry;
}

// Every column but record_nr.
schema::PrintCategoriesCompanion valuesOf(const PrintCategory& row) {
    // Columns are named one by one, so a new field of PrintCategory must be added here too, or
    // neither write path stores it.
    schema::PrintCategoriesCompanion values;
    values.set(&PrintCategory::id, row.id)
        .set(&PrintCategory::tenantId, row.tenantId)
        .set(&PrintCategory::locationId, row.locationId)
        .set(&PrintCategory::name, row.name)
        .set(&PrintCategory::sortOrder, row.sortOrder)
        .set(&PrintCategory::printEnabled, row.printEnabled)
        .set(&PrintCategory::withinCategorySort, row.withinCategorySort)
        .set(&PrintCategory::printerRoleKeysJson, row.printerRoleKeysJson)
        .set(&PrintCategory::kdsScreenKeysJson, row.kdsScreenKeysJson)
        .set(&PrintCategory::createdAt, row.createdAt)
        .set(&PrintCategory::updatedAt, row.updatedAt)
        .set(&PrintCategory::deletedAt, row.deletedAt);
    return values;
}

// Strict readers: the value must have the kind already; none for a missing or null optional value.
const Json* valueAt(const Json& map, std::string_view key) {
    // Something that is no object reads as if the key were missing: a required field then throws,
    // an optional one comes back as none.
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    // The pointer refers into `map` and is valid only while that value exists unchanged; the
    // readers below use it at once and copy what they need.
    return &*it;
}

QString requiredText(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    // Missing, null and a wrong kind all end in the same throw, and `value` is null in the first
    // two cases. An empty text passes.
    if (!value || !value->is_string())
        throw MasterdataSnapshotCodec::missing(key, value, QStringLiteral("String"));
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> printCategoryOptionalText(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    if (!value)
        return std::nullopt;
    // A value that is present with the wrong kind throws instead of counting as absent, so a
    // malformed field is not quietly stored as none.
    if (!value->is_string())
        throw MasterdataSnapshotCodec::missing(key, value, QStringLiteral("String?"));
    return QString::fromStdString(value->get<std::string>());
}

std::optional<qint64> optionalInteger(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    if (!value)
        return std::nullopt;
    // Unsigned values are compared before the conversion: 9223372036854775807 fits, while
    // 9223372036854775808 is refused because it does not fit in a qint64. Negative numbers are
    // held as signed and need no range test. A value such as 3.0 is a float and is refused.
    const bool fits =
        value->is_number_integer() && (!value->is_number_unsigned() ||
                                       value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX));
    if (!fits)
        throw MasterdataSnapshotCodec::missing(key, value, QStringLiteral("int?"));
    return value->get<qint64>();
}

std::optional<bool> optionalFlag(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw MasterdataSnapshotCodec::missing(key, value, QStringLiteral("bool?"));
    return value->get<bool>();
}

QDateTime requiredTime(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    // Only the kind is checked here; whether the text is a valid time is left to parseIso8601.
    if (!value || !value->is_string())
        throw MasterdataSnapshotCodec::missing(key, value, QStringLiteral("ISO 8601 String"));
    return MasterdataSnapshotCodec::parseIso8601(QString::fromStdString(value->get<std::string>()));
}

std::optional<QDateTime> optionalTime(const Json& map, std::string_view key) {
    // Goes through the text reader, so a time given as a number throws rather than being read as a
    // timestamp.
    const auto text = printCategoryOptionalText(map, key);
    if (!text)
        return std::nullopt;
    return MasterdataSnapshotCodec::parseIso8601(*text);
}

std::optional<QString> keyListAt(const Json& map, std::string_view key) {
    const Json* value = valueAt(map, key);
    // The list is coerced and encoded again instead of stored as received, so the column gets the
    // same encoding as from upsert(). Unlike the readers above, this one does not throw on the
    // kind itself. A missing or null list gives none.
    return value ? encodePrinterRoleKeys(coercePrinterRoleKeys(*value)) : std::nullopt;
}

} // namespace

std::vector<PrintCategoryEntry> PrintCategoryRepository::listActive() {
    const auto rows = schema::printCategoriesTable().select(
        _database.connection(), "WHERE \"deleted_at\" IS NULL ORDER BY \"sort_order\" ASC, \"name\" ASC");
    std::vector<PrintCategoryEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        entries.push_back(printCategoryToEntry(row));
    return entries;
}

std::optional<PrintCategoryEntry> PrintCategoryRepository::findById(const QString& id) {
    const auto row = schema::printCategoriesTable().selectOne(
        _database.connection(), "WHERE \"id\" = ? AND \"deleted_at\" IS NULL", id);
    if (!row)
        return std::nullopt;
    return printCategoryToEntry(*row);
}

void PrintCategoryRepository::upsert(const PrintCategoryEntry& entry) {
    PrintCategory row;
    row.id = entry.id;
    row.tenantId = entry.tenantId;
    row.locationId = entry.locationId;
    row.name = entry.name;
    row.sortOrder = entry.sortOrder;
    row.printEnabled = entry.printEnabled;
    row.withinCategorySort = entry.withinCategorySort;
    row.printerRoleKeysJson = encodePrinterRoleKeys(entry.printerRoleKeys);
    row.kdsScreenKeysJson = encodePrinterRoleKeys(entry.kdsScreenKeys);
    row.createdAt = entry.createdAt;
    row.updatedAt = entry.updatedAt;
    // Written like any other column: an entry with a time hides the category from both reads, and
    // one without a time brings a hidden category back.
    row.deletedAt = entry.deletedAt;
    schema::printCategoriesTable().upsert(_database.connection(), valuesOf(row));
}

void PrintCategoryRepository::upsertFromSnapshot(const Json& snapshot) {
    PrintCategory row;
    // Read first, so a snapshot that is no object already throws here.
    row.id = requiredText(snapshot, "id");
    row.tenantId = requiredText(snapshot, "tenantId");
    row.locationId = printCategoryOptionalText(snapshot, "locationId");
    row.name = requiredText(snapshot, "name");
    // Defaults stand in only for missing or null values: without these three keys the row gets
    // sort order 0, printing on and "tap_order". A "sortOrder" of "3" is text and throws instead
    // of becoming 0.
    row.sortOrder = optionalInteger(snapshot, "sortOrder").value_or(0);
    row.printEnabled = optionalFlag(snapshot, "printEnabled").value_or(true);
    row.withinCategorySort =
        printCategoryOptionalText(snapshot, "withinCategorySort").value_or(QStringLiteral("tap_order"));
    row.printerRoleKeysJson = keyListAt(snapshot, "printerRoleKeys");
    row.kdsScreenKeysJson = keyListAt(snapshot, "kdsScreenKeys");
    row.createdAt = requiredTime(snapshot, "createdAt");
    row.updatedAt = requiredTime(snapshot, "updatedAt");
    // A deletion arrives as an ordinary snapshot with this time set; the row stays in the table
    // and is only filtered out by the reads.
    row.deletedAt = optionalTime(snapshot, "deletedAt");
    schema::printCategoriesTable().upsert(_database.connection(), valuesOf(row));
}

} // namespace venquil
