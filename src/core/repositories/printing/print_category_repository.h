#pragma once

#include "core/domain/print_entries.h"
#include "core/json/qt_json.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The order-ticket print categories of `print_categories`. Synchronous; call inside a database job.
class PrintCategoryRepository {
public:
    explicit PrintCategoryRepository(AppDatabase& database) : _database(database) {}

    // The live categories of every tenant and location, by sort order and then name in byte order.
    std::vector<PrintCategoryEntry> listActive();
    // The live category with this id; none for an unknown or soft-deleted one.
    std::optional<PrintCategoryEntry> findById(const QString& id);
    // Insert, or overwrite every column but record_nr of the stored category with this id.
    void upsert(const PrintCategoryEntry& entry);
    // Stores one "print_category" snapshot. Values must already have their kind: a number is no text, an
    // integer no flag and a real number no integer. Unusable key lists count as no keys.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
