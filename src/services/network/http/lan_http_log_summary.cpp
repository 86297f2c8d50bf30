/*
 * Writes the first line of each kind at once, counts its repeats during the window, and reports
 * that count when a later `write` or `flush` finds the window over. No timer runs here, so without
 * such a call a count stays unreported.
 */
#include "services/network/http/lan_http_log_summary.h"

#include <QStringList>

#include <utility>

namespace venquil {

LanHttpLogSummary::LanHttpLogSummary(Sink sink, std::chrono::milliseconds window)
    : _sink(std::move(sink)), _windowMs(window.count()) {}

QString LanHttpLogSummary::repeatedLine(const QString& kind, qint64 count) {
    return QStringLiteral("%1 (nog %2 keer binnen een minuut)").arg(kind).arg(count);
}

// The caller holds `_mutex`. A window begun at 10000 ms with a length of 60000 is over at 70000
// exactly. A kind without repeats is dropped without a line.
QStringList LanHttpLogSummary::takeEnded(qint64 nowMs, bool all) {
    QStringList lines;
    for (auto it = _seen.begin(); it != _seen.end();) {
        if (!all && nowMs - it->second.sinceMs < _windowMs) {
            ++it;
            continue;
        }
        if (it->second.repeats > 0)
            lines.append(repeatedLine(it->first, it->second.repeats));
        it = _seen.erase(it);
    }
    return lines;
}

void LanHttpLogSummary::write(const QString& kind, const QString& line, qint64 nowMs) {
    QStringList lines;
    {
        std::lock_guard lock(_mutex);
        // Done before the lookup, so a kind whose window just ended gives its count first and then
        // this line whole.
        lines = takeEnded(nowMs, false);
        auto [seen, first] = _seen.try_emplace(kind, Seen{nowMs, 0});
        if (first)
            lines.append(line);
        else
            ++seen->second.repeats;
    }
    if (_sink)
        for (const QString& text : lines)
            _sink(text);
}

void LanHttpLogSummary::flush(qint64 nowMs, bool all, const Sink& to) {
    QStringList lines;
    {
        std::lock_guard lock(_mutex);
        lines = takeEnded(nowMs, all);
    }
    const Sink& sink = to ? to : _sink;
    if (sink)
        for (const QString& text : lines)
            sink(text);
}

} // namespace venquil
