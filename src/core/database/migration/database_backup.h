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

} // namespace venquil
