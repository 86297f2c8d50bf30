#pragma once

// Conflicts a satellite noted when it refused an incoming master-data version lower than the one it holds
// from another origin. Rows are only written: nothing here reads, resolves or prunes them.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace venquil {

class AppDatabase;

// Synchronous; call inside a database job. Opens no transaction and catches nothing.
class MasterdataConflictsRepository {
public:
    explicit MasterdataConflictsRepository(AppDatabase& database) : _database(database) {}

    // Inserts one "open" row with reason "cloud_hub_divergence". `detail` is a JSON object (null counts as
    // empty) stored as compact text in its own key order; anything else throws std::invalid_argument. A
    // taken id throws the database's constraint error.
    void record(const QString& conflictId, const QString& entityType, const QString& entityId,
                qint64 hubVersion, qint64 cloudVersion, const Json& detail, const QDateTime& detectedAt);

private:
    AppDatabase& _database;
};

} // namespace venquil
