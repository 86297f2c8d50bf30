#pragma once

// Keeps the sync outbox moving: once started, a tick at once and then every 5 seconds runs the outbox
// processor; the first tick and every fifth after it (and every tick asked for with nu()) first queue this
// register's fiscal journal entries that are not yet in the outbox. Ticks never overlap: a timer tick that
// finds a tick running is skipped, a nu() that finds one running makes it run once more right after it
// (all nu() calls during one run make one more run). Started by the session start, not by the composition
// root; runs on the event loop for the whole process. With a satellite id translation the journal is looked
// up under the ids the fiscal journal books its entries under (the business's tenant and location once they
// are loaded).

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace venquil {

class AppDatabase;
class FiscalJournalCloudShipper;
class SatelliteIdTranslation;
class SyncEventOutboxProcessor;

class SaleFinalizedOutboxBackgroundScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{5'000};

    SaleFinalizedOutboxBackgroundScheduler(AppDatabase& database, SyncEventOutboxProcessor& processor,
                                           FiscalJournalCloudShipper& shipper, QString tenantId,
                                           QString locationId, QString deviceId,
                                           std::chrono::milliseconds interval = kDefaultInterval,
                                           QObject* parent = nullptr);

    // The translation the fiscal journal service books under (none: the register's own ids); it must
    // outlive the scheduler. Asked on the event loop at every gathering.
    void setIdTranslation(const SatelliteIdTranslation* translation) { _translation = translation; }

    // The first call runs a tick at once and starts the timer; later calls do nothing.
    void ensureStarted();
    bool isStarted() const { return _started; }
    // Stops the timer for good: no tick starts after this (the holder calls it before it drains the
    // database worker, so no job of a tick is queued after the drain).
    void stop();
    // One tick with the fiscal journal gathering. While a tick runs it returns at once and that tick runs
    // once more, with the gathering, as soon as it ends (negeerWachttijd if any of the calls asked so).
    QCoro::Task<void> nu(bool negeerWachttijd = false);

    bool isBusy() const { return _busy; }
    int tickCount() const { return _tickCount; }

private:
    QCoro::Task<void> tick(bool metJournaal, bool negeerWachttijd);

    AppDatabase& _database;
    SyncEventOutboxProcessor& _processor;
    FiscalJournalCloudShipper& _shipper;
    const SatelliteIdTranslation* _translation = nullptr;
    QString _tenantId;
    QString _locationId;
    QString _deviceId;
    QTimer _timer;
    bool _started = false;
    bool _stopped = false;
    bool _busy = false;
    // A nu() arrived during the running tick: it runs once more right after.
    bool _again = false;
    bool _againNegeerWachttijd = false;
    int _tickCount = 0;
};

} // namespace venquil
