#pragma once

// Repeated log lines summed up. A line comes with its kind (its text without what changes from one to the
// next: times, addresses, ids); the first line of a kind in a minute is written whole, the others of that
// minute are only counted, and once the minute is over one line says how many more there were:
// "<kind> (nog N keer binnen een minuut)". A kind seen again after that is written whole again.

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>

namespace venquil {

class LanHttpLogSummary {
public:
    using Sink = std::function<void(const QString&)>;

    explicit LanHttpLogSummary(Sink sink, std::chrono::milliseconds window = std::chrono::minutes(1));

    // From any thread; `nowMs` on a steady clock. The sink is called outside the lock.
    void write(const QString& kind, const QString& line, qint64 nowMs);
    // Tells the counts of the kinds whose minute is over at `nowMs`, or of every kind with `all`; to `to`
    // instead of the sink when given.
    void flush(qint64 nowMs, bool all = false, const Sink& to = {});

    // "<kind> (nog N keer binnen een minuut)".
    static QString repeatedLine(const QString& kind, qint64 count);

private:
    struct Seen {
        qint64 sinceMs = 0;
        qint64 repeats = 0;
    };
    // Takes out the kinds whose window ended (all with `all`); the lines to write for them.
    QStringList takeEnded(qint64 nowMs, bool all);

    Sink _sink;
    const qint64 _windowMs;
    std::mutex _mutex;
    std::map<QString, Seen> _seen;
};

} // namespace venquil
