/*
 * Reads the article management page's data for one tenant and, when a location id is given, that
 * location, and shapes it into display rows without writing anything. loadSnapshot does most of
 * the work in one pass: it first reads groups, VAT rates, products, links and categories into
 * lookup maps keyed by id, then builds the rows from those maps, so the order of its steps
 * matters. The flags widen what is listed, while the names shown on products follow rules of their
 * own. The remaining methods each answer one small question about a category, product or prompt
 * group and look up the linked record per link. Every call reads the database anew; the object
 * holds only the connection owner and the two ids.
 */
#include "core/use_cases/article_management/article_management_reads.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/repositories/catalogue/kiosk_screen_repository.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"
#include "core/repositories/catalogue/product_repository.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace venquil {

// Decides on parentName, not on parentId: a category whose parent was not loaded has an id but no
// name for it and shows its own name alone. With parent "Dranken" and name "Fris" the result is
// "Dranken › Fris".
QString AdminScreenCategoryRow::volledigeNaam() const {
    if (!parentName)
        return name;
    return *parentName + QString::fromUtf8(kSeparator) + name;
}

namespace {

// The parentheses are needed because AND binds tighter than OR in SQL; without them shared rows of
// other tenants would match. This text adds one placeholder, kSharedOnly adds none, so the number
// of bound values depends on which of the two is used.
const char* const kLocationScope = " AND (\"location_id\" = ? OR \"location_id\" IS NULL)";
const char* const kSharedOnly = " AND \"location_id\" IS NULL";

// Falls back to the 1-based position for a record number below 1: number 0 at index 4 gives 5,
// while number 120 stays 120 at any index. The fallback depends on the list being shown, so it is
// for display and identifies no record.
qint64 numbered(qint64 recordNr, std::size_t index) {
    return recordNr >= 1 ? recordNr : static_cast<qint64>(index) + 1;
}

// Reads the tenant's rows that belong to the location or to no location; without a location only
// the shared ones. The filter is pasted in behind the scope, so it must be empty or start with "
// AND", and it may hold no placeholder, since only the tenant and the location are bound. Filter
// and order become SQL text as they are, so pass fixed text and never user input.
template <typename Row>
std::vector<Row> selectScoped(const db::Table<Row>& table, sql::Connection& db, const QString& tenantId,
                              const std::optional<QString>& location, const std::string& filter,
                              const std::string& order) {
    const std::string where = "WHERE \"tenant_id\" = ?" +
                              std::string(location ? kLocationScope : kSharedOnly) + filter + " ORDER BY " +
                              order;
    // The bound values must match the placeholders chosen above: two with a location, one without.
    return location ? table.select(db, where, tenantId, *location) : table.select(db, where, tenantId);
}

// The default price of a product: the first marked default, else the first, else none.
const ProductPriceEntry* defaultPriceOf(const std::vector<ProductPriceEntry>& prices) {
    // The result points into the caller's vector, so that vector must stay alive and unchanged
    // while the pointer is used.
    for (const ProductPriceEntry& price : prices)
        if (price.isDefault)
            return &price;
    // The check on empty must come first, as front() on an empty vector is undefined.
    return prices.empty() ? nullptr : &prices.front();
}

std::vector<QString> idsOf(const std::vector<ProductEntry>& products) {
    std::vector<QString> ids;
    ids.reserve(products.size());
    for (const ProductEntry& product : products)
        ids.push_back(product.id);
    return ids;
}

} // namespace

// Turns an empty id into none, so that the queries take their shared-only form instead of
// comparing the column with an empty text.
std::optional<QString> ArticleManagementReads::location() const {
    if (_locationId.isEmpty())
        return std::nullopt;
    return _locationId;
}

