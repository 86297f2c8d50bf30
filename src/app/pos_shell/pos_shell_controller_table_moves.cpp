// Moving parts of a table order elsewhere: split lines off to another table, a direct sale or a new bill,
// move the bill to another table, and hand a table over to another register.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/use_cases/sales/split_order_lines_command.h"

namespace venquil {

QCoro::Task<void> PosShellController::splitsEnVerhuizen(QList<SplitLineSelection>, QString,
                                                        std::optional<qint64>, bool) {
    co_return;
}
QCoro::Task<void> PosShellController::splitsEnAfrekenen(QList<SplitLineSelection>) {
    co_return;
}
QCoro::Task<void> PosShellController::splitsNaarNieuweRekening(QList<SplitLineSelection>) {
    co_return;
}
QCoro::Task<void> PosShellController::transferActiveTableTo(QString, std::optional<qint64>, bool) {
    co_return;
}
QCoro::Task<void> PosShellController::geefTafelDoorAanAndereKassa(QString) {
    co_return;
}
QCoro::Task<void> PosShellController::ontvangTafelOverdracht(QString, QString) {
    co_return;
}
QCoro::Task<void> PosShellController::_openDoorgegevenTafel() {
    co_return;
}

} // namespace venquil
