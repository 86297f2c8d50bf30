#pragma once

// Prints a stored document right away through the print pipeline, for callers that report the outcome
// themselves (a reprint from the sales screen) instead of waiting for a completion event.

#include <QFuture>
#include <QString>

namespace venquil {

class DirectDocumentPrinter {
public:
    virtual ~DirectDocumentPrinter() = default;

    // Starts the print on the event loop and returns at once; safe from any thread, the database worker
    // included (which must never wait for the future: the print needs the worker). The future carries
    // the outcome status ("printed", "failed", or "printing" when the document was already being
    // printed and nothing was done), or the error that stopped it before an attempt was counted
    // (unknown document, payload changed since its journal row was written).
    virtual QFuture<QString> printDocumentNow(const QString& documentId, bool isJournalCopy) = 0;
};

} // namespace venquil
