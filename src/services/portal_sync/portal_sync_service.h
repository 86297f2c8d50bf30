#pragma once

// Keeps one register in step with the cloud portal: one synchronisation cycle at once and then every 30
// seconds, never two at a time. A cycle first reports to the portal and asks which master-data sections it
// wants (GET "/customer/v1/device/sync/pending-imports", carrying the settings hash and the LAN address),
// pushes those sections, then pulls the sections the portal has ready (all of them in the first answered
// cycle). Local master-data changes are pushed per section 2 seconds after the last change, when the
// portal allows pushes. Runs on the event loop; built only when a customer API address is configured, and
// then for the whole process.

#include "core/domain/customer_entry.h"
#include "core/json/qt_json.h"
#include "core/portal_sync/pulled_receipt_config.h"
#include "core/portal_sync/pulled_row.h"
#include "services/customer_api/customer_api_client.h"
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
#include <set>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

class AppDatabase;
class CustomerArCloudPush;
class GiftCardRepository;

class PortalSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{30'000};
    static constexpr std::chrono::milliseconds kPushDebounce{2'000};
    static constexpr std::chrono::milliseconds kImmediatePushTimeout{8'000};
    static constexpr const char* kPendingImportsPath = "/customer/v1/device/sync/pending-imports";
    static constexpr const char* kPrinterConfigPath = "/customer/v1/device/printer-config";
    static constexpr const char* kPendingExportsPath = "/customer/v1/device/sync/pending-exports";
    static constexpr const char* kExportPath = "/customer/v1/device/sync/export/";
    // The key-value entry holding the sections with a local change the portal has not accepted yet.
    static constexpr const char* kPendingSectionPushesKey = "portal_sync.pending_section_pushes";
    // Consecutive failed applies of a section after which the portal is told.
    static constexpr int kSectionFailureCap = 3;
    static constexpr int kFailAckMessageLength = 500;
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
    // One cycle, its steps in their fixed order; returns at once when a cycle is running.
    QCoro::Task<void> runCycle();
    bool isCycleRunning() const { return _cycleRunning; }
    int completedCycles() const { return _completedCycles; }

    // The push routine of a section of the push order ("tax_rates", ..., "payment_methods") or
    // "kiosk_categories"; replaces an earlier one.
    void registerSectionPush(const QString& section, SectionPush push);

    // The section a changed entity type belongs to ("payment_method" → "payment_methods"); none for other
    // types.
    static std::optional<QString> sectionForEntity(const QString& entityType);
    // The sections the pending-imports step pushes when asked, in this order.
    static const std::vector<QString>& pushOrder();
    // The fourteen pulled sections, in the order in which they are applied.
    static const std::vector<QString>& pullOrder();
    // "tax_rates" → "tax-rates".
    static QString exportPathName(const QString& section);

    // The sections with a local change that the portal has not accepted yet (kept in the register
    // database): while one is listed, a pull neither applies nor acknowledges it.
    QCoro::Task<void> addPendingSectionPush(QString section);
    QCoro::Task<void> removePendingSectionPush(QString section);
    QCoro::Task<bool> isSectionPushPending(QString section);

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
    // For each customer the portal handed out and this register stored (the main register passes it on to
    // its extra registers).
    std::function<void(const CustomerEntry&)> onCustomerPulled;

    // The names of the last location settings that carried one of them (a missing one as none).
    std::optional<QString> companyName() const { return _companyName; }
    std::optional<QString> locationName() const { return _locationName; }
    // Whether, according to the portal, a main register already runs at this location; false until known.
    bool hoofdkassaOpFiliaal() const { return _hoofdkassaOpFiliaal; }

    // The last outcome reported for the first full download (also the unreachable ones before it); none
    // before the first.
    std::optional<VolledigeDownloadUitkomst> laatsteVolledigeDownload() const {
        return _laatsteVolledigeDownload;
    }
    // Asks for a new full download and runs a cycle; returns at once when a cycle is running (its pull
    // step, or the next cycle's, does the full download).
    QCoro::Task<void> haalAllesOpnieuwOp();
    // Step 3 of a cycle: the pull of the pending sections, or the first full download. Never throws.
    QCoro::Task<void> checkAndApplyPendingExports();

    CustomerApiClient& client() { return *_client; }
    // The documents folder whose "branding" folder receives the pulled receipt logos (default: the
    // platform's documents folder).
    void setDocumentsFolder(QString folder) { _documentsFolder = std::move(folder); }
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
    // The section names of one pull: every name the portal listed, or all fourteen after a full download.
    void syncCompleted(const QStringList& sections);
    // The outcome of the first full download, and of every unanswered pending-exports request before it.
    void volledigeDownload(const venquil::VolledigeDownloadUitkomst& outcome);
    // When the portal's permission to push master data changed.
    void masterdataPushEnabledChanged(bool enabled);

private:
    // Writes one decoded export into the register database, inside a job.
    using SectionWriter = void (*)(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);
    using ApplyRoutine = QCoro::Task<void> (PortalSyncService::*)();

    // The steps of a cycle; the empty ones are filled by the gift-card, accounts-receivable and
    // print-category retry work.
    QCoro::Task<void> _retryPendingGroupPrintCategoryUpdates();
    QCoro::Task<void> checkAndExecutePendingImports();
    QCoro::Task<void> _pushPendingGiftCards();
    QCoro::Task<void> _pullGiftCards();
    QCoro::Task<void> _pullArCustomersAndInvoiceStatuses();
    // Gift cards and accounts receivable (steps 4 to 6).
    static constexpr const char* kGiftCardsPushPath = "/customer/v1/gift-cards/batch-sync";
    static constexpr const char* kGiftCardsPullPath = "/customer/v1/device/gift-cards";
    QCoro::Task<void> _pushFactuurontvangsten(QString tenantId, std::shared_ptr<CustomerArCloudPush> push);

    // The export of a section; none when the portal gave no usable answer (then counted).
    QCoro::Task<std::optional<Json>> _haalExport(QString path, CustomerApiHeaders extraHeaders = {});
    QCoro::Task<bool> _applySectionWithRetryCap(QString section);
    QCoro::Task<bool> _postSectionFailAck(QString exportPathName, QString message);
    QCoro::Task<void> _downloadAllSections();
    void _meldVolledigeDownload(const VolledigeDownloadUitkomst& outcome);
    // Whether a local change of the section waits for the portal, so a pull must leave it alone.
    QCoro::Task<bool> sectionHeldBack(QString section);
    static ApplyRoutine applyRoutineOf(const QString& section);

    // Fetch, one database job, then the acknowledgement; raises when the rows cannot be stored.
    QCoro::Task<void> applyPulledSection(QString section, SectionWriter writer,
                                         CustomerApiHeaders headers = {});
    QCoro::Task<void> _applyTaxRates();
    QCoro::Task<void> _applyRevenueGroups();
    QCoro::Task<void> _applyKioskCategories();
    QCoro::Task<void> _applyPrintCategories();
    QCoro::Task<void> _applyTableSections();
    QCoro::Task<void> _applyTables();
    QCoro::Task<void> _applyArticles();
    QCoro::Task<void> _applyModifierLinks();
    QCoro::Task<void> _applyRoles();
    QCoro::Task<void> _applyUsers();
    QCoro::Task<void> _applyScreenCategories();
    QCoro::Task<void> _applyPrompts();
    QCoro::Task<void> _applyReceiptConfig();
    QCoro::Task<void> _applyPaymentMethods();
    // The logo of one kind ("header", "footer") downloaded into the branding folder: its path; on a
    // failure the stored path stays while the file of an earlier download is there, else it is cleared.
    QCoro::Task<PulledLogoPath> _downloadAndSaveLogo(std::optional<QString> url, QString kind);

    std::optional<QString> resolveLocalIp();
    void firePush(const QString& section);
    void takeLocationSettings(const Json& settings);

    std::unique_ptr<CustomerApiClient> _client;
    QString _documentsFolder;
    std::unique_ptr<QNetworkAccessManager> _downloads; // for images the portal names, without its headers
    AppDatabase& _database;
    std::unique_ptr<GiftCardRepository> _giftCards;
    QString _locationId;
    QString _tenantId;
    LanInterfaceSource _lanInterfaces;

    QTimer _timer;
    bool _cycleRunning = false;
    int _completedCycles = 0;
    bool _fullDownloadDone = false;
    std::map<QString, int> _sectionFailures;
    std::map<QString, QString> _sectionLastErrors;
    std::set<QString> _unsentFailAcks;
    int _exportFetchFailures = 0;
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
    std::optional<VolledigeDownloadUitkomst> _laatsteVolledigeDownload;
};

} // namespace venquil
