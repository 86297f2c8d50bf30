#pragma once

// Keeps one register in step with the cloud portal: one synchronisation cycle at once and then every 30
// seconds, never two at a time. A cycle first reports to the portal and asks which master-data sections it
// wants (GET "/customer/v1/device/sync/pending-imports", carrying the settings hash and the LAN address),
// pushes those sections, then runs the further steps installed on it. Local master-data changes are
// pushed per section 2 seconds after the last change, when the portal allows pushes. Runs on the event
// loop; built only when a customer API address is configured, and then for the whole process.

#include "core/json/qt_json.h"
#include "services/network/lan_interfaces.h"
#include "services/portal_sync/volledige_download_uitkomst.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class CustomerApiClient;
class GiftCardRepository;

class PortalSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{30'000};
    static constexpr std::chrono::milliseconds kPushDebounce{2'000};
    static constexpr std::chrono::milliseconds kImmediatePushTimeout{8'000};
    static constexpr const char* kPendingImportsPath = "/customer/v1/device/sync/pending-imports";
    static constexpr const char* kPrinterConfigPath = "/customer/v1/device/printer-config";

    // One step of a cycle; its own failures are its own (it should not throw).
    using CycleStep = std::function<QCoro::Task<void>()>;
    // Reads one section from the register database and posts it whole.
    using SectionPush = std::function<QCoro::Task<void>()>;

    PortalSyncService(std::unique_ptr<CustomerApiClient> client, AppDatabase& database,
                      std::unique_ptr<GiftCardRepository> giftCards, QString locationId, QString tenantId,
                      std::chrono::milliseconds interval = kDefaultInterval,
                      LanInterfaceSource lanInterfaces = systemLanInterfaces(), QObject* parent = nullptr);
    ~PortalSyncService() override;

    // Runs one cycle at once (not awaited) and, the first time, starts the periodic timer.
    void start();
    bool isStarted() const { return _timer.isActive(); }
    // One cycle; returns at once when a cycle is running.
    QCoro::Task<void> runCycle();
    bool isCycleRunning() const { return _cycleRunning; }
    int completedCycles() const { return _completedCycles; }

    // Steps run after the pending-imports step, in the order added.
    void addCycleStep(CycleStep step);
    // The push routine of a section of the push order ("tax_rates", ..., "payment_methods") or
    // "kiosk_categories"; replaces an earlier one.
    void registerSectionPush(const QString& section, SectionPush push);

    // The section a changed entity type belongs to ("payment_method" → "payment_methods"); none for other
    // types.
    static std::optional<QString> sectionForEntity(const QString& entityType);
    // The sections the pending-imports step pushes when asked, in this order.
    static const std::vector<QString>& pushOrder();

    // Schedules the push of the entity type's section 2 seconds later (a later change restarts the wait);
    // at that moment the section is sent only when pushes are allowed. Unknown types, or a section without
    // push routine, do nothing.
    void pushSectionForEntity(const QString& entityType);
    // Pushes the section at once when pushes are allowed and it has a routine; true when the routine ended
    // within 8 seconds without error.
    QCoro::Task<bool> pushSectionForEntityNu(QString entityType);

    // Whether the portal lets this register push its master data (set from the location settings).
    bool masterdataPushEnabled() const { return _masterdataPushEnabled; }
    void setMasterdataPushEnabled(bool enabled);

    // The "printerConfigJson" text of the portal's printer configuration backup when it is a non-empty
    // text; none otherwise, also on any failure.
    QCoro::Task<std::optional<QString>> fetchPrinterConfigBackup();

    // The moment of the last answered pending-imports request (UTC).
    std::optional<QDateTime> lastPortalContactAt() const { return _lastPortalContactAt; }
    // The settings hash last received from the portal.
    std::optional<QString> settingsHash() const { return _settingsHash; }
    // The sales screen's layout mode ("compact", "portrait", "standard", "wide"), sent with every request.
    void setLayoutMode(std::optional<QString> layoutMode) { _layoutMode = std::move(layoutMode); }

    // Callbacks set by the sales page; empty by default.
    // After the company and location name of received location settings were cached.
    std::function<void(std::optional<QString> companyName, std::optional<QString> locationName)>
        onLocationInfo;
    // At the end of handling every received location settings object.
    std::function<void()> onLocationSettingsApplied;
    // After every answered pending-imports request.
    std::function<void()> onPendingImportsChecked;
    // After the portal's payment-terminal coupling was stored (not stored by this service yet).
    std::function<void()> onPinCouplingChanged;
    // After the portal's printer routing was stored (not stored by this service yet).
    std::function<void()> onPrinterRoutingChanged;

    // The names of the last location settings that carried one of them (a missing one as none).
    std::optional<QString> companyName() const { return _companyName; }
    std::optional<QString> locationName() const { return _locationName; }
    // Whether, according to the portal, a main register already runs at this location; false until known.
    bool hoofdkassaOpFiliaal() const { return _hoofdkassaOpFiliaal; }

    // The outcome of this run's complete download once one finished; none before.
    std::optional<VolledigeDownloadUitkomst> laatsteVolledigeDownload() const {
        return _laatsteVolledigeDownload;
    }
    // Asks for a new complete download: the next answered check reports its outcome again. Runs a cycle.
    QCoro::Task<void> haalAllesOpnieuwOp();

    CustomerApiClient& client() { return *_client; }
    AppDatabase& database() { return _database; }
    GiftCardRepository& giftCards() { return *_giftCards; }
    const QString& locationId() const { return _locationId; }
    const QString& tenantId() const { return _tenantId; }

Q_SIGNALS:
    // After each answered pending-imports request.
    void portalContact(const QDateTime& at);
    // The location settings object of a pending-imports answer, for the location-settings apply.
    void locationSettingsReceived(const venquil::Json& locationSettings);
    void cycleCompleted();
    // The sections applied by one pull (the service applies no pulled sections yet, so it is not emitted).
    void syncCompleted(const QStringList& sections);
    // The outcome of a complete download, and of every unanswered check while none has finished.
    void volledigeDownload(const venquil::VolledigeDownloadUitkomst& outcome);
    // When the portal's permission to push master data changed.
    void masterdataPushEnabledChanged(bool enabled);

private:
    QCoro::Task<void> checkAndExecutePendingImports();
    std::optional<QString> resolveLocalIp();
    void firePush(const QString& section);
    void takeLocationSettings(const Json& settings);
    void reportVolledigeDownload(bool answered);

    std::unique_ptr<CustomerApiClient> _client;
    AppDatabase& _database;
    std::unique_ptr<GiftCardRepository> _giftCards;
    QString _locationId;
    QString _tenantId;
    LanInterfaceSource _lanInterfaces;

    QTimer _timer;
    bool _cycleRunning = false;
    int _completedCycles = 0;
    std::vector<CycleStep> _steps;
    std::map<QString, SectionPush> _pushes;
    QHash<QString, QTimer*> _pushDebounceTimers;
    bool _masterdataPushEnabled = false;
    std::optional<QString> _settingsHash;
    std::optional<QString> _layoutMode;
    std::optional<QDateTime> _lastPortalContactAt;
    std::optional<QString> _localIp;
    std::optional<QDateTime> _localIpAt;
    std::optional<QString> _companyName;
    std::optional<QString> _locationName;
    bool _hoofdkassaOpFiliaal = false;
    bool _volledigeDownloadGemeld = false;
    std::optional<VolledigeDownloadUitkomst> _laatsteVolledigeDownload;
};

} // namespace venquil
