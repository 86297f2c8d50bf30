#pragma once

// The one holder of every long-lived repository, service, query and identity value of a register's sales
// session. createPosShellDependencies builds exactly one per process over the single AppDatabase; the boot
// view publishes it through posShellDependenciesProvider(). Screens, controllers and the LAN runtime read
// their collaborators from it instead of building their own.
//
// Everything here lives on the UI thread's event loop. The repositories, queries and core services are
// synchronous: call them inside a database job (`database.run([&](AppDatabase& d) { ... })`); they are
// built over the same database that job receives. Objects never change after the root built them, except
// `onSyncOutboxDiagnostics` and the content of `giftCardSettings`.

#include "core/email/api_core_email_config.h"
#include "core/printing/order_ticket_service.h"
#include "core/runtime/owner_guard.h"
#include "services/printing/hub_relay_print_adapter.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

class AppDatabase;
class ApiCoreEmailDeliveryProvider;
class AuditRepository;
class SupportModule;
class BufferedKdsHubPostbus;
class CashDrawerKickService;
class CashDrawerLedgerRepository;
class CcvItsPaymentProvider;
class CcvItsStartupRecoveryService;
struct CcvItsStartupRecoveryResults;
class CommandIdempotencyRepository;
class CustomerApiClient;
class CustomerArCloudPush;
class CustomerRepository;
class DeviceReceiptSequenceRepository;
class EmailDeliveryJournalRepository;
class FiscalJournalCloudShipper;
class FiscalJournalRepository;
class FiscalJournalService;
class GiftCardRepository;
class GiftCardService;
class HubHttpClient;
class HubNetworkRuntimeNotifier;
class HubPrintRelayService;
class HubReceiptOutboxRepository;
class InvoiceLineRepository;
class InvoicePaymentRepository;
class InvoiceRepository;
class InvoiceSalesRepository;
class KdsForwardingOrderTicketService;
class KdsHubBuffer;
class LocalInvalidationHub;
class LocalPosPresentationPrefsRepository;
class LocalPosRoleRepository;
class LocalTcpEscPosPrintAdapter;
class NetworkCut;
class LocalUserRepository;
class MasterdataWiring;
class OpenTableStateRepository;
class OrderFoundationRepository;
class OrderLineRepository;
class OrderLockRepository;
class OrderTotalsRepository;
class ParkedOrdersQuery;
class PaymentAttemptRepository;
class PaymentExecutionService;
class PaymentMethodRepository;
class PaymentProviderRegistry;
class PortalSyncService;
class PosLocalKvRepository;
class LocationCloseoutZCoordinator;
class PosProductGridLayoutRepository;
class PrintAdapter;
class PrintCategoryRepository;
class PrintDocumentRepository;
class PrintEventPublisher;
class PrintJournalRepository;
class PrintManagementQuery;
class PrintOrchestrator;
class PrintTransportLanes;
class PrintRequestedEventSubscriber;
class PrintRetryPump;
class PrintRoutingSettingsRepository;
class PrintTargetRepository;
class PrinterConfigBackupPort;
class ProductAvailabilityRepository;
class ProductBarcodeRepository;
class ProductCustomizationQuery;
class ProductModifierLinkRepository;
class ProductPriceRepository;
class ProductPrintRoutingRepository;
class ProductPromptGroupRepository;
class ProductPromptLinkRepository;
class ProductPromptOptionRepository;
class ProductRepository;
class ProductScreenCategoryLinkRepository;
class ReceiptConfigRepository;
class ReportJournalRepository;
class RevenueGroupRepository;
class RuntimeCommandHandler;
class RuntimeMasterdataAuthorityGuard;
class RuntimeTransactionRepository;
class SaleFinalizedOutboxBackgroundScheduler;
class SalesRepository;
class SatellietIdVertaling;
class ScreenCategoryRepository;
class ScreenLayoutApplyRepository;
class SyncEventOutboxProcessor;
class SyncEventOutboxRepository;
class TableRepository;
class TableSectionRepository;
class TablesOverviewQuery;
class TaxRateRepository;
class TcpKdsTicketSender;
class VenquilNetworkProviders;
class VoorraadNaarHoofdkassa;
class VoorraadBoeking;
struct MasterdataApplyTargets;
struct SyncOutboxDiagnosticsSnapshot;

namespace platform {
class RawPrinterSpooler;
}

