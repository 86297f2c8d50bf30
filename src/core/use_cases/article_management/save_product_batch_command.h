#pragma once

// Saving many articles (a CSV import) as one command in one transaction: each row is planned from its
// stored product and saved as one product save would be (the product, its prices and barcode, their change
// records and audit rows), inside a savepoint of its own, so a row that fails is undone alone and the
// others land. The master-data change hook runs once per entity type after the commit. Synchronous;
// inside a database job.

#include "core/commands/runtime_command_executor.h"
#include "core/masterdata/commands/masterdata_mutation.h"
#include "core/use_cases/article_management/article_edit_inputs.h"
#include "core/use_cases/article_management/product_save_plan.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class IdSource;

struct SaveProductBatchCommand {
    CommandMetadata metadata;   // the batch's command id ("cmd-prod-import-" + UUID), device and moment
    ProductSaveContext context; // tenant, location, device and the moment of every row
    std::vector<ProductEditInput> inputs;
};

// The outcome of one row: the saved product's id, or the failure that undid the row.
struct ProductBatchRowResult {
    std::optional<QString> productId;
    std::optional<CommandError> error;
};
using ProductBatchResult = std::vector<ProductBatchRowResult>;

class SaveProductBatchCommandExecutor final
    : public RuntimeCommandExecutor<SaveProductBatchCommand, ProductBatchResult>,
      public RuntimeCommandPostCommitHook<SaveProductBatchCommand, ProductBatchResult> {
public:
    static constexpr const char* kRefusedCode = "product.refused";

    SaveProductBatchCommandExecutor(AppDatabase& database, IdSource& ids, MasterdataChangeRecording recording)
        : _database(database), _ids(ids), _recording(std::move(recording)) {}

    // One result per input, in order. A row refused by the rules fails with kRefusedCode and its text; an
    // error while writing fails it as the command bus would ("runtime.unhandled_exception"). An error that
    // ends the whole transaction is thrown, so the batch fails as one.
    CommandResult<ProductBatchResult> execute(const SaveProductBatchCommand& command) override;
    // Calls the master-data change hook with "product" and each further entity type once.
    void onCommitted(const SaveProductBatchCommand& command,
                     const CommandResult<ProductBatchResult>&) override;

    // Everything the rows recorded, in order, once the batch has committed; empty otherwise. The rvalue
    // form hands them over instead of copying.
    std::vector<MasterdataRecordContext> committedContexts() const&;
    std::vector<MasterdataRecordContext> committedContexts() &&;

    // The event ids the batch may use: the sum of each row's changes.
    static int changeCount(const SaveProductBatchCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
    MasterdataChangeRecording _recording;
    std::vector<MasterdataRecordContext> _contexts;
    std::vector<QString> _furtherTypes;
    bool _committed = false;
};

} // namespace venquil
