#pragma once

// Remote-support preferences of a device in support_module_preferences: one row per device id, created by
// the first write and never deleted. Each write sets only its own columns. Synchronous; call it inside a
// database job.

#include "core/runtime/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

enum class VenquilSupportMode { onDemand, alwaysAllowed, disabled };

QString toString(VenquilSupportMode mode);
// Surrounding white space ignored, exact value name; anything else is onDemand.
VenquilSupportMode parseVenquilSupportMode(const std::optional<QString>& text);

enum class SupportConfigurationSource { none, operatorSupplied, importedValidatedBundle };

// "none", "operator", "import".
QString supportConfigurationSourceToStorage(SupportConfigurationSource source);
// "operator" and "import" after trimming; anything else is none.
SupportConfigurationSource supportConfigurationSourceFromStorage(const std::optional<QString>& text);

// Where the remote-support tool connects through, and where those hosts came from.
struct SupportLocalDeploymentRecord {
    std::optional<QString> idServerHost;
    std::optional<QString> relayHost;
    SupportConfigurationSource source = SupportConfigurationSource::none;
    std::optional<QString> importedEnvelopeJson;

    static SupportLocalDeploymentRecord empty() { return {}; }
    bool operator==(const SupportLocalDeploymentRecord&) const = default;
};

class SupportPreferencesRepository {
public:
    explicit SupportPreferencesRepository(AppDatabase& database, const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    VenquilSupportMode loadSupportMode(const QString& deviceId);
    void saveSupportMode(const QString& deviceId, VenquilSupportMode mode);
    SupportLocalDeploymentRecord loadDeploymentRecord(const QString& deviceId);
    // Absent hosts or envelope clear their columns.
    void saveDeploymentRecord(const QString& deviceId, const SupportLocalDeploymentRecord& record);
    void recordSuccessfulRemoteSession(const QString& deviceId, const QString& toolName);
    std::optional<QDateTime> loadLastSuccessfulSessionAt(const QString& deviceId);

private:
    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