// The location's gift-card switches, shared through the holder. The boot view fills it once when it enters
// the shell; issuing gift cards reads validity and scope at the moment of issue.
struct LocationGiftCardSettings {
    // Unknown until the boot view applies the stored value; unknown counts as in use.
    std::optional<bool> enabled;
    // Validity in days of newly issued cards; none means no expiry date.
    std::optional<int> validityDays;
    // The redemption scope stored on newly issued cards.
    std::optional<QString> redemptionScope;

    // Whether selling gift cards is on for the session.
    bool isEnabled() const { return enabled.value_or(true); }

    bool operator==(const LocationGiftCardSettings&) const = default;
};

// The late binding through which this register prints on the main register's printers: the hub-relay print
// transport sends through it. Unbound when built; the LAN runtime installs `hubClient` when it starts.
class HubPrintRelayBinding : public HubPrintRelay {
public:
    static constexpr const char* kNoConnectionMessage =
        "hub.print_no_connection: deze kassa is niet met een hoofdkassa verbonden, dus er kan daar niet "
        "geprint worden.";

    // The current client of the main register, or null. Empty until the LAN runtime sets it.
    std::function<std::shared_ptr<HubHttpClient>()> hubClient;

    // Hands the job unchanged to the client's stuurPrintNaarHoofdkassa and passes its failure on. Without a
    // bound function, or when it answers null, throws PrintStateError kNoConnectionMessage.
    QCoro::Task<void> stuurNaarHoofdkassa(QByteArray bytes, QString documentId, QString documentType,
                                          QString roleKey) override;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

// One floor-plan section as the tables screens show it.
struct PosTableSectionView {
    QString id;
    QString name;
    bool isDefault = false;
    qint64 sortOrder = 0;
    qint64 planWidth = 0;
    qint64 planHeight = 0;

    bool operator==(const PosTableSectionView&) const = default;
};

// The tenant's active, undeleted floor sections by sort order, then name; runs its own database job. The
// location id is accepted and not used (sections belong to the tenant).
using LoadTableSections = std::function<QFuture<std::vector<PosTableSectionView>>(const QString& tenantId,
                                                                                  const QString& locationId)>;

// Receives the sync outbox figures after each batch and run (on the event loop).
using SyncOutboxDiagnosticsReceiver = std::function<void(const SyncOutboxDiagnosticsSnapshot&)>;

// What a join changes of the stored registration; fields left none stay as they are.
struct RegistrationChange {
    std::optional<QString> tenantId;
    std::optional<QString> locationId;
    std::optional<QString> companyName;
    std::optional<QString> locationName;
    std::optional<int> kassanummer;
};

// What the side drawer shows of the stored device registration.
struct StoredDeviceRegistration {
    std::optional<int> kassanummer;
    std::optional<QString> deviceLabel;
    std::optional<QString> deviceCode;
    std::optional<QString> companyName;
    std::optional<QString> locationName;
    bool operator==(const StoredDeviceRegistration&) const = default;
};

// Built once by createPosShellDependencies; not copyable. Pointers marked "may be null" are absent in some
// configurations; every other pointer is always set.
struct PosShellDependencies {
    PosShellDependencies(AppDatabase& database, PrintEventPublisher& printEvents);
    ~PosShellDependencies();
    PosShellDependencies(const PosShellDependencies&) = delete;
    PosShellDependencies& operator=(const PosShellDependencies&) = delete;

    // What a close does to the network waits still under way after its grace: the sends to printers and
    // kitchen screens end at once (and later ones are refused), the shared network manager's requests are
    // aborted.
    void cutNetworkWaits();
    void abortNetworkRequests();
    // Closes the read-only connections to the register file (the list reader's, the signage's, the hub's)
    // once their jobs so far have run; a later job opens the file again. Before the file is removed: Windows
    // removes no file that is open.
    std::vector<QFuture<void>> closeDatabaseReaders();
    // What the portal's clients follow: cut by cutNetworkWaits.
    std::shared_ptr<NetworkCut> networkCut;

