#pragma once

// Keeps one register in step with the cloud portal: one synchronisation cycle at once and then every 30
// seconds, never two at a time. A cycle first reports to the portal and asks which master-data sections it
// wants (GET "/customer/v1/device/sync/pending-imports", carrying the settings hash and the LAN address),
// pushes those sections, then pulls the sections the portal has ready (all of them in the first answered
// cycle). Local master-data changes are pushed per section 2 seconds after the last change, when the
// portal allows pushes. Runs on the event loop; built only when a customer API address is configured, and
// then for the whole process.

#include "core/domain/sales/customer_entry.h"
#include "core/json/qt_json.h"
#include "core/portal_sync/location_settings_rules.h"
#include "core/portal_sync/price_level_link.h"
#include "core/portal_sync/pulled_receipt_config.h"
#include "core/portal_sync/pulled_row.h"
#include "core/runtime/clock.h"
#include "core/settings/venquil_settings_enums.h"
#include "services/customer_api/customer_api_client.h"
#include "services/network/lan_interfaces.h"
#include "services/portal_sync/volledige_download_uitkomst.h"
#include "services/settings/settings_ports.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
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
class PortalPriceLevelsPort;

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
    static constexpr const char* kImportPath = "/customer/v1/device/sync/import/";
    // Reads one section from the register database and posts it whole; true when the portal answered 2xx.
    using SectionPush = std::function<QCoro::Task<bool>()>;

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
    // The whole pending set, in the order the sections were added.
    QCoro::Task<QStringList> pendingSectionPushes();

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
    // After the portal's payment-terminal coupling was stored.
    std::function<void()> onPinCouplingChanged;
    // After the portal's printer routing was stored.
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

    // ==== Settings pushes, location settings, terminal coupling and printer routing, price levels and the
    // customer-facing screens' settings (portal_sync_settings_push.cpp, portal_sync_location_settings.cpp,
    // portal_sync_coupling.cpp, portal_sync_price_levels.cpp, portal_sync_adverts.cpp) ====
    static constexpr const char* kPosSettingsPath = "/customer/v1/device/sync/import/pos-settings";
    static constexpr const char* kLocationSettingsPath = "/customer/v1/pos/location-settings";
    static constexpr const char* kRevenueGroupsPath = "/customer/v1/catalog/revenue-groups/";
    static constexpr const char* kPriceListsPath = "/customer/v1/device/sync/import/price-lists";
    static constexpr const char* kPendingGroupPrintCategoryKey = "portal_sync.pending_group_print_category";
    static constexpr const char* kPendingLocationSettingsKey = "portal_sync.pending_location_settings";
    static constexpr const char* kCouplingSigFileName = "pin_portal_coupling_sig.txt";
    static constexpr const char* kPrinterSigFileName = "printer_portal_sig.txt";
    static constexpr const char* kAdvertFolderName = "klantdisplay_reclame";
    static constexpr qint64 kAdvertMaxBytes = 10 * 1024 * 1024;

    // Settings changed on the register, reported to the portal. Values that get no 2xx answer wait under
    // "portal_sync.pending_location_settings" and are sent again at the start of every cycle.
    QCoro::Task<void> pushPosPresentationSettings(PosPresentationPush values);
    QCoro::Task<void> updatePresentationModes(VenquilPosProductScreenCategoryMode categoryMode,
                                              int dagStartUur, QString locationId,
                                              VenquilPosProductTileVisualMode tileVisualMode);
    QCoro::Task<void> updateWerkbonToonPrijzen(int dagStartUur, QString locationId, bool value);
    QCoro::Task<void> updateOrderTicketStyle(int dagStartUur, QString locationId,
                                             std::optional<QString> orderTicketArticleStyle,
                                             std::optional<QString> orderTicketHighlightStyle);
    QCoro::Task<void> updateKpTopMarginLines(int dagStartUur, int lines, QString locationId);
    QCoro::Task<void> updatePrinterRoutingMode(int dagStartUur, QString locationId, QString mode);
    // The group's print category (none: cleared) stays pending until the portal accepts it.
    QCoro::Task<void> updateRevenueGroupPrintCategory(QString revenueGroupId,
                                                      std::optional<QString> printCategoryId);
    const PendingGroupPrintCategories& pendingGroupPrintCategories() const {
        return _pendingGroupPrintCategory;
    }
    const PendingLocationSettings& pendingLocationSettings() const { return _pendingLocationSettings; }

    // Spreads a location settings object over the device's stores (never throws); `doorzetten` hands a new
    // object to `onLocationSettingsForward`.
    QCoro::Task<void> _applyLocationSettings(Json settings, bool doorzetten = true);
    // An object the main register relayed: applied to this register's own location, without its terminal
    // coupling and printer routing, and never forwarded.
    QCoro::Task<void> applyLocationSettingsVanHub(Json payload);
    static std::optional<VenquilPosProductScreenCategoryMode>
    _parseScreenCategoryMode(const std::optional<QString>& text);
    static std::optional<VenquilPosProductTileVisualMode>
    _parseTileVisualMode(const std::optional<QString>& text);
    std::optional<QString> lastForwardedLocationSettingsJson() const {
        return _lastForwardedLocationSettingsJson;
    }
    // Set by the main register's LAN runtime: broadcasts an object to the extra registers.
    std::function<void(const Json& settings)> onLocationSettingsForward;
    // The ordering modes of received settings ("bestelwijzen"); a text that arrives before the handler
    // waits (only the last) and is handed over when it is set.
    void setBestelwijzenHandler(std::function<void(const QString& text)> handler);

    // The device's routing stored in the portal; an empty text sends nothing. Never fails.
    QCoro::Task<void> pushPrinterConfigBackup(QString routingJson);
    // The folder of the signature files (default: the platform's application support folder).
    void setApplicationSupportFolder(QString folder) { _applicationSupportFolder = std::move(folder); }
    QCoro::Task<std::optional<QString>> _readPortalCouplingSig();
    QCoro::Task<void> _writePortalCouplingSig(QString text);
    QCoro::Task<std::optional<QString>> _readPrinterPortalSig();
    QCoro::Task<void> _writePrinterPortalSig(QString text);

    // Price levels: linked with the portal's price lists one at a time; true when the portal accepted.
    QCoro::Task<bool> koppelPrijsniveaus();
    QCoro::Task<void> _pasPrijslijstenToe(std::vector<PortalPriceList> lists,
                                          std::optional<QString> defaultPriceListId);
    QCoro::Task<std::vector<schema::ProductPrice>> _lokalePrijsniveauPrijzen();
    // Called once by the sales screen at start-up; price lists that arrived before are applied then.
    void wirePriceNotifiers(std::shared_ptr<PortalPriceLevelsPort> priceLevels);
    // Whether the register may link its levels; unset, or an answer of none, counts as yes.
    std::function<std::optional<bool>()> priceLevelLinkAllowed;
    bool priceLevelLinkRetryPending() const { return _priceLevelLinkRetryPending; }
    bool priceLevelRenamesApplied() const { return _priceLevelRenamesApplied; }

    // The customer display's adverts and the kiosk screensaver from the portal's location settings.
    QCoro::Task<void> fetchAndApplyKlantdisplayReclameConfig(QString locationId);
    QCoro::Task<void> fetchAndApplyKioskScreensaverConfig(QString locationId);
    QCoro::Task<std::optional<QString>> _downloadAndSaveKlantdisplayReclame(QString url, int index);

