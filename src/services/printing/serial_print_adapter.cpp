#include "services/printing/serial_print_adapter.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/printing/escpos_commands.h"
#include "core/printing/escpos_resync.h"
#include "core/printing/print_document_types.h"

#include <QDir>
#include <QFileInfo>

#include <libserialport.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace venquil {

namespace {

class SerialPrintError : public std::runtime_error {
public:
    explicit SerialPrintError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A job cut after some of its bytes were written: `written` went into the port, of which `queued` had not
// left it yet (-1: the port cannot tell).
class SerialCutError : public SerialPrintError {
public:
    SerialCutError(const QString& text, qint64 writtenCount, qint64 queuedCount)
        : SerialPrintError(text), written(writtenCount), queued(queuedCount) {}
    qint64 written = 0;
    qint64 queued = -1;
};

using SteadyClock = std::chrono::steady_clock;

// Waits until the port's output queue is empty (what `pending` reports; below 0: the port cannot tell, which
// counts as empty) or `deadline` passed. Answers what is still waiting then.
int waitUntilSent(const std::function<int()>& pending, SteadyClock::time_point deadline) {
    for (;;) {
        const int waiting = pending();
        if (waiting <= 0)
            return 0;
        if (SteadyClock::now() >= deadline)
            return waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A job whose bytes were written but did not all leave the port in time: not printed (the `waiting` bytes
// still queued are dropped).
SerialCutError notSentError(int waiting, qint64 total) {
    return SerialCutError(QStringLiteral("serial.not_drained: %1 van %2 bytes niet verzonden binnen de tijd "
                                         "(de printer neemt niets meer aan).")
                              .arg(waiting)
                              .arg(total),
                          total, waiting);
}

// A job the port stopped taking after `count` of its bytes, `queued` of them still in the port.
SerialCutError partialWriteError(qint64 count, qint64 total, qint64 queued) {
    return SerialCutError(QStringLiteral("serial.partial_write: %1/%2 bytes.").arg(count).arg(total), count,
                          queued);
}

#ifndef _WIN32
speed_t terminalSpeedOf(int baudRate) {
    switch (baudRate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    default:
        return B0;
    }
}

// The same delivery over the terminal interface, for a terminal device the serial port library refuses:
// 8N1 without flow control, one write of all bytes within the same time-out.
void sendThroughTerminal(const QString& device, const QString& portName, int baudRate,
                         const QByteArray& bytes) {
    const QString openFailed =
        QStringLiteral("serial.open_failed: kan poort ") + portName + QStringLiteral(" niet openen.");
    const int fd = ::open(device.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw SerialPrintError(openFailed);
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closing{fd};
    if (!::isatty(fd))
        throw SerialPrintError(openFailed);
    termios settings{};
    const speed_t speed = terminalSpeedOf(baudRate);
    if (speed == B0 || ::tcgetattr(fd, &settings) != 0)
        throw SerialPrintError(QStringLiteral("serial.configure_failed: kan poort ") + portName +
                               QStringLiteral(" niet instellen."));
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    settings.c_cflag |= CS8 | CLOCAL;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (::cfsetospeed(&settings, speed) != 0 || ::cfsetispeed(&settings, speed) != 0 ||
        ::tcsetattr(fd, TCSANOW, &settings) != 0)
        throw SerialPrintError(QStringLiteral("serial.configure_failed: kan poort ") + portName +
                               QStringLiteral(" niet instellen."));
    const auto deadline = std::chrono::steady_clock::now() + serialWriteTimeout(bytes.size(), baudRate);
    qint64 count = 0;
    while (count < bytes.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd writable{fd, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (writable.revents & (POLLERR | POLLHUP | POLLNVAL)))
            break;
        const ssize_t n = ::write(fd, bytes.constData() + count, size_t(bytes.size() - count));
        if (n > 0)
            count += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    const auto queuedNow = [fd] {
        int queued = 0;
        return ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
    };
    if (count < bytes.size())
        throw partialWriteError(count, bytes.size(), count > 0 ? queuedNow() : 0);
    // Written is not sent: the bytes must leave the port's output queue within the same time.
    const int waiting = waitUntilSent(queuedNow, deadline);
    if (waiting > 0) {
        // Dropped, so the close does not wait for them and they never print late.
        ::tcflush(fd, TCOFLUSH);
        throw notSentError(waiting, bytes.size());
    }
}
#else
void sendThroughTerminal(const QString&, const QString& portName, int, const QByteArray&) {
    throw SerialPrintError(QStringLiteral("serial.open_failed: kan poort ") + portName +
                           QStringLiteral(" niet openen."));
}
#endif

class LibSerialPortPrinterService : public DesktopSerialPrinterService {
public:
    void sendRawBytes(const QString& portName, int baudRate, const QByteArray& jobBytes) override {
        // A stable name (a /dev/serial/by-id/… link) opens the port it points to.
        const QString device = resolveSerialPortName(portName);
        // After a cut job, the printer first ends the command it was left in, then starts afresh.
        const qint64 filler = fillerOwedBy(device);
        const bool resync = filler >= 0;
        const QByteArray bytes =
            resync ? QByteArray(filler, '\0') + escpos::kInitialise() + jobBytes : jobBytes;
        try {
            sendOnce(device, portName, baudRate, bytes);
        } catch (const SerialCutError& cut) {
            // What reached the printer lies between the bytes written and those that had left the port.
            const qint64 owedBefore = resync ? filler : 0;
            const qint64 low = cut.queued >= 0 ? cut.written - cut.queued : 0;
            const qint64 high = cut.written;
            // A cut inside the filler leaves the old command unended: its filler again, then the rest.
            const qint64 owed =
                (low < owedBefore ? owedBefore : 0) +
                escPosFillerToEndCutCommand(bytes.mid(owedBefore), low - owedBefore, high - owedBefore);
            oweFiller(device, owed);
            vlog(
                QStringLiteral("[Serieel] %1: opdracht afgebroken na %2 van %3 bytes; de volgende begint met "
                               "%4 opvulbytes en ESC @")
                    .arg(portName)
                    .arg(cut.written)
                    .arg(bytes.size())
                    .arg(owed));
            throw;
        }
        if (resync)
            oweFiller(device, -1);
    }

    void sendOnce(const QString& device, const QString& portName, int baudRate, const QByteArray& bytes) {
        const QString openFailed =
            QStringLiteral("serial.open_failed: kan poort ") + portName + QStringLiteral(" niet openen.");
        sp_port* port = nullptr;
        if (sp_get_port_by_name(device.toUtf8().constData(), &port) != SP_OK || !port) {
            // A terminal the library does not know (a pseudo-terminal, a port it lists no details of).
            sendThroughTerminal(device, portName, baudRate, bytes);
            return;
        }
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
        const std::chrono::milliseconds timeout = serialWriteTimeout(bytes.size(), baudRate);
        const SteadyClock::time_point deadline = SteadyClock::now() + timeout;
        const sp_return written =
            sp_blocking_write(port, bytes.constData(), size_t(bytes.size()), unsigned(timeout.count()));
        const qint64 count = written < 0 ? 0 : qint64(written);
        if (count < bytes.size())
            throw partialWriteError(count, bytes.size(), count > 0 ? qint64(sp_output_waiting(port)) : 0);
        // Written is not sent: the bytes must leave the port's output queue within the same time.
        const int waiting = waitUntilSent([port] { return int(sp_output_waiting(port)); }, deadline);
        if (waiting > 0) {
            // Dropped, so the close does not wait for them and they never print late.
            sp_flush(port, SP_BUF_OUTPUT);
            throw notSentError(waiting, bytes.size());
        }
    }

    std::vector<SerialPortInfo> listPorts() override {
        std::vector<SerialPortInfo> ports;
        sp_port** list = nullptr;
        if (sp_list_ports(&list) != SP_OK || !list)
            return ports;
        QStringList names;
        for (sp_port** p = list; *p; ++p)
            names << QString::fromUtf8(sp_get_port_name(*p));
        sp_free_port_list(list);
        return serialPortsWithStableNames(names, QStringLiteral("/dev/serial/by-id"));
    }

private:
    // The zero bytes the next job on `device` starts with before ESC @ (-1: it starts as it is). The print
    // path and the drawer kick write through one service, so both know what a cut job left.
    qint64 fillerOwedBy(const QString& device) {
        const std::lock_guard lock(_mutex);
        const auto found = _fillerOwed.find(device);
        return found == _fillerOwed.end() ? -1 : found->second;
    }
    void oweFiller(const QString& device, qint64 filler) {
        const std::lock_guard lock(_mutex);
        if (filler < 0)
            _fillerOwed.erase(device);
        else
            _fillerOwed[device] = filler;
    }

    std::mutex _mutex;
    std::map<QString, qint64> _fillerOwed;
};

} // namespace

std::chrono::milliseconds serialWriteTimeout(qint64 byteCount, int baudRate) {
    // 8N1: ten bits a byte on the line; half as much again for a slow adapter, never below 3 s.
    const qint64 baud = baudRate >= 1 ? baudRate : 1;
    const qint64 lineMs = (qMax<qint64>(byteCount, 0) * 10 * 1000 + baud - 1) / baud;
    return std::chrono::milliseconds(kSerialMinimumWriteTimeout.count() + lineMs + lineMs / 2);
}

QString resolveSerialPortName(const QString& portName) {
    const QFileInfo info(portName);
    if (!info.isSymLink())
        return portName;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? portName : target;
}

std::vector<SerialPortInfo> serialPortsWithStableNames(const QStringList& kernelNames,
                                                       const QString& byIdFolder) {
    // The by-id links, by the port they point to (in name order, so the first link of a port wins).
    std::map<QString, QString> stableOf;
    const QDir folder(byIdFolder);
    for (const QFileInfo& link :
         folder.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty() && !stableOf.count(target))
            stableOf[target] = link.absoluteFilePath();
    }
    std::vector<SerialPortInfo> ports;
    for (const QString& kernel : kernelNames) {
        const QString canonical = QFileInfo(kernel).canonicalFilePath();
        const auto stable = stableOf.find(canonical.isEmpty() ? kernel : canonical);
        if (stable != stableOf.end())
            ports.push_back({stable->second, kernel});
        else
            ports.push_back({kernel, kernel});
    }
    return ports;
}

std::shared_ptr<DesktopSerialPrinterService> createSerialPrinterService() {
    return std::make_shared<LibSerialPortPrinterService>();
}

bool SerialEscPosPrintAdapter::canSendType(const QString& documentType) const {
    return PrintDocumentTypes::isThermalEscPos(documentType);
}

bool SerialEscPosPrintAdapter::canHandleTarget(const PrintTargetConfig& target) const {
    return printTransportOf(target) == PrintTransport::serial;
}

QString SerialEscPosPrintAdapter::laneOf(const QString& portName) {
    return QStringLiteral("serial:") + resolveSerialPortName(portName);
}

std::chrono::milliseconds SerialEscPosPrintAdapter::limitFor(qint64 byteCount, int baudRate) {
    // The write's own time-out, and time to open and set up the port.
    return serialWriteTimeout(byteCount, baudRate) + kOpenAllowance;
}

QString SerialEscPosPrintAdapter::timeoutTextOf(const QString& portName, std::chrono::milliseconds limit) {
    return QStringLiteral("serial.timeout: poort %1 reageert niet binnen %2 s.")
        .arg(portName)
        .arg((limit.count() + 999) / 1000);
}

QCoro::Task<void> SerialEscPosPrintAdapter::send(PrintDocumentEntry, PrintRenderPayload payload,
                                                 PrintTargetConfig target) {
    // Not a coroutine: the lane's task holds only these values.
    const int baudRate = target.port >= 1 ? int(target.port) : kDefaultBaudRate;
    const QString port = stripHostScheme(target.host);
    const std::chrono::milliseconds limit = limitFor(payload.bytes.size(), baudRate);
    return _lanes->run(
        laneOf(port), limit,
        [service = _service, port, baudRate, bytes = payload.bytes] {
            service->sendRawBytes(port, baudRate, bytes);
        },
        timeoutTextOf(port, limit));
}

} // namespace venquil
