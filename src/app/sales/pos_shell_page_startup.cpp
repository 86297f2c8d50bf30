/*
 * Answers the start-up, lifecycle and preference calls with empty bodies or coroutines that finish
 * at once; dispose is the one that changes state. Setting _disposed makes isAlive() false, which
 * is what stops flows that resume after a wait.
 */
#include "app/sales/pos_shell_page_state.h"

#include <QDateTime>
#include <QKeyEvent>

namespace venquil {

void PosShellPageState::initState() {}

void PosShellPageState::onFirstFrame() {}

QCoro::Task<void> PosShellPageState::_bootstrapPriceContextAndShell() {
    co_return;
}

QCoro::Task<void> PosShellPageState::_applyPriceList(QString /*priceListId*/) {
    co_return;
}

void PosShellPageState::applyPriceList(const QString& /*priceListId*/) {}

// False reports the key as not consumed, whatever key it is.
bool PosShellPageState::_handleHardwareKeyForScanning(const QKeyEvent& /*event*/) {
    return false;
}

void PosShellPageState::didChangeAppLifecycleState(Qt::ApplicationState /*state*/) {}

void PosShellPageState::dispose() {
    // A second call ends here, so disposing explicitly and then again through the destructor has
    // no further effect.
    if (_disposed)
        return;
    _disposed = true;
}

QCoro::Task<void> PosShellPageState::_hydrateLocalPosPresentationPrefsFromDrift() {
    co_return;
}

QCoro::Task<void> PosShellPageState::_rehydratePinPrefsFromDrift() {
    co_return;
}

void PosShellPageState::_updateKioskScreensaverConfig(const QString& /*json*/) {}

void PosShellPageState::_startKioskIdleTimer() {}

void PosShellPageState::_dismissScreensaver() {}

} // namespace venquil
