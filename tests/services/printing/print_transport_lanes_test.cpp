#include "services/printing/print_transport_lanes.h"
#include "services/printing/serial_print_adapter.h"
#include "services/printing/windows_spooler_print_adapter.h"
#include "services/runtime/task_outcome.h"
#include "support/pty_pair.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace venquil;
using namespace std::chrono_literals;
using venquil::testing::PtyPair;

namespace print_transport_lanes_test {

namespace {

PrintTargetConfig spoolerTarget(const QString& name) {
    PrintTargetConfig t;
    t.targetId = QStringLiteral("vqnet__lanes__rcpt");
    t.documentType = QStringLiteral("receipt");
    t.windowsPrinterName = name;
    return t;
}

PrintTargetConfig serialTarget(const QString& port, qint64 baud) {
    PrintTargetConfig t;
    t.targetId = QStringLiteral("vqnet__lanes__serial");
    t.documentType = QStringLiteral("receipt");
    t.host = QStringLiteral("serial:") + port;
    t.port = baud;
    return t;
}

const PrintDocumentEntry kDocument{"doc-lanes", "receipt", "ref", "{}",
                                   QDateTime::fromSecsSinceEpoch(1'800'000'000)};

PrintRenderPayload payloadOf(QByteArray bytes) {
    return PrintRenderPayload{std::move(bytes), QString::fromLatin1(kEscPosContentType)};
}

// The send's error text (empty when it succeeded), how long it took, and how often a 20 ms timer of the
// calling thread ticked meanwhile: a loop that stays live ticks.
struct Sent {
    QString error;
    qint64 ms = 0;
    int ticks = 0;
};

// The task's error text, empty when it succeeded.
QCoro::Task<QString> errorOf(QCoro::Task<void> task) {
    auto settling = asOutcome<std::exception>(std::move(task));
    const TaskOutcome<void> settled = co_await settling;
    co_return settled ? QString() : settled.errorMessage();
}

QCoro::Task<QString> sendCatching(PrintAdapter& adapter, PrintRenderPayload payload, PrintTargetConfig t) {
    return errorOf(adapter.send(kDocument, std::move(payload), std::move(t)));
}

Sent sendWatched(PrintAdapter& adapter, PrintRenderPayload payload, PrintTargetConfig t) {
    Sent sent;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&sent] { ++sent.ticks; });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    sent.error = QCoro::waitFor(sendCatching(adapter, std::move(payload), std::move(t)));
    sent.ms = clock.elapsed();
    return sent;
}

// A spooler whose printer "Hangt" does not answer until released (at most 10 s, so the old synchronous
// route ends the test instead of hanging it); every other printer takes the job at once.
class HangingSpooler : public platform::RawPrinterSpooler {
public:
    platform::RawSpoolerJob sendRawBytes(const QByteArray& bytes, const QString& printerName) override {
        if (printerName == QStringLiteral("Hangt")) {
            std::unique_lock lock(_mutex);
            ++_hanging;
            _changed.notify_all();
            _changed.wait_for(lock, 10s, [this] { return _released; });
            --_hanging;
            _changed.notify_all();
        }
        std::lock_guard lock(_mutex);
        jobs.push_back({printerName, bytes});
        _changed.notify_all();
        return {int(jobs.size()), false};
    }
    bool withdrawJob(const QString& printerName, int jobId) override {
        std::lock_guard lock(_mutex);
        withdrawn.push_back({printerName, jobs.at(jobId - 1).second});
        _changed.notify_all();
        return true;
    }
    QStringList listPrinters() override {
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, 10s, [this] { return _released; });
        return {QStringLiteral("Hangt")};
    }
    void release() {
        std::lock_guard lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    bool waitUntilNoneHangs() {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, 20s, [this] { return _hanging == 0; });
    }
    std::vector<std::pair<QString, QByteArray>> takenJobs() {
        std::lock_guard lock(_mutex);
        return jobs;
    }
    // Waits until `count` jobs were withdrawn; the jobs withdrawn.
    std::vector<std::pair<QString, QByteArray>> withdrawnJobs(std::size_t count) {
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, 20s, [&] { return withdrawn.size() >= count; });
        return withdrawn;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _released = false;
    int _hanging = 0;
    std::vector<std::pair<QString, QByteArray>> jobs;
    std::vector<std::pair<QString, QByteArray>> withdrawn;
};

} // namespace

