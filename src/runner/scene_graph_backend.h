#pragma once

#include <QString>

namespace venquil::runner {

// Whether an OpenGL renderer name (GL_RENDERER) is a rasteriser in software, on a machine without a GPU:
// Mesa's llvmpipe, softpipe and swrast.
bool isSoftwareOpenGlRenderer(const QString& renderer);

// Where the system's OpenGL draws in software, Qt Quick draws with its own software renderer: it paints only
// the parts of the window that changed (a card's timer), where OpenGL in software draws the whole window for
// every frame. A backend named in QT_QUICK_BACKEND or QSG_RHI_BACKEND wins. Called once, after the
// application and before the first window; the renderer chosen, or none, is logged. Elsewhere than on Linux
// Qt keeps its own choice.
void chooseSceneGraphBackend();

} // namespace venquil::runner
