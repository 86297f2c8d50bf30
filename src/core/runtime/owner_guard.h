#pragma once

// The one way asynchronous work is tied to its owner.
//
// QCoro resumes a coroutine that awaited a QFuture (or a timer, a reply, another task) from a watcher that
// belongs to no object, so a member coroutine would run on after its `co_await` whether or not its object
// still exists. Every await in a member coroutine (and in a coroutine lambda that captures `this`) is
// therefore written as
//
//     auto saving = guard(this, _deps.database.run(job));   // a QObject owner
//     const Result result = co_await saving;                // resumes only while `this` lives
//
// or, in a class that is not a QObject, `guard(_lifetime, …)` with an `AsyncLifetime _lifetime;` member
// declared last (so it ends before the other members go). When the owner went while the coroutine waited,
// the await does not hand back a value: it throws `OwnerGone`, which unwinds the coroutine's locals (which
// are values, never references into the owner), frees its frame and fails whoever awaits that task, so a
// chain of member coroutines of a closed screen ends whole instead of hanging on for ever. A caller that
// belongs to another, living object sees an ordinary failure (`asOutcome`) and may tell the operator.
//
// Worker jobs never capture `this`: they capture the values (and the long-lived dependency holders, which
// settle their workers' jobs before they go) they need. `scripts/check_async_owner.py`, run by `make test`,
// refuses an unguarded await in a member coroutine and a worker job that captures `this`.

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include <QCoroTask>

namespace venquil {

// Work on an event loop has one of two ranks: the register's own (the default) or the LAN's. Work the LAN
// hands to an event loop (`OwnerPost` made with `WorkRank::lan`) waits in that thread's LAN line, which
// runs its pieces for up to a millisecond per pass of the event loop, after the register's own events
// queued then; a coroutine that such work started resumes from a guarded `QFuture` through the same line.
// So a sale's steps never wait behind a queue of the LAN's, only behind one turn of it.
enum class WorkRank { own, lan };

// The rank of the work running on this thread now.
WorkRank currentWorkRank();

// Runs the work of its lifetime in `rank`.
class WorkRankScope {
public:
    explicit WorkRankScope(WorkRank rank);
    ~WorkRankScope();
    WorkRankScope(const WorkRankScope&) = delete;
    WorkRankScope& operator=(const WorkRankScope&) = delete;

private:
    WorkRank _previous;
};

namespace owner_guard_detail {

// One piece of work in a LAN line.
class LineWork {
public:
    virtual ~LineWork() = default;
    virtual void run() = 0;
};

template <typename F> class LineWorkOf final : public LineWork {
public:
    explicit LineWorkOf(F work) : _work(std::move(work)) {}
    void run() override { _work(); }

private:
    F _work;
};

// A thread's LAN line; `push` may be called from any thread.
class LanLine {
public:
    virtual ~LanLine() = default;
    virtual void push(std::unique_ptr<LineWork> work) = 0;
};

// The line of the calling thread (made on first use).
std::shared_ptr<LanLine> lanLineOfThisThread();

// Resumes `waiting` now in `rank`, or, for the LAN's rank, through this thread's line.
void resumeInRank(std::coroutine_handle<> waiting, WorkRank rank);

} // namespace owner_guard_detail

// Thrown into a coroutine whose owner went while it waited.
class OwnerGone : public std::exception {
public:
    const char* what() const noexcept override;
};

[[noreturn]] void throwOwnerGone();

// The lifetime of an owner that is not a QObject. Declare it as the class's last member; a destructor that
// serves the event loop before its members go calls `end()` first. A copy of an owner is a new owner.
class AsyncLifetime {
public:
    AsyncLifetime() : _token(std::make_shared<char>()) {}
    AsyncLifetime(const AsyncLifetime&) : AsyncLifetime() {}
    AsyncLifetime& operator=(const AsyncLifetime&) { return *this; }
    ~AsyncLifetime() = default;

    void end() { _token.reset(); }
    bool alive() const { return static_cast<bool>(_token); }
    std::weak_ptr<const void> watch() const { return _token; }

private:
    std::shared_ptr<char> _token;
};

// A value that tells whether an owner still lives; cheap to copy into a callback or a coroutine.
class OwnerWatch {
public:
    OwnerWatch(const QObject* owner) : _object(const_cast<QObject*>(owner)), _isObject(true) {}
    OwnerWatch(const AsyncLifetime& owner) : _token(owner.watch()) {}

