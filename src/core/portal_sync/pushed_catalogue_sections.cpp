#include "core/portal_sync/pushed_catalogue_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/domain/catalogue/kanaal_prijs.h"
#include "core/portal_sync/pushed_reference_sections.h"
#include "core/printing/printer_role_keys.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <vector>

namespace venquil {

namespace pushed_catalogue_detail {

// A price list id the portal gave out: longer than 20 characters and holding a "-" (a UUID); shorter ids
// are the register's own lists.
bool isPortalPriceListId(const QString& id) {
    return id.size() > 20 && id.contains(QLatin1Char('-'));
}

// The newest price-list row per price list of one product, in the order the lists first appear.
struct ProductPriceLists {
    std::vector<const schema::ProductPrice*> newest;

    void take(const schema::ProductPrice& row) {
        for (const schema::ProductPrice*& kept : newest) {
            if (*kept->priceListId == *row.priceListId) {
                if (row.updatedAt > kept->updatedAt)
                    kept = &row;
                return;
            }
        }
        newest.push_back(&row);
    }
};

struct ProductPriceFacts {
    std::optional<qint64> basePriceCents;
    ProductPriceLists lists;
};

} // namespace pushed_catalogue_detail

using namespace pushed_catalogue_detail;

Json pushedArticlesBody(AppDatabase& database) {
    auto& connection = database.connection();
    Json items = Json::array();
    const std::vector<schema::Product> products =
        schema::productsTable().select(connection, kPushedNotDeleted);
    if (!products.empty()) {
        QHash<QString, qint64> rateBpsById;
        for (const schema::TaxRate& rate : schema::taxRatesTable().select(connection, kPushedNotDeleted))
            rateBpsById.insert(rate.id, rate.rateBps);
        QHash<QString, QString> groupNameById;
        for (const schema::RevenueGroup& group :
             schema::revenueGroupsTable().select(connection, kPushedNotDeleted))
            groupNameById.insert(group.id, group.name);

        // Every price row once, deleted ones included: the deleted newest row of a price list tells the
        // portal that its price was removed.
        const std::vector<schema::ProductPrice> prices =
            schema::productPricesTable().select(connection, kPushedAll);
        QHash<QString, ProductPriceFacts> pricesByProduct;
        pricesByProduct.reserve(static_cast<qsizetype>(products.size()));
        for (const schema::ProductPrice& row : prices) {
            ProductPriceFacts& facts = pricesByProduct[row.productId];
            if (!row.deletedAt && (!facts.basePriceCents || row.isDefault))
                facts.basePriceCents = row.priceCents;
            if (row.priceListId && !row.isDefault && isPortalPriceListId(*row.priceListId))
                facts.lists.take(row);
        }
        QHash<QString, schema::ProductPrintRoutingData> routingByProduct;
        for (schema::ProductPrintRoutingData& routing : schema::productPrintRoutingTable().select(connection))
            routingByProduct.insert(routing.productId, std::move(routing));

        static const ProductPriceFacts kNoPrices;
        for (const schema::Product& product : products) {
            const auto priceFacts = pricesByProduct.constFind(product.id);
            const ProductPriceFacts& facts = priceFacts == pricesByProduct.cend() ? kNoPrices : *priceFacts;
            const auto rate =
                product.taxRateId.isEmpty() ? rateBpsById.cend() : rateBpsById.constFind(product.taxRateId);
            const auto group = product.revenueGroupId.isEmpty()
                                   ? groupNameById.cend()
                                   : groupNameById.constFind(product.revenueGroupId);
            const auto routing = routingByProduct.constFind(product.id);
            const bool routed = routing != routingByProduct.cend();

            Json item = Json::object();
            item["id"] = product.id;
            item["name"] = product.name;
            item["sku"] = jsonOrNull(product.sku);
            item["basePriceCents"] = facts.basePriceCents.value_or(0);
            item["taxRateBps"] = rate == rateBpsById.cend() ? Json(nullptr) : Json(*rate);
            item["revenueGroupName"] = group == groupNameById.cend() ? Json(nullptr) : Json(*group);
            item["productRole"] = product.productRole;
            item["showOnMainGrid"] = product.showOnMainGrid;
            item["isActive"] = product.isActive;
            item["allowOpenPrice"] = product.allowOpenPrice;
            item["noDiscount"] = product.noDiscount;
            item["isWeightBased"] = product.isWeightBased;
            item["shelfLabel"] = jsonOrNull(product.shelfLabel);
            item["contentAmount"] = jsonOrNull(product.contentAmount);
            item["contentUnit"] = jsonOrNull(product.contentUnit);
            item["descriptionShort"] = jsonOrNull(product.descriptionShort);
            item["printCategoryId"] = routed ? jsonOrNull(routing->printCategoryId) : Json(nullptr);
            item["printerRoleKeys"] =
                routed ? pushedTextList(coercePrinterRoleKeys(routing->printerRoleKeysJson)) : Json::array();
            item["sortOrder"] = product.sortOrder;
            item["onlinePriceCents"] = jsonOrNull(product.onlinePriceCents);
            item["kioskPriceCents"] = jsonOrNull(product.kioskPriceCents);
            Json extraPrices = Json::array();
            for (const schema::ProductPrice* row : facts.lists.newest) {
                Json extra = Json::object();
                extra["priceListId"] = *row->priceListId;
                extra["priceCents"] =
                    !row->deletedAt && row->isActive ? Json(row->priceCents) : Json(nullptr);
                extraPrices.push_back(std::move(extra));
            }
            item["extraPrices"] = std::move(extraPrices);
            items.push_back(std::move(item));
        }
    }
    Json body = Json::object();
    body["items"] = std::move(items);
    return body;
}

Json pushedModifierLinksBody(AppDatabase& database) {
    Json items = Json::array();
    for (const schema::ProductModifierLink& link :
         schema::productModifierLinksTable().select(database.connection(), kPushedAll)) {
        Json item = Json::object();
        item["id"] = link.id;
        item["parentProductId"] = link.parentProductId;
        item["modifierProductId"] = link.modifierProductId;
        item["sortOrder"] = link.sortOrder;
        item["priceMode"] = link.priceMode;
        item["overridePriceCents"] = jsonOrNull(link.overridePriceCents);
        item["isDefault"] = link.isDefault;
        item["maxQuantity"] = jsonOrNull(link.maxQuantity);
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["items"] = std::move(items);
    return body;
}

Json pushedScreenCategoriesBody(AppDatabase& database) {
    auto& connection = database.connection();
    Json categories = Json::array();
    for (const schema::ScreenCategory& category :
         schema::screenCategoriesTable().select(connection, kPushedAll)) {
        Json item = Json::object();
        item["id"] = category.id;
        item["name"] = category.name;
        item["tabColorHex"] = jsonOrNull(argbToHex(category.tabColorArgb));
        item["sortOrder"] = category.sortOrder;
        item["isActive"] = category.isActive;
        item["locationId"] = jsonOrNull(category.locationId);
        item["parentId"] = jsonOrNull(category.parentId);
        categories.push_back(std::move(item));
    }
    Json links = Json::array();
    for (const schema::ProductScreenCategoryLink& link :
         schema::productScreenCategoryLinksTable().select(connection, kPushedAll)) {
        Json item = Json::object();
        item["productId"] = link.productId;
        item["categoryId"] = link.categoryId;
        item["sortOrder"] = link.sortOrder;
        links.push_back(std::move(item));
    }
    QHash<QString, Json> slotsByLayout;
    for (const schema::PosProductGridSlot& slot :
         schema::posProductGridSlotsTable().select(connection, kPushedAll)) {
        Json item = Json::object();
        item["id"] = slot.id;
        item["rowIndex"] = slot.rowIndex;
        item["colIndex"] = slot.columnIndex;
        item["productId"] = jsonOrNull(slot.productId);
        item["buttonColorHex"] = jsonOrNull(argbToHex(slot.tileColorArgb));
        auto found = slotsByLayout.find(slot.layoutId);
        if (found == slotsByLayout.end())
            found = slotsByLayout.insert(slot.layoutId, Json::array());
        found->push_back(std::move(item));
    }
    Json layouts = Json::array();
    for (const schema::PosProductGridLayout& layout :
         schema::posProductGridLayoutsTable().select(connection, "WHERE is_active = 1 ORDER BY rowid")) {
        Json item = Json::object();
        item["id"] = layout.id;
        item["categoryId"] = jsonOrNull(layout.categoryId);
        item["viewportProfile"] = layout.viewportProfile;
        item["columns"] = layout.columns;
        item["rows"] = layout.rows;
        item["slots"] = slotsByLayout.value(layout.id, Json::array());
        layouts.push_back(std::move(item));
    }
    Json body = Json::object();
    body["categories"] = std::move(categories);
    body["links"] = std::move(links);
    body["gridLayouts"] = std::move(layouts);
    return body;
}

Json pushedPromptsBody(AppDatabase& database) {
    auto& connection = database.connection();
    Json groups = Json::array();
    for (const schema::ProductPromptGroup& group :
         schema::productPromptGroupsTable().select(connection, kPushedNotDeleted)) {
        Json item = Json::object();
        item["id"] = group.id;
        item["name"] = group.name;
        item["promptType"] = group.promptType;
        item["minChoices"] = group.minChoices;
        item["maxChoices"] = group.maxChoices;
        item["isRequired"] = group.isRequired;
        item["isActive"] = group.isActive;
        groups.push_back(std::move(item));
    }
    Json options = Json::array();
    for (const schema::ProductPromptOption& option :
         schema::productPromptOptionsTable().select(connection, kPushedNotDeleted)) {
        Json item = Json::object();
        item["id"] = option.id;
        item["promptGroupId"] = option.promptGroupId;
        item["name"] = option.name;
        item["priceMode"] = option.priceMode;
        item["overridePriceCents"] = jsonOrNull(option.overridePriceCents);
        item["onlinePriceCents"] = jsonOrNull(option.onlinePriceCents);
        item["kioskPriceCents"] = jsonOrNull(option.kioskPriceCents);
        item["linkedModifierProductId"] = jsonOrNull(option.linkedModifierProductId);
        item["sortOrder"] = option.sortOrder;
        item["isActive"] = option.isActive;
        options.push_back(std::move(item));
    }
    Json links = Json::array();
    Json deletedLinkIds = Json::array();
    for (const schema::ProductPromptLink& link :
         schema::productPromptLinksTable().select(connection, kPushedAll)) {
        if (link.deletedAt) {
            deletedLinkIds.push_back(link.id);
            continue;
        }
        Json item = Json::object();
        item["id"] = link.id;
        item["productId"] = link.productId;
        item["promptGroupId"] = link.promptGroupId;
        item["sortOrder"] = link.sortOrder;
        const std::optional<QStringList> channels = kanalenNaarLijst(kanalenUitTekst(link.channels));
        item["channels"] = channels ? pushedTextList(*channels) : Json(nullptr);
        links.push_back(std::move(item));
    }
    Json body = Json::object();
    body["promptGroups"] = std::move(groups);
    body["promptOptions"] = std::move(options);
    body["promptLinks"] = std::move(links);
    body["deletedPromptLinkIds"] = std::move(deletedLinkIds);
    return body;
}

} // namespace venquil
