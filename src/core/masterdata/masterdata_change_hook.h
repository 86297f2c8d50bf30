#pragma once

// The hook that master-data commands and the back office call after a committed change of one entity type
// ("payment_method", "product", ...), so that the portal sync pushes that section. Each register database
// has a slot of its own: the composition root sets the hook of its database when a portal sync exists and
// clears only that one, so two registers in one process never push each other's changes. With no hook
// set for a database nothing happens.

#include <QString>

#include <functional>

namespace venquil {

class AppDatabase;

using MasterdataChangeHook = std::function<void(const QString& entityType)>;

// Safe from any thread; an empty function clears the database's hook. Returns after a call of the old hook
// in progress has ended.
void setMasterdataChangeHook(const AppDatabase& database, MasterdataChangeHook hook);
bool hasMasterdataChangeHook(const AppDatabase& database);

// Calls the database's hook when one is set; its errors are swallowed (a push never fails the change).
void notifyMasterdataChanged(const AppDatabase& database, const QString& entityType);

} // namespace venquil
