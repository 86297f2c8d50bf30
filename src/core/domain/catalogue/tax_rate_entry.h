#pragma once

#include "core/domain/masterdata_source.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// The fields TaxRateEntry::copyWith may replace; an absent value keeps the record's own.
struct TaxRateEntryChanges {
    std::optional<QString> name;
    std::optional<qint64> rateBps;
    std::optional<bool> priceIncludesTax;
    std::optional<bool> isActive;
    std::optional<qint64> version;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<MasterdataSource> source;
};

// A VAT rate; rateBps in basis points (2100 is 21 %).
struct TaxRateEntry {
    QString id;
    QString tenantId;
    std::optional<QString> locationId; // none: every location of the tenant
    QString name;
    qint64 rateBps = 0;
    bool priceIncludesTax = false; // catalogue prices under this rate include VAT
    bool isActive = false;
    qint64 version = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;
    MasterdataSource source = MasterdataSource::local;

    // The rate as lists show it: "21%", "5,50%"; "-" for a negative rate.
    static QString formatPercentageLabel(qint64 rateBps);

    TaxRateEntry copyWith(const TaxRateEntryChanges& changes) const;

    bool operator==(const TaxRateEntry&) const = default;
};

} // namespace venquil
