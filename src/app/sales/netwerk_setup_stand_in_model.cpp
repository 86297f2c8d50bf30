/*
 * Keeps the open state of the page and lets the caller of toon wait until sluit closes it.
 */
#include "app/sales/netwerk_setup_stand_in_model.h"

#include "services/runtime/signal_or_gone.h"

namespace venquil {

QString NetwerkSetupStandInModel::tekst() {
    return QStringLiteral("Het instellen van het netwerk is op deze kassa nog niet beschikbaar.");
}

QCoro::Task<void> NetwerkSetupStandInModel::toon(bool startDiscoveryAtOnce) {
    _startDiscoveryAtOnce = startDiscoveryAtOnce;
    _open = true;
    Q_EMIT changed();
    auto closing = signalOrGone(this, &NetwerkSetupStandInModel::gesloten);
    co_await closing;
}

void NetwerkSetupStandInModel::sluit() {
    if (!_open)
        return;
    _open = false;
    // The page already reads as closed when gesloten wakes the waiter; a second sluit emits
    // nothing.
    Q_EMIT changed();
    Q_EMIT gesloten();
}

} // namespace venquil
