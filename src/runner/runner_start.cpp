#include "runner/runner_start.h"

#include "app/app_qml_modules.h"
#include "core/diagnostics/data_folder_log.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/environment/venquil_environment.h"
#include "core/update/update_package.h"
#include "platform/documents_folder.h"
#include "platform/platform_window.h"
#include "platform/program_restart.h"
#include "platform/single_instance_lock.h"
#include "runner/instance_check.h"
#include "runner/klantendisplay_window.h"
#include "runner/main_window.h"
#include "runner/runner_options.h"
#include "runner/scene_graph_backend.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>

#include <memory>

namespace venquil::runner {

namespace runner_start_detail {

void sleepOnThisThread(int milliseconds) {
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void showOtherInstanceWarning(const QString& otherInstance) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Venquil"), otherInstanceWarningText(otherInstance),
                    QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

} // namespace runner_start_detail

int runVenquil(int argc, char** argv) {
    // Read before Qt sees them: Qt takes its own options out of argv, the application gets them all.
    QStringList arguments = readCommandLineArguments(argc, argv);
    // Started by chooseSceneGraphBackend to name the OpenGL renderer: that only, then the end.
    if (isOpenGlRendererProbe(arguments))
        runOpenGlRendererProbe(argc, argv);

    platform::attachParentConsole();
    platform::ComApartment comApartment;

    const RunnerOptions options = parseRunnerOptions(arguments);

    QApplication application(argc, argv);
    // On X11 another program may destroy the window at any moment (`xdotool windowclose`). A frame that Qt
    // Quick's render thread is drawing then meets a drawable that is gone before the program hears of it, and
    // the program crashes at its end (the heap is found damaged when the scene graph is released, however
    // orderly). The render loop on the GUI thread draws between the X events: it finishes its frame first and
    // sees the window go before it draws the next. A render loop named in QSG_RENDER_LOOP still wins.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    chooseSceneGraphBackend();
    QCoreApplication::setApplicationVersion(VenquilEnvironment::appVersion());
    // Started by the update installer from the staged new version: swap it into place, start it, end.
    if (const std::optional<int> updated = runUpdaterModeIfAsked(arguments))
        return *updated;
    // The main window's closing ends the program, not the last window's.
    QApplication::setQuitOnLastWindowClosed(false);
    registerAppQmlModules();

    // The lock lies beside the register database (VENQUIL_DOCUMENTS_DIR overrides the documents folder).
    const QString documentsFolder = platform::applicationDocumentsFolder();
    if (!documentsFolder.isEmpty()) {
        QDir().mkpath(documentsFolder);
    }
    platform::SingleInstanceLock instanceLock(instanceLockFilePath(documentsFolder));
    const qint64 ownProcessId = QCoreApplication::applicationPid();
    const QString ownPath = QCoreApplication::applicationFilePath();
    if (!options.allowMultiple) {
        if (options.waitForProcessId && *options.waitForProcessId != ownProcessId) {
            const qint64 previous = *options.waitForProcessId;
            if (!waitForProcessToEnd([previous] { return platform::processIsRunning(previous); },
                                     runner_start_detail::sleepOnThisThread)) {
                vlog(QStringLiteral("[runner] vorige instantie (pid %1) draait nog").arg(previous));
            }
        }
        const InstanceCheckResult check = waitForNoOtherInstance(
            [&] { return takeInstanceLockOrDescribeHolder(instanceLock, ownProcessId, ownPath); },
            runner_start_detail::sleepOnThisThread);
        if (!check.passed) {
            runner_start_detail::showOtherInstanceWarning(check.otherInstance);
            return 0;
        }
    } else {
        // Not waiting, but a copy started later without the option still sees this one when it can.
        instanceLock.tryAcquire(ownProcessId, ownPath);
    }

    // The log for support lies beside the register database, written by the copy that runs on it.
    if (!documentsFolder.isEmpty() && !openDataFolderLog(documentsFolder))
        vlog(QStringLiteral("[runner] logbestand in %1 niet te openen").arg(documentsFolder));
    vlog(QStringLiteral("[runner] gestart, versie %1").arg(VenquilEnvironment::appVersion()));

    MainWindow mainWindow(arguments);
    QObject::connect(&mainWindow, &RunnerWindow::revealed,
                     [] { vlog(QStringLiteral("[runner] hoofdvenster getoond")); });
    if (!mainWindow.open(QStringLiteral("Venquil"), QPoint(10, 10), options.windowSize, options.windowed)) {
        return 1;
    }
    mainWindow.setQuitWhenClosed(true);

    std::unique_ptr<KlantendisplayWindow> displayWindow;
    const std::optional<QPoint> displayOrigin = findDisplayMonitorOrigin(currentScreens());
    if (displayOrigin && !options.windowed) {
        displayWindow = std::make_unique<KlantendisplayWindow>(std::move(arguments));
        QObject::connect(displayWindow.get(), &RunnerWindow::revealed,
                         [] { vlog(QStringLiteral("[runner] klantendisplay getoond")); });
        if (displayWindow->open(QStringLiteral("Venquil klantendisplay"), *displayOrigin, options.windowSize,
                                false)) {
            displayWindow->setQuitWhenClosed(false);
            KlantendisplayWindow* display = displayWindow.get();
            mainWindow.setDisplayForwarder(
                [display](const QString& text) { display->forwardToDisplay(text); });
        } else {
            displayWindow.reset();
        }
    }

    QApplication::exec();

    mainWindow.setDisplayForwarder({});
    displayWindow.reset();
    return 0;
}

} // namespace venquil::runner
