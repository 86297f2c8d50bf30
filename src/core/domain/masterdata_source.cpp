/*
 * Binds the shared enum-name helpers to MasterdataSource, so both functions rest on its EnumNames
 * table.
 */
#include "core/domain/masterdata_source.h"

namespace venquil {

std::optional<MasterdataSource> parseMasterdataSource(const QString& text) {
    return parseEnum<MasterdataSource>(text);
}

bool isValidMasterdataSource(const QString& text) {
    return isValueName<MasterdataSource>(text);
}

} // namespace venquil
