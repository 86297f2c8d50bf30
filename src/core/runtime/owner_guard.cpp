#include "core/runtime/owner_guard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace venquil {

namespace {

thread_local WorkRank t_rank = WorkRank::own;

class ThreadLanLine;

// The line's doorbell on its thread: each ring runs one piece of the line's work.
class LineBell final : public QObject {
public:
    static QEvent::Type ringType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    std::weak_ptr<ThreadLanLine> line;

protected:
    bool event(QEvent* event) override;
};

class ThreadLanLine final : public owner_guard_detail::LanLine {
public:
    static constexpr qint64 kTurnNanoseconds = 1'000'000;

    ThreadLanLine() : _bell(new LineBell()) {}
    ~ThreadLanLine() override {
        // Rung events still queued find no line; the bell goes on its own thread.
        if (QCoreApplication::instance())
            _bell->deleteLater();
    }

    void start(const std::shared_ptr<ThreadLanLine>& self) { _bell->line = self; }

    void push(std::unique_ptr<owner_guard_detail::LineWork> work) override {
        bool ring = false;
        {
            const std::lock_guard lock(_mutex);
            _queue.push_back(std::move(work));
            ring = !std::exchange(_rung, true);
        }
        if (ring)
            this->ring();
    }

    // On the line's thread, for one ring: runs pieces for up to a millisecond, at least one. Before each it
    // rings for the next when there is one, so what is left comes after the events queued by then, also
    // when a pass of the event loop is slow (a frame drawn while an animation runs) or a piece waits in an
    // event loop of its own.
    void runTurn() {
        QElapsedTimer turn;
        turn.start();
        {
            const std::lock_guard lock(_mutex);
            _rung = false;
        }
        do {
            std::unique_ptr<owner_guard_detail::LineWork> work;
            bool ringAgain = false;
            {
                const std::lock_guard lock(_mutex);
                if (_queue.empty())
                    return;
                work = std::move(_queue.front());
                _queue.pop_front();
                ringAgain = !_queue.empty() && !std::exchange(_rung, true);
            }
            if (ringAgain)
                ring();
            const WorkRankScope scope(WorkRank::lan);
            work->run();
        } while (turn.nsecsElapsed() < kTurnNanoseconds);
    }

private:
    void ring() {
        QCoreApplication::postEvent(_bell, new QEvent(LineBell::ringType()), Qt::LowEventPriority);
    }

    LineBell* _bell;
    std::mutex _mutex;
    std::deque<std::unique_ptr<owner_guard_detail::LineWork>> _queue;
    bool _rung = false;
};

bool LineBell::event(QEvent* event) {
    if (event->type() != ringType())
        return QObject::event(event);
    if (const std::shared_ptr<ThreadLanLine> ringing = line.lock())
        ringing->runTurn();
    return true;
}

} // namespace

WorkRank currentWorkRank() {
    return t_rank;
}

WorkRankScope::WorkRankScope(WorkRank rank) : _previous(std::exchange(t_rank, rank)) {}

WorkRankScope::~WorkRankScope() {
    t_rank = _previous;
}

namespace owner_guard_detail {

std::shared_ptr<LanLine> lanLineOfThisThread() {
    thread_local std::shared_ptr<ThreadLanLine> line;
    if (!line) {
        line = std::make_shared<ThreadLanLine>();
        line->start(line);
    }
    return line;
}

void resumeInRank(std::coroutine_handle<> waiting, WorkRank rank) {
    if (rank == WorkRank::own) {
        const WorkRankScope scope(WorkRank::own);
        waiting.resume();
        return;
    }
    auto resume = [waiting] { waiting.resume(); };
    lanLineOfThisThread()->push(std::make_unique<LineWorkOf<decltype(resume)>>(resume));
}

} // namespace owner_guard_detail

const char* OwnerGone::what() const noexcept {
    return "de bewerking is gestopt: het scherm of de dienst die haar begon is gesloten";
}

void throwOwnerGone() {
    throw OwnerGone();
}

void OwnedPause::await_suspend(std::coroutine_handle<> waiting) const {
    // Whichever comes first resumes the coroutine, once; the other finds nothing left to resume. The timer
    // has the owner as its context (it is cancelled when the owner goes) and holds no object of the frame.
    struct Wake {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection onGone;
        WorkRank rank = WorkRank::own;
    };
    auto wake = std::make_shared<Wake>();
    wake->waiting = waiting;
    wake->rank = currentWorkRank();
    wake->onGone = QObject::connect(_owner, &QObject::destroyed, [wake] {
        if (auto handle = std::exchange(wake->waiting, {})) {
            const WorkRankScope scope(wake->rank);
            handle.resume();
        }
    });
    QTimer::singleShot(_duration, _owner, [wake] {
        QObject::disconnect(wake->onGone);
        if (auto handle = std::exchange(wake->waiting, {})) {
            const WorkRankScope scope(wake->rank);
            handle.resume();
        }
    });
}

} // namespace venquil
