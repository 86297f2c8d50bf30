#pragma once

// The sales page's reactions to values that change outside it: their pure decisions (when a reaction
// fires) and the page's part that holds the previous values, the timers and the steps the reactions start.
// Every empty step uses the page's controller or page operation; tests replace them.

#include "app/online/online_wachter_melding_provider.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/network/join/satellite_join_state.h"
#include "core/settings/venquil_settings_enums.h"
#include "core/settings/venquil_settings_sources.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace venquil {

class SatelliteJoinNotifier;

// A satellite whose join became ready: the previous state was not runtimeReady (or there was none).
bool pageJoinBecameReady(std::optional<SatelliteJoinState> previous, SatelliteJoinState next);
// Another register closed the day: the tick went up.
bool pageZClosedTickRaised(std::optional<int> previous, int next);
// A new online-order watcher notice: there is one and its sequence number differs from the previous one's.
bool pageOnlineMeldingIsNew(const std::optional<OnlineWachterMelding>& previous,
                            const std::optional<OnlineWachterMelding>& next);
// The signed-in user changed: a previous context exists and its user id or system-owner flag differs.
bool pageUserSwitched(const std::optional<VenquilUserContext>& previous, const VenquilUserContext& next);
// Nobody is signed in: no user id and not the system-owner session.
bool pageNobodySignedIn(const VenquilUserContext& context);
// The day-closed message of another register's Z report.
QString pageZClosedMessage();

struct PosShellPageState::ReactionParts {
    // The steps; each empty one uses the page's controller (a forced initialize, the product grid refresh,
    // the price display sync, parking the outgoing user's work, the table resumption) or the page's kiosk
    // sign-in. `kioskBedankt` stands in for the kiosk's after-order timer and thank-you screen, which come
    // with the kiosk screens: empty, it does nothing.
    std::function<QCoro::Task<void>()> herlaadSessie;
    std::function<QCoro::Task<void>()> ververstProductGrid;
    std::function<void()> syncPrijsWeergave;
    std::function<QCoro::Task<void>(QString outgoingUserId)> parkeerVoorGebruikerswissel;
    std::function<QCoro::Task<void>()> hervatTafel;
    std::function<void()> zorgKioskAangemeld;
    std::function<void(QString saleId)> kioskBedankt;
    // Between a master-data tick and the reload, and between automatic kiosk sign-ins.
    int masterdataDebounceMs = 200;
    int kioskGuardMs = 10'000;

    // The values the reactions saw last.
    bool registered = false;
    std::optional<SatelliteJoinState> joinState;
    std::optional<int> zClosedTick;
    std::optional<OnlineWachterMelding> onlineMelding;
    std::optional<int> masterdataTick;
    std::optional<VenquilPosProductScreenCategoryMode> categoryMode;
    std::optional<VenquilPosProductTileVisualMode> tileVisualMode;
    std::optional<VenquilUserContext> userContext;

    // The 10 s guard after an automatic kiosk sign-in (a child of the page).
    QTimer* kioskGuard = nullptr;
    SatelliteJoinNotifier* joinNotifier = nullptr;
    int joinListenerId = 0;
    std::vector<QMetaObject::Connection> connections;

    ReactionParts() = default;
    ReactionParts(const ReactionParts&) = delete;
    ReactionParts& operator=(const ReactionParts&) = delete;
    // Removes the join listener and the connections.
    ~ReactionParts();
};

} // namespace venquil
