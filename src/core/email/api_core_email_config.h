#pragma once

// Where the register hands its e-mails to the cloud: the customer API base address, or empty when none is
// configured (e-mails are then refused with "email.config_missing" and nothing is sent).

#include <QString>

namespace venquil {

struct ApiCoreEmailConfig {
    QString baseUrl;

    // The build-time customer API base address, or empty text.
    static ApiCoreEmailConfig fromEnvironment();

    // True when the trimmed base address is not empty.
    bool canSubmit() const { return !baseUrl.trimmed().isEmpty(); }

    bool operator==(const ApiCoreEmailConfig&) const = default;
};

} // namespace venquil
