// Table recall: a paid table receipt is returned in full and the table reopens prefilled with its lines.

#include "app/pos_shell/pos_shell_controller.h"

namespace venquil {

QCoro::Task<std::optional<QString>> PosShellController::corrigeerBonBlokkade(QList<SaleLineEntry>,
                                                                             SaleEntry) {
    co_return std::nullopt;
}
QCoro::Task<std::optional<QString>> PosShellController::corrigeerBonVolledig(QList<SaleLineEntry>, SaleEntry,
                                                                             QString, QString) {
    co_return std::nullopt;
}

} // namespace venquil
