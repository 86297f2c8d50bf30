/*
 * Accepts hub events and session revocations without reading them. Both coroutines complete
 * without waiting, so awaiting one neither holds up the caller nor changes page state.
 */
#include "app/sales/pos_shell_page_state.h"
#include "core/hub/hub_state_records.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

QCoro::Task<void> PosShellPageState::_startHubNetworkRuntime() {
    co_return;
}

void PosShellPageState::onRealtimeEvent(const HubEventEnvelope& /*envelope*/) {}

QCoro::Task<void> PosShellPageState::onHubConnected() {
    co_return;
}

void PosShellPageState::onSessionRevoked(const QString& /*revokedUserId*/, const QString& /*sourceDeviceId*/,
                                         const std::optional<QString>& /*revokedDeviceId*/) {}

} // namespace venquil
