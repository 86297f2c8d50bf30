#pragma once

// The records of modifier links and of prompt groups, their options and their links to products.

#include "core/domain/masterdata_source.h"
#include "core/domain/sales/foundation_enums.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <set>

namespace venquil {

// The link of a modifier product to a product.
struct ProductModifierLinkEntry {
    QString id;
    QString tenantId;
    QString parentProductId;
    QString modifierProductId;
    qint64 sortOrder = 0;
    QString priceMode; // "product_price", "override_price" or "free"
    std::optional<qint64> overridePriceCents;
    bool isDefault = false;
    std::optional<qint64> maxQuantity;
    QDateTime createdAt;

    bool operator==(const ProductModifierLinkEntry&) const = default;
};

// One prompt group.
struct ProductPromptGroupEntry {
    QString id;
    QString tenantId;
    QString name;
    QString promptType; // a PromptType name
    qint64 minChoices = 0;
    qint64 maxChoices = 0;
    bool isRequired = false;
    bool isActive = false;
    qint64 recordNr = 0;
    qint64 version = 0;
    MasterdataSource source = MasterdataSource::local;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool operator==(const ProductPromptGroupEntry&) const = default;
};

// One option of a prompt group.
struct ProductPromptOptionEntry {
    QString id;
    QString tenantId;
    QString promptGroupId;
    QString name;
    qint64 priceDeltaCents = 0;
    QString priceMode;
    std::optional<qint64> overridePriceCents;
    std::optional<qint64> onlinePriceCents;
    std::optional<qint64> kioskPriceCents;
    qint64 sortOrder = 0;
    bool isActive = false;
    QDateTime createdAt;
    std::optional<QDateTime> deletedAt;
    std::optional<QString> linkedModifierProductId;

    bool operator==(const ProductPromptOptionEntry&) const = default;
};

// The link of a prompt group to a product.
struct ProductPromptLinkEntry {
    QString id;
    QString tenantId;
    QString productId;
    QString promptGroupId;
    qint64 sortOrder = 0;
    QDateTime createdAt;
    std::optional<std::set<SalesChannel>> channels; // none: the link applies in every sales channel

    bool operator==(const ProductPromptLinkEntry&) const = default;
};

} // namespace venquil
