/*
 * Converts a checkpoint manifest between its struct and JSON, and keeps its time exact to the
 * microsecond although QDateTime holds only milliseconds. Writing joins the stored milliseconds
 * and the remaining microseconds into one ISO text; reading parses that text to a single
 * microsecond count and splits it again. The helpers in the detail namespace set how tolerant
 * reading is: absent or null texts and numbers become empty or 0, while a value that cannot be
 * converted ends in std::invalid_argument naming its key.
 */
#include "core/export/export_checkpoint_manifest.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <stdexcept>

namespace venquil {

QString exportCheckpointReasonCode(ExportCheckpointReason reason) {
    switch (reason) {
    case ExportCheckpointReason::manualSupport:
        return QStringLiteral("manual_support");
    case ExportCheckpointReason::preApplicationReset:
        return QStringLiteral("pre_application_reset");
    case ExportCheckpointReason::preInstallationReset:
        return QStringLiteral("pre_installation_reset");
    }
    // Reached only for a value outside the enumerators; the result is then a null string.
    return {};
}

namespace checkpoint_manifest_detail {

// The conversion to UTC has to come first, because the "Z" at the end is added as plain text
// whatever zone the time had. The microseconds are padded to three digits so that they continue
// the milliseconds: 45 ms with micros 7 gives ".045007Z", and with micros 0 it stays ".045Z".
QString manifestIsoTime(const QDateTime& time, int micros) {
    const QDateTime utc = time.toUTC();
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros > 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

// Being noreturn lets callers use it as the last statement of a function that returns a value, or
// before dereferencing what they just checked.
[[noreturn]] void refuseManifestValue(const char* key) {
    throw std::invalid_argument(std::string("manifest: ongeldige waarde voor ") + key);
}

// The text form of a value: empty for absent or null.
QString manifestText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // Other kinds keep their JSON spelling, so the number 12 becomes "12" and true becomes "true".
    return QString::fromStdString(it->dump());
}

qint64 manifestNumber(const Json& value, const char* key) {
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned())
        return static_cast<qint64>(value.get<quint64>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number))
            refuseManifestValue(key);
        // Fractions are cut toward zero: 3.9 gives 3 and -3.9 gives -3.
        return static_cast<qint64>(std::trunc(number));
    }
    refuseManifestValue(key);
}

// Null counts as absent here, whereas manifestNumber itself refuses a null.
qint64 manifestInteger(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return 0;
    return manifestNumber(*it, key);
}

} // namespace checkpoint_manifest_detail

using namespace checkpoint_manifest_detail;

std::optional<qint64> parseIsoMicrosSinceEpoch(const QString& text) {
    // Splits the text into date and time up to the seconds, the fraction digits, and the rest,
    // such as "Z" or an offset. The fraction is taken out so that Qt parses whole seconds and no
    // digits below the millisecond are lost.
    static const QRegularExpression fraction(
        QStringLiteral("^(.*T\\d{2}:\\d{2}:\\d{2})(?:[.,](\\d+))?(.*)$"));
    const QRegularExpressionMatch match = fraction.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime whole = QDateTime::fromString(match.captured(1) + match.captured(3), Qt::ISODate);
    if (!whole.isValid())
        return std::nullopt;
    // Brings the fraction to exactly six digits, cutting without rounding: "5" becomes 500000 and
    // "1234567" becomes 123456.
    QString digits = match.captured(2).left(6);
    while (digits.size() < 6)
        digits.append(QLatin1Char('0'));
    // The fraction counts forward from the whole second, also before 1970: one second before the
    // epoch plus ".5" gives -1000000 + 500000 = -500000.
    return whole.toMSecsSinceEpoch() * 1000 + digits.toLongLong();
}

