#pragma once

// The price lists of the register and the active one: the lists file "pos_price_levels_config.json" read
// and written as text, the labels of a price list key, and the tile price of a product under a key. The
// holders that read the file and keep the active list build on these functions.

#include "core/domain/sales/foundation_enums.h"
#include "core/use_cases/sales/orders/product_price_resolver.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

struct ProductEntry;
struct ProductPriceEntry;

inline constexpr const char* kPosPriceLevelsConfigFileName = "pos_price_levels_config.json";
inline constexpr const char* kPosDefaultPriceKey = "default";
inline constexpr const char* kPosMemberPriceKey = "member";

// One price list.
struct PosPriceLevelConfig {
    QString id;
    QString name;
    qint64 sortOrder = 0;

    // The built-in lists "default" and "member" stand for price types, not for portal price lists.
    bool isLegacy() const;

    bool operator==(const PosPriceLevelConfig&) const = default;
};

// The location's price lists, in sortOrder order. Default-constructed it is the built-in configuration:
// "default" ("Normaal", 0) and "member" ("Leden / Speciale avond", 1), no default list id.
struct PosPriceLevelsConfigState {
    QList<PosPriceLevelConfig> lists = builtInLists();
    std::optional<QString> defaultPriceListId;

    // None without lists; else the list named by defaultPriceListId, or the first list.
    std::optional<PosPriceLevelConfig> defaultList() const;

    static QList<PosPriceLevelConfig> builtInLists();

    bool operator==(const PosPriceLevelsConfigState&) const = default;
};

// The configuration in a lists file's text: the current object form (with "version") or the older array
// form ("priceTypeKey", "label", "sortOrder"). Anything unusable — no lists, invalid JSON, a value of the
// wrong type, an object without "version" — gives the built-in configuration.
PosPriceLevelsConfigState posPriceLevelsConfigFromFileText(const QByteArray& text);

// The file text in the current form: "version" 2, "defaultPriceListId" (null when none), "lists".
QByteArray posPriceLevelsConfigToFileText(const PosPriceLevelsConfigState& state);

// The lists file at the path; a missing or unreadable file gives the built-in configuration.
PosPriceLevelsConfigState readPosPriceLevelsConfigFile(const QString& path);

// Replaces the file with the current form in one step (a failed write leaves the old file whole); false when
// it could not be written. Callers keep the new state either way.
bool writePosPriceLevelsConfigFile(const QString& path, const PosPriceLevelsConfigState& state);

// The configuration received from the portal: the lists sorted by sortOrder and the given default id.
PosPriceLevelsConfigState posPriceLevelsConfigFromSync(const std::optional<QString>& defaultPriceListId,
                                                       const QList<PosPriceLevelConfig>& lists);

// The lists renamed by id; a new name that is missing, blank or the same as the current one leaves the list
// as it is. Order and default id stay.
PosPriceLevelsConfigState posPriceLevelsConfigRenamed(const PosPriceLevelsConfigState& state,
                                                      const QMap<QString, QString>& newNames);

// "Leden / Speciale avond" for "member", "Normaal" for any other key.
QString posPriceLevelFallbackLabel(const QString& key);

// The label of a key: the trimmed name of the first list with that id and a non-blank name; for "default"
// else the first list's name; else the fallback label.
QString posPriceLevelResolveLabel(const QList<PosPriceLevelConfig>& lists, const QString& key);

// The active price list as the controller shows and uses it.
struct PosPriceContextRef {
    QString priceTypeKey; // the active list id, or "default"
    QString label;

    bool operator==(const PosPriceContextRef&) const = default;
};

PosPriceContextRef posPriceContextRef(const std::optional<QString>& activePriceListId,
                                      const QList<PosPriceLevelConfig>& lists);

// The device's sales channel for pricing: kiosk on a device of type "kiosk", pos otherwise.
SalesChannel posVerkoopKanaal(const std::optional<QString>& deviceType);

// The price a product's tile shows: on a kiosk the product's kiosk price when it has one, else the resolved
// amount.
qint64 posTegelPrijs(const ProductEntry& product, SalesChannel channel, qint64 resolvedCents);

struct PosTilePrice {
    ResolvedProductPrice resolved;
    qint64 tilePriceCents = 0;

    bool operator==(const PosTilePrice&) const = default;
};

// The product's price under the key at the time, from its active price rows: none when it has no rows or
// no row applies (such a product is not offered). Other errors propagate.
std::optional<PosTilePrice> posResolveTilePrice(const ProductEntry& product,
                                                const std::vector<ProductPriceEntry>& activePrices,
                                                const QString& priceKey, const QDateTime& nowUtc,
                                                SalesChannel channel);

} // namespace venquil
