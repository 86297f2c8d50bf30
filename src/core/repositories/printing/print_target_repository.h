#pragma once

// The print targets: one printer per kind of document, with the address data of its transport.
// Synchronous; call inside a database job.

#include "core/domain/print_entries.h"
#include "core/json/qt_json.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

class PrintTargetRepository {
public:
    explicit PrintTargetRepository(AppDatabase& database) : _database(database) {}

    // The targets of this document type, by target id.
    std::vector<PrintTargetEntry> listByDocumentType(const QString& documentType);
    // Every target, by target id.
    std::vector<PrintTargetEntry> listAll();
    std::optional<PrintTargetEntry> findById(const QString& targetId);
    // Insert, or replace every column of the target with this id (no spooler name clears the stored one).
    void upsert(const PrintTargetEntry& entry);
    // Stores one "network_printer" snapshot: "targetId", "documentType", "host" (texts), "port" (an
    // integer), "windowsPrinterName" (text, null or missing) and "updatedAt" (ISO 8601). A missing key or
    // a value of the wrong kind throws MasterdataSnapshotStateError, an unreadable time
    // MasterdataSnapshotFormatError; nothing is written then.
    void upsertFromSnapshot(const Json& snapshot);
    void deleteById(const QString& targetId);

private:
    AppDatabase& _database;
};

} // namespace venquil
