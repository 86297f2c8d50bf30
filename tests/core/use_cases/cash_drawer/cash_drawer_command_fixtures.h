/*
 * Wires the drawer command executors to repositories and a fiscal journal on one AppDatabase, and
 * gives them counting id sources so that tests can compare ids literally. A builder turns a
 * command id, an amount and a minute offset into a command, CashDrawerCommands::run sends it
 * through the bus, and the readers at the end turn the resulting rows into text. The executors
 * share one id source, so the ids a test expects depend on the order in which it runs its
 * commands.
 */
#pragma once

// A register's cash drawer commands over one test database, run through the command bus as the cash
// management page runs them, with predictable ids, and reads of what they wrote.

#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/database/schema/audit_tables.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/schema/journal_tables.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/cash_drawer/cash_drawer_commands.h"
#include "core/use_cases/cash_drawer/cash_drawer_opener.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "support/command_fixtures.h"

#include <QDateTime>
#include <QString>

#include <string>
#include <vector>

namespace venquil::cash_command_testing {

inline const QString kTenant = QStringLiteral("tenant-1");
inline const QString kLocation = QStringLiteral("loc-1");
inline const QString kDevice = QStringLiteral("reg-1");
inline const QString kUser = QStringLiteral("user-7");

// Counts minutes from 09:00 UTC, so commandTime(5) is 09:05; the fixed UTC base keeps expected
// times independent of the machine's time zone.
inline QDateTime commandTime(int minute = 0) {
    return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(60 * minute);
}

inline CommandMetadata cashMetadata(const QString& commandId, int minute = 0) {
    return CommandMetadata{commandId, kDevice, commandTime(minute), kUser, false};
}

// Records the location of each kick instead of reaching hardware, so a test can check both how
// often and where a drawer was opened.
class FakeCashDrawerOpener final : public CashDrawerOpener {
public:
    void kickIfConfigured(const QString& locationId) override { kicks.push_back(locationId); }
    std::vector<QString> kicks;
};

// Ids: ledger rows "tx-n", audit events and drawer openings "id-n", fiscal entries and chain "fj-n".
struct CashDrawerCommands {
    // The opener goes to the no-sale executor alone and is a null pointer unless a test passes
    // one. The safe drop executor is built on the movement executor.
    explicit CashDrawerCommands(AppDatabase& database, CashDrawerOpener* opener = nullptr)
        : bus(database), ledger(database, {}, clock, ledgerIds), audit(database),
          fiscal(database, nullptr, fiscalIds), start(ledger, audit, fiscal, ids),
          noSale(audit, fiscal, opener, ids), movement(ledger, audit, fiscal, ids), safeDrop(movement) {}

    // The transaction lets a failing write undo the earlier ones, and required idempotency makes a
    // second run with the same command id fail.
    template <typename C, typename E> CommandResult<QString> run(const C& command, E& executor) {
        return bus.handler.run(command, executor, {.runInTransaction = true, .requireIdempotency = true});
    }
    // Overloads pair each command type with its executor; their two-argument call resolves to the
    // template above, so they do not call themselves.
    CommandResult<QString> run(const StartCashDrawerSessionCommand& c) { return run(c, start); }
    CommandResult<QString> run(const RecordCashDrawerOpenedWithoutSaleCommand& c) { return run(c, noSale); }
    CommandResult<QString> run(const RecordCashDrawerManualMovementCommand& c) { return run(c, movement); }
    CommandResult<QString> run(const SafeDropCommand& c) { return run(c, safeDrop); }

    testing::Bus bus;
    // Reaches only the ledger repository; audit events and fiscal entries are expected at the time
    // in the command's metadata.
    FixedClock clock{commandTime()};
    SequenceIdSource ledgerIds{QStringLiteral("tx")};
    SequenceIdSource fiscalIds{QStringLiteral("fj")};
    SequenceIdSource ids{QStringLiteral("id")};
    // Members are initialised in declaration order, whatever the constructor's list says, so the
    // repositories must stay below the clock and id sources and above the executors that take
    // them.
    CashDrawerLedgerRepository ledger;
    AuditRepository audit;
    FiscalJournalService fiscal;
    StartCashDrawerSessionCommandExecutor start;
    RecordCashDrawerOpenedWithoutSaleCommandExecutor noSale;
    RecordCashDrawerManualMovementCommandExecutor movement;
    SafeDropCommandExecutor safeDrop;
};

inline StartCashDrawerSessionCommand startCommand(const QString& commandId, qint64 openingFloatCents,
                                                  int minute = 0, bool enabled = true) {
    return {cashMetadata(commandId, minute), kTenant, kLocation, kDevice, openingFloatCents, enabled};
}

// The amount is given without a sign and the kind decides the direction: paidOut with 1200 is
// booked as -1200.
inline RecordCashDrawerManualMovementCommand
movementCommand(const QString& commandId, CashDrawerManualMovementKind kind, qint64 amountCents,
                std::optional<QString> note = std::nullopt, int minute = 0, bool enabled = true) {
    return {cashMetadata(commandId, minute),
            kTenant,
            kLocation,
            kDevice,
            kind,
            amountCents,
            enabled,
            std::move(note)};
}

// Takes a positive amount as well; 5000 ends up as a ledger delta of -5000.
inline SafeDropCommand safeDropCommand(const QString& commandId, qint64 amountCents, int minute = 0,
                                       bool enabled = true) {
    return {cashMetadata(commandId, minute), kTenant, kLocation, kDevice, amountCents, enabled};
}

inline RecordCashDrawerOpenedWithoutSaleCommand noSaleCommand(const QString& commandId, int minute = 0) {
    return {cashMetadata(commandId, minute), kTenant, kLocation, kDevice};
}

// "session type delta key note" per ledger row, in the order written.
inline std::vector<std::string> ledgerRows(AppDatabase& d) {
    std::vector<std::string> out;
    // Sorting by rowid gives insertion order, which the ids would not: as text, "tx-10" sorts
    // before "tx-2".
    for (const auto& row : schema::cashDrawerTransactionsTable().select(d.connection(), "ORDER BY rowid")) {
        out.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(row.sessionId, row.transactionType, QString::number(row.deltaCents),
                               row.idempotencyKey.value_or(QStringLiteral("-")),
                               row.note.value_or(QStringLiteral("-")))
                          .toStdString());
    }
    return out;
}

// Every row of the drawer, audit and fiscal tables: equal before and after means nothing was written.
inline QString cashTablesFingerprint(AppDatabase& d) {
    // Holds full row contents, so a changed row shows up as well as an added one. Writes to tables
    // other than these four go unnoticed.
    QString text;
    auto& c = d.connection();
    for (const auto& row : schema::cashDrawerSessionsTable().select(c, "ORDER BY rowid"))
        text += schema::cashDrawerSessionsTable().toText(row) + QLatin1Char('\n');
    for (const auto& row : schema::cashDrawerTransactionsTable().select(c, "ORDER BY rowid"))
        text += schema::cashDrawerTransactionsTable().toText(row) + QLatin1Char('\n');
    for (const auto& row : schema::auditEventsTable().select(c, "ORDER BY rowid"))
        text += schema::auditEventsTable().toText(row) + QLatin1Char('\n');
    for (const auto& row : schema::fiscalJournalEntriesTable().select(c, "ORDER BY rowid"))
        text += schema::fiscalJournalEntriesTable().toText(row) + QLatin1Char('\n');
    return text;
}

} // namespace venquil::cash_command_testing
