/*
 * Saves a list of product edits in one command while letting each row succeed or fail by itself.
 * execute plans, saves and records each row inside its own covering transaction, and keeps the
 * row's recordings only when that transaction returns. The contexts and further types gathered
 * this way wait in the executor until onCommitted marks them as committed and sends the change
 * notices. Until then committedContexts returns an empty list, so nothing is handed on for a batch
 * that did not commit.
 */
#include "core/use_cases/article_management/save_product_batch_command.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/masterdata/masterdata_change_hook.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/article_management/save_product_command.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <iterator>

namespace venquil {

namespace save_product_batch_detail {

const QString kProduct = QStringLiteral("product");

// A row that did not save: thrown inside the row's savepoint so that every write of the row is undone.
struct RowFailed {
    CommandError error;
};

// Every row draws a new product id, though planProductSave uses it only when the input has none.
// The command id is the batch's own, so all rows share it.
ProductSaveContext rowContext(const SaveProductBatchCommand& command, IdSource& ids) {
    ProductSaveContext context = command.context;
    context.newProductId = QStringLiteral("prod-") + ids.newId();
    context.commandId = command.metadata.commandId;
    return context;
}

} // namespace save_product_batch_detail

// The result is a success even when every row failed; callers have to look at the error of each
// row. Only an error that ended the surrounding transaction leaves this method as an exception.
CommandResult<ProductBatchResult>
SaveProductBatchCommandExecutor::execute(const SaveProductBatchCommand& command) {
    namespace detail = save_product_batch_detail;
    // Clears what an earlier run of the same executor gathered, so that its contexts cannot be
    // reported again.
    _contexts.clear();
    _furtherTypes.clear();
    _committed = false;
    sql::Connection& connection = _database.connection();
    ProductBatchResult results;
    results.reserve(command.inputs.size());
    for (const ProductEditInput& input : command.inputs) {
        // Local to the row: if the row is undone, its recordings are dropped with it and never
        // reach the members.
        std::vector<MasterdataRecordContext> recorded;
        std::vector<QString> furtherTypes;
        ProductBatchRowResult row;
        try {
            // A failing row is always undone as a whole (RowFailed or any error), so the save and
            // the recordings inside it need no savepoints of their own.
            row.productId = connection.coveringTransaction([&] {
                // Read inside the row's transaction, so a later row for the same product plans
                // from what an earlier row wrote. An id that is not found leaves this empty, and
                // the row is planned as a new product with that id.
                std::optional<ProductEntry> stored;
                if (input.id)
                    stored = ProductRepository(_database).findById(*input.id);
                const SaveProductCommand save = [&] {
                    try {
                        return planProductSave(input, stored, detail::rowContext(command, _ids));
                    } catch (const ArticleEditError& refused) {
                        // Turned into RowFailed so that a refused edit keeps its own code and
                        // operator text instead of ending in the general handler below.
                        throw detail::RowFailed{CommandError{QString::fromLatin1(kRefusedCode),
                                                             refused.message(), Json::object()}};
                    }
                }();
                CommandResult<MutationOutput> output =
                    SaveProductCommandExecutor(_database, _ids).executeMutation(save);
                if (output.isFailure())
                    throw detail::RowFailed{masterdata_mutation::executorFailure(output.error())};
                masterdata_mutation::recordMutationOutput(detail::kProduct, output.value(), save.metadata,
                                                          _recording, recorded, furtherTypes);
                // This register's own number for the next import; the snapshot carries none.
                if (input.recordNr)
                    ProductRepository(_database).assignRecordNrIfFree(output.value().change.entityId,
                                                                      *input.recordNr);
                return output.value().change.entityId;
            });
        } catch (const detail::RowFailed& failed) {
            row.error = failed.error;
        } catch (...) {
            // An error that ended the transaction itself (a full disk, say) leaves no savepoint to fall
            // back to: the batch fails as one.
            if (sqlite3_get_autocommit(connection.handle()))
                throw;
            row.error = RuntimeCommandHandler::unhandledExceptionError(
                std::current_exception(), QStringLiteral("SaveProductCommand"), command.metadata);
        }
        // The id is set only when the covering transaction returned, so it tells saved rows from
        // undone ones.
        if (row.productId) {
            _contexts.insert(_contexts.end(), std::make_move_iterator(recorded.begin()),
                             std::make_move_iterator(recorded.end()));
            for (const QString& type : furtherTypes)
                if (std::find(_furtherTypes.begin(), _furtherTypes.end(), type) == _furtherTypes.end())
                    _furtherTypes.push_back(type);
        }
        // One result per input, in input order, failed rows included, so positions match those in
        // command.inputs.
        results.push_back(std::move(row));
    }
    return CommandResult<ProductBatchResult>::success(std::move(results));
}

void SaveProductBatchCommandExecutor::onCommitted(const SaveProductBatchCommand&,
                                                  const CommandResult<ProductBatchResult>& result) {
    // Set even when no row was saved; the contexts are then simply empty.
    _committed = true;
    bool any = false;
    for (const ProductBatchRowResult& row : result.value())
        any = any || row.productId.has_value();
    if (!any)
        return;
    // One notice per type however many rows were saved, which is why execute gathers the further
    // types without duplicates.
    notifyMasterdataChanged(_database, save_product_batch_detail::kProduct);
    for (const QString& type : _furtherTypes)
        notifyMasterdataChanged(_database, type);
}

std::vector<MasterdataRecordContext> SaveProductBatchCommandExecutor::committedContexts() const& {
    return _committed ? _contexts : std::vector<MasterdataRecordContext>{};
}

// Moves the contexts out, for a caller that is done with the executor; the overload above copies
// them.
std::vector<MasterdataRecordContext> SaveProductBatchCommandExecutor::committedContexts() && {
    return _committed ? std::move(_contexts) : std::vector<MasterdataRecordContext>{};
}

// Plans every input as if nothing were stored, so it needs no database read. With three inputs of
// which one is refused, the result is the sum for the other two.
int SaveProductBatchCommandExecutor::changeCount(const SaveProductBatchCommand& command) {
    int count = 0;
    for (const ProductEditInput& input : command.inputs) {
        try {
            count += SaveProductCommandExecutor::changeCount(
                planProductSave(input, std::nullopt, command.context));
        } catch (const ArticleEditError&) {
            // Refused before it writes: it records nothing.
        }
    }
    return count;
}

} // namespace venquil
