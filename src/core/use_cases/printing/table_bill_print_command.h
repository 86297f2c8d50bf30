#pragma once

// Printing a table's bill ("rekening") before payment: a receipt-like document of everything the table's
// orders hold so far, marked as no proof of payment. The command stores the document with a pending
// journal row, stamps the orders with the bill time and leaves an audit event and a fiscal journal entry;
// the caller publishes the print request after the commit.

#include "core/commands/runtime_command_executor.h"
#include "core/json/qt_json.h"
#include "core/runtime/id_source.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

class AppDatabase;
class FiscalJournalService;

struct PrintTableBillCommand {
    CommandMetadata metadata;
    QStringList orderIds; // in the order the bill shows them
    QString tableId;
    QString tableName; // as shown, possibly with "-" and the bill number
    std::optional<QString> cashierDisplayName;
    std::optional<QString> deviceLabel;
};

// Result: the id of the new "bill" print document.
class PrintTableBillCommandExecutor : public RuntimeCommandExecutor<PrintTableBillCommand, QString> {
public:
    static constexpr const char* kNoOrdersCode = "bill.no_orders";
    static constexpr const char* kEmptyCode = "bill.empty";

    // `documentsFolder` is where the receipt configuration keeps its logos. `fiscal` and `ids` must outlive
    // the executor.
    PrintTableBillCommandExecutor(AppDatabase& database, QString documentsFolder,
                                  FiscalJournalService& fiscal, IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const PrintTableBillCommand& command) override;

    static QString nothingToPrintMessage();

private:
    AppDatabase& _database;
    QString _documentsFolder;
    FiscalJournalService& _fiscal;
    IdSource& _ids;
};

} // namespace venquil
