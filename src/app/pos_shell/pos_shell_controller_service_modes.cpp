// How the customer takes a direct sale (eat in, take away, delivery): the mode chosen per order and the
// location's setting kept in the device's key-value table.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/repositories/device/pos_local_kv_repository.h"

namespace venquil {

// Reading the mode can also change state. With an active order, the pending choice is handed to
// `promotePending` before the mode is looked up, so a mode picked earlier is taken into account in
// the answer. A table order returns before that and leaves the pending choice alone.
std::optional<QString> PosShellController::chosenServiceMode() {
    if (_state.activeOrderType() == QStringLiteral("table"))
        return std::nullopt;
    if (const auto& orderId = _state.activeOrderId()) {
        _serviceModes.promotePending(*orderId);
        return _serviceModes.modeFor(*orderId);
    }
    // Without an active order there is no id to store a mode under, so the choice waits in
    // `pending`.
    return _serviceModes.pending;
}

void PosShellController::selectServiceMode(const QString& mode) {
    if (_state.activeOrderType() == QStringLiteral("table") || !isServiceMode(mode))
        return;
    // Asked through `chosenServiceMode` and not read directly, so a pending choice is promoted
    // before the comparison below.
    const std::optional<QString> chosen = chosenServiceMode();
    // Selecting the mode that is already chosen takes it off again: with A chosen, selecting A
    // stores nothing, while selecting B stores B.
    const std::optional<QString> next = chosen == mode ? std::nullopt : std::optional<QString>(mode);
    if (const auto& orderId = _state.activeOrderId())
        _serviceModes.setMode(*orderId, next);
    else
        _serviceModes.pending = next;
}

// Reads the table only while `aan` has no value; once it has one, later calls answer from memory.
// If `aan` is still empty after loading, the answer is false.
QCoro::Task<bool> PosShellController::laadBestelwijze() {
    if (_bestelwijze.aan)
        co_return *_bestelwijze.aan;
    auto reading = _deps.database.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        return std::make_pair(kv.getString(QString::fromLatin1(kServiceModeEnabledKey)),
                              kv.getString(QString::fromLatin1(kServiceModeWijzenKey)));
    });
    const auto stored = co_await guard(this, reading);
    const BestelwijzeInstellingWaarde loaded =
        BestelwijzeInstelling::laad(_bestelwijze, stored.first, stored.second);
    // The signal goes out only on a real difference, so listeners are not woken by a load that
    // finds the same setting.
    if (loaded != _bestelwijze) {
        _bestelwijze = loaded;
        Q_EMIT bestelwijzeInstellingChanged();
    }
    co_return _bestelwijze.aan.value_or(false);
}

// Common write path of the three setters below, each of which computes its change from the current
// setting. A change without rows skips the database but can still replace the value in memory.
QCoro::Task<void> PosShellController::_applyBestelwijzeWijziging(BestelwijzeWijziging changeArgument) {
    const BestelwijzeWijziging change = changeArgument;
    if (!change.opslag.isEmpty()) {
        const QList<BestelwijzeOpslag> rows = change.opslag;
        auto writing = _deps.database.run([rows](AppDatabase& d) {
            // One transaction for all rows, so the keys of one change are stored together or not
            // at all.
            d.connection().transaction([&] {
                PosLocalKvRepository kv(d);
                for (const BestelwijzeOpslag& row : rows)
                    kv.setString(row.key, row.value);
            });
        });
        co_await guard(this, writing);
    }
    // Taken only once stored, so what the register shows is what it keeps.
    if (change.waarde != _bestelwijze) {
        _bestelwijze = change.waarde;
        Q_EMIT bestelwijzeInstellingChanged();
    }
}

QCoro::Task<void> PosShellController::zetBestelwijze(bool on) {
    auto applying = _applyBestelwijzeWijziging(BestelwijzeInstelling::zet(_bestelwijze, on));
    co_await applying;
}

QCoro::Task<void> PosShellController::zetBestelwijzen(QStringList modes) {
    auto applying = _applyBestelwijzeWijziging(BestelwijzeInstelling::zetWijzen(_bestelwijze, modes));
    co_await applying;
}

QCoro::Task<void> PosShellController::zetBestelwijzeVanLijst(QString text) {
    auto applying = _applyBestelwijzeWijziging(BestelwijzeInstelling::zetVanLijst(_bestelwijze, text));
    co_await applying;
}

} // namespace venquil
