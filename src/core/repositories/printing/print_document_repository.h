#pragma once

// The stored print documents. A document is never changed once stored; its journal row binds to the exact
// payload text by hash. Synchronous; call inside a database job (a writer's transaction includes it).

#include "core/domain/print_entries.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

class PrintDocumentRepository {
public:
    explicit PrintDocumentRepository(AppDatabase& database) : _database(database) {}

    // Plain insert of all columns; a taken id throws the database's constraint error.
    void create(const PrintDocumentEntry& entry);
    std::optional<PrintDocumentEntry> findById(const QString& id);
    // The newest document of this type for this reference (e.g. the receipt of a sale).
    std::optional<PrintDocumentEntry> findLatestByReferenceIdAndType(const QString& type,
                                                                     const QString& referenceId);
    // At most `limit` documents, newest first.
    std::vector<PrintDocumentEntry> listLatest(int limit);
    // The same documents with an empty `payloadJson`: the payload's text is not read at all.
    std::vector<PrintDocumentEntry> listLatestWithoutPayloads(int limit);

private:
    AppDatabase& _database;
};

} // namespace venquil
