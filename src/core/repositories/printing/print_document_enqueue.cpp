/*
 * Stores a document and its journal row in one transaction, linking them by the document id and a
 * hash of the payload.
 */
#include "core/repositories/printing/print_document_enqueue.h"

#include "core/database/app_database.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/runtime/id_source.h"

#include <QCryptographicHash>

namespace venquil {

QString printPayloadHash(const QString& payloadJson) {
    // Any change to the text, even one space, gives another hash, so a payload must not be parsed
    // and rewritten before comparing.
    return QString::fromLatin1(
        QCryptographicHash::hash(payloadJson.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString enqueuePrintDocument(AppDatabase& database, IdSource& ids, const PrintDocumentRequest& request) {
    return database.connection().transaction([&] {
        const QString documentId = ids.newId();
        PrintDocumentRepository(database).create(
            {documentId, request.type, request.referenceId, request.payloadJson, request.createdAt});
        // Hashes the same string that was just stored and takes its own id; documentId ties the
        // two rows together.
        PrintJournalRepository(database).create(
            {ids.newId(), documentId, printPayloadHash(request.payloadJson), QStringLiteral("pending"), 0,
             std::nullopt, request.createdAt});
        return documentId;
    });
}

} // namespace venquil
