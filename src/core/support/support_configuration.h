#pragma once

// Remote-support hosts of a device: the host envelope a technician pastes as JSON, its validation and
// normalisation, and the compact envelope that is stored after an accepted import. Pure.

#include "core/repositories/device/support_module_preferences_repository.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

struct SupportServerConfig {
    std::optional<QString> idServerHost;
    std::optional<QString> relayHost;

    bool hasIdServer() const { return idServerHost && !idServerHost->trimmed().isEmpty(); }
    bool hasRelay() const { return relayHost && !relayHost->trimmed().isEmpty(); }
    bool hasAnyHost() const { return hasIdServer() || hasRelay(); }
    bool operator==(const SupportServerConfig&) const = default;
};

struct ImportedSupportConfiguration {
    // Absent when the input never got as far as a JSON object.
    std::optional<SupportServerConfig> config;
    QStringList errors;

    bool isAcceptable() const { return errors.isEmpty() && config && config->hasAnyHost(); }
    bool operator==(const ImportedSupportConfiguration&) const = default;
};

class SupportConfigurationParser {
public:
    // Never throws; every fault becomes a message in `errors`.
    static ImportedSupportConfiguration parseJsonEnvelope(const QString& text);
    // Scheme, path and port dropped, trimmed.
    static QString normalizeHost(const QString& text);
    // A dotted number, or dot-separated labels of letters, digits and inner hyphens.
    static bool isPlausibleHost(const QString& host);
};

// What an accepted import stores: both hosts trimmed (blank becomes absent), source "import" and the compact
// envelope {"schemaVersion":1,"idServerHost":…,"relayHost":…}. None when the configuration is not acceptable.
std::optional<SupportLocalDeploymentRecord>
supportDeploymentRecordFromImport(const ImportedSupportConfiguration& configuration);

} // namespace venquil
