#include "services/printing/serial_print_adapter.h"

#include "core/printing/print_document_types.h"

#include <libserialport.h>

#include <stdexcept>

namespace venquil {

namespace {

class SerialPrintError : public std::runtime_error {
public:
    explicit SerialPrintError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

constexpr unsigned kWriteTimeoutMs = 3000;

class LibSerialPortPrinterService : public DesktopSerialPrinterService {
public:
    void sendRawBytes(const QString& portName, int baudRate, const QByteArray& bytes) override {
        const QString openFailed =
            QStringLiteral("serial.open_failed: kan poort ") + portName + QStringLiteral(" niet openen.");
        sp_port* port = nullptr;
        if (sp_get_port_by_name(portName.toUtf8().constData(), &port) != SP_OK || !port)
            throw SerialPrintError(openFailed);
        // Closes (ignoring errors) and frees the port on every path once it exists.
        struct Release {
            sp_port* port;
            bool open = false;
            ~Release() {
                if (open)
                    sp_close(port);
                sp_free_port(port);
            }
        } release{port};
        if (sp_open(port, SP_MODE_WRITE) != SP_OK)
            throw SerialPrintError(openFailed);
        release.open = true;
        if (sp_set_baudrate(port, baudRate) != SP_OK || sp_set_bits(port, 8) != SP_OK ||
            sp_set_stopbits(port, 1) != SP_OK || sp_set_parity(port, SP_PARITY_NONE) != SP_OK ||
            sp_set_flowcontrol(port, SP_FLOWCONTROL_NONE) != SP_OK)
            throw SerialPrintError(QStringLiteral("serial.configure_failed: kan poort ") + portName +
                                   QStringLiteral(" niet instellen."));
        const sp_return written =
            sp_blocking_write(port, bytes.constData(), size_t(bytes.size()), kWriteTimeoutMs);
        const qint64 count = written < 0 ? 0 : qint64(written);
        if (count < bytes.size())
            throw SerialPrintError(
                QStringLiteral("serial.partial_write: %1/%2 bytes.").arg(count).arg(bytes.size()));
    }

    std::vector<SerialPortInfo> listPorts() override {
        std::vector<SerialPortInfo> ports;
        sp_port** list = nullptr;
        if (sp_list_ports(&list) != SP_OK || !list)
            return ports;
        for (sp_port** p = list; *p; ++p) {
            const QString name = QString::fromUtf8(sp_get_port_name(*p));
            ports.push_back({name, name});
        }
        sp_free_port_list(list);
        return ports;
    }
};

} // namespace

std::shared_ptr<DesktopSerialPrinterService> createSerialPrinterService() {
    return std::make_shared<LibSerialPortPrinterService>();
}

bool SerialEscPosPrintAdapter::canSendType(const QString& documentType) const {
    return PrintDocumentTypes::isThermalEscPos(documentType);
}

bool SerialEscPosPrintAdapter::canHandleTarget(const PrintTargetConfig& target) const {
    return printTransportOf(target) == PrintTransport::serial;
}

QCoro::Task<void> SerialEscPosPrintAdapter::send(PrintDocumentEntry, PrintRenderPayload payload,
                                                 PrintTargetConfig target) {
    const int baudRate = target.port >= 1 ? int(target.port) : kDefaultBaudRate;
    _service->sendRawBytes(stripHostScheme(target.host), baudRate, payload.bytes);
    co_return;
}

} // namespace venquil
