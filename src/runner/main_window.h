#pragma once

#include "runner/klantendisplay_relay.h"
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

// The sales window: runs the application's `main` in its own engine and answers the application's
// customer-display channel, passing "toon" texts to the display forwarder when one is set.
class MainWindow : public RunnerWindow {
    Q_OBJECT
public:
    // `arguments`: the program's arguments, handed to the application unchanged.
    explicit MainWindow(QStringList arguments, QWindow* parent = nullptr);
    ~MainWindow() override;

    void setDisplayForwarder(DisplayForwarder forwarder);

    // The channel the application was given; null before `open` and after closing.
    KlantendisplayChannel* channel() const { return _channel.get(); }

protected:
    bool onOpened() override;
    void onClosing() override;

private:
    QStringList _arguments;
    DisplayForwarder _forwarder;
    std::unique_ptr<KlantendisplayChannel> _channel;
    std::unique_ptr<app::AppInstance> _application;
};

} // namespace venquil::runner