private:
    QCoro::Task<void> _laadPendingGroupPrintCategory();
    QCoro::Task<void> _bewaarPendingGroupPrintCategory();
    QCoro::Task<bool> _patchGroupPrintCategory(QString revenueGroupId,
                                               std::optional<QString> printCategoryId);
    QCoro::Task<void> _laadPendingLocationSettings();
    QCoro::Task<void> _bewaarPendingLocationSettings();
    QCoro::Task<void> _putLocationSettings(int dagStartUur, QString locationId, Json values);
    QCoro::Task<void> _retryPendingLocationSettings();
    // Step 6 of the pending-imports check: the received settings, else the price-level retry.
    QCoro::Task<void> _afterPendingImports(std::optional<Json> locationSettings);
    QCoro::Task<void> _applyLocationSettingsSteps(Json settings, bool doorzetten, bool ownHardware);
    QCoro::Task<void> _applyPinCoupling(Json settings, QString locationId);
    QCoro::Task<void> _applyPrinterRouting(Json printerRouting);
    QString _supportFilePath(const char* fileName) const;
    QCoro::Task<bool> _koppelPrijsniveausNu();

    std::optional<QFuture<std::optional<QString>>> _pendingGroupPrintCategoryLoad;
    PendingGroupPrintCategories _pendingGroupPrintCategory;
    bool _pendingGroupPrintCategoryLoaded = false;
    std::optional<QFuture<std::optional<QString>>> _pendingLocationSettingsLoad;
    PendingLocationSettings _pendingLocationSettings;
    bool _pendingLocationSettingsLoaded = false;
    std::optional<QString> _lastForwardedLocationSettingsJson;
    std::function<void(const QString&)> _bestelwijzenHandler;
    std::optional<QString> _pendingBestelwijzen;
    bool _locationSettingsAppliedOnce = false;
    QString _applicationSupportFolder;
    std::shared_ptr<PortalPriceLevelsPort> _priceLevels;
    std::optional<std::pair<std::optional<QString>, std::vector<PortalPriceList>>> _pendingPriceLists;
    bool _priceLevelLinkRetryPending = false;
    bool _priceLevelRenamesApplied = true;
    std::optional<QFuture<bool>> _priceLevelLinkTail; // the last link started
    // The advert list text last downloaded completely, with its files.
    std::optional<std::pair<QString, QStringList>> _lastAdvertDownload;

