#pragma once

// The process-wide hook that master-data commands and the back office call after a committed change of one
// entity type ("payment_method", "product", ...), so that the portal sync pushes that section. The
// composition root sets it when a portal sync exists and clears it otherwise; with no hook set nothing
// happens.

#include <QString>

#include <functional>

namespace venquil {

using MasterdataChangeHook = std::function<void(const QString& entityType)>;

// Safe from any thread; an empty function clears the hook. Returns after a call of the old hook in progress
// has ended.
void setMasterdataChangeHook(MasterdataChangeHook hook);
bool hasMasterdataChangeHook();

// Calls the hook when one is set; its errors are swallowed (a push never fails the change).
void notifyMasterdataChanged(const QString& entityType);

} // namespace venquil
