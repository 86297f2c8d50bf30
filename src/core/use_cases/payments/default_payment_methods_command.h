#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QString>

namespace venquil {

class AppDatabase;

// Makes sure the master-data authority can always take cash and card payments.
struct EnsureDefaultPaymentMethodsCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
};

// Creates the built-in methods "cash" ("Contant") and "card" ("Pin") when no method with that id exists,
// whatever the state of an existing one. Succeeds with the number created (0, 1 or 2); an audit event is
// written only when something was created.
class EnsureDefaultPaymentMethodsCommandExecutor final
    : public RuntimeCommandExecutor<EnsureDefaultPaymentMethodsCommand, int> {
public:
    explicit EnsureDefaultPaymentMethodsCommandExecutor(AppDatabase& database,
                                                        IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<int> execute(const EnsureDefaultPaymentMethodsCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
