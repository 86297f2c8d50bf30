/*
 * Checks how a cash drawer pulse travels from the stored settings to the printer, and what is
 * logged when it cannot. Each test writes a drawer slot id and a printer routing into a temporary
 * database and then kicks; the service looks up the matching printer and picks the connection.
 * Recording printer services write their deliveries into one shared list, while a fake network
 * printer and a slow serial port cover timing and order. Failures surface as lines in the
 * process-wide diagnostics log, so that log has to be cleared before each case that reads it.
 */
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/print_entries.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_document_renderer.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "platform/raw_printer_spooler.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "services/printing/print_transport_lanes.h"
#include "services/printing/serial_print_adapter.h"
#include "services/runtime/task_outcome.h"
#include "support/fake_escpos_printer.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace venquil;
using namespace std::chrono_literals;

namespace cash_drawer_kick_service_test {

using venquil::testing::FakeEscPosPrinter;
using venquil::testing::TempAppDatabase;

namespace {

const QString kLocation = QStringLiteral("loc-1");
// The length must be given: the third byte is zero, and without a length QByteArray would stop
// there and keep only two bytes.
const QByteArray kPulse("\x1B\x70\x00\x32\x32", 5);
// What follows this prefix is the failure's own text, so the tests can compare complete log lines.
const QString kLogPrefix = QStringLiteral("[CashDrawerKickService] kick silently failed: ");

// Every printer service writes what it was asked into one list, so a case states all deliveries at once.
using Calls = std::vector<QString>;

// Bytes are separated by spaces, so the pulse reads "1b 70 00 32 32" in the expected calls.
QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// Stands in for the system's print queue. With a failure text set it throws before recording, so a
// failed send leaves no trace in the list; with held set it accepts the job but reports it as
// stuck.
class RecordingSpooler : public platform::RawPrinterSpooler {
public:
    explicit RecordingSpooler(Calls& calls) : _calls(calls) {}
    platform::RawSpoolerJob sendRawBytes(const QByteArray& bytes, const QString& printerName) override {
        if (!failure.isEmpty())
            throw platform::RawPrinterSpoolerError(failure);
        _calls.push_back(QStringLiteral("spooler [%1] %2").arg(printerName, hex(bytes)));
        // The job id 7 is arbitrary but must come back in the withdrawal, which is how a test sees
        // that the right job was taken out.
        return {7, held};
    }
    bool withdrawJob(const QString& printerName, int jobId) override {
        // Recorded in the same list as the sends, so the order of send and withdrawal can be
        // checked too.
        _calls.push_back(QStringLiteral("withdraw [%1] %2").arg(printerName).arg(jobId));
        return true;
    }
    QStringList listPrinters() override { return {}; }
    QString failure;
    bool held = false; // the queue holds every job (a paused queue)

private:
    // Only a reference: the list must outlive this object, so the tests declare it first.
    Calls& _calls;
};

class RecordingSerialService : public DesktopSerialPrinterService {
public:
    explicit RecordingSerialService(Calls& calls) : _calls(calls) {}
    void sendRawBytes(const QString& portName, int baudRate, const QByteArray& bytes) override {
        // The baud rate is recorded as received, which makes a default filled in by the service
        // visible.
        _calls.push_back(QStringLiteral("serial [%1] %2 %3").arg(portName).arg(baudRate).arg(hex(bytes)));
    }
    std::vector<SerialPortInfo> listPorts() override { return {}; }

private:
    Calls& _calls;
};

class RecordingBuiltInPrinter : public SunmiInternalPrinterService {
public:
    explicit RecordingBuiltInPrinter(Calls& calls) : _calls(calls) {}
    // Reports a built-in printer as present, so the case for it can get as far as a delivery.
    bool isAvailable() const override { return true; }
    // The bytes come by value, so the coroutine owns its copy. The co_return is what makes this
    // body a coroutine, as it awaits nothing.
    QCoro::Task<void> sendRawBytes(QByteArray bytes) override {
        _calls.push_back(QStringLiteral("builtin %1").arg(hex(bytes)));
        co_return;
    }

private:
    Calls& _calls;
};

class RecordingUsbService : public UsbPrinterService {
public:
    explicit RecordingUsbService(Calls& calls) : _calls(calls) {}
    std::vector<UsbPrinterDevice> listDevices() override { return {}; }
    QCoro::Task<void> sendRawBytes(int vendorId, int productId, QByteArray bytes) override {
        // Both ids are recorded as decimal numbers, in the same form as the "1208:514" of the
        // settings.
        _calls.push_back(QStringLiteral("usb %1:%2 %3").arg(vendorId).arg(productId).arg(hex(bytes)));
        co_return;
    }

private:
    Calls& _calls;
};

// Sets only what each printer needs. Connection details stay at their defaults, so a test that
// adds none gets a printer with an incomplete setup.
NetworkPrinterSlotV1 printer(const QString& id, const QString& transport) {
    NetworkPrinterSlotV1 slot;
    slot.id = id;
    slot.label = QStringLiteral("Lade");
    slot.transport = transport;
    return slot;
}

// The lines this service wrote to the diagnostics log.
Calls kickLogLines() {
    // The log is shared by the whole process, so lines from other parts are filtered out. The
    // match is on the service's name alone, so a line of this service with other wording would be
    // caught as well.
    Calls lines;
    for (const auto& entry : PilotDiag::recent()) {
        if (entry.message.startsWith(QStringLiteral("[CashDrawerKickService]")))
            lines.push_back(entry.message);
    }
    return lines;
}

// The location's drawer slot id and, unless left out, a routing with these printers.
void configureDrawer(TempAppDatabase& db, const std::optional<QString>& slotId,
                     const std::vector<NetworkPrinterSlotV1>& printers, bool withRouting = true) {
    NetworkPrinterRoutingConfigV2 routing;
    routing.printers = printers;
    db.run([&](AppDatabase& d) {
        // Written before the early return, so the case without routing still has a slot id and
        // shows that the missing routing alone stops the kick.
        LocalPosPresentationPrefsRepository(d).upsertCashDrawerPrinterSlotId(kLocation, slotId);
        if (!withRouting)
            return;
        PrintRoutingSettingEntry settings;
        // The fixed id makes a second call replace the row, which the network test relies on when
        // it configures the same database once per case.
        settings.id = PrintRoutingSettingsRepository::kDefaultId();
        settings.updatedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        settings.extendedRoutingJson = routing.encode();
        PrintRoutingSettingsRepository(d).upsert(settings);
    });
}

// The member order matters: the spooler keeps a reference to calls, and the service takes the
// database and the spooler. Members are built in this order and destroyed in reverse, so each one
// outlives its users.
class CashDrawerKickServiceTest : public ::testing::Test {
protected:
    CashDrawerKickServiceTest()
        : spooler(std::make_shared<RecordingSpooler>(calls)),
          service(db.database(), spooler, std::make_shared<RecordingSerialService>(calls),
                  std::make_shared<RecordingBuiltInPrinter>(calls),
                  std::make_shared<RecordingUsbService>(calls)) {
        // Lines left by an earlier test in the same process would otherwise be counted as this
        // one's.
        PilotDiag::clearForTests();
    }

