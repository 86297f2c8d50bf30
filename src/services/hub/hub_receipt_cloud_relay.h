#pragma once

// Relays the sale receipts that other registers stored at the main register to the cloud: a receipt whose
// sale has no outbox event on this register 180 s after it was made is turned into a "sale.finalized"
// event in this register's own sync outbox, which ships it like any other event. The main register's own
// receipts, and receipts whose event already reached the outbox by another road, are only marked.
//
// A receipt that fails (unreadable document, a value that cannot be mapped, a failed insert) stays
// unrelayed and is tried on later runs; after five failed attempts it is set aside in the hub database
// with an audit row, so the receipts behind it keep moving. Runs on the event loop; store calls run as hub
// database jobs, outbox calls as register database jobs (no transaction spans both).

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace venquil {

class AppDatabase;
class Clock;
class HubDatabase;
class HubStateStore;

class HubSaleReceiptCloudRelay : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{45'000};
    static constexpr qint64 kGraceSeconds = 180;

    using TextProvider = std::function<QString()>;
    struct Providers {
        TextProvider tenantId;
        TextProvider ownDeviceId;
        TextProvider locationId;
    };

    // The store must live in `hubDatabase`'s jobs; everything given must outlive the relay.
    HubSaleReceiptCloudRelay(HubDatabase& hubDatabase, HubStateStore& store, AppDatabase& registerDatabase,
                             Providers providers, const Clock& clock, QObject* parent = nullptr);
    ~HubSaleReceiptCloudRelay() override;

    // Starts the 45 s timer when it does not run; then runs the stuck-sales repair and a relay run.
    void ensureStarted();
    // One relay run; returns at once while another run is busy. Never fails.
    QCoro::Task<void> relayNow();
    // Asks for a run on the relay's own thread; safe from any thread, meant for the store's
    // `onSaleReceiptStored` hook, which runs on the hub database's worker. Clear that hook before the relay
    // is destroyed.
    void requestRelay();
    // Once per relay object: turns the dead-lettered "sale.finalized" events whose location id was no UUID
    // back into pending events of this register's location. Gives the number repaired; 0 on any error.
    QCoro::Task<int> herstelVastgelopenVerkopen();
    // Stops and forgets the timer.
    void dispose();

    bool isTimerRunning() const { return _timer.isActive(); }
    bool isBusy() const { return _busy; }

private:
    QCoro::Task<void> startRuns();
    QCoro::Task<void> runOnce();

    HubDatabase& _hubDatabase;
    HubStateStore& _store;
    AppDatabase& _registerDatabase;
    Providers _providers;
    const Clock& _clock;
    QTimer _timer;
    bool _busy = false;
    bool _repairDone = false;
};

} // namespace venquil
