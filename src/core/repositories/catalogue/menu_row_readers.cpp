/*
 * Reads a stored source text strictly: unknown text throws std::invalid_argument, the exception
 * type that mapSkippingUnreadable catches to leave out one row and keep the rest.
 */
#include "core/repositories/catalogue/menu_row_readers.h"

namespace venquil::menu_rows {

MasterdataSource storedSource(const QString& text, const char* table, const QString& id) {
    if (const auto source = parseMasterdataSource(text))
        return *source;
    throw std::invalid_argument(QStringLiteral("%1 %2: source \"%3\" names no MasterdataSource value")
                                    .arg(QString::fromLatin1(table), id, text)
                                    .toStdString());
}

} // namespace venquil::menu_rows
