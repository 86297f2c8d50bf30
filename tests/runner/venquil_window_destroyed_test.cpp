// The built program on a real X server (Xvfb, with OpenGL through Mesa as on a register without a graphics
// card): another program destroys its main window (`xdotool windowclose`, an XDestroyWindow) while the side
// drawer slides in, twenty times; each time the program ends by itself with exit code 0, never by a crash.
// The program runs on two cores, as on a small register, where a frame in flight meets the destroy most
// often.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sched.h>

namespace venquil_window_destroyed_test {

namespace {

constexpr int kCloses = 20;
constexpr const char* kShownLine = "[runner] hoofdvenster getoond";
constexpr const char* kStartedLine = "[boot] kassa gestart";
constexpr const char* kGoneLine = "[runner] venster verdwenen; het programma stopt";

// Window coordinates at the program's windowed size (1280x720): the demonstration register's button on the
// first-start form, the first user's tile on the sign-in screen, and the menu button that opens the drawer.
constexpr int kDemoButton[] = {640, 563};
constexpr int kFirstUserTile[] = {121, 287};
constexpr int kMenuButton[] = {30, 33};

// A virtual X server on a display number of its own choosing; it ends with the object.
class VirtualDisplay {
public:
    VirtualDisplay() {
        _server.setProgram(QStringLiteral("Xvfb"));
        // -displayfd 1: the server picks a free display and writes its number to standard output when ready.
        _server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        _server.start();
        if (!_server.waitForStarted(10000))
            return;
        QElapsedTimer timer;
        timer.start();
        while (!_output.contains('\n') && timer.elapsed() < 20000 && _server.state() == QProcess::Running) {
            _server.waitForReadyRead(200);
            _output += _server.readAllStandardOutput();
        }
        const QByteArray number = _output.trimmed();
        if (!number.isEmpty())
            _display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~VirtualDisplay() {
        _server.terminate();
        if (!_server.waitForFinished(5000)) {
            _server.kill();
            _server.waitForFinished();
        }
    }
    // Empty when the server did not start.
    const QString& display() const { return _display; }
    QString failure() {
        return QString::fromLocal8Bit(_server.readAllStandardError()) + _server.errorString();
    }

private:
    QProcess _server;
    QByteArray _output;
    QString _display;
};

// Runs xdotool on the display; its standard output, trimmed.
QByteArray xdotool(const QString& display, const QStringList& arguments, bool* ok = nullptr) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool finished = tool.waitForFinished(10000);
    if (ok)
        *ok = finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return tool.readAllStandardOutput().trimmed();
}

// One copy of the program in a window on the display, its data in `home`, on the first two cores this test
// may use (all of them where it has fewer). `ownRendererChoice`: the program picks its renderer itself.
class WindowedVenquil {
public:
    WindowedVenquil(const QString& home, const QString& display, bool ownRendererChoice = false)
        : _display(display) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        // Qt Quick's own renderer over OpenGL, not the software one the offscreen tests use (nor the one the
        // program picks where OpenGL draws in software).
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
        if (ownRendererChoice)
            environment.remove(QStringLiteral("QSG_RHI_BACKEND"));
        else
            environment.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
        environment.remove(QStringLiteral("QSG_RENDER_LOOP"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("VENQUIL_DOCUMENTS_DIR"), home + QStringLiteral("/documents"));
        // Under the sanitizers: the system's OpenGL and D-Bus libraries, loaded and unloaded by the xcb
        // platform, leave blocks at the end that no frame of ours holds; this test is about the end itself.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0")
                                               : sanitizer + QStringLiteral(":detect_leaks=0"));
        _process.setProcessEnvironment(environment);
        _process.setProgram(QStringLiteral(VENQUIL_RUNNER_EXECUTABLE));
        _process.setArguments({QStringLiteral("--windowed")});
        _process.setChildProcessModifier([] {
            cpu_set_t allowed;
            CPU_ZERO(&allowed);
            if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
                return;
            cpu_set_t two;
            CPU_ZERO(&two);
            int taken = 0;
            for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &two);
                    ++taken;
                }
            }
            sched_setaffinity(0, sizeof two, &two);
        });
        _process.start();
    }
    ~WindowedVenquil() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished();
        }
    }

    bool started() { return _process.waitForStarted(10000); }
    qint64 pid() const { return _process.processId(); }

    // Waits until the program wrote `line` to standard error, or ended, or `ms` passed.
    bool waitForLine(const char* line, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (!_stderr.contains(line)) {
            if (_process.state() == QProcess::NotRunning || timer.elapsed() > ms)
                return false;
            _process.waitForReadyRead(50);
            _stderr += _process.readAllStandardError();
        }
        return true;
    }

    // The program's main window (found by its process and title); empty when there is none.
    QString window() {
        const QByteArray found =
            xdotool(_display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(_process.processId()),
                               QStringLiteral("--name"), QStringLiteral("^Venquil$")});
        return QString::fromLatin1(found.split('\n').value(0));
    }

    void click(const QString& window, const int (&at)[2]) {
        xdotool(_display,
                {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at[0]),
                 QString::number(at[1]), QStringLiteral("click"), QStringLiteral("1")});
    }

    // Waits up to `ms` for the program to end; true when it ended by itself with exit code 0.
    bool endedCleanly(int ms) {
        if (!_process.waitForFinished(ms))
            return false;
        return _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0;
    }
    QString describeEnd() const {
        return _process.exitStatus() == QProcess::CrashExit
                   ? QStringLiteral("crashed")
                   : QStringLiteral("ended with exit code %1").arg(_process.exitCode());
    }
    QByteArray output() {
        _stderr += _process.readAllStandardError();
        return _stderr;
    }

