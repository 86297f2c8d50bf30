#pragma once

// How the fiscal journal reaches the satellite id translation: on a satellite register, the device's own
// tenant and location ids are booked under the business's ids known to the main register.

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

// The ids that count as the same business: every set holds the id it was asked for.
struct EquivalentIdSets {
    QStringList locationIds;
    QStringList tenantIds;
    bool operator==(const EquivalentIdSets&) const = default;
};

struct TranslatedIds {
    QString tenantId;
    QString locationId;
    bool operator==(const TranslatedIds&) const = default;
};

class SatelliteIdTranslation {
public:
    virtual ~SatelliteIdTranslation() = default;
    // Whether the stored business ids have been read; before that a translation cannot be trusted.
    virtual bool isLoaded() const = 0;
    // A tenant id equal to the device's own is replaced by the business's, likewise the location id;
    // both stay unchanged while the business's ids are unknown. Never fails.
    virtual TranslatedIds vertaal(const QString& tenantId, const QString& locationId) const = 0;
    // The location ids and tenant ids that mean the same business as the given ones: the id itself, plus
    // the device's own and the business's id when the given id is one of them. Without known business ids
    // just the given ids. Synchronous, never fails.
    // The business's ids once known (they may equal the device's own); none before.
    virtual std::optional<TranslatedIds> zaakIds() const { return std::nullopt; }
    virtual EquivalentIdSets gelijkwaardig(const QString& tenantId, const QString& locationId) const {
        return {{locationId}, {tenantId}};
    }
};

} // namespace venquil
