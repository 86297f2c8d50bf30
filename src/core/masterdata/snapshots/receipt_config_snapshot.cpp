/*
 * Builds one self-contained JSON object from a stored receipt configuration, reading the logo
 * files from disk along the way. The helpers turn doubtful input into an empty array or an absent
 * value, so a bad text or an unreadable logo does not stop the rest of the snapshot.
 */
#include "core/masterdata/snapshots/receipt_config_snapshot.h"

#include "core/database/schema/device_local_stores_tables.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"

#include <QFile>
#include <QFileInfo>

namespace venquil {

namespace receipt_config_snapshot_detail {

// A path of nothing but spaces counts as no path.
bool hasPath(const std::optional<QString>& path) {
    return path && !path->trimmed().isEmpty();
}

Json storedLines(const std::optional<QString>& text) {
    Json lines = Json::array();
    if (!text || text->trimmed().isEmpty())
        return lines;
    // The false argument turns off exceptions: text that is not JSON gives a discarded value. That
    // value is not an array, so the check below covers broken JSON and valid JSON of another shape
    // alike.
    const Json parsed = Json::parse(text->toStdString(), nullptr, false);
    if (!parsed.is_array())
        return lines;
    for (const auto& item : parsed) {
        // Elements are not trimmed: ["Hello", "", 5, " "] gives ["Hello", " "].
        if (item.is_string() && !item.get<std::string>().empty())
            lines.push_back(item);
    }
    return lines;
}

// The Base64 text of the logo file, or none when there is no path or the file cannot be read.
std::optional<QString> logoData(const std::optional<QString>& path) {
    if (!hasPath(path) || !QFileInfo(*path).isFile())
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll reports a failure through error() and may return part of the file, so this check
    // keeps a truncated logo out of the snapshot.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace receipt_config_snapshot_detail

Json receiptConfigSnapshot(const schema::LocalReceiptConfigData& r) {
    using namespace snapshot_writer;
    using namespace receipt_config_snapshot_detail;
    Json s = Json::object();
    s["locationId"] = r.locationId;
    s["tenantId"] = r.tenantId;
    // Tells that a path is stored, not that the file exists. The flag can be true while
    // "headerLogoData" is missing.
    s["hasHeaderLogo"] = hasPath(r.headerLogoPath);
    s["hasFooterLogo"] = hasPath(r.footerLogoPath);
    s["headerLines"] = storedLines(r.headerLinesJson);
    s["footerLines"] = storedLines(r.footerLinesJson);
    moment(s, "updatedAt", r.updatedAt);
    whenSet(s, "updatedBy", r.updatedBy);
    whenSet(s, "headerLogoData", logoData(r.headerLogoPath));
    whenSet(s, "footerLogoData", logoData(r.footerLogoPath));
    return s;
}

} // namespace venquil
