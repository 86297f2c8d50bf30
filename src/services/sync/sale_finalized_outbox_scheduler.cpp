#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"
#include "core/use_cases/fiscal/satellite_id_translation.h"
#include "services/runtime/task_outcome.h"
#include "services/sync/sync_event_outbox_processor.h"

#include <QCoroFuture>
#include <QPointer>

#include <exception>
#include <utility>

namespace venquil {

SaleFinalizedOutboxBackgroundScheduler::SaleFinalizedOutboxBackgroundScheduler(
    AppDatabase& database, SyncEventOutboxProcessor& processor, FiscalJournalCloudShipper& shipper,
    QString tenantId, QString locationId, QString deviceId, std::chrono::milliseconds interval,
    QObject* parent)
    : QObject(parent), _database(database), _processor(processor), _shipper(shipper),
      _tenantId(std::move(tenantId)), _locationId(std::move(locationId)), _deviceId(std::move(deviceId)) {
    _timer.setInterval(interval);
    connect(&_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto ticking = tick(false, false); });
}

void SaleFinalizedOutboxBackgroundScheduler::ensureStarted() {
    if (_started || _stopped)
        return;
    _started = true;
    [[maybe_unused]] auto first = tick(false, false);
    _timer.start();
}

void SaleFinalizedOutboxBackgroundScheduler::stop() {
    _stopped = true;
    _timer.stop();
}

QCoro::Task<void> SaleFinalizedOutboxBackgroundScheduler::nu(bool negeerWachttijd) {
    if (_busy && !_stopped) {
        // Coalesced: the running tick runs once more right after it, so what was queued meanwhile (an
        // extra register's sale accepted during the tick) does not wait for the next timer tick.
        _again = true;
        _againNegeerWachttijd = _againNegeerWachttijd || negeerWachttijd;
        co_return;
    }
    auto ticking = tick(true, negeerWachttijd);
    co_await ticking;
}

QCoro::Task<void> SaleFinalizedOutboxBackgroundScheduler::tick(bool metJournaal, bool negeerWachttijd) {
    if (_busy || _stopped)
        co_return;
    const QPointer<SaleFinalizedOutboxBackgroundScheduler> self(this);
    _busy = true;
    for (;;) {
        // The journal entries are queued only for somewhere to go: the cloud, or the main register of an
        // extra register (which keeps them); without either nothing is queued for a cloud that is not there.
        const bool gather = (metJournaal || _tickCount % 5 == 0) && _processor.hasDestination();
        ++_tickCount;
        if (gather) {
            // A failed gathering does not stop the shipping.
            auto gathering = asOutcome<std::exception>([&] {
                FiscalJournalCloudShipper* shipper = &_shipper;
                const QString deviceId = _deviceId;
                // The entries are booked under the translated ids, those from before a join under the
                // register's own; while the translation has not loaded the ids stay as given.
                EquivalentIdSets ids{{_locationId}, {_tenantId}};
                if (_translation && _translation->isLoaded()) {
                    const TranslatedIds translated = _translation->vertaal(_tenantId, _locationId);
                    ids = _translation->gelijkwaardig(translated.tenantId, translated.locationId);
                }
                return _database.run([shipper, deviceId, ids](AppDatabase&) {
                    return shipper->shipPendingEntries(deviceId, ids.locationIds, ids.tenantIds);
                });
            });
            co_await guard(this, gathering);
            if (!self)
                co_return;
        }
        auto shipping = asOutcome<std::exception>(_processor.runOnce(negeerWachttijd));
        const TaskOutcome<void> shipped = co_await guard(this, shipping);
        if (!shipped)
            vlog(QStringLiteral("[SaleFinalizedOutboxBackgroundScheduler] run failed: ") +
                 shipped.errorMessage());
        if (!self)
            co_return;
        if (!_again || _stopped)
            break;
        // A nu() asked during this run: once more, with the journal gathering.
        _again = false;
        metJournaal = true;
        negeerWachttijd = std::exchange(_againNegeerWachttijd, false);
    }
    _again = false;
    _againNegeerWachttijd = false;
    _busy = false;
}

} // namespace venquil
