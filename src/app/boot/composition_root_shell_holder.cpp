/*
 * Lets the boot work with the full dependency holder through its small interface. The factory
 * fixes the options once, and each call of the function it returns builds the dependencies and
 * gives them to a new holder object, which owns them. Building publishes nothing:
 * applyStartValues() makes the holder reachable through the provider, and the destructor takes it
 * back.
 */
#include "app/boot/boot_shell_holder.h"

#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "services/portal_sync/portal_sync_service.h"

namespace venquil {

namespace composition_root_holder_detail {

// The real holder behind the boot's interface. It publishes the holder and the location names while it
// lives, and withdraws the holder when it goes.
class CompositionRootShellHolder final : public BootShellHolder {
public:
    explicit CompositionRootShellHolder(std::unique_ptr<PosShellDependencies> holder)
        : _holder(std::move(holder)) {}
    ~CompositionRootShellHolder() override {
        // A holder that was never published must leave the provider alone. The withdrawal happens
        // before _holder is destroyed, since members go after the destructor body, so the provider
        // does not keep a pointer to freed dependencies.
        if (_published)
            posShellDependenciesProvider().provide(nullptr);
    }

    QString tenantId() const override { return _holder->tenantId; }
    QString locationId() const override { return _holder->locationId; }
    QString deviceId() const override { return _holder->deviceId; }
    bool hasPortalSync() const override { return _holder->portalSync != nullptr; }

    QCoro::Task<std::optional<QString>> fetchPrinterConfigBackup() override {
        if (!_holder->portalSync)
            co_return std::nullopt;
        auto fetching = _holder->portalSync->fetchPrinterConfigBackup();
        co_return co_await fetching;
    }

    void applyGiftCardSettings(const BootGiftCardSettings& settings) override {
        // The fields are overwritten in place, so code that refers to the settings object sees the
        // new values. An unset validityDays also replaces an earlier number.
        _holder->giftCardSettings.enabled = settings.enabled;
        _holder->giftCardSettings.validityDays = settings.validityDays;
        _holder->giftCardSettings.redemptionScope = settings.redemptionScope;
    }

    void applyStartValues(const ShellStartValues& values) override {
        // The provider gets a plain pointer; ownership stays with _holder.
        posShellDependenciesProvider().provide(_holder.get());
        _published = true;
        locationInfoProvider().setValue(LocationInfo{values.companyName, values.locationName});
    }

    void applyLocationNames(const std::optional<QString>& companyName,
                            const std::optional<QString>& locationName) override {
        // Both names are replaced together, so passing none for one of them clears the name that
        // was shown before.
        locationInfoProvider().setValue(LocationInfo{companyName, locationName});
    }

    PosShellDependencies* dependencies() override { return _holder.get(); }

private:
    std::unique_ptr<PosShellDependencies> _holder;
    bool _published = false;
};

} // namespace composition_root_holder_detail

BootShellHolderFactory compositionRootShellHolderFactory(std::optional<QString> customerApiBaseUrl) {
    PosShellRootOptions options = PosShellRootOptions::fromEnvironment();
    // Set after reading the environment, so the argument decides, also when it is none and becomes
    // an empty text.
    options.customerApiBaseUrl = customerApiBaseUrl.value_or(QString());
    // The options are captured by value because the returned function outlives this call.
    return
        [options](AppDatabase& database, const QString& deviceId, const std::optional<QString>& deviceLabel,
                  const QString& locationId, const QString& tenantId,
                  PrintEventPublisher& printEvents) -> std::unique_ptr<BootShellHolder> {
            return std::make_unique<composition_root_holder_detail::CompositionRootShellHolder>(
                createPosShellDependencies(database, deviceId, deviceLabel, locationId, tenantId, printEvents,
                                           options));
        };
}

} // namespace venquil
