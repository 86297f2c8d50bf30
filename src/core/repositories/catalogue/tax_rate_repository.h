#pragma once

#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/json/qt_json.h"

#include <optional>

namespace venquil {

class AppDatabase;

// The VAT rates of `tax_rates`. Synchronous; call inside a database job.
class TaxRateRepository {
public:
    explicit TaxRateRepository(AppDatabase& database) : _database(database) {}

    // Inactive and soft-deleted rates are found too.
    std::optional<TaxRateEntry> findById(const QString& id);
    // Plain insert; record_nr takes its default. An existing id fails with the constraint error.
    void create(const TaxRateEntry& entry);
    // Every column but id and record_nr, exactly as the entry holds it; an unknown id changes nothing.
    void update(const TaxRateEntry& entry);
    // Inserts or overwrites the rate of one "tax_rate" master-data snapshot; record_nr stays.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
