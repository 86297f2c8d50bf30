/*
 * Builds the chip row from the controller's setting, active table and chosen mode, and caches the
 * result so that QML hears only of real differences. Setting a controller ties its two change
 * signals to rebuild and starts at most one load of the setting. A tap goes to the controller, and
 * rebuild reads the outcome back.
 */
#include "service_mode_selector.h"

#include "app/pos_shell/pos_shell_controller.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"

#include <QVariantMap>

namespace venquil {

namespace service_mode_selector_detail {

struct ChipDef {
    const char* mode;
    const char* label;
    const char* icon;
    QRgb color;
};

// The fixed order of the row.
const ChipDef kChipDefs[] = {
    {kServiceModeEatIn, "Hier eten", "\u2615", 0xFF455A64},
    {kServiceModeTakeAway, "Afhalen", "\u2197", 0xFF00695C},
    {kServiceModeDelivery, "Bezorgen", "\u2302", 0xFF6A1B9A},
};

// A failed load is only logged. _loadStarted stays true, so the next attempt comes when another
// controller is set.
QCoro::Task<void> loadSetting(QPointer<PosShellController> controller) {
    auto loading = asOutcome<std::exception>(controller->laadBestelwijze());
    const TaskOutcome<bool> loaded = co_await loading;
    if (!loaded)
        vlog(QStringLiteral("[bestelwijze] instelling laden mislukt: ") + loaded.errorMessage());
}

} // namespace service_mode_selector_detail

QList<PosServiceModeChip> posServiceModeChips(const QStringList& offeredModes,
                                              const std::optional<QString>& chosenMode) {
    QList<PosServiceModeChip> chips;
    // Walking the table instead of offeredModes fixes the order and drops unknown or repeated
    // modes: delivery and eat-in offered in that order still give eat-in first.
    for (const auto& def : service_mode_selector_detail::kChipDefs) {
        const QString mode = QString::fromLatin1(def.mode);
        if (!offeredModes.contains(mode))
            continue;
        chips.append({mode, QString::fromUtf8(def.label), QString::fromUtf8(def.icon),
                      QColor::fromRgba(def.color), chosenMode == mode});
    }
    return chips;
}

bool posServiceModeSelectorShown(const std::optional<bool>& featureOn, bool tableActive) {
    // An empty optional does not equal true, so the row stays hidden until the setting has been
    // read.
    return featureOn == true && !tableActive;
}

PosServiceModeSelectorModel::PosServiceModeSelectorModel(QObject* parent) : QObject(parent) {}

QObject* PosServiceModeSelectorModel::controller() const {
    return _controller.data();
}

void PosServiceModeSelectorModel::setController(QObject* controller) {
    // An object of another type casts to null and so clears the controller, which hides the row.
    auto* typed = qobject_cast<PosShellController*>(controller);
    if (typed == _controller)
        return;
    // Without this the previous controller's signals would keep triggering rebuilds here.
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
    _controller = typed;
    _loadStarted = false;
    if (_controller) {
        connect(_controller, &PosShellController::stateChanged, this, &PosServiceModeSelectorModel::rebuild);
        connect(_controller, &PosShellController::bestelwijzeInstellingChanged, this,
                &PosServiceModeSelectorModel::rebuild);
        loadSettingOnce();
    }
    Q_EMIT controllerChanged();
    rebuild();
}

void PosServiceModeSelectorModel::loadSettingOnce() {
    // Tests whether the setting holds a value, not whether it is on: a loaded false needs no
    // second load.
    if (_loadStarted || !_controller || _controller->bestelwijzeInstelling().aan)
        return;
    _loadStarted = true;
    // Not awaited: the setting's change signal redraws the row once it is read.
    [[maybe_unused]] auto loading = service_mode_selector_detail::loadSetting(_controller);
}

void PosServiceModeSelectorModel::rebuild() {
    bool shown = false;
    QList<PosServiceModeChip> chips;
    if (_controller) {
        const BestelwijzeInstellingWaarde& setting = _controller->bestelwijzeInstelling();
        shown = posServiceModeSelectorShown(setting.aan, _controller->state().activeTableId().has_value());
        if (shown)
            chips = posServiceModeChips(setting.wijzen, _controller->chosenServiceMode());
    }
    // The chips' chosen flags take part in the comparison, so a changed choice alone also counts
    // as a difference.
    if (shown == _shown && chips == _chips)
        return;
    _shown = shown;
    _chips = chips;
    Q_EMIT changed();
}

QVariantList PosServiceModeSelectorModel::chipsForQml() const {
    QVariantList list;
    for (const PosServiceModeChip& chip : _chips) {
        list.append(QVariantMap{{QStringLiteral("mode"), chip.mode},
                                {QStringLiteral("label"), chip.label},
                                {QStringLiteral("icon"), chip.icon},
                                {QStringLiteral("objectName"), chip.objectName()},
                                {QStringLiteral("chosen"), chip.chosen},
                                {QStringLiteral("color"), chip.chosenColor}});
    }
    return list;
}

QString PosServiceModeSelectorModel::chosenModeText() const {
    for (const PosServiceModeChip& chip : _chips) {
        if (chip.chosen)
            return chip.mode;
    }
    return {};
}

void PosServiceModeSelectorModel::choose(const QString& mode) {
    if (!_controller || !_shown)
        return;
    _controller->selectServiceMode(mode);
    // If a controller signal has already refreshed the row, this second pass finds nothing
    // different and emits nothing.
    rebuild();
}

} // namespace venquil
