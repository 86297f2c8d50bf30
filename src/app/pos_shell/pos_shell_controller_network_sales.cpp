// Sales of all registers in the cash journal: the main register's copies of every register's receipts,
// listed and reprinted on this register's printer.

#include "app/pos_shell/pos_shell_controller.h"

namespace venquil {

QCoro::Task<std::optional<QList<PosNetworkSaleView>>> PosShellController::loadNetworkSales() {
    co_return std::nullopt;
}
QCoro::Task<std::optional<ReceiptPrintOutcome>> PosShellController::reprintNetworkSale(QString) {
    co_return std::nullopt;
}

} // namespace venquil