TEST(PrintTransportLanesTest, AHangingSpoolerFailsWithinItsBoundWhileTheLoopRuns) {
    auto spooler = std::make_shared<HangingSpooler>();
    auto lanes = std::make_shared<PrintTransportLanes>();
    WindowsSpoolerPrintAdapter adapter(spooler, lanes, 600ms);

    const Sent hung = sendWatched(adapter, payloadOf("\x1B@EEN\n"), spoolerTarget("Hangt"));
    EXPECT_EQ(hung.error,
              "print.spooler_timeout: De printerwachtrij van \"Hangt\" reageert niet binnen 1 s.");
    EXPECT_GE(hung.ms, 550);
    EXPECT_LT(hung.ms, 5000);
    // The loop went on: about 30 ticks of 20 ms; a loop blocked for the whole wait ticks at most once.
    EXPECT_GE(hung.ticks, 5);
    EXPECT_EQ(lanes->abandonedLanes(), 1);

    // Another printer never waits for the hung one, and the hung printer's next job gets a lane of its own.
    EXPECT_EQ(sendWatched(adapter, payloadOf("\x1B@TWEE\n"), spoolerTarget("Bon")).error, "");
    spooler->release();
    EXPECT_EQ(sendWatched(adapter, payloadOf("\x1B@DRIE\n"), spoolerTarget("Hangt")).error, "");
    ASSERT_TRUE(spooler->waitUntilNoneHangs());
    // The hung call came back by itself afterwards; it ends on its abandoned lane, nothing waits for it.
    // The spooler took that job late, after the print had failed and gone its way (a retry, a back-up
    // printer): it is withdrawn, so it never prints as well; the jobs that ended in time stay.
    const auto withdrawn = spooler->withdrawnJobs(1);
    ASSERT_EQ(withdrawn.size(), 1u);
    EXPECT_EQ(withdrawn[0], (std::pair<QString, QByteArray>{"Hangt", "\x1B@EEN\n"}));
    const auto jobs = spooler->takenJobs();
    EXPECT_EQ(jobs.size(), 3u);
}

TEST(PrintTransportLanesTest, AJobWhoseBoundPassedBeforeItsTurnNeverRuns) {
    auto lanes = std::make_shared<PrintTransportLanes>();
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::atomic<int> ran{0};
    // The first job holds the lane; the second, queued behind it, passes its bound first.
    auto first = [&] {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 10s, [&] { return release; });
    };
    const auto runCatching = [](QCoro::Task<void> task) { return errorOf(std::move(task)); };
    auto holding = runCatching(lanes->run("lade", 10s, first, "eerste"));
    const QString second = QCoro::waitFor(runCatching(lanes->run(
        "lade", 200ms, [&] { ++ran; }, "lade.timeout: niet geopend")));
    EXPECT_EQ(second, "lade.timeout: niet geopend");
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_EQ(QCoro::waitFor(std::move(holding)), "");
    // A later job on the same lane runs; the withdrawn one never did.
    EXPECT_EQ(QCoro::waitFor(runCatching(lanes->run(
                  "lade", 10s, [] {}, "derde"))),
              "");
    EXPECT_EQ(ran.load(), 0);
    // A job's own failure reaches the caller as it was thrown.
    EXPECT_EQ(QCoro::waitFor(runCatching(lanes->run(
                  "lade", 10s, [] { throw std::runtime_error("serial.open_failed: x"); }, "t"))),
              "serial.open_failed: x");
}

