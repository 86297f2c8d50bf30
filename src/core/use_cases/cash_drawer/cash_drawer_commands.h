#pragma once

// The commands with which staff act on the cash drawer directly: start a cash period with its opening
// float, record that the drawer was opened without a sale, book a manual movement (cash in, cash out,
// electronic money received outside a sale) and move cash to the safe. Each runs through the command
// bus in one transaction and leaves an audit event and a fiscal journal entry; the acting user of the
// metadata is recorded on both (the ledger rows have no user column). Refusals are returned before
// anything is written.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/money/cash_drawer_ledger_models.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <optional>

namespace venquil {

class AuditRepository;
class CashDrawerLedgerRepository;
class CashDrawerOpener;
class FiscalJournalService;

struct StartCashDrawerSessionCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QString deviceId;
    qint64 openingFloatCents = 0;
    bool cashDrawerManagementEnabled = false; // the cash management switch as the screen read it
};

struct RecordCashDrawerOpenedWithoutSaleCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QString deviceId;
};

struct RecordCashDrawerManualMovementCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QString deviceId;
    CashDrawerManualMovementKind kind = CashDrawerManualMovementKind::paidIn;
    qint64 amountCents = 0; // positive; the kind decides the sign of the booking
    bool cashDrawerManagementEnabled = false;
    std::optional<QString> note;
};

struct SafeDropCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QString deviceId;
    qint64 amountCents = 0;
    bool cashDrawerManagementEnabled = false;
};

// The ledger transaction type of a manual movement kind ("paid_in", "paid_out", "safe_drop",
// "electronic_received_in") and the signed delta of an amount of that kind.
QString cashDrawerTransactionTypeFor(CashDrawerManualMovementKind kind);
qint64 cashDrawerSignedDelta(CashDrawerManualMovementKind kind, qint64 amountCents);

// Succeeds with the id of the open cash period.
class StartCashDrawerSessionCommandExecutor final
    : public RuntimeCommandExecutor<StartCashDrawerSessionCommand, QString> {
public:
    StartCashDrawerSessionCommandExecutor(CashDrawerLedgerRepository& ledger, AuditRepository& audit,
                                          FiscalJournalService& fiscalJournal,
                                          IdSource& ids = UuidIdSource::instance())
        : _ledger(ledger), _audit(audit), _fiscalJournal(fiscalJournal), _ids(ids) {}
    CommandResult<QString> execute(const StartCashDrawerSessionCommand& command) override;

private:
    CashDrawerLedgerRepository& _ledger;
    AuditRepository& _audit;
    FiscalJournalService& _fiscalJournal;
    IdSource& _ids;
};

// Succeeds with the new id of this drawer opening; books no money. With an opener, the drawer is kicked
// open after the commit.
class RecordCashDrawerOpenedWithoutSaleCommandExecutor final
    : public RuntimeCommandExecutor<RecordCashDrawerOpenedWithoutSaleCommand, QString>,
      public RuntimeCommandPostCommitHook<RecordCashDrawerOpenedWithoutSaleCommand, QString> {
public:
    RecordCashDrawerOpenedWithoutSaleCommandExecutor(AuditRepository& audit,
                                                     FiscalJournalService& fiscalJournal,
                                                     CashDrawerOpener* opener = nullptr,
                                                     IdSource& ids = UuidIdSource::instance())
        : _audit(audit), _fiscalJournal(fiscalJournal), _opener(opener), _ids(ids) {}
    CommandResult<QString> execute(const RecordCashDrawerOpenedWithoutSaleCommand& command) override;
    void onCommitted(const RecordCashDrawerOpenedWithoutSaleCommand& command,
                     const CommandResult<QString>& result) override;

private:
    AuditRepository& _audit;
    FiscalJournalService& _fiscalJournal;
    CashDrawerOpener* _opener;
    IdSource& _ids;
};

// Succeeds with the movement's idempotency key: command id + ":" + the kind's name.
class RecordCashDrawerManualMovementCommandExecutor final
    : public RuntimeCommandExecutor<RecordCashDrawerManualMovementCommand, QString> {
public:
    RecordCashDrawerManualMovementCommandExecutor(CashDrawerLedgerRepository& ledger, AuditRepository& audit,
                                                  FiscalJournalService& fiscalJournal,
                                                  IdSource& ids = UuidIdSource::instance())
        : _ledger(ledger), _audit(audit), _fiscalJournal(fiscalJournal), _ids(ids) {}
    CommandResult<QString> execute(const RecordCashDrawerManualMovementCommand& command) override;

private:
    CashDrawerLedgerRepository& _ledger;
    AuditRepository& _audit;
    FiscalJournalService& _fiscalJournal;
    IdSource& _ids;
};

// A manual movement of kind safeDrop without a note.
class SafeDropCommandExecutor final : public RuntimeCommandExecutor<SafeDropCommand, QString> {
public:
    explicit SafeDropCommandExecutor(RecordCashDrawerManualMovementCommandExecutor& movements)
        : _movements(movements) {}
    CommandResult<QString> execute(const SafeDropCommand& command) override;

private:
    RecordCashDrawerManualMovementCommandExecutor& _movements;
};

} // namespace venquil
