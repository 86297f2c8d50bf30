// Kitchen lines from the register: the new lines of a table order as order tickets, quantity changes and
// removals of lines the kitchen already has as addition and cancellation tickets, and the stamping of
// lines as sent.

#include "app/pos_shell/pos_shell_controller.h"

namespace venquil {

PosKitchenQuantityChanges PosShellController::pendingKitchenChanges(const QString& orderId) const {
    PosKitchenQuantityChanges changes;
    const auto notes = _keukenwijzigingen.value(orderId);
    for (auto it = notes.begin(); it != notes.end(); ++it)
        if (it.value().delta != 0)
            changes.insert(it.key(), it.value().delta);
    return changes;
}

void PosShellController::_noteerKeukenwijziging(const QString& orderId,
                                                const std::vector<OrderLineEntry>& linesBefore,
                                                const PosKitchenQuantityChanges& changes) {
    // Stub until the kitchen step lands: notes every change of a known top-level line.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == 0)
            continue;
        for (const OrderLineEntry& line : linesBefore)
            if (line.id == it.key() && !line.parentOrderLineId)
                _keukenwijzigingen[orderId][line.id].delta += it.value();
    }
}

QCoro::Task<void> PosShellController::stuurNieuweKeukenregels(QString, std::optional<QString>) {
    co_return;
}

QCoro::Task<QSet<QString>> PosShellController::printerRollenVanHuidigeBon() {
    co_return {};
}

QCoro::Task<void> PosShellController::_verstuurKeukenwijzigingen(QString) {
    co_return;
}

QCoro::Task<void> PosShellController::_stempelKeukenregels(std::vector<OrderLineEntry>, QStringList) {
    co_return;
}

QCoro::Task<void> PosShellController::_stempelHeleBonAlsVerstuurd(QString) {
    co_return;
}

QCoro::Task<OrderFoundationEntry> PosShellController::_ensureOrderNumber(OrderFoundationEntry order) {
    co_return order;
}

QCoro::Task<std::optional<QString>> PosShellController::_tafelLabelVoorOrder(OrderFoundationEntry) {
    co_return std::nullopt;
}

} // namespace venquil
