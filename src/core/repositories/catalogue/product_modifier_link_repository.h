#pragma once

#include "core/domain/catalogue/product_prompt_entries.h"
#include "core/json/qt_json.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The modifier links of `product_modifier_links`. Synchronous; call inside a database job.
class ProductModifierLinkRepository {
public:
    static constexpr int kListLimit = 100;

    explicit ProductModifierLinkRepository(AppDatabase& database) : _database(database) {}

    // Plain insert of all ten columns; checks neither the price mode nor the products.
    void create(const ProductModifierLinkEntry& link);
    // The parent's links by sort order then creation time, at most 100.
    std::vector<ProductModifierLinkEntry> listByParentProduct(const QString& parentProductId);
    std::optional<ProductModifierLinkEntry> findById(const QString& id);
    void deleteById(const QString& id);
    // Inserts or overwrites every column of one "modifier_link" snapshot.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
