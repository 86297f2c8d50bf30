#pragma once

// Counts, per master-data entity type, the rows of the register's table, the distinct entities of the
// changelog and those of them without their row. Synchronous: run it inside a database job.

#include "core/masterdata/parity/masterdata_parity_snapshot.h"

#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;

// A count that could not be taken; the message names the entity type and the database's error.
class MasterdataParityError : public std::runtime_error {
public:
    explicit MasterdataParityError(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

// The outcome of a parity check. A check that could not be computed has no snapshot and does not pass.
struct MasterdataParityCheck {
    std::optional<MasterdataParitySnapshot> snapshot;
    QString failure; // why it could not be computed; empty when it was

    bool computed() const { return snapshot.has_value(); }
    // Computed, and every changelog entity of a critical type has its row.
    bool passed() const { return snapshot && snapshot->isCriticalInSync(); }
};

class MasterdataParityDiagnostics {
public:
    explicit MasterdataParityDiagnostics(AppDatabase& database) : _database(database) {}

    // The table of an entity type ("tables" for "floor_table", …); empty for an unknown type.
    static QString tableOf(const QString& entityType);
    // The column of that table that holds the entity id ("id", "location_id", …); empty for an unknown type.
    static QString keyColumnOf(const QString& entityType);

    // All 21 entity types in their fixed order, one query after another without a spanning transaction.
    // A failing query fails the whole computation with MasterdataParityError; no partial snapshot is given.
    MasterdataParitySnapshot compute();
    // compute, with a failure turned into a check that did not pass and says why.
    MasterdataParityCheck check();

private:
    AppDatabase& _database;
};

} // namespace venquil
