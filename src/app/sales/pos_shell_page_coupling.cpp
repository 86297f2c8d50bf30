/*
 * Finishes every coupling operation at once with a neutral result: no dialog opens, the download
 * outcome is not read, no hub is found and coupling reports false. The coroutines contain no
 * co_await, so they wait for nothing.
 */
#include "app/pos_shell/eerste_start_na_koppelen.h"
#include "app/sales/pos_shell_page_state.h"
#include "services/hub/lan_hub_discovery.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

QCoro::Task<void> PosShellPageState::_maybeOpenPendingNetworkSetup() {
    co_return;
}

void PosShellPageState::_verwerkVolledigeDownload(const VolledigeDownloadUitkomst& /*outcome*/) {}

QCoro::Task<void> PosShellPageState::_toonEersteSyncMislukt(VolledigeDownloadUitkomst /*outcome*/) {
    co_return;
}

QCoro::Task<void> PosShellPageState::_showKassaGekoppeldDialog() {
    co_return;
}

// nullopt means no hub was found, which leaves a caller nothing to pass to
// _koppelAanGevondenHoofdkassa.
QCoro::Task<std::optional<HubDiscoverResult>> PosShellPageState::_zoekBestaandeHoofdkassa() {
    co_return std::nullopt;
}

QCoro::Task<bool> PosShellPageState::_koppelAanGevondenHoofdkassa(HubDiscoverResult /*hub*/) {
    co_return false;
}

} // namespace venquil
