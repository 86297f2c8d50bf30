/*
 * Fills the slides of a signage screen with catalogue data and wraps them in one versioned JSON
 * bundle. buildBundle resets the item budget and the notes, then hands the slides in turn to
 * buildSlide, which gets products from loadItems, directly or through processElement for canvas
 * elements. loadItems clamps the limit, lets loadProducts fetch rows and adds prices, allergens
 * and sold-out marks. The calls share _itemsLeft, the budget of the bundle, and _lastOver, the
 * outcome of the latest load. A cancelled build ends in an exception, not in a partial bundle.
 */
#include "core/signage/signage_bundle_builder.h"

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/orders/product_price_resolver.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace venquil {

namespace {

// A row of the register's location: no location, or this one.
constexpr const char* kInLocatie = "(p.location_id IS NULL OR p.location_id = '' OR p.location_id = :loc)";

// Packs the ids into one JSON array, so a list of varying length binds as a single SQL parameter
// for json_each: a and b become ["a","b"].
QString jsonIds(const QStringList& ids) {
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id);
    return QString::fromStdString(list.dump());
}

// Fills {scope} with the location rule for the given table alias: with g, p.location_id becomes
// g.location_id. :loc turns into ?2, so callers must bind the location second, and the statement
// text is the same for every location.
std::string metLocatie(std::string sql, const char* alias) {
    std::string scope = kInLocatie;
    // The search resumes one past the last hit: with alias p the replaced text still matches and
    // would be found forever.
    for (std::size_t at = scope.find("p."); at != std::string::npos; at = scope.find("p.", at + 1))
        scope.replace(at, 1, alias);
    const std::size_t at = sql.find("{scope}");
    if (at != std::string::npos)
        sql.replace(at, 7, scope);
    std::size_t loc;
    while ((loc = sql.find(":loc")) != std::string::npos)
        sql.replace(loc, 4, "?2");
    return sql;
}

// The eligible products: this tenant, in location scope, active, not deleted, role normal or both, not a
// deposit or gift card. Parameters: ?1 tenant, ?2 location.
constexpr const char* kGeschikt =
    "p.tenant_id = ?1 AND {scope} AND p.is_active = 1 AND p.deleted_at IS NULL "
    "AND p.product_role IN ('normal', 'both') AND p.product_type NOT IN ('deposit', 'gift_card')";

// loadProducts reads these by position, 0 to 3, so their order must match the fields of Product.
constexpr const char* kProductColumns = "p.id, p.name, p.description_short, p.image_url";

} // namespace

// One catalogue row before pricing; loadItems makes a SignageItem of it, or drops it when it has
// no price.
struct SignageBundleBuilder::Product {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
};

// Empty description, image and allergens are left out, and soldOut when false, so a missing key
// means none or no.
Json SignageItem::toJson() const {
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    object["priceCents"] = priceCents;
    if (description && !description->isEmpty())
        object["description"] = *description;
    if (imageUrl && !imageUrl->isEmpty())
        object["imageUrl"] = *imageUrl;
    if (!allergens.isEmpty()) {
        Json codes = Json::array();
        for (const QString& code : allergens)
            codes.push_back(code);
        object["allergens"] = std::move(codes);
    }
    if (soldOut)
        object["soldOut"] = true;
    return object;
}

SignageBundleBuilder::SignageBundleBuilder(AppDatabase& database, QString tenantId, QString locationId)
    : _database(database), _tenantId(std::move(tenantId)), _locationId(std::move(locationId)) {}

