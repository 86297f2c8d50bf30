#pragma once

#include <QDateTime>

#include <atomic>
#include <mutex>

namespace venquil {

// Where commands and services read the current time; tests inject a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime nowUtc() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
    static SystemClock& instance() {
        static SystemClock clock;
        return clock;
    }
};

// A clock that stands still until told otherwise.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now) : _now(now.toUTC()) {}
    QDateTime nowUtc() const override {
        std::lock_guard lock(_mutex);
        return _now;
    }
    void set(QDateTime now) {
        std::lock_guard lock(_mutex);
        _now = now.toUTC();
    }
    void advanceSeconds(qint64 seconds) {
        std::lock_guard lock(_mutex);
        _now = _now.addSecs(seconds);
    }

private:
    mutable std::mutex _mutex;
    QDateTime _now;
};

} // namespace venquil
