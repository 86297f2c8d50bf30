#ifndef _WIN32

#include "platform/platform_window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QWindow>

#include <cstdint>
#include <cstring>
#include <utility>

namespace venquil::platform {

namespace platform_window_linux_detail {

// The X11 DestroyNotify event as the xcb platform hands it over (the protocol's fixed wire layout).
struct X11DestroyNotify {
    std::uint8_t responseType;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t event;
    std::uint32_t window;
};
constexpr std::uint8_t kX11DestroyNotify = 17;

// Sees every xcb event of the process; reports the destruction of its window's native window once.
class NativeDestroyWatch : public QObject, public QAbstractNativeEventFilter {
public:
    NativeDestroyWatch(QWindow& window, std::function<void()> gone)
        : QObject(&window), _window(window), _gone(std::move(gone)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~NativeDestroyWatch() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (_reported || eventType != "xcb_generic_event_t" || !message || !_window.handle())
            return false;
        X11DestroyNotify event;
        std::memcpy(&event, message, sizeof event);
        if ((event.responseType & 0x7f) != kX11DestroyNotify ||
            event.window != static_cast<std::uint32_t>(_window.winId()))
            return false;
        _reported = true;
        // Not inside the platform's event handling: the program's end may close windows.
        QMetaObject::invokeMethod(
            this, [this] { _gone(); }, Qt::QueuedConnection);
        return false;
    }

private:
    QWindow& _window;
    std::function<void()> _gone;
    bool _reported = false;
};

} // namespace platform_window_linux_detail

// Started from a terminal, output already goes there; without one there is nothing to attach.
void attachParentConsole() {}

ComApartment::ComApartment() = default;

ComApartment::~ComApartment() = default;

// The window manager draws title bars in the desktop's own theme.
void applyTitleBarTheme(quintptr) {}

// Input methods are chosen per text field by Qt; windows have no separate association.
void disableInputMethodEditor(quintptr) {}

void watchNativeWindowDestroyed(QWindow& window, std::function<void()> gone) {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        new platform_window_linux_detail::NativeDestroyWatch(window, std::move(gone));
}

} // namespace venquil::platform

#endif
