#include "core/database/store_indexes.h"

#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"

namespace venquil::db {

void ensureIndexesOnce(sql::Connection& connection, const char* owner, void (*create)(sql::Connection&)) {
    connection.once(std::string("indexes:") + owner, [&] {
        try {
            create(connection);
        } catch (const sql::SqlError& error) {
            vlog(QStringLiteral("[%1] indexes not created: %2")
                     .arg(QString::fromLatin1(owner), QString::fromUtf8(error.what())));
        }
    });
}

} // namespace venquil::db
