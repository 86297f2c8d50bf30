#pragma once

// Keeps the last parity snapshot fresh after master data was applied: every change of the apply tick
// (re)starts one short timer, and when it fires the parity is computed and stored. A burst of applied
// changes therefore gives one recompute, one debounce interval after the last change of the burst.

#include "core/masterdata/parity/masterdata_parity_snapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace venquil {

class VenquilNetworkProviders;

class MasterdataParityHealthNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultDebounce{250};

    // Computes the parity snapshot (on the database worker); may fail.
    using Compute = std::function<QCoro::Task<MasterdataParitySnapshot>()>;

    MasterdataParityHealthNotifier(VenquilNetworkProviders& providers, Compute compute,
                                   std::chrono::milliseconds debounce = kDefaultDebounce,
                                   QObject* parent = nullptr);

    // Computes the parity now and stores it as the last snapshot; a failure leaves the last one as it was.
    QCoro::Task<void> recompute();
    // Cancels the pending recompute; none runs afterwards.
    void dispose();
    bool isPending() const { return _timer.isActive(); }

private:
    void scheduleRecompute();

    VenquilNetworkProviders& _providers;
    Compute _compute;
    QTimer _timer;
    bool _disposed = false;
};

} // namespace venquil
