/*
 * Links price levels known here under their own keys to the portal's price lists.
 * lokalePrijsniveauPrijzen selects the prices, priceLevelLinkBody puts them and the lists into a
 * request body, and parsePriceLevelLinkAnswer reads the reply into pairs of kassaId and portal id.
 * rekeyLevelPrices takes such pairs and moves the price rows to the portal ids. kassaIdVan ties
 * the steps together: the body and the rekeying both use it, so a key sent out is the same key
 * looked up afterwards.
 */
#include "core/portal_sync/price_level_link.h"

#include "core/database/app_database.h"
#include "core/json/peer_json.h"
#include "core/use_cases/sales/orders/product_price_resolver.h"

#include <cmath>
#include <limits>

namespace venquil {

namespace price_level_link_detail {

QString textOr(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<QString>() : QString();
}

// Sorting is not worth refusing a list for, so a missing, mistyped or unusable value gives 0.
// Fractions are cut off: 2.7 gives 2.
qint64 wholeSortOrder(const Json& object) {
    const auto it = object.find("sortOrder");
    if (it == object.end() || !it->is_number())
        return 0;
    if (!it->is_number_float())
        return peerJsonInt64(*it).value_or(0);
    const double number = std::trunc(it->get<double>());
    // This bound keeps the cast below within the 64-bit range. It applies to floating-point
    // values; integers are converted above without it.
    if (!std::isfinite(number) || std::abs(number) > 1e15)
        return 0;
    return static_cast<qint64>(number);
}

} // namespace price_level_link_detail

std::vector<PortalPriceList> parsePortalPriceLists(const Json& array) {
    std::vector<PortalPriceList> lists;
    if (!array.is_array())
        return lists;
    for (const Json& item : array) {
        if (!item.is_object())
            continue;
        PortalPriceList list{price_level_link_detail::textOr(item, "id"),
                             price_level_link_detail::textOr(item, "name"),
                             price_level_link_detail::wholeSortOrder(item)};
        // A list without a text id is dropped, since nothing could refer to it. One without a name
        // is kept, with an empty name.
        if (!list.id.isEmpty())
            lists.push_back(std::move(list));
    }
    return lists;
}

// Takes active, non-default prices that are not deleted and either belong to a price list or are
// member prices without one. The SQL leaves in rows of every list; the loop then drops those whose
// list id passes isUuidKey. Ordering by id keeps the result in a fixed order.
std::vector<schema::ProductPrice> lokalePrijsniveauPrijzen(AppDatabase& database) {
    std::vector<schema::ProductPrice> rows = schema::productPricesTable().select(
        database.connection(),
        "WHERE \"deleted_at\" IS NULL AND \"is_active\" = 1 AND \"is_default\" = 0 AND "
        "((\"price_list_id\" IS NULL AND \"price_type\" = 'member') OR \"price_list_id\" IS NOT NULL) "
        "ORDER BY \"id\"");
    std::vector<schema::ProductPrice> local;
    for (schema::ProductPrice& row : rows) {
        if (!row.priceListId || !ProductPriceRules::isUuidKey(*row.priceListId))
            local.push_back(std::move(row));
    }
    return local;
}

// Member prices have no list id, so they share the fixed key "member".
QString kassaIdVan(const schema::ProductPrice& price) {
    return price.priceListId.value_or(QStringLiteral("member"));
}

Json priceLevelLinkBody(const std::vector<PortalPriceList>& lists, const std::optional<QString>& defaultId,
                        const std::vector<schema::ProductPrice>& prices) {
    Json body = Json::object();
    Json listArray = Json::array();
    for (const PortalPriceList& list : lists) {
        Json item = Json::object();
        item["kassaId"] = list.id;
        item["name"] = list.name;
        item["isDefault"] = defaultId && *defaultId == list.id;
        listArray.push_back(std::move(item));
    }
    body["lists"] = std::move(listArray);
    // The "prices" key is left out when there are no prices, whereas "lists" is always sent, even
    // as an empty array.
    if (!prices.empty()) {
        Json priceArray = Json::array();
        for (const schema::ProductPrice& price : prices) {
            Json item = Json::object();
            item["productId"] = price.productId;
            item["kassaId"] = kassaIdVan(price);
            item["priceCents"] = price.priceCents;
            priceArray.push_back(std::move(item));
        }
        body["prices"] = std::move(priceArray);
    }
    return body;
}

PriceLevelLinkAnswer parsePriceLevelLinkAnswer(const Json& body) {
    PriceLevelLinkAnswer answer;
    if (!body.is_object())
        return answer;
    const auto ok = body.find("ok");
    answer.ok = ok != body.end() && ok->is_boolean() && ok->get<bool>();
    const auto renames = body.find("renamesApplied");
    // The two flags have opposite defaults: `ok` needs an explicit true, while `renamesApplied` is
    // true unless the reply holds an explicit false. A reply without either key gives false and
    // true.
    answer.renamesApplied = !(renames != body.end() && renames->is_boolean() && !renames->get<bool>());
    if (const auto lists = body.find("lists"); lists != body.end() && lists->is_array()) {
        for (const Json& item : *lists) {
            if (!item.is_object())
                continue;
            const auto kassaId = item.find("kassaId");
            const auto id = item.find("id");
            // A pair needs both ids as text; an incomplete one is skipped and the others still
            // count.
            if (kassaId == item.end() || id == item.end() || !kassaId->is_string() || !id->is_string())
                continue;
            answer.portalIdByKassaId.emplace_back(kassaId->get<QString>(), id->get<QString>());
        }
    }
    if (const auto lists = body.find("priceLists"); lists != body.end())
        answer.priceLists = parsePortalPriceLists(*lists);
    if (const auto defaultId = body.find("defaultPriceListId");
        defaultId != body.end() && defaultId->is_string())
        answer.defaultPriceListId = defaultId->get<QString>();
    return answer;
}

// Gives each price the portal's list id and returns how many rows were rekeyed. The passed rows
// are not read again, so the new version is the passed one plus one. All writes share one
// transaction.
int rekeyLevelPrices(AppDatabase& database, const std::vector<schema::ProductPrice>& rows,
                     const std::vector<std::pair<QString, QString>>& portalIdByKassaId,
                     const QDateTime& now) {
    int rekeyed = 0;
    auto& connection = database.connection();
    connection.transaction([&] {
        for (const schema::ProductPrice& old : rows) {
            const QString key = kassaIdVan(old);
            const QString* portalId = nullptr;
            // The first pair with this key wins. Rows whose key has no pair are left unchanged and
            // are not counted.
            for (const auto& [kassaId, id] : portalIdByKassaId) {
                if (kassaId == key) {
                    portalId = &id;
                    break;
                }
            }
            if (!portalId)
                continue;
            schema::ProductPrice next = old;
            // The row id is built from product and list: product "p7" on portal list "abc" becomes
            // "p7-pl-abc". As the id changes, the upsert writes a second row and the old one has
            // to be deleted.
            next.id = old.productId + QStringLiteral("-pl-") + *portalId;
            next.priceListId = *portalId;
            next.priceType = QStringLiteral("custom");
            next.version = old.version + 1;
            next.source = QStringLiteral("local");
            next.updatedAt = now;
            schema::productPricesTable().upsert(connection, next);
            // When the row already had this id, the upsert replaced it in place, and deleting by
            // the old id would remove the row just written.
            if (next.id != old.id)
                schema::productPricesTable().deleteWhere(connection, "\"id\" = ?", old.id);
            ++rekeyed;
        }
    });
    return rekeyed;
}

} // namespace venquil
