#pragma once

// Delivers rendered bytes over one kind of connection. Adapters recognise their targets by transport and
// keep no state between sends.

#include "core/domain/print_entries.h"
#include "core/printing/print_document_renderer.h"
#include "core/printing/print_targets.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace venquil {

// What the printer's side said of a job it accepted.
struct PrintDelivery {
    // For the journal: the job was accepted but waits ("print.queued_in_spooler: …"); none when it prints.
    std::optional<QString> note;
};

// The text that begins the note of a job the spooler's queue holds.
inline constexpr const char* kQueuedInSpoolerCode = "print.queued_in_spooler";

class PrintAdapter {
public:
    virtual ~PrintAdapter() = default;

    virtual bool canSendType(const QString& documentType) const = 0;
    virtual bool canHandleTarget(const PrintTargetConfig& target) const = 0;
    // Completes when the bytes are handed over; throws on any failure (what() is the text to record).
    virtual QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                                   PrintTargetConfig target) = 0;
    // The same, with what the printer's side said of the accepted job; by default nothing.
    virtual QCoro::Task<PrintDelivery> deliver(PrintDocumentEntry document, PrintRenderPayload payload,
                                               PrintTargetConfig target);
};

} // namespace venquil
