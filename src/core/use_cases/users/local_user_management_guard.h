#pragma once

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"

#include <optional>

namespace venquil {

class AppDatabase;

// Who may create and change users and roles: the system owner, or an active local user whose role
// grants canManageUsers. Checked by every user and role command, whatever the screen already checked.
class LocalUserManagementGuard {
public:
    static constexpr const char* kDeniedMessage = "Je hebt geen recht om gebruikers en rollen te beheren.";

    // The seller check first, then the permission check; `codeFamily` is "local_user" or "local_role" and
    // gives the refusal code "<family>.permission_denied". Nothing is written.
    static std::optional<CommandError> check(AppDatabase& database, const CommandMetadata& metadata,
                                             const QString& codeFamily);
};

} // namespace venquil
