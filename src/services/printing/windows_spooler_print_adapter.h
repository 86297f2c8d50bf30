#pragma once

// Raw ESC/POS jobs through the operating system's print spooler, for targets with a spooler printer name.

#include "platform/raw_printer_spooler.h"
#include "services/printing/print_adapter.h"
#include "services/printing/print_transport_lanes.h"

#include <QStringList>

#include <chrono>
#include <memory>

namespace venquil {

class WindowsSpoolerPrintAdapter : public PrintAdapter {
public:
    // How long one job may take the spooler before it counts as failed.
    static constexpr std::chrono::milliseconds kSpoolerLimit{15000};

    explicit WindowsSpoolerPrintAdapter(
        std::shared_ptr<platform::RawPrinterSpooler> spooler,
        std::shared_ptr<PrintTransportLanes> lanes = PrintTransportLanes::shared(),
        std::chrono::milliseconds limit = kSpoolerLimit)
        : _spooler(std::move(spooler)), _lanes(std::move(lanes)), _limit(limit) {}

    bool canSendType(const QString& documentType) const override;
    // A spooler printer name that is not empty, spaces included.
    bool canHandleTarget(const PrintTargetConfig& target) const override;
    // The bytes to the printer name as stored, on that printer's own lane (never on the event loop); fails
    // with "print.spooler_timeout: …" when the spooler neither accepts nor refuses the job within the limit.
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;
    // The same; a job the queue holds (a stopped queue, a held job) comes back with the note
    // "print.queued_in_spooler: …".
    QCoro::Task<PrintDelivery> deliver(PrintDocumentEntry document, PrintRenderPayload payload,
                                       PrintTargetConfig target) override;

    // The lane key and time-out text of a spooler printer (also used by the drawer kick).
    static QString laneOf(const QString& printerName);
    static QString timeoutTextOf(const QString& printerName, std::chrono::milliseconds limit);

private:
    std::shared_ptr<platform::RawPrinterSpooler> _spooler;
    std::shared_ptr<PrintTransportLanes> _lanes;
    std::chrono::milliseconds _limit;
};

// How long reading the spooler's printer list may take.
inline constexpr std::chrono::milliseconds kSpoolerListLimit{5000};

// What the spooler said its printers are.
struct SpoolerPrinterList {
    QStringList names;
    // False when the spooler could not be reached, failed or did not answer within the bound: then the names
    // are unknown (empty), which is not the same as a spooler without printers.
    bool answered = false;

    bool operator==(const SpoolerPrinterList&) const = default;
};

// The spooler's printer names, read on the spooler list's own lane within `limit`.
QCoro::Task<SpoolerPrinterList>
listSpoolerPrinters(std::shared_ptr<platform::RawPrinterSpooler> spooler,
                    std::shared_ptr<PrintTransportLanes> lanes = PrintTransportLanes::shared(),
                    std::chrono::milliseconds limit = kSpoolerListLimit);

} // namespace venquil
