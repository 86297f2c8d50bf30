#pragma once

#include "core/domain/masterdata_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// An article of the catalogue. productType and productRole are carried as texts, not parsed.
struct ProductEntry {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    std::optional<QString> sku;
    QString taxRateId;
    QString revenueGroupId;
    QString productType;
    std::optional<QString> imageUrl;
    std::optional<qint64> accentColorArgb; // 32-bit ARGB
    std::optional<QString> descriptionShort;
    std::optional<QString> descriptionLong;
    bool isAvailableOnline = false;
    std::optional<qint64> onlinePriceCents;
    std::optional<qint64> kioskPriceCents;
    QString productRole;
    bool showOnMainGrid = false;
    bool allowOpenPrice = false;
    bool noDiscount = false;
    bool isWeightBased = false;
    std::optional<bool> shelfLabel;
    std::optional<qint64> contentAmount;
    std::optional<QString> contentUnit;
    std::optional<QString> giftCardLinkedProductId;
    bool isActive = false;
    qint64 recordNr = 0;
    qint64 version = 0;
    MasterdataSource source = MasterdataSource::local;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // The soft-deleted copy of the article: inactive, record number 0, source local, with the given version
    // and times; every other field kept.
    ProductEntry copyWith(qint64 newVersion, const QDateTime& newUpdatedAt,
                          const std::optional<QDateTime>& newDeletedAt) const;

    bool operator==(const ProductEntry&) const = default;
};

} // namespace venquil
