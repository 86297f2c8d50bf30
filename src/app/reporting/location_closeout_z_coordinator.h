#pragma once

// The location-wide Z on the main register: it closes this register with its own Z, asks every other
// register over the LAN ("location.closeout.z") and follows their answers, then prints one location report
// from the sale receipts the hub holds and closes those receipts; a register that closes later gets a
// supplement with its receipts that arrived since. Also prints the location X from the same receipts.
//
// One per process, on the event loop. The hub store is touched only inside hub database jobs. The location
// reports (first pass, supplements, X) run one after the other through one queue, each reading the open
// receipts only after the previous one closed its own, by sale id.

#include "core/hub/hub_state_records.h"
#include "core/json/qt_json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class Clock;
class HubDatabase;
class HubStateStore;
struct PosShellDependencies;

enum class LocationCloseoutZPhase { running, done };

struct LocationCloseoutZDevice {
    QString deviceId;
    QString label;
    bool isHub = false;
    HubCloseoutZStatus status = HubCloseoutZStatus::running;
    QString message;

    LocationCloseoutZDevice copyWith(const QString& newMessage, HubCloseoutZStatus newStatus) const {
        return {deviceId, label, isHub, newStatus, newMessage};
    }
    bool operator==(const LocationCloseoutZDevice&) const = default;
};

struct LocationCloseoutZSession {
    QString sessionId;
    std::vector<LocationCloseoutZDevice> devices;
    LocationCloseoutZPhase phase = LocationCloseoutZPhase::running;

    LocationCloseoutZSession copyWith(std::vector<LocationCloseoutZDevice> list,
                                      LocationCloseoutZPhase p) const {
        return {sessionId, std::move(list), p};
    }
    bool allClosed() const;
    int total() const { return static_cast<int>(devices.size()); }
    int closedCount() const;
    std::vector<LocationCloseoutZDevice> outstanding() const;
};

class LocationCloseoutZCoordinator : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kConfirmTimeout{15000};
    static constexpr const char* kCashManagementRefusal = "Kas-tellen staat aan; sluit deze kassa apart af.";

    struct Hub {
        std::shared_ptr<HubDatabase> database;
        std::shared_ptr<HubStateStore> store;
    };
    // A one-shot timer: calls `fire` after the delay unless the returned handle went first.
    using ArmTimer =
        std::function<std::shared_ptr<void>(std::chrono::milliseconds, std::function<void()> fire)>;

    struct Options {
        // The hub of this register while its hub server runs; none otherwise.
        std::function<std::optional<Hub>()> hub;
        // Unset: a QTimer on the event loop.
        ArmTimer armTimer;
        // None: the system clock.
        const Clock* clock = nullptr;
    };

    LocationCloseoutZCoordinator(PosShellDependencies& dependencies, Options options,
                                 QObject* parent = nullptr);
    ~LocationCloseoutZCoordinator() override;

    // The current run; none before the first start.
    const std::optional<LocationCloseoutZSession>& state() const { return _state; }

    QCoro::Task<void> start();
    QCoro::Task<void> retry();
    void ingestDeviceResult(const HubCloseoutZDeviceResult& result);
    void wakePending(const HubPendingCloseoutZ& pending);
    // Prints the location X from the hub's open receipts; false (nothing printed) without a hub.
    QCoro::Task<bool> drukLocatieXTussenstand();
    QCoro::Task<Json> bouwLocatieXPayload(QDateTime reportTime, Hub hub);
    void dispose();
    // Completes once no location report is being built or waiting.
    QCoro::Task<void> reportsSettled();

    // The hub store's result and wake callbacks: each posts to this object on the event loop. Made on the
    // event loop; set them on the store inside a hub database job.
    struct StoreCallbacks {
        std::function<void(const HubCloseoutZDeviceResult&)> onResult;
        std::function<void(const HubPendingCloseoutZ&)> onWake;
    };
    StoreCallbacks storeCallbacks();

Q_SIGNALS:
    void stateChanged();
    void reportsIdle();

private:
    struct Settings {
        bool cashManagement = false;
        qint64 orderNumberStartValue = 1;
        int dagStartUur = 0;
    };

    std::optional<Hub> hub() const;
    QDateTime nowUtc() const;
    QCoro::Task<Settings> settings();
    QCoro::Task<std::vector<HubRegisteredDevice>> registeredDevices(Hub hub, QDateTime at);
    QCoro::Task<std::vector<Json>> openReceipts(Hub hub);
    QString _hubLabel(const std::vector<HubRegisteredDevice>& registered) const;
    QCoro::Task<void> _runHubOwnZ(QString runId, Hub hub);
    QCoro::Task<void> askOthers(QString runId, Hub hub);
    QCoro::Task<void> runOwnThenAskOthers(QString runId, Hub hub, bool ownZ);
    void _applyDeviceStatus(const QString& deviceId, const QString& message, HubCloseoutZStatus status);
    void _armConfirmTimeout(const QString& runId);
    void setState(LocationCloseoutZSession session);
    void enqueue(std::function<QCoro::Task<void>()> job);
    void runNextJob();
    QCoro::Task<void> printLocationX(Hub hub, std::shared_ptr<std::optional<std::exception_ptr>> done);
    QCoro::Task<void> _finishRound1();
    QCoro::Task<void> _printStraggler(QString deviceId);
    QCoro::Task<Json> basePayload();
    QCoro::Task<QMap<QString, QString>> _omzetgroepNamen();
    QCoro::Task<std::optional<QDateTime>> _journaalAanvullingInto(Json& payload, QDateTime reportTime,
                                                                  std::vector<Json> receipts, Hub hub);
    QCoro::Task<void> _bewaarJournaalTot(QDateTime time);
    QCoro::Task<void> restartHubCountersOnce(Hub hub);

    PosShellDependencies& _deps;
    Options _options;
    std::optional<LocationCloseoutZSession> _state;
    std::shared_ptr<void> _confirmTimer;
    bool _firstPassDone = false;
    QSet<QString> _coveredDeviceIds;
    bool _countersRestarted = false;
    std::deque<std::function<QCoro::Task<void>()>> _jobs;
    std::function<QCoro::Task<void>()> _currentJob;
    bool _draining = false;
    bool _disposed = false;
};

// "a", "b" of the receipts' "saleId" texts, in order.
std::vector<QString> _saleIdsUit(const std::vector<Json>& receipts);
// The earliest parseable "createdAt" of the receipts.
std::optional<QDateTime> _oudsteBon(const std::vector<Json>& receipts);

} // namespace venquil
