#pragma once

// The transport of A4 documents ("a4_report", "invoice_pdf"): no register delivers them to a printer, so
// every target is claimed and every delivery fails with a clear message instead of "adapter not found".

#include "services/printing/print_adapter.h"

namespace venquil {

class A4ReportNotSupportedPrintAdapter final : public PrintAdapter {
public:
    static constexpr const char* kRefusal = "print.a4_delivery_not_configured: A4/PDF is bedoeld voor "
                                            "administratie/archief/mail; koppel een file- of "
                                            "e-mailadapter (niet de thermische TCP-route).";

    bool canSendType(const QString& documentType) const override;
    bool canHandleTarget(const PrintTargetConfig&) const override { return true; }
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;
};

} // namespace venquil
