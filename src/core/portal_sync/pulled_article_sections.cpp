/*
 * Merges the portal's articles into the product, print routing and price tables. For each article
 * the product row goes first, then its routing, then its base price and price levels; the
 * deletions the portal names come last. All of it shares one transaction, and errors are not
 * caught here, so a failing row undoes the whole section. Row ids are derived from the article id,
 * which lets a repeated pull land on the same rows instead of adding new ones. Columns left out of
 * a companion are not part of the write, and several rules below depend on that.
 */
#include "core/portal_sync/pulled_article_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/domain/catalogue/artikel_inhoud.h"
#include "core/portal_sync/pulled_floor_sections.h"
#include "core/portal_sync/pulled_section_writing.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace pulled_articles_detail {

using schema::Product;
using schema::ProductPrice;

// The columns every pulled price row gets.
schema::ProductPricesCompanion priceRow(const QString& id, const QString& tenantId, const QString& productId,
                                        qint64 cents, const PortalPullRun& run) {
    // Price type, default flag and price list are left to the caller, since they separate a base
    // price from a level price. Version and creation time are not set here either; writePulledRow
    // is told which columns those are.
    schema::ProductPricesCompanion values;
    values.set(&ProductPrice::id, id)
        .set(&ProductPrice::tenantId, tenantId)
        .set(&ProductPrice::productId, productId)
        .set(&ProductPrice::priceCents, cents)
        .set(&ProductPrice::isActive, true)
        .set(&ProductPrice::source, portal_pull::kCloudSource)
        .set(&ProductPrice::updatedAt, run.now);
    return values;
}

void writeProduct(sql::Connection& connection, const PulledRow& row, const QString& id,
                  const PortalPullRun& run) {
    // The name is read without a fallback, unlike the other texts here, which have a default or
    // may be none. Online availability does not come from the row: it is written as false for each
    // pulled product.
    schema::ProductsCompanion values;
    values.set(&Product::id, id)
        .set(&Product::tenantId, row.text("tenantId", QString()))
        .set(&Product::name, row.text("name"))
        .set(&Product::sku, row.textOrNull("sku"))
        .set(&Product::taxRateId, row.text("taxRateId", QString()))
        .set(&Product::revenueGroupId, row.text("revenueGroupId", QString()))
        .set(&Product::productType, row.text("productType", QStringLiteral("product")))
        .set(&Product::productRole, row.text("productRole", QStringLiteral("normal")))
        .set(&Product::imageUrl, row.textOrNull("imageUrl"))
        .set(&Product::descriptionShort, row.textOrNull("descriptionShort"))
        .set(&Product::giftCardLinkedProductId, row.textOrNull("giftCardLinkedProductId"))
        .set(&Product::showOnMainGrid, row.boolean("showOnMainGrid", true))
        .set(&Product::isActive, row.boolean("isActive", true))
        .set(&Product::allowOpenPrice, row.boolean("allowOpenPrice", false))
        .set(&Product::noDiscount, row.boolean("noDiscount", false))
        .set(&Product::isWeightBased, row.boolean("isWeightBased", false))
        .set(&Product::sortOrder, row.integer("sortOrder", 0))
        .set(&Product::recordNr, row.integer("recordNr", 0))
        .set(&Product::isAvailableOnline, false)
        .set(&Product::source, portal_pull::kCloudSource)
        .set(&Product::updatedAt, run.now);
    // Channel prices only when sent (null clears); the shelf label and the content by their own rules.
    if (row.json().contains("onlinePriceCents"))
        values.set(&Product::onlinePriceCents, row.integerOrNull("onlinePriceCents"));
    if (row.json().contains("kioskPriceCents"))
        values.set(&Product::kioskPriceCents, row.integerOrNull("kioskPriceCents"));
    // An empty optional means the message gives no ruling on the label, and the column is then
    // left out of the write. An optional that holds a label without text is still written. The
    // content amount and unit below follow the same pattern and are set together, so they cannot
    // come from different messages.
    if (const std::optional<SchaplabelWaarde> label = schaplabelUitSyncBericht(row.json()))
        values.set(&Product::shelfLabel, label->schaplabel);
    if (const std::optional<ArtikelInhoud> content = inhoudUitSyncBericht(row.json()))
        values.set(&Product::contentAmount, content->hoeveelheid)
            .set(&Product::contentUnit, content->eenheid);
    portal_pull::writePulledRow(connection, schema::productsTable(), values, id, &Product::version,
                                &Product::createdAt, run.now);
}

void writeRouting(sql::Connection& connection, const PulledRow& row, const QString& id,
                  const PortalPullRun& run) {
    // Without "printerRoleKeys" this stays none and is still written below, so the article's
    // earlier keys are cleared. That differs from the channel prices in writeProduct, where a
    // missing key leaves the column alone.
    std::optional<QString> keys;
    if (row.has("printerRoleKeys")) {
        const Json& value = row.json().at("printerRoleKeys");
        // Checked before pulledKeyList so that a number or an object is reported as an error on
        // this field and not turned into a key list.
        if (!value.is_array() && !value.is_string())
            row.fail("printerRoleKeys", "list or text");
        keys = pulledKeyList(value);
    }
    schema::ProductPrintRoutingCompanion routing;
    routing.set(&schema::ProductPrintRoutingData::productId, id)
        .set(&schema::ProductPrintRoutingData::printCategoryId, row.textOrNull("printCategoryId"))
        .set(&schema::ProductPrintRoutingData::printerRoleKeysJson, keys)
        .set(&schema::ProductPrintRoutingData::updatedAt, run.now);
    // The product id identifies the routing row, so each article has one, written even when it
    // names neither a category nor a key.
    schema::productPrintRoutingTable().upsert(connection, routing);
}

