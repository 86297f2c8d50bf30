/*
 * Keeps the watcher's passes going with a single-shot timer: startRonde launches a pass, the
 * pass's callback publishes the count and arms the timer, and the timeout calls startRonde again.
 * The loop and the callback share one Toestand, so a pass can end after the loop object is gone.
 * Stopping is final, since start refuses once gestopt is set.
 */
#include "services/online/online_wachter_lus.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/online/online_wachter.h"
#include "services/runtime/task_outcome.h"

#include <QCoroTask>

#include <optional>

namespace venquil {

// Shared between the loop and a running pass: a pass that ends after stop() touches nothing of the loop.
struct OnlineWachterLus::Toestand {
    std::function<void(int)> publiceer;
    std::function<void()> plan; // arms the pause before the next pass
    bool gestopt = false;
    bool bezig = false;
};

namespace online_wachter_lus_detail {

// Copied into locals: GCC 12 may destroy class-type coroutine parameters twice.
QCoro::Task<void> onlineWachterLusRonde(std::shared_ptr<OnlineWachter> wachterArgument,
                                        std::shared_ptr<void> toestandArgument,
                                        std::function<void(std::optional<int>)> klaar) {
    const std::shared_ptr<OnlineWachter> wachter = wachterArgument;
    const std::shared_ptr<void> houdVast = toestandArgument;
    const auto afronden = klaar;
    auto rondend = asOutcome([&wachter] { return wachter->ronde(); });
    const TaskOutcome<std::optional<int>> uitkomst = co_await rondend;
    // A failed pass is logged and handed on as none, so the callback still runs. Without that call
    // bezig would stay true and no further pass would start.
    if (!uitkomst)
        vlog(QStringLiteral("online_wachter.ronde_mislukt ") + uitkomst.errorMessage());
    afronden(uitkomst ? uitkomst.value() : std::nullopt);
}

} // namespace online_wachter_lus_detail

OnlineWachterLus::OnlineWachterLus(std::shared_ptr<OnlineWachter> wachter, std::function<void(int)> publiceer,
                                   std::chrono::milliseconds pauze)
    : _wachter(std::move(wachter)), _toestand(std::make_shared<Toestand>()) {
    _toestand->publiceer = std::move(publiceer);
    _timer.setSingleShot(true);
    _timer.setInterval(pauze);
    QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] { startRonde(); });
    // Holds a bare this. stop() clears it and the destructor calls stop(), so a pass that ends
    // later cannot reach the destroyed timer.
    _toestand->plan = [this] { _timer.start(); };
}

OnlineWachterLus::~OnlineWachterLus() {
    stop();
}

void OnlineWachterLus::start() {
    if (_gestart || _toestand->gestopt)
        return;
    _gestart = true;
    startRonde();
}

void OnlineWachterLus::stop() {
    _toestand->gestopt = true;
    _toestand->plan = nullptr;
    _timer.stop();
}

bool OnlineWachterLus::isGestopt() const {
    return _toestand->gestopt;
}

bool OnlineWachterLus::isBezig() const {
    return _toestand->bezig;
}

void OnlineWachterLus::startRonde() {
    if (_toestand->gestopt || _toestand->bezig)
        return;
    // Set before the launch, because the coroutine may run to its end, callback included, inside
    // the call below.
    _toestand->bezig = true;
    const std::shared_ptr<Toestand> toestand = _toestand;
    // The task object is dropped while the coroutine runs on; the callback captures the shared
    // state instead of this for that reason.
    [[maybe_unused]] auto rondend = online_wachter_lus_detail::onlineWachterLusRonde(
        _wachter, toestand, [toestand](std::optional<int> aantal) {
            toestand->bezig = false;
            if (toestand->gestopt)
                return;
            if (toestand->publiceer)
                toestand->publiceer(aantal.value_or(0));
            // Publishing may have stopped the loop.
            if (!toestand->gestopt && toestand->plan)
                toestand->plan();
        });
}

} // namespace venquil
