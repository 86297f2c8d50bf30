/*
 * Reads the origin of a master-data change from text and writes the states held by a change event
 * as JSON text.
 */
#include "core/domain/masterdata_sync_entries.h"

namespace venquil {

MasterdataChangeSource parseMasterdataChangeSource(const QString& text) {
    if (text.compare(QLatin1String("cloud"), Qt::CaseInsensitive) == 0)
        return MasterdataChangeSource::cloud;
    if (text.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0)
        return MasterdataChangeSource::system;
    // There is no failure result: empty text and " cloud" with its leading space also end here.
    return MasterdataChangeSource::hub;
}

namespace {
QString mapText(const Json& map) {
    return map.is_null() ? QStringLiteral("{}") : jsonText(map);
}
} // namespace

QString MasterdataChangeEvent::snapshotJson() const {
    return mapText(snapshot);
}

std::optional<QString> MasterdataChangeEvent::previousJson() const {
    // No previous state gives none, while a previous state that is JSON null gives "{}".
    if (!previous)
        return std::nullopt;
    return mapText(*previous);
}

} // namespace venquil
