#pragma once

// Small helpers the snapshot builders share to write keys "always" (null when absent) or "when set".

#include "core/json/qt_json.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"

#include <optional>

namespace venquil::snapshot_writer {

// Writes the key only when the value is present.
template <typename T> void whenSet(Json& map, const char* key, const std::optional<T>& value) {
    if (value)
        map[key] = *value;
}
inline void whenSet(Json& map, const char* key, const std::optional<QDateTime>& moment) {
    if (moment)
        map[key] = snapshotMoment(*moment);
}
// Writes the key always, null when absent.
template <typename T> void always(Json& map, const char* key, const std::optional<T>& value) {
    map[key] = value ? Json(*value) : Json(nullptr);
}
inline void always(Json& map, const char* key, const std::optional<QDateTime>& moment) {
    map[key] = snapshotMomentOrNull(moment);
}
inline void moment(Json& map, const char* key, const QDateTime& value) {
    map[key] = snapshotMoment(value);
}

} // namespace venquil::snapshot_writer
