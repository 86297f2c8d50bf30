#pragma once

// The in-process channel "venquil/app_launcher": asks the native side to bring the register app back to the
// foreground. A handheld build installs a handler; the desktop has none, so the answer there is false.

#include <functional>
#include <optional>

namespace venquil::platform {

class AppLauncherChannel {
public:
    static constexpr const char* kChannelName = "venquil/app_launcher";
    static constexpr const char* kMethod = "bringSelfToForeground";

    // The native side's answer to the method; none for no answer. An empty handler removes it.
    using Handler = std::function<std::optional<bool>()>;
    static void setHandler(Handler handler);

    // False without a handler, for a missing answer and when the handler fails.
    static bool bringSelfToForeground();
};

} // namespace venquil::platform
