// The kitchen display's local settings row.

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/orders/kitchen_repository.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace venquil {

using schema::KdsLocalSetting;

namespace {

const char* const kLogTag = "[KitchenRepository] ";

// The comparison is exact and case-sensitive: "Ready" is not in the list and falls back to
// "ready". A new mode has to be added here, or both saving and loading replace it.
const std::array<QLatin1String, 5> kBumpModes = {QLatin1String("ready"), QLatin1String("served"),
                                                 QLatin1String("pass"), QLatin1String("expedite"),
                                                 QLatin1String("runner")};

// Both ends belong to the range.
struct Range {
    qint64 min;
    qint64 max;
};
constexpr Range kPortRange{1, 65535};
constexpr Range kColumnsRange{0, KitchenRepository::kMaxColumns};
constexpr Range kScaleRange{KitchenRepository::kMinCardScale, KitchenRepository::kMaxCardScale};

// A value within its range, or the column default with a log line.
qint64 checked(const char* column, qint64 value, Range range, qint64 fallback) {
    // A value outside the range is not moved to the nearest end: port 70000 gives the column's
    // default, not 65535.
    if (value >= range.min && value <= range.max)
        return value;
    vlog(QLatin1String(kLogTag) + QStringLiteral("%1 buiten bereik (%2), standaard %3 gebruikt")
                                      .arg(QLatin1String(column))
                                      .arg(value)
                                      .arg(fallback));
    return fallback;
}

// Replaces an unknown mode by "ready" and logs it. The value is joined to the message and not
// filled in with arg, so a percent sign in it is logged as it stands.
QString checkedBumpMode(const QString& value) {
    if (std::find(kBumpModes.begin(), kBumpModes.end(), value) != kBumpModes.end())
        return value;
    vlog(QLatin1String(kLogTag) + QStringLiteral("bump_mode onbekend (") + value +
         QStringLiteral("), standaard ready gebruikt"));
    return QStringLiteral("ready");
}

// Unlike the checked columns, a volume moves to the nearest end without a log line: 5 becomes 10
// and 150 becomes 100.
qint64 clampedVolume(qint64 volume) {
    return std::clamp(volume, KitchenRepository::kMinVolume, KitchenRepository::kMaxVolume);
}

// Trimmed; empty stores none.
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Trimmed and cut to its first 40 code points; empty stores none.
std::optional<QString> screenNameValue(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Counting code points and not UTF-16 units keeps a cut from splitting a surrogate pair. An
    // emoji of one code point takes two units but counts once, so a name of 40 of them is kept
    // whole.
    const QList<uint> codePoints = trimmed.toUcs4();
    if (codePoints.size() <= KitchenRepository::kScreenNameLength)
        return trimmed;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()),
                             KitchenRepository::kScreenNameLength);
}

// A stored row as the kitchen display may use it: values outside what the screen offers read as defaults.
KdsLocalSetting normalised(KdsLocalSetting row) {
    // A default-constructed row supplies the fallbacks. Only the copy is corrected: the stored row
    // keeps its value, and a value outside its range is logged again on the next load.
    const KdsLocalSetting defaults;
    row.listenPort = checked("listen_port", row.listenPort, kPortRange, defaults.listenPort);
    row.screenHostPort = checked("screen_host_port", row.screenHostPort, kPortRange, defaults.screenHostPort);
    row.icrSocketPort = checked("icr_socket_port", row.icrSocketPort, kPortRange, defaults.icrSocketPort);
    row.columnsOverride =
        checked("columns_override", row.columnsOverride, kColumnsRange, defaults.columnsOverride);
    row.cardScalePct = checked("card_scale_pct", row.cardScalePct, kScaleRange, defaults.cardScalePct);
    row.soundVolume = clampedVolume(row.soundVolume);
    row.bumpMode = checkedBumpMode(row.bumpMode);
    return row;
}

} // namespace

// The settings live in a single row with id 1. The saving methods in this file call this first,
// for its effect and not its result, because their updates change an existing row and would
// otherwise find none.
KdsLocalSetting KitchenRepository::loadSettings() {
    sql::Connection& connection = _database.connection();
    const auto& table = schema::kdsLocalSettingsTable();
    auto row = table.selectOne(connection, "WHERE \"id\" = ?", qint64(1));
    if (!row) {
        // Only the id is given, so the other columns get the defaults of the table definition. OR
        // IGNORE makes the insert harmless if the row exists after all, and the second select then
        // reads what is really stored.
        connection.execute("INSERT OR IGNORE INTO kds_local_settings (\"id\") VALUES (1)");
        connection.noteWrite(QStringLiteral("kds_local_settings"));
        row = table.selectOne(connection, "WHERE \"id\" = ?", qint64(1));
    }
    if (!row)
        throw std::runtime_error("kds_local_settings: settings row missing after insert");
    return normalised(*row);
}

