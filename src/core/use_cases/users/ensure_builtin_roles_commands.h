#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <set>

namespace venquil {

class AppDatabase;

struct EnsureBuiltinRolesCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
};

struct EnsurePosOperatorsCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    // Only "Manager": a register registered without a portal starts with its manager alone.
    bool managerOnly = false;
};

// Makes sure "manager" and "cashier" exist and hold at least their built-in codes, and once per device
// gives "refunds.all" to every role that lacks it. Run directly at every start of the sales session,
// outside the bus: each write commits by itself, and the result is the number of roles written. It never
// fails: an error is logged and reported as success with 0.
class EnsureBuiltinRolesCommandExecutor final
    : public RuntimeCommandExecutor<EnsureBuiltinRolesCommand, qint64> {
public:
    static constexpr const char* kRefundGrantKey = "retourrecht_toegekend_v1";

    explicit EnsureBuiltinRolesCommandExecutor(AppDatabase& database,
                                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<qint64> execute(const EnsureBuiltinRolesCommand& command) override;

    // The texts of a JSON array (other elements dropped); empty for anything else. Never throws.
    static std::set<QString> parseCodes(const QString& json);

private:
    qint64 executeImpl(const EnsureBuiltinRolesCommand& command);
    qint64 kenRetourrechtEenmaligToe(const EnsureBuiltinRolesCommand& command);

    AppDatabase& _database;
    IdSource& _ids;
};

// Creates the default operators "Manager" and "Kassier" (or "Manager" alone), without PIN, when no user is
// active anywhere. Succeeds with the number of operators when it ran (rows that collide on id or login code
// are skipped) and 0 when skipped. Errors are not caught: through the bus they roll the operators and their
// audit event back together.
class EnsurePosOperatorsCommandExecutor final
    : public RuntimeCommandExecutor<EnsurePosOperatorsCommand, qint64> {
public:
    explicit EnsurePosOperatorsCommandExecutor(AppDatabase& database,
                                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<qint64> execute(const EnsurePosOperatorsCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
