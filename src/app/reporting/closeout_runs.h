#pragma once

// What the closeout page runs and reads besides the headless Z: the X report of the open period, the
// reprint of a stored print document, the two print journal lists, the newest Z and the expected cash.
// Each runs its database work as one job of the register database.

#include "core/commands/command_result.h"
#include "core/use_cases/reporting/report_print_journal.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

struct PosShellDependencies;

// The X report of the open period up to `now`, through the command bus in one transaction; its print
// request goes out after the commit. Value: the report id.
QCoro::Task<CommandResult<QString>> runXReportNow(PosShellDependencies& dependencies, QDateTime now,
                                                  bool cashDrawerManagementEnabled);

// Puts the stored document back in the queue (no journal copy) and publishes its print request after the
// commit. Value: the document id; failures as the executor gives them.
QCoro::Task<CommandResult<QString>> runThermalReportReprint(PosShellDependencies& dependencies,
                                                            QString documentId);

// The report prints of this device (newest 200, newest first), or with `failedOnly` the failed prints of
// every kind (newest 200).
QCoro::Task<std::vector<ReportingThermalPrintJournalRow>>
loadReportingPrintJournal(PosShellDependencies& dependencies, bool failedOnly);

// The creation time of the newest Z of the device's tenant and location, none before the first Z.
QCoro::Task<std::optional<QDateTime>> loadLastZClose(PosShellDependencies& dependencies);

// The cash the drawer ledger expects in the drawer now, in cents.
QCoro::Task<qint64> loadExpectedDrawerCash(PosShellDependencies& dependencies);

} // namespace venquil
