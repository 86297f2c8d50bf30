#pragma once

#include "core/domain/catalogue/product_prompt_entries.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The next `updated_at` after a stored one: the current time, unless the stored time lies in the current
// whole second or later, then that second plus one. Successive changes of a row so store strictly
// increasing whole seconds, even within one second or when the stored time lies ahead of the clock.
QDateTime nextPromptChangeTime(const std::optional<QDateTime>& stored, const QDateTime& nowUtc);

// The options of prompt groups, in `product_prompt_options`. Synchronous; call inside a database job.
class ProductPromptOptionRepository {
public:
    static constexpr int kGroupListLimit = 200;
    static constexpr int kTenantListLimit = 500;

    explicit ProductPromptOptionRepository(AppDatabase& database,
                                           const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // Every option of the group, inactive and deleted ones included, by sort order then creation time.
    std::vector<ProductPromptOptionEntry> listByPromptGroup(const QString& promptGroupId);
    // The tenant's options by sort order only, at most 500; without includeInactive only live, active ones.
    std::vector<ProductPromptOptionEntry> listForTenant(const QString& tenantId, bool includeInactive);
    std::optional<ProductPromptOptionEntry> findById(const QString& id);
    // Plain insert of the entry with updated_at = now.
    void create(const ProductPromptOptionEntry& entry);
    // Writes the entry's editable fields and the next change time; tenant, group and creation time stay.
    // The read of the stored time and the write run in one transaction.
    void update(const ProductPromptOptionEntry& entry);
    // Inserts or overwrites one "prompt_option" snapshot. A missing channel price key keeps the stored
    // price; a null one clears it.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