// Reads at most limit eligible products in display order: for custom that of productIds, otherwise
// sort order and then name. The branches bind tenant as ?1 and location as ?2, as the shared
// condition expects. A null ?3 switches the group or category filter off.
std::vector<SignageBundleBuilder::Product>
SignageBundleBuilder::loadProducts(SignageSourceKind kind, const std::optional<QString>& sourceId,
                                   qint64 limit, const QStringList& productIds) {
    std::vector<Product> products;
    auto readRows = [&](auto& statement) {
        while (statement->step()) {
            throwWhenCancelled();
            products.push_back(
                {statement->template read<QString>(0), statement->template read<QString>(1),
                 statement->isNull(2) ? std::nullopt : std::optional(statement->template read<QString>(2)),
                 statement->isNull(3) ? std::nullopt : std::optional(statement->template read<QString>(3))});
        }
    };
    sql::Connection& connection = _database.connection();
    const std::string geschikt = metLocatie(kGeschikt, "p");
    if (kind == SignageSourceKind::custom) {
        // The cut comes before the eligibility test: with limit 2 and ids a, b, c, where b is
        // inactive, a alone comes back and c does not move up. loadItems then counts c as left
        // out.
        const QStringList wanted = productIds.mid(0, static_cast<qsizetype>(std::max<qint64>(0, limit)));
        if (wanted.isEmpty())
            return products;
        auto statement =
            connection.prepareCached(std::string("SELECT ") + kProductColumns + " FROM products p WHERE " +
                                     geschikt + " AND p.id IN (SELECT value FROM json_each(?3))");
        statement->bindAll(_tenantId, _locationId, jsonIds(wanted));
        // readRows appends to products, so the two empty vectors are swapped around the read: the
        // rows land in found, and products is empty again for the ordered result.
        std::vector<Product> found;
        std::swap(found, products);
        readRows(statement);
        std::swap(found, products);
        // The query sets no row order, so the rows are put back in the order of the chosen ids; an
        // id without an eligible row adds nothing.
        for (const QString& id : wanted)
            for (const Product& product : found)
                if (product.id == id) {
                    products.push_back(product);
                    break;
                }
        return products;
    }
    if (kind == SignageSourceKind::revenueGroup) {
        auto statement = connection.prepareCached(
            std::string("SELECT ") + kProductColumns + " FROM products p WHERE " + geschikt +
            " AND (?3 IS NULL OR p.revenue_group_id = ?3) ORDER BY p.sort_order ASC, p.name ASC LIMIT ?4");
        statement->bindAll(_tenantId, _locationId, sourceId, limit);
        readRows(statement);
        return products;
    }
    // Without a category, a product linked to several gives one row per link. countProducts counts
    // links in the same way, so loadItems can subtract the one from the other.
    auto statement = connection.prepareCached(
        std::string("SELECT ") + kProductColumns +
        " FROM product_screen_category_links l JOIN products p ON p.id = l.product_id WHERE " + geschikt +
        " AND (?3 IS NULL OR l.category_id = ?3) ORDER BY l.sort_order ASC, p.name ASC LIMIT ?4");
    statement->bindAll(_tenantId, _locationId, sourceId, limit);
    readRows(statement);
    return products;
}

// Uses the same conditions as loadProducts but no LIMIT, so loadItems can tell how many products a
// full load left behind. Change the conditions in both places together, or that difference goes
// wrong.
qint64 SignageBundleBuilder::countProducts(SignageSourceKind kind, const std::optional<QString>& sourceId,
                                           const QStringList& productIds) {
    sql::Connection& connection = _database.connection();
    const std::string geschikt = metLocatie(kGeschikt, "p");
    if (kind == SignageSourceKind::custom) {
        if (productIds.isEmpty())
            return 0;
        return connection
            .queryScalar<qint64>("SELECT COUNT(DISTINCT p.id) FROM products p WHERE " + geschikt +
                                     " AND p.id IN (SELECT value FROM json_each(?3))",
                                 _tenantId, _locationId, jsonIds(productIds))
            .value_or(0);
    }
    if (kind == SignageSourceKind::revenueGroup)
        return connection
            .queryScalar<qint64>("SELECT COUNT(*) FROM products p WHERE " + geschikt +
                                     " AND (?3 IS NULL OR p.revenue_group_id = ?3)",
                                 _tenantId, _locationId, sourceId)
            .value_or(0);
    return connection
        .queryScalar<qint64>("SELECT COUNT(*) FROM product_screen_category_links l JOIN products p ON p.id = "
                             "l.product_id WHERE " +
                                 geschikt + " AND (?3 IS NULL OR l.category_id = ?3)",
                             _tenantId, _locationId, sourceId)
        .value_or(0);
}

