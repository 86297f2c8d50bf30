#pragma once

// Master-data snapshot apply of the sales screen's category tabs and of each product's tab. Every other
// reader and writer works on `screen_categories` and `product_screen_category_links` directly.

#include "core/json/qt_json.h"

namespace venquil {

class AppDatabase;

class ScreenCategoryRepository {
public:
    explicit ScreenCategoryRepository(AppDatabase& database) : _database(database) {}

    // Inserts or overwrites one "screen_category" snapshot; the per-layout switches and record_nr that
    // only the portal writes keep their stored values.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

class ProductScreenCategoryLinkRepository {
public:
    explicit ProductScreenCategoryLinkRepository(AppDatabase& database) : _database(database) {}

    // Stores one "product_screen_category_link" snapshot; it replaces the product's former link.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
