#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/database/schema/users_tables.h"
#include "core/runtime/id_source.h"

#include <optional>

namespace venquil {

class AppDatabase;

// The active non-cashier user of the tenant without a PIN (blank counts as none) who should set the
// first PIN: "user-manager" when it qualifies, otherwise the one with the lowest display name.
std::optional<schema::LocalUser> zoekManagerZonderPincode(AppDatabase& database, const QString& tenantId);

struct StelEerstePincodeInCommand {
    CommandMetadata metadata;
    QString userId;
    QString pin; // as typed
};

// Sets the first PIN (4 to 8 ASCII digits, unique in the tenant) of a manager who has none. Runs before
// anybody signs in, so it has no seller check; it only ever fills an empty PIN.
class StelEerstePincodeInCommandExecutor final
    : public RuntimeCommandExecutor<StelEerstePincodeInCommand, Nothing> {
public:
    static constexpr int kMinLength = 4;
    static constexpr int kMaxLength = 8;

    explicit StelEerstePincodeInCommandExecutor(AppDatabase& database,
                                                IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<Nothing> execute(const StelEerstePincodeInCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
