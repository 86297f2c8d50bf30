#pragma once

// The visible sequence of a satellite joining its main register: the join states, the snapshot screens
// show and the holder that accepts a transition only when the fixed table allows it. No timers, no I/O.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class Clock;

enum class SatelliteJoinState {
    demo,
    pairing,
    paired,
    bootstrapPending,
    bootstrapSyncing,
    bootstrapApplying,
    runtimeReady,
    degraded,
    emergencyMode,
};

// Bare value name ("runtimeReady"), as diagnostic lines use it.
QString satelliteJoinStateName(SatelliteJoinState state);
// Text form "SatelliteJoinState.runtimeReady".
QString satelliteJoinStateText(SatelliteJoinState state);

// Whether the join may move from `from` to `to` (a state may always move to itself).
bool satelliteJoinTransitionAllowed(SatelliteJoinState from, SatelliteJoinState to);

// Names of the bootstrap steps, in the order the bootstrap records them.
struct SatelliteJoinSteps {
    static constexpr const char* kWipe = "wipe";
    static constexpr const char* kConnect = "connect";
    static constexpr const char* kLocation = "location";
    static constexpr const char* kData = "data";
    static constexpr const char* kVerify = "verify";
};

struct SatelliteJoinSnapshotPatch {
    std::optional<SatelliteJoinState> state;
    std::optional<QString> detail;
    std::optional<QString> failureCode;
    std::optional<QDateTime> lastTransitionAt;
    std::optional<QDateTime> bootstrapStartedAt;
    std::optional<qint64> appliedEntityCount;
    std::optional<QStringList> completedBootstrapSteps;
    std::optional<bool> wipedBeforeSync;
    // A set flag empties its field and wins over a given value.
    bool clearDetail = false;
    bool clearFailureCode = false;
    bool clearBootstrapStartedAt = false;
    bool clearCompletedSteps = false;
};

// Immutable; every change makes a new one. Times are local wall-clock times.
struct SatelliteJoinSnapshot {
    SatelliteJoinState state = SatelliteJoinState::demo;
    std::optional<QString> detail;      // Dutch sentence for the operator
    std::optional<QString> failureCode; // dotted code, e.g. "bootstrap.parity_incomplete"
    std::optional<QDateTime> lastTransitionAt;
    std::optional<QDateTime> bootstrapStartedAt;
    qint64 appliedEntityCount = 0;
    QStringList completedBootstrapSteps;
    bool wipedBeforeSync = false;

    SatelliteJoinSnapshot copyWith(const SatelliteJoinSnapshotPatch& patch) const;
    bool hasCompletedStep(const QString& step) const;
    bool operator==(const SatelliteJoinSnapshot&) const = default;
};

// Holds the current join snapshot and tells its listeners synchronously of every new one. One per process;
// the application owns it. Not thread-safe: every call comes from the one event loop.
class SatelliteJoinNotifier {
public:
    using Listener = std::function<void(const SatelliteJoinSnapshot&)>;

    // The clock gives the transition times; it must outlive the notifier.
    explicit SatelliteJoinNotifier(const Clock& clock);

    const SatelliteJoinSnapshot& snapshot() const { return _snapshot; }

    // Registers a listener; gives an id for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);

    // Moves to `target` when the table allows it (else nothing changes and nobody is told). Detail and
    // failure code are replaced by the given ones; entering bootstrapSyncing restarts the bootstrap
    // bookkeeping.
    void transitionTo(SatelliteJoinState target, const std::optional<QString>& detail = std::nullopt,
                      const std::optional<QString>& failureCode = std::nullopt);
    // Adds to the applied-event count; 0 or less does nothing.
    void recordAppliedEvents(qint64 count);
    // Appends a step once; `wipedBeforeSync` true marks the wipe (never set back to false).
    void recordBootstrapStep(const QString& step, bool wipedBeforeSync = false);

private:
    void publish(SatelliteJoinSnapshot next);

    const Clock& _clock;
    SatelliteJoinSnapshot _snapshot;
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextListenerId = 1;
};

} // namespace venquil
