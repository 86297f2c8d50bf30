#pragma once

// What the settings state and the mutation service need from the rest of the register once start-up has
// built it: the role store, the portal reports and the print routing record. Each is a small interface so
// that tests can stand in for it.

#include "core/domain/print_entries.h"
#include "core/settings/permission_settings.h"
#include "core/settings/venquil_settings_sources.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;

// The local role store as the permission and role-name providers read it.
class RolePermissionSource {
public:
    virtual ~RolePermissionSource() = default;
    virtual QCoro::Task<PermissionSettings> resolveSettings(VenquilUserContext context) = 0;
    virtual QCoro::Task<std::optional<QString>> rolNaam(QString roleKey) = 0;
};

// Location values pushed to the cloud portal. Calls are not awaited; implementations swallow failures.
struct PosPresentationPush {
    std::optional<QString> posScreenCategoryMode;
    std::optional<QString> posTileVisualMode;
    std::optional<QString> posTableViewMode;
    std::optional<QString> posTableTileFields;
    std::optional<QString> buzzerMode;
    std::optional<QString> buzzerInputMode;
    std::optional<QString> buzzerRoleKeys;
    std::optional<QString> printerRoutingMode;
    std::optional<QString> kasbeheerModus;
    std::optional<QString> bestelwijzen;
    std::optional<bool> klantdisplayReclameAan;
    bool operator==(const PosPresentationPush&) const = default;
};

class SettingsPortalReporter {
public:
    virtual ~SettingsPortalReporter() = default;
    virtual void updatePresentationModes(VenquilPosProductScreenCategoryMode categoryMode, int dagStartUur,
                                         const QString& locationId,
                                         VenquilPosProductTileVisualMode tileVisualMode) = 0;
    virtual void updateWerkbonToonPrijzen(int dagStartUur, const QString& locationId, bool value) = 0;
    virtual void updateOrderTicketStyle(int dagStartUur, const QString& locationId,
                                        const std::optional<QString>& articleStyle,
                                        const std::optional<QString>& highlightStyle) = 0;
    virtual void updateKpTopMarginLines(int dagStartUur, int lines, const QString& locationId) = 0;
    virtual void updatePrinterRoutingMode(int dagStartUur, const QString& locationId,
                                          const QString& mode) = 0;
    virtual void pushPosPresentationSettings(const PosPresentationPush& values, int dagStartUur) = 0;
};

// The device's print routing record ("default"); both calls run inside a database job.
class PrintRoutingSettingsStore {
public:
    virtual ~PrintRoutingSettingsStore() = default;
    virtual std::optional<PrintRoutingSettingEntry> load(AppDatabase& database) = 0;
    virtual void upsert(AppDatabase& database, const PrintRoutingSettingEntry& entry) = 0;
};

// The part of the dependency holder the settings use; present once start-up has created it.
struct SettingsShellDependencies {
    AppDatabase* database = nullptr;
    QString locationId;
    std::shared_ptr<RolePermissionSource> roles;
    std::shared_ptr<PrintRoutingSettingsStore> printRouting;
    std::shared_ptr<SettingsPortalReporter> portal; // absent without a portal connection
};

} // namespace venquil
