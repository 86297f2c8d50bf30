/*
 * Drives the print adapters one by one with a fixed document and payload, and checks which targets
 * each accepts and what it hands to its transport. Recording doubles stand in for the serial,
 * spooler, hub and USB services, while the TCP cases talk to a fake printer on a real socket.
 * Errors leave an adapter as exceptions; the helpers turn them into text, with an empty string for
 * success, so a test can compare outcomes directly. The coroutine is awaited on the test thread,
 * which keeps timers and sockets there working meanwhile.
 */
#include "core/printing/print_document_types.h"
#include "services/printing/hub_relay_print_adapter.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/printing/serial_print_adapter.h"
#include "services/printing/windows_spooler_print_adapter.h"
#include "support/fake_escpos_printer.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace venquil;

namespace print_adapters_test {

using venquil::testing::FakeEscPosPrinter;

namespace {

// The host's prefix picks the transport, as in "serial:COM4" or "hub:p2"; a host without one means
// TCP. The document type is "receipt" on purpose unlike kDocument's "bill", so a test can tell
// which of the two an adapter passes on.
PrintTargetConfig target(const QString& host, qint64 port = 9100,
                         std::optional<QString> spooler = std::nullopt) {
    PrintTargetConfig t;
    t.targetId = QStringLiteral("vqnet__pa__rcpt");
    t.documentType = QStringLiteral("receipt");
    t.host = host;
    t.port = port;
    t.windowsPrinterName = std::move(spooler);
    return t;
}

const PrintDocumentEntry kDocument{"doc-7", "bill", "ref", "{}",
                                   QDateTime::fromSecsSinceEpoch(1'800'000'000)};
// The length is given as 6 for ESC, @, B, O, N and the line feed, so the array does not depend on
// a terminating zero.
const PrintRenderPayload kPayload{QByteArray("\x1B@BON\n", 6), QString::fromLatin1(kEscPosContentType)};

// The send's error text, empty when it succeeded.
QCoro::Task<QString> sendCatching(PrintAdapter& adapter, PrintTargetConfig t) {
    // The co_await sits inside the try because an exception thrown in the adapter's coroutine
    // comes out at the point where its task is awaited.
    try {
        auto sending = adapter.send(kDocument, kPayload, std::move(t));
        co_await sending;
        co_return QString();
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
}

// waitFor() runs an event loop until the task ends, so the caller gets a plain value while
// single-shot timers on this thread still fire.
QString sendText(PrintAdapter& adapter, PrintTargetConfig t) {
    return QCoro::waitFor(sendCatching(adapter, std::move(t)));
}

struct SerialCall {
    QString port;
    int baud = 0;
    QByteArray bytes;
    bool operator==(const SerialCall&) const = default;
};

class RecordingSerialService : public DesktopSerialPrinterService {
public:
    void sendRawBytes(const QString& portName, int baudRate, const QByteArray& bytes) override {
        calls.push_back({portName, baudRate, bytes});
    }
    std::vector<SerialPortInfo> listPorts() override { return {}; }
    std::vector<SerialCall> calls;
};

class RecordingSpooler : public platform::RawPrinterSpooler {
public:
    platform::RawSpoolerJob sendRawBytes(const QByteArray& bytes, const QString& printerName) override {
        // A non-empty failure throws before the job is recorded, so jobs holds just the deliveries
        // that succeeded.
        if (!failure.isEmpty())
            throw platform::RawPrinterSpoolerError(failure);
        jobs.push_back({printerName, bytes});
        return {};
    }
    QStringList listPrinters() override { return {}; }
    std::vector<std::pair<QString, QByteArray>> jobs;
    QString failure;
};

class RecordingHubRelay : public HubPrintRelay {
public:
    QCoro::Task<void> stuurNaarHoofdkassa(QByteArray bytes, QString documentId, QString documentType,
                                          QString roleKey) override {
        calls.push_back({bytes, documentId, documentType, roleKey});
        co_return;
    }
    std::vector<std::tuple<QByteArray, QString, QString, QString>> calls;
};

class RecordingUsbService : public UsbPrinterService {
public:
    std::vector<UsbPrinterDevice> listDevices() override { return {}; }
    QCoro::Task<void> sendRawBytes(int vendorId, int productId, QByteArray) override {
        // Records the two ids and drops the bytes, so tests on this double can check the
        // addressing but not the content.
        calls.push_back({vendorId, productId});
        co_return;
    }
    std::vector<std::pair<int, int>> calls;
};

} // namespace

// Crosses each adapter with a list of types and a list of targets. Types are judged alike by all
// six, so the choice between them rests on the target.
TEST(PrintAdaptersTest, EachAdapterTakesThermalTypesAndItsOwnTransport) {
    auto serial = std::make_shared<RecordingSerialService>();
    auto spooler = std::make_shared<RecordingSpooler>();
    WindowsSpoolerPrintAdapter windowsAdapter(spooler);
    SunmiInternalEscPosPrintAdapter sunmiAdapter(std::make_shared<DesktopSunmiInternalPrinterService>());
    UsbEscPosPrintAdapter usbAdapter(std::make_shared<NoopUsbPrinterService>());
    SerialEscPosPrintAdapter serialAdapter(serial);
    HubRelayEscPosPrintAdapter hubAdapter(std::make_shared<RecordingHubRelay>());
    LocalTcpEscPosPrintAdapter tcpAdapter;
    const std::vector<PrintAdapter*> adapters = {&windowsAdapter, &sunmiAdapter, &usbAdapter,
                                                 &serialAdapter,  &hubAdapter,   &tcpAdapter};

    for (const QString type :
         {"receipt", "bill", "retour_receipt", "gift_card", "online_order_ticket", "order_ticket",
          "order_number_ticket", "pos_report", "x_report", "z_report", "test"})
        for (const auto* adapter : adapters)
            EXPECT_TRUE(adapter->canSendType(type)) << type.toStdString();
    // "Receipt" with a capital is refused, so the type match is case-sensitive; an empty type is
    // refused too.
    for (const QString type : {"a4_report", "invoice_pdf", "ccv_its_terminal_receipt", "Receipt", ""})
        for (const auto* adapter : adapters)
            EXPECT_FALSE(adapter->canSendType(type)) << type.toStdString();

    struct Case {
        PrintTargetConfig target;
        const PrintAdapter* handler; // the one adapter that takes it
    };
    const std::vector<Case> cases = {
        {target("10.0.0.9"), &tcpAdapter},
        {target("10.0.0.9", 9100, QStringLiteral("EPSON")), &windowsAdapter},
        // Only spaces: the spooler adapter still takes it, though the transport is network.
        {target("10.0.0.9", 9100, QStringLiteral("  ")), &windowsAdapter},
        {target("sunmi_internal:"), &sunmiAdapter},
        {target("usb:1208:514"), &usbAdapter},
        {target("serial:COM4", 0), &serialAdapter},
        {target(" hub:p2 "), &hubAdapter},
    };
    for (const auto& c : cases) {
        // Asking every adapter about every target also catches a second taker, which would make
        // the choice depend on the order of the adapters.
        for (const auto* adapter : adapters) {
            const bool takes = adapter->canHandleTarget(c.target);
            // A name of spaces is also a network target for the TCP adapter; the spooler adapter comes first.
            if (adapter == &tcpAdapter && c.target.windowsPrinterName == QStringLiteral("  "))
                EXPECT_TRUE(takes);
            else
                EXPECT_EQ(takes, adapter == c.handler) << c.target.host.toStdString();
        }
    }
}

TEST(PrintAdaptersTest, SerialPortNameAndBaudRateFromTheTarget) {
    auto service = std::make_shared<RecordingSerialService>();
    SerialEscPosPrintAdapter adapter(service);
    struct Case {
        QString host;
        qint64 port;
        SerialCall expected;
    };
    // The target's port field carries the baud rate. Zero and -3 fall back to 9600, while 1 is
    // passed on as it is, so the fallback is for values below 1. Spaces around the host are
    // trimmed before the port name is cut out.
    const std::vector<Case> cases = {
        {"serial:COM4", 0, {"COM4", 9600, kPayload.bytes}},
        {"serial:COM4", -3, {"COM4", 9600, kPayload.bytes}},
        {" serial:/dev/ttyUSB0 ", 19200, {"/dev/ttyUSB0", 19200, kPayload.bytes}},
        {"serial:COM1", 1, {"COM1", 1, kPayload.bytes}},
    };
    for (const auto& c : cases) {
        // The service is shared by the cases, so its record is emptied to leave exactly one call
        // to compare.
        service->calls.clear();
        EXPECT_EQ(sendText(adapter, target(c.host, c.port)), "");
        EXPECT_EQ(service->calls, (std::vector<SerialCall>{c.expected})) << c.host.toStdString();
    }

    // The real service on a port that does not exist.
    SerialEscPosPrintAdapter real(createSerialPrinterService());
    EXPECT_EQ(sendText(real, target("serial:/dev/venquil-no-such-port", 9600)),
              "serial.open_failed: kan poort /dev/venquil-no-such-port niet openen.");
}

TEST(PrintAdaptersTest, SpoolerHubUsbAndBuiltInPrinterDeliveries) {
    auto spooler = std::make_shared<RecordingSpooler>();
    WindowsSpoolerPrintAdapter windowsAdapter(spooler);
    // The printer name reaches the spooler with its leading space, unlike hosts, which are
    // trimmed.
    EXPECT_EQ(sendText(windowsAdapter, target("", 0, QStringLiteral(" Bon printer"))), "");
    ASSERT_EQ(spooler->jobs.size(), 1u);
    EXPECT_EQ(spooler->jobs[0], std::make_pair(QStringLiteral(" Bon printer"), kPayload.bytes));
    // The spooler's message must come through the adapter word for word, without a prefix of its
    // own.
    spooler->failure = QStringLiteral("print.windows_open_failed: Kan printer \"X\" niet openen.");
    EXPECT_EQ(sendText(windowsAdapter, target("", 0, QStringLiteral("X"))), spooler->failure);

    auto relay = std::make_shared<RecordingHubRelay>();
    HubRelayEscPosPrintAdapter hubAdapter(relay);
    // A role that is empty after trimming is refused, and the message quotes the host as it was
    // given, spaces included.
    EXPECT_EQ(sendText(hubAdapter, target("hub:")),
              "hub.invalid_role: \"hub:\" (verwacht hub:p1 t/m hub:p8).");
    EXPECT_EQ(sendText(hubAdapter, target("  hub:   ")),
              "hub.invalid_role: \"  hub:   \" (verwacht hub:p1 t/m hub:p8).");
    // Both the host and the role are trimmed, so " hub: p9 " yields "p9". The single recorded call
    // also shows that the two refused targets above did not reach the relay.
    EXPECT_EQ(sendText(hubAdapter, target(" hub: p9 ")), "");
    ASSERT_EQ(relay->calls.size(), 1u);
    // The target's document type goes along, not the document's own ("bill").
    EXPECT_EQ(relay->calls[0], std::make_tuple(kPayload.bytes, QStringLiteral("doc-7"),
                                               QStringLiteral("receipt"), QStringLiteral("p9")));

    auto usb = std::make_shared<RecordingUsbService>();
    UsbEscPosPrintAdapter usbAdapter(usb);
    struct UsbCase {
        QString host;
        QString error;
    };
    // Exactly two decimal numbers are wanted after the prefix. One or three parts fail, and so
    // does "04b8:0e15", as hexadecimal digits are not read.
    const std::vector<UsbCase> usbCases = {
        {"usb:1208:514", ""},
        {"usb:1208", "usb.invalid_identifier: \"usb:1208\" (verwacht usb:vid:pid)."},
        {"usb:1208:514:1", "usb.invalid_identifier: \"usb:1208:514:1\" (verwacht usb:vid:pid)."},
        {"usb:04b8:0e15", "usb.invalid_identifier: \"usb:04b8:0e15\" (verwacht usb:vid:pid)."},
    };
    for (const auto& c : usbCases)
        EXPECT_EQ(sendText(usbAdapter, target(c.host)), c.error) << c.host.toStdString();
    // The one valid identifier arrives as the integers 1208 and 514; the three faulty ones were
    // stopped before the service.
    EXPECT_EQ(usb->calls, (std::vector<std::pair<int, int>>{{1208, 514}}));

    UsbEscPosPrintAdapter desktopUsb(std::make_shared<NoopUsbPrinterService>());
    EXPECT_EQ(
        sendText(desktopUsb, target("usb:1208:514")),
        "USB-printers (printer-class) worden alleen op Android ondersteund. Koppel op Windows de printer als "
        "Windows-printer.");

    const auto builtIn = std::make_shared<DesktopSunmiInternalPrinterService>();
    EXPECT_FALSE(builtIn->isAvailable());
    SunmiInternalEscPosPrintAdapter sunmiAdapter(builtIn);
    EXPECT_TRUE(
        sendText(sunmiAdapter, target("sunmi_internal:")).startsWith("print.internal_printer_unavailable: "));
}

TEST(PrintAdaptersTest, TcpDeliversOneJobPerConnection) {
    FakeEscPosPrinter printer;
    LocalTcpEscPosPrintAdapter adapter;
    EXPECT_EQ(sendText(adapter, target(printer.host(), printer.port())), "");
    // The space before the address must be trimmed before connecting, so this send gives a second
    // job equal to the first.
    EXPECT_EQ(sendText(adapter, target(" " + printer.host(), printer.port())), "");
    ASSERT_TRUE(printer.waitForJobs(2));
    EXPECT_EQ(printer.jobs(), (std::vector<QByteArray>{kPayload.bytes, kPayload.bytes}));
}

TEST(PrintAdaptersTest, TcpRetriesOnceAfterOneSecond) {
    FakeEscPosPrinter printer;
    LocalTcpEscPosPrintAdapter adapter;

    // Refused at first, listening again before the retry: printed exactly once.
    printer.setMode(FakeEscPosPrinter::Mode::refuse);
    // Listening resumes at 300 ms, inside the pause of one second, so the first attempt is refused
    // and the second gets through.
    QTimer::singleShot(300, &printer, [&printer] { printer.setMode(FakeEscPosPrinter::Mode::accept); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(sendText(adapter, target(printer.host(), printer.port())), "");
    // The bound is 990 rather than 1000 to leave room for a timer that fires a little early.
    EXPECT_GE(clock.elapsed(), 990);
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().size(), 1u);
    // The refused attempt does not count as a connection, so only the successful retry is seen
    // here.
    EXPECT_EQ(printer.connectionCount(), 1);

    // Refused twice: fails after the one pause, with the socket error.
    printer.setMode(FakeEscPosPrinter::Mode::refuse);
    clock.restart();
    const QString error = sendText(adapter, target(printer.host(), printer.port()));
    EXPECT_GE(clock.elapsed(), 990);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(error.startsWith("SocketException: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("Connection refused")) << error.toStdString();

    // A printer that takes the connection and hangs up at once: both attempts reach it.
    printer.setMode(FakeEscPosPrinter::Mode::hangUp);
    // The count runs on from the earlier sends, so it is read first and compared as a difference.
    // The send's own outcome is left open; what must hold is at least one new connection and no
    // job beyond the earlier one.
    const int before = printer.connectionCount();
    [[maybe_unused]] const QString hungUp = sendText(adapter, target(printer.host(), printer.port()));
    EXPECT_GE(printer.connectionCount(), before + 1);
    EXPECT_EQ(printer.jobs().size(), 1u);
}

TEST(PrintAdaptersTest, TcpConnectTimesOutOnAStalledPrinter) {
    FakeEscPosPrinter printer;
    printer.setMode(FakeEscPosPrinter::Mode::stall);
    // The constructor's 100 ms is the pause between attempts, and the target's timeout of 300 ms
    // limits each connect. Together that is 300 + 100 + 300 = 700 ms, the lower bound checked
    // below.
    LocalTcpEscPosPrintAdapter adapter(std::chrono::milliseconds(100));
    auto t = target(printer.host(), printer.port());
    t.timeout = std::chrono::milliseconds(300);
    QElapsedTimer clock;
    clock.start();
    const QString error = sendText(adapter, t);
    EXPECT_GE(clock.elapsed(), 700); // two connect time-outs and the pause
    EXPECT_TRUE(error.startsWith("SocketException: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("timed out")) << error.toStdString();
    EXPECT_TRUE(printer.jobs().empty());
}

TEST(PrintAdaptersTest, TcpRefusesAPortOutOfRange) {
    LocalTcpEscPosPrintAdapter adapter(std::chrono::milliseconds(10));
    // Port 0 is reported with the same "SocketException: " prefix as a failed connection, so
    // callers see one form of error for TCP.
    const QString badPort = sendText(adapter, target("127.0.0.1", 0));
    EXPECT_TRUE(badPort.startsWith("SocketException: ")) << badPort.toStdString();
}

} // namespace print_adapters_test
