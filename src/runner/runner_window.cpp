#include "runner/runner_window.h"

#include "core/diagnostics/pilot_diag.h"
#include "platform/platform_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QQmlEngine>
#include <QScreen>

namespace venquil::runner {

QList<ScreenInfo> currentScreens() {
    QList<ScreenInfo> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Qt already scales by the screen's device pixel ratio; its logical DPI is what remains.
        const qreal dpi = screen->logicalDotsPerInch();
        screens.append({screen->geometry(), screen == primary, dpi > 0 ? dpi / 96.0 : 1.0});
    }
    return screens;
}

RunnerWindow::RunnerWindow(QWindow* parent) : QQuickView(parent) {
    setResizeMode(QQuickView::SizeRootObjectToView);
    // Where the app's QML modules lie in the program's resources (not a default import path in Qt 6.4).
    engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

RunnerWindow::~RunnerWindow() {
    // What the window's end destroys is no longer a reason to end the program.
    _quitWhenClosed = false;
    stopRendering();
}

bool RunnerWindow::open(const QString& title, QPoint origin, QSize size, bool windowed) {
    // One window object shows one content at a time.
    closeContent();
    hide();
    _revealed = false;

    _placement = placeWindow(currentScreens(), origin, size, windowed);
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (_placement.screenIndex >= 0 && _placement.screenIndex < screens.size()) {
        setScreen(screens.at(_placement.screenIndex));
    }
    setTitle(title);
    setFlag(Qt::FramelessWindowHint, _placement.fullMonitor);
    setGeometry(_placement.geometry);
    platform::applyTitleBarTheme(static_cast<quintptr>(winId()));
    if (!_nativeWatched) {
        _nativeWatched = true;
        platform::watchNativeWindowDestroyed(*this, [this] {
            // Destroyed by another program: nothing shows what is still drawn.
            if (_quitWhenClosed)
                stopRendering();
            nativeWindowGone();
        });
    }

    if (!onOpened()) {
        hide();
        return false;
    }
    _opened = true;

    _firstFrame = connect(this, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(_firstFrame);
        reveal();
    });
    if (_placement.fullMonitor) {
        // Invisible until the first frame is drawn, so the monitor never shows an empty window.
        setOpacity(0.0);
        showFullScreen();
    } else {
        show();
    }
    update();
    return true;
}

void RunnerWindow::reveal() {
    setOpacity(1.0);
    if (!isVisible()) {
        if (_placement.fullMonitor) {
            showFullScreen();
        } else {
            show();
        }
    }
    requestActivate();
    if (!_revealed) {
        _revealed = true;
        Q_EMIT revealed();
    }
}

void RunnerWindow::stopRendering() {
    // Without a persistent scene graph the hide also releases the nodes and the graphics resources (on the
    // render thread, while this one waits), as long as the content they were made from still exists.
    setPersistentSceneGraph(false);
    setPersistentGraphics(false);
    hide();
}

void RunnerWindow::closeContent() {
    disconnect(_firstFrame);
    if (_opened) {
        _opened = false;
        onClosing();
    }
}

void RunnerWindow::nativeWindowGone() {
    if (!_quitWhenClosed)
        return;
    vlog(QStringLiteral("[runner] venster verdwenen; het programma stopt"));
    QCoreApplication::exit(0);
}

bool RunnerWindow::event(QEvent* event) {
    // An accepted close destroys the native window too; that is the close's own end below.
    if (event->type() == QEvent::PlatformSurface && !_closing &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        nativeWindowGone();
    const bool closing = event->type() == QEvent::Close;
    if (closing)
        _closing = true;
    const bool handled = QQuickView::event(event);
    if (closing)
        _closing = false;
    if (closing && event->isAccepted() && _quitWhenClosed) {
        // exit, not quit: quit would first ask the other windows to close, and the display refuses.
        QCoreApplication::exit(0);
    }
    return handled;
}

} // namespace venquil::runner
