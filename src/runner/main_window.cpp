/*
 * Runs the sales application in its window and answers its calls about the customer display. The
 * channel gets its handler before the application starts, so calls made during start-up are
 * answered too.
 */
#include "runner/main_window.h"

#include "app/entry/app_entry.h"
#include "app/entry/klantendisplay_channel.h"
#include "platform/platform_window.h"
#include "runner/runner_content.h"

#include <QUrl>

namespace venquil::runner {

MainWindow::MainWindow(QStringList arguments, QWindow* parent)
    : RunnerWindow(parent), _arguments(std::move(arguments)) {}

MainWindow::~MainWindow() {
    stopRendering();
    closeContent();
}

void MainWindow::setDisplayForwarder(DisplayForwarder forwarder) {
    _forwarder = std::move(forwarder);
}

bool MainWindow::onOpened() {
    platform::disableInputMethodEditor(static_cast<quintptr>(winId()));
    _channel = std::make_unique<KlantendisplayChannel>();
    // The handler reads _forwarder at the time of the call, so a forwarder set after opening still
    // takes effect.
    _channel->setHandler([this](const QString& method, const QVariant& argument) {
        return answerKlantendisplayCall(method, argument, _forwarder);
    });
    _application = app::main(*this, _arguments, *_channel);
    if (!_application || !viewLoaded(*this, QStringLiteral("kassa"))) {
        onClosing();
        return false;
    }
    return true;
}

void MainWindow::onClosing() {
    // onClosing also runs after a failed start and may find no channel. Clearing the handler first
    // keeps calls made during the teardown from reaching this window.
    if (_channel) {
        _channel->setHandler({});
    }
    _forwarder = {};
    // The screens go first, then what they show, then the channel the application was given.
    setSource(QUrl());
    _application.reset();
    _channel.reset();
}

} // namespace venquil::runner
