#pragma once

#include "core/domain/catalogue/product_prompt_entries.h"
#include "core/json/qt_json.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The prompt groups of `product_prompt_groups`. Synchronous; call inside a database job.
class ProductPromptGroupRepository {
public:
    static constexpr int kListLimit = 200;

    explicit ProductPromptGroupRepository(AppDatabase& database) : _database(database) {}

    // The tenant's groups by name in byte order, at most 200; without includeInactive only those that are
    // active and not deleted.
    std::vector<ProductPromptGroupEntry> listForTenant(const QString& tenantId, bool includeInactive);
    // Inactive and soft-deleted groups are found too.
    std::optional<ProductPromptGroupEntry> findById(const QString& id);
    // Plain insert; channel and record_nr keep their defaults whatever the entry holds.
    void create(const ProductPromptGroupEntry& entry);
    // Name, type, limits, flags, version, source, updated_at and deleted_at from the entry.
    void update(const ProductPromptGroupEntry& entry);
    // Switches the group off with the entry's version, source, updated_at and deleted_at; its options and
    // links stay as they are.
    void softDelete(const ProductPromptGroupEntry& entry);
    // Inserts or overwrites one "prompt_group" snapshot; channel and record_nr stay.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
