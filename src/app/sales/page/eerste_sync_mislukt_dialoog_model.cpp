/*
 * Makes a dialog awaitable: toon opens it and waits for `gesloten`, while each way of closing runs
 * through sluit, which carries the choice as an int.
 */
#include "app/sales/page/eerste_sync_mislukt_dialoog_model.h"
#include "core/runtime/owner_guard.h"

#include "services/runtime/signal_or_gone.h"

#include <QPointer>

namespace venquil {

QCoro::Task<std::optional<EersteSyncMisluktKeuze>>
EersteSyncMisluktDialoogModel::toon(QString supportDetail) {
    QPointer<EersteSyncMisluktDialoogModel> self(this);
    _supportDetail = std::move(supportDetail);
    _open = true;
    Q_EMIT openChanged();
    auto closing = signalValueOrGone(this, &EersteSyncMisluktDialoogModel::gesloten);
    const std::optional<int> keuze = co_await closing;
    // Only values that kiesLater or kiesOpnieuwProberen took from the enum get past this to the
    // cast.
    if (!keuze || !self || *keuze < 0)
        co_return std::nullopt;
    co_return static_cast<EersteSyncMisluktKeuze>(*keuze);
}

void EersteSyncMisluktDialoogModel::kiesLater() {
    sluit(static_cast<int>(EersteSyncMisluktKeuze::later));
}

void EersteSyncMisluktDialoogModel::kiesOpnieuwProberen() {
    sluit(static_cast<int>(EersteSyncMisluktKeuze::opnieuwProberen));
}

void EersteSyncMisluktDialoogModel::sluitZonderKeuze() {
    sluit(-1);
}

void EersteSyncMisluktDialoogModel::sluit(int keuze) {
    // A second tap after closing is dropped, so one opening gives one answer.
    if (!_open)
        return;
    _open = false;
    Q_EMIT openChanged();
    Q_EMIT gesloten(keuze);
}

} // namespace venquil
