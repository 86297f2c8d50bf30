#pragma once

#include "core/runtime/owner_guard.h"
#include "services/settings/settings_ports.h"

namespace venquil {

// The role store as the settings providers read it: the local role resolver, run on the database worker.
class LocalRolePermissionSource final : public RolePermissionSource {
public:
    explicit LocalRolePermissionSource(AppDatabase& database) : _database(database) {}

    QCoro::Task<PermissionSettings> resolveSettings(VenquilUserContext context) override;
    QCoro::Task<std::optional<QString>> rolNaam(QString roleKey) override;

private:
    AppDatabase& _database;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
