#pragma once

// ESC/POS over a serial port (8N1, no flow control), and the serial printer service beneath it.

#include "core/runtime/owner_guard.h"
#include "services/printing/print_adapter.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace venquil {

struct SerialPortInfo {
    QString name;
    QString description; // the port name as well

    bool operator==(const SerialPortInfo&) const = default;
};

class DesktopSerialPrinterService {
public:
    virtual ~DesktopSerialPrinterService() = default;

    // One blocking write of all bytes (3000 ms limit). Throws "serial.open_failed: ..." or
    // "serial.partial_write: ..."; the port is closed on every path.
    virtual void sendRawBytes(const QString& portName, int baudRate, const QByteArray& bytes) = 0;
    // The ports the serial port library reports.
    virtual std::vector<SerialPortInfo> listPorts() = 0;
};

// The libserialport service.
std::shared_ptr<DesktopSerialPrinterService> createSerialPrinterService();

class SerialEscPosPrintAdapter : public PrintAdapter {
public:
    static constexpr int kDefaultBaudRate = 9600;

    explicit SerialEscPosPrintAdapter(std::shared_ptr<DesktopSerialPrinterService> service)
        : _service(std::move(service)) {}

    bool canSendType(const QString& documentType) const override;
    // Transport `serial`.
    bool canHandleTarget(const PrintTargetConfig& target) const override;
    // The host's port name at the target's port as baud rate (9600 below 1).
    QCoro::Task<void> send(PrintDocumentEntry document, PrintRenderPayload payload,
                           PrintTargetConfig target) override;

private:
    std::shared_ptr<DesktopSerialPrinterService> _service;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
