#pragma once

// Snapshots of the sales screen structure: "screen_category", "product_screen_category_link" and
// "screen_layout" (a fixed product grid with all its slots).

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

class AppDatabase;
namespace schema {
struct PosProductGridLayout;
struct PosProductGridSlot;
struct ProductScreenCategoryLink;
struct ScreenCategory;
} // namespace schema

// A stored screen category; its per-layout active switches are not carried.
Json screenCategorySnapshot(const schema::ScreenCategory& row);
// A product's link to its screen category; the product id is the entity id.
Json productScreenCategoryLinkSnapshot(const schema::ProductScreenCategoryLink& row);
// A layout with the given slots, written ordered by row index and then column index.
Json screenLayoutSnapshot(const schema::PosProductGridLayout& layout,
                          std::vector<schema::PosProductGridSlot> slots);
// The stored layout with its stored slots; none for an unknown layout id. Call inside a database job.
std::optional<Json> loadScreenLayoutSnapshot(AppDatabase& database, const QString& layoutId);

} // namespace venquil
