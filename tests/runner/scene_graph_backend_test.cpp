/*
 * Checks that software drawing is recognised by the renderer's name, whatever its case.
 */
#include "runner/scene_graph_backend.h"

#include <gtest/gtest.h>

namespace scene_graph_backend_test {

using venquil::runner::isSoftwareOpenGlRenderer;

TEST(SceneGraphBackend, KnowsTheRasterisersInSoftwareByTheirRendererName) {
    // The AMD name mentions LLVM and still counts as hardware, so a match on "LLVM" alone would be
    // too wide. An empty name does not count as software.
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"V3D 4.2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSoftwareOpenGlRenderer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

} // namespace scene_graph_backend_test
