/*
 * Decides which join moves are legal and keeps the current snapshot, handing a copy to the
 * listeners after a change. A caller goes through transitionTo, which asks the transition table
 * first, or through the two record methods, which leave the state alone and skip the table. All
 * three copy the held snapshot, edit the copy and pass it to publish, which stores it and then
 * calls the listeners before returning.
 */
#include "core/network/join/satellite_join_state.h"

#include "core/runtime/clock.h"

#include <algorithm>

namespace venquil {

QString satelliteJoinStateName(SatelliteJoinState state) {
    switch (state) {
    case SatelliteJoinState::demo:
        return QStringLiteral("demo");
    case SatelliteJoinState::pairing:
        return QStringLiteral("pairing");
    case SatelliteJoinState::paired:
        return QStringLiteral("paired");
    case SatelliteJoinState::bootstrapPending:
        return QStringLiteral("bootstrapPending");
    case SatelliteJoinState::bootstrapSyncing:
        return QStringLiteral("bootstrapSyncing");
    case SatelliteJoinState::bootstrapApplying:
        return QStringLiteral("bootstrapApplying");
    case SatelliteJoinState::runtimeReady:
        return QStringLiteral("runtimeReady");
    case SatelliteJoinState::degraded:
        return QStringLiteral("degraded");
    case SatelliteJoinState::emergencyMode:
        return QStringLiteral("emergencyMode");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new state lacks its name.
    return QStringLiteral("demo");
}

QString satelliteJoinStateText(SatelliteJoinState state) {
    return QStringLiteral("SatelliteJoinState.") + satelliteJoinStateName(state);
}

bool satelliteJoinTransitionAllowed(SatelliteJoinState from, SatelliteJoinState to) {
    using J = SatelliteJoinState;
    // Staying put counts as a move, so a caller can renew detail and failure code without changing
    // state.
    if (from == to)
        return true;
    switch (from) {
    // Apart from staying there, demo can be entered only from pairing; a paired satellite has to
    // go back through pairing first.
    case J::demo:
        return to == J::pairing || to == J::paired || to == J::runtimeReady;
    case J::pairing:
        return to == J::paired || to == J::demo || to == J::degraded;
    case J::paired:
        return to == J::bootstrapPending || to == J::bootstrapSyncing || to == J::degraded ||
               to == J::emergencyMode;
    case J::bootstrapPending:
        return to == J::bootstrapSyncing || to == J::emergencyMode || to == J::degraded;
    // bootstrapApplying can be entered from here alone, so a bootstrap that broke off must pass
    // through syncing again.
    case J::bootstrapSyncing:
        return to == J::bootstrapApplying || to == J::emergencyMode || to == J::degraded;
    case J::bootstrapApplying:
        return to == J::runtimeReady || to == J::degraded || to == J::emergencyMode;
    case J::runtimeReady:
        return to == J::degraded || to == J::emergencyMode || to == J::pairing;
    // Recovery either resumes at runtimeReady or reruns the bootstrap from pending or syncing; the
    // same holds for emergencyMode below.
    case J::degraded:
        return to == J::runtimeReady || to == J::bootstrapPending || to == J::bootstrapSyncing ||
               to == J::emergencyMode || to == J::pairing;
    case J::emergencyMode:
        return to == J::bootstrapPending || to == J::bootstrapSyncing || to == J::runtimeReady ||
               to == J::degraded || to == J::pairing;
    }
    return false;
}

SatelliteJoinSnapshot SatelliteJoinSnapshot::copyWith(const SatelliteJoinSnapshotPatch& patch) const {
    SatelliteJoinSnapshot next = *this;
    // An empty optional means "keep the old value", so it cannot ask for a field to be emptied;
    // the clear flags exist for that.
    if (patch.state)
        next.state = *patch.state;
    if (patch.detail)
        next.detail = patch.detail;
    if (patch.failureCode)
        next.failureCode = patch.failureCode;
    if (patch.lastTransitionAt)
        next.lastTransitionAt = patch.lastTransitionAt;
    if (patch.bootstrapStartedAt)
        next.bootstrapStartedAt = patch.bootstrapStartedAt;
    if (patch.appliedEntityCount)
        next.appliedEntityCount = *patch.appliedEntityCount;
    if (patch.completedBootstrapSteps)
        next.completedBootstrapSteps = *patch.completedBootstrapSteps;
    if (patch.wipedBeforeSync)
        next.wipedBeforeSync = *patch.wipedBeforeSync;
    // The flags come after the values because the last write wins: a patch with both a detail and
    // clearDetail ends with no detail.
    if (patch.clearDetail)
        next.detail.reset();
    if (patch.clearFailureCode)
        next.failureCode.reset();
    if (patch.clearBootstrapStartedAt)
        next.bootstrapStartedAt.reset();
    if (patch.clearCompletedSteps)
        next.completedBootstrapSteps.clear();
    return next;
}

bool SatelliteJoinSnapshot::hasCompletedStep(const QString& step) const {
    return completedBootstrapSteps.contains(step);
}

SatelliteJoinNotifier::SatelliteJoinNotifier(const Clock& clock) : _clock(clock) {}

int SatelliteJoinNotifier::addListener(Listener listener) {
    // Ids count up and are not reused, so an old id cannot remove a listener added later.
    const int id = _nextListenerId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

void SatelliteJoinNotifier::removeListener(int id) {
    // An unknown id removes nothing. A listener removed during a publish round is still called in
    // that round, which walks its own copy.
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void SatelliteJoinNotifier::transitionTo(SatelliteJoinState target, const std::optional<QString>& detail,
                                         const std::optional<QString>& failureCode) {
    if (!satelliteJoinTransitionAllowed(_snapshot.state, target))
        return;
    const QDateTime now = _clock.nowUtc().toLocalTime();
    // Starts from the held snapshot, so whatever is not assigned below, such as wipedBeforeSync,
    // carries over.
    SatelliteJoinSnapshot next = _snapshot;
    next.state = target;
    // An omitted detail or failure code erases the previous one, so an old error does not linger
    // in the new state.
    next.detail = detail;
    next.failureCode = failureCode;
    next.lastTransitionAt = now;
    // Also runs when syncing is entered from syncing: the count returns to 0 and the steps can be
    // recorded again.
    if (target == SatelliteJoinState::bootstrapSyncing) {
        next.bootstrapStartedAt = now;
        next.appliedEntityCount = 0;
        next.completedBootstrapSteps.clear();
    } else if (target == SatelliteJoinState::runtimeReady || target == SatelliteJoinState::demo) {
        // Only the start time goes; the applied count and the completed steps stay readable after
        // the bootstrap.
        next.bootstrapStartedAt.reset();
    }
    publish(std::move(next));
}

void SatelliteJoinNotifier::recordAppliedEvents(qint64 count) {
    if (count <= 0)
        return;
    SatelliteJoinSnapshot next = _snapshot;
    next.appliedEntityCount += count;
    publish(std::move(next));
}

void SatelliteJoinNotifier::recordBootstrapStep(const QString& step, bool wipedBeforeSync) {
    // A repeated step is dropped whole, its wipedBeforeSync argument included, and the listeners
    // hear nothing.
    if (_snapshot.hasCompletedStep(step))
        return;
    SatelliteJoinSnapshot next = _snapshot;
    next.completedBootstrapSteps.append(step);
    if (wipedBeforeSync)
        next.wipedBeforeSync = true;
    publish(std::move(next));
}

void SatelliteJoinNotifier::publish(SatelliteJoinSnapshot next) {
    // Stored before the calls, so a listener that reads snapshot() sees the new state.
    _snapshot = std::move(next);
    // A listener may add or remove listeners; walk a copy so the loop stays valid.
    const auto listeners = _listeners;
    // A listener may call transitionTo and replace _snapshot during the loop; this copy gives the
    // whole round the same value. The nested round finishes before this one goes on.
    const SatelliteJoinSnapshot published = _snapshot;
    for (const auto& [id, listener] : listeners) {
        // Calling an empty std::function would throw and cut off the remaining listeners.
        if (listener)
            listener(published);
    }
}

} // namespace venquil
