/*
 * Accepts the two A4 document types and answers each delivery with the refusal text as an error.
 */
#include "services/printing/a4_report_not_supported_print_adapter.h"

#include "core/printing/print_document_types.h"

#include "core/printing/print_targets.h"

namespace venquil {

bool A4ReportNotSupportedPrintAdapter::canSendType(const QString& documentType) const {
    return documentType == PrintDocumentTypes::a4Report() || documentType == PrintDocumentTypes::invoicePdf();
}

QCoro::Task<void> A4ReportNotSupportedPrintAdapter::send(PrintDocumentEntry, PrintRenderPayload,
                                                         PrintTargetConfig) {
    throw PrintStateError(QString::fromUtf8(kRefusal));
    // Never reached; it makes this a coroutine, so the error surfaces at the await, not the call.
    co_return;
}

} // namespace venquil
