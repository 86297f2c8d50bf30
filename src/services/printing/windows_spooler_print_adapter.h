#pragma once

// Raw ESC/POS jobs through the operating system's print spooler, for targets with a spooler printer name.

#include "platform/raw_printer_spooler.h"
#include "services/printing/print_adapter.h"

#include <memory>

namespace venquil {

class WindowsSpoolerPrintAdapter : public PrintAdapter {
public:
    explicit WindowsSpoolerPrintAdapter(std::shared_ptr<platform::RawPrinterSpooler> spooler)
        : _spooler(std::move(spooler)) {}

    bool canSendType(const QString& documentType) const override;
    // A spooler printer name that is not empty, spaces included.
    bool canHandleTarget(const PrintTargetConfig& target) const override;
    // The bytes to the printer name as stored; the spooler call runs on the event loop's thread.
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;

private:
    std::shared_ptr<platform::RawPrinterSpooler> _spooler;
};

} // namespace venquil
