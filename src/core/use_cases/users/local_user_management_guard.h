#pragma once

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"

#include <functional>
#include <optional>

namespace venquil {

class AppDatabase;
namespace schema {
struct LocalUser;
} // namespace schema

// Who may create and change users and roles: the system owner, or an active local user whose role
// grants canManageUsers. Checked by every user and role command, whatever the screen already checked.
class LocalUserManagementGuard {
public:
    static constexpr const char* kDeniedMessage = "Je hebt geen recht om gebruikers en rollen te beheren.";
    static constexpr const char* kLastUserManagerMessage =
        "Er moet minstens één actieve gebruiker overblijven die gebruikers mag beheren.";

    // The seller check first, then the permission check; `codeFamily` is "local_user" or "local_role" and
    // gives the refusal code "<family>.permission_denied". Nothing is written.
    static std::optional<CommandError> check(AppDatabase& database, const CommandMetadata& metadata,
                                             const QString& codeFamily);

    // Whether this user is active and their role grants canManageUsers.
    static bool mayManageUsers(AppDatabase& database, const schema::LocalUser& user);

    // Runs `write` (the change of a user or role) in a savepoint of its own. When a business (tenant) had an
    // active user who may manage users before and has none after, the write is undone and the refusal
    // "<family>.last_user_manager" is returned, so nobody is locked out of the users page.
    static std::optional<CommandError> writeKeepingAUserManager(AppDatabase& database,
                                                                const QString& codeFamily,
                                                                const std::function<void()>& write);
};

} // namespace venquil
