// Start-up of the register whose first start is complete and which holds the example data (offscreen
// window, prepared documents folder): warm, from the program entry to the shell phase's first frame inside
// this running process (application and database set up before the clock starts); and cold, the program
// itself as a fresh process, timed from outside from its launch to the shell phase. And the opening of that
// register database: the first job after constructing `AppDatabase`, against a bare sqlite3_open of the
// same file plus one query.

#include "app/app_qml_modules.h"
#include "app/boot/device_registration.h"
#include "app/entry/app_entry.h"
#include "app/entry/klantendisplay_channel.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "platform/secure_key_store.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUuid>

#include "raw_insert.h"
#include "support/bench_application.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace venquil;

namespace startup_bench {

// The example data and the registration both use these two ids, so the register that starts up
// belongs to the tenant and location that hold the data.
const QString kBenchTenant = QStringLiteral("tenant-1");
const QString kBenchLocation = QStringLiteral("loc-1");

// A documents folder and a data home (for the registration) that live for the whole bench run.
struct PreparedRegister {
    QTemporaryDir home;
    QString documents;

    // The order matters: the folder path comes first, then the environment variable, then the
    // example data and last the registration. The database object is local, so it is gone when the
    // constructor returns and the benchmarks open the file themselves.
    PreparedRegister() {
        // Without a valid folder the paths derived from it would be empty, so nothing is written
        // before this check.
        if (!home.isValid())
            throw std::runtime_error("no temporary folder");
        documents = home.filePath(QStringLiteral("documents"));
        // Database and registration both stay inside the temporary folder.
        qputenv("VENQUIL_DOCUMENTS_DIR", documents.toUtf8());

        AppDatabase database([this] { return documents; });
        // The job returns whether the command succeeded, and result() waits for it, so the check
        // below sees the finished outcome.
        const bool seeded = database
                                .run([](AppDatabase& db) {
                                    RuntimeTransactionRepository transactions(db);
                                    CommandIdempotencyRepository idempotency(db);
                                    RuntimeCommandHandler handler(transactions, idempotency);
                                    ProvisionDemoDataCommandExecutor executor(db);
                                    ProvisionDemoDataCommand command;
                                    command.metadata =
                                        CommandMetadata{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                        QStringLiteral("device-main"),
                                                        QDateTime::currentDateTimeUtc(),
                                                        {},
                                                        false};
                                    command.tenantId = kBenchTenant;
                                    command.locationId = kBenchLocation;
                                    return handler.run(command, executor, RunOptions{true, true}).isSuccess();
                                })
                                .result();
        if (!seeded)
            throw std::runtime_error("example data not provisioned");

        // A register with a documents folder of its own keeps its registration in that folder.
        platform::FileSecureKeyStore keys(QDir(documents).filePath(QStringLiteral(".venquil_secure_store")));
        SecureDeviceRegistrationStore registrations(keys);
        DeviceRegistration registration;
        registration.tenantId = kBenchTenant;
        registration.locationId = kBenchLocation;
        registration.deviceId = QStringLiteral("device-main");
        registration.kassanummer = 1;
        registration.companyName = QStringLiteral("Demo Café");
        registration.locationName = QStringLiteral("Hoofdvestiging");
        registration.onboardingCompleted = true;
        registrations.save(registration);
    }

