#pragma once

// ESC/POS over a serial port (8N1, no flow control), and the serial printer service beneath it.

#include "services/printing/print_adapter.h"
#include "services/printing/print_transport_lanes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace venquil {

struct SerialPortInfo {
    QString name;        // the stable name (a /dev/serial/by-id/… link) when the port has one
    QString description; // the port's own (kernel) name

    bool operator==(const SerialPortInfo&) const = default;
};

class DesktopSerialPrinterService {
public:
    virtual ~DesktopSerialPrinterService() = default;

    // One blocking write of all bytes that ends once they left the port's output queue (limit, for both:
    // `serialWriteTimeout`), to a port name or a link to one. Throws "serial.open_failed: ...",
    // "serial.partial_write: ..." or "serial.not_drained: ..." (the bytes still queued are dropped); the
    // port is closed on every path. A job cut after some of its bytes were written leaves the printer inside
    // a command (a raster's picture data): the next job on that port first ends it with zero bytes and
    // re-initialises the printer (ESC @). Blocks: called on a print lane, never on the event loop.
    virtual void sendRawBytes(const QString& portName, int baudRate, const QByteArray& bytes) = 0;
    // The ports the serial port library reports, by their stable names where they have one.
    virtual std::vector<SerialPortInfo> listPorts() = 0;
};

// The shortest write time-out.
inline constexpr std::chrono::milliseconds kSerialMinimumWriteTimeout{3000};
// The write time-out for `byteCount` bytes at `baudRate` (8N1): 3 s plus one and a half times the line time.
std::chrono::milliseconds serialWriteTimeout(qint64 byteCount, int baudRate);
// The port a name stands for: a link (as in /dev/serial/by-id/) resolved to its device, else the name.
QString resolveSerialPortName(const QString& portName);
// The ports by the library's (kernel) names, each named by its link in `byIdFolder` when it has one.
std::vector<SerialPortInfo> serialPortsWithStableNames(const QStringList& kernelNames,
                                                       const QString& byIdFolder);

// The libserialport service.
std::shared_ptr<DesktopSerialPrinterService> createSerialPrinterService();

class SerialEscPosPrintAdapter : public PrintAdapter {
public:
    static constexpr int kDefaultBaudRate = 9600;

    // Time to open and set up a port, on top of the write's time-out.
    static constexpr std::chrono::milliseconds kOpenAllowance{5000};

    explicit SerialEscPosPrintAdapter(
        std::shared_ptr<DesktopSerialPrinterService> service,
        std::shared_ptr<PrintTransportLanes> lanes = PrintTransportLanes::shared())
        : _service(std::move(service)), _lanes(std::move(lanes)) {}

    bool canSendType(const QString& documentType) const override;
    // Transport `serial`.
    bool canHandleTarget(const PrintTargetConfig& target) const override;
    // The host's port name at the target's port as baud rate (9600 below 1), on the port's own lane; fails
    // with "serial.timeout: …" past `limitFor` the job.
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;

    // The lane key, bound and time-out text of a serial port (also used by the drawer kick).
    static QString laneOf(const QString& portName);
    static std::chrono::milliseconds limitFor(qint64 byteCount, int baudRate);
    static QString timeoutTextOf(const QString& portName, std::chrono::milliseconds limit);

private:
    std::shared_ptr<DesktopSerialPrinterService> _service;
    std::shared_ptr<PrintTransportLanes> _lanes;
};

} // namespace venquil
