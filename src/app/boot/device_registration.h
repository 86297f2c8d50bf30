#pragma once

// The device's stored registration and its install code, kept in the per-user secure key store.

#include <QString>

#include <optional>

namespace venquil {

struct RegistrationChange;

namespace platform {
class SecureKeyStore;
}

struct DeviceRegistration {
    std::optional<QString> tenantId;
    std::optional<QString> locationId;
    std::optional<QString> deviceId;
    std::optional<QString> deviceCode; // the install code
    std::optional<QString> deviceLabel;
    std::optional<int> kassanummer;
    std::optional<QString> companyName;
    std::optional<QString> locationName;
    bool onboardingCompleted = false;
    // Started as the demonstration register (example data, no portal): it makes no network calls.
    bool demonstration = false;
    bool operator==(const DeviceRegistration&) const = default;
};

// True for the demonstration register: the stored flag, or (a registration stored before the flag) a
// business without a portal under the demonstration's own names.
bool isDemonstrationRegistration(const DeviceRegistration& registration);

// JSON text of a registration (absent fields left out) and back. `fromJson` gives none for a text that is
// not a JSON object or whose fields have the wrong types.
QString deviceRegistrationToJson(const DeviceRegistration& registration);
std::optional<DeviceRegistration> deviceRegistrationFromJson(const QString& text);

// Where the boot reads and writes the registration. Tests use a fake.
class DeviceRegistrationStore {
public:
    virtual ~DeviceRegistrationStore() = default;
    // The stored install code, or none.
    virtual std::optional<QString> readInstallCode() = 0;
    // Throws std::runtime_error when it cannot be stored.
    virtual void writeInstallCode(const QString& code) = 0;
    // A missing or unreadable registration gives an empty one (the damage is logged, the file kept).
    virtual DeviceRegistration load() = 0;
    // Throws std::runtime_error when it cannot be stored.
    virtual void save(const DeviceRegistration& registration) = 0;
};

// The registration store over the secure key store.
class SecureDeviceRegistrationStore final : public DeviceRegistrationStore {
public:
    static constexpr const char* kRegistrationKey = "venquil_device_registration_v1";
    static constexpr const char* kInstallCodeKey = "venquil_device_install_code_v1";
    // Where a damaged registration is kept when a new one is saved over it.
    static constexpr const char* kDamagedRegistrationKey = "venquil_device_registration_v1.damaged";

    explicit SecureDeviceRegistrationStore(platform::SecureKeyStore& keys) : _keys(keys) {}

    std::optional<QString> readInstallCode() override;
    void writeInstallCode(const QString& code) override;
    DeviceRegistration load() override;
    void save(const DeviceRegistration& registration) override;

private:
    platform::SecureKeyStore& _keys;
};

// Writes the fields a join changed (those that are set) into the stored registration. Throws when it
// cannot be stored.
void applyRegistrationChange(DeviceRegistrationStore& store, const RegistrationChange& change);

// The install code: the stored one, or a new UUID version 4 (without braces) stored once when none or an
// empty one is stored. Throws when a new code cannot be stored.
QString ensureDeviceInstallCode(DeviceRegistrationStore& store);

} // namespace venquil
