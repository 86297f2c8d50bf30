#pragma once

// Publishes a print request for a stored print document. Writers call it after their transaction has
// committed; the print pipeline prints by document id.

#include <QString>

namespace venquil {

class PrintRequestPublisher {
public:
    virtual ~PrintRequestPublisher() = default;
    virtual void emitPrintRequested(const QString& documentId, bool isJournalCopy = false) = 0;
};

} // namespace venquil
