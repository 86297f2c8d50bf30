/*
 * Keeps the process's latest diagnostic lines in one mutex-guarded queue and can echo a line to
 * stderr and the data folder log. PilotDiag::log and PilotDiag::debug both go through record,
 * which stores the line and prints it only on request. Readers get a copy taken under the lock, so
 * they can walk it while other threads keep recording.
 */
#include "core/diagnostics/pilot_diag.h"

#include "core/diagnostics/data_folder_log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace venquil {

namespace {
// Lines come from the event loop and from the database worker, so the buffer is locked.
std::mutex bufferMutex;
// Never destroyed: a holder that goes at process exit, after the statics, still logs its last lines.
std::deque<PilotDiagEntry>& buffer() {
    static auto* entries = new std::deque<PilotDiagEntry>;
    return *entries;
}

void writeDebugLine(const QString& line) {
    const QByteArray utf8 = line.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
    appendToDataFolderLog(line);
}
} // namespace

Json PilotDiagEntry::toMap() const {
    Json map = Json::object();
    map["atUtc"] = atUtc.toUTC().toString(Qt::ISODateWithMs);
    map["channel"] = channel;
    map["message"] = message;
    return map;
}

QString PilotDiag::formatTimestamp(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("HH:mm:ss.zzz"));
}

void PilotDiag::record(const QString& channel, const QString& message, bool print) {
    // One clock reading serves both the stored entry and the printed line, so the two can be
    // matched.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        // The lock covers only the queue and is released before printing, so slow output does not
        // hold up other threads. Lines of two threads may therefore print in another order than
        // they are stored.
        std::lock_guard lock(bufferMutex);
        auto& entries = buffer();
        entries.push_back({now, channel, message});
        // With 200 entries held, the next one pushes out the oldest.
        while (entries.size() > kCapacity)
            entries.pop_front();
    }
    if (print)
        writeDebugLine(QStringLiteral("[4D-") + channel + QStringLiteral("] ") + formatTimestamp(now) +
                       QLatin1Char(' ') + message);
}

void PilotDiag::log(const QString& channel, const QString& message) {
    record(channel, message, true);
}

void PilotDiag::debug(const QString& message) {
    record(QStringLiteral("runtime"), message, false);
}

std::vector<PilotDiagEntry> PilotDiag::recent() {
    std::lock_guard lock(bufferMutex);
    return {buffer().begin(), buffer().end()};
}

std::size_t PilotDiag::length() {
    std::lock_guard lock(bufferMutex);
    return buffer().size();
}

void PilotDiag::clearForTests() {
    std::lock_guard lock(bufferMutex);
    buffer().clear();
}

void vlog(const QString& line) {
    writeDebugLine(line);
    // Goes through debug, not log, because the line is already printed above.
    PilotDiag::debug(line);
}

} // namespace venquil
