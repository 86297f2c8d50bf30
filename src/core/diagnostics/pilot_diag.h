#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

#include "core/json/qt_json.h"

namespace venquil {

struct PilotDiagEntry {
    QDateTime atUtc;
    QString channel; // "net", "join", "runtime"
    QString message;

    bool operator==(const PilotDiagEntry&) const = default;
    // {"atUtc": ISO 8601 UTC text, "channel": …, "message": …}
    Json toMap() const;
};

// The last 200 diagnostic lines of the process, oldest first, for the support page's export.
class PilotDiag {
public:
    static constexpr std::size_t kCapacity = 200;

    // Records a line and prints "[4D-<channel>] hh:mm:ss.mmm <message>" to the debug output.
    static void log(const QString& channel, const QString& message);
    // Records a line in channel "runtime" without printing it.
    static void debug(const QString& message);
    static std::vector<PilotDiagEntry> recent();
    static std::size_t length();
    static void clearForTests();

    // "14:03:07.045" of the UTC time.
    static QString formatTimestamp(const QDateTime& time);

private:
    static void record(const QString& channel, const QString& message, bool print);
};

// One debug line that starts with a bracketed tag ("[schema] aangevuld: …"): written to stderr and
// kept in the diagnostics buffer.
void vlog(const QString& line);

} // namespace venquil
