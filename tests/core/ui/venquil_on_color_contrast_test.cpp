#include "core/ui/venquil_on_color_contrast.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::venquil_on_color_contrast_test {
namespace {

constexpr quint32 nearBlack = 0xFF111827u;
constexpr quint32 white = 0xFFFFFFFFu;

TEST(VenquilOnColorContrastTest, LuminanceAndTextColour) {
    struct Case {
        const char* what;
        quint32 background;
        double luminance;
        quint32 text;
    };
    const std::vector<Case> cases = {
        {"yellow", 0xFFFFFF00u, 0.9278, nearBlack},
        {"blue", 0xFF0000FFu, 0.0722, white},
        {"white", 0xFFFFFFFFu, 1.0, nearBlack},
        {"black", 0xFF000000u, 0.0, white},
        {"transparent white: alpha ignored", 0x00FFFFFFu, 1.0, nearBlack},
        {"mid grey", 0xFF808080u, 0.2159, white},
        {"green", 0xFF00FF00u, 0.7152, nearBlack},
        {"dark channel in the linear segment", 0xFF0A0A0Au, 0.0030, white},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(venquilColorRelativeLuminance(c.background), c.luminance, 0.0005) << c.what;
        EXPECT_EQ(venquilOnColorForContrast(c.background), c.text) << c.what;
    }
}

} // namespace
} // namespace venquil::venquil_on_color_contrast_test
