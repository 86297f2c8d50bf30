#pragma once

// Shared by the menu stores: reading a stored master-data source and mapping lists of rows in which a row
// that cannot be read is skipped and logged instead of failing the whole list.

#include "core/diagnostics/pilot_diag.h"
#include "core/domain/masterdata_source.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace venquil::menu_rows {

// The source that the stored text names exactly; std::invalid_argument for any other text.
MasterdataSource storedSource(const QString& text, const char* table, const QString& id);

// Maps every row with `map`; a row whose mapping throws std::invalid_argument is left out and logged.
template <typename Row, typename Map>
auto mapSkippingUnreadable(const std::vector<Row>& rows, const char* table, Map map) {
    std::vector<decltype(map(rows.front()))> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        try {
            out.push_back(map(row));
        } catch (const std::invalid_argument& error) {
            vlog(QStringLiteral("[menu] %1: row skipped: %2")
                     .arg(QString::fromLatin1(table), QString::fromUtf8(error.what())));
        }
    }
    return out;
}

} // namespace venquil::menu_rows
