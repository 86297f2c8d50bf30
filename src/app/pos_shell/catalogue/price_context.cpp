/*
 * Converts the price list configuration to and from JSON text and works out labels and tile
 * prices. Lists from a file and from the sync pass through the same sort, so the first list has
 * the lowest sort order; the default list and the default label rely on that. Unusable file text
 * gives a default-constructed state instead of an error. Only the two file functions touch the
 * disk; the others work on the values they are given.
 */
#include "app/pos_shell/catalogue/price_context.h"

#include "core/domain/catalogue/product_entry.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/json/qt_json.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace venquil {

namespace price_context_detail {

// A file value of the wrong type: the whole file counts as unusable.
class PriceLevelsFileError : public std::runtime_error {
public:
    // Being a std::exception, it is caught in posPriceLevelsConfigFromFileText together with the
    // JSON parse errors.
    PriceLevelsFileError() : std::runtime_error("unusable price lists file") {}
};

// A text member, trimmed; the fallback when absent or null.
QString priceLevelText(const Json& object, const char* key, const QString& fallback) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return fallback;
    if (!found->is_string())
        throw PriceLevelsFileError();
    // A blank text comes back empty; the fallback does not replace it.
    return QString::fromStdString(found->get<std::string>()).trimmed();
}

// A number member with its fraction cut off; 0 when absent or null.
qint64 priceLevelSortOrder(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return 0;
    // Whole numbers are read as integers first, since going through a double would lose precision
    // above 2^53.
    if (found->is_number_integer())
        return found->get<qint64>();
    // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (found->is_number_float())
        return static_cast<qint64>(std::trunc(found->get<double>()));
    throw PriceLevelsFileError();
}

// The sort is stable, so equal sort orders keep their input order: A(1), B(0), C(1) becomes B, A,
// C.
QList<PosPriceLevelConfig> sortedPriceLevels(QList<PosPriceLevelConfig> lists) {
    std::stable_sort(
        lists.begin(), lists.end(),
        [](const PosPriceLevelConfig& a, const PosPriceLevelConfig& b) { return a.sortOrder < b.sortOrder; });
    return lists;
}

// An element that is not an object is skipped, but a wrong type inside an object throws and
// rejects the whole file. The key names are parameters because the two file forms name these
// members differently.
QList<PosPriceLevelConfig> readPriceLevels(const Json& array, const char* idKey, const char* nameKey) {
    QList<PosPriceLevelConfig> lists;
    for (const Json& element : array) {
        if (!element.is_object())
            continue;
        lists.append({priceLevelText(element, idKey, QString::fromLatin1(kPosDefaultPriceKey)),
                      priceLevelText(element, nameKey, QString()),
                      priceLevelSortOrder(element, "sortOrder")});
    }
    return lists;
}

// Accepts two forms: an object with a version and a "lists" array, or a bare array of lists. Any
// other valid JSON gives the default state; invalid JSON, including empty text, throws.
PosPriceLevelsConfigState parsePriceLevels(const QByteArray& text) {
    const Json document = Json::parse(text.constData(), text.constData() + text.size());
    if (document.is_object()) {
        // Only the presence of the version counts, not its value.
        if (!document.contains("version"))
            return {};
        QList<PosPriceLevelConfig> lists;
        const auto found = document.find("lists");
        if (found != document.end()) {
            if (!found->is_array())
                throw PriceLevelsFileError();
            lists = readPriceLevels(*found, "id", "name");
        }
        if (lists.isEmpty())
            return {};
        PosPriceLevelsConfigState state;
        state.lists = sortedPriceLevels(lists);
        const auto defaultId = document.find("defaultPriceListId");
        if (defaultId != document.end() && !defaultId->is_null()) {
            if (!defaultId->is_string())
                throw PriceLevelsFileError();
            // The id may name a list that is not there; defaultList() then falls back to the first
            // one.
            state.defaultPriceListId = QString::fromStdString(defaultId->get<std::string>());
        }
        return state;
    }
    if (document.is_array()) {
        const QList<PosPriceLevelConfig> lists = readPriceLevels(document, "priceTypeKey", "label");
        if (lists.isEmpty())
            return {};
        // This form carries no default id, so defaultList() gives the first list after sorting.
        PosPriceLevelsConfigState state;
        state.lists = sortedPriceLevels(lists);
        return state;
    }
    return {};
}

} // namespace price_context_detail

bool PosPriceLevelConfig::isLegacy() const {
    using namespace price_context_detail;
    return id == QLatin1String(kPosDefaultPriceKey) || id == QLatin1String(kPosMemberPriceKey);
}

QList<PosPriceLevelConfig> PosPriceLevelsConfigState::builtInLists() {
    using namespace price_context_detail;
    return {{QString::fromLatin1(kPosDefaultPriceKey), QStringLiteral("Normaal"), 0},
            {QString::fromLatin1(kPosMemberPriceKey), QStringLiteral("Leden / Speciale avond"), 1}};
}

// With lists a and b, a default id of b gives b, while an unknown or absent id gives a. None comes
// back only when there are no lists.
std::optional<PosPriceLevelConfig> PosPriceLevelsConfigState::defaultList() const {
    using namespace price_context_detail;
    if (lists.isEmpty())
        return std::nullopt;
    if (defaultPriceListId) {
        for (const PosPriceLevelConfig& list : lists) {
            if (list.id == *defaultPriceListId)
                return list;
        }
    }
    return lists.first();
}