Json ExportCheckpointManifest::toJson() const {
    Json counts = Json::object();
    // Keys are unique in the JSON object, so if a table occurs twice in the vector the later count
    // replaces the earlier one.
    for (const auto& [table, count] : snapshotRowCounts)
        counts[table.toStdString()] = count;
    Json tables = Json::array();
    for (const QString& table : snapshotTables)
        tables.push_back(table);
    Json json = Json::object();
    json["schemaVersion"] = schemaVersion;
    json["exportType"] = exportType;
    json["reason"] = reason;
    json["exportedAtUtc"] = manifestIsoTime(exportedAtUtc, exportedAtMicros);
    json["tenantId"] = tenantId;
    json["locationId"] = locationId;
    json["deviceId"] = deviceId;
    // An unset device code is written as null, which fromJson reads back as unset.
    json["deviceCode"] = jsonOrNull(deviceCode);
    json["appVersion"] = appVersion;
    json["appBuildNumber"] = appBuildNumber;
    json["venquilEnv"] = venquilEnv;
    json["databaseSchemaVersion"] = databaseSchemaVersion;
    json["databaseFileName"] = databaseFileName;
    json["snapshotTables"] = std::move(tables);
    json["snapshotRowCounts"] = std::move(counts);
    json["zipBytes"] = zipBytes;
    json["zipSha256"] = zipSha256;
    json["exportFileName"] = exportFileName;
    json["exportRelativePath"] = exportRelativePath;
    return json;
}

ExportCheckpointManifest ExportCheckpointManifest::fromJson(const Json& object) {
    if (!object.is_object())
        throw std::invalid_argument("manifest: geen JSON-object");
    ExportCheckpointManifest m;
    // A missing value or one that is not an object leaves the list empty, but inside the object
    // each count must be a number; a null there throws.
    if (const auto it = object.find("snapshotRowCounts"); it != object.end() && it->is_object()) {
        for (const auto& [key, value] : it->items())
            m.snapshotRowCounts.emplace_back(QString::fromStdString(key),
                                             manifestNumber(value, "snapshotRowCounts"));
    }
    if (const auto it = object.find("snapshotTables"); it != object.end() && it->is_array()) {
        for (const Json& element : *it)
            m.snapshotTables.append(element.is_string() ? QString::fromStdString(element.get<std::string>())
                                                        : QString::fromStdString(element.dump()));
    }
    m.schemaVersion = manifestInteger(object, "schemaVersion");
    m.databaseSchemaVersion = manifestInteger(object, "databaseSchemaVersion");
    m.zipBytes = manifestInteger(object, "zipBytes");
    m.exportType = manifestText(object, "exportType");
    m.reason = manifestText(object, "reason");
    m.tenantId = manifestText(object, "tenantId");
    m.locationId = manifestText(object, "locationId");
    m.deviceId = manifestText(object, "deviceId");
    m.appVersion = manifestText(object, "appVersion");
    m.appBuildNumber = manifestText(object, "appBuildNumber");
    m.venquilEnv = manifestText(object, "venquilEnv");
    m.databaseFileName = manifestText(object, "databaseFileName");
    m.zipSha256 = manifestText(object, "zipSha256");
    m.exportFileName = manifestText(object, "exportFileName");
    m.exportRelativePath = manifestText(object, "exportRelativePath");
    const auto at = object.find("exportedAtUtc");
    if (at == object.end() || at->is_null())
        refuseManifestValue("exportedAtUtc");
    const std::optional<qint64> micros =
        parseIsoMicrosSinceEpoch(at->is_string() ? QString::fromStdString(at->get<std::string>())
                                                 : QString::fromStdString(at->dump()));
    if (!micros)
        refuseManifestValue("exportedAtUtc");
    // Rounds down instead of toward zero, so that the remainder stays within 0..999 before the
    // epoch too. For -1500 this gives ms = -(2499 / 1000) = -2 and a remainder of -1500 + 2000 =
    // 500.
    const qint64 ms = *micros >= 0 ? *micros / 1000 : -((-*micros + 999) / 1000);
    m.exportedAtUtc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    m.exportedAtMicros = static_cast<int>(*micros - ms * 1000);
    // Stricter than the other texts: a number is refused here, not turned into text, and an absent
    // or null code stays unset, distinct from an empty string.
    if (const auto it = object.find("deviceCode"); it != object.end() && !it->is_null()) {
        if (!it->is_string())
            refuseManifestValue("deviceCode");
        m.deviceCode = QString::fromStdString(it->get<std::string>());
    }
    return m;
}

// Reverses the split made in fromJson: -2 ms with 500 micros gives -1500 again.
qint64 ExportCheckpointManifest::exportedAtMicrosSinceEpoch() const {
    return exportedAtUtc.toMSecsSinceEpoch() * 1000 + exportedAtMicros;
}

qint64 ExportCheckpointManifest::totalRows() const {
    qint64 total = 0;
    for (const auto& entry : snapshotRowCounts)
        total += entry.second;
    return total;
}

} // namespace venquil
