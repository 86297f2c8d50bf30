// Online orders in the register: the handling of an accepted order, cancellations, and loading an
// order's lines into the active sale.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/online/online_order_records.h"

namespace venquil {

QCoro::Task<std::optional<QString>> PosShellController::verwerkOnlineBestellingEenmalig(OnlineOrderDetail) {
    co_return std::nullopt;
}
QCoro::Task<void> PosShellController::printOnlineOrderBonOnAccept(OnlineOrderDetail) {
    co_return;
}
QCoro::Task<std::optional<QString>>
PosShellController::verwerkGeaccepteerdeOnlineBestelling(OnlineOrderDetail) {
    co_return std::nullopt;
}
QCoro::Task<std::optional<QString>> PosShellController::verwerkOnlineAnnulering(OnlineOrderDetail) {
    co_return std::nullopt;
}
QCoro::Task<PosOnlineLaadResultaat>
PosShellController::loadOnlineOrderIntoActiveSale(QList<PosOnlineLaadRegel>, std::optional<QString>, qint64,
                                                  std::optional<QString>, QList<OnlineOrderLine>) {
    co_return {};
}

} // namespace venquil
