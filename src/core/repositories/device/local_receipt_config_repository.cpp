/*
 * Keeps the receipt header and footer of a location: the text lines as JSON in its table row, the
 * logos as files to which that row holds the paths. A received snapshot is checked first, then
 * compared with the stored row; each logo is written, kept or deleted, and the row is upserted
 * last with the resulting paths. Reading goes the other way, from row to ReceiptConfig, with an
 * empty configuration when there is no row. For printing, a location without a row gets header
 * lines from its cached names instead.
 */
#include "core/repositories/device/local_receipt_config_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace venquil {

namespace {

using LocalReceiptConfigRow = schema::LocalReceiptConfigData;

// A location id that names one file inside the branding folder: no path separator of any platform and no
// control character, so that an id received from another machine cannot point the file elsewhere.
bool isReceiptLogoFileComponent(const QString& text) {
    // An empty id would give "_header_logo.png", a name that belongs to no location.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// Turns a stored JSON column back into lines. Null, blank text and JSON that is no array give no
// lines; elements that are empty or no string are dropped, while order and duplicates stay. For
// example ["Shop", "", 5, "Open daily"] gives "Shop" and "Open daily".
QStringList parseLines(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return {};
    const Json json = parsePeerJson(*text);
    QStringList lines;
    if (!json.is_array())
        return lines;
    for (const auto& item : json)
        if (item.is_string() && !item.get<std::string>().empty())
            lines.push_back(QString::fromStdString(item.get<std::string>()));
    return lines;
}

// Applies the same filter as parseLines to an array inside a snapshot. A missing key or a value
// that is no array gives no lines instead of an error, and the upsert then clears the stored
// lines.
QStringList readLines(const Json& snapshot, const char* key) {
    QStringList lines;
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || !it->is_array())
        return lines;
    for (const auto& item : *it)
        if (item.is_string() && !item.get<std::string>().empty())
            lines.push_back(QString::fromStdString(item.get<std::string>()));
    return lines;
}

// An empty list is stored as null, not as "[]"; parseLines reads null back as an empty list, so a
// saved configuration loads the same.
std::optional<QString> linesJson(const QStringList& lines) {
    if (lines.isEmpty())
        return std::nullopt;
    Json array = Json::array();
    for (const auto& line : lines)
        array.push_back(line);
    return jsonText(array);
}

// A path of only spaces counts as no logo, which keeps hasHeaderLogo and hasFooterLogo false for
// it. Any other path is returned untrimmed.
std::optional<QString> nonBlankPath(const std::optional<QString>& path) {
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    return path;
}

// A text, or absent for a missing key or null; any other value is a type error.
std::optional<QString> optionalText(const Json& snapshot, const char* key) {
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::invalid_argument(std::string("receipt_config snapshot: ") + key + " is geen tekst");
    return QString::fromStdString(it->get<std::string>());
}

// Only a JSON true counts; a missing key, null, 1 or "true" gives false. For a logo flag, false
// without logo data means that the logo's file is deleted.
bool flag(const Json& snapshot, const char* key) {
    const auto it = snapshot.find(key);
    return it != snapshot.end() && it->is_boolean() && it->get<bool>();
}

// Reads an ISO time, with or without milliseconds, and converts it to UTC: 14:30 with offset
// +02:00 becomes 12:30. A text without an offset is taken as local time. Absent, empty or
// unreadable text gives no value, and the caller then uses the clock.
std::optional<QDateTime> parseChangeTime(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

} // namespace

// The remaining fields keep their defaults: no logos, lines or change time, source "local" and
// sync status "pending".
ReceiptConfig ReceiptConfig::empty(const QString& locationId, const QString& tenantId) {
    ReceiptConfig config;
    config.locationId = locationId;
    config.tenantId = tenantId;
    return config;
}

// An absent field in `changes` means "keep", so updatedAt and updatedBy can be replaced here but
// not made absent; only the logo paths have a flag for that.
ReceiptConfig ReceiptConfig::copyWith(const Changes& changes) const {
    ReceiptConfig copy = *this;
    if (changes.headerLogoPath)
        copy.headerLogoPath = changes.headerLogoPath;
    if (changes.footerLogoPath)
        copy.footerLogoPath = changes.footerLogoPath;
    // The clear flags are handled after the paths; in the reverse order a path given together with
    // its flag would be put back.
    if (changes.clearHeaderLogoPath)
        copy.headerLogoPath.reset();
    if (changes.clearFooterLogoPath)
        copy.footerLogoPath.reset();
    if (changes.headerLines)
        copy.headerLines = *changes.headerLines;
    if (changes.footerLines)
        copy.footerLines = *changes.footerLines;
    if (changes.updatedAt)
        copy.updatedAt = changes.updatedAt;
    if (changes.updatedBy)
        copy.updatedBy = changes.updatedBy;
    if (changes.source)
        copy.source = *changes.source;
    if (changes.syncStatus)
        copy.syncStatus = *changes.syncStatus;
    return copy;
}

// The row is found by location id alone. `tenantId` serves only the empty result; a stored row
// returns its own tenant id, even when that differs from the argument.
ReceiptConfig ReceiptConfigRepository::load(const QString& locationId, const QString& tenantId) {
    const auto row = schema::localReceiptConfigTable().selectOne(_database.connection(),
                                                                 "WHERE location_id = ?", locationId);
    if (!row)
        return ReceiptConfig::empty(locationId, tenantId);
    ReceiptConfig config;
    config.locationId = row->locationId;
    config.tenantId = row->tenantId;
    config.headerLogoPath = nonBlankPath(row->headerLogoPath);
    config.footerLogoPath = nonBlankPath(row->footerLogoPath);
    config.headerLines = parseLines(row->headerLinesJson);
    config.footerLines = parseLines(row->footerLinesJson);
    config.updatedAt = row->updatedAt.toUTC();
    config.updatedBy = row->updatedBy;
    config.source = row->source;
    config.syncStatus = row->syncStatus;
    return config;
}

ReceiptConfig ReceiptConfigRepository::loadForDocuments(const QString& locationId, const QString& tenantId) {
    // Asked separately because load returns an empty configuration for a missing row as well. A
    // configuration that was saved without lines must print without lines, not fall back to the
    // names.
    if (isStored(locationId))
        return load(locationId, tenantId);
    ReceiptConfig config = ReceiptConfig::empty(locationId, tenantId);
    const PresentationPrefsSnapshot names =
        LocalPosPresentationPrefsRepository(_database).loadForLocation(locationId);
    // The company name comes first, then the location name, both trimmed. Blank names are skipped
    // and a repeated one is added once: "Corner Shop" and " Corner Shop " give a single header
    // line. The comparison is case-sensitive.
    for (const std::optional<QString>& name : {names.cachedCompanyName, names.cachedLocationName})
        if (name && !name->trimmed().isEmpty() && !config.headerLines.contains(name->trimmed()))
            config.headerLines.append(name->trimmed());
    return config;
}

bool ReceiptConfigRepository::isStored(const QString& locationId) {
    return schema::localReceiptConfigTable()
        .selectOne(_database.connection(), "WHERE location_id = ?", locationId)
        .has_value();
}

// Absent paths and empty line lists are written as null, so they clear what the row held. Only the
// change time is filled in: without one, the current time of the clock is stored.
void ReceiptConfigRepository::save(const ReceiptConfig& config) {
    schema::LocalReceiptConfigCompanion row;
    row.set(&LocalReceiptConfigRow::locationId, config.locationId)
        .set(&LocalReceiptConfigRow::tenantId, config.tenantId)
        .set(&LocalReceiptConfigRow::headerLogoPath, config.headerLogoPath)
        .set(&LocalReceiptConfigRow::footerLogoPath, config.footerLogoPath)
        .set(&LocalReceiptConfigRow::headerLinesJson, linesJson(config.headerLines))
        .set(&LocalReceiptConfigRow::footerLinesJson, linesJson(config.footerLines))
        .set(&LocalReceiptConfigRow::updatedAt, config.updatedAt.value_or(_clock.nowUtc()))
        .set(&LocalReceiptConfigRow::updatedBy, config.updatedBy)
        .set(&LocalReceiptConfigRow::source, config.source)
        .set(&LocalReceiptConfigRow::syncStatus, config.syncStatus);
    schema::localReceiptConfigTable().upsert(_database.connection(), row);
}

void ReceiptConfigRepository::upsertFromSnapshot(const Json& snapshot) {
    // A missing or null id becomes an empty text and ends in the ReceiptConfigSnapshotError below;
    // an id of another type already throws std::invalid_argument here.
    const QString locationId = optionalText(snapshot, "locationId").value_or(QString());
    const QString tenantId = optionalText(snapshot, "tenantId").value_or(QString());
    if (locationId.isEmpty() || tenantId.isEmpty())
        throw ReceiptConfigSnapshotError("receipt_config snapshot mist locationId/tenantId");

    // These fields are read before any file is touched, so an updatedAt or updatedBy of the wrong
    // type throws while the row and the logos are still as they were.
    const QStringList headerLines = readLines(snapshot, "headerLines");
    const QStringList footerLines = readLines(snapshot, "footerLines");
    const bool hasHeaderLogo = flag(snapshot, "hasHeaderLogo");
    const bool hasFooterLogo = flag(snapshot, "hasFooterLogo");
    const auto changedAt = parseChangeTime(optionalText(snapshot, "updatedAt"));
    const auto updatedBy = optionalText(snapshot, "updatedBy");

    // Read before the upsert, because the stored paths are what a logo keeps when the snapshot
    // flags it but carries no data.
    const ReceiptConfig stored = load(locationId, tenantId);
    // Gives a null pointer for a missing key; resolveLogoPath treats that the same as a JSON null.
    const auto find = [&](const char* key) -> const Json* {
        const auto it = snapshot.find(key);
        return it == snapshot.end() ? nullptr : &*it;
    };
    // The location id names the logo files: one that is no plain id never reaches the file system (no
    // path is built, written or deleted) and the row keeps no logo.
    std::optional<QString> headerPath;
    // Both paths start absent, so when the check below fails the row is written with null paths.
    std::optional<QString> footerPath;
    if (isSafeMasterdataId(locationId)) {
        headerPath = resolveLogoPath(find("headerLogoData"), stored.headerLogoPath, hasHeaderLogo, locationId,
                                     QStringLiteral("header"));
        footerPath = resolveLogoPath(find("footerLogoData"), stored.footerLogoPath, hasFooterLogo, locationId,
                                     QStringLiteral("footer"));
    } else {
        vlog(QStringLiteral("[receipt_config] logo's overgeslagen: locationId is geen veilige id"));
    }

    // The row is written after the logo files, so a new path enters the table only once its file
    // has been committed.
    schema::LocalReceiptConfigCompanion row;
    row.set(&LocalReceiptConfigRow::locationId, locationId)
        .set(&LocalReceiptConfigRow::tenantId, tenantId)
        .set(&LocalReceiptConfigRow::headerLogoPath, headerPath)
        .set(&LocalReceiptConfigRow::footerLogoPath, footerPath)
        .set(&LocalReceiptConfigRow::headerLinesJson, linesJson(headerLines))
        .set(&LocalReceiptConfigRow::footerLinesJson, linesJson(footerLines))
        .set(&LocalReceiptConfigRow::updatedAt, changedAt.value_or(_clock.nowUtc()))
        .set(&LocalReceiptConfigRow::updatedBy, updatedBy)
        .set(&LocalReceiptConfigRow::source, QStringLiteral("hub"))
        .set(&LocalReceiptConfigRow::syncStatus, QStringLiteral("synced"));
    schema::localReceiptConfigTable().upsert(_database.connection(), row);
}

// Builds the one path that saving and deleting both use, so they act on the same file. Location
// "loc1" with kind "header" gives "branding/loc1_header_logo.png" under the documents folder, with
// the platform's separators.
std::optional<QString> ReceiptConfigRepository::logoFilePath(const QString& locationId,
                                                             const QString& kind) const {
    // The snapshot path has already tested the id with isSafeMasterdataId; this check also covers
    // direct callers of this public method.
    if (!isReceiptLogoFileComponent(locationId))
        return std::nullopt;
    const QDir branding(QDir(_documentsFolder).filePath(QString::fromLatin1(kBrandingFolder)));
    return QDir::toNativeSeparators(
        branding.absoluteFilePath(locationId + QLatin1Char('_') + kind + QStringLiteral("_logo.png")));
}

// Decides one logo, in this order. Data that is not empty is saved, whatever the flag says;
// without data, a set flag keeps the stored path, which may itself be absent; with neither, the
// cached file is deleted and the path becomes absent. An empty data text counts as no data.
std::optional<QString> ReceiptConfigRepository::resolveLogoPath(const Json* logoData,
                                                                const std::optional<QString>& storedPath,
                                                                bool hasLogo, const QString& locationId,
                                                                const QString& kind) {
    std::optional<QString> data;
    if (logoData && !logoData->is_null()) {
        if (!logoData->is_string())
            throw std::invalid_argument("receipt_config snapshot: logo data is geen tekst");
        data = QString::fromStdString(logoData->get<std::string>());
    }
    // A logo that cannot be decoded or written is stored as no logo; the file of an earlier one stays.
    if (data && !data->isEmpty())
        return saveLogoBinary(*data, locationId, kind);
    if (hasLogo)
        return storedPath;
    deleteCachedLogo(locationId, kind);
    return std::nullopt;
}

// Decodes the logo and writes it to its own file, replacing an earlier one. Each failure returns
// no path, which the caller stores as "no logo".
std::optional<QString> ReceiptConfigRepository::saveLogoBinary(const QString& base64,
                                                               const QString& locationId,
                                                               const QString& kind) {
    const auto path = logoFilePath(locationId, kind);
    if (!path)
        return std::nullopt;
    QByteArray encoded = base64.toLatin1();
    // Line breaks and spaces go first because the strict decoding below refuses the whole text at
    // any foreign character. "QUJD", a line break and "REVG" thus decode to the six bytes
    // "ABCDEF".
    encoded.replace('\n', QByteArray()).replace('\r', QByteArray()).replace(' ', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding |
                                                                     QByteArray::AbortOnBase64DecodingErrors);
    // The bytes are stored as received, whatever image format (if any) they hold.
    if (!decoded)
        return std::nullopt;
    // Creates the branding folder for the first logo; mkpath also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
        return std::nullopt;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an earlier logo whole.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(decoded.decoded) != decoded.decoded.size() ||
        !file.commit())
        return std::nullopt;
    return path;
}

void ReceiptConfigRepository::deleteCachedLogo(const QString& locationId, const QString& kind) {
    // This store's own file of the location and kind goes, also when the row no longer names it (a logo
    // that failed to decode, a cleared path): a logo the sender removed leaves nothing behind. Only that
    // file is ever removed, whatever path a row may hold.
    const auto own = logoFilePath(locationId, kind);
    // Without a valid file name there is nothing this store could have written, so nothing is
    // removed.
    if (!own)
        return;
    QFile::remove(*own); // no file, a file in use or without access: nothing is raised
}

} // namespace venquil
