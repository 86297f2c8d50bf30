#pragma once

// Blocking print transports (the spooler, a serial line, the printer list) off the event loop: one thread of
// its own per printer ("lane"), and a bound on every call.
//
// `run` hands a job to the printer's lane and completes on the caller's thread when the job ends, or fails
// with the time-out text once the bound has passed, whichever comes first. A job whose bound passed before
// its lane reached it never starts; a drawer pulse, bound from its turn, waits for the prints ahead of it no
// longer than their own bounds allow and is never sent past its own bound. A job that hangs in its platform
// call keeps only its own thread: the lane is abandoned (its thread detached, ending by itself when the call
// returns) and the printer's next job gets a new lane, so a hung spooler never holds up the program's close.
// Jobs capture values only: a job may outlive whoever asked for it.

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace venquil {

// Thrown by `PrintTransportLanes::run` when a job did not end within its bound.
class PrintTransportTimeout : public std::runtime_error {
public:
    explicit PrintTransportTimeout(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Handed to a lane job: a job whose platform call may have taken its work past the bound asks `keep()` once
// that call returned. True: the result is the caller's (the bound no longer ends the call). False: the
// caller already gave up and went its way (failed, a retry, a back-up printer), so the job undoes what it
// started (a spooler job is withdrawn) instead of letting it take effect as well.
class PrintLaneCall {
public:
    virtual ~PrintLaneCall() = default;
    virtual bool keep() = 0;
    // Whether the caller gave up already (a look only; `keep()` decides).
    virtual bool givenUp() const = 0;
};

// Where a job's bound is counted from. `fromCall`: the call (a job not started within it never runs).
// `fromTurn`: the moment its lane reaches it (a drawer pulse behind a long receipt); until then it waits at
// most as long as the jobs ahead of it may still take by their own bounds.
enum class PrintLaneBound { fromCall, fromTurn };

class PrintTransportLanes {
public:
    PrintTransportLanes();
    ~PrintTransportLanes(); // detaches the lanes' threads; each ends once its job is done
    PrintTransportLanes(const PrintTransportLanes&) = delete;
    PrintTransportLanes& operator=(const PrintTransportLanes&) = delete;

    // The program's lanes; never destroyed, so a thread abandoned at exit never reads a freed object.
    static std::shared_ptr<PrintTransportLanes> shared();

    // Runs `job` on the lane of `printer` (jobs of one printer one after the other). Call on a thread with an
    // event loop. Fails with the job's own exception, or PrintTransportTimeout with `timeoutText` past
    // `limit` (counted as `bound` says).
    QCoro::Task<void> run(QString printer, std::chrono::milliseconds limit, std::function<void()> job,
                          QString timeoutText, PrintLaneBound bound = PrintLaneBound::fromCall);
    // The same for a job that asks its call whether its result is still wanted (see PrintLaneCall).
    QCoro::Task<void> run(QString printer, std::chrono::milliseconds limit,
                          std::function<void(PrintLaneCall&)> job, QString timeoutText,
                          PrintLaneBound bound = PrintLaneBound::fromCall);

    // For the close: every call still waiting fails now, and every later call at once, with
    // closedWhileWaitingText() (not its time-out text: the bound did not pass); the jobs themselves are
    // withdrawn or left to their threads as at a time-out.
    void cutWaits();
    // "print.closed_while_waiting: …": the program was closed while the printer had not answered yet.
    static QString closedWhileWaitingText();

    // The number of lanes abandoned because a job hung (for tests and diagnostics).
    int abandonedLanes() const;

    struct Lane;
    struct Registry;

private:
    // Shared with the time-outs still pending, which may fire after this object went.
    std::shared_ptr<Registry> _registry;
};

} // namespace venquil
