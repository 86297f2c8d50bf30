#pragma once

// The table commands that end or pause work on a table without a sale: putting a table aside (Bewaren:
// the bills stay, this register gives up its edit lock and its main-register claims), cancelling an empty
// bill together with the other empty orders of the same bill number, and releasing a table that holds no
// articles. Cancelling and releasing write off completed cash and account payments that have no sale;
// any other live payment without a sale blocks a cancel and is only reported by a release.

#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/tables/table_command_records.h"
#include "core/use_cases/sales/tables/table_command_support.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace venquil {

class AppDatabase;
class FiscalJournalService;
class HubResourceLockGate;
class VoorraadBoeking;

struct ReleaseEmptyTableCommand {
    CommandMetadata metadata;
    QString tableId;
    QString reden; // the operator's reason, kept in the audit trail
    TableOrderOperationContext coordination;
};

// The payments without a sale found on empty bills.
struct LegeBonBetalingen {
    std::vector<PaymentAttemptEntry> vervallen;  // completed cash or account payments: they lapse
    std::vector<PaymentAttemptEntry> blokkerend; // every other attempt that is not failed or cancelled

    qint64 vervallenCents() const;
    qint64 blokkerendCents() const;
    // "vervallenBetalingen" and "openstaandeBetalingen", each only when it has entries.
    Json auditSamenvatting() const;
};

// The attempts of the orders, in order of the ids and then of the attempts; attempts with a sale and
// failed or cancelled ones are left out.
LegeBonBetalingen beoordeelLegeBonBetalingen(PaymentAttemptRepository& attempts, const QStringList& orderIds);

// Rewrites every lapsing attempt as cancelled with failure reason "vervallen_lege_bon".
void laatVervallen(PaymentAttemptRepository& attempts, const LegeBonBetalingen& betalingen,
                   const QDateTime& at);

// An amount for operator messages: "€ 12,34", "€ 0,05", "- € 2,50".
QString euroTekst(qint64 cents);

// Success with the order id. Nothing changes in the table's orders or state.
class SuspendTableOrderCommandExecutor final
    : public RuntimeCommandExecutor<SuspendTableOrderCommand, QString> {
public:
    SuspendTableOrderCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                     HubResourceLockGate* lockGate, VoorraadBoeking& voorraadBoeking,
                                     IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const SuspendTableOrderCommand& command) override;

private:
    FiscalJournalService& _fiscalJournal;
    HubResourceLockGate* _lockGate;
    VoorraadBoeking& _voorraadBoeking;
    IdSource& _ids;
    OrderFoundationRepository _orders;
    OpenTableStateRepository _states;
    OrderLockRepository _locks;
    AuditRepository _audit;
};

// Success with the order id. The requested order and its empty companions of the same bill become
// "cancelled" and leave the table; the table is free when no order remains.
class CancelTableOrderCommandExecutor final
    : public RuntimeCommandExecutor<CancelTableOrderCommand, QString> {
public:
    CancelTableOrderCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                    HubResourceLockGate* lockGate, VoorraadBoeking& voorraadBoeking,
                                    IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const CancelTableOrderCommand& command) override;

    // The cancelled orders of the last successful run, the requested one first.
    const QStringList& cancelledOrderIds() const { return _cancelledOrderIds; }

private:
    FiscalJournalService& _fiscalJournal;
    HubResourceLockGate* _lockGate;
    VoorraadBoeking& _voorraadBoeking;
    IdSource& _ids;
    OrderFoundationRepository _orders;
    OrderLineRepository _lines;
    OpenTableStateRepository _states;
    OrderLockRepository _locks;
    AuditRepository _audit;
    PaymentAttemptRepository _attempts;
    QStringList _cancelledOrderIds;
};

// Success with the table id: every open, empty order of the table is cancelled and its state deleted.
//
// A support tool: it needs no signed-in seller and overrides the edit locks of every register on the
// orders it cancels. The caller must offer it only among the support tools of the side drawer and gate
// access there; it is never run from the ordinary sales flow.
class ReleaseEmptyTableCommandExecutor final
    : public RuntimeCommandExecutor<ReleaseEmptyTableCommand, QString> {
public:
    ReleaseEmptyTableCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                     HubResourceLockGate* lockGate, IdSource& ids = UuidIdSource::instance());

    CommandResult<QString> execute(const ReleaseEmptyTableCommand& command) override;

    // Of the last successful run: the table's active order ids as they stood, the lapsed and the still
    // blocking amounts.
    const QStringList& activeOrderIds() const { return _activeOrderIds; }
    qint64 vervallenCents() const { return _vervallenCents; }
    qint64 blokkerendCents() const { return _blokkerendCents; }

private:
    FiscalJournalService& _fiscalJournal;
    HubResourceLockGate* _lockGate;
    IdSource& _ids;
    OrderFoundationRepository _orders;
    OrderLineRepository _lines;
    OpenTableStateRepository _states;
    OrderLockRepository _locks;
    AuditRepository _audit;
    PaymentAttemptRepository _attempts;
    QStringList _activeOrderIds;
    qint64 _vervallenCents = 0;
    qint64 _blokkerendCents = 0;
};

} // namespace venquil
