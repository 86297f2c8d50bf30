/*
 * Holds the register's settings in memory and derives the resolved settings, the permission flags
 * and the role name from them. A setter stores its value and then either emits changed, resolves
 * the settings again, or restarts the role lookups, which ends in a new resolve too. The lookups
 * are coroutines that may answer later, so a generation number ties an answer to the inputs it was
 * asked for. The getters for location keys read the location patch directly and fill in a default.
 */
#include "services/settings/venquil_settings_providers.h"
#include "core/runtime/owner_guard.h"

#include "core/printing/printer_routing_mode.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

namespace venquil {

VenquilSettingsProviders::VenquilSettingsProviders(QObject* parent) : QObject(parent) {
    // Fills _permissionOverride and _settings before the first reader; there is no role store yet,
    // so no lookup starts here.
    refreshRoleValues();
}

void VenquilSettingsProviders::setLocalDeviceSettings(const DeviceSettingsPatch& value) {
    _device = value;
    recomputeSettings();
}

void VenquilSettingsProviders::setLocalSystemSettings(const SystemLocationSettingsPatch& value) {
    // The whole patch is replaced, not merged: to change one key, pass a copy of the current patch
    // with that key set, or the other keys are lost.
    _location = value;
    recomputeSettings();
}

void VenquilSettingsProviders::setPinIntegrationPrefs(const VenquilPinIntegrationPrefs& value) {
    // Not an input of the resolver, so the signal is enough. It is sent even when the new value
    // equals the old one.
    _pinPrefs = value;
    Q_EMIT changed();
}

void VenquilSettingsProviders::setThemeMode(VenquilThemeMode value) {
    _themeMode = value;
    Q_EMIT changed();
}

void VenquilSettingsProviders::setAutoReceiptPrint(bool value) {
    _autoReceiptPrint = value;
    Q_EMIT changed();
}

void VenquilSettingsProviders::setKlantendisplayResultaatSeconden(int value) {
    _resultaatSeconden = value;
    Q_EMIT changed();
}

void VenquilSettingsProviders::setKlantdisplayReclameAan(bool value) {
    _reclameAan = value;
    Q_EMIT changed();
}

void VenquilSettingsProviders::setKlantdisplayReclameAfbeeldingen(const QStringList& value) {
    _reclameAfbeeldingen = value;
    Q_EMIT changed();
}

void VenquilSettingsProviders::setUserContext(const VenquilUserContext& context) {
    _userContext = context;
    refreshRoleValues();
}

void VenquilSettingsProviders::setMasterdataApplyTick(int tick) {
    // The number is only stored; the call itself restarts the lookups, also when the tick is the
    // same as before.
    _masterdataTick = tick;
    refreshRoleValues();
}

void VenquilSettingsProviders::setShellDependencies(std::optional<SettingsShellDependencies> shell) {
    _shell = std::move(shell);
    refreshRoleValues();
}

void VenquilSettingsProviders::recomputeSettings() {
    // Uses _permissionOverride and _userContext as they stand, so both must be set before this
    // runs.
    _settings = _resolver.resolveFromSnapshots(_device, _location, _permissionOverride, _userContext);
    Q_EMIT changed();
}

void VenquilSettingsProviders::refreshRoleValues() {
    // Raised on every refresh, even when no lookup follows, so answers still under way stop
    // matching. If one user's lookup runs under 4 and the next sign-in makes it 5, the answer for
    // 4 is dropped.
    const quint64 generation = ++_roleGeneration;
    const auto roles = _shell ? _shell->roles : nullptr;

    // Permission flags: administrators and the system owner get all of them; with a role store the role
    // decides; before start-up the role's built-in set applies.
    if (_userContext.role == VenquilUserRole::admin || _userContext.isSystemOwner) {
        _permissionOverride = PermissionSettings::full();
    } else if (roles) {
        // Fails closed: while the role store answers, the user has the basic cashier set.
        _permissionOverride = PermissionSettings::basicCashier();
        // Started after the basic set is assigned, because a QCoro task begins running at once: an
        // answer that is ready immediately must not be overwritten.
        fetchPermissions(generation, roles, _userContext);
    } else {
        _permissionOverride = _userContext.role == VenquilUserRole::cashier
                                  ? PermissionSettings::basicCashier()
                                  : PermissionSettings::full();
    }

    const QString roleKey = _userContext.roleKey.value_or(QString());
    // Cleared before the new lookup, so the previous user's role name is not shown while the store
    // answers.
    _rolNaam.reset();
    if (!roleKey.isEmpty() && roles)
        fetchRolNaam(generation, roles, roleKey);

    recomputeSettings();
}

// The arguments are taken by value because the coroutine can outlive the caller's variables; the
// shared pointer keeps the role store alive meanwhile.
QCoro::Task<void> VenquilSettingsProviders::fetchPermissions(quint64 generation,
                                                             std::shared_ptr<RolePermissionSource> roles,
                                                             VenquilUserContext context) {
    QPointer<VenquilSettingsProviders> self(this);
    // Named before it is awaited: GCC 12 may free temporaries of an awaited expression early.
    auto resolving = asOutcome([&] { return roles->resolveSettings(std::move(context)); });
    const TaskOutcome<PermissionSettings> resolved = co_await guard(this, resolving);
    // A failed fetch fails closed: the basic cashier set stays.
    const PermissionSettings result = resolved ? resolved.value() : PermissionSettings::basicCashier();
    // Test self first: the object may be gone after the await, and then its generation cannot be
    // read.
    if (!self || generation != self->_roleGeneration)
        co_return;
    self->_permissionOverride = result;
    // Permissions feed the resolver, so the settings are resolved again, which also emits changed.
    self->recomputeSettings();
}

QCoro::Task<void> VenquilSettingsProviders::fetchRolNaam(quint64 generation,
                                                         std::shared_ptr<RolePermissionSource> roles,
                                                         QString roleKey) {
    QPointer<VenquilSettingsProviders> self(this);
    auto naming = asOutcome([&] { return roles->rolNaam(std::move(roleKey)); });
    const TaskOutcome<std::optional<QString>> named = co_await guard(this, naming);
    // A failed lookup and a role without a name both end as no name.
    const std::optional<QString> result = named ? named.value() : std::nullopt;
    if (!self || generation != self->_roleGeneration)
        co_return;
    self->_rolNaam = result;
    // The role name is not an input of the resolver, so no new resolve is needed.
    Q_EMIT self->changed();
}

VenquilPosLoginMode VenquilSettingsProviders::posLoginMode() const {
    // The default is given to the reader only; it is not written into _location, so the key stays
    // absent there.
    return _location.posLoginMode.value_or(VenquilPosLoginMode::userSelectThenPinOptional);
}
VenquilPosProductScreenCategoryMode VenquilSettingsProviders::posProductScreenCategoryMode() const {
    return _location.posProductScreenCategoryMode.value_or(VenquilPosProductScreenCategoryMode::omzetgroepen);
}
VenquilPosProductTileVisualMode VenquilSettingsProviders::posProductTileVisualMode() const {
    return _location.posProductTileVisualMode.value_or(VenquilPosProductTileVisualMode::colorOnly);
}
VenquilPosTableViewMode VenquilSettingsProviders::posTableViewMode() const {
    return _location.posTableViewMode.value_or(VenquilPosTableViewMode::tegels);
}
std::vector<PosTableTileField> VenquilSettingsProviders::posTableTileFields() const {
    return _location.posTableTileFields.value_or(defaultPosTableTileFields());
}
VenquilBuzzerMode VenquilSettingsProviders::buzzerMode() const {
    return _location.buzzerMode.value_or(VenquilBuzzerMode::off);
}
VenquilBuzzerInputMode VenquilSettingsProviders::buzzerInputMode() const {
    return _location.buzzerInputMode.value_or(VenquilBuzzerInputMode::number);
}
QStringList VenquilSettingsProviders::buzzerRoleKeys() const {
    // An absent key and a stored empty list look the same to the caller.
    return _location.buzzerRoleKeys.value_or(QStringList());
}
bool VenquilSettingsProviders::tafelNaamVragen() const {
    return _location.tafelNaamVragen.value_or(false);
}
QString VenquilSettingsProviders::printerRoutingMode() const {
    return printerRoutingModeOrDefault(_location.printerRoutingMode);
}
bool VenquilSettingsProviders::werkbonToonPrijzen() const {
    return _location.werkbonToonPrijzen.value_or(false);
}
QString VenquilSettingsProviders::orderTicketHighlightStyle() const {
    return _location.orderTicketHighlightStyle.value_or(QStringLiteral("geen"));
}
QString VenquilSettingsProviders::orderTicketArticleStyle() const {
    return _location.orderTicketArticleStyle.value_or(QStringLiteral("dubbel_breed_dubbel_hoog_vet"));
}
int VenquilSettingsProviders::kpTopMarginLines() const {
    return _location.kpTopMarginLines.value_or(0);
}

} // namespace venquil