public:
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

    // Pushing master-data sections (portal_sync_push.cpp). The fourteen routines read their section in one
    // database job and POST it; each gives whether the portal answered 2xx and raises on a database or
    // decoding error.
    void _registerSectionPushes();
    QCoro::Task<bool> _postSection(QString section, std::function<QByteArray(AppDatabase&)> readBody,
                                   CustomerApiHeaders headers = {});
    // Runs the section's routine; a 2xx removes the section from the pending set unless a newer local
    // change of it arrived meanwhile.
    QCoro::Task<bool> _runSectionPush(QString section);
    // Step 2 after the asked sections: every still pending section not tried yet in this step (the
    // debounced ones only while pushes are allowed). When received location settings left pushes off, the
    // debounced sections leave the set instead: the portal's state is then pulled.
    QCoro::Task<void> _pushStillPendingSections(std::set<QString> alreadyTried,
                                                bool locationSettingsReceived);
    QCoro::Task<bool> _syncTaxRates();
    QCoro::Task<bool> _syncRevenueGroups();
    QCoro::Task<bool> _syncPrintCategories();
    QCoro::Task<bool> _syncTables();
    QCoro::Task<bool> _syncArticles();
    QCoro::Task<bool> _syncModifierLinks();
    QCoro::Task<bool> _syncTableSections();
    QCoro::Task<bool> _syncUsers();
    QCoro::Task<bool> _syncScreenCategories();
    QCoro::Task<bool> _syncPrompts();
    QCoro::Task<bool> _syncRoles();
    QCoro::Task<bool> _syncReceiptConfig();
    QCoro::Task<bool> _syncPaymentMethods();
    QCoro::Task<bool> _syncKioskCategories();
    // Marks per section added to the pending set (every addPendingSectionPush), counted: a section push
    // removes the mark only when none was added while it ran.
    std::map<QString, quint64> _pendingChangeSerials;
    // The time of the 5-minute LAN address cache.
    const Clock* _clock = &SystemClock::instance();

public:
    // The clock of the LAN address cache (tests); default the system clock.
    void setClock(const Clock& clock) { _clock = &clock; }

private:
    std::optional<QString> resolveLocalIp();
    void firePush(const QString& section);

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
