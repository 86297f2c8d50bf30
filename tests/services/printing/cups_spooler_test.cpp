// The spooler route against a real CUPS daemon that the test starts itself (its own configuration, socket and
// spool folder in a temporary folder; CUPS_SERVER points at its socket), with raw queues to a TCP listener
// of the test on 127.0.0.1. Needs the packages cups-daemon, cups-client and cups (the socket backend):
// scripts/install-deps.sh installs them. Without a daemon that starts, the tests fail; they never skip.

#include "core/database/app_database.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/id_source.h"
#include "platform/raw_printer_spooler.h"
#include "services/printing/print_orchestrator.h"
#include "services/printing/print_transport_lanes.h"
#include "services/printing/windows_spooler_print_adapter.h"
#include "services/runtime/task_outcome.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

using namespace venquil;
using namespace std::chrono_literals;

namespace cups_spooler_test {

namespace {

QString findProgram(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
    return found.isEmpty() ? QStandardPaths::findExecutable(name) : found;
}

// Spins the event loop until `done` holds or `limit` passed; true when it holds.
template <typename Done> bool spinUntil(Done done, std::chrono::milliseconds limit = 20s) {
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5); // a poll interval, not a synchronisation: the condition decides
    }
    return true;
}

// A printer on the loopback: every connection's bytes, once the connection closed.
class SocketPrinter {
public:
    SocketPrinter() {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                auto bytes = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [socket, bytes] { bytes->append(socket->readAll()); });
                QObject::connect(socket, &QTcpSocket::disconnected, [this, socket, bytes] {
                    bytes->append(socket->readAll());
                    jobs.push_back(*bytes);
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }
    std::vector<QByteArray> jobs;

private:
    QTcpServer _server;
};

// A CUPS daemon of the test's own.
class CupsDaemon {
public:
    CupsDaemon() : _dir(QStringLiteral("/tmp/vq-cups-XXXXXX")) {}
    ~CupsDaemon() { stop(); }

