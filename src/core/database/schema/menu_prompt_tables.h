#pragma once

// The choices around a product: modifier links, prompt groups, their options and their links to products.

#include "core/database/table.h"

namespace venquil::schema {

// One product offered as a modifier of a parent product.
struct ProductModifierLink {
    QString id;
    QString tenantId;
    QString parentProductId;
    QString modifierProductId;
    qint64 sortOrder = 0;
    QString priceMode; // "product_price", "override_price" or "free"; any text is stored
    std::optional<qint64> overridePriceCents;
    bool isDefault = false;
    std::optional<qint64> maxQuantity;
    QDateTime createdAt;
    bool operator==(const ProductModifierLink&) const = default;
};
using ProductModifierLinksCompanion = db::Companion<ProductModifierLink>;
const db::Table<ProductModifierLink>& productModifierLinksTable();

// One question a sale asks about a product.
struct ProductPromptGroup {
    QString id;
    QString tenantId;
    QString name;
    QString promptType; // a PromptType name
    qint64 minChoices = 0;
    qint64 maxChoices = 0;
    bool isRequired = false;
    bool isActive = false;
    QString channel = QStringLiteral("both"); // written by no one
    qint64 recordNr = 0;
    qint64 version = 0;
    QString source;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductPromptGroup&) const = default;
};
using ProductPromptGroupsCompanion = db::Companion<ProductPromptGroup>;
const db::Table<ProductPromptGroup>& productPromptGroupsTable();

// One choice of a prompt group.
struct ProductPromptOption {
    QString id;
    QString tenantId;
    QString promptGroupId;
    QString name;
    qint64 priceDeltaCents = 0;
    QString priceMode = QStringLiteral("override_price");
    std::optional<qint64> overridePriceCents;
    std::optional<qint64> onlinePriceCents;
    std::optional<qint64> kioskPriceCents;
    qint64 sortOrder = 0;
    bool isActive = false;
    QDateTime createdAt;
    std::optional<QDateTime> deletedAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QString> linkedModifierProductId;
    bool operator==(const ProductPromptOption&) const = default;
};
using ProductPromptOptionsCompanion = db::Companion<ProductPromptOption>;
const db::Table<ProductPromptOption>& productPromptOptionsTable();

// One prompt group asked by one product, optionally only in some sales channels.
struct ProductPromptLink {
    QString id;
    QString tenantId;
    QString productId;
    QString promptGroupId;
    qint64 sortOrder = 0;
    QDateTime createdAt;
    std::optional<QString> channels; // comma-separated channel names; NULL: every channel
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    bool operator==(const ProductPromptLink&) const = default;
};
using ProductPromptLinksCompanion = db::Companion<ProductPromptLink>;
const db::Table<ProductPromptLink>& productPromptLinksTable();

} // namespace venquil::schema
