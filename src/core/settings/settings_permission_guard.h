#pragma once

// The one check before a system setting changes: the signed-in user needs canChangeSettings.

#include "core/settings/permission_settings.h"
#include "core/settings/venquil_settings_sources.h"

#include <QString>

#include <stdexcept>

namespace venquil {

class SettingsPermissionException : public std::runtime_error {
public:
    explicit SettingsPermissionException(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

class SettingsPermissionGuard {
public:
    // Returns when the flags allow changing settings; throws SettingsPermissionException otherwise.
    void ensureCanChangeSystemSettings(const VenquilUserContext& context,
                                       const PermissionSettings& permissions) const;

    static const SettingsPermissionGuard& shared();
};

} // namespace venquil