ArticleManagementSnapshot ArticleManagementReads::loadSnapshot(const ArticleSnapshotFlags& flags) {
    auto& db = _database.connection();
    const std::optional<QString> loc = location();
    // Leaving this filter out, as the include-inactive flags do for groups and VAT rates, lets
    // deleted rows through as well as inactive ones.
    const std::string live = " AND \"is_active\" = 1 AND \"deleted_at\" IS NULL";
    ArticleManagementSnapshot snapshot;

    // 1. Revenue groups: the listed set and, for the names, the live set.
    const auto listedGroups =
        selectScoped(schema::revenueGroupsTable(), db, _tenantId, loc,
                     flags.includeInactiveGroups ? "" : live, "\"sort_order\", \"name\"");
    // A second read is needed only when the listed set also holds rows that are not live;
    // otherwise the two sets are the same.
    const auto activeGroups =
        flags.includeInactiveGroups
            ? selectScoped(schema::revenueGroupsTable(), db, _tenantId, loc, live, "\"sort_order\", \"name\"")
            : listedGroups;
    std::unordered_map<QString, QString> listedGroupNames, activeGroupNames;
    for (const auto& group : listedGroups)
        listedGroupNames.emplace(group.id, group.name);
    for (const auto& group : activeGroups)
        activeGroupNames.emplace(group.id, group.name);

    // 2. VAT rates; only live ones name a product's rate.
    const auto listedTaxes = selectScoped(schema::taxRatesTable(), db, _tenantId, loc,
                                          flags.includeInactiveTaxes ? "" : live, "\"rate_bps\", \"name\"");
    // A product on an inactive rate therefore shows "-" as its VAT label even when the inactive
    // rates are listed on their own tab.
    const auto activeTaxes = flags.includeInactiveTaxes ? selectScoped(schema::taxRatesTable(), db, _tenantId,
                                                                       loc, live, "\"rate_bps\", \"name\"")
                                                        : listedTaxes;
    std::unordered_map<QString, QString> taxNames;
    for (const auto& tax : activeTaxes)
        taxNames.emplace(tax.id, tax.name);

    // 3. Products: the first 400, or the first 400 that match the search text.
    ProductRepository products(_database);
    // Trimming makes a search of only spaces count as no search, which gives the plain list.
    const QString search = flags.productSearch.trimmed();
    const std::vector<ProductEntry> listed =
        search.isEmpty()
            ? products.listActive(_tenantId, loc, kProductLimit, flags.includeInactiveProducts,
                                  ProductListOrdering::sortOrderAscending)
            : products.search(_tenantId, loc, search, kProductLimit, flags.includeInactiveProducts);
    // Also decides which products can appear as deposit parents below: one outside this listing is
    // not named there, even if its links exist.
    std::unordered_map<QString, QString> listedNames;
    for (const ProductEntry& product : listed)
        listedNames.emplace(product.id, product.name);

    // 4. Condiment links of the tenant: counts per parent and the deposit parents of each condiment.
    std::unordered_map<QString, qint64> modifierCounts;
    const auto modifierLinks =
        schema::productModifierLinksTable().select(db, "WHERE \"tenant_id\" = ? ORDER BY rowid", _tenantId);
    for (const auto& link : modifierLinks) {
        // Counts links of every parent in the tenant, listed or not; operator[] starts a new
        // parent at 0.
        ++modifierCounts[link.parentProductId];
        if (const auto parent = listedNames.find(link.parentProductId); parent != listedNames.end())
            snapshot.depositParentNamesByModifierId[link.modifierProductId].push_back(parent->second);
    }

    // 5. Live prompt links of the tenant.
    std::unordered_map<QString, qint64> promptCounts;
    // Kept in a variable because step 6 goes through the same links again.
    const auto promptLinks = schema::productPromptLinksTable().select(
        db, "WHERE \"tenant_id\" = ? AND \"deleted_at\" IS NULL ORDER BY rowid", _tenantId);
    for (const auto& link : promptLinks)
        ++promptCounts[link.productId];

    // 6. Options that sell a product: the products of the option's group are its deposit parents too.
    const auto carryingOptions = schema::productPromptOptionsTable().select(
        db, "WHERE \"tenant_id\" = ? AND \"linked_modifier_product_id\" IS NOT NULL ORDER BY rowid",
        _tenantId);
    if (!carryingOptions.empty()) {
        // Turns the links round, from product to group into group to products, so that an option
        // finds its products with one lookup. If group G is linked to the listed products A and B
        // and has an option that sells S, then S gets "A (optie)" and "B (optie)".
        std::unordered_map<QString, std::vector<QString>> productsByGroup;
        for (const auto& link : promptLinks)
            productsByGroup[link.promptGroupId].push_back(link.productId);
        for (const auto& option : carryingOptions) {
            const auto group = productsByGroup.find(option.promptGroupId);
            // No live link uses this option's group, so the option adds no parent.
            if (group == productsByGroup.end())
                continue;
            // Dereferencing linkedModifierProductId further on relies on the IS NOT NULL condition
            // of the query above.
            for (const QString& productId : group->second)
                if (const auto name = listedNames.find(productId); name != listedNames.end())
                    snapshot.depositParentNamesByModifierId[*option.linkedModifierProductId].push_back(
                        name->second + QStringLiteral(" (optie)"));
        }
    }

    // 7. The screen category of each product of the tenant; the last link in stored order wins.
    std::unordered_map<QString, QString> categoryOfProduct;
    // Plain assignment overwrites an earlier link of the same product; emplace, as used for the
    // names, would keep the first one instead. The subquery limits the links to the tenant by way
    // of their products.
    for (const auto& link : schema::productScreenCategoryLinksTable().select(
             db,
             "WHERE \"product_id\" IN (SELECT \"id\" FROM \"products\" WHERE \"tenant_id\" = ?) ORDER BY "
             "rowid",
             _tenantId))
        categoryOfProduct[link.productId] = link.categoryId;

    // 8. Screen categories.
    const auto categories =
        selectScoped(schema::screenCategoriesTable(), db, _tenantId, loc,
                     flags.includeInactiveScreenCategories ? "" : " AND \"is_active\" = 1", "\"sort_order\"");
    // Both maps know only the categories just loaded. A link or parent that refers to an inactive
    // category finds nothing here unless the flag includes those.
    std::unordered_map<QString, QString> categoryNames;
    std::unordered_map<QString, std::optional<QString>> categoryParents;
    for (const auto& category : categories) {
        categoryNames.emplace(category.id, category.name);
        categoryParents.emplace(category.id, category.parentId);
    }

    // 9. Product rows, with prices and barcodes read for all of them at once.
    const std::vector<QString> listedIds = idsOf(listed);
    // One read for all listed products instead of one per row; a product may be absent from the
    // result, which the loop below allows for.
    const auto prices = ProductPriceRepository(_database).listActiveOf(
        QStringList(listedIds.begin(), listedIds.end()), kPricesPerProduct);
    const auto barcodes = ProductBarcodeRepository(_database).listActiveForProducts(listedIds);
    // Gives the reference "own" something to refer to when a product has no prices. It is static
    // so that it outlives each turn of the loop.
    static const std::vector<ProductPriceEntry> kNoPrices;
    snapshot.products.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const ProductEntry& product = listed[i];
        const auto pricesIt = prices.constFind(product.id);
        const std::vector<ProductPriceEntry>& own = pricesIt == prices.cend() ? kNoPrices : *pricesIt;
        AdminProductRow row;
        row.id = product.id;
        // The position is that in the current listing, so the number of an article without a
        // stored one shifts with the search text and the flags.
        row.recordNr = numbered(product.recordNr, i);
        row.name = product.name;
        row.shelfLabel = product.shelfLabel;
        row.contentAmount = product.contentAmount;
        row.contentUnit = product.contentUnit;
        row.onlinePriceCents = product.onlinePriceCents;
        row.kioskPriceCents = product.kioskPriceCents;
        row.productRole = product.productRole;
        row.productType = product.productType;
        row.showOnMainGrid = product.showOnMainGrid;
        row.allowOpenPrice = product.allowOpenPrice;
        row.noDiscount = product.noDiscount;
        row.isWeightBased = product.isWeightBased;
        row.revenueGroupId = product.revenueGroupId;
        // A live group gives its name first, then any listed one. An inactive group is thus named
        // only when the flag lists inactive groups; otherwise the product shows "-".
        if (const auto name = activeGroupNames.find(product.revenueGroupId); name != activeGroupNames.end())
            row.revenueGroupName = name->second;
        else if (const auto listedName = listedGroupNames.find(product.revenueGroupId);
                 listedName != listedGroupNames.end())
            row.revenueGroupName = listedName->second;
        else
            row.revenueGroupName = QStringLiteral("-");
        row.taxRateId = product.taxRateId;
        const auto taxName = taxNames.find(product.taxRateId);
        row.taxLabel = taxName == taxNames.end() ? QStringLiteral("-") : taxName->second;
        // Without any price the row keeps its initial 0, so 0 can mean either free or no price.
        if (const ProductPriceEntry* price = defaultPriceOf(own))
            row.priceCents = price->priceCents;
        // One entry can serve both purposes in this loop. For the member price the first entry of
        // that type wins; for a price list that occurs twice the last entry wins.
        for (const ProductPriceEntry& price : own) {
            if (!row.memberPriceCents && price.priceType == QLatin1String("member"))
                row.memberPriceCents = price.priceCents;
            // The default price is already in priceCents, so it is left out here even if it names
            // a price list. An entry of 250 for list "A" that is not the default gives the pair
            // "A" and 250.
            if (price.priceListId && !price.priceListId->isEmpty() && !price.isDefault) {
                // The map is made at the first level price, so a product without any keeps none
                // rather than an empty map.
                if (!row.levelPricesCents)
                    row.levelPricesCents.emplace();
                (*row.levelPricesCents)[*price.priceListId] = price.priceCents;
            }
        }
        // The sku is set first and stays unless a primary barcode replaces it; barcodes that are
        // not primary are ignored.
        row.barcode = product.sku;
        if (const auto codes = barcodes.find(product.id); codes != barcodes.end())
            for (const ProductBarcodeEntry& code : codes->second)
                if (code.isPrimary) {
                    row.barcode = code.barcode;
                    // Stops at the first primary barcode and leaves only the loop over the codes.
                    break;
                }
        row.isActive = product.isActive;
        // No url and a blank url both count as no image, while imageUrl passes on the stored value
        // unchanged.
        row.hasImage = product.imageUrl && !product.imageUrl->trimmed().isEmpty();
        row.imageUrl = product.imageUrl;
        // Asking contains first keeps operator[] from adding an entry for a product without links.
        row.modifierLinkCount = modifierCounts.contains(product.id) ? modifierCounts[product.id] : 0;
        row.promptLinkCount = promptCounts.contains(product.id) ? promptCounts[product.id] : 0;
        // The label starts as "-" and is replaced as far as names are known. Category "Fris" under
        // "Dranken" gives "Dranken › Fris"; with the parent not loaded it gives "Fris"; with the
        // category itself not loaded it stays "-", because its parent is then unknown too.
        row.screenCategoryLabel = QStringLiteral("-");
        if (const auto link = categoryOfProduct.find(product.id); link != categoryOfProduct.end()) {
            const auto name = categoryNames.find(link->second);
            const auto parent = categoryParents.find(link->second);
            const std::optional<QString> parentId =
                parent == categoryParents.end() ? std::nullopt : parent->second;
            // Without a parent id the iterator is set to end, so the test below needs no separate
            // case and the empty optional is not dereferenced.
            const auto parentName = parentId ? categoryNames.find(*parentId) : categoryNames.end();
            if (parentId && parentName != categoryNames.end())
                row.screenCategoryLabel = parentName->second +
                                          QString::fromUtf8(AdminScreenCategoryRow::kSeparator) +
                                          (name == categoryNames.end() ? QStringLiteral("-") : name->second);
            else if (name != categoryNames.end())
                row.screenCategoryLabel = name->second;
        }
        row.accentColorArgb = product.accentColorArgb;
        snapshot.products.push_back(std::move(row));
    }

    // 10., 11. Group and VAT rows.
    for (std::size_t i = 0; i < listedGroups.size(); ++i) {
        const auto& group = listedGroups[i];
        snapshot.groups.push_back(AdminGroupRow{group.id, numbered(group.recordNr, i), group.name,
                                                group.isActive, group.tabColorArgb});
    }
    for (std::size_t i = 0; i < listedTaxes.size(); ++i) {
        const auto& tax = listedTaxes[i];
        snapshot.taxes.push_back(AdminTaxRow{tax.id, numbered(tax.recordNr, i), tax.name, tax.rateBps,
                                             tax.priceIncludesTax, tax.isActive});
    }

    // 12. Condiments: the products that may act as one, numbered among themselves.
    std::vector<ProductEntry> condiments;
    // A separate read, because this list has its own inactive flag and ignores the search text.
    // The role is tested after the read, so the limit counts products of every role, not only
    // condiments.
    for (ProductEntry& product :
         products.listActive(_tenantId, loc, kProductLimit, flags.includeInactiveModifiers,
                             ProductListOrdering::sortOrderAscending))
        if (product.productRole == QLatin1String("condiment") ||
            product.productRole == QLatin1String("both") || product.productRole == QLatin1String("hidden"))
            condiments.push_back(std::move(product));
    // Taken after the moves above, from the products' final place.
    const std::vector<QString> condimentIds = idsOf(condiments);
    const auto condimentPrices = ProductPriceRepository(_database).listActiveOf(
        QStringList(condimentIds.begin(), condimentIds.end()), kPricesPerProduct);
    for (std::size_t j = 0; j < condiments.size(); ++j) {
        const ProductEntry& product = condiments[j];
        AdminModifierRow row;
        row.id = product.id;
        // Same rule as numbered(), but j counts condiments only: the third condiment without a
        // stored number gets 3, wherever it stands among the products.
        row.recordNr = product.recordNr > 0 ? product.recordNr : static_cast<qint64>(j) + 1;
        row.name = product.name;
        row.productRole = product.productRole;
        row.showOnMainGrid = product.showOnMainGrid;
        // A condiment without a price entry keeps 0.
        if (const auto own = condimentPrices.constFind(product.id); own != condimentPrices.cend())
            if (const ProductPriceEntry* price = defaultPriceOf(*own))
                row.priceCents = price->priceCents;
        row.revenueGroupId = product.revenueGroupId;
        row.taxRateId = product.taxRateId;
        row.isActive = product.isActive;
        snapshot.modifiers.push_back(std::move(row));
    }

    // 13. Prompt groups by name, case-insensitively.
    ProductPromptGroupRepository promptGroups(_database);
    std::unordered_map<QString, QString> groupNames;
    // Loads the names with inactive groups included, whatever the flag says, so that options whose
    // group is hidden from the list can still be sorted under its name.
    for (const auto& group : promptGroups.listForTenant(_tenantId, true))
        groupNames.emplace(group.id, group.name);
    auto groups = promptGroups.listForTenant(_tenantId, flags.includeInactivePrompts);
    // The stable sort leaves names that differ only in case, such as "Saus" and "saus", in the
    // order the repository gave them.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.name.toLower() < b.name.toLower(); });
    // A deleted group is reported as inactive even if its own active flag is still set.
    for (const auto& group : groups)
        snapshot.promptGroupRows.push_back(AdminPromptGroupDetailRow{
            group.id, group.name, group.promptType, group.minChoices, group.maxChoices, group.isRequired,
            group.isActive && !group.deletedAt});

    // 14. Options by their group's name (as plain text; a group not loaded counts as an empty name), then by
    // sort order.
    auto options =
        ProductPromptOptionRepository(_database).listForTenant(_tenantId, flags.includeInactivePrompts);
    // Captures groupNames by reference, so the map must outlive the sort that calls this.
    const auto groupNameOf = [&groupNames](const QString& id) {
        const auto name = groupNames.find(id);
        return name == groupNames.end() ? QString() : name->second;
    };
    std::stable_sort(options.begin(), options.end(), [&groupNameOf](const auto& a, const auto& b) {
        // This comparison is case-sensitive, unlike that of the groups above: "Zout" comes before
        // "brood" here, but after it in the group list. An empty name sorts before the others.
        const int byGroup = QString::compare(groupNameOf(a.promptGroupId), groupNameOf(b.promptGroupId));
        return byGroup != 0 ? byGroup < 0 : a.sortOrder < b.sortOrder;
    });
    for (const auto& option : options)
        snapshot.promptOptions.push_back(AdminPromptOptionRow{
            option.id, option.name, option.priceDeltaCents, option.priceMode, option.overridePriceCents,
            option.onlinePriceCents, option.kioskPriceCents, option.promptGroupId, option.sortOrder,
            option.isActive, option.linkedModifierProductId});

    // 15. Screen category rows.
    std::set<QString> parents;
    // Collected before the rows are built, since a child may come after its parent. Only loaded
    // categories count, so a parent whose children are all inactive has hasChildren false unless
    // the flag includes them.
    for (const auto& category : categories)
        if (category.parentId)
            parents.insert(*category.parentId);
    for (const auto& category : categories) {
        AdminScreenCategoryRow row;
        row.id = category.id;
        row.name = category.name;
        row.sortOrder = category.sortOrder;
        row.isActive = category.isActive;
        row.tabColorArgb = category.tabColorArgb;
        row.parentId = category.parentId;
        // parentName stays none when the parent is not loaded, while parentId keeps the stored
        // link.
        if (category.parentId)
            if (const auto parent = categoryNames.find(*category.parentId); parent != categoryNames.end())
                row.parentName = parent->second;
        row.hasChildren = parents.contains(category.id);
        snapshot.screenCategories.push_back(std::move(row));
    }
    return snapshot;
}