// Collects the given values in a companion and writes them in one update. Columns with a range
// pass the same checks as on loading, so an invalid value does not leave the old one in place:
// with 4 columns stored, saving 9 replaces the 4 by the default.
void KitchenRepository::saveSettings(const KdsSettingsUpdate& u) {
    loadSettings();
    const KdsLocalSetting defaults;
    using R = KdsLocalSetting;
    schema::KdsLocalSettingsCompanion c;
    if (u.listenPort)
        c.set(&R::listenPort, checked("listen_port", *u.listenPort, kPortRange, defaults.listenPort));
    if (u.warnSeconds)
        c.set(&R::warnSeconds, *u.warnSeconds);
    if (u.lateSeconds)
        c.set(&R::lateSeconds, *u.lateSeconds);
    if (u.soundEnabled)
        c.set(&R::soundEnabled, *u.soundEnabled);
    if (u.soundVolume)
        c.set(&R::soundVolume, clampedVolume(*u.soundVolume));
    if (u.bumpMode)
        c.set(&R::bumpMode, checkedBumpMode(*u.bumpMode));
    if (u.cardScalePct)
        c.set(&R::cardScalePct,
              checked("card_scale_pct", *u.cardScalePct, kScaleRange, defaults.cardScalePct));
    if (u.columnsOverride)
        c.set(&R::columnsOverride,
              checked("columns_override", *u.columnsOverride, kColumnsRange, defaults.columnsOverride));
    if (u.sourceVenquilEnabled)
        c.set(&R::sourceVenquilEnabled, *u.sourceVenquilEnabled);
    if (u.sourcePrinterEnabled)
        c.set(&R::sourcePrinterEnabled, *u.sourcePrinterEnabled);
    if (u.lineGrouping)
        c.set(&R::lineGrouping, *u.lineGrouping);
    if (u.uiLanguage)
        c.set(&R::uiLanguage, *u.uiLanguage);
    // The column is nullable, so two kinds of absence meet here: setting an empty optional writes
    // NULL and clears the path, while skipping set leaves the stored path alone.
    if (u.clearIdleBackground)
        c.set(&R::idleBackgroundPath, std::optional<QString>());
    else if (u.idleBackgroundPath)
        c.set(&R::idleBackgroundPath, std::optional<QString>(*u.idleBackgroundPath));
    if (u.screenRole)
        c.set(&R::screenRole, *u.screenRole);
    // A given but blank text clears the column, since trimmedOrNone turns it into an empty
    // optional. To keep the stored host, leave the field absent from the update. The screen key,
    // the screen name, icrHost and icrSocketCode work the same way.
    if (u.screenHost)
        c.set(&R::screenHost, trimmedOrNone(*u.screenHost));
    if (u.screenHostPort)
        c.set(&R::screenHostPort,
              checked("screen_host_port", *u.screenHostPort, kPortRange, defaults.screenHostPort));
    if (u.kdsScreenKey)
        c.set(&R::kdsScreenKey, trimmedOrNone(*u.kdsScreenKey));
    if (u.screenName)
        c.set(&R::screenName, screenNameValue(*u.screenName));
    if (u.icrHost)
        c.set(&R::icrHost, trimmedOrNone(*u.icrHost));
    if (u.icrSocketPort)
        c.set(&R::icrSocketPort,
              checked("icr_socket_port", *u.icrSocketPort, kPortRange, defaults.icrSocketPort));
    if (u.icrSocketCode)
        c.set(&R::icrSocketCode, trimmedOrNone(*u.icrSocketCode));
    schema::kdsLocalSettingsTable().update(_database.connection(), c, "\"id\" = ?", qint64(1));
}

// Here an absent station id is a value of its own: it is written as NULL and removes the filter,
// where saveSettings would leave an absent field unchanged.
void KitchenRepository::saveStationFilter(const std::optional<QString>& stationId) {
    loadSettings();
    schema::KdsLocalSettingsCompanion c;
    c.set(&KdsLocalSetting::stationFilter, stationId);
    schema::kdsLocalSettingsTable().update(_database.connection(), c, "\"id\" = ?", qint64(1));
}

// Writes all three columns in one update, so the fetch time stays with the data it belongs to. An
// absent argument clears its column, so a caller who wants to change one value has to pass the
// other two again.
void KitchenRepository::saveIcrGegevens(const std::optional<QDateTime>& fetchedAt,
                                        const std::optional<QString>& groupsJson,
                                        const std::optional<QString>& kpCategoriesJson) {
    loadSettings();
    schema::KdsLocalSettingsCompanion c;
    c.set(&KdsLocalSetting::icrGroupsJson, groupsJson);
    c.set(&KdsLocalSetting::icrGroupsFetchedAt, fetchedAt);
    c.set(&KdsLocalSetting::icrKpCategoriesJson, kpCategoriesJson);
    schema::kdsLocalSettingsTable().update(_database.connection(), c, "\"id\" = ?", qint64(1));
}

} // namespace venquil
