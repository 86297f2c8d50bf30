#pragma once

#include "runner/window_placement.h"

#include <QQuickView>

namespace venquil::runner {

// The screens Qt knows, in its order, with the primary one marked and the DPI scale each adds beyond what
// Qt already scales (so a window's logical size stays in 96 DPI pixels).
QList<ScreenInfo> currentScreens();

// A window that hosts one QML engine of its own (QQuickView creates one per view). `open` places it
// ordinarily (windowed) or over a whole monitor, lets the subclass load its content, and reveals a
// full-monitor window only once the content has drawn its first frame.
class RunnerWindow : public QQuickView {
    Q_OBJECT
public:
    explicit RunnerWindow(QWindow* parent = nullptr);
    ~RunnerWindow() override;

    // False when the content could not be loaded; the window is then hidden again.
    bool open(const QString& title, QPoint origin, QSize size, bool windowed);

    // Shows and activates the window where it stands.
    void reveal();
    bool isRevealed() const { return _revealed; }
    bool isOpened() const { return _opened; }

    // When set, the user closing this window ends the program (exit code 0), and so does its native window
    // going otherwise (destroyed by another program, or `destroy()`): a program without its window would
    // hold the register's data for good.
    void setQuitWhenClosed(bool quit) { _quitWhenClosed = quit; }

    // Stops the window's rendering before its content and the window go: the render thread may be drawing a
    // frame (an animation runs), so this hides the window and releases its scene graph while this thread
    // waits for the render thread. Subclasses call it first in their destructors; the window stays hidden.
    void stopRendering();

    // The placement `open` last used.
    const WindowPlacement& placement() const { return _placement; }

Q_SIGNALS:
    // After the first frame: the window is visible.
    void revealed();

protected:
    // Loads the content into the view; false when that failed.
    virtual bool onOpened() { return true; }
    // Releases what `onOpened` created. Called once per successful open, by `closeContent`.
    virtual void onClosing() {}
    // Subclasses call this from their destructors (virtual calls are gone by the base destructor).
    void closeContent();

    bool event(QEvent* event) override;

private:
    void nativeWindowGone();

    WindowPlacement _placement;
    QMetaObject::Connection _firstFrame;
    bool _opened = false;
    bool _revealed = false;
    bool _quitWhenClosed = false;
    bool _nativeWatched = false;
    bool _closing = false;
};

} // namespace venquil::runner
