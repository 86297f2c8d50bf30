#pragma once

// What a LAN server has under way, counted on its owner's thread and outliving the server.

#include "core/runtime/owner_guard.h"

#include <QObject>

#include <atomic>
#include <memory>

namespace venquil {

// How many requests a server is handling (from the head to the answer); it outlives the server while any
// runs, so an owner can wait until none of them can reach what it is about to take down. Counts the
// requests its guard, admission or handlers work on, and the checks of its guard on the server's own
// thread; lives on the owner's thread.
class LanHttpActivity : public QObject {
    Q_OBJECT
public:
    // A check on another thread, counted while it lives; made and ended on any thread.
    class Elsewhere {
    public:
        explicit Elsewhere(const LanHttpActivity& activity);
        ~Elsewhere();
        Elsewhere(const Elsewhere&) = delete;
        Elsewhere& operator=(const Elsewhere&) = delete;

    private:
        std::shared_ptr<std::atomic<int>> _count;
        OwnerPost<LanHttpActivity> _post;
    };

    LanHttpActivity() : _post(this, WorkRank::lan) {}
    int running() const { return _running + _elsewhere->load(); }
    void begin() { ++_running; }
    void end() {
        --_running;
        notifyWhenIdle();
    }

Q_SIGNALS:
    void idle();

private:
    void notifyWhenIdle() {
        if (running() == 0)
            Q_EMIT idle();
    }

    int _running = 0;
    const std::shared_ptr<std::atomic<int>> _elsewhere = std::make_shared<std::atomic<int>>(0);
    const OwnerPost<LanHttpActivity> _post; // made on the owner's thread; posts from any thread
};

// Counts one request as under way for as long as it lives.
class LanHttpActivityToken {
public:
    explicit LanHttpActivityToken(std::shared_ptr<LanHttpActivity> activity)
        : _activity(std::move(activity)) {
        _activity->begin();
    }
    ~LanHttpActivityToken() { _activity->end(); }
    LanHttpActivityToken(const LanHttpActivityToken&) = delete;
    LanHttpActivityToken& operator=(const LanHttpActivityToken&) = delete;

private:
    std::shared_ptr<LanHttpActivity> _activity;
};

} // namespace venquil
