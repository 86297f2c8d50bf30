/*
 * Gives access to the values compiled into the program and resolves the addresses derived from
 * them. The overloads without parameters pass the build values to those with parameters, which
 * hold the rules and work on whatever texts they get.
 */
#include "core/environment/venquil_environment.h"

#include "core/environment/build_environment.h"

#include <stdexcept>

namespace venquil {

QString VenquilEnvironment::apiCoreBaseUrl() {
    return QString::fromUtf8(VENQUIL_BUILD_API_CORE_BASE_URL);
}

QString VenquilEnvironment::customerApiBaseUrl() {
    return QString::fromUtf8(VENQUIL_BUILD_CUSTOMER_API_BASE_URL);
}

QString VenquilEnvironment::environmentName() {
    return QString::fromUtf8(VENQUIL_BUILD_ENV);
}

QString VenquilEnvironment::appVersion() {
    return QString::fromUtf8(VENQUIL_BUILD_APP_VERSION);
}

std::optional<QString> VenquilEnvironment::tryResolveCustomerApiBaseUrl() {
    return tryResolveCustomerApiBaseUrl(apiCoreBaseUrl(), customerApiBaseUrl());
}

std::optional<QString> VenquilEnvironment::tryResolveCustomerApiBaseUrl(const QString& apiCoreBaseUrl,
                                                                        const QString& customerApiBaseUrl) {
    // Addresses are trimmed before the emptiness test, so a blank first address falls through to
    // the second. When both are blank the answer is nullopt, and normalizeHttpBaseUrl is not
    // reached with empty text and cannot throw from here.
    QString candidate = apiCoreBaseUrl.trimmed();
    if (candidate.isEmpty())
        candidate = customerApiBaseUrl.trimmed();
    if (candidate.isEmpty())
        return std::nullopt;
    return normalizeHttpBaseUrl(candidate);
}

QString VenquilEnvironment::normalizeHttpBaseUrl(const QString& text) {
    QString url = text.trimmed();
    if (url.isEmpty())
        throw std::invalid_argument("HTTP basis-URL is leeg.");
    // Removes all trailing slashes, not just one: "abc//" becomes "abc".
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString VenquilEnvironment::updateManifestUrl() {
    return updateManifestUrl(QString::fromUtf8(VENQUIL_BUILD_UPDATE_MANIFEST_URL));
}

QString VenquilEnvironment::updateManifestUrl(const QString& configured) {
    const QString trimmed = configured.trimmed();
    // A blank setting selects the built-in address. A configured one is only trimmed; its trailing
    // slashes stay.
    return trimmed.isEmpty() ? QString::fromLatin1(kBuiltInUpdateManifestUrl) : trimmed;
}

} // namespace venquil
