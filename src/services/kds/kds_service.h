#pragma once

// The one long-lived object of a kitchen display device. Started as a main screen it owns the kitchen
// engine (seeded from the kitchen tables), the ticket listener, the source of tickets relayed by the main
// register, the host of the extra screens, the hourly clean-up and the portal link, and hands every
// kitchen event to the store and to the cloud outbox. Started as an extra screen (role "client" with a
// main screen address) it only keeps the screen link to the main screen. The screens act through
// `controller()` only.
//
// The screen link requires a link key: a main screen makes one at its first start (kept in the secure key
// store and shown in its settings); an extra screen is given it once and sends it in its hello.
//
// Lives on the event loop's thread. Log lines go to one in-memory log (at most 200 lines) and `logAdded`.

#include "core/domain/kitchen/kds_routing_config.h"
#include "core/kitchen/display/kds_service_log.h"
#include "core/kitchen/display/kds_settings_view.h"
#include "core/kitchen/intake/kitchen_sender_tally.h"
#include "core/kitchen/touchpoint/touch_point_data.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "services/kds/kds_screen_host.h"
#include "services/kds/kds_screen_link_client.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoroTask>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class CustomerApiClient;
class IdSource;
class KdsHubInboundSource;
class KdsPortalLink;
class KdsScreenController;
class KdsTcpInboundSource;
class KitchenEngine;
class SaleFinalizedOutboxBackgroundScheduler;
struct KitchenEvent;
struct KitchenOrder;
namespace platform {
class SecureKeyStore;
}

// Asked of a service that is not started (or of the engine of an extra screen).
class KdsServiceNotStarted : public std::logic_error {
public:
    KdsServiceNotStarted() : std::logic_error("KdsService niet gestart") {}
};

