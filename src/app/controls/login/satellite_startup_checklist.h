#pragma once

// The checklist that covers the sales screen of an extra register while it joins its main register: the
// steps of the join with their progress and the way on (start, retry, or go on with the data on the device).
// It keeps nothing of its own but the process-wide dismissal; everything else follows the LAN settings and
// the join snapshot.

#include "core/network/join/satellite_join_state.h"
#include "core/use_cases/network/venquil_network_settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class VenquilNetworkProviders;

enum class SatelliteChecklistPhase { hidden, busy, ready, failed };

// "hidden", "busy", "ready", "failed".
QString satelliteChecklistPhaseName(SatelliteChecklistPhase phase);
// The phase of a join state alone: busy while bootstrapping, ready when running, failed when degraded or in
// the emergency mode, hidden otherwise (demo, pairing, paired).
SatelliteChecklistPhase satelliteChecklistPhaseOf(SatelliteJoinState state);
// Hidden as well without settings, with the LAN network off or on a device that is no satellite.
SatelliteChecklistPhase satelliteChecklistPhase(const std::optional<VenquilNetworkSettings>& settings,
                                                const SatelliteJoinSnapshot& join);

struct SatelliteChecklistStep {
    QString key; // the bootstrap step
    QString label;
    bool done = false;
    bool active = false;

    bool operator==(const SatelliteChecklistStep&) const = default;
};

// The rows in their order; the wipe row only when the master data was wiped before the sync.
QList<SatelliteChecklistStep> satelliteChecklistSteps(const SatelliteJoinSnapshot& join);
// The failed footer's text: the join's detail, or the general sentence when there is none.
QString satelliteChecklistFailureText(const std::optional<QString>& detail);

class SatelliteStartupChecklistModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The LAN values of the process (a VenquilNetworkProviders); the checklist follows its settings and join.
    Q_PROPERTY(QObject* providers READ providers WRITE setProviders NOTIFY providersChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    // Maps with key, label, done, active and objectName.
    Q_PROPERTY(QVariantList steps READ stepsForQml NOTIFY changed)
    Q_PROPERTY(QString busyDetail READ busyDetail NOTIFY changed)   // "" when none
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed) // for the failed phase
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)

public:
    explicit SatelliteStartupChecklistModel(QObject* parent = nullptr);
    ~SatelliteStartupChecklistModel() override;

    QObject* providers() const;
    void setProviders(QObject* providers);
    // Direct inputs, for a holder other than the providers and for tests.
    void setInputs(const std::optional<VenquilNetworkSettings>& settings, const SatelliteJoinSnapshot& join);

    SatelliteChecklistPhase phaseValue() const;
    bool shown() const { return phaseValue() != SatelliteChecklistPhase::hidden; }
    QString phaseName() const { return satelliteChecklistPhaseName(phaseValue()); }
    QList<SatelliteChecklistStep> steps() const { return satelliteChecklistSteps(_join); }
    QVariantList stepsForQml() const;
    QString busyDetail() const { return _join.detail.value_or(QString()); }
    QString failureText() const { return satelliteChecklistFailureText(_join.detail); }
    static QString title() { return QStringLiteral("Venquil"); }
    static QString subtitle() { return QStringLiteral("Kassa wordt gekoppeld met de hoofdkassa"); }

    // Once dismissed ("Start kassa" or "Doorgaan met bestaande data"), the checklist stays away for the rest
    // of the process, also on a rebuilt sales screen.
    static bool dismissedForProcess();
    // Tests start again from a fresh process state.
    static void resetDismissalForTests();

    // The footer's buttons; each reports its signal. Start and continue dismiss the checklist.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void continueWithExistingData();

Q_SIGNALS:
    void providersChanged();
    void changed();
    void startRequested();
    void retryRequested();
    void continueWithExistingDataRequested();

private:
    void readProviders();
    void detachProviders();
    void dismiss();

    QPointer<VenquilNetworkProviders> _providers;
    int _listenerId = 0;
    std::optional<VenquilNetworkSettings> _settings;
    SatelliteJoinSnapshot _join;
};

} // namespace venquil
