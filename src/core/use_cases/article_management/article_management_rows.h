#pragma once

// The display rows of the article management page: what its tabs list, as read for the register's
// tenant and location. Plain values; the controller's state holds them.

#include "core/domain/catalogue/kanaal_prijs.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

namespace venquil {

struct AdminProductRow {
    QString id;
    qint64 recordNr = 0; // the stored record number when 1 or more, else the 1-based list position
    QString name;
    std::optional<bool> shelfLabel;
    std::optional<qint64> contentAmount;
    std::optional<QString> contentUnit;
    std::optional<qint64> onlinePriceCents;
    std::optional<qint64> kioskPriceCents;
    QString productRole;
    QString productType;
    bool showOnMainGrid = false;
    bool allowOpenPrice = false;
    bool noDiscount = false;
    bool isWeightBased = false;
    QString revenueGroupId;
    QString revenueGroupName; // "-" when unknown
    QString taxRateId;
    QString taxLabel; // "-" when unknown
    qint64 priceCents = 0;
    std::optional<qint64> memberPriceCents;
    std::optional<std::map<QString, qint64>> levelPricesCents; // by price list id; none without any
    std::optional<QString> barcode;                            // the primary barcode, else the sku
    bool isActive = false;
    bool hasImage = false;
    std::optional<QString> imageUrl;
    qint64 modifierLinkCount = 0;
    qint64 promptLinkCount = 0;
    QString screenCategoryLabel; // "parent › name", "name" or "-"
    std::optional<qint64> accentColorArgb;

    bool operator==(const AdminProductRow&) const = default;
};

struct AdminGroupRow {
    QString id;
    qint64 recordNr = 0;
    QString name;
    bool isActive = false;
    std::optional<qint64> tabColorArgb;

    bool operator==(const AdminGroupRow&) const = default;
};

struct AdminTaxRow {
    QString id;
    qint64 recordNr = 0;
    QString name;
    qint64 rateBps = 0;
    bool priceIncludesTax = false;
    bool isActive = false;

    bool operator==(const AdminTaxRow&) const = default;
};

struct AdminModifierRow {
    QString id;
    qint64 recordNr = 0; // position counted within the condiment list
    QString name;
    QString productRole;
    bool showOnMainGrid = false;
    qint64 priceCents = 0;
    QString revenueGroupId;
    QString taxRateId;
    bool isActive = false;

    bool operator==(const AdminModifierRow&) const = default;
};

struct AdminPromptGroupDetailRow {
    QString id;
    QString name;
    QString promptType;
    qint64 minChoices = 0;
    qint64 maxChoices = 0;
    bool isRequired = false;
    bool isActive = false; // active and not deleted

    bool operator==(const AdminPromptGroupDetailRow&) const = default;
};

struct AdminPromptOptionRow {
    QString id;
    QString name;
    qint64 priceDeltaCents = 0;
    QString priceMode;
    std::optional<qint64> overridePriceCents;
    std::optional<qint64> onlinePriceCents;
    std::optional<qint64> kioskPriceCents;
    QString promptGroupId;
    qint64 sortOrder = 0;
    bool isActive = false;
    std::optional<QString> linkedModifierProductId;

    bool operator==(const AdminPromptOptionRow&) const = default;
};

struct AdminScreenCategoryRow {
    static constexpr const char* kSeparator = " \u203A ";

    QString id;
    QString name;
    qint64 sortOrder = 0;
    bool isActive = false;
    std::optional<qint64> tabColorArgb;
    std::optional<QString> parentId;
    std::optional<QString> parentName; // the parent's name among the loaded categories
    bool hasChildren = false;

    // The name alone, or the parent's name, " › " and the name.
    QString volledigeNaam() const;

    bool operator==(const AdminScreenCategoryRow&) const = default;
};

struct AdminScreenLinkedProductRow {
    qint64 sortOrder = 0;

    bool operator==(const AdminScreenLinkedProductRow&) const = default;
};

struct AdminKioskCategoryRow {
    QString id;
    QString name;
    std::optional<QString> imageUrl;
    qint64 sortOrder = 0;
    qint64 productCount = 0;

    bool operator==(const AdminKioskCategoryRow&) const = default;
};

struct AdminKioskLinkedProductRow {
    QString id; // the link id
    QString productId;
    QString name;
    std::optional<QString> imageUrl;
    std::optional<qint64> priceCents;
    qint64 sortOrder = 0;
    bool isInactive = false; // true unless the product is live

    bool operator==(const AdminKioskLinkedProductRow&) const = default;
};

struct AdminProductModifierLinkRow {
    QString id;
    QString modifierProductId;
    QString modifierName; // the condiment's id when it is not found
    QString priceMode;
    bool isDefault = false;

    bool operator==(const AdminProductModifierLinkRow&) const = default;
};

struct AdminProductPromptLinkRow {
    QString id;
    QString promptGroupId;
    QString groupName; // the group's id when it is not found
    qint64 sortOrder = 0;
    std::optional<SalesChannelSet> channels; // none: every channel

    bool operator==(const AdminProductPromptLinkRow&) const = default;
};

struct AdminPromptGroupProductLinkRow {
    QString productName; // the product's id when it is not found
    qint64 sortOrder = 0;

    bool operator==(const AdminPromptGroupProductLinkRow&) const = default;
};

struct ArticleManagementSnapshot {
    std::vector<AdminProductRow> products;
    std::vector<AdminGroupRow> groups;
    std::vector<AdminTaxRow> taxes;
    std::vector<AdminModifierRow> modifiers;
    std::vector<AdminPromptOptionRow> promptOptions;
    std::vector<AdminScreenCategoryRow> screenCategories;
    std::vector<AdminPromptGroupDetailRow> promptGroupRows;
    std::map<QString, QStringList> depositParentNamesByModifierId;

    bool operator==(const ArticleManagementSnapshot&) const = default;
};

} // namespace venquil
