/*
 * Ties the four records around a product's choices to their SQL tables, with one function per
 * record. Each function keeps its descriptor in a function-local static: the first call builds it,
 * C++ makes that step thread-safe, and later calls return the same object, so its address can be
 * stored for the life of the program. A column pairs a field name with a pointer to the member,
 * and a defaultSql repeats the initial value the record has in C++, so change both together.
 */
#include "core/database/schema/menu_prompt_tables.h"

namespace venquil::schema {

using db::col;

// Both ends refer to products (id), so a link needs two product rows, the parent and the modifier.
// The key is id alone; uniqueness of the pair is not part of this definition. Unlike the other
// three records here, a link has no deletedAt, so it cannot be marked as deleted.
const db::Table<ProductModifierLink>& productModifierLinksTable() {
    using R = ProductModifierLink;
    static const db::Table<R> table(
        "productModifierLinks", "product_modifier_links", "ProductModifierLink",
        {
            col("id", &R::id),
            col("tenantId", &R::tenantId),
            col("parentProductId", &R::parentProductId, {.references = "products (id)"}),
            col("modifierProductId", &R::modifierProductId, {.references = "products (id)"}),
            col("sortOrder", &R::sortOrder),
            col("priceMode", &R::priceMode),
            col("overridePriceCents", &R::overridePriceCents),
            col("isDefault", &R::isDefault, {.defaultSql = "0"}),
            col("maxQuantity", &R::maxQuantity),
            col("createdAt", &R::createdAt),
        },
        {"id"});
    return table;
}

const db::Table<ProductPromptGroup>& productPromptGroupsTable() {
    using R = ProductPromptGroup;
    // defaultSql holds SQL text, not a C++ value: a string needs its own single quotes, as in
    // 'both', while a number such as 0 stands bare.
    static const db::Table<R> table("productPromptGroups", "product_prompt_groups", "ProductPromptGroup",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("name", &R::name),
                                        col("promptType", &R::promptType),
                                        col("minChoices", &R::minChoices),
                                        col("maxChoices", &R::maxChoices),
                                        col("isRequired", &R::isRequired),
                                        col("isActive", &R::isActive),
                                        col("channel", &R::channel, {.defaultSql = "'both'"}),
                                        col("recordNr", &R::recordNr, {.defaultSql = "0"}),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// An option refers to its group and, when linkedModifierProductId is set, to a product as well;
// that field is optional, so an option can stand without a product.
const db::Table<ProductPromptOption>& productPromptOptionsTable() {
    using R = ProductPromptOption;
    static const db::Table<R> table(
        "productPromptOptions", "product_prompt_options", "ProductPromptOption",
        {
            col("id", &R::id),
            col("tenantId", &R::tenantId),
            col("promptGroupId", &R::promptGroupId, {.references = "product_prompt_groups (id)"}),
            col("name", &R::name),
            col("priceDeltaCents", &R::priceDeltaCents),
            col("priceMode", &R::priceMode, {.defaultSql = "'override_price'"}),
            col("overridePriceCents", &R::overridePriceCents),
            col("onlinePriceCents", &R::onlinePriceCents),
            col("kioskPriceCents", &R::kioskPriceCents),
            col("sortOrder", &R::sortOrder),
            col("isActive", &R::isActive),
            col("createdAt", &R::createdAt),
            col("deletedAt", &R::deletedAt),
            col("updatedAt", &R::updatedAt),
            col("linkedModifierProductId", &R::linkedModifierProductId, {.references = "products (id)"}),
        },
        {"id"});
    return table;
}

// Joins products and prompt groups many to many: one group can be asked by several products, each
// link with its own sortOrder and channels.
const db::Table<ProductPromptLink>& productPromptLinksTable() {
    using R = ProductPromptLink;
    static const db::Table<R> table(
        "productPromptLinks", "product_prompt_links", "ProductPromptLink",
        {
            col("id", &R::id),
            col("tenantId", &R::tenantId),
            col("productId", &R::productId, {.references = "products (id)"}),
            col("promptGroupId", &R::promptGroupId, {.references = "product_prompt_groups (id)"}),
            col("sortOrder", &R::sortOrder),
            col("createdAt", &R::createdAt),
            col("channels", &R::channels),
            col("updatedAt", &R::updatedAt),
            col("deletedAt", &R::deletedAt),
        },
        {"id"});
    return table;
}

} // namespace venquil::schema
