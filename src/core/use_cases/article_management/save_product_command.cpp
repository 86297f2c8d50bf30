/*
 * Writes one product and its dependent rows in a single transaction and returns a description of
 * the changes for the caller to record. The executor creates a single-use object inside the
 * transaction; it writes the product first, then prices, barcode, print routing, allergens and
 * links. Price, barcode and link steps append to one shared list, which is moved into the result
 * at the end, so changes appear in the order they were written. Print routing and allergens are
 * written without a change of their own. A refused link leaves the transaction as an exception and
 * becomes a failed result only outside it.
 */
#include "core/use_cases/article_management/save_product_command.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/masterdata/commands/masterdata_mutation.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/printing/product_print_routing_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/article_management/modifier_prompt_commands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace venquil {

namespace save_product_command_detail {

// The same constant goes to nextVersion and into the recorded change, so a version is worked out
// for the type it is recorded under.
const QString kProductPrice = QStringLiteral("product_price");
const QString kProductBarcode = QStringLiteral("product_barcode");
// Upper bound on the live rows read when looking for a member or price-level price; the lookup
// sees only the rows returned.
constexpr int kPriceReadLimit = 50;
constexpr int kDefaultPriceReadLimit = 10;

// A step that refuses the save; thrown inside the savepoint so that every write of the save is undone.
struct RefusedStep {
    // Reaches the caller unchanged as the error of the failed result.
    CommandError error;
};

// The steps of one save. It keeps references to the command and its product, so it must not
// outlive them, and it is good for one run, because run() moves the collected changes out.
class SaveSteps {
public:
    // The moment is converted to UTC once, so the price, barcode, routing and link rows of one
    // save carry the same time.
    SaveSteps(AppDatabase& database, IdSource& ids, const SaveProductCommand& command)
        : _database(database), _ids(ids), _command(command), _product(command.product),
          _now(command.metadata.createdAt.toUTC()) {}

    // Must be called inside a transaction: a refused link throws after earlier rows are already
    // written and relies on the rollback to remove them.
    MutationOutput run() {
        ProductRepository products(_database);
        if (_command.isNew)
            products.create(_product);
        else
            products.update(_product);
        MutationOutput output;
        // Taken directly after the product write, so the payload shows the row as that write left
        // it.
        output.change = productChange();
        if (_command.prices) {
            writeDefaultPrice(_command.prices->defaultPriceCents);
            // Only the outer optional is unwrapped here. A set none still reaches
            // writeMemberPrice, where it removes the price; an absent value skips the call.
            if (_command.prices->memberPriceCents)
                writeMemberPrice(*_command.prices->memberPriceCents);
            if (_command.prices->extraPrices)
                writeExtraPrices(*_command.prices->extraPrices);
            if (_command.prices->barcode)
                writeBarcode(*_command.prices->barcode);
        }
        if (_command.printRouting)
            writePrintRouting(*_command.printRouting);
        // A list that is set but empty still goes through; only an absent list skips the step.
        if (_command.allergenCodes)
            ProductAllergenRepository(_database).saveCodesForProduct(*_command.allergenCodes, _product.id,
                                                                     _product.tenantId);
        // Links are made one at a time because each one reads the links already there to find its
        // place in the order.
        for (const QString& groupId : _command.pendingPromptGroupIds)
            linkPromptGroup(groupId);
        for (const PendingModifierLink& link : _command.pendingModifierLinks)
            linkModifier(link);
        // Has to stay last: a change appended after this move would be missing from the result.
        output.furtherChanges = std::move(_further);
        return output;
    }

private:
    // The version is the one the command brought, not one taken from nextVersion as for prices and
    // barcodes.
    MasterdataChangeRecord productChange() {
        const auto row =
            schema::productsTable().selectOne(_database.connection(), "WHERE \"id\" = ?", _product.id);
        MasterdataChangeRecord change;
        change.entityId = _product.id;
        change.version = _product.version;
        // The stored row is preferred; the command's product serves as the payload only if the row
        // cannot be read back.
        change.payload = row ? productSnapshot(*row) : productSnapshot(_product, 0);
        change.tenantId = _product.tenantId;
        change.locationId = _product.locationId.value_or(QString());
        return change;
    }

    // The change of a price row as it is stored now, read back.
    void recordPrice(const QString& id) {
        // If no row comes back, no change is recorded.
        const auto row =
            schema::productPricesTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
        if (row)
            recordPriceRow(*row);
    }

