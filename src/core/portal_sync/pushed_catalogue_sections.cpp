/*
 * Turns the register's product, modifier, screen and prompt tables into the JSON bodies pushed to
 * the portal. The article body is the involved one: prices and routing are first gathered per
 * product in ArticleFacts, with tax rates and group names in maps beside it, and the product rows
 * are then streamed once and joined against those maps in memory. The look-ups by product, rate
 * and group id go through StoredText, so both sides of a match are decoded alike. The other bodies
 * select typed rows table by table and write them out directly, with an extra writer where a list
 * must be collected while another is still open.
 */
#include "core/portal_sync/pushed_catalogue_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/domain/catalogue/kanaal_prijs.h"
#include "core/json/json_writer.h"
#include "core/portal_sync/pushed_reference_sections.h"
#include "core/printing/printer_role_keys.h"

#include <QHash>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace venquil {

namespace pushed_catalogue_detail {

// A stored text as the UTF-8 it reads as (QString's form): the stored bytes themselves unless they are no
// clean UTF-8. Keys of the look-ups below, so two ids match exactly when their QStrings would.
class StoredText {
public:
    // Clean UTF-8 is borrowed from the caller's buffer, which saves a copy for each id read. A
    // StoredText over a column therefore must not outlive its row: once the statement steps on,
    // the borrowed bytes may be gone. Keys that are kept are copied into a std::string first.
    explicit StoredText(QByteArrayView stored) {
        if (utf8KeepsItsBytes(stored)) {
            _view = std::string_view(stored.data(), static_cast<std::size_t>(stored.size()));
        } else {
            // QString's decoding puts U+FFFD in the place of bytes it cannot read. The view then
            // points into _own, which lives as long as this object.
            _own = QString::fromUtf8(stored).toStdString();
            _view = _own;
        }
    }
    // A copy would be wrong when the text was decoded: its _view would still point into the _own
    // of the source object.
    StoredText(const StoredText&) = delete;
    StoredText& operator=(const StoredText&) = delete;
    std::string_view view() const { return _view; }

private:
    // Filled only when the stored bytes had to be decoded; otherwise it stays empty and _view
    // points outside the object.
    std::string _own;
    std::string_view _view;
};

// The is_transparent mark works together with std::equal_to<> in TextMap: with both, find takes a
// std::string_view as it is. Without them a std::string would have to be built for each look-up.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <typename Value> using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// The result is nullptr for an absent key, so a caller can tell a missing row from a stored zero
// or empty text. The pointer leads into the map and stays valid when the map grows, as long as the
// entry is not erased.
template <typename Value> const Value* lookUp(const TextMap<Value>& map, std::string_view key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// A price list id the portal gave out: longer than 20 characters and holding a "-" (a UUID); shorter ids
// are the register's own lists.
bool isPortalPriceListId(QByteArrayView stored) {
    // In pure ASCII one byte is one character, so the size can be tested without decoding. Other
    // text is decoded first, because the limit counts characters: eleven "é" take 22 bytes but are
    // 11 characters and must not pass. A UUID of 36 characters passes; a text of exactly 20 does
    // not, nor does an empty one.
    if (std::all_of(stored.begin(), stored.end(), [](char c) { return (c & 0x80) == 0; }))
        return stored.size() > 20 && stored.contains('-');
    const QString id = QString::fromUtf8(stored);
    return id.size() > 20 && id.contains(QLatin1Char('-'));
}

// The newest row of one price list of a product: its priceCents as sent.
struct PriceListPrice {
    int list = 0; // index into ArticleFacts::priceListIds
    qint64 updatedAt = 0;
    std::optional<qint64> priceCents; // none when the row is deleted or inactive
};

// What an article item sends besides its own row: its default price, the newest row of each portal price
// list (in the order the lists first appear) and its routing row's print category and role keys as JSON.
struct ProductFacts {
    // Empty as long as no undeleted price row was read for the product; the item then sends 0.
    std::optional<qint64> basePriceCents;
    std::vector<PriceListPrice> newest;
    // Set for each routing row, to the JSON text null when the row names no category. Holding a
    // value therefore means that the product has a routing row.
    std::optional<QByteArray> printCategoryId;
    std::optional<QByteArray> printerRoleKeys;

    // Keeps one entry per price list and lets the later updatedAt win; on equal times the row read
    // first stays. Rows at times 100, 200 and 200 leave the second one. A replaced entry keeps its
    // place, so the order of first appearance holds. The search is linear, but only over the lists
    // of one product.
    void take(int list, qint64 updatedAt, std::optional<qint64> priceCents) {
        for (PriceListPrice& kept : newest) {
            if (kept.list == list) {
                if (updatedAt > kept.updatedAt)
                    kept.updatedAt = updatedAt, kept.priceCents = priceCents;
                return;
            }
        }
        newest.push_back(PriceListPrice{list, updatedAt, priceCents});
    }
};

// priceListIds and priceListIndex grow together and nothing is removed from them, so an index
// stored in PriceListPrice::list stays right for as long as the facts live.
struct ArticleFacts {
    TextMap<ProductFacts> byProduct;
    std::vector<QByteArray> priceListIds; // as JSON text
    TextMap<int> priceListIndex;

    // Finds or creates the entry, so each product named by a price or routing row has one, even if
    // the product itself is deleted and never sent. The reference stays valid while other products
    // are added, as std::unordered_map does not move its elements.
    ProductFacts& of(QByteArrayView storedProductId) {
        const StoredText productId(storedProductId);
        auto found = byProduct.find(productId.view());
        if (found == byProduct.end())
            found = byProduct.emplace(std::string(productId.view()), ProductFacts{}).first;
        return found->second;
    }
    int priceList(QByteArrayView storedId) {
        const StoredText id(storedId);
        auto found = priceListIndex.find(id.view());
        if (found == priceListIndex.end()) {
            // The index is the size before the id is appended below: the first list gets 0, the
            // second 1. Both steps belong together, or the indexes would no longer match the
            // positions.
            found =
                priceListIndex.emplace(std::string(id.view()), static_cast<int>(priceListIds.size())).first;
            // The id is encoded once here and pasted as raw JSON into each item that has a price
            // in this list.
            priceListIds.push_back(JsonWriter().utf8(storedId).take());
        }
        return found->second;
    }
};

// The caller has already written the key, so exactly one value must follow. That is why a NULL
// column writes null instead of nothing.
JsonWriter& optionalText(JsonWriter& writer, const sql::Statement& row, int column) {
    return row.isNull(column) ? writer.null() : writer.utf8(row.readUtf8(column));
}

JsonWriter& optionalNumber(JsonWriter& writer, const sql::Statement& row, int column) {
    return row.isNull(column) ? writer.null() : writer.value(row.readInt64(column));
}

// Any number other than 0 counts as true.
JsonWriter& flag(JsonWriter& writer, const sql::Statement& row, int column) {
    return writer.value(row.readInt64(column) != 0);
}

void readPriceFacts(sql::Connection& connection, ArticleFacts& facts) {
    // Every price row once, deleted ones included: the deleted newest row of a price list tells the
    // portal that its price was removed.
    auto prices = connection.prepareCached("SELECT product_id, price_list_id, price_cents, is_default, "
                                           "is_active, updated_at, deleted_at FROM product_prices "
                                           "ORDER BY rowid");
    while (prices->step()) {
        ProductFacts& product = facts.of(prices->readUtf8(0));
        const qint64 priceCents = prices->readInt64(2);
        const bool isDefault = prices->readInt64(3) != 0;
        const bool deleted = !prices->isNull(6);
        // The first undeleted row sets the default price, and a row marked is_default replaces it
        // wherever it stands. Rows of 300, 250 (default) and 400 give 300, then 250, and the 400
        // changes nothing. With more than one default row the last by rowid stands.
        if (!deleted && (!product.basePriceCents || isDefault))
            product.basePriceCents = priceCents;
        // Rows without a list, default rows and rows of the register's own lists end here: they
        // can only supply the default price. Rows of portal lists go on, deleted ones included.
        if (prices->isNull(1) || isDefault || !isPortalPriceListId(prices->readUtf8(1)))
            continue;
        const bool active = prices->readInt64(4) != 0;
        // A deleted or inactive row is handed over without a price instead of being skipped, so
        // that it can outrank an older one. An active 450 at time 10 and a deleted row at time 20
        // leave the list with no price; skipping the second would keep sending 450.
        product.take(facts.priceList(prices->readUtf8(1)), prices->readInt64(5),
                     !deleted && active ? std::optional<qint64>(priceCents) : std::nullopt);
    }
}

void readRouting(sql::Connection& connection, ArticleFacts& facts) {
    auto routing = connection.prepareCached(
        "SELECT product_id, print_category_id, printer_role_keys_json FROM product_print_routing");
    // The stored texts repeat from product to product: each is written (or decoded) once.
    TextMap<QByteArray> categoryByStoredText;
    TextMap<QByteArray> keysByStoredText;
    // These two caches use the raw bytes as key, not StoredText. They only save repeated work, so
    // two byte forms that decode alike just take two entries with the same result.
    const auto storedKey = [](QByteArrayView stored) {
        return std::string_view(stored.data(), static_cast<std::size_t>(stored.size()));
    };
    while (routing->step()) {
        ProductFacts& product = facts.of(routing->readUtf8(0));
        if (routing->isNull(1)) {
            // This must be a value, not an empty optional: pushedArticlesBody tests
            // printCategoryId alone and then reads printerRoleKeys as well. For the same reason
            // both branches for the role keys below set their field.
            product.printCategoryId = QByteArrayLiteral("null");
        } else {
            const QByteArrayView stored = routing->readUtf8(1);
            auto category = categoryByStoredText.find(storedKey(stored));
            if (category == categoryByStoredText.end())
                category = categoryByStoredText
                               .emplace(std::string(storedKey(stored)), JsonWriter().utf8(stored).take())
                               .first;
            product.printCategoryId = category->second;
        }
        if (routing->isNull(2)) {
            product.printerRoleKeys = QByteArrayLiteral("[]");
        } else {
            const QByteArrayView stored = routing->readUtf8(2);
            auto keys = keysByStoredText.find(storedKey(stored));
            if (keys == keysByStoredText.end()) {
                // The column text is not copied through but rebuilt from what
                // coercePrinterRoleKeys makes of it, so the item gets a proper JSON list of texts.
                JsonWriter list;
                writePushedTextList(list,
                                    coercePrinterRoleKeys(std::optional<QString>(QString::fromUtf8(stored))));
                keys = keysByStoredText.emplace(std::string(storedKey(stored)), list.take()).first;
            }
            product.printerRoleKeys = keys->second;
        }
    }
}

} // namespace pushed_catalogue_detail

using namespace pushed_catalogue_detail;

// Everything an item needs from other tables is in memory before the first item is written, so no
// query runs per product. Without products the body is {"items":[]}.
QByteArray pushedArticlesBody(AppDatabase& database) {
    auto& connection = database.connection();
    JsonWriter writer;
    writer.beginObject().key("items").beginArray();
    // Only the columns the item sends.
    auto products = connection.prepareCached(
        "SELECT id, name, sku, tax_rate_id, revenue_group_id, product_role, show_on_main_grid, is_active, "
        "allow_open_price, no_discount, is_weight_based, shelf_label, content_amount, content_unit, "
        "description_short, sort_order, online_price_cents, kiosk_price_cents FROM products "
        "WHERE deleted_at IS NULL ORDER BY rowid");
    // An empty product table reads nothing else.
    if (products->step()) {
        // Only undeleted rates are loaded. A product that points to a deleted rate is therefore
        // sent with a null taxRateBps, just like one without a rate; the group names below work
        // the same way.
        TextMap<qint64> rateBpsById;
        {
            auto rates =
                connection.prepareCached("SELECT id, rate_bps FROM tax_rates WHERE deleted_at IS NULL");
            while (rates->step())
                rateBpsById.insert_or_assign(std::string(StoredText(rates->readUtf8(0)).view()),
                                             rates->readInt64(1));
        }
        TextMap<QByteArray> groupNameById; // as JSON text
        {
            auto groups =
                connection.prepareCached("SELECT id, name FROM revenue_groups WHERE deleted_at IS NULL");
            while (groups->step())
                groupNameById.insert_or_assign(std::string(StoredText(groups->readUtf8(0)).view()),
                                               JsonWriter().utf8(groups->readUtf8(1)).take());
        }
        // The facts have to be complete before the first item: which row of a price list is the
        // newest, and whether a default row follows, is known only after the last price row.
        ArticleFacts facts;
        readPriceFacts(connection, facts);
        readRouting(connection, facts);
        // About the size of an item with two list prices, for every product that has facts.
        writer.reserve(static_cast<qsizetype>(facts.byProduct.size()) * 640);
        // The test above has already fetched the first product, so the loop writes before it
        // steps; a plain while loop on step() would lose that row.
        do {
            const sql::Statement& product = *products;
            // These three may borrow the bytes of the current row. They are built anew on each
            // turn and are gone before the next step.
            const StoredText id(product.readUtf8(0));
            const StoredText taxRateId(product.readUtf8(3));
            const StoredText revenueGroupId(product.readUtf8(4));
            const ProductFacts* extras = lookUp(facts.byProduct, id.view());
            const qint64* rateBps =
                taxRateId.view().empty() ? nullptr : lookUp(rateBpsById, taxRateId.view());
            const QByteArray* groupName =
                revenueGroupId.view().empty() ? nullptr : lookUp(groupNameById, revenueGroupId.view());
            // One test covers both routing fields, since readRouting sets them together. An
            // unrouted product gets null and [] below, the same as a routing row with two NULL
            // columns.
            const bool routed = extras && extras->printCategoryId;
            writer.beginObject();
            writer.key("id").utf8(product.readUtf8(0));
            writer.key("name").utf8(product.readUtf8(1));
            optionalText(writer.key("sku"), product, 2);
            writer.field("basePriceCents", extras && extras->basePriceCents ? *extras->basePriceCents : 0);
            rateBps ? writer.field("taxRateBps", *rateBps) : writer.key("taxRateBps").null();
            // The name was encoded when the groups were loaded, so it goes in raw; writing it as
            // text would quote it a second time.
            groupName ? writer.key("revenueGroupName").raw(*groupName)
                      : writer.key("revenueGroupName").null();
            writer.key("productRole").utf8(product.readUtf8(5));
            flag(writer.key("showOnMainGrid"), product, 6);
            flag(writer.key("isActive"), product, 7);
            flag(writer.key("allowOpenPrice"), product, 8);
            flag(writer.key("noDiscount"), product, 9);
            flag(writer.key("isWeightBased"), product, 10);
            // This flag has three states: NULL is sent as null and is not turned into false.
            product.isNull(11) ? writer.key("shelfLabel").null()
                               : flag(writer.key("shelfLabel"), product, 11);
            optionalNumber(writer.key("contentAmount"), product, 12);
            optionalText(writer.key("contentUnit"), product, 13);
            optionalText(writer.key("descriptionShort"), product, 14);
            writer.key("printCategoryId")
                .raw(routed ? QByteArrayView(*extras->printCategoryId) : QByteArrayView("null"));
            writer.key("printerRoleKeys")
                .raw(routed ? QByteArrayView(*extras->printerRoleKeys) : QByteArrayView("[]"));
            writer.field("sortOrder", product.readInt64(15));
            optionalNumber(writer.key("onlinePriceCents"), product, 16);
            optionalNumber(writer.key("kioskPriceCents"), product, 17);
            writer.key("extraPrices").beginArray();
            if (extras) {
                // Entries whose price was removed are sent too. Leaving them out would hide the
                // removal from the portal.
                for (const PriceListPrice& price : extras->newest) {
                    writer.beginObject();
                    writer.key("priceListId").raw(facts.priceListIds[static_cast<std::size_t>(price.list)]);
                    writer.field("priceCents", price.priceCents);
                    writer.endObject();
                }
            }
            writer.endArray();
            writer.endObject();
        } while (products->step());
    }
    writer.endArray().endObject();
    return writer.take();
}

// Each item comes from one row alone, so no facts are gathered first. An empty table gives
// {"items":[]}.
QByteArray pushedModifierLinksBody(AppDatabase& database) {
    JsonWriter writer;
    writer.beginObject().key("items").beginArray();
    for (const schema::ProductModifierLink& link :
         schema::productModifierLinksTable().select(database.connection(), kPushedAll)) {
        writer.beginObject()
            .field("id", link.id)
            .field("parentProductId", link.parentProductId)
            .field("modifierProductId", link.modifierProductId)
            .field("sortOrder", link.sortOrder)
            .field("priceMode", link.priceMode)
            .field("overridePriceCents", link.overridePriceCents)
            .field("isDefault", link.isDefault)
            .field("maxQuantity", link.maxQuantity)
            .endObject();
    }
    writer.endArray().endObject();
    return writer.take();
}

QByteArray pushedScreenCategoriesBody(AppDatabase& database) {
    auto& connection = database.connection();
    JsonWriter writer;
    writer.beginObject().key("categories").beginArray();
    for (const schema::ScreenCategory& category :
         schema::screenCategoriesTable().select(connection, kPushedAll)) {
        writer.beginObject()
            .field("id", category.id)
            .field("name", category.name)
            .field("tabColorHex", argbToHex(category.tabColorArgb))
            .field("sortOrder", category.sortOrder)
            .field("isActive", category.isActive)
            .field("locationId", category.locationId)
            .field("parentId", category.parentId)
            .endObject();
    }
    writer.endArray().key("links").beginArray();
    for (const schema::ProductScreenCategoryLink& link :
         schema::productScreenCategoryLinksTable().select(connection, kPushedAll)) {
        writer.beginObject()
            .field("productId", link.productId)
            .field("categoryId", link.categoryId)
            .field("sortOrder", link.sortOrder)
            .endObject();
    }
    writer.endArray();
    // The slots of each layout as one list each, in the order stored.
    QHash<QString, JsonWriter> slotsByLayout;
    // The slots of all layouts come in one run, so each layout gets its own writer, opened at its
    // first slot. Rows of different layouts may alternate and still end up in the right list.
    for (const schema::PosProductGridSlot& slot :
         schema::posProductGridSlotsTable().select(connection, kPushedAll)) {
        auto found = slotsByLayout.find(slot.layoutId);
        if (found == slotsByLayout.end()) {
            found = slotsByLayout.insert(slot.layoutId, JsonWriter());
            found->beginArray();
        }
        found->beginObject()
            .field("id", slot.id)
            .field("rowIndex", slot.rowIndex)
            .field("colIndex", slot.columnIndex)
            .field("productId", slot.productId)
            .field("buttonColorHex", argbToHex(slot.tileColorArgb))
            .endObject();
    }
    // The lists can be closed only after the last row, as any layout may still gain a slot until
    // then. It must happen before their text is pasted into the layouts below.
    for (JsonWriter& slots : slotsByLayout)
        slots.endArray();
    writer.key("gridLayouts").beginArray();
    for (const schema::PosProductGridLayout& layout :
         schema::posProductGridLayoutsTable().select(connection, "WHERE is_active = 1 ORDER BY rowid")) {
        // A layout without slots has no writer and gets an empty list. Slots of inactive layouts
        // were collected as well but are not looked up here. The output follows the rowid order of
        // the layouts, so the order inside the hash does not matter.
        const auto slots = slotsByLayout.constFind(layout.id);
        writer.beginObject()
            .field("id", layout.id)
            .field("categoryId", layout.categoryId)
            .field("viewportProfile", layout.viewportProfile)
            .field("columns", layout.columns)
            .field("rows", layout.rows)
            .key("slots")
            .raw(slots == slotsByLayout.cend() ? QByteArrayView("[]") : QByteArrayView(slots->text()))
            .endObject();
    }
    writer.endArray().endObject();
    return writer.take();
}

QByteArray pushedPromptsBody(AppDatabase& database) {
    auto& connection = database.connection();
    JsonWriter writer;
    writer.beginObject().key("promptGroups").beginArray();
    for (const schema::ProductPromptGroup& group :
         schema::productPromptGroupsTable().select(connection, kPushedNotDeleted)) {
        writer.beginObject()
            .field("id", group.id)
            .field("name", group.name)
            .field("promptType", group.promptType)
            .field("minChoices", group.minChoices)
            .field("maxChoices", group.maxChoices)
            .field("isRequired", group.isRequired)
            .field("isActive", group.isActive)
            .endObject();
    }
    writer.endArray().key("promptOptions").beginArray();
    for (const schema::ProductPromptOption& option :
         schema::productPromptOptionsTable().select(connection, kPushedNotDeleted)) {
        writer.beginObject()
            .field("id", option.id)
            .field("promptGroupId", option.promptGroupId)
            .field("name", option.name)
            .field("priceMode", option.priceMode)
            .field("overridePriceCents", option.overridePriceCents)
            .field("onlinePriceCents", option.onlinePriceCents)
            .field("kioskPriceCents", option.kioskPriceCents)
            .field("linkedModifierProductId", option.linkedModifierProductId)
            .field("sortOrder", option.sortOrder)
            .field("isActive", option.isActive)
            .endObject();
    }
    writer.endArray().key("promptLinks").beginArray();
    // The deleted ids need a writer of their own, because the promptLinks list is still open in
    // the main one while they are found.
    JsonWriter deletedLinkIds;
    deletedLinkIds.beginArray();
    for (const schema::ProductPromptLink& link :
         schema::productPromptLinksTable().select(connection, kPushedAll)) {
        // A deleted link is sent by id only. Of three links with the second deleted, promptLinks
        // holds the first and third and deletedPromptLinkIds the second.
        if (link.deletedAt) {
            deletedLinkIds.value(link.id);
            continue;
        }
        writer.beginObject()
            .field("id", link.id)
            .field("productId", link.productId)
            .field("promptGroupId", link.promptGroupId)
            .field("sortOrder", link.sortOrder)
            .key("channels");
        // The key is already written, so both branches must supply a value. No list at all is sent
        // as null, which stays distinct from an empty list, sent as [].
        if (const std::optional<QStringList> channels = kanalenNaarLijst(kanalenUitTekst(link.channels)))
            writePushedTextList(writer, *channels);
        else
            writer.null();
        writer.endObject();
    }
    deletedLinkIds.endArray();
    writer.endArray().key("deletedPromptLinkIds").raw(deletedLinkIds.text()).endObject();
    return writer.take();
}

} // namespace venquil
