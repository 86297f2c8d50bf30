/*
 * Stores a device's remote-support mode, deployment hosts and last successful session in one
 * shared row, and translates two enums to and from their stored text. Loads read the whole row and
 * pick out their part, with defaults when the device has no row yet. Saves fill a companion with
 * just their own columns and pass it to the local upsert, which adds the device id and the update
 * time. Unknown stored text falls back to a default instead of failing.
 */
#include "core/repositories/device/support_module_preferences_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/device_local_stores_tables.h"

namespace venquil {

namespace {

using SupportModulePreferencesRow = schema::SupportModulePreference;

std::optional<SupportModulePreferencesRow> supportModulePreferencesReadRow(AppDatabase& database,
                                                                           const QString& deviceId) {
    return schema::supportModulePreferencesTable().selectOne(database.connection(), "WHERE device_id = ?",
                                                             deviceId);
}

// Completes the caller's companion in place, so the caller sets only the columns it owns. The
// update time is shared by all the saves: it tells when the row last changed, not which setting
// did.
void upsert(AppDatabase& database, schema::SupportModulePreferencesCompanion& row, const QString& deviceId,
            const QDateTime& now) {
    row.set(&SupportModulePreferencesRow::deviceId, deviceId)
        .set(&SupportModulePreferencesRow::updatedAt, now);
    schema::supportModulePreferencesTable().upsert(database.connection(), row);
}

} // namespace

// These names are the stored form as well as the parser's vocabulary. Changing one makes rows
// already written with the old name read back as onDemand.
QString toString(VenquilSupportMode mode) {
    switch (mode) {
    case VenquilSupportMode::onDemand:
        return QStringLiteral("onDemand");
    case VenquilSupportMode::alwaysAllowed:
        return QStringLiteral("alwaysAllowed");
    case VenquilSupportMode::disabled:
        return QStringLiteral("disabled");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it gives
    // the same default as the parser.
    return QStringLiteral("onDemand");
}

VenquilSupportMode parseVenquilSupportMode(const std::optional<QString>& text) {
    if (!text)
        return VenquilSupportMode::onDemand;
    const QString name = text->trimmed();
    // Compares against toString, so both directions share one set of names. The match is
    // case-sensitive: " disabled " is trimmed and gives disabled, while "Disabled" matches nothing
    // and gives onDemand. A new mode must be added to this list too, or it is written but reads
    // back as onDemand.
    for (auto mode :
         {VenquilSupportMode::onDemand, VenquilSupportMode::alwaysAllowed, VenquilSupportMode::disabled})
        if (toString(mode) == name)
            return mode;
    return VenquilSupportMode::onDemand;
}

// The stored words differ from the enumerator names: operatorSupplied becomes "operator". They are
// repeated as literals in supportConfigurationSourceFromStorage, so the two functions must change
// together.
QString supportConfigurationSourceToStorage(SupportConfigurationSource source) {
    switch (source) {
    case SupportConfigurationSource::none:
        return QStringLiteral("none");
    case SupportConfigurationSource::operatorSupplied:
        return QStringLiteral("operator");
    case SupportConfigurationSource::importedValidatedBundle:
        return QStringLiteral("import");
    }
    return QStringLiteral("none");
}

SupportConfigurationSource supportConfigurationSourceFromStorage(const std::optional<QString>& text) {
    // Absent text becomes a null string, which equals neither word below and so ends as none, as
    // do "none" itself and unknown text.
    const QString value = text ? text->trimmed() : QString();
    if (value == QLatin1String("operator"))
        return SupportConfigurationSource::operatorSupplied;
    if (value == QLatin1String("import"))
        return SupportConfigurationSource::importedValidatedBundle;
    return SupportConfigurationSource::none;
}

VenquilSupportMode SupportPreferencesRepository::loadSupportMode(const QString& deviceId) {
    const auto row = supportModulePreferencesReadRow(_database, deviceId);
    // A device without a row gets the same mode as a row with unreadable text, so callers can't
    // tell the two apart.
    return row ? parseVenquilSupportMode(row->supportMode) : VenquilSupportMode::onDemand;
}

void SupportPreferencesRepository::saveSupportMode(const QString& deviceId, VenquilSupportMode mode) {
    schema::SupportModulePreferencesCompanion row;
    row.set(&SupportModulePreferencesRow::supportMode, toString(mode));
    upsert(_database, row, deviceId, _clock.nowUtc());
}

SupportLocalDeploymentRecord SupportPreferencesRepository::loadDeploymentRecord(const QString& deviceId) {
    const auto row = supportModulePreferencesReadRow(_database, deviceId);
    if (!row)
        return SupportLocalDeploymentRecord::empty();
    // Filled by position: the two hosts have the same type, so swapping them would still compile.
    return SupportLocalDeploymentRecord{row->supportIdServerHost, row->supportRelayHost,
                                        supportConfigurationSourceFromStorage(row->supportConfigSource),
                                        row->supportImportedEnvelopeJson};
}

void SupportPreferencesRepository::saveDeploymentRecord(const QString& deviceId,
                                                        const SupportLocalDeploymentRecord& record) {
    schema::SupportModulePreferencesCompanion row;
    // All four columns are set on each save, even when a value is absent. The record therefore
    // replaces the earlier one as a whole, while the support mode and session columns keep their
    // values.
    row.set(&SupportModulePreferencesRow::supportIdServerHost, record.idServerHost)
        .set(&SupportModulePreferencesRow::supportRelayHost, record.relayHost)
        .set(&SupportModulePreferencesRow::supportImportedEnvelopeJson, record.importedEnvelopeJson)
        .set(&SupportModulePreferencesRow::supportConfigSource,
             std::optional<QString>(supportConfigurationSourceToStorage(record.source)));
    upsert(_database, row, deviceId, _clock.nowUtc());
}

void SupportPreferencesRepository::recordSuccessfulRemoteSession(const QString& deviceId,
                                                                 const QString& toolName) {
    // The clock is read once, so the session time and the row's update time are identical.
    const QDateTime now = _clock.nowUtc();
    schema::SupportModulePreferencesCompanion row;
    row.set(&SupportModulePreferencesRow::lastSessionSuccessAt, std::optional<QDateTime>(now))
        .set(&SupportModulePreferencesRow::lastSessionTool, std::optional<QString>(toolName));
    upsert(_database, row, deviceId, now);
}

std::optional<QDateTime> SupportPreferencesRepository::loadLastSuccessfulSessionAt(const QString& deviceId) {
    const auto row = supportModulePreferencesReadRow(_database, deviceId);
    // Empty both when the device has no row and when its row, made by another save, has no session
    // recorded yet.
    return row ? row->lastSessionSuccessAt : std::nullopt;
}

} // namespace venquil
