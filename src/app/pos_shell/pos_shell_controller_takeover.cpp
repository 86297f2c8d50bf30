// Table takeover between registers: claiming, adopting and unpacking another register's bills, marking a
// table as taken over elsewhere, republishing this register's tables, and the support tools' release.

#include "app/pos_shell/pos_shell_controller.h"

namespace venquil {

QCoro::Task<void> PosShellController::markTafelOvergenomen(QStringList, QString) {
    co_return;
}
QCoro::Task<void> PosShellController::herpubliceerEigenTafelbonnen() {
    co_return;
}
QCoro::Task<PosLegeTafelVrijgave> PosShellController::geefLegeTafelVrij(QString, QString) {
    co_return {};
}
QCoro::Task<QList<PosBezetteTafelSupport>> PosShellController::bezetteTafelsVoorSupport() {
    co_return {};
}
QCoro::Task<PosTafelOvername> PosShellController::_neemTafelbonnenOver(QString) {
    co_return {};
}
QCoro::Task<void> PosShellController::_neemEigenaarschapTafelbonnenOver(QStringList) {
    co_return;
}
QCoro::Task<void> PosShellController::_geefAchtergeblevenHubTafelsVrij() {
    co_return;
}

} // namespace venquil