void writePrices(sql::Connection& connection, const PulledRow& row, const QString& id,
                 const PortalPullRun& run) {
    const auto& prices = schema::productPricesTable();
    const QString tenantId = row.text("tenantId", QString());
    // The base price: the article's other default rows go, then the base row is written on its id (a stray
    // row with that id is taken over rather than failing every cycle).
    const QString baseId = id + QStringLiteral("-base");
    // Removing the other default rows before writing leaves article "a1" with one default price,
    // "a1-base". The base row itself is spared by the id condition, so its version and creation
    // time remain available to writePulledRow.
    prices.deleteWhere(connection, "\"product_id\" = ? AND \"is_default\" = 1 AND \"id\" <> ?", id, baseId);
    // An article without "basePriceCents" gets a base price of 0 cents; it is not refused.
    schema::ProductPricesCompanion base =
        priceRow(baseId, tenantId, id, row.integer("basePriceCents", 0), run);
    base.set(&ProductPrice::priceType, QStringLiteral("base")).set(&ProductPrice::isDefault, true);
    portal_pull::writePulledRow(connection, prices, base, baseId, &ProductPrice::version,
                                &ProductPrice::createdAt, run.now);

    const std::optional<Json> levels = row.list("extraPrices");
    // No list and an empty list differ. Without one the stored levels stay as they are; with an
    // empty one the loop adds nothing to sentLists and the cleanup at the end removes all the
    // article's cloud levels that have a price list.
    if (!levels)
        return;
    QStringList sentLists;
    for (const Json& entry : *levels) {
        // An error in a price level names its article.
        Json named = entry;
        // The id is put on a copy because the export is const, and only on an object, since a
        // string key cannot be assigned on other JSON types such as a number.
        if (named.is_object())
            named["id"] = id;
        const PulledRow level(QStringLiteral("articles"), named);
        const std::optional<QString> listId =
            entry.contains("priceListId") && entry.at("priceListId").is_string()
                ? std::optional<QString>(entry.at("priceListId").get<QString>())
                : std::nullopt;
        // An entry without a usable list id writes nothing and is not counted as sent, so it does
        // not protect a stored level from the cleanup.
        if (!listId || listId->isEmpty())
            continue;
        sentLists << *listId;
        // Article "a1" in list "L2" gets "a1-pl-L2", the same id form rekeyLevelPrices produces,
        // so a level re-keyed locally is taken over here and becomes a cloud row. Two entries for
        // one list share the id, so the later one decides the price.
        const QString levelId = id + QStringLiteral("-pl-") + *listId;
        // Clears rows for the same article and list that carry another id, whatever their source,
        // so that the list does not end up with two prices for one article.
        prices.deleteWhere(connection, "\"product_id\" = ? AND \"price_list_id\" = ? AND \"id\" <> ?", id,
                           *listId, levelId);
        schema::ProductPricesCompanion values =
            priceRow(levelId, tenantId, id, level.integer("priceCents", 0), run);
        values.set(&ProductPrice::priceType, QStringLiteral("custom"))
            .set(&ProductPrice::priceListId, listId)
            .set(&ProductPrice::isDefault, false);
        portal_pull::writePulledRow(connection, prices, values, levelId, &ProductPrice::version,
                                    &ProductPrice::createdAt, run.now);
    }
    // Levels the portal no longer sends go; prices of other origins and without a list stay.
    for (const ProductPrice& stored :
         prices.select(connection,
                       "WHERE \"product_id\" = ? AND \"is_default\" = 0 AND \"source\" = 'cloud' AND "
                       "\"price_list_id\" IS NOT NULL",
                       id))
        if (!sentLists.contains(*stored.priceListId))
            prices.deleteWhere(connection, "\"id\" = ?", stored.id);
}

} // namespace pulled_articles_detail

using namespace pulled_articles_detail;

void applyPulledArticles(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    auto& connection = database.connection();
    const auto& products = schema::productsTable();
    connection.transaction([&] {
        // The rows are read inside the transaction, so an unreadable one found halfway also takes
        // back the articles written before it.
        for (const PulledRow& row : pulledRows(QStringLiteral("articles"), exportBody, "articles")) {
            const QString id = row.text("id");
            writeProduct(connection, row, id, run);
            writeRouting(connection, row, id, run);
            writePrices(connection, row, id, run);
        }
        const auto deleted = exportBody.find("deletedArticleIds");
        // Leaving the lambda early is a normal end of the transaction: the merged articles are
        // kept and there is simply nothing to delete.
        if (deleted == exportBody.end())
            return;
        // Runs after the merge, so an id that appears both as an article and as a deletion ends up
        // deleted.
        portal_pull::markPulledRowsDeleted(connection, products, idLijst(*deleted),
                                           {&Product::isActive, &Product::source, &Product::deletedAt,
                                            &Product::updatedAt, &Product::version},
                                           run.now);
    });
}

} // namespace venquil
