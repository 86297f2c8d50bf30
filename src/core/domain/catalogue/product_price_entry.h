#pragma once

#include "core/domain/masterdata_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// One price of a product. priceType is the stored text (e.g. "default", "member"), not parsed.
struct ProductPriceEntry {
    QString id;
    QString tenantId;
    std::optional<QString> locationId;
    QString productId;
    std::optional<QString> priceListId;
    QString priceType;
    qint64 priceCents = 0;
    QString currencyCode;
    std::optional<QDateTime> validFrom;
    std::optional<QDateTime> validTo;
    bool isDefault = false;
    bool isActive = false;
    qint64 version = 0;
    MasterdataSource source = MasterdataSource::local;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool operator==(const ProductPriceEntry&) const = default;
};

} // namespace venquil
