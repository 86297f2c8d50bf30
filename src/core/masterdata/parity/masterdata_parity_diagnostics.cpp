/*
 * Measures how far each register table agrees with the changelog by running three count queries
 * per entity type. The types come from masterdataSnapshotEntityTypes, a fixed list here turns each
 * into a table and a key column, and the counts end up in one MasterdataParitySnapshot. compute
 * stops at the first failing query and throws, while check runs compute and keeps that failure as
 * text.
 */
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"

#include "core/database/app_database.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"

namespace venquil {

namespace masterdata_parity_diagnostics_detail {

struct TypeTable {
    const char* entityType;
    const char* table;
    const char* key = "id"; // the column that holds the entity id
};

// Needs an entry for each type that masterdataSnapshotEntityTypes returns: without one, tableOf
// gives an empty name and compute has no table to count. Entries with two texts use the key column
// "id"; a third text names the column that matches the id key of the type's snapshot, as
// location_id does for locationId.
constexpr TypeTable kTables[] = {
    {"tax_rate", "tax_rates"},
    {"revenue_group", "revenue_groups"},
    {"payment_method", "payment_methods"},
    {"product", "products"},
    {"product_price", "product_prices"},
    {"product_barcode", "product_barcodes"},
    {"screen_category", "screen_categories"},
    {"product_screen_category_link", "product_screen_category_links", "product_id"},
    {"screen_layout", "pos_product_grid_layouts"},
    {"modifier_link", "product_modifier_links"},
    {"prompt_group", "product_prompt_groups"},
    {"prompt_option", "product_prompt_options"},
    {"prompt_link", "product_prompt_links"},
    {"user", "local_users"},
    {"role", "local_pos_roles"},
    {"receipt_config", "local_receipt_config", "location_id"},
    {"floor_table", "tables"},
    {"floor_section", "table_sections"},
    {"print_category", "print_categories"},
    {"network_printer", "print_targets", "target_id"},
    {"customer", "customers"},
};

} // namespace masterdata_parity_diagnostics_detail

QString MasterdataParityDiagnostics::tableOf(const QString& entityType) {
    for (const auto& entry : masterdata_parity_diagnostics_detail::kTables) {
        if (entityType == QLatin1String(entry.entityType))
            return QString::fromLatin1(entry.table);
    }
    return {};
}

QString MasterdataParityDiagnostics::keyColumnOf(const QString& entityType) {
    for (const auto& entry : masterdata_parity_diagnostics_detail::kTables) {
        if (entityType == QLatin1String(entry.entityType))
            return QString::fromLatin1(entry.key);
    }
    return {};
}

MasterdataParitySnapshot MasterdataParityDiagnostics::compute() {
    auto& connection = _database.connection();
    std::vector<MasterdataParityCounts> counts;
    for (const QString& type : masterdataSnapshotEntityTypes()) {
        // The table names come from the fixed list above, never from outside input.
        const std::string table = "\"" + tableOf(type).toStdString() + "\"";
        const std::string rowsSql = "select count(*) as c from " + table;
        // Finds what the two totals can't show. With changelog ids A, B, C and table ids A, B, D
        // both totals are 3, yet C has no row, so missing is 1.
        const std::string missingSql =
            "select count(*) as c from (select distinct entity_id as e from masterdata_changelog where "
            "entity_type = ?1) where not exists (select 1 from " +
            table + " where \"" + keyColumnOf(type).toStdString() + "\" = e)";
        try {
            const qint64 rows = connection.queryScalar<qint64>(rowsSql).value_or(0);
            const qint64 entities = connection
                                        .queryScalar<qint64>("select count(distinct entity_id) as c from "
                                                             "masterdata_changelog where entity_type = ?1",
                                                             type)
                                        .value_or(0);
            const qint64 missing = connection.queryScalar<qint64>(missingSql, type).value_or(0);
            counts.push_back({type, rows, entities, missing});
        } catch (const std::exception& error) {
            // The two-argument arg fills both places in one pass, so a "%1" inside the database's
            // text is left as it is.
            throw MasterdataParityError(QStringLiteral("parity diagnostics failed for %1: %2")
                                            .arg(type, QString::fromUtf8(error.what())));
        }
    }
    return MasterdataParitySnapshot(std::move(counts));
}

MasterdataParityCheck MasterdataParityDiagnostics::check() {
    MasterdataParityCheck result;
    try {
        // Assigned only once compute has returned, so after a failure the snapshot stays unset and
        // passed() is false. Exceptions other than MasterdataParityError go on to the caller.
        result.snapshot = compute();
    } catch (const MasterdataParityError& error) {
        result.failure = error.message();
    }
    return result;
}

} // namespace venquil
