#pragma once

// Settling a table (afrekenen): the whole table, or one of its bills, becomes one sale. The orders of the
// chosen bills are checked, the lines of every non-empty order are copied onto the first of them, their
// open payments follow, and that order is finalized inside the same command; empty orders are cancelled
// and the table is freed or keeps its other bills. All or nothing: a refusal after the first write, a
// failed finalization included, leaves the table, its orders, lines and payments as they were.

#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/tables/table_command_records.h"

#include <QString>

namespace venquil {

class AppDatabase;
class FiscalJournalService;
class HubReceiptSequenceSource;
class HubResourceLockGate;
class PrintRequestPublisher;
class SatelliteWithHubSource;
class VoorraadBoeking;

// The settlement settings the sales session resolves for every finalization.
struct CloseTableSettlementSettings {
    bool tipAllowed = false;
    bool cashbackAllowed = false;
    bool recordCashMovements = false; // cash management is on
};

// The message of "table.close_invalid_order_state" and "table.close_inconsistent_state".
QString closeTableUnexpectedStateMessage(const QString& detail);

// The label printed for the settled bill: the table's name, or name + "-" + bill when one bill of several
// is settled.
QString closeTableLabel(const QString& tableName, std::optional<qint64> billNumber, qsizetype selectedCount,
                        qsizetype activeCount);

// Success with the sale id. The close publishes nothing after its commit: the receipt and order-number
// documents the finalization stored stay pending for the print pipeline and the session.
class CloseTableCommandExecutor final : public RuntimeCommandExecutor<CloseTableCommand, QString> {
public:
    // Every reference must outlive the executor; `lockGate` may be null. `documentsFolder` holds the
    // receipt logos.
    CloseTableCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                              VoorraadBoeking& voorraadBoeking, PrintRequestPublisher& printPublisher,
                              SatelliteWithHubSource& isSatelliteWithHub,
                              HubReceiptSequenceSource& hubReceiptSequence, HubResourceLockGate* lockGate,
                              CloseTableSettlementSettings settlement = {}, QString documentsFolder = {},
                              IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const CloseTableCommand& command) override;

private:
    AppDatabase& _database;
    FiscalJournalService& _fiscalJournal;
    VoorraadBoeking& _voorraadBoeking;
    PrintRequestPublisher& _printPublisher;
    SatelliteWithHubSource& _isSatelliteWithHub;
    HubReceiptSequenceSource& _hubReceiptSequence;
    HubResourceLockGate* _lockGate;
    CloseTableSettlementSettings _settlement;
    QString _documentsFolder;
    IdSource& _ids;

    TableRepository _tables;
    OrderFoundationRepository _orders;
    OrderLineRepository _lines;
    OpenTableStateRepository _states;
    OrderLockRepository _locks;
    PaymentAttemptRepository _attempts;
    SalesRepository _sales;
    AuditRepository _audit;
};

} // namespace venquil
