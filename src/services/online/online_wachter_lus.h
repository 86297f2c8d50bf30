#pragma once

// The poll loop of the online order watcher: one pass at start, then the next pass a fixed pause after the
// end of the previous one (a pause between passes, not a fixed rate). Each pass's count is published, 0
// when the pass gave none. Runs on the event loop.

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace venquil {

class OnlineWachter;

class OnlineWachterLus {
public:
    static constexpr std::chrono::milliseconds kDefaultPauze{20'000};

    // The loop shares the watcher with a running pass, so the watcher outlives it. What the watcher's
    // collaborators point at must outlive the last pass (stop() ends the loop; a pass already running
    // finishes, and its count is then dropped).
    OnlineWachterLus(std::shared_ptr<OnlineWachter> wachter, std::function<void(int)> publiceer,
                     std::chrono::milliseconds pauze = kDefaultPauze);
    ~OnlineWachterLus();
    OnlineWachterLus(const OnlineWachterLus&) = delete;
    OnlineWachterLus& operator=(const OnlineWachterLus&) = delete;

    // Runs the first pass at once; later calls do nothing.
    void start();
    // No pass starts after this and no count is published any more; the loop cannot be started again.
    void stop();
    bool isGestopt() const;
    // Whether a pass is running now.
    bool isBezig() const;

private:
    struct Toestand;
    void startRonde();

    std::shared_ptr<OnlineWachter> _wachter;
    std::shared_ptr<Toestand> _toestand;
    QTimer _timer;
    bool _gestart = false;
};

} // namespace venquil