// Runs one count query per category on top of the list itself, and keeps the order the repository
// returns.
std::vector<AdminKioskCategoryRow> ArticleManagementReads::loadKioskCategories() {
    KioskScreenRepository kiosk(_database);
    std::vector<AdminKioskCategoryRow> rows;
    for (const auto& category : kiosk.listCategories(_tenantId, location()))
        rows.push_back(AdminKioskCategoryRow{category.id, category.name, category.imageUrl,
                                             category.sortOrder, kiosk.countProducts(category.id)});
    return rows;
}

std::vector<AdminKioskLinkedProductRow>
ArticleManagementReads::loadKioskLinkedProducts(const QString& kioskCategoryId) {
    ProductRepository products(_database);
    ProductPriceRepository prices(_database);
    std::vector<AdminKioskLinkedProductRow> rows;
    // A link whose product cannot be found is skipped, so the list can be shorter than the number
    // of links. An inactive or deleted product that is still found does get a row, marked by
    // isInactive.
    for (const auto& link : KioskScreenRepository(_database).listProducts(kioskCategoryId)) {
        const std::optional<ProductEntry> product = products.findById(link.productId);
        if (!product)
            continue;
        AdminKioskLinkedProductRow row;
        row.id = link.id;
        row.productId = link.productId;
        row.name = product->name;
        row.imageUrl = product->imageUrl;
        const auto own = prices.listActive(product->id, kKioskPricesPerProduct);
        // priceCents is optional in this row, so a product without a price stays none here instead
        // of becoming 0.
        if (const ProductPriceEntry* price = defaultPriceOf(own))
            row.priceCents = price->priceCents;
        row.sortOrder = link.sortOrder;
        // Live takes both conditions: active and not deleted.
        row.isInactive = !(product->isActive && !product->deletedAt);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<AdminScreenLinkedProductRow>
ArticleManagementReads::loadLinkedProductsForCategory(const QString& screenCategoryId) {
    std::vector<AdminScreenLinkedProductRow> rows;
    // The subquery drops links whose product row no longer exists, but keeps those of inactive
    // products. A row carries only the sort order, for a caller that needs the places in use.
    for (const auto& link : schema::productScreenCategoryLinksTable().select(
             _database.connection(),
             "WHERE \"category_id\" = ? AND \"product_id\" IN (SELECT \"id\" FROM \"products\") "
             "ORDER BY \"sort_order\"",
             screenCategoryId))
        rows.push_back(AdminScreenLinkedProductRow{link.sortOrder});
    return rows;
}

namespace {

// The rows by their sort order, equal ones as they came.
template <typename Row> std::vector<Row> inSortOrder(std::vector<Row> rows) {
    // Stability matters for links that share a sort order, which would otherwise be free to change
    // places between two loads.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.sortOrder < b.sortOrder; });
    return rows;
}

} // namespace

std::vector<AdminPromptGroupProductLinkRow>
ArticleManagementReads::listProductsLinkedToPromptGroup(const QString& promptGroupId) {
    ProductRepository products(_database);
    std::vector<AdminPromptGroupProductLinkRow> rows;
    // Unlike the kiosk list, a link with a missing product is kept and shows the product id as its
    // name, so the number of rows equals the number of links.
    for (const auto& link : ProductPromptLinkRepository(_database).listByPromptGroup(promptGroupId)) {
        const auto product = products.findById(link.productId);
        rows.push_back(
            AdminPromptGroupProductLinkRow{product ? product->name : link.productId, link.sortOrder});
    }
    return inSortOrder(std::move(rows));
}

std::vector<AdminProductModifierLinkRow>
ArticleManagementReads::listModifierLinksForProduct(const QString& productId) {
    ProductRepository products(_database);
    std::vector<AdminProductModifierLinkRow> rows;
    // These rows carry no sort order, so they stay in the order the repository returns. A missing
    // condiment keeps its row, with its id as the name.
    for (const auto& link : ProductModifierLinkRepository(_database).listByParentProduct(productId)) {
        const auto modifier = products.findById(link.modifierProductId);
        rows.push_back(AdminProductModifierLinkRow{link.id, link.modifierProductId,
                                                   modifier ? modifier->name : link.modifierProductId,
                                                   link.priceMode, link.isDefault});
    }
    return rows;
}

std::vector<AdminProductPromptLinkRow>
ArticleManagementReads::listPromptLinksForProduct(const QString& productId) {
    ProductPromptGroupRepository groups(_database);
    std::vector<AdminProductPromptLinkRow> rows;
    // The channels are passed on as stored, with none left as none. Sorting comes last, on the
    // finished rows.
    for (const auto& link : ProductPromptLinkRepository(_database).listByProduct(productId)) {
        const auto group = groups.findById(link.promptGroupId);
        rows.push_back(AdminProductPromptLinkRow{link.id, link.promptGroupId,
                                                 group ? group->name : link.promptGroupId, link.sortOrder,
                                                 link.channels});
    }
    return inSortOrder(std::move(rows));
}

} // namespace venquil
