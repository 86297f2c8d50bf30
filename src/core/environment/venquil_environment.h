#pragma once

#include <QString>

#include <optional>

namespace venquil {

// Values fixed when the application is built; the application never changes them.
class VenquilEnvironment {
public:
    static constexpr const char* kBuiltInUpdateManifestUrl =
        "https://downloads.venquil.nl/update-manifest.json";

    static QString apiCoreBaseUrl();
    static QString customerApiBaseUrl();
    static QString environmentName();
    // The program's version ("0.1.0"), as the build names it.
    static QString appVersion();

    // The customer API base: the first non-empty of the two build-time addresses, normalized.
    static std::optional<QString> tryResolveCustomerApiBaseUrl();
    static std::optional<QString> tryResolveCustomerApiBaseUrl(const QString& apiCoreBaseUrl,
                                                               const QString& customerApiBaseUrl);

    // Trims and removes every trailing "/"; throws std::invalid_argument "HTTP basis-URL is leeg." on empty.
    static QString normalizeHttpBaseUrl(const QString& text);

    static QString updateManifestUrl();
    static QString updateManifestUrl(const QString& configured);
};

} // namespace venquil
