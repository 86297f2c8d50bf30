/*
 * Turns the source text of a stored row into its enum value, or throws an error that names the
 * table, row and text.
 */
#include "core/repositories/catalogue/catalogue_row_readers.h"

#include "core/database/sql/connection.h"

namespace venquil::catalogue_rows {

MasterdataSource storedSource(const QString& text, const char* table, const QString& id) {
    if (const auto source = parseMasterdataSource(text))
        return *source;
    // The three-argument arg() fills all places in one pass, so a "%1" inside the id or text stays
    // as it is.
    throw std::invalid_argument(QStringLiteral("%1 row \"%2\": source \"%3\" names no MasterdataSource")
                                    .arg(QString::fromLatin1(table), id, text)
                                    .toStdString());
}

} // namespace venquil::catalogue_rows
