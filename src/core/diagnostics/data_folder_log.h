#pragma once

// The register's log in its data folder ("venquil.log" beside the register database): every line the program
// writes to its debug output goes there as well, after its UTC time. The file stays bounded: when a line
// would take it past its size, it becomes "venquil.log.1" (the one before goes) and a new file starts.

#include <QString>

namespace venquil {

inline constexpr const char* kDataFolderLogName = "venquil.log";
inline constexpr qint64 kDataFolderLogMaxBytes = 8 * 1024 * 1024;

// Opens the log in `folder` (appending); false when it cannot be opened, and the lines then go to the debug
// output only. A later call moves the log to the other folder.
bool openDataFolderLog(const QString& folder, qint64 maxBytes = kDataFolderLogMaxBytes);
// Ends the writing to the file (the debug output goes on).
void closeDataFolderLog();
// The open log's path; empty when none is open.
QString dataFolderLogPath();
// Appends "<UTC time> <line>" when a log is open; from any thread.
void appendToDataFolderLog(const QString& line);

} // namespace venquil
