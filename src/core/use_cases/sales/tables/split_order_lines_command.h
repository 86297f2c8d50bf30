#pragma once

// Splitting a bill: moves whole order lines, or part of a line's quantity, from an open order to another
// open order, together with every line that hangs under a moved line (at any depth). The stock booked on
// the lines moves in proportion; the stock of both orders is reconciled (booking back only), and the split
// is recorded in the audit trail and the fiscal journal. All or nothing: a refusal part-way leaves both
// orders as they were.

#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class FiscalJournalService;
class VoorraadBoeking;

// How much of one line moves.
struct SplitLineSelection {
    QString orderLineId;
    double quantity = 0.0;
};

struct SplitOrderLinesCommand {
    CommandMetadata metadata;
    QString sourceOrderId;
    QString targetOrderId;
    std::vector<SplitLineSelection> selections; // processed in list order
    QString reason;                             // "afrekenen", "nieuwe_rekening" or "verhuizen"
    std::optional<QString> tableId;             // the session's active table, for the records
};

// A quantity as the split's messages write it: always with a decimal point ("3.0", "1.5").
QString splitQuantityText(double quantity);

// Success with the target order id. Neither order row is changed.
class SplitOrderLinesCommandExecutor final : public RuntimeCommandExecutor<SplitOrderLinesCommand, QString> {
public:
    SplitOrderLinesCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                   VoorraadBoeking& voorraadBoeking,
                                   IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const SplitOrderLinesCommand& command) override;

private:
    AppDatabase& _database;
    FiscalJournalService& _fiscalJournal;
    VoorraadBoeking& _voorraadBoeking;
    IdSource& _ids;
    OrderFoundationRepository _orders;
    OrderLineRepository _lines;
    AuditRepository _audit;
};

} // namespace venquil
