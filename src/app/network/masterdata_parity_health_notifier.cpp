/*
 * Turns the providers' apply tick into a debounced parity computation whose result goes back into
 * the same providers object. The tick starts the timer and the timer starts recompute(); a direct
 * call to recompute() skips the wait.
 */
#include "app/network/masterdata_parity_health_notifier.h"
#include "core/runtime/owner_guard.h"

#include "app/network/venquil_network_providers.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

namespace venquil {

MasterdataParityHealthNotifier::MasterdataParityHealthNotifier(VenquilNetworkProviders& providers,
                                                               Compute compute,
                                                               std::chrono::milliseconds debounce,
                                                               QObject* parent)
    : QObject(parent), _providers(providers), _compute(std::move(compute)) {
    _timer.setSingleShot(true);
    _timer.setInterval(debounce);
    connect(&_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto running = recompute(); });
    // Only changes count, not the value at the time of creation.
    connect(&providers, &VenquilNetworkProviders::masterdataApplyTickChanged, this,
            [this](int) { scheduleRecompute(); });
}

void MasterdataParityHealthNotifier::scheduleRecompute() {
    if (_disposed)
        return;
    _timer.start(); // a running timer starts over
}

void MasterdataParityHealthNotifier::dispose() {
    // The connection to the tick stays in place, so this flag is what keeps a later tick from
    // starting the timer again.
    _disposed = true;
    _timer.stop();
}

QCoro::Task<void> MasterdataParityHealthNotifier::recompute() {
    if (!_compute)
        co_return;
    QPointer<MasterdataParityHealthNotifier> self(this);
    // The copy lives in the coroutine frame, so the callable and its captures survive the await
    // even when the object and its _compute are gone.
    const Compute compute = _compute;
    auto computing = asOutcome([&compute] { return compute(); });
    TaskOutcome<MasterdataParitySnapshot> snapshot = co_await guard(this, computing);
    // The object may have gone during the await, so self is tested before _providers is touched.
    if (!self || !snapshot)
        co_return; // the last snapshot stays
    _providers.setLastMasterdataParitySnapshot(std::move(snapshot).value());
}

} // namespace venquil
