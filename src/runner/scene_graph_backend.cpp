/*
 * Decides on Linux whether Qt Quick should draw with its own software renderer, by asking a
 * short-lived child run of the same program for the machine's OpenGL renderer. The child makes a
 * context, prints one line and ends; the parent matches that line against known software
 * rasterisers. Both halves depend on the probe argument, the first line of standard output and
 * exit code 0, so they must change together. A probe that fails gives an empty name, which matches
 * nothing and leaves Qt's choice alone.
 */
#include "runner/scene_graph_backend.h"

#include "core/diagnostics/pilot_diag.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QtGlobal>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace venquil::runner {

bool isSoftwareOpenGlRenderer(const QString& renderer) {
    static constexpr std::array<const char*, 3> kSoftware = {"llvmpipe", "softpipe", "swrast"};
    for (const char* name : kSoftware)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    // Mesa's swrast can report itself in these words, which contain none of the three short names.
    return renderer.contains(QLatin1String("software rasterizer"), Qt::CaseInsensitive);
}

bool isOpenGlRendererProbe(const QStringList& arguments) {
    return arguments.contains(QLatin1String(kOpenGlRendererProbeArgument));
}

namespace scene_graph_backend_detail {

// How long the probe may take (it starts the program's libraries and the driver); past it Qt keeps its
// choice.
constexpr int kProbeLimitMs = 10000;

// This process's OpenGL renderer name; empty when no OpenGL context can be made.
QString openGlRendererHere() {
    // Needs a living QGuiApplication, which runOpenGlRendererProbe makes first.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    // The text belongs to the context, so it is copied before doneCurrent.
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

// The renderer name the probe (this program again, on this platform) reports; empty when it reports none or
// does not end in time.
QString openGlRendererOfAProbe() {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform chosen on the parent's command line would not reach the child otherwise.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kOpenGlRendererProbeArgument)});
    // False on a timeout and also when the program could not be started.
    if (!probe.waitForFinished(kProbeLimitMs)) {
        probe.kill();
        probe.waitForFinished();
        return {};
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return {};
    return QString::fromUtf8(probe.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace scene_graph_backend_detail

void runOpenGlRendererProbe(int argc, char** argv) {
    const QGuiApplication application(argc, argv);
    const QByteArray line = scene_graph_backend_detail::openGlRendererHere().toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    // _Exit does not flush stdio, so without this the line could be lost.
    std::fflush(stdout);
    std::_Exit(0);
}

void chooseSceneGraphBackend() {
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return;
    const QString renderer = scene_graph_backend_detail::openGlRendererOfAProbe();
    if (!isSoftwareOpenGlRenderer(renderer))
        return;
    // Works only before the first Qt Quick window sets up its scene graph.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    vlog(QStringLiteral("[runner] OpenGL tekent in software (%1); Qt Quick tekent met zijn software-renderer")
             .arg(renderer));
#endif
}

} // namespace venquil::runner
