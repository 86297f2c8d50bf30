#pragma once

// The table commands that put orders on tables: opening a free table with its first bill, adding a further
// empty bill to an occupied table, booking an open direct order onto a table, and moving one order of a
// table to another table. Each runs through the command bus in one transaction and makes its rule checks
// before its first write (opening draws its main-register claim and order number before the order tickets,
// which may still refuse it). Open, add-bill and assign store the booking's order tickets inside the
// transaction and publish them after the commit; an executor serves one command at a time.

#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/tables/table_command_records.h"
#include "core/use_cases/sales/tables/table_command_support.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

class AppDatabase;
class FiscalJournalService;
class HubResourceLockGate;
class OrderTicketService;
class PrintRequestPublisher;
class VoorraadBoeking;

struct AddOrderToTableCommand {
    CommandMetadata metadata;
    QString tableId;
    QString lockDeviceId; // owner of the new bill's edit lock
    QString lockUserId;
    QString deviceLabel;
    QString cashierDisplayName;
    bool nieuweRekening = true;
};

struct AssignToTableCommand {
    CommandMetadata metadata;
    QString orderId;
    QString tableId;
    bool nieuw = false;        // a new bill on an occupied table, else the bill `bij`
    std::optional<qint64> bij; // the bill to join (1 when absent)
    QString deviceLabel;
    QString cashierDisplayName;
    std::optional<QString> pagerNumber;
};

struct TransferTableCommand {
    CommandMetadata metadata;
    QString fromTableId;
    QString toTableId;
    QString orderId;
    bool nieuw = false;
    std::optional<qint64> bij;
};

// Success with the new order's id; the table becomes occupied with bill 1, locked for this device and
// user. In hub-validated coordination the table is claimed at the main register first.
class OpenTableCommandExecutor final : public RuntimeCommandExecutor<OpenTableCommand, QString>,
                                       public RuntimeCommandPostCommitHook<OpenTableCommand, QString> {
public:
    OpenTableCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                             HubResourceLockGate* lockGate, TableOrderNumberSources orderNumbers,
                             TableTicketSettings tickets = {}, IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const OpenTableCommand& command) override;
    void onCommitted(const OpenTableCommand& command, const CommandResult<QString>& result) override;

    const QStringList& pendingTicketDocumentIds() const { return _ticketDocumentIds; }

private:
    AppDatabase& _database;
    FiscalJournalService& _fiscalJournal;
    HubResourceLockGate* _lockGate;
    TableOrderNumberSources _orderNumbers;
    TableTicketSettings _tickets;
    IdSource& _ids;
    TableRepository _tables;
    OrderFoundationRepository _orders;
    OpenTableStateRepository _states;
    OrderLockRepository _locks;
    AuditRepository _audit;
    QStringList _ticketDocumentIds;
};

// Success with the new order's id: an empty, locked bill numbered one above the table's highest bill.
class AddOrderToTableCommandExecutor final
    : public RuntimeCommandExecutor<AddOrderToTableCommand, QString>,
      public RuntimeCommandPostCommitHook<AddOrderToTableCommand, QString> {
public:
    AddOrderToTableCommandExecutor(AppDatabase& database, TableTicketSettings tickets = {},
                                   IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const AddOrderToTableCommand& command) override;
    void onCommitted(const AddOrderToTableCommand& command, const CommandResult<QString>& result) override;

    const QStringList& pendingTicketDocumentIds() const { return _ticketDocumentIds; }

private:
    AppDatabase& _database;
    TableTicketSettings _tickets;
    IdSource& _ids;
    TableRepository _tables;
    OrderFoundationRepository _orders;
    OpenTableStateRepository _states;
    OrderLockRepository _locks;
    AuditRepository _audit;
    QStringList _ticketDocumentIds;
};

// Success with the table id: the open order becomes a table order on the table's list. A routing refusal
// of its order tickets does not fail it; it then publishes nothing.
class AssignToTableCommandExecutor final
    : public RuntimeCommandExecutor<AssignToTableCommand, QString>,
      public RuntimeCommandPostCommitHook<AssignToTableCommand, QString> {
public:
    AssignToTableCommandExecutor(AppDatabase& database, VoorraadBoeking& voorraadBoeking,
                                 OrderTicketService& ticketService, OrderTicketPrintPolicy policy,
                                 PrintRequestPublisher& publisher, TableOrderNumberSources orderNumbers,
                                 IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const AssignToTableCommand& command) override;
    void onCommitted(const AssignToTableCommand& command, const CommandResult<QString>& result) override;

    const QStringList& pendingTicketDocumentIds() const { return _ticketDocumentIds; }

private:
    // The booking's tickets when the policy prints them (a routing refusal stores none).
    void storeBookingTickets(const AssignToTableCommand& command, const OrderFoundationEntry& order,
                             std::optional<qint64> orderNumber, const QString& tableName,
                             std::optional<QSet<QString>> lineIds);

    AppDatabase& _database;
    VoorraadBoeking& _voorraadBoeking;
    OrderTicketService& _ticketService;
    OrderTicketPrintPolicy _policy;
    PrintRequestPublisher& _publisher;
    TableOrderNumberSources _orderNumbers;
    IdSource& _ids;
    TableRepository _tables;
    OrderFoundationRepository _orders;
    OpenTableStateRepository _states;
    AuditRepository _audit;
    QStringList _ticketDocumentIds;
};

// Success with the target table's id: the order leaves the source table's list (freeing it when it was the
// last) and joins the target's. Takes no locks or claims; the caller holds the target's claim.
class TransferTableCommandExecutor final : public RuntimeCommandExecutor<TransferTableCommand, QString> {
public:
    TransferTableCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                 IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const TransferTableCommand& command) override;

private:
    FiscalJournalService& _fiscalJournal;
    IdSource& _ids;
    TableRepository _tables;
    OrderFoundationRepository _orders;
    OpenTableStateRepository _states;
    AuditRepository _audit;
};

} // namespace venquil