    void configure(const std::optional<QString>& slotId, const std::vector<NetworkPrinterSlotV1>& printers) {
        configureDrawer(db, slotId, printers);
    }

    // Returns only once the kick has ended, whether the drawer was opened or not, so calls and log
    // can be read straight afterwards.
    void kick() { QCoro::waitFor(service.kickIfConfigured(kLocation)); }

    TempAppDatabase db;
    Calls calls;
    std::shared_ptr<RecordingSpooler> spooler;
    CashDrawerKickService service;
};

} // namespace

TEST_F(CashDrawerKickServiceTest, PulseGoesOverTheDrawerPrintersOwnConnection) {
    const QString pulse = hex(kPulse);
    // The transport says "network", but the set Windows printer name decides: the pulse must go to
    // the spooler.
    auto windows = printer("lade", "network");
    windows.windowsPrinterName = QStringLiteral("Bon printer");
    auto serial = printer("lade", "serial");
    serial.comPort = QStringLiteral("COM3");
    auto serialFast = printer("lade", "serial");
    serialFast.comPort = QStringLiteral("/dev/ttyUSB0");
    serialFast.baudRate = 19200;
    auto serialZeroBaud = serial;
    // A baud rate of 0 counts as not set, so 9600 is used just as when the field is empty.
    serialZeroBaud.baudRate = 0;
    auto serialNoPort = printer("lade", "serial");
    serialNoPort.comPort = QStringLiteral("  ");
    auto usb = printer("lade", "usb");
    // The spaces around the identifier must not matter; the two parts arrive as the numbers 1208
    // and 514.
    usb.usbIdentifier = QStringLiteral(" 1208:514 ");
    auto usbOnePart = printer("lade", "usb");
    usbOnePart.usbIdentifier = QStringLiteral("1208");
    auto usbNone = printer("lade", "usb");
    auto usbHex = printer("lade", "usb");
    // The parts are read as decimal numbers, so this hexadecimal form is rejected, and the log
    // names its first part. The single "1208" above is reported as missing instead, because there
    // is no second part.
    usbHex.usbIdentifier = QStringLiteral("04b8:0e15");
    auto hub = printer("lade", "hub");
    hub.hubRoleKey = QStringLiteral("p1");

    struct Case {
        const char* name;
        std::optional<QString> slotId;
        std::vector<NetworkPrinterSlotV1> printers;
        Calls calls;
        Calls log;
        bool withRouting = true;
    };
    // In the second case two printers share the id "lade"; the spooler printer stands first and
    // wins over the serial one, while "kassa" is passed over. The last four cases expect neither a
    // call nor a log line: a drawer that is not set up is no failure.
    const std::vector<Case> cases = {
        {"spooler printer", "lade", {windows}, {"spooler [Bon printer] " + pulse}, {}},
        {"slot id is trimmed; the first matching printer",
         " lade ",
         {printer("kassa", "sunmi_internal"), windows, serial},
         {"spooler [Bon printer] " + pulse},
         {}},
        {"serial without baud rate", "lade", {serial}, {"serial [COM3] 9600 " + pulse}, {}},
        {"serial with baud rate", "lade", {serialFast}, {"serial [/dev/ttyUSB0] 19200 " + pulse}, {}},
        {"serial with baud rate 0", "lade", {serialZeroBaud}, {"serial [COM3] 9600 " + pulse}, {}},
        {"serial without port",
         "lade",
         {serialNoPort},
         {},
         {kLogPrefix + "drawer.serial_port_missing: geen COM-poort ingesteld."}},
        {"usb", "lade", {usb}, {"usb 1208:514 " + pulse}, {}},
        {"usb with one number",
         "lade",
         {usbOnePart},
         {},
         {kLogPrefix + "drawer.usb_id_missing: geen USB-printer gekozen."}},
        {"usb without identifier",
         "lade",
         {usbNone},
         {},
         {kLogPrefix + "drawer.usb_id_missing: geen USB-printer gekozen."}},
        {"usb with a part that is no number",
         "lade",
         {usbHex},
         {},
         {kLogPrefix + "drawer.usb_id_invalid: \"04b8\" is geen getal."}},
        {"built-in printer", "lade", {printer("lade", "sunmi_internal")}, {"builtin " + pulse}, {}},
        {"main register printer",
         "lade",
         {hub},
         {},
         {kLogPrefix + "drawer.hub_not_supported: een lade aan de hoofdkassa kan vanaf dit apparaat niet "
                       "geopend worden."}},
        {"no slot id", std::nullopt, {windows}, {}, {}},
        {"blank slot id", "   ", {windows}, {}, {}},
        {"slot id of no printer", "weg", {windows}, {}, {}},
        {"no routing settings", "lade", {windows}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case keeps settings from carrying over; the case without routing
        // would otherwise find the row of the one before it.
        TempAppDatabase caseDb;
        CashDrawerKickService caseService(
            caseDb.database(), spooler, std::make_shared<RecordingSerialService>(calls),
            std::make_shared<RecordingBuiltInPrinter>(calls), std::make_shared<RecordingUsbService>(calls));
        configureDrawer(caseDb, c.slotId, c.printers, c.withRouting);
        // All cases record into the fixture's list, so it has to be emptied before each kick.
        calls.clear();
        PilotDiag::clearForTests();
        QCoro::waitFor(caseService.kickIfConfigured(kLocation));
        // Equality of the whole list also proves that no second printer got the pulse.
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(kickLogLines(), c.log);
    }
}

TEST_F(CashDrawerKickServiceTest, ServiceAndDatabaseFailuresAreOnlyLogged) {
    auto windows = printer("lade", "windows");
    windows.windowsPrinterName = QStringLiteral("EPSON");
    configure(QStringLiteral("lade"), {windows});
    spooler->failure = QStringLiteral("print.windows_open_failed: Kan printer \"EPSON\" niet openen.");
    // The spooler throws, yet the kick must return normally. The exception's text reaches the log
    // unchanged after the prefix.
    kick();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(kickLogLines(), Calls{kLogPrefix + spooler->failure});

    // A paused queue: the pulse is taken back out at once, never delivered when the queue comes back.
    spooler->failure.clear();
    spooler->held = true;
    PilotDiag::clearForTests();
    kick();
    // The job is sent first and then withdrawn by the id the spooler gave it. The inner
    // parentheses protect the comma in the list from the macro.
    EXPECT_EQ(calls, (Calls{"spooler [EPSON] 1b 70 00 32 32", "withdraw [EPSON] 7"}));
    EXPECT_EQ(kickLogLines(),
              Calls{kLogPrefix + "drawer.not_opened: Lade niet geopend: de wachtrij van printer "
                                 "\"EPSON\" houdt de opdracht vast (ingetrokken)."});
    spooler->held = false;
    calls.clear();

    // Settings the repository cannot read.
    spooler->failure.clear();
    PilotDiag::clearForTests();
    // The broken JSON is written by plain SQL, past the repository. The drawer's printer and its
    // routing stay as they were, so only the failing read can be what prevents the pulse.
    db.run([](AppDatabase& d) {
        d.connection().execute("UPDATE print_routing_settings SET revenue_group_target_mapping_json = ?",
                               QStringLiteral("{kapot"));
    });
    kick();
    EXPECT_TRUE(calls.empty());
    const Calls log = kickLogLines();
    ASSERT_EQ(log.size(), 1u);
    // Only the prefix is compared, because the rest is the wording of whatever error the read
    // raised.
    EXPECT_TRUE(log[0].startsWith(kLogPrefix)) << log[0].toStdString();
}

TEST_F(CashDrawerKickServiceTest, NetworkPrinterGetsOneConnectionWithinTwoSeconds) {
    struct Case {
        FakeEscPosPrinter::Mode mode;
        std::vector<QByteArray> jobs;
        QString logContains; // empty: nothing logged
        qint64 minMs;
        qint64 maxMs;
    };
    // The time limits carry the test. A stalled connection has to last about two seconds, and a
    // second attempt of the same length would reach the 4000 ms bound. A refusal must be over
    // within 900 ms.
    const std::vector<Case> cases = {
        {FakeEscPosPrinter::Mode::accept, {kPulse}, {}, 0, 1500},
        // Refused at once, and not tried again.
        {FakeEscPosPrinter::Mode::refuse, {}, "Connection refused", 0, 900},
        {FakeEscPosPrinter::Mode::stall, {}, "timed out", 1900, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        FakeEscPosPrinter fake;
        fake.setMode(c.mode);
        auto network = printer("lade", "network");
        network.host = fake.host();
        network.port = fake.port();
        // Replaces the settings of the previous case, since each case has a new fake printer with
        // its own address.
        configure(QStringLiteral("lade"), {network});
        PilotDiag::clearForTests();

        QElapsedTimer clock;
        clock.start();
        kick();
        const qint64 elapsed = clock.elapsed();
        EXPECT_GE(elapsed, c.minMs);
        EXPECT_LT(elapsed, c.maxMs);
        if (!c.jobs.empty()) {
            // The kick can be over before the fake has stored what it received, so the list is
            // only compared after this wait.
            EXPECT_TRUE(fake.waitForJobs(c.jobs.size()));
        }
        EXPECT_EQ(fake.jobs(), c.jobs);

        const Calls log = kickLogLines();
        if (c.logContains.isEmpty()) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        // Both failures are logged under the same "SocketException: " label; the words after it
        // tell a refusal from a timeout.
        EXPECT_TRUE(log[0].startsWith(kLogPrefix + "SocketException: ")) << log[0].toStdString();
        EXPECT_TRUE(log[0].contains(c.logContains)) << log[0].toStdString();
    }
}

TEST_F(CashDrawerKickServiceTest, PortReturnsAtOnceAndTheKickFollows) {
    FakeEscPosPrinter fake;
    auto network = printer("lade", "network");
    network.host = fake.host();
    network.port = fake.port();
    configure(QStringLiteral("lade"), {network});

    // From the event loop's thread: nothing is sent before the caller is back on the loop.
    service.opener().kickIfConfigured(kLocation);
    EXPECT_TRUE(fake.jobs().empty());
    EXPECT_EQ(fake.connectionCount(), 0);
    // From the database worker, as a command's post-commit step calls it.
    db.run([this](AppDatabase&) { service.opener().kickIfConfigured(kLocation); });
    EXPECT_TRUE(fake.jobs().empty());

    // Two kicks, sent independently.
    ASSERT_TRUE(fake.waitForJobs(2));
    // Two requests give two pulses; they are not merged into one.
    EXPECT_EQ(fake.jobs(), (std::vector<QByteArray>{kPulse, kPulse}));
    EXPECT_TRUE(kickLogLines().empty());
}

} // namespace cash_drawer_kick_service_test

namespace cash_drawer_kick_service_test {

namespace {

// A port at 9600 baud where a receipt (anything longer than a pulse) takes `receiptTakes` to go out.
class SlowSerialLine : public DesktopSerialPrinterService {
public:
    explicit SlowSerialLine(std::chrono::milliseconds receiptTakes) : _receiptTakes(receiptTakes) {}
    void sendRawBytes(const QString&, int, const QByteArray& bytes) override {
        // Length is what tells the two apart: the receipt in the test has 4000 bytes, the pulse 5.
        if (bytes.size() > kPulse.size()) {
            // Set before the sleep, so the test can start its kick while the receipt is still
            // going out. It is atomic because the sending may run on another thread than the test.
            _receiptStarted = true;
            std::this_thread::sleep_for(_receiptTakes);
        }
        // The entry is made after the sleep, and the sleep does not hold the lock. A pulse that
        // overlapped the receipt would therefore be listed first and break the expected order.
        std::lock_guard lock(_mutex);
        _sent.push_back(bytes == kPulse ? QStringLiteral("lade") : QStringLiteral("bon"));
    }
    std::vector<SerialPortInfo> listPorts() override { return {}; }
    bool receiptStarted() const { return _receiptStarted; }
    Calls sent() {
        // Returns a copy made under the lock, so the caller can read it while sending goes on.
        std::lock_guard lock(_mutex);
        return _sent;
    }

private:
    const std::chrono::milliseconds _receiptTakes;
    std::atomic<bool> _receiptStarted{false};
    std::mutex _mutex;
    Calls _sent;
};

// Whether the task ended without failing.
QCoro::Task<bool> sentWhole(QCoro::Task<void> task) {
    // Turns an exception from the task into a value, so a failed receipt becomes false rather than
    // an exception in the test.
    auto sending = asOutcome<std::exception>(std::move(task));
    const TaskOutcome<void> sent = co_await sending;
    co_return bool(sent);
}

} // namespace

// "Lade open" while a long receipt goes out on the same serial printer: the pulse waits for the receipt's end
// and then opens the drawer, though the receipt took longer than the pulse's own bound (about 8 s).
TEST(CashDrawerKickBehindAReceipt, ThePulseGoesWhenTheReceiptEnds) {
    TempAppDatabase db;
    // The bound is worked out from the pulse's own length and the default speed, so the test
    // follows if the calculation changes.
    const auto limit =
        SerialEscPosPrintAdapter::limitFor(kPulse.size(), SerialEscPosPrintAdapter::kDefaultBaudRate);
    // Half a second longer than the bound: if waiting for the receipt counted against the pulse's
    // time, the kick would fail here.
    auto line = std::make_shared<SlowSerialLine>(limit + 500ms);
    // The service and the adapter must be given the same lanes object; through it the pulse finds
    // out that the port is busy. With separate ones they would not wait for each other.
    auto lanes = std::make_shared<PrintTransportLanes>();
    Calls calls;
    CashDrawerKickService service(db.database(), std::make_shared<RecordingSpooler>(calls), line,
                                  std::make_shared<RecordingBuiltInPrinter>(calls),
                                  std::make_shared<RecordingUsbService>(calls), lanes);
    auto serial = printer("lade", "serial");
    // Has to name the same port as the target's host below, or the two jobs would not share a
    // lane. No baud rate is set, so the default applies.
    serial.comPort = QStringLiteral("/dev/ttyS7");
    configureDrawer(db, QStringLiteral("lade"), {serial});
    PilotDiag::clearForTests();

    SerialEscPosPrintAdapter adapter(line, lanes);
    PrintTargetConfig target;
    target.targetId = QStringLiteral("vqnet__kick__bon");
    target.documentType = QStringLiteral("receipt");
    target.host = QStringLiteral("serial:/dev/ttyS7");
    target.port = 9600;
    const PrintDocumentEntry document{"doc-kick", "receipt", "ref", "{}",
                                      QDateTime::fromSecsSinceEpoch(1'800'000'000)};
    // A QCoro task starts when it is called, so the receipt is under way without being awaited.
    // The task is kept to collect its result after the kick.
    auto printing = sentWhole(adapter.send(
        document, PrintRenderPayload{QByteArray(4000, 'x'), QString::fromLatin1(kEscPosContentType)},
        target));
    QElapsedTimer clock;
    clock.start();
    // Runs the event loop until the receipt has reached the port, for at most 10 seconds. Kicking
    // earlier could let the pulse go first and prove nothing.
    while (!line->receiptStarted() && clock.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(line->receiptStarted());

    // Unlike kickIfConfigured, this call hands back the failure text, and nullopt means that the
    // pulse went out.
    const std::optional<QString> failure = QCoro::waitFor(service.kick(kLocation));
    EXPECT_EQ(failure, std::nullopt) << failure.value_or(QString()).toStdString();
    // The receipt must also have ended well: the waiting pulse may not cut it short or make it
    // fail.
    EXPECT_TRUE(QCoro::waitFor(std::move(printing)));
    // The receipt's entry comes first, so the pulse went out only after the last of the receipt.
    EXPECT_EQ(line->sent(), (Calls{QStringLiteral("bon"), QStringLiteral("lade")}));
    EXPECT_TRUE(kickLogLines().empty());
}

} // namespace cash_drawer_kick_service_test
