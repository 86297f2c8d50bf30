#pragma once

// Taking lines off an order before it is paid. Voiding cancels a direct sale as a whole (every line removed,
// the order cancelled, its edit lock released, a fiscal journal event of the discarded lines); clearing
// empties an open order and leaves it open; removing takes one line off together with everything below it.
// Lines are removed softly: version + 1, updatedAt = deletedAt = the command's time. Each command works on
// every live line of the order, never a truncated list.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/orders/runtime_completion_audit_writer.h"

#include <QString>

#include <vector>

namespace venquil {

class AppDatabase;
class FiscalJournalService;
class VoorraadBoeking;

struct VoidDirectSaleCommand {
    CommandMetadata metadata;
    QString orderId;
    QString reasonCode; // the sales session passes "user_voided_receipt"
    QString deviceId;   // holder of the edit lock to check and release
    QString userId;     // empty: no user
};

struct ClearOrderCommand : RuntimeCompletionCommand {
    QString orderId;
};

struct RemoveOrderLineCommand : RuntimeCompletionCommand {
    QString orderId;
    QString orderLineId;
};

// The discarded lines as journal and audit record them: "lines" (per line its identity, product, type,
// name, quantity, amounts, tax rate, revenue group, reason and applied price; absent values null),
// "lineCount" and "totalCents" (the sum of the lines' totals, children included).
Json vervallenBonRegelsSnapshot(const std::vector<OrderLineEntry>& lines);

// Succeeds with the order id; an order already cancelled succeeds at once without writing anything.
class VoidDirectSaleCommandExecutor final : public RuntimeCommandExecutor<VoidDirectSaleCommand, QString> {
public:
    VoidDirectSaleCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                  IdSource& ids = UuidIdSource::instance())
        : _database(database), _fiscalJournal(fiscalJournal), _ids(ids) {}
    CommandResult<QString> execute(const VoidDirectSaleCommand& command) override;

private:
    AppDatabase& _database;
    FiscalJournalService& _fiscalJournal;
    IdSource& _ids;
};

// Succeeds with the order id. The order row itself stays as it is.
class ClearOrderCommandExecutor final : public RuntimeCommandExecutor<ClearOrderCommand, QString> {
public:
    ClearOrderCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                              VoorraadBoeking& voorraad, IdSource& ids = UuidIdSource::instance())
        : _database(database), _fiscalJournal(fiscalJournal), _voorraad(voorraad), _ids(ids) {}
    CommandResult<QString> execute(const ClearOrderCommand& command) override;

private:
    AppDatabase& _database;
    FiscalJournalService& _fiscalJournal;
    VoorraadBoeking& _voorraad;
    IdSource& _ids;
};

// Succeeds with the removed line's id. Writes no journal entry.
class RemoveOrderLineCommandExecutor final : public RuntimeCommandExecutor<RemoveOrderLineCommand, QString> {
public:
    RemoveOrderLineCommandExecutor(AppDatabase& database, VoorraadBoeking& voorraad,
                                   IdSource& ids = UuidIdSource::instance())
        : _database(database), _voorraad(voorraad), _ids(ids) {}
    CommandResult<QString> execute(const RemoveOrderLineCommand& command) override;

private:
    AppDatabase& _database;
    VoorraadBoeking& _voorraad;
    IdSource& _ids;
};

} // namespace venquil