// A drawer pulse behind a long receipt: bound from its turn it waits for the receipt and goes when it ends
// (bound from the call it failed while the receipt still printed); behind a receipt that hangs it fails
// once the receipt's own bound passed, never ran; a pulse that hangs itself fails its bound after its turn.
TEST(PrintTransportLanesTest, AJobBoundFromItsTurnWaitsForTheJobsAheadWithinTheirBounds) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        void wait(std::chrono::milliseconds at_most) {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, at_most, [this] { return open; });
        }
        void release() {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            changed.notify_all();
        }
    };
    struct Case {
        const char* name;
        std::chrono::milliseconds receiptBound;
        std::chrono::milliseconds receiptTakes; // held this long unless released
        bool pulseHangs;
        PrintLaneBound bound;
        const char* error;
        bool pulseRan;
    };
    const Case cases[] = {
        {"behind a receipt longer than its bound is", 5s, 700ms, false, PrintLaneBound::fromTurn, "", true},
        {"the same bound from the call", 5s, 700ms, false, PrintLaneBound::fromCall, "lade", false},
        {"behind a receipt that hangs", 500ms, 10s, false, PrintLaneBound::fromTurn, "bon", false},
        {"a pulse that hangs itself", 5s, 300ms, true, PrintLaneBound::fromTurn, "lade", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lanes = std::make_shared<PrintTransportLanes>();
        auto receiptGate = std::make_shared<Gate>();
        auto pulseGate = std::make_shared<Gate>();
        std::atomic<bool> receiptStarted{false};
        auto pulseRan = std::make_shared<std::atomic<bool>>(false);
        auto receipt = errorOf(lanes->run(
            "serial:/dev/ttyS0", c.receiptBound,
            [receiptGate, &receiptStarted, takes = c.receiptTakes] {
                receiptStarted = true;
                receiptGate->wait(takes);
            },
            "bon"));
        QElapsedTimer clock;
        clock.start();
        while (!receiptStarted && clock.elapsed() < 10'000)
            std::this_thread::sleep_for(1ms);
        clock.restart();
        const QString pulse = QCoro::waitFor(errorOf(lanes->run(
            "serial:/dev/ttyS0", 300ms,
            [pulseGate, pulseRan, hangs = c.pulseHangs] {
                *pulseRan = true;
                if (hangs)
                    pulseGate->wait(10s);
            },
            "lade", c.bound)));
        const qint64 ms = clock.elapsed();
        EXPECT_EQ(pulse, QString::fromLatin1(c.error));
        EXPECT_EQ(pulseRan->load(), c.pulseRan);
        if (c.bound == PrintLaneBound::fromTurn) {
            // Never later than the receipt's bound and its own after it.
            EXPECT_LT(ms, (c.receiptBound + 300ms).count() + 2000);
            if (c.pulseHangs) {
                EXPECT_GE(ms, (c.receiptTakes + 300ms).count() - 50);
            }
        }
        receiptGate->release();
        pulseGate->release();
        QCoro::waitFor(std::move(receipt));
    }
}

TEST(PrintTransportLanesTest, TheCloseCutsEveryWaitAtOnce) {
    auto spooler = std::make_shared<HangingSpooler>();
    auto lanes = std::make_shared<PrintTransportLanes>();
    WindowsSpoolerPrintAdapter adapter(spooler, lanes, 60s);
    // A print to a hung spooler waits; the close cuts it, and what starts afterwards fails before it begins.
    QTimer::singleShot(100, [lanes] { lanes->cutWaits(); });
    const Sent cut = sendWatched(adapter, payloadOf("\x1B@EEN\n"), spoolerTarget("Hangt"));
    // The close ended the wait, not the bound: the text says so.
    EXPECT_EQ(cut.error,
              "print.closed_while_waiting: Het programma werd gesloten terwijl de printer nog niet "
              "had geantwoord.");
    EXPECT_LT(cut.ms, 5000);
    const Sent after = sendWatched(adapter, payloadOf("\x1B@TWEE\n"), spoolerTarget("Bon"));
    EXPECT_EQ(after.error, cut.error);
    EXPECT_LT(after.ms, 1000);
    spooler->release();
    ASSERT_TRUE(spooler->waitUntilNoneHangs());
    EXPECT_TRUE(spooler->takenJobs().size() <= 1u); // the cut print's own call ends on its abandoned lane
}

TEST(PrintTransportLanesTest, AJobStillQueuedWhenTheLanesGoFailsAndNeverRuns) {
    auto lanes = std::make_shared<PrintTransportLanes>();
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    bool started = false;
    std::atomic<int> ran{0};
    auto holding = errorOf(lanes->run(
        "bon", 30s,
        [&] {
            std::unique_lock lock(mutex);
            started = true;
            changed.notify_all();
            changed.wait_for(lock, 10s, [&] { return release; });
        },
        "eerste"));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return started; }));
    }
    auto queued = errorOf(lanes->run(
        "bon", 30s, [&] { ++ran; }, "tweede"));
    lanes.reset(); // the register's dependencies go
    EXPECT_EQ(QCoro::waitFor(std::move(queued)),
              "print.lane_closed: de opdracht is niet verstuurd (programma sluit).");
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_EQ(QCoro::waitFor(std::move(holding)), ""); // the running job ends on its own thread
    EXPECT_EQ(ran.load(), 0);
}