// Products without a usable price are dropped after the limit has been applied, so the result can
// be shorter than the limit even when the source holds more. The order of loadProducts is kept.
std::vector<SignageItem> SignageBundleBuilder::loadItems(qint64 maxItems, const QString& priceKey,
                                                         const QStringList& productIds,
                                                         const std::optional<QString>& sourceId,
                                                         SignageSourceKind sourceKind, bool showAllergens) {
    throwWhenCancelled();
    qint64 limit = std::max<qint64>(0, maxItems); // a negative LIMIT would be none at all
    // Two caps in turn, each leaving a note. With the default limits a request for 500 becomes
    // 200, and with 150 items left in the bundle it then becomes 150.
    if (limit > _limits.itemsPerSource) {
        noteBound(QStringLiteral("ten hoogste %1 artikelen per productbron").arg(_limits.itemsPerSource));
        limit = _limits.itemsPerSource;
    }
    if (limit > _itemsLeft) {
        noteBound(QStringLiteral("ten hoogste %1 artikelen per bundel").arg(_limits.itemsPerBundle));
        limit = std::max<qint64>(0, _itemsLeft);
    }
    // Cleared before the early return below, so buildSlide does not take over the figure of an
    // earlier slide.
    _lastOver = {};
    const std::vector<Product> products =
        limit == 0 ? std::vector<Product>{} : loadProducts(sourceKind, sourceId, limit, productIds);
    // A full load may leave products of the source out: how many, so the register can say so.
    const qint64 loaded = static_cast<qint64>(products.size());
    qint64 left = 0;
    // loadProducts did not look at ids past the limit, so the eligible ones among them are the
    // remainder: 30 ids with limit 24 means counting the last 6.
    if (sourceKind == SignageSourceKind::custom) {
        if (productIds.size() > limit)
            left = countProducts(sourceKind, sourceId, productIds.mid(static_cast<qsizetype>(limit)));
    } else if (loaded >= limit) {
        // Fewer rows than the limit means the source is exhausted, so counting waits for a full
        // load: 24 loaded of 30 eligible leaves 6.
        left = std::max<qint64>(0, countProducts(sourceKind, sourceId, productIds) - loaded);
    }
    if (left > 0)
        _lastOver = {left, limit};
    std::vector<SignageItem> items;
    if (products.empty())
        return items;
    // Distinct ids, because a product linked to several categories can occur in products more than
    // once.
    QStringList ids;
    for (const Product& product : products)
        if (!ids.contains(product.id))
            ids.append(product.id);
    // Prices of every location count only when they carry no location or this one.
    auto prices = ProductPriceRepository(_database).listActiveOf(ids);
    // Filtering before resolving keeps a price of another location from being chosen. A list may
    // end up empty here, which the loop below treats as having no price.
    for (std::vector<ProductPriceEntry>& list : prices)
        std::erase_if(list, [this](const ProductPriceEntry& entry) {
            return entry.locationId && !entry.locationId->isEmpty() && *entry.locationId != _locationId;
        });
    std::map<QString, QStringList> allergens;
    if (showAllergens)
        allergens = ProductAllergenRepository(_database).loadCodesForProducts(ids);
    UuidIdSource unusedIds;
    SystemClock clock;
    QSet<QString> soldOut;
    for (const ProductAvailabilityEntry& entry :
         ProductAvailabilityRepository(_database, unusedIds, clock).listAfwijkend(_tenantId, _locationId))
        if (entry.status == ProductAvailabilityStatus::soldOut)
            soldOut.insert(entry.productId);

    // One moment for the whole list, so every price is resolved against the same time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ProductPriceResolver resolver;
    for (const Product& product : products) {
        throwWhenCancelled();
        const auto rows = prices.find(product.id);
        if (rows == prices.end() || rows->empty())
            continue;
        ResolvedProductPrice price;
        try {
            price = resolver.resolveFromEntries(priceKey, *rows, now);
        } catch (const ProductPriceStateError&) {
            continue; // no active price: not listed
        }
        SignageItem item{product.id,       product.name, price.unitPriceCents,        product.description,
                         product.imageUrl, {},           soldOut.contains(product.id)};
        if (const auto codes = allergens.find(product.id); codes != allergens.end()) {
            item.allergens = codes->second;
            // Sorted so that the bundle version does not depend on the order in which the codes
            // were loaded.
            item.allergens.sort();
        }
        items.push_back(std::move(item));
    }
    // Listed items alone use up the budget: 24 products loaded, 2 of them without a price, take 22
    // off. Separate calls of loadItems keep drawing on the same budget until buildBundle resets
    // it.
    _itemsLeft -= static_cast<qint64>(items.size());
    return items;
}

// Without a check set, _cancelled is empty and the build runs on.
void SignageBundleBuilder::throwWhenCancelled() const {
    if (_cancelled && _cancelled())
        throw SignageBuildCancelled();
}

// Keeps each distinct text once, so twenty slides over the same cap leave one line.
void SignageBundleBuilder::noteBound(const QString& note) {
    if (!_boundNotes.contains(note))
        _boundNotes.append(note);
}