    // The change of a price just written whole (create or update): taken from what was written.
    void recordWrittenPrice(const ProductPriceEntry& price) {
        recordPriceRow(ProductPriceRepository::storedRow(price));
    }

    // Both ways of recording a price end here. The row's own version is only an input to
    // nextVersion, so the recorded version need not equal it.
    void recordPriceRow(const schema::ProductPrice& row) {
        MasterdataChangeRecord change;
        change.entityId = row.id;
        change.version = masterdata_mutation::nextVersion(_database, kProductPrice, row.id, row.version);
        change.payload = productPriceSnapshot(row);
        change.tenantId = row.tenantId;
        // A price without a location is recorded with a null string.
        change.locationId = row.locationId.value_or(QString());
        _further.push_back(MasterdataFurtherChange{kProductPrice, std::move(change)});
    }

    // Only builds the entry in memory. It starts at version 1, so a caller that reuses the id of a
    // stored row must replace version and createdAt before writing.
    ProductPriceEntry newPrice(const QString& id, const QString& type, qint64 cents, bool isDefault,
                               std::optional<QString> priceList) const {
        ProductPriceEntry price;
        price.id = id;
        price.tenantId = _product.tenantId;
        price.locationId = _product.locationId;
        price.productId = _product.id;
        price.priceListId = std::move(priceList);
        price.priceType = type;
        price.priceCents = cents;
        price.currencyCode = QStringLiteral("EUR");
        price.isDefault = isDefault;
        price.isActive = true;
        price.version = 1;
        price.source = MasterdataSource::local;
        price.createdAt = _now;
        price.updatedAt = _now;
        return price;
    }

    // Works on a copy, raises its version (3 becomes 4) and stamps both updatedAt and deletedAt.
    // The change is read back from the table, so it must be recorded after the delete.
    void softDeletePrice(ProductPriceEntry price) {
        price.isActive = false;
        price.version += 1;
        price.source = MasterdataSource::local;
        price.updatedAt = _now;
        price.deletedAt = _now;
        ProductPriceRepository(_database).softDelete(price);
        recordPrice(price.id);
    }

    // A new price row "price-<id>" without a price list.
    void createPrice(const QString& type, qint64 cents, bool isDefault) {
        const ProductPriceEntry price =
            newPrice(QStringLiteral("price-") + _ids.newId(), type, cents, isDefault, std::nullopt);
        ProductPriceRepository(_database).create(price);
        recordWrittenPrice(price);
    }

    // A stored price with its new amount, live again and one version up.
    void rewritePrice(ProductPriceEntry price, qint64 cents) {
        price.priceCents = cents;
        price.isActive = true;
        price.version += 1;
        price.source = MasterdataSource::local;
        price.updatedAt = _now;
        ProductPriceRepository(_database).update(price);
        recordWrittenPrice(price);
    }

    // The product's live prices; none for a product created by this save (nothing can name it yet).
    std::vector<ProductPriceEntry> livePrices(int limit) const {
        if (_command.isNew)
            return {};
        return ProductPriceRepository(_database).listActive(_product.id, limit);
    }

    // Rewrites the first live price flagged as default, keeping its id and type, or creates one if
    // none is flagged. With 250 cents stored at version 3 and 275 passed in, the row ends at 275
    // cents and version 4. An unchanged amount is rewritten as well and also raises the version.
    void writeDefaultPrice(qint64 cents) {
        const auto active = livePrices(kDefaultPriceReadLimit);
        const auto found = std::find_if(active.begin(), active.end(),
                                        [](const ProductPriceEntry& p) { return p.isDefault; });
        if (found == active.end())
            createPrice(QStringLiteral("default"), cents, true);
        else
            rewritePrice(*found, cents);
    }

    void writeMemberPrice(const std::optional<qint64>& cents) {
        const auto active = livePrices(kPriceReadLimit);
        const auto found = std::find_if(active.begin(), active.end(), [](const ProductPriceEntry& p) {
            return p.priceType == QLatin1String("member");
        });
        // Tests whether an amount is present, not its value: 0 cents is a price like any other.
        // Without an amount a live member price is soft-deleted, and if there is none nothing
        // happens.
        if (!cents) {
            if (found != active.end())
                softDeletePrice(*found);
            return;
        }
        if (found == active.end()) {
            createPrice(QStringLiteral("member"), *cents, false);
            return;
        }
        ProductPriceEntry price = *found;
        // writeDefaultPrice picks its row by this flag, so a member price must not carry it.
        price.isDefault = false;
        rewritePrice(std::move(price), *cents);
    }