    // The same file that AppDatabase opens, for the benchmark that goes to sqlite3 directly.
    QString databaseFile() const {
        return QDir(documents).filePath(QString::fromLatin1(AppDatabase::kFileName));
    }
};

// Makes sure the application object exists, registers the QML modules once and returns the
// application as a GUI one. Calling it repeatedly is fine.
QGuiApplication& guiApplication() {
    venquil::bench::ensureBenchApplication();
    // The comma expression runs the registration and then yields true; as the initializer of a
    // static it runs on the first call only.
    static const bool registered = (registerAppQmlModules(), true);
    (void)registered;
    // The cast gives null when the running instance is a plain QCoreApplication, which cannot show
    // a window.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        throw std::runtime_error("the start-up benchmark needs a GUI application");
    return *application;
}

// The application is set up before the register is prepared. The register is created on the first
// call and shared by all benchmarks here, so the example data is provisioned once.
PreparedRegister& preparedRegister() {
    guiApplication();
    static PreparedRegister& prepared = bench::keptToTheEnd(new PreparedRegister());
    return prepared;
}

// Reads the phase through the QML root's properties. Before the root is loaded, or when it has no
// bootstrap object, the result is an empty string, so a comparison with a phase name simply fails
// and the caller can keep polling.
QString bootPhase(QQuickView& view) {
    QObject* root = view.rootObject();
    QObject* bootstrap = root ? root->property("bootstrap").value<QObject*>() : nullptr;
    return bootstrap ? bootstrap->property("phase").toString() : QString();
}

void BM_StartupToShellFirstFrame(benchmark::State& state) {
    // Done before the loop, so provisioning is not timed and the documents folder is already in
    // the environment when the program entry runs.
    preparedRegister();
    QGuiApplication& application = guiApplication();
    double firstMs = -1;
    for (auto _ : state) {
        QElapsedTimer timer;
        // Started before the view is created, so building the window and its QML engine counts as
        // start-up.
        timer.start();
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1280, 720);
        // Declared before the instance that receives it, so on an early exit the instance is
        // destroyed first and the channel outlives it.
        KlantendisplayChannel channel;
        std::unique_ptr<app::AppInstance> instance = app::main(*view, {}, channel);
        if (!instance) {
            state.SkipWithError("the program entry did not start");
            break;
        }
        bool framed = false;
        // A frame counts only if the phase is already shell when the signal is handled; earlier
        // frames of the boot screens are ignored. With the view as context the handler runs in the
        // view's thread, and the connection ends with the view.
        QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&] {
            if (bootPhase(*view) == QLatin1String("shell"))
                framed = true;
        });
        view->show();
        // There is no running event loop here, so events are handled by hand in turns of up to 5
        // ms, with a limit of 60 s.
        while (!framed && timer.elapsed() < 60000) {
            application.processEvents(QEventLoop::AllEvents, 5);
            // The phase can change after the last frame was drawn. Asking for a redraw guarantees
            // that a frame follows for the handler to see, instead of waiting on an idle window.
            if (!framed && bootPhase(*view) == QLatin1String("shell"))
                view->update();
        }
        // Manual time is given in seconds: 850 ms is 850000000 ns and is passed as 0.85.
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (firstMs < 0)
            firstMs = static_cast<double>(timer.nsecsElapsed()) / 1e6; // the process's first start-up
        if (!framed) {
            state.SkipWithError("no shell phase within 60 s");
            break;
        }
        state.PauseTiming();
        // Taken down in steps: the QML tree goes while the instance still exists, then the
        // instance, then the view. Remaining events are handled here, so they do not run within
        // the next start-up's time.
        view->setSource(QUrl());
        instance.reset();
        view.reset();
        application.processEvents();
        state.ResumeTiming();
    }
    // Kept apart from the average, since the first start-up also pays for what later ones find
    // already loaded. It stays -1 if no iteration got as far as being timed.
    state.counters["first_ms"] = firstMs;
}
// A fixed count of ten, so the library does not repeat whole start-ups to find an iteration count
// of its own.
BENCHMARK(BM_StartupToShellFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The program binary of the same build, beside the benchmarks' folder.
QString programPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/runner/venquil"));
}

// The program's own lines on its error output that mark its first frame and the shell phase.
constexpr const char* kFirstFrameLine = "[runner] hoofdvenster getoond";
// Both texts are matched literally as part of a line. If the program's wording changes, the cold
// start waits out its limit and reports an error.
constexpr const char* kShellLine = "[boot] kassa gestart voor locatie";