    // The register database (owned by the program entry).
    AppDatabase& database;
    // A read-only connection to it for the lists the sales page reads again after each sale (the print
    // journal), so those reads do not queue in front of the sale's next steps. May be null (then `database`).
    std::unique_ptr<AppDatabase> listReader;
    // The HTTP client of the cloud payment providers, e-mail and the sync outbox. Declared first so it
    // outlives everything built over it.
    std::unique_ptr<QNetworkAccessManager> network;
    // The start-up work the root set going (interrupted tickets, interrupted terminal payments). The
    // holder lives for the process; should it end earlier, its destructor first lets these finish.
    std::vector<QFuture<void>> startupJobs;
    // This register's tenant and location ids as the business it joined knows them (an extra register);
    // the fiscal journal, the outbox, the drawer ledger, the cash journal and the return lookup book and
    // look up through it. Built and loading from the root on; tests may leave it null.
    std::shared_ptr<SatellietIdVertaling> satelliteIds;
    // The command bus, over its own transaction and idempotency stores. Use inside a database job.
    std::unique_ptr<RuntimeTransactionRepository> runtimeTransactions;
    std::unique_ptr<CommandIdempotencyRepository> commandIdempotency;
    std::unique_ptr<RuntimeCommandHandler> commandHandler;

    // Orders, tables and payment attempts.
    std::unique_ptr<OrderFoundationRepository> orderFoundation;
    std::unique_ptr<OrderLockRepository> orderLocks;
    std::unique_ptr<OrderLineRepository> orderLines;
    std::unique_ptr<OrderTotalsRepository> orderTotals;
    std::unique_ptr<TableRepository> tables;
    std::unique_ptr<OpenTableStateRepository> openTableState;

    // Catalogue and menu structure.
    std::unique_ptr<ProductRepository> products;
    std::unique_ptr<PosProductGridLayoutRepository> productGridLayouts;
    std::unique_ptr<ProductPriceRepository> productPrices;
    std::unique_ptr<TaxRateRepository> taxRates;
    std::unique_ptr<RevenueGroupRepository> revenueGroups;
    std::unique_ptr<PaymentMethodRepository> paymentMethods;

    // Sales ledger and invoices.
    std::unique_ptr<SalesRepository> sales;
    std::unique_ptr<InvoiceRepository> invoices;
    std::unique_ptr<InvoiceSalesRepository> invoiceSales;
    std::unique_ptr<InvoiceLineRepository> invoiceLines;
    std::unique_ptr<InvoicePaymentRepository> invoicePayments;

    // Print configuration and the print chain.
    std::unique_ptr<PrintDocumentRepository> printDocuments;
    std::unique_ptr<PrintJournalRepository> printJournal;
    std::unique_ptr<PrintTargetRepository> printTargets;
    std::unique_ptr<PrintRoutingSettingsRepository> printRoutingSettings;
    // Unbound until the LAN runtime binds it; the hub-relay transport sends through it.
    std::shared_ptr<HubPrintRelayBinding> hubPrintRelayBinding;
    // Prints the jobs of extra registers on this register's printers (main register).
    std::unique_ptr<HubPrintRelayService> hubPrintRelayService;

    // Payments.
    std::unique_ptr<PaymentAttemptRepository> paymentAttempts;
    std::unique_ptr<PaymentProviderRegistry> paymentProviders;
    std::unique_ptr<PaymentExecutionService> paymentExecution;
    // The card-terminal provider; always set by the root.
    std::shared_ptr<CcvItsPaymentProvider> ccvItsProvider;
    // Settles terminal payments a stop of the program interrupted; started once by the root.
    std::unique_ptr<CcvItsStartupRecoveryService> ccvItsStartupRecovery;
    // What that first recovery settled, until the sales page takes it over.
    std::shared_ptr<CcvItsStartupRecoveryResults> ccvItsStartupResults;

    // The customer API address this register talks to: none without one in the build, and none for a
    // business without a portal (a local tenant such as the demonstration register), which then makes
    // no cloud calls at all.
    std::optional<QString> customerApiBaseUrl;
    // The demonstration register (set by the boot from the stored registration): no network calls at all,
    // not even the start-up update check a register of a business without a portal runs; only there does
    // "Pin" without a terminal pay through the demonstration provider.
    bool demonstrationRegister = false;
    // The cloud portal synchronisation; null without a customer API address.
    std::unique_ptr<PortalSyncService> portalSync;

