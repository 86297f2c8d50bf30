#include "runner/scene_graph_backend.h"

#include "core/diagnostics/pilot_diag.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QtGlobal>

#include <array>

namespace venquil::runner {

bool isSoftwareOpenGlRenderer(const QString& renderer) {
    static constexpr std::array<const char*, 3> kSoftware = {"llvmpipe", "softpipe", "swrast"};
    for (const char* name : kSoftware)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return renderer.contains(QLatin1String("software rasterizer"), Qt::CaseInsensitive);
}

namespace scene_graph_backend_detail {

// The system's OpenGL renderer name; empty when no OpenGL context can be made.
QString openGlRenderer() {
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

} // namespace scene_graph_backend_detail

void chooseSceneGraphBackend() {
#if defined(Q_OS_LINUX)
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return;
    const QString renderer = scene_graph_backend_detail::openGlRenderer();
    if (!isSoftwareOpenGlRenderer(renderer))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    vlog(QStringLiteral("[runner] OpenGL tekent in software (%1); Qt Quick tekent met zijn software-renderer")
             .arg(renderer));
#endif
}

} // namespace venquil::runner