std::optional<QString> SignageBundleBuilder::sourceName(SignageSourceKind kind, const QString& sourceId) {
    const char* table = kind == SignageSourceKind::revenueGroup ? "revenue_groups" : "screen_categories";
    return _database.connection().queryScalar<QString>(
        std::string("SELECT name FROM ") + table + " WHERE id = ? AND tenant_id = ?", sourceId, _tenantId);
}

// Works on a copy of the element. A source that is not an object counts as an empty one, and a
// missing or unknown source kind as screenCategory.
Json SignageBundleBuilder::processElement(const Json& element, const SignageScreen& screen) {
    Json result = element;
    const auto kind = element.find("kind");
    if (kind != element.end() && kind->is_string() && kind->get<std::string>() == "product_list") {
        static const Json leeg = Json::object();
        const auto sourceIt = element.find("source");
        const Json& source = sourceIt != element.end() && sourceIt->is_object() ? *sourceIt : leeg;
        SignageSourceKind sourceKind = SignageSourceKind::screenCategory;
        if (const auto k = source.find("kind"); k != source.end() && k->is_string())
            sourceKind = signageSourceKindFromJson(QString::fromStdString(k->get<std::string>()));
        std::optional<QString> sourceId;
        if (const auto id = source.find("id"); id != source.end() && !id->is_null()) {
            if (!id->is_string())
                throw std::invalid_argument("source.id is geen tekst");
            sourceId = QString::fromStdString(id->get<std::string>());
        }
        const auto allergens = element.find("showAllergens");
        const bool showAllergens =
            allergens != element.end() && allergens->is_boolean() && allergens->get<bool>();
        // Missing, null or a number outside the qint64 range gives 12, and 7.9 is cut to 7. A
        // negative number passes here and becomes 0 in loadItems.
        qint64 maxItems = 12;
        if (const auto max = element.find("maxItems"); max != element.end() && !max->is_null()) {
            if (!max->is_number())
                throw std::invalid_argument("maxItems is geen getal");
            maxItems = signageWholeNumber(*max).value_or(12);
        }
        Json items = Json::array();
        for (const SignageItem& item : loadItems(maxItems, screen.priceKey, leesBronProductIds(source),
                                                 sourceId, sourceKind, showAllergens))
            items.push_back(item.toJson());
        result["items"] = std::move(items);
    }
    // The right side of the assignment is evaluated first, so the id is read before inserting
    // mediaUrl can move the entries and invalidate the iterator.
    if (const auto media = result.find("mediaId");
        media != result.end() && media->is_string() && !media->get<std::string>().empty())
        result["mediaUrl"] = std::string(kMediaPrefix) + media->get<std::string>();
    return result;
}

// Starts from the slide's own JSON and adds or replaces what the player cannot work out: items, a
// title, filled canvas elements and the media address.
Json SignageBundleBuilder::buildSlide(const SignageSlide& slide, const SignageScreen& screen) {
    Json json = slide.toJson();
    if (slide.type == SignageSlideType::productList || slide.type == SignageSlideType::productGrid) {
        Json items = Json::array();
        for (const SignageItem& item : loadItems(slide.maxItems, screen.priceKey, slide.productIds,
                                                 slide.sourceId, slide.sourceKind, slide.showAllergens))
            items.push_back(item.toJson());
        json["items"] = std::move(items);
        // Has to come before another loadItems call, which would overwrite _lastOver.
        if (_lastOver.left > 0)
            _overMaximum[slide.id] = _lastOver;
        // A slide without a title of its own takes the current name of its source; when no name is
        // found the title is written as null.
        if ((!slide.title || slide.title->isEmpty()) && slide.sourceId) {
            const std::optional<QString> name = sourceName(slide.sourceKind, *slide.sourceId);
            json["title"] = name ? Json(*name) : Json(nullptr);
        }
    } else if (slide.type == SignageSlideType::canvas) {
        Json elements = Json::array();
        if (static_cast<qint64>(slide.elements.size()) > _limits.elementsPerSlide)
            noteBound(QStringLiteral("ten hoogste %1 elementen per dia (dia %2 heeft er %3)")
                          .arg(_limits.elementsPerSlide)
                          .arg(slide.id)
                          .arg(slide.elements.size()));
        for (const Json& element : slide.elements) {
            if (static_cast<qint64>(elements.size()) >= _limits.elementsPerSlide)
                break;
            throwWhenCancelled();
            elements.push_back(processElement(element, screen));
        }
        json["elements"] = std::move(elements);
    }
    if (slide.mediaId && !slide.mediaId->isEmpty())
        json["mediaUrl"] = QString::fromLatin1(kMediaPrefix) + *slide.mediaId;
    return json;
}

