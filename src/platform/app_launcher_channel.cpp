/*
 * Keeps one process-wide handler behind a mutex and calls it on request, turning no handler, no
 * answer or an exception into false.
 */
#include "platform/app_launcher_channel.h"

#include <mutex>

namespace venquil::platform {

namespace {

std::mutex& appLauncherMutex() {
    static std::mutex mutex;
    return mutex;
}

AppLauncherChannel::Handler& appLauncherHandler() {
    static AppLauncherChannel::Handler handler;
    return handler;
}

} // namespace

void AppLauncherChannel::setHandler(Handler handler) {
    std::lock_guard lock(appLauncherMutex());
    appLauncherHandler() = std::move(handler);
}

bool AppLauncherChannel::bringSelfToForeground() {
    Handler handler;
    {
        // The handler is copied under the lock and called outside it, so it may itself call
        // setHandler without a deadlock.
        std::lock_guard lock(appLauncherMutex());
        handler = appLauncherHandler();
    }
    if (!handler)
        return false;
    try {
        return handler().value_or(false);
    } catch (...) {
        return false;
    }
}

} // namespace venquil::platform
