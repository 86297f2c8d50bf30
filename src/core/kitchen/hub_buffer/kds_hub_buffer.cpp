/*
 * Keeps kitchen tickets in two SQLite tables, a waiting queue and a set-aside list, both keyed by
 * document id. A ticket enters the queue, is read back in order, and leaves it either by deletion
 * or by a move to the set-aside list. Each public method first makes sure both tables exist, so
 * callers need no set-up call.
 */
#include "core/kitchen/hub_buffer/kds_hub_buffer.h"

#include "core/database/app_database.h"
#include "core/database/sql/statement.h"

namespace venquil {

void KdsHubBuffer::zorgVoorTabel() {
    sql::Connection& connection = _database.connection();
    // The mark follows the surrounding transaction: a rollback makes the next call create it again.
    connection.once("kds_hub_buffer.table", [&] {
        connection.exec("CREATE TABLE IF NOT EXISTS kds_hub_buffer (document_id TEXT NOT NULL PRIMARY KEY, "
                        "scherm_key TEXT NOT NULL, ticket_json TEXT NOT NULL, bewaard_op INTEGER NOT NULL)");
        connection.exec(
            "CREATE TABLE IF NOT EXISTS kds_hub_buffer_opzij (document_id TEXT NOT NULL PRIMARY "
            "KEY, scherm_key TEXT NOT NULL, ticket_json TEXT NOT NULL, bewaard_op INTEGER NOT NULL, "
            "status INTEGER NOT NULL, opzij_op INTEGER NOT NULL)");
    });
}

void KdsHubBuffer::zet(const QString& documentId, const QString& schermKey, const QString& ticketJson) {
    zorgVoorTabel();
    // A second call with the same document id changes nothing: the first JSON and its time stay,
    // so the ticket keeps its place in the queue.
    _database.connection().execute(
        "INSERT OR IGNORE INTO kds_hub_buffer (document_id, scherm_key, ticket_json, "
        "bewaard_op) VALUES (?, ?, ?, ?)",
        documentId, schermKey, ticketJson, _clock.nowUtc().toMSecsSinceEpoch());
}

std::vector<KdsBewaardeBon> KdsHubBuffer::lijst() {
    zorgVoorTabel();
    // Preparing fails on a missing table, hence the call above. The rowid settles the order of
    // tickets stored in the same millisecond.
    auto statement = _database.connection().prepareCached(
        "SELECT document_id, scherm_key, ticket_json FROM kds_hub_buffer ORDER BY bewaard_op ASC, rowid ASC");
    std::vector<KdsBewaardeBon> stored;
    while (statement->step())
        stored.push_back({statement->readText(0), statement->readText(1), statement->readText(2)});
    return stored;
}

// An unknown id deletes nothing, and a set-aside copy is left alone.
void KdsHubBuffer::verwijder(const QString& documentId) {
    zorgVoorTabel();
    _database.connection().execute("DELETE FROM kds_hub_buffer WHERE document_id = ?", documentId);
}

// Counts waiting tickets only, not those set aside.
qint64 KdsHubBuffer::aantal() {
    zorgVoorTabel();
    return _database.connection().queryScalar<qint64>("SELECT COUNT(*) AS n FROM kds_hub_buffer").value_or(0);
}

void KdsHubBuffer::zetOpzij(const QString& documentId, int status) {
    zorgVoorTabel();
    sql::Connection& connection = _database.connection();
    connection.transaction([&] {
        // The copy must come before the delete, since it reads the queue row. An id not in the
        // queue selects no row, so nothing moves; one already set aside is replaced.
        connection.execute(
            "INSERT OR REPLACE INTO kds_hub_buffer_opzij (document_id, scherm_key, ticket_json, "
            "bewaard_op, status, opzij_op) SELECT document_id, scherm_key, ticket_json, bewaard_op, "
            "?, ? FROM kds_hub_buffer WHERE document_id = ?",
            status, _clock.nowUtc().toMSecsSinceEpoch(), documentId);
        connection.execute("DELETE FROM kds_hub_buffer WHERE document_id = ?", documentId);
    });
}

std::vector<KdsBewaardeBon> KdsHubBuffer::opzijGezet() {
    zorgVoorTabel();
    // Sorted by the moment of setting aside, not by when the ticket was first stored.
    auto statement =
        _database.connection().prepareCached("SELECT document_id, scherm_key, ticket_json FROM "
                                             "kds_hub_buffer_opzij ORDER BY opzij_op ASC, rowid ASC");
    std::vector<KdsBewaardeBon> stored;
    while (statement->step())
        stored.push_back({statement->readText(0), statement->readText(1), statement->readText(2)});
    return stored;
}

} // namespace venquil
