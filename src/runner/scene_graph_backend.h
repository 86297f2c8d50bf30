#pragma once

#include <QString>
#include <QStringList>

namespace venquil::runner {

// Whether an OpenGL renderer name (GL_RENDERER) is a rasteriser in software, on a machine without a GPU:
// Mesa's llvmpipe, softpipe and swrast.
bool isSoftwareOpenGlRenderer(const QString& renderer);

// Where the system's OpenGL draws in software, Qt Quick draws with its own software renderer: it paints only
// the parts of the window that changed (a card's timer), where OpenGL in software draws the whole window for
// every frame. A backend named in QT_QUICK_BACKEND or QSG_RHI_BACKEND wins. Called once, after the
// application and before the first window; the renderer chosen, or none, is logged. Elsewhere than on Linux
// Qt keeps its own choice.
//
// The renderer's name is asked of a short-lived copy of the program (the probe argument below): an OpenGL
// context made here would leave its driver's threads (Mesa's llvmpipe workers, its disk cache) in the
// register for its whole life, though nothing draws with OpenGL.
void chooseSceneGraphBackend();

// The argument that makes the program the renderer probe.
inline constexpr char kOpenGlRendererProbeArgument[] = "--opengl-renderer-probe";

// Whether the program was started as the renderer probe.
bool isOpenGlRendererProbe(const QStringList& arguments);

// The probe itself: makes an OpenGL context on the platform given to it, writes the renderer's name (a line,
// empty when no context can be made) to standard output and ends the process at once, without the exit
// handlers (the driver's threads and blocks go with the process).
[[noreturn]] void runOpenGlRendererProbe(int argc, char** argv);

} // namespace venquil::runner