TEST(PrintTransportLanesTest, AHangingPrinterListGivesNoAnswerWithinItsBound) {
    auto spooler = std::make_shared<HangingSpooler>();
    QElapsedTimer clock;
    clock.start();
    const SpoolerPrinterList listed =
        QCoro::waitFor(listSpoolerPrinters(spooler, std::make_shared<PrintTransportLanes>(), 300ms));
    EXPECT_EQ(listed, SpoolerPrinterList{});
    EXPECT_FALSE(listed.answered);
    EXPECT_LT(clock.elapsed(), 5000);
    spooler->release();
    EXPECT_EQ(QCoro::waitFor(listSpoolerPrinters(spooler, std::make_shared<PrintTransportLanes>(), 5s)),
              (SpoolerPrinterList{{"Hangt"}, true}));
}

namespace {

// A pseudo-terminal standing for a serial line: the register writes to `port`, the printer reads `printer`.
struct SerialLine {
    int printer = -1;
    int follower = -1; // held open, so the printer's side reads instead of failing while the port is closed
    QString port;
    SerialLine() {
        char name[128] = {};
        if (openpty(&printer, &follower, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(printer, &raw);
        cfmakeraw(&raw);
        tcsetattr(printer, TCSANOW, &raw);
        port = QString::fromLatin1(name);
    }
    ~SerialLine() {
        if (printer >= 0)
            ::close(printer);
        if (follower >= 0)
            ::close(follower);
    }
};

// Reads the line: nothing for `stall`, then everything until `count` bytes came.
QByteArray readLine(int fd, std::chrono::milliseconds stall, qsizetype count) {
    std::this_thread::sleep_for(stall); // the printer's slowness, not a synchronisation
    QByteArray got;
    char buffer[4096];
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (got.size() < count && std::chrono::steady_clock::now() < until) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, n);
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }
    return got;
}

} // namespace

TEST(PrintTransportLanesTest, SerialWriteTimeOutFollowsTheBytesAndTheBaudRate) {
    struct Case {
        qint64 bytes;
        int baud;
        qint64 ms;
    };
    const std::vector<Case> cases = {
        {0, 9600, 3000},
        {3, 9600, 3006},            // a drawer pulse
        {2880, 9600, 7500},         // 3 s of line time
        {64 * 1024, 9600, 105400},  // a big raster logo
        {64 * 1024, 115200, 11533}, // the same, fast
        {100, 0, 1503000},          // no usable rate: as 1 baud
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialWriteTimeout(c.bytes, c.baud).count(), c.ms) << c.bytes << " @ " << c.baud;
    EXPECT_EQ(SerialEscPosPrintAdapter::limitFor(3, 9600).count(), 8006);
}

