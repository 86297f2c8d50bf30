/*
 * Chooses the banner for one redraw from settings, LAN status and join state, without keeping
 * anything itself. decideHubNetworkStatusBanner runs its checks in a fixed order and the first
 * that applies settles the result; a model left at its defaults means no banner. The LAN status
 * goes through debounceHubBannerStatus first, and hubStatusBannerFor builds the banner when no
 * earlier check has decided. The caller must pass the returned debounce state into the next call,
 * or the hold-back time cannot add up.
 */
#include "core/network/ui/hub_network_status_banner.h"

#include "core/network/join/satellite_join_state.h"
#include "core/use_cases/network/venquil_network_settings.h"

namespace venquil {

QString HubNetworkStatusBannerTexts::progressFallback() {
    return QStringLiteral("Gegevens worden opgehaald");
}
QString HubNetworkStatusBannerTexts::degradedFallback() {
    return QStringLiteral("Synchronisatie onderbroken — opnieuw proberen");
}
QString HubNetworkStatusBannerTexts::retryButton() {
    return QStringLiteral("Opnieuw proberen");
}
QString HubNetworkStatusBannerTexts::reconnectButton() {
    return QStringLiteral("Opnieuw verbinden");
}
QString HubNetworkStatusBannerTexts::promoteButton() {
    return QStringLiteral("Deze kassa hoofdkassa maken");
}
QString HubNetworkStatusBannerTexts::emergencyHint() {
    return QStringLiteral("Gedeelde tafels en geparkeerde bonnen zijn beperkt tot deze kassa.");
}
QString HubNetworkStatusBannerTexts::checkHubHint() {
    return QStringLiteral(
        "Controleer of de hoofdkassa aan staat en beide kassa’s op hetzelfde netwerk zitten.");
}
QString HubNetworkStatusBannerTexts::promoteMessage() {
    return QStringLiteral(
        "Automatisch omzetten naar hoofdkassa is in deze versie nog niet beschikbaar. Er is een "
        "auditregistratie voorbereid. Neem contact op met support voordat u handmatig wisselt — anders "
        "ontstaat risico op dubbele hoofdkassa’s (split-brain).");
}
QString HubNetworkStatusBannerTexts::emergencySentence() {
    return QStringLiteral("Noodmodus actief. Verkopen kan doorgaan.");
}

// Holds back a change to reconnecting or degraded until the shown status has gone unconfirmed for
// 1.5 seconds. With hubConnected confirmed at 10.0 s, reconnecting at 10.4 s still gives
// hubConnected, and at 11.5 s it gives reconnecting. No timer runs here: the switch appears at the
// first redraw after the limit.
std::pair<NetworkUiStatus, HubBannerDebounceState>
debounceHubBannerStatus(const HubBannerDebounceState& state, NetworkUiStatus current,
                        const QDateTime& nowUtc) {
    HubBannerDebounceState next = state;
    const bool heldBackKind =
        current == NetworkUiStatus::reconnecting || current == NetworkUiStatus::degraded;
    // Shown at once: the very first status, an unchanged one, and any kind that is not held back.
    // Each also renews confirmedAt, so a short return to the shown status restarts the wait.
    if (!state.shownStatus || *state.shownStatus == current || !heldBackKind) {
        next.shownStatus = current;
        next.confirmedAt = nowUtc;
        return {current, next};
    }
    // Milliseconds times 1000, to compare with a limit in microseconds: 1499 ms gives 1,499,000
    // and is held, 1500 ms passes. A clock set back makes this negative and prolongs the hold.
    const qint64 elapsedMicros = state.confirmedAt.msecsTo(nowUtc) * 1000;
    if (elapsedMicros >= HubNetworkStatusBannerTexts::kHoldBackMicros) {
        next.shownStatus = current;
        next.confirmedAt = nowUtc;
        return {current, next};
    }
    // confirmedAt stays as it was; renewing it here would restart the wait at each redraw, and
    // frequent redraws would keep the new status hidden.
    return {*state.shownStatus, next};
}

static HubBannerColorRole hubBannerColorFor(NetworkUiStatus status) {
    switch (status) {
    case NetworkUiStatus::reconnecting:
    case NetworkUiStatus::degraded:
        return HubBannerColorRole::warning;
    case NetworkUiStatus::emergencyMode:
    case NetworkUiStatus::hubDisconnected:
    case NetworkUiStatus::staleConnection:
    case NetworkUiStatus::protocolMismatch:
        return HubBannerColorRole::danger;
    // A status not listed above, a newly added one included, gets the neutral colours.
    default:
        return HubBannerColorRole::neutral;
    }
}

HubNetworkStatusBannerModel hubStatusBannerFor(NetworkUiStatus status, bool satelliteRole,
                                               bool canManageSettings) {
    using T = HubNetworkStatusBannerTexts;
    const NetworkStatusBadgeModel badge = NetworkStatusBadgeModel::fromStatus(status);
    HubNetworkStatusBannerModel model;
    model.kind = HubBannerKind::status;
    model.status = status;
    model.colorRole = hubBannerColorFor(status);
    model.label = badge.shortLabel;
    // Emergency mode replaces the badge's title and message with one sentence that says selling
    // can go on.
    model.text = status == NetworkUiStatus::emergencyMode
                     ? T::emergencySentence()
                     : badge.title + QStringLiteral(" — ") + badge.message;
    // Other statuses get a label and a sentence, but no hints or buttons. A new status that needs
    // a reconnect button must be added here as well as to the colours.
    const bool withActions =
        status == NetworkUiStatus::emergencyMode || status == NetworkUiStatus::reconnecting ||
        status == NetworkUiStatus::degraded || status == NetworkUiStatus::staleConnection ||
        status == NetworkUiStatus::hubDisconnected || status == NetworkUiStatus::protocolMismatch;
    if (!withActions)
        return model;
    if (status == NetworkUiStatus::emergencyMode)
        model.hints.append(T::emergencyHint());
    if (status == NetworkUiStatus::staleConnection || status == NetworkUiStatus::degraded)
        model.hints.append(T::checkHubHint());
    // Reconnecting is open to any operator here; promoting needs both the satellite role and the
    // right to manage settings, and is otherwise left out rather than disabled.
    model.buttons.push_back({T::reconnectButton(), HubBannerAction::reconnect, true});
    if (satelliteRole && canManageSettings)
        model.buttons.push_back({T::promoteButton(), HubBannerAction::promoteToHub, true});
    return model;
}

static bool hubBannerIsBootstrapping(SatelliteJoinState state) {
    return state == SatelliteJoinState::bootstrapPending || state == SatelliteJoinState::bootstrapSyncing ||
           state == SatelliteJoinState::bootstrapApplying;
}

// An empty detail counts as missing, so the banner does not appear without a sentence.
static QString hubBannerTextOr(const std::optional<QString>& text, const QString& fallback) {
    return text && !text->isEmpty() ? *text : fallback;
}

QString HubNetworkStatusBannerTexts::roleDamagedText() {
    return QStringLiteral(
        "De netwerkrol van deze kassa is onleesbaar. Deze kassa werkt zelfstandig; stel het "
        "netwerk opnieuw in.");
}

HubBannerDecision decideHubNetworkStatusBanner(const std::optional<VenquilNetworkSettings>& settings,
                                               NetworkUiStatus current, const SatelliteJoinSnapshot& join,
                                               bool canManageSettings, const QDateTime& nowUtc,
                                               const HubBannerDebounceState& debounce) {
    using T = HubNetworkStatusBannerTexts;
    HubBannerDecision decision;
    // The early returns before the debounce call hand the caller's state back unchanged.
    decision.debounce = debounce;
    // Nothing stores the standalone role: read back, it means the stored role was damaged or unknown and the
    // register was started on its own with the network off. The operator must know why.
    if (settings && settings->role == VenquilDeviceRole::standalone && !settings->networkEnabled) {
        decision.model.kind = HubBannerKind::roleDamaged;
        decision.model.colorRole = HubBannerColorRole::warning;
        decision.model.text = T::roleDamagedText();
        return decision;
    }
    // Missing settings and a switched-off network both give no banner.
    if (!settings || !settings->networkEnabled)
        return decision;

    // Runs before the role and join checks, so the hold-back keeps following the LAN status on
    // redraws where those checks hide it.
    const auto [shown, nextDebounce] = debounceHubBannerStatus(debounce, current, nowUtc);
    decision.debounce = nextDebounce;

    const VenquilDeviceRole role = settings->role;
    if (role == VenquilDeviceRole::hub)
        return decision;
    const bool satellite = role == VenquilDeviceRole::satellite;

    // Comes before the status checks: during a bootstrap the progress text takes precedence over
    // whatever the connection reports.
    if (satellite && hubBannerIsBootstrapping(join.state)) {
        decision.model.kind = HubBannerKind::progress;
        decision.model.colorRole = HubBannerColorRole::info;
        decision.model.showsSpinner = true;
        decision.model.text = hubBannerTextOr(join.detail, T::progressFallback());
        return decision;
    }
    // A satellite that is runtimeReady gets no banner whatever the LAN status; the join state has
    // to leave runtimeReady before one can appear.
    if (satellite && join.state == SatelliteJoinState::runtimeReady)
        return decision;

    // These statuses call for no status banner, yet the join itself may be degraded while the
    // connection is fine; that case gets its own warning.
    if (shown == NetworkUiStatus::disabled || shown == NetworkUiStatus::standalone ||
        shown == NetworkUiStatus::hubConnected) {
        if (satellite && join.state == SatelliteJoinState::degraded) {
            decision.model.kind = HubBannerKind::degraded;
            decision.model.colorRole = HubBannerColorRole::warning;
            decision.model.text = hubBannerTextOr(join.detail, T::degradedFallback());
            // Without the right to manage settings the retry button stays visible but disabled.
            decision.model.buttons.push_back(
                {T::retryButton(), HubBannerAction::reconnect, canManageSettings});
        }
        return decision;
    }

    // Uses the debounced status, not `current`; otherwise a brief reconnect would flash on screen.
    decision.model = hubStatusBannerFor(shown, satellite, canManageSettings);
    return decision;
}

} // namespace venquil