PosPriceLevelsConfigState posPriceLevelsConfigFromFileText(const QByteArray& text) {
    using namespace price_context_detail;
    try {
        return parsePriceLevels(text);
    } catch (const std::exception&) {
        // Invalid JSON or a value of the wrong type: the built-in lists, nothing reported.
        return {};
    }
}

QByteArray posPriceLevelsConfigToFileText(const PosPriceLevelsConfigState& state) {
    using namespace price_context_detail;
    // A state without lists is written as an empty array, which reads back as the default state.
    Json lists = Json::array();
    for (const PosPriceLevelConfig& list : state.lists)
        lists.push_back(Json{{"id", list.id}, {"name", list.name}, {"sortOrder", list.sortOrder}});
    Json document = Json::object();
    // Required for reading back: parsePriceLevels ignores an object without this member.
    document["version"] = 2;
    document["defaultPriceListId"] = jsonOrNull(state.defaultPriceListId);
    document["lists"] = std::move(lists);
    return QByteArray::fromStdString(document.dump());
}

// A missing, unreadable or unusable file all give the default state, so the caller cannot tell
// them apart.
PosPriceLevelsConfigState readPosPriceLevelsConfigFile(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return posPriceLevelsConfigFromFileText(file.readAll());
}

bool writePosPriceLevelsConfigFile(const QString& path, const PosPriceLevelsConfigState& state) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(posPriceLevelsConfigToFileText(state));
    // QSaveFile replaces the target only here. After a failed write commit() returns false and the
    // previous file stays intact, so this one result covers both steps.
    return file.commit();
}

PosPriceLevelsConfigState posPriceLevelsConfigFromSync(const std::optional<QString>& defaultPriceListId,
                                                       const QList<PosPriceLevelConfig>& lists) {
    using namespace price_context_detail;
    // Unlike the file route, an empty list from the sync is kept empty, and defaultList() then
    // gives none.
    PosPriceLevelsConfigState state;
    state.lists = sortedPriceLevels(lists);
    state.defaultPriceListId = defaultPriceListId;
    return state;
}

// Changes names only, in a copy: ids, order and default id stay. Ids without a list are ignored,
// and a blank new name leaves the old one.
PosPriceLevelsConfigState posPriceLevelsConfigRenamed(const PosPriceLevelsConfigState& state,
                                                      const QMap<QString, QString>& newNames) {
    using namespace price_context_detail;
    PosPriceLevelsConfigState renamed = state;
    for (PosPriceLevelConfig& list : renamed.lists) {
        const auto found = newNames.constFind(list.id);
        if (found == newNames.cend())
            continue;
        const QString name = found->trimmed();
        if (!name.isEmpty() && name != list.name)
            list.name = name;
    }
    return renamed;
}

// Any key other than the member key gets the normal label, unknown keys included.
QString posPriceLevelFallbackLabel(const QString& key) {
    using namespace price_context_detail;
    return key == QLatin1String(kPosMemberPriceKey) ? QStringLiteral("Leden / Speciale avond")
                                                    : QStringLiteral("Normaal");
}

QString posPriceLevelResolveLabel(const QList<PosPriceLevelConfig>& lists, const QString& key) {
    using namespace price_context_detail;
    for (const PosPriceLevelConfig& list : lists) {
        if (list.id == key && !list.name.trimmed().isEmpty())
            return list.name.trimmed();
    }
    // The default key need not be the id of a list. With a single list "Dag" under another id, the
    // default key gives "Dag", while an unknown key goes on to the fallback.
    if (key == QLatin1String(kPosDefaultPriceKey) && !lists.isEmpty())
        return lists.first().name;
    return posPriceLevelFallbackLabel(key);
}

PosPriceContextRef posPriceContextRef(const std::optional<QString>& activePriceListId,
                                      const QList<PosPriceLevelConfig>& lists) {
    using namespace price_context_detail;
    const QString key = activePriceListId.value_or(QString::fromLatin1(kPosDefaultPriceKey));
    return {key, posPriceLevelResolveLabel(lists, key)};
}

SalesChannel posVerkoopKanaal(const std::optional<QString>& deviceType) {
    using namespace price_context_detail;
    // An absent device type and any other spelling, such as "Kiosk", count as pos.
    return deviceType == QStringLiteral("kiosk") ? SalesChannel::kiosk : SalesChannel::pos;
}

// With a resolved price of 250 and a kiosk price of 300, the kiosk shows 300 and the other
// channels 250. A kiosk price of 0 is also a set price and is used.
qint64 posTegelPrijs(const ProductEntry& product, SalesChannel channel, qint64 resolvedCents) {
    using namespace price_context_detail;
    if (channel == SalesChannel::kiosk && product.kioskPriceCents)
        return *product.kioskPriceCents;
    return resolvedCents;
}

// The kiosk price changes only the tile price; the resolved price is returned beside it unchanged.
// Resolving comes first, so a product with a kiosk price but no applicable entry still gets none.
std::optional<PosTilePrice> posResolveTilePrice(const ProductEntry& product,
                                                const std::vector<ProductPriceEntry>& activePrices,
                                                const QString& priceKey, const QDateTime& nowUtc,
                                                SalesChannel channel) {
    using namespace price_context_detail;
    if (activePrices.empty())
        return std::nullopt;
    try {
        const ResolvedProductPrice resolved =
            ProductPriceResolver().resolveFromEntries(priceKey, activePrices, nowUtc);
        return PosTilePrice{resolved, posTegelPrijs(product, channel, resolved.unitPriceCents)};
    } catch (const ProductPriceStateError&) {
        return std::nullopt;
    }
}

} // namespace venquil