TEST(PrintTransportLanesTest, ASerialPrintLongerThanThreeSecondsOfLineTimeArrivesWhole) {
    SerialLine line;
    ASSERT_FALSE(line.port.isEmpty());
    // 64 KB is more than a pseudo-terminal buffers; the printer starts reading only after 4 s, as a slow
    // 9600-baud line would still be busy.
    QByteArray bytes(64 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + 7);
    QByteArray got;
    std::thread printer([&] { got = readLine(line.printer, 4s, bytes.size()); });
    SerialEscPosPrintAdapter adapter(createSerialPrinterService(), std::make_shared<PrintTransportLanes>());
    const Sent sent = sendWatched(adapter, payloadOf(bytes), serialTarget(line.port, 9600));
    printer.join();
    EXPECT_EQ(sent.error, "");
    EXPECT_EQ(got, bytes);
    EXPECT_GE(sent.ticks, 20); // the 4 s wait did not hold the loop
}

// A printer that stopped reading takes no more bytes: the write fits in the line's buffers, but the bytes
// never leave the port, so the job fails within its bound instead of counting as printed (through the
// terminal interface, which a bare pseudo-terminal takes).
TEST(PrintTransportLanesTest, ASerialJobWhoseBytesDoNotLeaveThePortFailsWithinItsBound) {
    QByteArray bytes(2000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13 + 1);
    {
        PtyPair line;
        const QString port = line.path();
        SerialEscPosPrintAdapter adapter(createSerialPrinterService(),
                                         std::make_shared<PrintTransportLanes>());

        // Read at once: printed, every byte there.
        EXPECT_EQ(sendWatched(adapter, payloadOf(bytes), serialTarget(port, 115200)).error, "");
        EXPECT_EQ(line.readAll(), bytes);

        line.setReading(false);
        const Sent sent = sendWatched(adapter, payloadOf(bytes), serialTarget(port, 115200));
        EXPECT_TRUE(sent.error.startsWith("serial.not_drained: ")) << sent.error.toStdString();
        EXPECT_GE(sent.ms, serialWriteTimeout(bytes.size(), 115200).count() - 50);
        EXPECT_LT(sent.ms, SerialEscPosPrintAdapter::limitFor(bytes.size(), 115200).count());
        EXPECT_GE(sent.ticks, 20); // the wait did not hold the loop
    }
}

