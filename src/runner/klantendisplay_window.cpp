/*
 * Runs the display application inside its own window and passes texts to it over a channel.
 * onOpened creates the channel before the application, which receives a reference to it, and
 * onClosing takes them down in the opposite order. forwardToDisplay depends on the channel alone,
 * so it does nothing before opening and after closing.
 */
#include "runner/klantendisplay_window.h"

#include "app/entry/app_entry.h"
#include "app/entry/klantendisplay_channel.h"
#include "runner/runner_content.h"

#include <QEvent>
#include <QUrl>

namespace venquil::runner {

KlantendisplayWindow::KlantendisplayWindow(QStringList arguments, QWindow* parent)
    : RunnerWindow(parent), _arguments(std::move(arguments)) {}

// Closing is done here because a virtual call from the base destructor would no longer reach this
// class's onClosing.
KlantendisplayWindow::~KlantendisplayWindow() {
    stopRendering();
    closeContent();
}

void KlantendisplayWindow::forwardToDisplay(const QString& text) {
    if (_channel) {
        _channel->sendToDisplay(text);
    }
}

bool KlantendisplayWindow::onOpened() {
    _channel = std::make_unique<KlantendisplayChannel>();
    _application = app::klantendisplayMain(*this, _arguments, *_channel);
    if (!_application || !viewLoaded(*this, QStringLiteral("klantendisplay"))) {
        onClosing();
        return false;
    }
    return true;
}

void KlantendisplayWindow::onClosing() {
    setSource(QUrl());
    _application.reset();
    _channel.reset();
}

bool KlantendisplayWindow::event(QEvent* event) {
    if (event->type() == QEvent::Close) {
        // Alt+F4 and the system menu cannot close the customer display.
        event->ignore();
        return true;
    }
    return RunnerWindow::event(event);
}

} // namespace venquil::runner
