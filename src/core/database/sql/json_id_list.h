#pragma once

#include "core/json/qt_json.h"

#include <QStringList>

namespace venquil::sql {

// The ids as one bound JSON array, read in SQL through json_each: any number of ids, one parameter.
inline QString jsonIdList(const QStringList& ids) {
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id);
    return QString::fromStdString(list.dump());
}

// The SQL that tests a column against such a list: "<column>" + kInJsonIds.
inline constexpr const char* kInJsonIds = " IN (SELECT value FROM json_each(?))";

} // namespace venquil::sql
