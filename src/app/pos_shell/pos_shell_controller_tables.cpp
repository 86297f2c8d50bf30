// Opening and keeping tables, and the bills on a table: a table becomes the active order of the sales
// screen, is put aside again, gets further bills, and a direct sale is booked onto it.

#include "app/pos_shell/pos_shell_controller.h"

namespace venquil {

QCoro::Task<void> PosShellController::openTable(QString, std::optional<qint64>) {
    co_return;
}
QCoro::Task<void> PosShellController::activateTable(QString, std::optional<qint64>) {
    co_return;
}
QCoro::Task<void> PosShellController::suspendActiveTableOrder(std::optional<QString>, bool) {
    co_return;
}
QCoro::Task<void> PosShellController::resumeActiveTableForActorIfAny() {
    co_return;
}
void PosShellController::showTableParkingBlockedInfo() {}
QCoro::Task<void> PosShellController::nieuweRekeningOpTafel() {
    co_return;
}
QCoro::Task<void> PosShellController::addOrderToTable(QString) {
    co_return;
}
QCoro::Task<void> PosShellController::openRekening(qint64) {
    co_return;
}
QCoro::Task<void> PosShellController::bookCurrentOrderToTable(QString, bool, std::optional<QString>,
                                                              std::optional<qint64>) {
    co_return;
}
QCoro::Task<QString> PosShellController::_activateExistingTableOrder(QString orderId) {
    co_return orderId;
}
QCoro::Task<PosTafelBonWeergave> PosShellController::_loadTableOrdersShellSnapshot(QStringList) {
    co_return {};
}
QCoro::Task<PosTafelBonWeergave> PosShellController::_loadOrderShellSnapshot(QString) {
    co_return {};
}

} // namespace venquil
