#include "platform/app_launcher_channel.h"

#include <gtest/gtest.h>

#include <stdexcept>

using venquil::platform::AppLauncherChannel;

namespace app_launcher_channel_test {

// Walks the channel through its handler states in one sequence: none set, no answer, yes, an
// exception, and emptied again. The handler stays set between calls, so the first check must come
// before any setHandler, and the closing empty handler leaves none for later tests.
TEST(AppLauncherChannel, AnswersOfTheNativeSide) {
    EXPECT_FALSE(AppLauncherChannel::bringSelfToForeground()); // the desktop has no handler
    AppLauncherChannel::setHandler([] { return std::optional<bool>(); });
    EXPECT_FALSE(AppLauncherChannel::bringSelfToForeground()); // no answer counts as no
    AppLauncherChannel::setHandler([] { return std::optional<bool>(true); });
    EXPECT_TRUE(AppLauncherChannel::bringSelfToForeground());
    AppLauncherChannel::setHandler([]() -> std::optional<bool> { throw std::runtime_error("kapot"); });
    EXPECT_FALSE(AppLauncherChannel::bringSelfToForeground());
    AppLauncherChannel::setHandler({});
    EXPECT_FALSE(AppLauncherChannel::bringSelfToForeground());
}

} // namespace app_launcher_channel_test