// A fresh process per run: the program binary with the prepared documents folder, offscreen, timed from
// its launch until it reports the shell phase and its first frame (both lines seen), then ended.
void BM_ColdStartProcess(benchmark::State& state) {
    PreparedRegister& prepared = preparedRegister();
    // A missing binary skips this benchmark only; the others can still run.
    if (!QFileInfo(programPath()).isExecutable()) {
        state.SkipWithError("the program binary is not built beside the benchmarks");
        return;
    }
    // The child gets the surrounding environment plus the prepared folder, and the offscreen
    // platform so that it needs no display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VENQUIL_DOCUMENTS_DIR"), prepared.documents);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    double firstFrameTotal = 0;
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(environment);
        // Keeps standard output apart, so its text cannot mix into the error lines that are
        // searched.
        program.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer timer;
        // Started before the launch, so creating the process and loading its libraries are part of
        // the cold start.
        timer.start();
        program.start(programPath(), {QStringLiteral("--windowed"), QStringLiteral("--meerdere-toestaan")});
        if (!program.waitForStarted(10000)) {
            state.SkipWithError("the program did not start");
            break;
        }
        qint64 firstFrameNs = -1;
        qint64 shellNs = -1;
        QByteArray pending;
        // Stops when both lines are seen, after 60 s, or when the program has ended by itself. The
        // read below waits at most 20 ms, so these conditions are looked at regularly.
        while ((firstFrameNs < 0 || shellNs < 0) && timer.elapsed() < 60000 &&
               program.state() == QProcess::Running) {
            program.waitForReadyRead(20);
            pending += program.readAllStandardError();
            qsizetype end = 0;
            // Takes out complete lines only. A read may stop halfway, say after "[boot] kassa ge";
            // that part stays in the buffer until the rest arrives, so a marker split over two
            // reads is still found.
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (firstFrameNs < 0 && line.contains(kFirstFrameLine))
                    firstFrameNs = timer.nsecsElapsed();
                if (shellNs < 0 && line.contains(kShellLine))
                    shellNs = timer.nsecsElapsed();
            }
        }
        // The two lines may come in either order, and the program is ready at the later one: a
        // frame at 900 ms and the shell at 1200 ms give 1200 ms.
        const qint64 readyNs = std::max(firstFrameNs, shellNs);
        state.SetIterationTime(static_cast<double>(readyNs) / 1e9);
        // Ending the program falls outside the recorded time. It is asked to stop first and killed
        // after 10 s, so that it does not still hold the shared documents folder when the next run
        // starts.
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        // Checked only after the program has been stopped, so giving up here leaves no process
        // behind.
        if (firstFrameNs < 0 || shellNs < 0) {
            state.SkipWithError("no first frame and shell phase within 60 s");
            break;
        }
        firstFrameTotal += static_cast<double>(firstFrameNs) / 1e6;
    }
    // The average time to the first frame in milliseconds, next to the main time that also waits
    // for the shell; the condition avoids dividing by zero.
    if (state.iterations() > 0)
        state.counters["first_frame_ms"] = firstFrameTotal / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ColdStartProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The job is empty, so the time is that of getting a new database object ready for its first job.
// The object lives inside the loop, so its destruction is measured too.
void BM_OpenExampleRegisterDatabase(benchmark::State& state) {
    PreparedRegister& prepared = preparedRegister();
    for (auto _ : state) {
        AppDatabase database([&] { return prepared.documents; });
        database.run([](AppDatabase&) {}).waitForFinished();
    }
}
BENCHMARK(BM_OpenExampleRegisterDatabase)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor for the benchmark above: the path is worked out before the loop, and each iteration
// opens, queries and closes the file.
void BM_OpenExampleRegisterDatabaseBare(benchmark::State& state) {
    const QByteArray path = preparedRegister().databaseFile().toUtf8();
    venquil::bench::runOrSkip(state, [&] {
        for (auto _ : state) {
            sqlite3* db = venquil::bench::openChecked(path.toStdString());
            std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
            // sqlite3_open does not read the file yet; the first query makes SQLite load the
            // schema. COUNT(*) gives one row even for an empty table, so one step is enough.
            // Declared after the closer, the statement is destroyed before the connection is
            // closed.
            venquil::bench::RawStatement count(db, "SELECT COUNT(*) FROM products;");
            venquil::bench::check(db, sqlite3_step(count.handle()), "count products");
            benchmark::DoNotOptimize(sqlite3_column_int64(count.handle(), 0));
        }
    });
}
BENCHMARK(BM_OpenExampleRegisterDatabaseBare)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace startup_bench
