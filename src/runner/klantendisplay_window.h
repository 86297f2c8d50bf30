#pragma once

#include "runner/runner_window.h"

#include <QStringList>

#include <memory>

namespace venquil {
class KlantendisplayChannel;
namespace app {
class AppInstance;
}
} // namespace venquil

namespace venquil::runner {

// The customer-display window: runs the application's `klantendisplayMain` in a second engine over a whole
// monitor. The user cannot close it; it goes when the program ends.
class KlantendisplayWindow : public RunnerWindow {
    Q_OBJECT
public:
    explicit KlantendisplayWindow(QStringList arguments, QWindow* parent = nullptr);
    ~KlantendisplayWindow() override;

    // Posts the text to the display application (never waits for it). Does nothing while not open.
    void forwardToDisplay(const QString& text);

    KlantendisplayChannel* channel() const { return _channel.get(); }

protected:
    bool onOpened() override;
    void onClosing() override;
    bool event(QEvent* event) override;

private:
    QStringList _arguments;
    std::unique_ptr<KlantendisplayChannel> _channel;
    std::unique_ptr<app::AppInstance> _application;
};

} // namespace venquil::runner
