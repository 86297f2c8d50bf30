#pragma once

// What the boot needs of the dependency holder, so boot tests can hand in a small fake instead of the whole
// composition root. The real one wraps `PosShellDependencies`.

#include "core/settings/venquil_settings_enums.h"
#include "core/settings/venquil_settings_sources.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class PrintEventPublisher;
struct PosShellDependencies;

// The location's stored gift-card switches as the boot applies them to the holder.
struct BootGiftCardSettings {
    bool enabled = true;
    std::optional<int> validityDays;
    std::optional<QString> redemptionScope;
    bool operator==(const BootGiftCardSettings&) const = default;
};

// The values the boot publishes to the screens when it enters the shell.
struct ShellStartValues {
    SystemLocationSettingsPatch localSettings;
    VenquilThemeMode themeMode = VenquilThemeMode::light;
    std::optional<QString> companyName;
    std::optional<QString> locationName;
    bool firstStart = false;
};

class BootShellHolder {
public:
    virtual ~BootShellHolder() = default;

    virtual QString tenantId() const = 0;
    virtual QString locationId() const = 0;
    virtual QString deviceId() const = 0;

    // Whether the holder has a portal sync (only then is a printer backup asked for).
    virtual bool hasPortalSync() const = 0;
    // The device's printer-configuration backup from the portal, or none (also on any failure).
    virtual QCoro::Task<std::optional<QString>> fetchPrinterConfigBackup() = 0;

    // Sets the content of the holder's gift-card settings.
    virtual void applyGiftCardSettings(const BootGiftCardSettings& settings) = 0;
    // Hands the start values to the holder's settings state (and whatever else reads them).
    virtual void applyStartValues(const ShellStartValues& values) = 0;
    // Names that arrived later (from the portal's location settings).
    virtual void applyLocationNames(const std::optional<QString>& companyName,
                                    const std::optional<QString>& locationName) = 0;

    // The full holder; null for a fake.
    virtual PosShellDependencies* dependencies() = 0;
};

// Builds the holder over the database; the boot calls it at most once per successful run. Destroying the
// returned object tears down what it built.
using BootShellHolderFactory = std::function<std::unique_ptr<BootShellHolder>(
    AppDatabase& database, const QString& deviceId, const std::optional<QString>& deviceLabel,
    const QString& locationId, const QString& tenantId, PrintEventPublisher& printEvents)>;

// The composition root behind the boot's interface, with this customer API base address (none or blank: no
// customer API, so no portal sync and no cloud providers).
BootShellHolderFactory compositionRootShellHolderFactory(std::optional<QString> customerApiBaseUrl);

} // namespace venquil
