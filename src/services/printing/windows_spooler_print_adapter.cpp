#include "services/printing/windows_spooler_print_adapter.h"

#include "core/printing/print_document_types.h"

namespace venquil {

bool WindowsSpoolerPrintAdapter::canSendType(const QString& documentType) const {
    return PrintDocumentTypes::isThermalEscPos(documentType);
}

bool WindowsSpoolerPrintAdapter::canHandleTarget(const PrintTargetConfig& target) const {
    return target.windowsPrinterName && !target.windowsPrinterName->isEmpty();
}

QCoro::Task<void> WindowsSpoolerPrintAdapter::send(PrintDocumentEntry, PrintRenderPayload payload,
                                                   PrintTargetConfig target) {
    _spooler->sendRawBytes(payload.bytes, target.windowsPrinterName.value_or(QString()));
    co_return;
}

} // namespace venquil
