#pragma once

// What the LAN status banner above the sales screen shows, decided as a pure function of the LAN settings,
// the current LAN status, the join snapshot, the operator's right to manage settings and the time. The
// banner's status debounce is a value the caller keeps between redraws and replaces with the one given back.

#include "core/network/ui/network_ui_status.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

struct SatelliteJoinSnapshot;
struct VenquilNetworkSettings;

// `roleDamaged`: the stored LAN role could not be read, so the register runs on its own with the network off.
enum class HubBannerKind { none, progress, degraded, status, roleDamaged };

// Semantic colour set of the banner: info, warning and danger colours, or the neutral surface with its
// normal text colour.
enum class HubBannerColorRole { info, warning, danger, neutral };

enum class HubBannerAction { reconnect, promoteToHub };

struct HubBannerButton {
    QString text;
    HubBannerAction action = HubBannerAction::reconnect;
    bool enabled = true;

    bool operator==(const HubBannerButton&) const = default;
};

struct HubNetworkStatusBannerModel {
    static constexpr int kMaxTextLines = 2;
    static constexpr int kColorAnimationMs = 200;
    // Hint lines are drawn in the banner's text colour at this opacity.
    static constexpr double kHintOpacity = 0.7;

    HubBannerKind kind = HubBannerKind::none;
    HubBannerColorRole colorRole = HubBannerColorRole::neutral;
    // The status a status banner shows.
    std::optional<NetworkUiStatus> status;
    // Bold label before the sentence (status banner only).
    QString label;
    // The sentence; at most two lines, cut with an ellipsis.
    QString text;
    bool showsSpinner = false;
    QStringList hints;
    std::vector<HubBannerButton> buttons;

    bool operator==(const HubNetworkStatusBannerModel&) const = default;
};

// The banner's status debounce: the status shown (none at first) and when it was last confirmed (UTC).
struct HubBannerDebounceState {
    std::optional<NetworkUiStatus> shownStatus;
    QDateTime confirmedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

    bool operator==(const HubBannerDebounceState&) const = default;
};

struct HubBannerDecision {
    HubNetworkStatusBannerModel model;
    HubBannerDebounceState debounce;
};

struct HubNetworkStatusBannerTexts {
    // Microseconds a new reconnecting or degraded status is held back.
    static constexpr qint64 kHoldBackMicros = 1'500'000;
    // How long the promote message stays on screen.
    static constexpr int kPromoteMessageDurationMs = 6000;

    static QString progressFallback();  // "Gegevens worden opgehaald"
    static QString degradedFallback();  // "Synchronisatie onderbroken — opnieuw proberen"
    static QString retryButton();       // "Opnieuw proberen"
    static QString reconnectButton();   // "Opnieuw verbinden"
    static QString promoteButton();     // "Deze kassa hoofdkassa maken"
    static QString emergencyHint();     // shared tables limited to this register
    static QString checkHubHint();      // check the main register and the network
    static QString promoteMessage();    // shown for 6 s after the promote button
    static QString emergencySentence(); // "Noodmodus actief. Verkopen kan doorgaan."
    static QString roleDamagedText();   // the stored LAN role is unreadable
};

// The status the banner uses for `current`, and the debounce state after this redraw.
std::pair<NetworkUiStatus, HubBannerDebounceState>
debounceHubBannerStatus(const HubBannerDebounceState& state, NetworkUiStatus current,
                        const QDateTime& nowUtc);

// The status banner for one status (colours, label, sentence, hints and buttons).
HubNetworkStatusBannerModel hubStatusBannerFor(NetworkUiStatus status, bool satelliteRole,
                                               bool canManageSettings);

// What the banner shows on this redraw. `canManageSettings`: the operator holds manageSettings.
HubBannerDecision decideHubNetworkStatusBanner(const std::optional<VenquilNetworkSettings>& settings,
                                               NetworkUiStatus current, const SatelliteJoinSnapshot& join,
                                               bool canManageSettings, const QDateTime& nowUtc,
                                               const HubBannerDebounceState& debounce);

} // namespace venquil