    PrintEventPublisher& printEvents;
    std::unique_ptr<PrintOrchestrator> printOrchestrator;
    // Listens to the print requests from the moment the root returns.
    std::unique_ptr<PrintRequestedEventSubscriber> printRequestedSubscriber;
    // Retries unprinted tickets every 20 s.
    std::unique_ptr<PrintRetryPump> printRetryPump;
    // The transports in the order the orchestrator tries them.
    std::vector<std::shared_ptr<PrintAdapter>> printAdapters;
    // The TCP printer transport among them, whose sends a close cuts.
    std::shared_ptr<LocalTcpEscPosPrintAdapter> tcpPrintAdapter;
    // Creates order tickets and forwards them to the kitchen screens (use inside a database job).
    std::unique_ptr<KdsForwardingOrderTicketService> orderTicketService;
    // The kitchen-screen sender over TCP the ticket service uses.
    std::unique_ptr<TcpKdsTicketSender> kdsTicketSender;
    // The order-ticket policy used while no print routing settings are stored.
    OrderTicketPrintPolicy defaultOrderTicketPrintPolicy;
    std::unique_ptr<PrintManagementQuery> printManagement;
    // Spooler printing and printer listing.
    std::shared_ptr<platform::RawPrinterSpooler> windowsPrinters;
    // The threads of the blocking print transports (spooler, serial), one per printer; cut at the close.
    std::shared_ptr<PrintTransportLanes> printLanes;

    std::unique_ptr<CustomerRepository> customers;
    std::unique_ptr<AuditRepository> audit;
    std::unique_ptr<ReportJournalRepository> reportJournal;
    std::unique_ptr<HubReceiptOutboxRepository> hubReceiptOutbox;
    std::unique_ptr<FiscalJournalRepository> fiscalJournalRepository;
    // The hash-chained fiscal journal (use inside the command's transaction).
    std::unique_ptr<FiscalJournalService> fiscalJournal;

    std::unique_ptr<ProductCustomizationQuery> productCustomization;
    std::unique_ptr<ParkedOrdersQuery> parkedOrdersQuery;
    std::unique_ptr<TablesOverviewQuery> tablesOverview;
    LoadTableSections loadTableSections;

    // The device identity; fixed for the run, except that a fresh register joining a main register takes
    // that register's business (`HubNetworkRuntimeNotifier::adoptBusiness`) and the program restarts.
    QString tenantId;
    QString locationId;
    QString deviceId;
    std::optional<QString> deviceLabel;
    // Writes what a join changed into the device's stored registration, so the next start has it; set by
    // the boot (unset: nothing is stored). Throws when the registration cannot be stored.
    std::function<void(const RegistrationChange&)> updateRegistration;
    // Reads the stored registration again; set by the boot (unset: none stored). Throws when it cannot be
    // read.
    std::function<StoredDeviceRegistration()> readRegistration;

    // Mutable content, filled by the boot view.
    LocationGiftCardSettings giftCardSettings;

    // Local data-changed signals to the screens.
    std::unique_ptr<LocalInvalidationHub> invalidationHub;

    // E-mail through the cloud API.
    std::unique_ptr<EmailDeliveryJournalRepository> emailJournal;
    ApiCoreEmailConfig emailConfig;
    std::unique_ptr<ApiCoreEmailDeliveryProvider> emailProvider;

    std::unique_ptr<SyncEventOutboxRepository> syncOutbox;
    std::unique_ptr<SyncEventOutboxProcessor> syncOutboxProcessor;
    std::unique_ptr<FiscalJournalCloudShipper> fiscalJournalShipper;
    // A client of the customer API; null without a customer API address.
    std::unique_ptr<CustomerApiClient> customerApi;
    // The portal's copy of the printer set-up, over `customerApi`; null without one.
    std::shared_ptr<PrinterConfigBackupPort> printerConfigBackup;
    // The accounts-receivable push (also in the process-wide slot); null without an address.
    std::shared_ptr<CustomerArCloudPush> customerArCloudPush;
    // Set by the sales session controller; the outbox processor's figures go there when set.
    SyncOutboxDiagnosticsReceiver onSyncOutboxDiagnostics;

    // Kitchen tickets through the main register with an offline buffer.
    std::unique_ptr<KdsHubBuffer> kdsHubBuffer;
    std::unique_ptr<BufferedKdsHubPostbus> kdsPostbus;
    // Product availability that reports changes to the main register (use inside a database job).
    std::unique_ptr<ProductAvailabilityRepository> productAvailability;
    std::unique_ptr<VoorraadNaarHoofdkassa> voorraadNaarHoofdkassa;
    // Books the remaining counts of the orders' lines through `voorraadNaarHoofdkassa` (inside a job).
    std::unique_ptr<VoorraadBoeking> voorraadBoeking;
    // On an extra register: how many stock lists the main register broadcast were taken over (event loop
    // only). A fetch of the main register's stock notes it first, so an answer overtaken by a newer
    // broadcast list is known.
    std::uint64_t voorraadLijstenRondgestuurd = 0;
    // The 5-second outbox run; started by the session start, not by the root.
    std::unique_ptr<SaleFinalizedOutboxBackgroundScheduler> saleFinalizedScheduler;