    bool alive() const { return _isObject ? !_object.isNull() : !_token.expired(); }

private:
    QPointer<QObject> _object;
    std::weak_ptr<const void> _token;
    bool _isObject = false;
};

// Hands work from any thread (a worker job's callback, a future's continuation) to a QObject owner's thread.
// The caller reads nothing of the owner: the work is posted to a small object of the owner's thread, and
// whether the owner still lives is checked there, before the work gets it. Called on the owner's thread, the
// work runs at once. Make it on the owner's thread; copies are cheap and may go to any thread.
//
//     callbacks.onResult = [post = OwnerPost<Coordinator>(this)](const Result& r) {
//         post([r](Coordinator& owner) { owner.ingest(r); });
//     };
template <typename T> class OwnerPost {
public:
    explicit OwnerPost(T* owner, WorkRank rank = WorkRank::own)
        : _owner(owner), _mailbox(new QObject(), [](QObject* mailbox) { mailbox->deleteLater(); }) {
        _mailbox->moveToThread(owner->thread());
        // The line is the owner's thread's; made elsewhere, the work is posted in the own rank.
        if (rank == WorkRank::lan && QThread::currentThread() == owner->thread())
            _line = owner_guard_detail::lanLineOfThisThread();
    }

    template <typename F> void operator()(F work) const {
        if (QThread::currentThread() == _mailbox->thread()) {
            if (_owner)
                work(*_owner);
            return;
        }
        if (_line) {
            auto run = [owner = _owner, work = std::move(work)]() mutable {
                if (owner)
                    work(*owner);
            };
            _line->push(std::make_unique<owner_guard_detail::LineWorkOf<decltype(run)>>(std::move(run)));
            return;
        }
        QMetaObject::invokeMethod(
            _mailbox.get(),
            [owner = _owner, work = std::move(work)]() mutable {
                if (owner)
                    work(*owner);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<T> _owner;                                 // read on the owner's thread only
    std::shared_ptr<QObject> _mailbox;                  // lives on the owner's thread
    std::shared_ptr<owner_guard_detail::LanLine> _line; // the owner's thread's, for the LAN's rank
};

namespace owner_guard_detail {

template <typename A>
concept HasQCoroAwaiter = requires {
    typename QCoro::detail::awaiter_type<std::remove_cvref_t<A>>::type;
};
template <typename A>
concept HasMemberCoAwait = requires(A& a) {
    a.operator co_await();
};
template <typename A>
concept HasFreeCoAwait = requires(A& a) {
    operator co_await(a);
};

template <typename A> struct IsFuture : std::false_type {};
template <typename T> struct IsFuture<QFuture<T>> : std::true_type { using Value = T; };

// Awaits a future as QCoro does, and resumes in the rank the awaiting work had.
template <typename T> class RankedFutureAwaiter {
public:
    explicit RankedFutureAwaiter(const QFuture<T>& future) : _future(future) {}

    bool await_ready() const noexcept { return _future.isFinished() || _future.isCanceled(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        auto* watcher = new QFutureWatcher<T>();
        QObject::connect(watcher, &QFutureWatcherBase::finished,
                         [watcher, waiting, rank = currentWorkRank()] {
                             watcher->deleteLater();
                             resumeInRank(waiting, rank);
                         });
        watcher->setFuture(_future);
    }
    T await_resume() {
        if constexpr (std::is_void_v<T>)
            _future.waitForFinished(); // rethrows the job's exception
        else
            return _future.result();
    }

private:
    QFuture<T> _future;
};

// The awaiter a coroutine of this code base would use for `co_await a` (a future's resumes in its rank).
template <typename A> decltype(auto) awaiterOf(A& awaitable) {
    if constexpr (IsFuture<std::remove_cvref_t<A>>::value)
        return RankedFutureAwaiter<typename IsFuture<std::remove_cvref_t<A>>::Value>{awaitable};
    else if constexpr (HasQCoroAwaiter<A>)
        return typename QCoro::detail::awaiter_type<std::remove_cvref_t<A>>::type{awaitable};
    else if constexpr (HasMemberCoAwait<A>)
        return awaitable.operator co_await();
    else if constexpr (HasFreeCoAwait<A>)
        return operator co_await(awaitable);
    else
        return static_cast<A&>(awaitable);
}

template <typename A> using AwaiterOf = decltype(awaiterOf(std::declval<A&>()));

// Holds an awaiter (by value, or by reference when the awaitable is its own awaiter).
template <typename Inner> class Awaiter {
public:
    Awaiter(OwnerWatch owner, Inner inner) : _owner(std::move(owner)), _inner(std::forward<Inner>(inner)) {}

    bool await_ready() { return !_owner.alive() || _inner.await_ready(); }
    template <typename Promise> auto await_suspend(std::coroutine_handle<Promise> handle) {
        return _inner.await_suspend(handle);
    }
    decltype(auto) await_resume() {
        if (!_owner.alive())
            throwOwnerGone();
        return _inner.await_resume();
    }

private:
    OwnerWatch _owner;
    Inner _inner;
};

// `A` is `T&` for a named awaitable (kept by reference, as `co_await name` would), else `T` (kept here).
template <typename A> class Guarded {
public:
    Guarded(OwnerWatch owner, A&& awaitable)
        : _owner(std::move(owner)), _awaitable(std::forward<A>(awaitable)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    Guarded(Guarded&&) = default;

    auto operator co_await() & {
        return Awaiter<AwaiterOf<std::remove_reference_t<A>>>(_owner, awaiterOf(_awaitable));
    }
    auto operator co_await() && {
        return Awaiter<AwaiterOf<std::remove_reference_t<A>>>(_owner, awaiterOf(_awaitable));
    }

private:
    OwnerWatch _owner;
    A _awaitable;
};

} // namespace owner_guard_detail

// A pause that also ends when its owner goes: `co_await guard(this, OwnedPause(this, 5s))`. When the owner
// is destroyed the waiting coroutine is resumed at once (inside the owner's end), so the guard ends it and
// its frame is freed even when nothing serves the event loop any more; a plain timer in the frame would
// keep it suspended for good. Await it only while the owner lives (in the owner's member coroutine).
class OwnedPause {
public:
    OwnedPause(const QObject* owner, std::chrono::milliseconds duration)
        : _owner(owner), _duration(duration) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const;
    void await_resume() const noexcept {}

private:
    const QObject* _owner;
    std::chrono::milliseconds _duration;
};

// `co_await guard(owner, awaitable)`: the awaitable's value while the owner lives, else `OwnerGone`.
template <typename A> owner_guard_detail::Guarded<A> guard(const QObject* owner, A&& awaitable) {
    return {OwnerWatch(owner), std::forward<A>(awaitable)};
}
template <typename A> owner_guard_detail::Guarded<A> guard(const AsyncLifetime& owner, A&& awaitable) {
    return {OwnerWatch(owner), std::forward<A>(awaitable)};
}

} // namespace venquil
