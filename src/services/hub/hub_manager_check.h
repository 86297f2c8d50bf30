#pragma once

// Whether a user of the register that runs the hub may act as a manager.

#include <QString>

namespace venquil {

class AppDatabase;

// True for an active user of the register database who is an administrator or whose role holds the
// permission. Blocks until the register database answered, at most a few seconds: call it off the event
// loop (the hub store's worker). A database error or no answer in time counts as no.
bool hubUserHoldsPermission(AppDatabase& registerDatabase, const QString& userId, const QString& permission);

} // namespace venquil