    // Handles each price level on its own: remove, rewrite the live row, or write the row under
    // its fixed id. Levels not in the list are left as they are.
    void writeExtraPrices(const std::vector<std::pair<QString, std::optional<qint64>>>& levels) {
        ProductPriceRepository prices(_database);
        // Read once before the loop, so rows written by the loop itself do not show up here.
        const auto active = livePrices(kPriceReadLimit);
        for (const auto& [key, cents] : levels) {
            const auto found =
                std::find_if(active.begin(), active.end(), [&key = key](const ProductPriceEntry& p) {
                    // Matches on the price list, not the type. Default and member prices created
                    // by createPrice have no price list and so never match.
                    return p.priceListId && *p.priceListId == key;
                });
            if (!cents) {
                if (found != active.end())
                    softDeletePrice(*found);
                continue;
            }
            if (found != active.end()) {
                ProductPriceEntry price = *found;
                // A matched row is brought to the same type and flag that a newly created level
                // price gets.
                price.priceType = QStringLiteral("custom");
                price.isDefault = false;
                rewritePrice(std::move(price), *cents);
                continue;
            }
            // The id follows from product and level: product "p1" with key "vip" gives
            // "p1-pl-vip". A row with that id can exist without being among the live prices, so it
            // is looked up before deciding between create and update.
            const QString id = _product.id + QStringLiteral("-pl-") + key;
            const std::optional<ProductPriceEntry> old = prices.findById(id);
            ProductPriceEntry price = newPrice(id, QStringLiteral("custom"), *cents, false, key);
            if (old) {
                // Continues the stored row's history: an old version 4 becomes 5 and the first
                // creation time is kept, where newPrice had put 1 and the current moment.
                price.version = old->version + 1;
                price.createdAt = old->createdAt;
                prices.update(price);
            } else {
                prices.create(price);
            }
            recordWrittenPrice(price);
        }
    }

    // Touches only the primary barcode; other live barcodes of the product stay as they are.
    // Without a live primary one, a new row is created.
    void writeBarcode(const QString& code) {
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty())
            return;
        ProductBarcodeRepository barcodes(_database);
        const auto live =
            _command.isNew ? std::vector<ProductBarcodeEntry>{} : barcodes.listActive(_product.id);
        const auto found =
            std::find_if(live.begin(), live.end(), [](const ProductBarcodeEntry& b) { return b.isPrimary; });
        ProductBarcodeEntry barcode;
        if (found == live.end()) {
            barcode.id = QStringLiteral("barcode-") + _ids.newId();
            barcode.productId = _product.id;
            barcode.tenantId = _product.tenantId;
            barcode.locationId = _product.locationId;
            barcode.barcode = trimmed;
            barcode.barcodeType = QStringLiteral("ean13");
            barcode.isPrimary = true;
            barcode.version = 1;
            barcode.createdAt = _now;
            barcode.updatedAt = _now;
            barcodes.create(barcode);
        } else {
            // Starting from the stored entry keeps its id, type and creation time; only the code,
            // primary flag, version and update time are set.
            barcode = *found;
            barcode.barcode = trimmed;
            barcode.isPrimary = true;
            barcode.version += 1;
            barcode.updatedAt = _now;
            barcodes.update(barcode);
        }
        // The row as stored now: the update keeps only id and created_at, which came from the stored row.
        const schema::ProductBarcode row = ProductBarcodeRepository::storedRow(barcode);
        MasterdataChangeRecord change;
        change.entityId = barcode.id;
        // The table keeps no version: the change takes the next one the changelog allows.
        change.version = masterdata_mutation::nextVersion(_database, kProductBarcode, barcode.id, 1);
        change.payload = productBarcodeSnapshot(row);
        change.tenantId = row.tenantId;
        change.locationId = row.locationId.value_or(QString());
        _further.push_back(MasterdataFurtherChange{kProductBarcode, std::move(change)});
    }

    void writePrintRouting(const ProductPrintRoutingWrite& routing) {
        ProductPrintRoutingRepository repository(_database);
        // Removal wins: a category or printer roles in the same request are then ignored.
        if (routing.remove) {
            repository.deleteByProductId(_product.id);
            return;
        }
        repository.upsert(
            ProductPrintRoutingEntry{_product.id, routing.printCategoryId, _now, routing.printerRoleKeys});
    }