private:
    QString _display;
    QProcess _process;
    QByteArray _stderr;
};

// Makes the folder a demonstration register through its first-start form, then closes it.
void setUpDemonstrationRegister(const QString& home, const QString& display) {
    WindowedVenquil venquil(home, display);
    ASSERT_TRUE(venquil.started());
    ASSERT_TRUE(venquil.waitForLine(kShownLine, 60000)) << venquil.output().constData();
    const QString window = venquil.window();
    ASSERT_FALSE(window.isEmpty()) << "no window of the program on " << display.toStdString();
    QThread::msleep(300);
    venquil.click(window, kDemoButton);
    ASSERT_TRUE(venquil.waitForLine(kStartedLine, 60000)) << venquil.output().constData();
    // Closed on a still screen, once the sales screen has come up.
    QThread::msleep(1500);
    xdotool(display, {QStringLiteral("windowclose"), window});
    ASSERT_TRUE(venquil.endedCleanly(30000)) << venquil.describeEnd().toStdString() << "\n"
                                             << venquil.output().constData();
}

// The names of the process's threads.
QStringList threadNames(qint64 pid) {
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}

} // namespace

// OpenGL by Mesa in software, as on a register without a graphics card: the program names the renderer and
// draws with Qt Quick's software renderer, and its probe leaves none of the driver's threads behind.
TEST(VenquilRendererProbe, FindsOpenGlInSoftwareAndKeepsNoneOfItsThreads) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) << "Xvfb is not installed";
    VirtualDisplay xserver;
    ASSERT_FALSE(xserver.display().isEmpty()) << "Xvfb did not start: " << xserver.failure().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    WindowedVenquil venquil(home.path(), xserver.display(), true);
    ASSERT_TRUE(venquil.started());
    ASSERT_TRUE(venquil.waitForLine(kShownLine, 60000)) << venquil.output().constData();
    EXPECT_TRUE(venquil.output().contains("[runner] OpenGL tekent in software (llvmpipe"))
        << venquil.output().constData();
    const QStringList threads = threadNames(venquil.pid());
    ASSERT_FALSE(threads.isEmpty());
    for (const QString& name : threads) {
        EXPECT_FALSE(name.startsWith(QLatin1String("llvmpipe"))) << threads.join(' ').toStdString();
        EXPECT_FALSE(name.startsWith(QLatin1String("disk$"))) << threads.join(' ').toStdString();
    }
}

TEST(VenquilWindowDestroyedTest, TheProgramEndsCleanlyWhenItsWindowIsDestroyedWhileTheDrawerSlides) {
    // Needed as such: a test run that lacks them fails instead of passing without having tried.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) << "Xvfb is not installed";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is not installed";
    VirtualDisplay xserver;
    ASSERT_FALSE(xserver.display().isEmpty()) << "Xvfb did not start: " << xserver.failure().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner));
    ASSERT_NO_FATAL_FAILURE(setUpDemonstrationRegister(home.path(), xserver.display()));

    for (int close = 0; close < kCloses; ++close) {
        SCOPED_TRACE(close);
        WindowedVenquil venquil(home.path(), xserver.display());
        ASSERT_TRUE(venquil.started());
        ASSERT_TRUE(venquil.waitForLine(kStartedLine, 60000)) << venquil.output().constData();
        ASSERT_TRUE(venquil.waitForLine(kShownLine, 60000)) << venquil.output().constData();
        const QString window = venquil.window();
        ASSERT_FALSE(window.isEmpty());
        QThread::msleep(300);
        venquil.click(window, kFirstUserTile);
        QThread::msleep(700);
        venquil.click(window, kMenuButton);
        // The drawer slides in for about a fifth of a second: the destroy lands 0 to 50 ms into it.
        QThread::msleep(static_cast<unsigned long>((close % 6) * 10));
        bool destroyed = false;
        xdotool(xserver.display(), {QStringLiteral("windowclose"), window}, &destroyed);
        ASSERT_TRUE(destroyed);
        EXPECT_TRUE(venquil.endedCleanly(30000)) << venquil.describeEnd().toStdString() << "\n"
                                                 << venquil.output().constData();
        EXPECT_TRUE(venquil.output().contains(kGoneLine)) << venquil.output().constData();
    }
    // The lock was released each time, so the next copy started; and it is free now.
    WindowedVenquil last(home.path(), xserver.display());
    ASSERT_TRUE(last.started());
    EXPECT_TRUE(last.waitForLine(kShownLine, 60000)) << last.output().constData();
}

} // namespace venquil_window_destroyed_test