struct KdsServiceOptions {
    // Where the listener binds; tests use 127.0.0.1 and port 0 (any free port) instead of the stored port.
    QHostAddress listenAddress = QHostAddress(QHostAddress::AnyIPv4);
    std::optional<quint16> listenPortOverride;
    std::chrono::milliseconds listenerIdleTimeout{10'000};
    KdsScreenHostOptions hostOptions;
    KdsScreenLinkClientOptions clientOptions;
    std::chrono::milliseconds cleanupInterval{3'600'000};
    std::chrono::milliseconds portalInterval{600'000};
    // While the listener's port cannot be bound (another program holds it), how often it is tried again.
    std::chrono::milliseconds listenerRetryInterval{10'000};
    // The capture folder; empty: "kds_captures" in the application data folder.
    QString captureFolder;
    // Where the link key is kept; none: the user's secure key store. Must outlive the service.
    platform::SecureKeyStore* linkKeyStore = nullptr;
    const Clock* clock = nullptr; // none: the system clock
    IdSource* ids = nullptr;      // none: UUID version 4
};

// What the settings sheet shows of the device: its own IPv4 addresses.
struct KdsRuntimeInfo {
    QStringList addresses;
};

// A settings sheet's save: what is stored, then how the running service is brought to it.
struct KdsSettingsChange {
    KdsSettingsUpdate update;
    std::optional<QString> stationFilter;
    // For the relayed-ticket source; none takes the tickets of every screen.
    std::optional<QString> screenKey;
    // Stop and start again (as `deviceId`); else, on a main screen, switch the running listener's sources
    // and reopen it on `changePort` when given.
    bool restart = false;
    QString deviceId;
    bool applySourceToggles = false;
    bool sourceVenquilEnabled = true;
    bool sourcePrinterEnabled = true;
    std::optional<int> changePort;
};
struct KdsSettingsChangeResult {
    bool stored = false;     // false: nothing stored, nothing changed
    bool portChanged = true; // false: stored, but the listener stayed on its old port
};

class KdsService : public QObject {
    Q_OBJECT
public:
    static const QString& kLinkKeyName() {
        static const QString value = QStringLiteral("kds_screen_link_key");
        return value;
    }

    // The client and the scheduler may be null (no customer API, no outbox shipping); both must outlive
    // the service. Nothing is read or started here.
    KdsService(AppDatabase& database, CustomerApiClient* customerApi, QString deviceId, QString locationId,
               SaleFinalizedOutboxBackgroundScheduler* outboxScheduler, QString tenantId,
               KdsServiceOptions options = {}, QObject* parent = nullptr);
    ~KdsService() override;

    // Starts as main or extra screen after the stored settings; nothing when already started. A failure
    // reading the store fails the start and leaves the service started (stop before trying again).
    QCoro::Task<void> start(QString deviceId);
    QCoro::Task<void> stop();
    bool isStarted() const { return _isStarted; }

    // Throw KdsServiceNotStarted before a start, after a stop, and (engine) on an extra screen.
    KdsScreenController& controller() const;
    KitchenEngine& engine() const;
    bool hasEngine() const { return _engine != nullptr; }

    QCoro::Task<void> reloadRoutingConfig();

    const std::optional<QString>& listenerError() const { return _listenerError; }
    const KdsRoutingConfig& routingConfig() const { return _routingConfig; }
    AppDatabase& database() const { return _database; }
    KdsTcpInboundSource* tcpSource() const { return _tcpSource.get(); }
    KdsHubInboundSource* hubInboundSource() const { return _hubInboundSource.get(); }
    KdsScreenLinkClient* screenClient() const { return _screenClient.get(); }
    KdsScreenHost* screenLinkHost() const { return _screenLinkHost.get(); }
    const QStringList& logLines() const { return _logLines.lines(); }

    // ---- settings, layout and listener ----
    QCoro::Task<KdsSettingsView> loadSettings();
    QCoro::Task<KdsRuntimeInfo> runtimeInfo();
    // Every IPv4 address of the device's interfaces, loopback and link-local left out.
    static QStringList localIpAddresses();
    bool isListening() const;
    // The port the listener is bound to; 0 when none.
    quint16 listeningPort() const;
    QCoro::Task<void> changePort(int port);
    void applySourceToggles(bool venquilEnabled, bool printerEnabled);
    // The tills the listener heard from in the last 24 hours, by address and kind of ticket, with the
    // tickets dropped because their source was off. Kept across restarts of the service.
    std::vector<KitchenSenderCount> sendersLastDay() const;
    // Stores a sheet's settings and station filter in one transaction and brings the running service to
    // them, whole: it runs here, not in the page, so a page that closes meanwhile loses none of it.
    QCoro::Task<KdsSettingsChangeResult> applySettings(KdsSettingsChange change);
    QCoro::Task<TouchPointGegevens> haalIcrOp(QString host, int port, QString code);
    QCoro::Task<QStringList> categorySuggestions();
    QCoro::Task<std::vector<KdsIndelingItem>> indelingItems(QString posSystem, QString scope);
    QCoro::Task<std::vector<KdsIndelingItem>> bewaarIndeling(std::vector<KdsIndelingItem> items,
                                                             QString posSystem, QString scope);
    int groepVolgorde(const std::optional<QString>& category) const;
    int gangVolgorde(int courseNumber) const;
    const QHash<QString, int>& baseGroupPositions() const { return _baseGroupPositions; }
    // Bumped whenever the routing configuration or the base group positions change, so that a screen
    // knows when the colours, labels and orders it drew may differ.
    quint64 routingRevision() const { return _routingRevision; }

    // ---- screen link key ----
    // The main screen's key, made and stored at the first call. Throws std::runtime_error when the key
    // store fails.
    QString screenLinkKey();
    // Stores the key an extra screen was given (normalised); takes effect at the next start.
    void setScreenLinkKey(const QString& key);

    // ---- portal ----
    QCoro::Task<void> portalSync();
    QCoro::Task<void> meldCatalogus();
    bool portalConfigured() const;
    std::optional<QString> lastCatalogueReport() const;

Q_SIGNALS:
    void logAdded(const QString& line);
    // The listener dropped a ticket of `address` because its source is off: a kitchen-printer ticket of
    // another till (`printerTicket`), or an envelope of this system's register.
    void ticketDropped(const QString& address, bool printerTicket);

private:
    struct SettingsInputs;

    void log(const QString& text);
    static SettingsInputs readSettingsInputs(AppDatabase& database, const QString& locationId);
    void applySettingsInputs(const SettingsInputs& inputs);
    void startAsClientScreen(const QString& name, const QString& host, quint16 port);
    std::unique_ptr<KdsTcpInboundSource> buildSource(const schema::KdsLocalSetting& settings);
    void attachScreenHost();
    void applyScreenAction(const nlohmann::ordered_json& message, const QString& actor);
    void connectPersistence();
    std::optional<QString> connectListener();
    // Binds the listener; on failure keeps the error, logs `failurePrefix` and the error, and tries again
    // every `listenerRetryInterval` until the port is free.
    void openListener(const QString& failurePrefix);
    void retryListener();
    void dumpPayload(const QByteArray& bytes, const QString& kind);
    void noteTicket(KitchenPayloadKind kind, bool dropped, const QString& peer);
    // The hourly run frees memory first; the run at start only cleans the store.
    void runCleanup(bool memoryToo = true);
    QCoro::Task<void> cleanStore();
    std::optional<QString> readStoredLinkKey();
    platform::SecureKeyStore& linkKeyStore();
    const Clock& clock() const;
    IdSource& ids() const;

    AppDatabase& _database;
    CustomerApiClient* _customerApi;
    QString _deviceId;
    QString _locationId;
    SaleFinalizedOutboxBackgroundScheduler* _outboxScheduler;
    QString _tenantId;
    KdsServiceOptions _options;
    std::unique_ptr<platform::SecureKeyStore> _ownKeyStore;

    bool _isStarted = false;
    std::unique_ptr<KitchenEngine> _engine;
    std::unique_ptr<KdsScreenController> _controller;
    std::unique_ptr<KdsTcpInboundSource> _tcpSource;
    // Sources replaced while the engine runs stay until it stops (the engine holds their subscriptions).
    std::vector<std::unique_ptr<KdsTcpInboundSource>> _retiredSources;
    std::unique_ptr<KdsHubInboundSource> _hubInboundSource;
    std::unique_ptr<KdsScreenHost> _screenLinkHost;
    std::unique_ptr<KdsScreenLinkClient> _screenClient;
    std::shared_ptr<KdsPortalLink> _portal;
    std::optional<QString> _listenerError;
    KdsRoutingConfig _routingConfig;
    QHash<QString, int> _baseGroupPositions;
    quint64 _routingRevision = 0;
    QString _linkKey;
    KdsLogBuffer _logLines;
    KitchenSenderTally _senders;
    QTimer _cleanupTimer;
    QTimer _portalTimer;
    QTimer _listenerRetryTimer;
    int _ordersSubscription = 0;
    int _configSubscription = 0;
};

} // namespace venquil
