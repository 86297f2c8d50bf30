// The built program, started as a child process offscreen on a temporary documents folder: it opens its
// main window with the real application entry, and a second copy on the same register data waits until the
// first one is gone, also when that one is killed outright.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace venquil_program_test {

namespace {

constexpr const char* kShownLine = "[runner] hoofdvenster getoond";
constexpr const char* kDisplayShownLine = "[runner] klantendisplay getoond";

// One running copy of the program; its standard error is collected as it comes.
class RunningVenquil {
public:
    // `platform`: the Qt platform plugin with its options (e.g. a screen configuration).
    RunningVenquil(const QString& home, const QStringList& arguments,
                   const QString& platform = QStringLiteral("offscreen")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        // Everything the program keeps (database, registration, lock) stays inside the test's folder.
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("VENQUIL_DOCUMENTS_DIR"), home + QStringLiteral("/documents"));
        _process.setProcessEnvironment(environment);
        _process.setProgram(QStringLiteral(VENQUIL_RUNNER_EXECUTABLE));
        _process.setArguments(arguments);
        _process.start();
    }
    ~RunningVenquil() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished();
        }
    }

    bool started() { return _process.waitForStarted(10000); }
    qint64 pid() const { return _process.processId(); }
    bool running() const { return _process.state() == QProcess::Running; }
    void kill() {
        _process.kill(); // SIGKILL: no clean-up of any kind
        _process.waitForFinished();
    }

    // Waits until the program wrote `line` to standard error, or ended, or `ms` passed.
    bool waitForLine(const char* line, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (!_stderr.contains(line)) {
            if (_process.state() == QProcess::NotRunning || timer.elapsed() > ms) {
                return false;
            }
            _process.waitForReadyRead(100);
            _stderr += _process.readAllStandardError();
        }
        return true;
    }
    QByteArray output() {
        _stderr += _process.readAllStandardError();
        return _stderr;
    }

private:
    QProcess _process;
    QByteArray _stderr;
};

// An offscreen desktop of two monitors side by side, the first one primary.
QString twoMonitorPlatform(const QTemporaryDir& home) {
    const QString path = home.filePath(QStringLiteral("two-monitors.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(R"({"screens": [
        {"name": "kassa", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96},
        {"name": "klant", "x": 1280, "y": 0, "width": 1024, "height": 600, "logicalDpi": 96}]})");
    return QStringLiteral("offscreen:configfile=") + path;
}

} // namespace

TEST(VenquilProgram, OpensItsWindowAndASecondCopyWaitsUntilTheFirstIsKilled) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    RunningVenquil first(home.path(), {QStringLiteral("--windowed")});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForLine(kShownLine, 60000)) << first.output().constData();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("documents/venquil_runtime.lock"))));

    RunningVenquil second(home.path(), {QStringLiteral("--windowed")});
    ASSERT_TRUE(second.started());
    // While the first runs, the second keeps checking and opens nothing.
    EXPECT_FALSE(second.waitForLine(kShownLine, 1500)) << second.output().constData();
    EXPECT_TRUE(second.running());

    first.kill();
    EXPECT_TRUE(second.waitForLine(kShownLine, 60000)) << second.output().constData();
}

TEST(VenquilProgram, AllowMultipleRunsBesideARunningCopy) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    RunningVenquil first(home.path(), {QStringLiteral("--windowed")});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForLine(kShownLine, 60000)) << first.output().constData();

    RunningVenquil second(home.path(), {QStringLiteral("--windowed"), QStringLiteral("--meerdere-toestaan")});
    ASSERT_TRUE(second.started());
    EXPECT_TRUE(second.waitForLine(kShownLine, 60000)) << second.output().constData();
    EXPECT_TRUE(first.running());
}

TEST(VenquilProgram, ASecondMonitorGetsTheCustomerDisplayUnlessWindowed) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString platform = twoMonitorPlatform(home);
    ASSERT_FALSE(platform.isEmpty());

    {
        RunningVenquil windowed(home.path(), {QStringLiteral("--windowed")}, platform);
        ASSERT_TRUE(windowed.started());
        ASSERT_TRUE(windowed.waitForLine(kShownLine, 60000)) << windowed.output().constData();
        EXPECT_FALSE(windowed.waitForLine(kDisplayShownLine, 1000));
        windowed.kill();
    }
    RunningVenquil fullMonitor(home.path(), {}, platform);
    ASSERT_TRUE(fullMonitor.started());
    EXPECT_TRUE(fullMonitor.waitForLine(kShownLine, 60000)) << fullMonitor.output().constData();
    EXPECT_TRUE(fullMonitor.waitForLine(kDisplayShownLine, 60000)) << fullMonitor.output().constData();
}

} // namespace venquil_program_test
