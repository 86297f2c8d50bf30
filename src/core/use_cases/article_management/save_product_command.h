#pragma once

// Saving one article of the catalogue as one master-data mutation: the product row and, in the same
// transaction, its default, member and price-level prices, its primary barcode, and optionally its print
// routing, allergens and (for a new article) its pop-up group and condiment links. Every written row that
// the distribution carries is described as a change ("product", "product_price", "product_barcode",
// "prompt_link", "modifier_link"), so that the master-data runner records them all in that transaction.
// A failing step undoes every write of the save. Synchronous; inside a database job.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/use_cases/printing/receipt_config_save_command.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class AppDatabase;
class IdSource;

// A field a save may keep as stored (none), clear (a set none) or set.
template <typename T> using EditableField = std::optional<std::optional<T>>;

// The price and barcode rows a save writes.
struct ProductPriceWrites {
    qint64 defaultPriceCents = 0;
    EditableField<qint64> memberPriceCents; // none: keep; a set none: remove the member price
    // Price-level key to cents (none removes that level's price), in order; none leaves every level alone.
    std::optional<std::vector<std::pair<QString, std::optional<qint64>>>> extraPrices;
    // The primary barcode, trimmed; none or blank leaves the barcode rows alone.
    std::optional<QString> barcode;
};

// The print routing a save writes: a category and printer roles, or the removal of the product's routing.
struct ProductPrintRoutingWrite {
    bool remove = false;
    std::optional<QString> printCategoryId;
    QStringList printerRoleKeys;
};

// A condiment link a new article gets.
struct PendingModifierLink {
    QString modifierProductId;
    QString priceMode;
    bool isDefault = false;
};

struct SaveProductCommand {
    CommandMetadata metadata;
    ProductEntry product; // the complete new state, version already raised
    bool isNew = false;
    std::optional<ProductPriceWrites> prices; // none: no price or barcode row is touched
    std::optional<ProductPrintRoutingWrite> printRouting;
    std::optional<QStringList> allergenCodes;
    std::vector<QString> pendingPromptGroupIds;
    std::vector<PendingModifierLink> pendingModifierLinks;
};

class SaveProductCommandExecutor {
public:
    SaveProductCommandExecutor(AppDatabase& database, IdSource& ids) : _database(database), _ids(ids) {}

    // Writes the product with create (isNew) or update and the rows the command names; a failure of a link
    // undoes all of them and is returned with that link's code and message.
    CommandResult<MutationOutput> executeMutation(const SaveProductCommand& command);

    // The number of changes a save may record: the product, the prices, the barcode and the links.
    static int changeCount(const SaveProductCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
