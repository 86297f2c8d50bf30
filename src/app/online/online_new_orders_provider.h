#pragma once

// The number of new web-shop orders waiting for acceptance, which the sales screen shows on its online
// orders button. While at least one screen watches the count, the online order watcher runs one pass at
// once and the next one a pause (20 s) after the previous pass ended; the watcher accepts orders
// automatically where this register may, hands accepted and cancelled orders to the controller's online
// handling and passes every text that comes back to the notice holder. The last screen that stops watching
// ends the run and disposes of its online order service; a notice that arrives after that is dropped.
// Event loop only.

#include "core/online/online_order_records.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class OnlineOrdersService;
class OnlineWachterLus;
class OnlineWachterMeldingProvider;
class PosShellController;
class VenquilHubHttpClient;
struct PosShellDependencies;
struct VenquilUserContext;

class OnlineNewOrdersProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr std::chrono::milliseconds kPauze{20'000};

    using Handling = std::function<QCoro::Task<std::optional<QString>>(OnlineOrderDetail)>;

    // An unset member takes the value in its comment.
    struct Config {
        // Makes the run's online order service; null (or unset): the count is 0 and nothing is polled.
        std::function<std::unique_ptr<OnlineOrdersService>()> maakService;
        QString deviceId;
        // An extra register talks through its main register and never accepts orders automatically.
        bool viaHoofdkassa = false;
        // The signed-in operator; orders are accepted automatically only while one is signed in (or the
        // built-in owner). Unset: nobody.
        std::function<VenquilUserContext()> gebruiker;
        // Whether a key exists in the register's key-value table (the online order marks). Unset: never.
        std::function<QCoro::Task<bool>(QString key)> markerBestaat;
        // The controller's handling of an accepted order and of a cancelled one.
        Handling verwerk;
        Handling annuleer;
        // Where the notices go; null: the process-wide holder. Must outlive the provider.
        OnlineWachterMeldingProvider* meldingen = nullptr;
        std::chrono::milliseconds pauze = kPauze;
    };

    explicit OnlineNewOrdersProvider(Config config, QObject* parent = nullptr);
    ~OnlineNewOrdersProvider() override;

    int count() const { return _count; }

    // A screen starts watching the count: the first one starts a polling run.
    Q_INVOKABLE void watch();
    // A screen stops watching: after the last one no pass starts any more.
    Q_INVOKABLE void unwatch();
    int watchers() const { return _watchers; }
    bool isPolling() const { return _run != nullptr; }
    // A pass is asking for the orders right now.
    bool isBusy() const;

Q_SIGNALS:
    void countChanged();

private:
    struct Run;
    void startRun();
    void stopRun();
    void setCount(int count);

    Config _config;
    int _watchers = 0;
    int _count = 0;
    std::shared_ptr<Run> _run;
    std::unique_ptr<OnlineWachterLus> _lus;
};

// The provider's configuration over this register: the holder's device, location and tenant and its
// customer API address, the main-register client of an extra register (`viaHoofdkassa`: empty elsewhere),
// the signed-in operator and the controller's online handling. The holder and the controller must outlive
// the provider's runs.
OnlineNewOrdersProvider::Config
onlineNewOrdersConfig(PosShellDependencies& deps, PosShellController& controller,
                      std::function<std::shared_ptr<VenquilHubHttpClient>()> viaHoofdkassa,
                      std::function<VenquilUserContext()> gebruiker);

} // namespace venquil
