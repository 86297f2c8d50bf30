#pragma once

// The kitchen display's own log and its capture folder: the log keeps at most 200 lines (trimmed to the
// newest 100), each the local time of day and the text; the folder keeps the newest 100 captured
// payloads.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

namespace venquil {

class KdsLogBuffer {
public:
    static constexpr qsizetype kMaxLines = 200;
    static constexpr qsizetype kKeptLines = 100;

    // Adds "hh:mm:ss <text>" and returns that line.
    QString append(const QString& text, const QTime& localTime);
    const QStringList& lines() const { return _lines; }

private:
    QStringList _lines;
};

inline constexpr int kKdsCapturesKept = 100;

// Writes the bytes to "<kind>_<milliseconds>.bin" in the folder (created when missing; a name already
// taken gets a counter), then deletes every plain file after the newest 100. Returns the file's path.
// Throws std::runtime_error when the folder or the file cannot be written.
QString saveKdsCapture(const QString& folder, const QByteArray& bytes, const QString& kind, qint64 nowMs);

} // namespace venquil
