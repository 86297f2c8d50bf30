/*
 * Turns the LAN settings and the join snapshot into a phase, a list of step rows and a failure
 * text, and offers these to QML. The free functions compute everything from their arguments; the
 * model holds the last inputs and calls them on each read, so no phase or row is stored that could
 * go stale. Inputs arrive through setInputs, either directly or from readProviders when the
 * settings or the join change. The dismissal flag is shared by all models in the process and
 * overrides the computed phase.
 */
#include "satellite_startup_checklist.h"

#include "app/network/venquil_network_providers.h"

#include <QVariantMap>

namespace venquil {

namespace satellite_startup_checklist_detail {

// Returned by reference, so that dismiss and the test reset write the same value that
// dismissedForProcess reads. The static starts as false and lasts as long as the process.
bool& dismissed() {
    static bool value = false;
    return value;
}

} // namespace satellite_startup_checklist_detail

QString satelliteChecklistPhaseName(SatelliteChecklistPhase phase) {
    switch (phase) {
    case SatelliteChecklistPhase::hidden:
        return QStringLiteral("hidden");
    case SatelliteChecklistPhase::busy:
        return QStringLiteral("busy");
    case SatelliteChecklistPhase::ready:
        return QStringLiteral("ready");
    case SatelliteChecklistPhase::failed:
        return QStringLiteral("failed");
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler can
    // warn when a new phase is not handled.
    return QStringLiteral("hidden");
}

SatelliteChecklistPhase satelliteChecklistPhaseOf(SatelliteJoinState state) {
    switch (state) {
    case SatelliteJoinState::bootstrapPending:
    case SatelliteJoinState::bootstrapSyncing:
    case SatelliteJoinState::bootstrapApplying:
        return SatelliteChecklistPhase::busy;
    case SatelliteJoinState::runtimeReady:
        return SatelliteChecklistPhase::ready;
    case SatelliteJoinState::degraded:
    case SatelliteJoinState::emergencyMode:
        return SatelliteChecklistPhase::failed;
    case SatelliteJoinState::demo:
    case SatelliteJoinState::pairing:
    case SatelliteJoinState::paired:
        break;
    }
    return SatelliteChecklistPhase::hidden;
}

SatelliteChecklistPhase satelliteChecklistPhase(const std::optional<VenquilNetworkSettings>& settings,
                                                const SatelliteJoinSnapshot& join) {
    // The settings go before the join state: a degraded join on a device with the network off
    // gives hidden, not failed.
    if (!settings || !settings->networkEnabled || settings->role != VenquilDeviceRole::satellite)
        return SatelliteChecklistPhase::hidden;
    return satelliteChecklistPhaseOf(join.state);
}

QList<SatelliteChecklistStep> satelliteChecklistSteps(const SatelliteJoinSnapshot& join) {
    // Taken from the join state alone, without the settings or the dismissal, so the rows can be
    // computed even while the checklist is hidden.
    const bool busy = satelliteChecklistPhaseOf(join.state) == SatelliteChecklistPhase::busy;
    const auto completed = [&join](const char* key) {
        return join.hasCompletedStep(QString::fromLatin1(key));
    };
    QList<SatelliteChecklistStep> steps;
    // A row is active only while it is not done, so done and active are never both true.
    const auto add = [&steps](const char* key, const QString& label, bool done, bool activeWhenNotDone) {
        steps.append({QString::fromLatin1(key), label, done, !done && activeWhenNotDone});
    };
    if (join.wipedBeforeSync)
        add(SatelliteJoinSteps::kWipe, QStringLiteral("Kassa leegmaken"),
            completed(SatelliteJoinSteps::kWipe), busy);
    // The wipe and connect rows have no earlier row to wait for and go by the busy phase. The rows
    // after them become active once the step before is completed: with connect and location
    // completed and data not, data is active and verify still waits.
    add(SatelliteJoinSteps::kConnect, QStringLiteral("Verbinden met hoofdkassa"),
        completed(SatelliteJoinSteps::kConnect), busy);
    add(SatelliteJoinSteps::kLocation, QStringLiteral("Locatiegegevens ophalen"),
        completed(SatelliteJoinSteps::kLocation), completed(SatelliteJoinSteps::kConnect));
    // The count appears from 1 item on: 250 applied items give "(250 items)", and 0 leaves the
    // label without a number.
    const QString dataLabel =
        join.appliedEntityCount >= 1
            ? QStringLiteral("Artikelen & instellingen ophalen (%1 items)").arg(join.appliedEntityCount)
            : QStringLiteral("Artikelen & instellingen ophalen");
    add(SatelliteJoinSteps::kData, dataLabel, completed(SatelliteJoinSteps::kData),
        completed(SatelliteJoinSteps::kLocation));
    add(SatelliteJoinSteps::kVerify, QStringLiteral("Controleren & activeren"),
        completed(SatelliteJoinSteps::kVerify), completed(SatelliteJoinSteps::kData));
    return steps;
}

QString satelliteChecklistFailureText(const std::optional<QString>& detail) {
    // A detail of nothing but spaces counts as none. Any other detail is returned as it is,
    // untrimmed.
    if (detail && !detail->trimmed().isEmpty())
        return *detail;
    return QStringLiteral("Synchronisatie mislukt \u2014 probeer opnieuw.");
}

SatelliteStartupChecklistModel::SatelliteStartupChecklistModel(QObject* parent) : QObject(parent) {}

SatelliteStartupChecklistModel::~SatelliteStartupChecklistModel() {
    // Qt removes its own connections when an object is destroyed, but the join listener is a plain
    // callback and has to be taken off by its id.
    detachProviders();
}

QObject* SatelliteStartupChecklistModel::providers() const {
    return _providers.data();
}

void SatelliteStartupChecklistModel::setProviders(QObject* providers) {
    // The cast gives null for null and for an object of another type, so both detach the current
    // providers and leave the model without any.
    auto* typed = qobject_cast<VenquilNetworkProviders*>(providers);
    if (typed == _providers)
        return;
    // Has to run before _providers is replaced, because it needs the old object to remove the
    // listener from.
    detachProviders();
    _providers = typed;
    if (_providers) {
        connect(_providers, &VenquilNetworkProviders::settingsChanged, this,
                &SatelliteStartupChecklistModel::readProviders);
        // The notifier keeps the callback, so it holds a QPointer and does nothing if it is called
        // after this model is gone.
        QPointer<SatelliteStartupChecklistModel> self(this);
        _listenerId = _providers->joinNotifier().addListener([self](const SatelliteJoinSnapshot&) {
            if (self)
                self->readProviders();
        });
        // Takes over the current values straight away, without waiting for the next change.
        readProviders();
    }
    Q_EMIT providersChanged();
}

void SatelliteStartupChecklistModel::detachProviders() {
    // The QPointer is also null when the providers object was destroyed first; its notifier must
    // not be reached through it then.
    if (!_providers)
        return;
    disconnect(_providers, nullptr, this, nullptr);
    // An id of 0 stands for no listener. Setting it back to 0 below keeps a second detach from
    // removing the same id again.
    if (_listenerId != 0)
        _providers->joinNotifier().removeListener(_listenerId);
    _listenerId = 0;
}

void SatelliteStartupChecklistModel::readProviders() {
    if (_providers)
        setInputs(_providers->settings(), _providers->joinNotifier().snapshot());
}

void SatelliteStartupChecklistModel::setInputs(const std::optional<VenquilNetworkSettings>& settings,
                                               const SatelliteJoinSnapshot& join) {
    // Equal inputs send no signal. This matters because changed notifies the phase, the rows and
    // the texts together, and QML would read them all again for nothing.
    if (settings == _settings && join == _join)
        return;
    _settings = settings;
    _join = join;
    Q_EMIT changed();
}

SatelliteChecklistPhase SatelliteStartupChecklistModel::phaseValue() const {
    // The dismissal wins over the join, so a join that fails later in the same process does not
    // bring the checklist back.
    if (dismissedForProcess())
        return SatelliteChecklistPhase::hidden;
    return satelliteChecklistPhase(_settings, _join);
}

QVariantList SatelliteStartupChecklistModel::stepsForQml() const {
    QVariantList list;
    for (const SatelliteChecklistStep& step : steps()) {
        // Each row becomes a map, since QML reads the entries by name. The objectName is a fixed
        // prefix followed by the step's key, which makes it distinct per step.
        list.append(QVariantMap{
            {QStringLiteral("key"), step.key},
            {QStringLiteral("label"), step.label},
            {QStringLiteral("done"), step.done},
            {QStringLiteral("active"), step.active},
            {QStringLiteral("objectName"), QStringLiteral("satellite-checklist-step-") + step.key}});
    }
    return list;
}

bool SatelliteStartupChecklistModel::dismissedForProcess() {
    return satellite_startup_checklist_detail::dismissed();
}

void SatelliteStartupChecklistModel::resetDismissalForTests() {
    satellite_startup_checklist_detail::dismissed() = false;
}

void SatelliteStartupChecklistModel::dismiss() {
    satellite_startup_checklist_detail::dismissed() = true;
    // The phase is computed from the flag on each read, so QML needs this signal to notice that it
    // has become hidden.
    Q_EMIT changed();
}

void SatelliteStartupChecklistModel::start() {
    // Checked again here, as the phase may have changed since the button was drawn.
    if (phaseValue() != SatelliteChecklistPhase::ready)
        return;
    // Dismissed before the signal goes out, so a handler of startRequested already sees the hidden
    // phase. A second tap then fails the check above and reports nothing.
    dismiss();
    Q_EMIT startRequested();
}

void SatelliteStartupChecklistModel::retry() {
    if (phaseValue() != SatelliteChecklistPhase::failed)
        return;
    // Does not dismiss: the checklist stays on failed until a new join snapshot changes the phase,
    // and then shows the progress of the new attempt.
    Q_EMIT retryRequested();
}

void SatelliteStartupChecklistModel::continueWithExistingData() {
    if (phaseValue() != SatelliteChecklistPhase::failed)
        return;
    // The same order as in start: hidden first, then reported, so one failure leads to one
    // request.
    dismiss();
    Q_EMIT continueWithExistingDataRequested();
}

} // namespace venquil