// A printer that stopped reading inside a job's logo: the job fails, and what was written comes out once it
// reads again, cut inside the picture. The next job on that port first ends the picture with zero bytes and
// re-initialises the printer (ESC @), so it prints whole; the one after it goes as it is.
TEST(PrintTransportLanesTest, AJobCutInsideItsPictureIsEndedBeforeTheNextJob) {
    // Two pictures of 72 × 480 bytes, more than the line buffers: the cut falls inside one of them.
    const auto picture = [](char dots) {
        QByteArray raster("\x1D\x76\x30\x00\x48\x00\xE0\x01", 8);
        raster.append(QByteArray(72 * 480, dots));
        return raster;
    };
    const QByteArray head = QByteArray("\x1B@\x1B\x61\x01", 5);
    const QByteArray middle("\x1B\x61\x00KOP\n\x1B\x61\x01", 10);
    QByteArray job = head + picture('\x55') + middle + picture('\x2A');
    job.append("\x1B\x61\x00REGEL\n\x1D\x56\x42\x10");
    // Where each picture's data ends.
    const qint64 firstEnd = head.size() + 8 + 72 * 480;
    const qint64 secondStart = firstEnd + middle.size();
    const qint64 secondEnd = secondStart + 8 + 72 * 480;
    const QByteArray next("\x1B@VOLGENDE\n\x1D\x56\x42\x10", 16);
    const QByteArray after("\x1B@DAARNA\n\x1D\x56\x42\x10", 14);

    PtyPair line;
    SerialEscPosPrintAdapter adapter(createSerialPrinterService(), std::make_shared<PrintTransportLanes>());
    line.setReading(false);
    const Sent cut = sendWatched(adapter, payloadOf(job), serialTarget(line.path(), 115200));
    EXPECT_TRUE(cut.error.startsWith("serial.partial_write: ") ||
                cut.error.startsWith("serial.not_drained: "))
        << cut.error.toStdString();
    RecordProperty("journal_text", cut.error.toStdString());
    line.setReading(true);
    const QByteArray delivered = line.readAll(5000, 300);
    ASSERT_TRUE(job.startsWith(delivered));
    const qint64 at = delivered.size();
    const bool inFirst = at > head.size() && at < firstEnd;
    const bool inSecond = at > secondStart && at < secondEnd;
    ASSERT_TRUE(inFirst || inSecond) << "cut at " << at;
    const qint64 pictureLeft = (inFirst ? firstEnd : secondEnd) - at;

    EXPECT_EQ(sendWatched(adapter, payloadOf(next), serialTarget(line.path(), 115200)).error, "");
    EXPECT_EQ(sendWatched(adapter, payloadOf(after), serialTarget(line.path(), 115200)).error, "");
    const QByteArray rest = line.readAll(10000, 300);
    ASSERT_TRUE(rest.endsWith(next + after)) << rest.size();
    // Before the next job: zeros that end the picture (zeros past its end are NUL, which a printer
    // ignores), then ESC @.
    const QByteArray resync = rest.left(rest.size() - next.size() - after.size());
    ASSERT_GE(resync.size(), pictureLeft + 2);
    EXPECT_TRUE(resync.endsWith("\x1B@"));
    EXPECT_EQ(resync.left(resync.size() - 2), QByteArray(resync.size() - 2, '\0'));
}

TEST(PrintTransportLanesTest, SerialPortsByTheirStableNames) {
    SerialLine line;
    ASSERT_FALSE(line.port.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString byId = dir.filePath("by-id");
    ASSERT_TRUE(QDir().mkpath(byId));
    const QString stable = byId + "/usb-Venquil_Bonprinter_0001-if00-port0";
    ASSERT_TRUE(QFile::link(line.port, stable));

    // A print to the link reaches the port it points to.
    const QByteArray bytes("\x1B@VIA LINK\n\x1D\x56\x00", 14);
    QByteArray got;
    std::thread printer([&] { got = readLine(line.printer, 0ms, bytes.size()); });
    SerialEscPosPrintAdapter adapter(createSerialPrinterService(), std::make_shared<PrintTransportLanes>());
    EXPECT_EQ(sendWatched(adapter, payloadOf(bytes), serialTarget(stable, 115200)).error, "");
    printer.join();
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(resolveSerialPortName(stable), line.port);
    EXPECT_EQ(resolveSerialPortName("COM3"), "COM3");
    // The lane is the port's, by whichever name: a link and its port never write at once.
    EXPECT_EQ(SerialEscPosPrintAdapter::laneOf(stable), SerialEscPosPrintAdapter::laneOf(line.port));

    // The list names a port by its link where it has one, its own name below it.
    const auto ports = serialPortsWithStableNames({line.port, "/dev/ttyS0"}, byId);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0], (SerialPortInfo{stable, line.port}));
    EXPECT_EQ(ports[1], (SerialPortInfo{"/dev/ttyS0", "/dev/ttyS0"}));
    EXPECT_EQ(serialPortsWithStableNames({"/dev/ttyS0"}, dir.filePath("missing")).size(), 1u);
}

} // namespace print_transport_lanes_test