    // Starts the daemon and waits until it answers; the error text when it did not.
    QString start() {
        const QString cupsd = findProgram("cupsd");
        if (cupsd.isEmpty())
            return "cupsd niet gevonden: installeer de pakketten met scripts/install-deps.sh";
        if (!_dir.isValid())
            return "geen tijdelijke map";
        // The backends run as the daemon's user (lp): they must reach the spool folder.
        ::chmod(_dir.path().toLocal8Bit().constData(), 0755);
        const QString root = _dir.filePath("etc");
        QDir().mkpath(root);
        QDir().mkpath(_dir.filePath("spool/tmp"));
        QDir().mkpath(_dir.filePath("cache"));
        QDir().mkpath(_dir.filePath("state"));
        QDir().mkpath(_dir.filePath("log"));
        _socket = _dir.filePath("cups.sock");
        write(root + "/cupsd.conf",
              QStringLiteral("Listen %1\n"
                             "Browsing No\nWebInterface No\nDefaultAuthType None\n"
                             "LogLevel warn\nMaxLogSize 0\nJobRetryInterval 1\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                             "  </Limit>\n</Policy>\n")
                  .arg(_socket));
        write(root + "/cups-files.conf",
              QStringLiteral("ServerRoot %1\nRequestRoot %2/spool\nTempDir %2/spool/tmp\nCacheDir %2/cache\n"
                             "StateDir %2/state\nErrorLog %2/log/error_log\nAccessLog %2/log/access_log\n"
                             "PageLog %2/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                             "Sandboxing Relaxed\n")
                  .arg(root, _dir.path()));
        _daemon.setProgram(cupsd);
        _daemon.setArguments({"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        _daemon.setProcessChannelMode(QProcess::MergedChannels);
        _daemon.start();
        if (!_daemon.waitForStarted(10000))
            return "cupsd start niet: " + _daemon.errorString();
        const bool answers = spinUntil([this] {
            if (_daemon.state() != QProcess::Running)
                return true;
            return QFile::exists(_socket) && tool("lpstat", {"-r"}).isEmpty();
        });
        if (_daemon.state() != QProcess::Running || !answers)
            return "cupsd antwoordt niet: " + QString::fromLocal8Bit(_daemon.readAll()) + log();
        return {};
    }

    QString socket() const { return _socket; }
    qint64 pid() const { return _daemon.processId(); }

    // Runs a CUPS tool against this daemon; empty when it succeeded, else its output.
    QString tool(const QString& name, const QStringList& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CUPS_SERVER", _socket);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(findProgram(name), arguments);
        if (!process.waitForFinished(20000))
            return name + " liep niet af";
        const QString output = QString::fromLocal8Bit(process.readAll());
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? QString()
                                                                                       : name + ": " + output;
    }
    QString toolOutput(const QString& name, const QStringList& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CUPS_SERVER", _socket);
        process.setProcessEnvironment(environment);
        process.start(findProgram(name), arguments);
        process.waitForFinished(20000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    void stop() {
        if (_daemon.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(_daemon.processId()), SIGCONT);
        _daemon.terminate();
        if (!_daemon.waitForFinished(10000)) {
            _daemon.kill();
            _daemon.waitForFinished(5000);
        }
    }

    QString log() const {
        QFile file(_dir.filePath("log/error_log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    static void write(const QString& path, const QString& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }

    QTemporaryDir _dir;
    QString _socket;
    QProcess _daemon;
};

PrintTargetConfig spoolerTarget(const QString& name) {
    PrintTargetConfig t;
    t.targetId = QStringLiteral("vqnet__cups__rcpt");
    t.documentType = QStringLiteral("receipt");
    t.windowsPrinterName = name;
    return t;
}

const PrintDocumentEntry kDocument{"doc-cups", "receipt", "ref", "{}",
                                   QDateTime::fromSecsSinceEpoch(1'800'000'000)};

// Receipt bytes with every byte value, raster-like, so nothing on the way may touch them.
QByteArray receiptBytes() {
    QByteArray bytes("\x1B@\x1B\x61\x01Venquil\n", 13);
    for (int round = 0; round < 16; ++round)
        for (int value = 0; value < 256; ++value)
            bytes.append(char(value));
    bytes.append("\n\x1D\x56\x00", 4);
    return bytes;
}

struct Sent {
    QString error;
    qint64 ms = 0;
    int ticks = 0;
};

QCoro::Task<QString> errorOf(QCoro::Task<void> task) {
    auto settling = asOutcome<std::exception>(std::move(task));
    const TaskOutcome<void> settled = co_await settling;
    co_return settled ? QString() : settled.errorMessage();
}

// The send through the adapter, watched by a 20 ms timer of the loop (a live loop ticks all along).
Sent sendWatched(PrintAdapter& adapter, const QByteArray& bytes, const QString& printer) {
    Sent sent;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&sent] { ++sent.ticks; });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    sent.error = QCoro::waitFor(
        errorOf(adapter.send(kDocument, PrintRenderPayload{bytes, QString::fromLatin1(kEscPosContentType)},
                             spoolerTarget(printer))));
    sent.ms = clock.elapsed();
    return sent;
}

// One raw job straight through the spooler on a thread of its own (as a lane would), with its outcome.
struct Direct {
    platform::RawSpoolerJob job;
    QString error;
};
Direct sendDirect(platform::RawPrinterSpooler& spooler, const QByteArray& bytes, const QString& printer) {
    Direct direct;
    auto lanes = std::make_shared<PrintTransportLanes>();
    direct.error = QCoro::waitFor(errorOf(lanes->run(
        "direct", 30s,
        [&spooler, &direct, bytes, printer] { direct.job = spooler.sendRawBytes(bytes, printer); },
        "timeout")));
    return direct;
}

class CupsSpoolerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString failure = daemon.start();
        // Loud, never a skip: a machine where the daemon cannot run fails here.
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        qputenv("CUPS_SERVER", daemon.socket().toLocal8Bit());
        ASSERT_EQ(daemon.tool("lpadmin", {"-p", "Bon", "-v",
                                          QStringLiteral("socket://127.0.0.1:%1").arg(printer.port()), "-E"}),
                  "")
            << daemon.log().toStdString();
    }
    void TearDown() override { daemon.stop(); }

    // Every job on a fresh lane set, so each test's threads read this test's CUPS_SERVER.
    std::shared_ptr<PrintTransportLanes> lanes = std::make_shared<PrintTransportLanes>();
    std::shared_ptr<platform::RawPrinterSpooler> spooler = platform::createRawPrinterSpooler(3s);
    SocketPrinter printer;
    CupsDaemon daemon;
};

// Renders the payload's text as it stands.
class TextRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override { return documentType == "receipt"; }
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport) const override {
        return {document.payloadJson.toUtf8(), QString::fromLatin1(kEscPosContentType)};
    }
};

// The print pipeline as a register runs it, over the spooler route to the queue "Bon" with its bound.
struct Pipeline {
    venquil::testing::TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("doc")};
    PrintOrchestrator orchestrator;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'800'000'000);

    Pipeline(std::shared_ptr<platform::RawPrinterSpooler> spooler, std::shared_ptr<PrintTransportLanes> lanes,
             std::chrono::milliseconds limit)
        : orchestrator(
              db.database(), {std::make_shared<TextRenderer>()},
              {std::make_shared<WindowsSpoolerPrintAdapter>(std::move(spooler), std::move(lanes), limit)}) {
        db.run([at = at](AppDatabase& d) {
            PrintTargetRepository(d).upsert({"bon-cups", "receipt", "", 0, QStringLiteral("Bon"), at});
        });
    }

    // A receipt of `text` printed: its status and the journal's last error.
    std::pair<QString, QString> print(const QString& text) {
        const QString id = db.run([&](AppDatabase& d) {
            return enqueuePrintDocument(d, ids, {QStringLiteral("receipt"), QStringLiteral("ref"), text, at});
        });
        const QString status = QCoro::waitFor(orchestrator.handlePrintDocument(id, false)).status;
        const auto row =
            db.run([id](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(id); });
        return std::make_pair(status, row ? row->lastError.value_or(QString()) : QStringLiteral("geen rij"));
    }
};

} // namespace

// The pipeline as a register runs it: a held job counts as printed and the journal says the queue holds it;
// a hung daemon ends the print failed in the journal, for the retry.
TEST_F(CupsSpoolerTest, ThePipelineJournalsAHeldJobAndAHungDaemon) {
    Pipeline pipeline(spooler, lanes, 2s);
    const auto print = [&](const QString& text) { return pipeline.print(text); };

    ASSERT_EQ(daemon.tool("cupsdisable", {"Bon"}), "");
    const auto held = print(QStringLiteral("BON 1\n"));
    EXPECT_EQ(held.first, "printed");
    EXPECT_EQ(held.second,
              "print.queued_in_spooler: De bon staat in de wachtrij van de printer \"Bon\" en wordt "
              "afgedrukt zodra die wachtrij weer loopt.");
    ASSERT_EQ(daemon.tool("cupsenable", {"Bon"}), "");
    ASSERT_TRUE(spinUntil([&] { return !printer.jobs.empty(); })) << daemon.log().toStdString();
    EXPECT_EQ(printer.jobs, std::vector<QByteArray>{"BON 1\n"});

    ASSERT_EQ(::kill(pid_t(daemon.pid()), SIGSTOP), 0);
    const auto hung = print(QStringLiteral("BON 2\n"));
    ::kill(pid_t(daemon.pid()), SIGCONT);
    EXPECT_EQ(hung.first, "failed");
    EXPECT_EQ(hung.second, "print.spooler_timeout: De printerwachtrij van \"Bon\" reageert niet binnen 2 s.");
}

// The program closed while the frozen daemon holds the receipt, long before the spooler's 15 s: the journal
// says the close ended it, not that the queue failed to answer within 15 s.
TEST_F(CupsSpoolerTest, AHungDaemonCutByTheCloseJournalsTheClose) {
    Pipeline pipeline(spooler, lanes, WindowsSpoolerPrintAdapter::kSpoolerLimit);
    ASSERT_EQ(::kill(pid_t(daemon.pid()), SIGSTOP), 0);
    // What the register's close does once its grace has passed.
    QTimer::singleShot(500, [lanes = lanes] { lanes->cutWaits(); });
    QElapsedTimer clock;
    clock.start();
    const auto cut = pipeline.print(QStringLiteral("BON 1\n"));
    const qint64 ms = clock.elapsed();
    ::kill(pid_t(daemon.pid()), SIGCONT);
    EXPECT_EQ(cut.first, "failed");
    EXPECT_EQ(cut.second,
              "print.closed_while_waiting: Het programma werd gesloten terwijl de printer nog niet "
              "had geantwoord.");
    EXPECT_LT(ms, 10000);
}

TEST_F(CupsSpoolerTest, PrintsTheBytesUnchangedAndListsTheQueue) {
    WindowsSpoolerPrintAdapter adapter(spooler, lanes, 20s);
    const QByteArray bytes = receiptBytes();
    EXPECT_EQ(sendWatched(adapter, bytes, "Bon").error, "");
    ASSERT_TRUE(spinUntil([&] { return !printer.jobs.empty(); })) << daemon.log().toStdString();
    EXPECT_EQ(printer.jobs, std::vector<QByteArray>{bytes});
    EXPECT_EQ(QCoro::waitFor(listSpoolerPrinters(spooler, lanes, 10s)), (SpoolerPrinterList{{"Bon"}, true}));
}

TEST_F(CupsSpoolerTest, APausedQueueHoldsTheJobAndAWithdrawnOneNeverPrints) {
    ASSERT_EQ(daemon.tool("cupsdisable", {"Bon"}), "");
    const QByteArray receipt = receiptBytes();
    const Direct held = sendDirect(*spooler, receipt, "Bon");
    EXPECT_EQ(held.error, "");
    EXPECT_TRUE(held.job.heldInQueue);
    // A drawer pulse that cannot go out now is taken back out of the queue.
    const Direct pulse = sendDirect(*spooler, QByteArray("\x1Bp\x00\x19\xFA", 5), "Bon");
    ASSERT_EQ(pulse.error, "");
    EXPECT_TRUE(pulse.job.heldInQueue);
    EXPECT_TRUE(spooler->withdrawJob("Bon", pulse.job.jobId));

    ASSERT_EQ(daemon.tool("cupsenable", {"Bon"}), "");
    ASSERT_TRUE(spinUntil([&] { return !printer.jobs.empty(); })) << daemon.log().toStdString();
    // Once the queue is empty, only the receipt went out.
    ASSERT_TRUE(spinUntil([&] { return daemon.toolOutput("lpstat", {"-o", "Bon"}).trimmed().isEmpty(); }));
    EXPECT_EQ(printer.jobs, std::vector<QByteArray>{receipt});
    // A queue that prints reports nothing held.
    const Direct printing = sendDirect(*spooler, receipt, "Bon");
    EXPECT_EQ(printing.error, "");
    EXPECT_FALSE(printing.job.heldInQueue);
}

TEST_F(CupsSpoolerTest, ARefusingOrDeletedQueueFailsWithTheSpoolersReason) {
    WindowsSpoolerPrintAdapter adapter(spooler, lanes, 20s);
    ASSERT_EQ(daemon.tool("cupsreject", {"Bon"}), "");
    const QString refused = sendWatched(adapter, receiptBytes(), "Bon").error;
    EXPECT_TRUE(
        refused.startsWith("print.spooler_refused: De printerwachtrij weigert de opdracht voor \"Bon\": "))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains("not accepting jobs")) << refused.toStdString();

    ASSERT_EQ(daemon.tool("lpadmin", {"-x", "Bon"}), "");
    const QString deleted = sendWatched(adapter, receiptBytes(), "Bon").error;
    EXPECT_TRUE(
        deleted.startsWith("print.spooler_open_failed: Kan printer \"Bon\" niet openen. Controleer of de "
                           "printer in het systeem geïnstalleerd is en online is"))
        << deleted.toStdString();
    EXPECT_TRUE(printer.jobs.empty());
    // A daemon without queues answers an empty list.
    EXPECT_EQ(QCoro::waitFor(listSpoolerPrinters(spooler, lanes, 10s)), (SpoolerPrinterList{{}, true}));
}

// A daemon that does not answer (frozen, or stopped) gives no printer list within the list's bound, which
// is not the empty list of a daemon without queues; once a frozen daemon goes on, it lists its queue again.
TEST_F(CupsSpoolerTest, ADaemonThatDoesNotAnswerGivesNoPrinterListWithinTheBound) {
    ASSERT_EQ(QCoro::waitFor(listSpoolerPrinters(spooler, lanes, 10s)), (SpoolerPrinterList{{"Bon"}, true}));
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "frozen" : "stopped");
        if (frozen)
            ASSERT_EQ(::kill(pid_t(daemon.pid()), SIGSTOP), 0);
        else
            daemon.stop();
        QElapsedTimer clock;
        clock.start();
        const SpoolerPrinterList listed = QCoro::waitFor(listSpoolerPrinters(spooler, lanes, 2s));
        const qint64 ms = clock.elapsed();
        if (frozen)
            ::kill(pid_t(daemon.pid()), SIGCONT);
        EXPECT_EQ(listed, SpoolerPrinterList{});
        EXPECT_LT(ms, 4000);
        if (frozen) {
            EXPECT_EQ(QCoro::waitFor(listSpoolerPrinters(spooler, lanes, 10s)),
                      (SpoolerPrinterList{{"Bon"}, true}));
        }
    }
}

TEST_F(CupsSpoolerTest, AStoppedDaemonFailsAtOnce) {
    WindowsSpoolerPrintAdapter adapter(spooler, lanes, 20s);
    daemon.stop();
    const Sent sent = sendWatched(adapter, receiptBytes(), "Bon");
    EXPECT_TRUE(
        sent.error.startsWith("print.spooler_unreachable: De printerwachtrij van het systeem (CUPS) is niet "
                              "bereikbaar voor printer \"Bon\""))
        << sent.error.toStdString();
    EXPECT_LT(sent.ms, 10000);
}

TEST_F(CupsSpoolerTest, AHungDaemonEndsThePrintFailedWithinItsBoundWhileTheLoopRuns) {
    WindowsSpoolerPrintAdapter adapter(spooler, lanes, 2s);
    ASSERT_EQ(::kill(pid_t(daemon.pid()), SIGSTOP), 0);
    const Sent sent = sendWatched(adapter, receiptBytes(), "Bon");
    ::kill(pid_t(daemon.pid()), SIGCONT);
    EXPECT_EQ(sent.error, "print.spooler_timeout: De printerwachtrij van \"Bon\" reageert niet binnen 2 s.");
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(sent.ms, 1800);
    EXPECT_LT(sent.ms, 8000);
    // 2 s of 20 ms ticks: a loop held by the spooler would tick at most once.
    EXPECT_GE(sent.ticks, 20);
    // The daemon back: the printer's next job goes through on a lane of its own.
    WindowsSpoolerPrintAdapter patient(spooler, lanes, 20s);
    EXPECT_EQ(sendWatched(patient, receiptBytes(), "Bon").error, "");
    // The hung call went on once the daemon did, after the print had already failed (and gone to its retry
    // or back-up printer): that late job is withdrawn, so once the queue is empty one receipt came out.
    ASSERT_TRUE(spinUntil([&] { return !printer.jobs.empty(); })) << daemon.log().toStdString();
    ASSERT_TRUE(spinUntil([&] { return daemon.toolOutput("lpstat", {"-o", "Bon"}).trimmed().isEmpty(); }));
    EXPECT_EQ(printer.jobs.size(), 1u);
}

} // namespace cups_spooler_test