    // Runs another command's executor within this save, so its writes belong to the same
    // transaction. A link that succeeds without asking for a record adds no change.
    template <typename Executor, typename Command>
    void runLink(Executor executor, const Command& command, const QString& entityType) {
        CommandResult<MutationOutput> result = executor.executeMutation(command);
        // Returning the failure would let the transaction commit the rows written so far; throwing
        // is what makes it roll back.
        if (result.isFailure())
            throw RefusedStep{result.error()};
        if (result.value().recordChange)
            _further.push_back(MasterdataFurtherChange{entityType, result.value().change});
    }

    // Places the group after the existing ones, one above the highest sort order: 0, 1 and 4 give
    // 5, and a product without links starts at 0. Gaps are not filled.
    void linkPromptGroup(const QString& groupId) {
        qint64 sortOrder = 0;
        for (const auto& existing : ProductPromptLinkRepository(_database).listByProduct(_product.id))
            sortOrder = std::max(sortOrder, existing.sortOrder + 1);
        LinkPromptToProductCommand command;
        // The link runs under the save's own metadata, so it shares its command id and moment.
        command.metadata = _command.metadata;
        command.link.id = QStringLiteral("ppl-") + _ids.newId();
        command.link.tenantId = _product.tenantId;
        command.link.productId = _product.id;
        command.link.promptGroupId = groupId;
        command.link.sortOrder = sortOrder;
        command.link.createdAt = _now;
        runLink(LinkPromptToProductCommandExecutor(_database, _ids), command, QStringLiteral("prompt_link"));
    }

    // Numbers condiment links like linkPromptGroup does, but counts them separately from the
    // prompt links. A refusal of the chosen product or price mode comes back through runLink.
    void linkModifier(const PendingModifierLink& pending) {
        qint64 sortOrder = 0;
        for (const auto& existing : ProductModifierLinkRepository(_database).listByParentProduct(_product.id))
            sortOrder = std::max(sortOrder, existing.sortOrder + 1);
        LinkModifierProductCommand command;
        command.metadata = _command.metadata;
        command.link.id = QStringLiteral("pml-") + _ids.newId();
        command.link.tenantId = _product.tenantId;
        command.link.parentProductId = _product.id;
        command.link.modifierProductId = pending.modifierProductId;
        command.link.sortOrder = sortOrder;
        command.link.priceMode = pending.priceMode;
        command.link.isDefault = pending.isDefault;
        command.link.createdAt = _now;
        runLink(LinkModifierProductCommandExecutor(_database, _ids), command,
                QStringLiteral("modifier_link"));
    }

    AppDatabase& _database;
    IdSource& _ids;
    const SaveProductCommand& _command;
    const ProductEntry& _product;
    QDateTime _now;
    // Filled by the price, barcode and link steps in the order they run; empty again once run()
    // has moved it out.
    std::vector<MasterdataFurtherChange> _further;
};

} // namespace save_product_command_detail

// The catch stands outside the transaction call, so a refusal has passed through it and triggered
// the rollback before it becomes a result. Other exceptions are not caught and reach the caller.
CommandResult<MutationOutput> SaveProductCommandExecutor::executeMutation(const SaveProductCommand& command) {
    using save_product_command_detail::RefusedStep;
    using save_product_command_detail::SaveSteps;
    try {
        MutationOutput output =
            _database.connection().transaction([&] { return SaveSteps(_database, _ids, command).run(); });
        return CommandResult<MutationOutput>::success(std::move(output));
    } catch (const RefusedStep& refused) {
        return CommandResult<MutationOutput>::failure(refused.error);
    }
}

// An upper bound rather than an exact count: the member price counts even when it is kept, and a
// barcode even when it is blank. Prices with two levels and a barcode, plus one prompt group and
// one condiment, give 1 + 2 + 2 + 1 + 1 + 1 = 8.
int SaveProductCommandExecutor::changeCount(const SaveProductCommand& command) {
    int count = 1;
    if (command.prices) {
        count += 2; // default and member price
        if (command.prices->extraPrices)
            count += static_cast<int>(command.prices->extraPrices->size());
        if (command.prices->barcode)
            count += 1;
    }
    return count +
           static_cast<int>(command.pendingPromptGroupIds.size() + command.pendingModifierLinks.size());
}

} // namespace venquil
