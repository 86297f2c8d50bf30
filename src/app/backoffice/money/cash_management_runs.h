#pragma once

// The cash management page's reads and writes over the register's dependency holder: the drawer snapshot
// of the location and the four drawer commands, each on the database worker through the command bus (one
// transaction, idempotent), stamped with the signed-in user as actor.

#include "core/commands/command_result.h"
#include "core/domain/money/cash_drawer_ledger_models.h"
#include "core/domain/money/cash_drawer_management_view.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace venquil {

struct PosShellDependencies;

// Who books: the signed-in user's id (none when nobody is) and owner flag.
struct CashActor {
    std::optional<QString> userId;
    bool isSystemOwner = false;
};

// The dependency holder must outlive the tasks.
QCoro::Task<CashDrawerManagementSnapshot> loadCashManagementSnapshot(PosShellDependencies& dependencies);
QCoro::Task<CommandResult<QString>> runStartCashDrawerSession(PosShellDependencies& dependencies,
                                                              CashActor actor, qint64 openingFloatCents,
                                                              bool cashManagementEnabled);
QCoro::Task<CommandResult<QString>>
runCashDrawerManualMovement(PosShellDependencies& dependencies, CashActor actor,
                            CashDrawerManualMovementKind kind, qint64 amountCents,
                            std::optional<QString> note, bool cashManagementEnabled);
QCoro::Task<CommandResult<QString>> runSafeDrop(PosShellDependencies& dependencies, CashActor actor,
                                                qint64 amountCents, bool cashManagementEnabled);

} // namespace venquil
