#pragma once

// Delivers rendered bytes over one kind of connection. Adapters recognise their targets by transport and
// keep no state between sends.

#include "core/domain/print_entries.h"
#include "core/printing/print_document_renderer.h"
#include "core/printing/print_targets.h"

#include <QCoroTask>

namespace venquil {

class PrintAdapter {
public:
    virtual ~PrintAdapter() = default;

    virtual bool canSendType(const QString& documentType) const = 0;
    virtual bool canHandleTarget(const PrintTargetConfig& target) const = 0;
    // Completes when the bytes are handed over; throws on any failure (what() is the text to record).
    virtual QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                                   PrintTargetConfig target) = 0;
};

} // namespace venquil
