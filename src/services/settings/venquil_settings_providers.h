#pragma once

#include "core/navigation/venquil_navigation_guard.h"

// The settings state of the register: the state holders the mutation service, start-up and the portal sync
// set, and the values computed from them (resolved settings, the user's permissions and role name). Every
// change emits `changed`; the permission flags and the role name are fetched again when the user context,
// the master data or the dependency holder changes.

#include "core/settings/venquil_pin_integration_prefs.h"
#include "core/settings/venquil_settings.h"
#include "core/settings/venquil_settings_resolver.h"
#include "core/settings/venquil_settings_sources.h"
#include "services/settings/settings_ports.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace venquil {

class VenquilSettingsProviders : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool darkTheme READ isDarkTheme NOTIFY changed)
    Q_PROPERTY(bool autoReceiptPrint READ autoReceiptPrint NOTIFY changed)
    Q_PROPERTY(int klantendisplayResultaatSeconden READ klantendisplayResultaatSeconden NOTIFY changed)
    Q_PROPERTY(bool klantdisplayReclameAan READ klantdisplayReclameAan NOTIFY changed)
    Q_PROPERTY(
        QStringList klantdisplayReclameAfbeeldingen READ klantdisplayReclameAfbeeldingen NOTIFY changed)
    Q_PROPERTY(bool canChangeSettings READ canChangeSettings NOTIFY changed)
    Q_PROPERTY(QString rolNaam READ rolNaamText NOTIFY changed)
    Q_PROPERTY(bool tafelNaamVragen READ tafelNaamVragen NOTIFY changed)
    Q_PROPERTY(bool werkbonToonPrijzen READ werkbonToonPrijzen NOTIFY changed)
    Q_PROPERTY(int kpTopMarginLines READ kpTopMarginLines NOTIFY changed)

public:
    explicit VenquilSettingsProviders(QObject* parent = nullptr);

    // State holders.
    const DeviceSettingsPatch& localDeviceSettings() const { return _device; }
    void setLocalDeviceSettings(const DeviceSettingsPatch& value);
    const SystemLocationSettingsPatch& localSystemSettings() const { return _location; }
    void setLocalSystemSettings(const SystemLocationSettingsPatch& value);
    const VenquilPinIntegrationPrefs& pinIntegrationPrefs() const { return _pinPrefs; }
    void setPinIntegrationPrefs(const VenquilPinIntegrationPrefs& value);
    VenquilThemeMode themeMode() const { return _themeMode; }
    void setThemeMode(VenquilThemeMode value);
    bool autoReceiptPrint() const { return _autoReceiptPrint; }
    void setAutoReceiptPrint(bool value);
    int klantendisplayResultaatSeconden() const { return _resultaatSeconden; }
    void setKlantendisplayResultaatSeconden(int value);
    bool klantdisplayReclameAan() const { return _reclameAan; }
    void setKlantdisplayReclameAan(bool value);
    QStringList klantdisplayReclameAfbeeldingen() const { return _reclameAfbeeldingen; }
    void setKlantdisplayReclameAfbeeldingen(const QStringList& value);

    // Inputs of the computed values.
    const VenquilUserContext& userContext() const { return _userContext; }
    void setUserContext(const VenquilUserContext& context);
    int masterdataApplyTick() const { return _masterdataTick; }
    void setMasterdataApplyTick(int tick);
    const std::optional<SettingsShellDependencies>& shellDependencies() const { return _shell; }
    void setShellDependencies(std::optional<SettingsShellDependencies> shell);

    // Computed values.
    // The user's permission flags; the basic cashier set while they are being fetched or when fetching
    // failed.
    const std::optional<PermissionSettings>& permissionOverride() const { return _permissionOverride; }
    const VenquilSettings& settings() const { return _settings; }
    const std::optional<QString>& rolNaam() const { return _rolNaam; }
    bool quickCashEnabled() const { return true; }
    // Whether the signed-in user may open what needs this permission (the guarded permission test).
    bool canAccess(std::optional<VenquilPermission> permission) const {
        return VenquilNavigationGuard::canAccessPermission(_userContext.isSystemOwner, _settings.permissions,
                                                           permission, _userContext.role);
    }

    // One location key each, with its default when the key is absent.
    VenquilPosLoginMode posLoginMode() const;
    VenquilPosProductScreenCategoryMode posProductScreenCategoryMode() const;
    VenquilPosProductTileVisualMode posProductTileVisualMode() const;
    VenquilPosTableViewMode posTableViewMode() const;
    std::vector<PosTableTileField> posTableTileFields() const;
    VenquilBuzzerMode buzzerMode() const;
    VenquilBuzzerInputMode buzzerInputMode() const;
    QStringList buzzerRoleKeys() const;
    bool tafelNaamVragen() const;
    QString printerRoutingMode() const;
    bool werkbonToonPrijzen() const;
    QString orderTicketHighlightStyle() const;
    QString orderTicketArticleStyle() const;
    int kpTopMarginLines() const;

    bool isDarkTheme() const { return _themeMode == VenquilThemeMode::dark; }
    bool canChangeSettings() const { return _settings.permissions.canChangeSettings; }
    QString rolNaamText() const { return _rolNaam.value_or(QString()); }

Q_SIGNALS:
    void changed();
    // The screensaver's settings were saved (their JSON): the sales page applies them at once.
    void screensaverConfigSaved(const QString& json);

private:
    void recomputeSettings();
    void refreshRoleValues();
    QCoro::Task<void> fetchPermissions(quint64 generation, std::shared_ptr<RolePermissionSource> roles,
                                       VenquilUserContext context);
    QCoro::Task<void> fetchRolNaam(quint64 generation, std::shared_ptr<RolePermissionSource> roles,
                                   QString roleKey);

    VenquilSettingsResolver _resolver;
    DeviceSettingsPatch _device;
    SystemLocationSettingsPatch _location = defaultSystemLocationSettingsPatchFromEnvironment();
    VenquilPinIntegrationPrefs _pinPrefs;
    VenquilThemeMode _themeMode = VenquilThemeMode::light;
    bool _autoReceiptPrint = false;
    int _resultaatSeconden = 10;
    bool _reclameAan = true;
    QStringList _reclameAfbeeldingen;

    VenquilUserContext _userContext = VenquilUserContext::signedOut();
    int _masterdataTick = 0;
    std::optional<SettingsShellDependencies> _shell;

    std::optional<PermissionSettings> _permissionOverride;
    std::optional<QString> _rolNaam;
    VenquilSettings _settings;
    quint64 _roleGeneration = 0; // an answer for an older context is dropped
};

} // namespace venquil
