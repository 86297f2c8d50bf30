#pragma once

// How every writer stores a document for printing: the document and its "pending" journal row, bound by
// the hash of the exact payload text. The print request is published by the writer after its commit.

#include <QDateTime>
#include <QString>

namespace venquil {

class AppDatabase;
class IdSource;

// SHA-256 of the UTF-8 bytes of the payload text, as 64 lowercase hexadecimal digits.
QString printPayloadHash(const QString& payloadJson);

struct PrintDocumentRequest {
    QString type;
    QString referenceId;
    QString payloadJson;
    QDateTime createdAt;
};

// Stores the document under a fresh id and its journal row (fresh id, the hash, "pending", 0 attempts,
// no error, the document's time) in one savepoint, so a failure leaves neither. Returns the document id.
QString enqueuePrintDocument(AppDatabase& database, IdSource& ids, const PrintDocumentRequest& request);

} // namespace venquil
