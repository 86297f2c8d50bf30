/*
 * Reads and writes tax rate rows through two separate paths. Edits pass through TaxRateEntry:
 * findById turns a row into an entry, and create and update turn an entry back into column values.
 * A master-data snapshot skips the entry, and its JSON fields go straight into the columns. A new
 * column therefore needs a line in the row reader, in the shared value builder and in the snapshot
 * method.
 */
#include "core/repositories/catalogue/tax_rate_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/menu_row_readers.h"

namespace venquil {

namespace {

using schema::TaxRate;

// Copies the fields one to one except source, which is stored as text and parsed here; the table
// name and row id go along to identify the row.
TaxRateEntry taxRateToEntry(const TaxRate& row) {
    TaxRateEntry entry;
    entry.id = row.id;
    entry.tenantId = row.tenantId;
    entry.locationId = row.locationId;
    entry.name = row.name;
    entry.rateBps = row.rateBps;
    entry.priceIncludesTax = row.priceIncludesTax;
    entry.isActive = row.isActive;
    entry.version = row.version;
    entry.createdAt = row.createdAt;
    entry.updatedAt = row.updatedAt;
    entry.deletedAt = row.deletedAt;
    entry.source = menu_rows::storedSource(row.source, "tax_rates", row.id);
    return entry;
}

// Every column but id and record_nr.
schema::TaxRatesCompanion taxRateValuesOf(const TaxRateEntry& entry) {
    // The id is left out so that update can use these values as its SET list; create adds it
    // afterwards.
    schema::TaxRatesCompanion values;
    values.set(&TaxRate::tenantId, entry.tenantId)
        .set(&TaxRate::locationId, entry.locationId)
        .set(&TaxRate::name, entry.name)
        .set(&TaxRate::rateBps, entry.rateBps)
        .set(&TaxRate::priceIncludesTax, entry.priceIncludesTax)
        .set(&TaxRate::isActive, entry.isActive)
        .set(&TaxRate::version, entry.version)
        .set(&TaxRate::source, toString(entry.source))
        .set(&TaxRate::createdAt, entry.createdAt)
        .set(&TaxRate::updatedAt, entry.updatedAt)
        .set(&TaxRate::deletedAt, entry.deletedAt);
    return values;
}

} // namespace

// Selects on the id alone, so a caller that works for one tenant has to compare tenantId itself.
std::optional<TaxRateEntry> TaxRateRepository::findById(const QString& id) {
    const auto row = schema::taxRatesTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return taxRateToEntry(*row);
}

void TaxRateRepository::create(const TaxRateEntry& entry) {
    auto values = taxRateValuesOf(entry);
    values.set(&TaxRate::id, entry.id);
    schema::taxRatesTable().insert(_database.connection(), values);
}

// Version and both timestamps come from the entry as well; nothing is incremented or stamped here.
// Pass a complete entry, for example one from findById with some fields changed, because blank
// fields overwrite stored ones.
void TaxRateRepository::update(const TaxRateEntry& entry) {
    schema::taxRatesTable().update(_database.connection(), taxRateValuesOf(entry), "\"id\" = ?", entry.id);
}

void TaxRateRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    schema::TaxRatesCompanion values;
    // The id is part of the values here, since the upsert needs it to find an existing row.
    values.set(&TaxRate::id, C::stringField(snapshot, "id"))
        .set(&TaxRate::tenantId, C::stringField(snapshot, "tenantId"))
        .set(&TaxRate::locationId, C::stringFieldOrNull(snapshot, "locationId"))
        .set(&TaxRate::name, C::stringField(snapshot, "name"))
        .set(&TaxRate::rateBps, C::intField(snapshot, "rateBps"))
        .set(&TaxRate::priceIncludesTax, C::boolFieldOr(snapshot, "priceIncludesTax", true))
        .set(&TaxRate::isActive, C::boolField(snapshot, "isActive"))
        .set(&TaxRate::version, C::intField(snapshot, "version"))
        .set(&TaxRate::source, C::sourceNameFieldOr(snapshot, "source"))
        .set(&TaxRate::createdAt, C::dateTimeField(snapshot, "createdAt"))
        .set(&TaxRate::updatedAt, C::dateTimeField(snapshot, "updatedAt"))
        .set(&TaxRate::deletedAt, C::dateTimeFieldOrNull(snapshot, "deletedAt"));
    schema::taxRatesTable().upsert(_database.connection(), values);
}

} // namespace venquil
