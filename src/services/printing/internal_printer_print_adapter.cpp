/*
 * Passes rendered ESC/POS bytes to a built-in printer or a USB printer through the service each
 * adapter shares. A caller asks canSendType and canHandleTarget first, then awaits send, which
 * completes or fails with the service's own task. The two desktop services refuse every job with a
 * text that says why.
 */
#include "services/printing/internal_printer_print_adapter.h"
#include "core/runtime/owner_guard.h"

#include "core/printing/print_document_types.h"

#include <stdexcept>

namespace venquil {

namespace {

// Carries the message as UTF-8 in what(), the text that PrintAdapter::send promises callers for
// their records.
class DevicePrintError : public std::runtime_error {
public:
    explicit DevicePrintError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QCoro::Task<void> DesktopSunmiInternalPrinterService::sendRawBytes(QByteArray) {
    throw DevicePrintError(
        QStringLiteral("print.internal_printer_unavailable: Geen ingebouwde printer op dit apparaat."));
    // Never reached, but it makes this function a coroutine: the error is stored in the returned
    // task and surfaces at the await, not at the call.
    co_return;
}

bool SunmiInternalEscPosPrintAdapter::canSendType(const QString& documentType) const {
    return PrintDocumentTypes::isThermalEscPos(documentType);
}

bool SunmiInternalEscPosPrintAdapter::canHandleTarget(const PrintTargetConfig& target) const {
    return printTransportOf(target) == PrintTransport::sunmiInternal;
}

QCoro::Task<void> SunmiInternalEscPosPrintAdapter::send(PrintDocumentEntry, PrintRenderPayload payload,
                                                        PrintTargetConfig) {
    auto sending = _service->sendRawBytes(payload.bytes);
    co_await sending;
}

QCoro::Task<void> NoopUsbPrinterService::sendRawBytes(int, int, QByteArray) {
    throw DevicePrintError(
        QStringLiteral("USB-printers (printer-class) worden alleen op Android ondersteund. Koppel "
                       "op Windows de printer als Windows-printer."));
    co_return;
}

bool UsbEscPosPrintAdapter::canSendType(const QString& documentType) const {
    return PrintDocumentTypes::isThermalEscPos(documentType);
}

bool UsbEscPosPrintAdapter::canHandleTarget(const PrintTargetConfig& target) const {
    return printTransportOf(target) == PrintTransport::usb;
}

QCoro::Task<void> UsbEscPosPrintAdapter::send(PrintDocumentEntry, PrintRenderPayload payload,
                                              PrintTargetConfig target) {
    // For example, with "1208:514" left after the scheme is stripped, the vendor is 1208 and the
    // product 514. Without exactly two parts both flags stay false, so a missing or extra field is
    // refused just like a non-numeric one.
    const QStringList parts = stripHostScheme(target.host).split(QLatin1Char(':'));
    bool vendorOk = false;
    bool productOk = false;
    const int vendorId = parts.size() == 2 ? parts[0].toInt(&vendorOk) : 0;
    const int productId = parts.size() == 2 ? parts[1].toInt(&productOk) : 0;
    if (!vendorOk || !productOk)
        throw DevicePrintError(QStringLiteral("usb.invalid_identifier: ") + quoted(target.host) +
                               QStringLiteral(" (verwacht usb:vid:pid)."));
    auto sending = _service->sendRawBytes(vendorId, productId, payload.bytes);
    co_await sending;
}

} // namespace venquil
