#pragma once

// The one way a setting changes on a register: check the user may change it (for system settings), put the
// new value into the settings state so every screen sees it, store it on the device once start-up has built
// the dependency holder, and report location values to the cloud portal (not awaited).

#include "core/runtime/owner_guard.h"
#include "core/settings/settings_permission_guard.h"
#include "core/settings/venquil_settings_sources.h"
#include "services/settings/settings_ports.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroTask>
#include <QFuture>

#include <functional>

namespace venquil {

class LocalPosPresentationPrefsRepository;

class VenquilSettingsMutationService {
public:
    explicit VenquilSettingsMutationService(
        VenquilSettingsProviders& providers,
        const SettingsPermissionGuard& guard = SettingsPermissionGuard::shared())
        : _providers(providers), _guard(guard) {}

    // Guarded setters throw SettingsPermissionException before anything changes. A failing local write
    // fails the task; the in-memory value set before it stays.
    QCoro::Task<void> setPinIntegrationPrefs(VenquilPinIntegrationPrefs prefs);
    QCoro::Task<void> setPaymentMethodProviderOverride(QString paymentMethodId,
                                                       std::optional<QString> providerCode);
    QCoro::Task<void> setKlantendisplayResultaatSeconden(int seconds); // clamped to 0..120, unguarded
    QCoro::Task<void> setThemeMode(VenquilThemeMode mode);             // unguarded
    QCoro::Task<void> toggleThemeMode();                               // unguarded
    QCoro::Task<void> setAutoReceiptPrint(bool value);                 // unguarded
    QCoro::Task<void> setScreensaverConfig(QString json);
    QCoro::Task<void> setDeviceType(QString deviceType);
    // `kdsSchermenJson` is the JSON text of the kitchen screens as the kitchen link writes it.
    QCoro::Task<void> setKdsForward(bool enabled, QString host, qint64 port, QString kdsSchermenJson);
    QCoro::Task<void> setWerkbonToonPrijzen(bool value);
    QCoro::Task<void>
    setOrderTicketHighlightStyle(QString style);                 // "geen", "rood", "inverted"; others ignored
    QCoro::Task<void> setOrderTicketArticleStyle(QString style); // "normaal", "dubbel_breed_vet", …
    QCoro::Task<void> setKpTopMarginLines(int lines);            // clamped to 0..10
    QCoro::Task<void> setPrinterRoutingMode(QString mode);
    QCoro::Task<void> setTafelNaamVragen(bool value);
    QCoro::Task<void> setBuzzerRoleKeys(QStringList keys);
    QCoro::Task<void> setBuzzerInputMode(VenquilBuzzerInputMode mode);
    QCoro::Task<void> setBuzzerMode(VenquilBuzzerMode mode);
    QCoro::Task<void> setPosTableTileFields(std::vector<PosTableTileField> fields);
    QCoro::Task<void> setPosTableViewMode(VenquilPosTableViewMode mode);
    QCoro::Task<void> setPosProductTileVisualMode(VenquilPosProductTileVisualMode mode);
    QCoro::Task<void> setPosProductScreenCategoryMode(VenquilPosProductScreenCategoryMode mode);
    // Kept on the device under kPosLoginModeKey of pos_local_kv; start-up reads it back.
    QCoro::Task<void> setPosLoginMode(VenquilPosLoginMode mode);
    // The prefs row, the settings state and the portal report of the cash management mode.
    QCoro::Task<void> setKasbeheerModus(VenquilKasbeheerModus mode);
    // Reports values that the caller stored itself (ordering modes, customer display advertising); nothing
    // without a portal connection.
    void reportPresentationValues(const PosPresentationPush& values);

    static constexpr const char* kPosLoginModeKey = "pos_login_mode";

private:
    void ensureCanChange() const;
    void setLocationKeys(const SystemLocationSettingsPatch& changes);
    QCoro::Task<void> persistPresentationModes();
    QCoro::Task<void> persistBuzzerSettings();
    void reportLocationSettings();
    // Loads the print routing record (or the defaults), lets `change` set its one field and writes it back,
    // in one database job so that overlapping setters never lose each other's field.
    QFuture<void> updatePrintRouting(std::function<void(PrintRoutingSettingEntry&)> change);

    using PrefWrite = std::function<void(LocalPosPresentationPrefsRepository&, const QString& locationId)>;
    using RoutingChange = std::function<void(PrintRoutingSettingEntry&)>;
    using PortalReport =
        std::function<void(SettingsPortalReporter&, int dagStartUur, const QString& locationId)>;
    using Persist = QCoro::Task<void> (VenquilSettingsMutationService::*)();
    // One preferences write for this location; nothing before start-up built the dependency holder.
    QCoro::Task<void> storePref(PrefWrite step);
    // A print routing field: checked, stored in the routing record, put in the location keys, reported.
    QCoro::Task<void> changePrintRouting(RoutingChange change, SystemLocationSettingsPatch keys,
                                         PortalReport report);
    // A location value: checked, put in the location keys, stored by `persist`, reported.
    QCoro::Task<void> changeAndReport(SystemLocationSettingsPatch keys, Persist persist);
    // The same, stored by one preferences write.
    QCoro::Task<void> changeAndStore(SystemLocationSettingsPatch keys, PrefWrite step);

    VenquilSettingsProviders& _providers;
    const SettingsPermissionGuard& _guard;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
