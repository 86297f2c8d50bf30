#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace venquil {

// A release number major.minor.patch; a "+build" suffix is not part of it.
struct AppVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    // "1.2" is 1.2.0, "1.x.3" 1.0.3, "2.0.0.9" 2.0.0, "1.4.2+17" 1.4.2; empty or a leading letter gives none.
    static std::optional<AppVersion> tryParse(const std::optional<QString>& text);
    QString toString() const;

    auto operator<=>(const AppVersion&) const = default;
};

} // namespace venquil
