#pragma once

#include <QString>

namespace venquil {

namespace sql {
class Connection;
}

// Copies the connection's main file, with its write-ahead log checkpointed into it, next to itself as
// "<file name>.v<version>.bak", and removes older copies of that file. Returns the copy's path; throws
// when the copy cannot be made (the upgrade must not start without it).
QString backupBeforeUpgrade(sql::Connection& connection, int version);

// After an upgrade that replaced the PINs kept as typed by their hashes: the copy made before it takes the
// same hashes (users, master-data changelog, the main register's kept hashes), written with SQLite's secure
// delete so no typed PIN stays in the copy's free space. A copy that cannot be mended is removed (the upgrade
// itself succeeded); that is logged.
void forgetTypedPinsInCopy(sql::Connection& connection, const QString& copyPath);

} // namespace venquil
