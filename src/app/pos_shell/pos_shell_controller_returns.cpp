// Return on receipt: finding the earlier sale on this register or any register of the location, the
// refund method, and booking the return with a claim at the main register.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/use_cases/returns/retour_op_hoofdkassa.h"
#include "core/use_cases/sales/linked_retour_command.h"

namespace venquil {

QCoro::Task<LinkedRetourLookupResult> PosShellController::lookupSaleForLinkedRetour(QString) {
    co_return {};
}
QCoro::Task<LinkedRetourLookupResult> PosShellController::kiesBonVoorLinkedRetour(QString) {
    co_return {};
}
QCoro::Task<PosTerugbetaalwijze> PosShellController::terugbetaalwijzeVoor(SaleEntry,
                                                                          QList<SalePaymentEntry>) {
    co_return {};
}
QCoro::Task<QString> PosShellController::betaalwijzenVan(QList<SalePaymentEntry>) {
    co_return {};
}
QString PosShellController::bonnummerVan(const SaleEntry&) const {
    return {};
}
QCoro::Task<std::optional<QString>> PosShellController::executeLinkedRetour(SaleEntry, QString, QString,
                                                                            QList<LinkedRetourLineInput>,
                                                                            std::optional<QString>) {
    co_return std::nullopt;
}
QCoro::Task<std::optional<RetourClaimUitkomst>>
PosShellController::_retourClaimen(QString, QList<LinkedRetourLineInput>, QString) {
    co_return std::nullopt;
}
QCoro::Task<void> PosShellController::_retourVrijgeven(QString) {
    co_return;
}
QCoro::Task<QString> PosShellController::_runLinkedRetourCommand(ExecuteLinkedRetourCommand command) {
    co_return command.retourSaleId;
}

} // namespace venquil