// Json keeps keys in insertion order, so moving an assignment in buildBundle or in a toJson
// changes the version even when the content is equal.
QString SignageBundleBuilder::bundleVersion(const Json& payload) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(payload.dump()), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex().left(16));
}

Json SignageBundleBuilder::buildBundle(const SignageBranding& branding, bool designGenerated,
                                       const SignageScreen& screen) {
    // A builder can be used again: what the previous build left behind is reset, while the limits
    // and the cancel check stay.
    _boundNotes.clear();
    _overMaximum.clear();
    _itemsLeft = _limits.itemsPerBundle;
    if (static_cast<qint64>(screen.slides.size()) > _limits.slides)
        noteBound(QStringLiteral("ten hoogste %1 dia's per scherm (het ontwerp heeft er %2)")
                      .arg(_limits.slides)
                      .arg(screen.slides.size()));
    Json slides = Json::array();
    // Slides draw on the item budget in design order, so a late product slide may find it used up
    // and get an empty items list.
    for (const SignageSlide& slide : screen.slides) {
        if (static_cast<qint64>(slides.size()) >= _limits.slides)
            break;
        throwWhenCancelled();
        slides.push_back(buildSlide(slide, screen));
    }
    Json screenJson = Json::object();
    screenJson["number"] = screen.number;
    screenJson["name"] = screen.name;
    screenJson["orientation"] = screen.orientation;
    Json payload = Json::object();
    payload["screen"] = std::move(screenJson);
    Json brandingJson = branding.toJson();
    // The logo's address, as a slide's mediaUrl, so the player can draw it.
    if (branding.logoMediaId && !branding.logoMediaId->isEmpty())
        brandingJson["logoUrl"] = QString::fromLatin1(kMediaPrefix) + *branding.logoMediaId;
    payload["branding"] = std::move(brandingJson);
    payload["slides"] = std::move(slides);
    payload["designGenerated"] = designGenerated;

    // generatedAt stays outside the hashed payload, so two builds with equal content share a
    // version though their times differ.
    Json bundle = Json::object();
    bundle["bundleVersion"] = bundleVersion(payload);
    bundle["generatedAt"] = jsonUtcTime(QDateTime::currentDateTimeUtc());
    for (auto it = payload.begin(); it != payload.end(); ++it)
        bundle[it.key()] = it.value();
    return bundle;
}

// Revenue groups are tried just when no active screen category is in scope; the two are not mixed.
// Slide ids derive from the group, such as auto-7 for group 7, so they stay the same between
// calls.
SignageDesign SignageBundleBuilder::autoDesign() {
    sql::Connection& connection = _database.connection();
    auto groups = [&](const char* sql) {
        std::vector<std::pair<QString, QString>> pairs;
        auto statement = connection.prepareCached(metLocatie(sql, "g"));
        statement->bindAll(_tenantId, _locationId);
        while (statement->step())
            pairs.emplace_back(statement->read<QString>(0), statement->read<QString>(1));
        return pairs;
    };
    SignageSourceKind kind = SignageSourceKind::screenCategory;
    auto pairs = groups("SELECT g.id, g.name FROM screen_categories g WHERE g.tenant_id = ?1 AND {scope} "
                        "AND g.is_active = 1 ORDER BY g.sort_order ASC, g.name ASC");
    if (pairs.empty()) {
        kind = SignageSourceKind::revenueGroup;
        pairs = groups("SELECT g.id, g.name FROM revenue_groups g WHERE g.tenant_id = ?1 AND {scope} "
                       "AND g.is_active = 1 AND g.deleted_at IS NULL ORDER BY g.sort_order ASC, g.name ASC");
    }
    SignageScreen screen;
    screen.number = 1;
    screen.name = QStringLiteral("Scherm 1");
    for (std::size_t i = 0; i < pairs.size() && i < 4; ++i) {
        SignageSlide slide;
        slide.id = QStringLiteral("auto-") + pairs[i].first;
        slide.title = pairs[i].second;
        slide.sourceKind = kind;
        slide.sourceId = pairs[i].first;
        slide.columns = 2;
        slide.showAllergens = true;
        screen.slides.append(slide);
    }
    SignageDesign design;
    design.updatedAt = QDateTime::currentDateTimeUtc();
    design.branding = SignageBranding::standaard();
    design.generated = true;
    design.screens = {screen};
    return design;
}

} // namespace venquil
