/*
 * Converts the device registration to and from JSON and keeps it, with the install code, in the
 * secure key store. Reading is strict: one field of a wrong type rejects the whole record, and
 * load() then gives an empty registration. Saving first sets a damaged record aside and only then
 * overwrites it. The free functions at the end work on the store interface, so they behave the
 * same over a fake.
 */
#include "app/boot/device_registration.h"

#include "app/boot/onboarding_view_model.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/settings/location_email_settings.h"
#include "platform/secure_key_store.h"

#include <QUuid>

#include <limits>
#include <stdexcept>

namespace venquil {

namespace device_registration_detail {

// Absent and null give none; another type than text makes the record unreadable.
bool readText(const Json& object, const char* key, std::optional<QString>& out) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<QString>();
    return true;
}

void writeText(Json& object, const char* key, const std::optional<QString>& value) {
    // An absent value leaves its key out, which readText() reads back as none, so a registration
    // survives the round trip unchanged.
    if (value)
        object[key] = *value;
}

} // namespace device_registration_detail

QString deviceRegistrationToJson(const DeviceRegistration& r) {
    using device_registration_detail::writeText;
    Json json = Json::object();
    writeText(json, "tenantId", r.tenantId);
    writeText(json, "locationId", r.locationId);
    writeText(json, "deviceId", r.deviceId);
    writeText(json, "deviceCode", r.deviceCode);
    writeText(json, "deviceLabel", r.deviceLabel);
    if (r.kassanummer)
        json["kassanummer"] = *r.kassanummer;
    writeText(json, "companyName", r.companyName);
    writeText(json, "locationName", r.locationName);
    json["onboardingCompleted"] = r.onboardingCompleted;
    // Written only when true; a missing key reads back as the default false.
    if (r.demonstration)
        json["demonstration"] = true;
    return jsonText(json);
}

std::optional<DeviceRegistration> deviceRegistrationFromJson(const QString& text) {
    using device_registration_detail::readText;
    const Json json = parsePeerJson(text);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    DeviceRegistration r;
    // The chain stops at the first field of a wrong type. For {"tenantId": 5} the result is none,
    // not a registration without a tenant.
    if (!readText(json, "tenantId", r.tenantId) || !readText(json, "locationId", r.locationId) ||
        !readText(json, "deviceId", r.deviceId) || !readText(json, "deviceCode", r.deviceCode) ||
        !readText(json, "deviceLabel", r.deviceLabel) || !readText(json, "companyName", r.companyName) ||
        !readText(json, "locationName", r.locationName))
        return std::nullopt;
    if (const auto it = json.find("kassanummer"); it != json.end() && !it->is_null()) {
        // A number written as 7.0 is a floating-point value in JSON and is refused too.
        if (!it->is_number_integer())
            return std::nullopt;
        const auto number = it->get<qint64>();
        // Read as 64 bits and checked before narrowing: 3000000000 is refused here, where a direct
        // cast to a 32-bit int would give a negative number. Zero is accepted.
        if (number < 0 || number > std::numeric_limits<int>::max())
            return std::nullopt;
        r.kassanummer = static_cast<int>(number);
    }
    if (const auto it = json.find("onboardingCompleted"); it != json.end() && !it->is_null()) {
        if (!it->is_boolean())
            return std::nullopt;
        r.onboardingCompleted = it->get<bool>();
    }
    if (const auto it = json.find("demonstration"); it != json.end() && !it->is_null()) {
        if (!it->is_boolean())
            return std::nullopt;
        r.demonstration = it->get<bool>();
    }
    return r;
}

std::optional<QString> SecureDeviceRegistrationStore::readInstallCode() {
    return _keys.read(QString::fromLatin1(kInstallCodeKey));
}

void SecureDeviceRegistrationStore::writeInstallCode(const QString& code) {
    _keys.write(QString::fromLatin1(kInstallCodeKey), code);
}

DeviceRegistration SecureDeviceRegistrationStore::load() {
    std::optional<QString> text;
    // A store that fails to read is treated like a missing registration, so the caller gets an
    // empty one instead of an exception.
    try {
        text = _keys.read(QString::fromLatin1(kRegistrationKey));
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[registratie] registratie niet leesbaar, als leeg behandeld: ") +
             QString::fromUtf8(error.what()));
        return {};
    }
    if (!text)
        return {};
    auto registration = deviceRegistrationFromJson(*text);
    if (!registration) {
        // Kept as it is: support may still recover the ids from it.
        vlog(QStringLiteral("[registratie] opgeslagen registratie beschadigd, als leeg behandeld"));
        return {};
    }
    return *registration;
}

void SecureDeviceRegistrationStore::save(const DeviceRegistration& registration) {
    const QString key = QString::fromLatin1(kRegistrationKey);
    // A damaged registration is set aside once before a new one replaces it, so support can still read it.
    std::optional<QString> previous;
    // A failed read does not stop the save; previous stays empty and nothing is set aside.
    try {
        previous = _keys.read(key);
    } catch (const std::exception&) {
    }
    const QString damagedKey = QString::fromLatin1(kDamagedRegistrationKey);
    // Only the first damaged text is kept: once something is stored under damagedKey, a later
    // damaged one does not replace it. An exception while reading or writing that copy leaves
    // save() before the original is overwritten.
    if (previous && !deviceRegistrationFromJson(*previous) && !_keys.read(damagedKey)) {
        _keys.write(damagedKey, *previous);
        vlog(QStringLiteral("[registratie] beschadigde registratie bewaard als ") + damagedKey);
    }
    _keys.write(key, deviceRegistrationToJson(registration));
}

QString ensureDeviceInstallCode(DeviceRegistrationStore& store) {
    // An exception from the read passes to the caller, so a store that fails for a moment does not
    // get a new code written over the existing one.
    const std::optional<QString> stored = store.readInstallCode();
    // Trimming serves only the test for blank text; a usable code is returned exactly as stored.
    if (stored && !stored->trimmed().isEmpty())
        return *stored;
    const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
    store.writeInstallCode(code);
    return code;
}

bool isDemonstrationRegistration(const DeviceRegistration& r) {
    if (r.demonstration)
        return true;
    // All three must hold, so a local business with a name of its own is not taken for the
    // demonstration. An absent name compares unequal.
    return r.tenantId && isLocalBusinessTenant(*r.tenantId) &&
           r.companyName == QString::fromUtf8(OnboardingViewModel::kDemoBusinessName) &&
           r.locationName == QString::fromUtf8(OnboardingViewModel::kDemoLocationName);
}

void applyRegistrationChange(DeviceRegistrationStore& store, const RegistrationChange& change) {
    // A damaged registration loads as empty, so then only the fields of the change are filled in,
    // and save() keeps the damaged text.
    DeviceRegistration registration = store.load();
    // An unset value means unchanged, so a change can replace a stored text but not clear it.
    const auto take = [](std::optional<QString>& field, const std::optional<QString>& value) {
        if (value)
            field = value;
    };
    // Joined to a business: no longer the demonstration register.
    if (change.tenantId && change.tenantId != registration.tenantId)
        registration.demonstration = false;
    // Has to come after the comparison above, which needs the old tenantId; once overwritten, the
    // two would always be equal.
    take(registration.tenantId, change.tenantId);
    take(registration.locationId, change.locationId);
    take(registration.companyName, change.companyName);
    take(registration.locationName, change.locationName);
    if (change.kassanummer)
        registration.kassanummer = change.kassanummer;
    store.save(registration);
}

} // namespace venquil
