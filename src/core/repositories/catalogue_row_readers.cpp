/*
 * Helpers for catalogue rows: one parses a stored source name strictly, the other attempts to
 * create an index once per flag and treats a database error as non-fatal.
 */
#include "core/repositories/catalogue_row_readers.h"

#include "core/database/sql/connection.h"

namespace venquil::catalogue_rows {

// Throws std::invalid_argument for an unknown name instead of choosing a default; the message
// names table, row and text.
MasterdataSource storedSource(const QString& text, const char* table, const QString& id) {
    if (const auto source = parseMasterdataSource(text))
        return *source;
    throw std::invalid_argument(QStringLiteral("%1 row \"%2\": source \"%3\" names no MasterdataSource")
                                    .arg(QString::fromLatin1(table), id, text)
                                    .toStdString());
}

void ensureIndexOnce(bool& done, sql::Connection& connection, void (*ensure)(sql::Connection&),
                     const char* name) {
    if (done)
        return;
    try {
        ensure(connection);
    } catch (const sql::SqlError& error) {
        vlog(QStringLiteral("[catalogue] index %1 not created: %2")
                 .arg(QString::fromLatin1(name), QString::fromUtf8(error.what())));
    }
    // Also reached after a logged SqlError, so a failed index is not retried while the flag lives.
    // Another exception type leaves the flag false.
    done = true;
}

} // namespace venquil::catalogue_rows