    std::unique_ptr<CashDrawerLedgerRepository> cashDrawerLedger;
    std::unique_ptr<CashDrawerKickService> cashDrawerKick;

    // Answers "replica" until the register's role is known; from the first loaded LAN settings on it follows
    // them (installed by `masterdata`).
    std::unique_ptr<RuntimeMasterdataAuthorityGuard> masterdataGuard;
    // The repositories master-data apply handlers write to (pointers into this holder).
    std::unique_ptr<MasterdataApplyTargets> masterdataApplyTargets;

    std::unique_ptr<PrintCategoryRepository> printCategories;
    std::unique_ptr<ProductPrintRoutingRepository> productPrintRouting;
    std::unique_ptr<GiftCardRepository> giftCardRepository;
    std::unique_ptr<GiftCardService> giftCards;

    // Further stores the root builds for the apply targets and the session.
    std::unique_ptr<ProductBarcodeRepository> productBarcodes;
    std::unique_ptr<ProductModifierLinkRepository> productModifierLinks;
    std::unique_ptr<ProductPromptGroupRepository> productPromptGroups;
    std::unique_ptr<ProductPromptLinkRepository> productPromptLinks;
    std::unique_ptr<ProductPromptOptionRepository> productPromptOptions;
    std::unique_ptr<ScreenCategoryRepository> screenCategories;
    std::unique_ptr<ScreenLayoutApplyRepository> screenLayoutApply;
    std::unique_ptr<ProductScreenCategoryLinkRepository> productScreenCategoryLinks;
    std::unique_ptr<LocalUserRepository> localUsers;
    std::unique_ptr<LocalPosRoleRepository> localRoles;
    std::unique_ptr<ReceiptConfigRepository> receiptConfig;
    std::unique_ptr<LocalPosPresentationPrefsRepository> presentationPrefs;
    std::unique_ptr<TableSectionRepository> tableSections;
    std::unique_ptr<DeviceReceiptSequenceRepository> deviceReceiptSequences;
    std::unique_ptr<PosLocalKvRepository> localKv;

    // The LAN: the values screens watch, the master-data services of both roles, and the one owner of the
    // LAN runtime (idle until the sales screen starts it). Declared last so they end first: the destructor
    // disposes the runtime's owner before anything it reaches goes.
    std::unique_ptr<VenquilNetworkProviders> networkProviders;
    std::unique_ptr<MasterdataWiring> masterdata;
    std::unique_ptr<HubNetworkRuntimeNotifier> hubNetworkRuntime;
    // The location-wide Z of the main register; one for the life of the holder.
    std::unique_ptr<LocationCloseoutZCoordinator> locationCloseoutZ;
    // The support page's settings, probes and launcher; made on first use (supportModuleProvider).
    std::unique_ptr<SupportModule> supportModule;
    // Ends first when the holder goes: what is keyed by this holder (its kitchen display service) tells a
    // holder later made at the same address from this one.
    AsyncLifetime lifetime;
};

// Thrown when the holder is read before the boot view provided it.
class PosShellDependenciesNotProvidedError : public std::logic_error {
public:
    PosShellDependenciesNotProvidedError();
};

// The process-wide access to the one holder. The boot view provides it when it enters the shell; reading it
// before that throws PosShellDependenciesNotProvidedError. Code that can also run outside the shell checks
// isProvided() first.
class PosShellDependenciesProvider {
public:
    static constexpr const char* kNotProvidedMessage =
        "PosShellDependencies must be provided by an override of posShellDependenciesProvider before it is "
        "read (the boot view provides it when it enters the shell).";

    bool isProvided() const { return _holder != nullptr; }
    // Throws PosShellDependenciesNotProvidedError when nothing is provided.
    PosShellDependencies& read() const;
    // The holder stays owned by the caller and must outlive every reader; null withdraws it.
    void provide(PosShellDependencies* holder) { _holder = holder; }

private:
    PosShellDependencies* _holder = nullptr;
};

// The one provider of the process.
PosShellDependenciesProvider& posShellDependenciesProvider();

} // namespace venquil
