/*
 * Builds the object graph of one register session by hand and returns it in a single
 * heap-allocated holder. The long factory goes from the shared basics through repositories,
 * printing, the command bus, payments, e-mail, sync and stock to the LAN, because later objects
 * take references or raw pointers to earlier ones in the same holder. The presence of a portal
 * address decides whether the cloud parts exist. Clean-up after an interrupted run goes through
 * the helper functions at the top, whose futures are gathered in startupJobs while the factory
 * carries on. Callbacks reach the holder by its fixed heap address.
 */
#include "app/pos_shell/session/create_pos_shell_dependencies.h"

#include "app/reporting/location_closeout_z_coordinator.h"
#include "services/network/hub_runtime/hub_network_runtime.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/masterdata_wiring.h"
#include "app/network/venquil_network_providers.h"

#include "core/audit/audit_repository.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/environment/venquil_environment.h"
#include "core/export/checkpoint_restore.h"
#include "core/export/export_checkpoint_service.h"
#include "core/integrations/payments/mock_async_payment_provider.h"
#include "core/integrations/payments/payment_provider_registry.h"
#include "core/kitchen/hub_buffer/kds_hub_buffer.h"
#include "core/masterdata/masterdata_apply_targets.h"
#include "core/masterdata/masterdata_change_hook.h"
#include "core/online/online_order_ticket.h"
#include "core/printing/printer_routing_mode.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/pos_product_grid_apply_repository.h"
#include "core/repositories/catalogue/pos_product_grid_layout_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/screen_category_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/journals/email_delivery_journal_repository.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/repositories/journals/hub_receipt_outbox_repository.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/order_totals_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/repositories/printing/product_print_routing_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/owner_guard.h"
#include "core/settings/location_email_settings.h"
#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "core/use_cases/payments/payment_attempt_commands.h"
#include "core/use_cases/pdf/a4_report_pdf_renderer.h"
#include "core/use_cases/printing/ccv_its_terminal_receipt_renderer.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/printing/kds_schermen_json.h"
#include "core/use_cases/printing/order_ticket_renderer.h"
#include "core/use_cases/printing/print_management_query.h"
#include "core/use_cases/printing/receipt_renderers.h"
#include "core/use_cases/printing/test_print_renderer.h"
#include "core/use_cases/printing/ticket_renderers.h"
#include "core/use_cases/reporting/thermal_report_escpos_renderer.h"
#include "core/use_cases/sales/orders/empty_leftover_orders.h"
#include "core/use_cases/sales/orders/product_customization_query.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"
#include "core/use_cases/sales/tables/tables_overview_query.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "platform/documents_folder.h"
#include "platform/raw_printer_spooler.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/customer_api/customer_ar_cloud_push_slot.h"
#include "services/email/api_core_email_delivery_provider.h"
#include "services/kds/buffered_kds_hub_postbus.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/network/local_invalidation_hub.h"
#include "services/payments/ccv_its_payment_provider.h"
#include "services/payments/ccv_its_startup_recovery_service.h"
#include "services/payments/msp_app2app_payment_provider.h"
#include "services/payments/multisafepay_cloud_payment_provider.h"
#include "services/payments/multisafepay_qr_payment_provider.h"
#include "services/payments/payment_execution_service.h"
#include "services/payments/viva_cloud_payment_provider.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/printing/a4_report_not_supported_print_adapter.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "services/printing/hub_print_relay_service.h"
#include "services/printing/hub_relay_print_adapter.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "services/printing/kds_ticket_sender.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "services/printing/print_retry_pump.h"
#include "services/printing/print_transport_lanes.h"
#include "services/printing/printer_config_backup.h"
#include "services/printing/serial_print_adapter.h"
#include "services/printing/windows_spooler_print_adapter.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "services/sync/sync_event_outbox_processor.h"

#include <QCoroFuture>
#include <QDir>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace venquil {

namespace create_pos_shell_dependencies_detail {

// Terminal payments a stop of the program interrupted are settled once, in the background.
QCoro::Task<void> recoverTerminalPayments(CcvItsStartupRecoveryService* recovery,
                                          std::shared_ptr<CcvItsStartupRecoveryResults> keptArgument) {
    // This shared pointer lives in the coroutine frame, so the results object survives the wait
    // below even if the holder lets go of its own reference.
    const std::shared_ptr<CcvItsStartupRecoveryResults> kept = keptArgument;
    auto recovering = asOutcome<std::exception>([recovery] { return recovery->recover(); });
    // After this wait the raw recovery pointer must not be touched: the outcome may be OwnerGone,
    // meaning the service was destroyed in the meantime. The branches below therefore use only the
    // outcome and the shared results, and OwnerGone is tested before the general failure so that a
    // normal shutdown is not logged as one.
    const TaskOutcome<std::vector<CcvItsRecoveryResult>> results = co_await recovering;
    // Only the end of the program stops it (the holder's destructor), which ends its lifetime.
    if (results.holds<OwnerGone>()) {
        vlog(QStringLiteral("[CcvItsStartupRecovery] gestopt bij het afsluiten; volgende start opnieuw"));
    } else if (!results) {
        vlog(QStringLiteral("[CcvItsStartupRecovery] herstel mislukt: ") + results.errorMessage());
    } else if (!results->empty()) {
        vlog(QStringLiteral("[CcvItsStartupRecovery] ") + QString::number(results->size()) +
             QStringLiteral(" onderbroken pinbetaling(en) afgehandeld"));
        // Written only when at least one payment was handled. With nothing to recover, after a
        // failure or at shutdown, the shared object stays as it was created.
        kept->results = results.value();
    }
}

// Cash attempts that a stop of the program left "created" (after "Contant", before the payment was
// recorded) took no cash: they are cancelled, on the worker before this run can take a payment, so the
// checkout neither counts nor offers them. Never throws.
void cancelInterruptedCashAttempts(AppDatabase& database, RuntimeCommandHandler& bus, const QString& deviceId,
                                   const Clock& clock) {
    // An exception from the listing or from a command ends the whole pass with one log line.
    // Attempts not reached by then keep the status "created", and the next start finds them again.
    // Nothing leaves the function, so the future of the startup job that runs it carries no error
    // from here.
    try {
        int cancelled = 0;
        // Both filters matter. Other payment methods are left alone, because a card payment may
        // have gone through at the terminal while the program was down; the terminal recovery
        // deals with those.
        for (const PaymentAttemptEntry& attempt : PaymentAttemptRepository(database).listByMethodAndStatus(
                 QStringLiteral("cash"), QStringLiteral("created"))) {
            // The first metadata value is built from the attempt's own id, so it is the same at
            // each start: attempt "a1" always gives "startup.cash_attempt_lapsed.a1". That suits
            // the idempotency demanded below; a fresh random id would make a repeated cancellation
            // look like a new command.
            const CancelPaymentAttemptCommand command{
                CommandMetadata{QStringLiteral("startup.cash_attempt_lapsed.") + attempt.id, deviceId,
                                clock.nowUtc().toUTC(), std::nullopt, true},
                attempt.id};
            CancelPaymentAttemptCommandExecutor executor(database);
            // The cancellation goes through the command bus in a transaction instead of writing to
            // the repository directly. A refusal comes back as a result and is logged, and the
            // loop goes on with the next attempt; only an exception stops it. With three attempts
            // of which one is refused, the total logged is 2.
            const CommandResult<QString> result =
                bus.run(command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
            if (result.isSuccess())
                ++cancelled;
            else
                vlog(QStringLiteral("[betalingen] onderbroken contante betaling niet geannuleerd: ") +
                     result.error().message);
        }
        if (cancelled > 0)
            vlog(QStringLiteral("[betalingen] %1 onderbroken contante betaling(en) geannuleerd")
                     .arg(cancelled));
    } catch (const std::exception& e) {
        vlog(QStringLiteral("[betalingen] onderbroken contante betalingen niet nagelopen: ") +
             QString::fromUtf8(e.what()));
    }
}

// The empty leftover orders of earlier runs cancelled; never throws.
void cancelEmptyLeftovers(AppDatabase& database, const QString& deviceId, const QDateTime& started) {
    // The count is logged only when something was cancelled, so an ordinary start leaves no line.
    // A failure is logged and dropped, since leftover orders must not keep the register from
    // starting.
    try {
        const int cancelled = cancelEmptyLeftoverOrders(database, deviceId, started);
        if (cancelled > 0)
            vlog(QStringLiteral(
                     "[bestellingen] %1 lege open bestelling(en) van een eerdere sluiting geannuleerd")
                     .arg(cancelled));
    } catch (const std::exception& e) {
        vlog(QStringLiteral("[bestellingen] lege open bestellingen niet nagelopen: ") +
             QString::fromUtf8(e.what()));
    }
}

// Tickets an ended process left "printing" become "failed" first, so the pump prints them again; the pump
// starts whatever that step gives.
QCoro::Task<void> startRetryPump(QPointer<PrintRetryPump> pump) {
    // A QCoro task runs as soon as it is called, so the recovery is already requested while the
    // factory is still building the rest. The pump must exist at this point; only after the wait
    // can the guarded pointer have become null.
    auto recovering = asOutcome<std::exception>([&pump] { return pump->recoverInterruptedTickets(); });
    const TaskOutcome<int> recovered = co_await recovering;
    // A failed recovery is logged but does not hold back the pump. Tickets that were already
    // retryable still get printed; those left "printing" wait for a later recovery.
    if (!recovered)
        vlog(QStringLiteral("[PrintRetryPump] herstel van onderbroken bonnen mislukt: ") +
             recovered.errorMessage());
    // The QPointer turns null when the pump is destroyed during the wait, for instance when the
    // session closes right after opening. Starting before the recovery has ended would let the
    // pump look for work while interrupted tickets are not yet marked "failed".
    if (pump)
        pump->start();
}

// Turns an absent or blank address into none and trims the rest: "  " gives none, " x " gives "x".
// The factory decides on the cloud parts merely by asking whether the optional has a value, so a
// blank text that got through would switch them on with an unusable address.
std::optional<QString> configuredAddress(const std::optional<QString>& address) {
    if (!address || address->trimmed().isEmpty())
        return std::nullopt;
    return address->trimmed();
}

// The order-ticket settings the holder offers as its default. Food goes to "kitchen" and drinks to
// "bar", and the default station is "kitchen". The tables for print categories and printer roles
// are emptied explicitly, so the result does not depend on what the struct starts with.
OrderTicketPrintPolicy defaultOrderTicketPrintPolicy() {
    OrderTicketPrintPolicy policy;
    policy.printOrderTicketsOnTableBooking = true;
    policy.werkbonToonPrijzen = false;
    policy.revenueGroupTargets = {{QStringLiteral("rev-food"), QStringLiteral("kitchen")},
                                  {QStringLiteral("rev-drinks"), QStringLiteral("bar")}};
    policy.printCategoryTargets.clear();
    policy.revenueGroupPrintCategories.clear();
    policy.printerRoleTargets.clear();
    policy.printerRoutingMode = defaultPrinterRoutingMode();
    policy.defaultStation = QStringLiteral("kitchen");
    policy.kpTopMarginLines = 0;
    policy.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    policy.orderTicketHighlightStyle = QStringLiteral("geen");
    return policy;
}

} // namespace create_pos_shell_dependencies_detail

// Sets only the portal address. When the environment has none, the option still gets a value, an
// empty text, which keeps the factory from looking it up a second time; configuredAddress then
// reduces it to none. Options built without this function may leave the address unset, and in that
// case the factory does the lookup itself.
PosShellRootOptions PosShellRootOptions::fromEnvironment() {
    PosShellRootOptions options;
    options.customerApiBaseUrl = VenquilEnvironment::tryResolveCustomerApiBaseUrl().value_or(QString());
    return options;
}

// Takes its options from the environment and hands over to the full overload. The documents
// folder, printer spooler and intervals keep the defaults of the options struct, since
// fromEnvironment fills in nothing but the address.
std::unique_ptr<PosShellDependencies>
createPosShellDependencies(AppDatabase& database, const QString& deviceId,
                           const std::optional<QString>& deviceLabel, const QString& locationId,
                           const QString& tenantId, PrintEventPublisher& printEvents) {
    return createPosShellDependencies(database, deviceId, deviceLabel, locationId, tenantId, printEvents,
                                      PosShellRootOptions::fromEnvironment());
}

// The database and the print events are held by reference and must outlive the returned holder.
// The id texts are copied wherever a callback or job keeps them, so the caller's strings may go
// after the call. Options are read only here; changing them later has no effect on the built
// objects.
std::unique_ptr<PosShellDependencies>
createPosShellDependencies(AppDatabase& database, const QString& deviceId,
                           const std::optional<QString>& deviceLabel, const QString& locationId,
                           const QString& tenantId, PrintEventPublisher& printEvents,
                           const PosShellRootOptions& options) {
    using namespace create_pos_shell_dependencies_detail;
    auto deps = std::make_unique<PosShellDependencies>(database, printEvents);
    // A short name for the holder. The object stays at the same address when the unique_ptr is
    // returned, which is what allows objects and callbacks below to keep references to it.
    // Replacing a member after something has taken its address would leave that user with a
    // dangling pointer.
    PosShellDependencies& d = *deps;
    d.tenantId = tenantId;
    d.locationId = locationId;
    d.deviceId = deviceId;
    d.deviceLabel = deviceLabel;
    d.network = std::make_unique<QNetworkAccessManager>();
    d.listReader = database.openReader();

    // A business without a portal (a local tenant) gets no address, so nothing below calls the cloud.
    const std::optional<QString> customerApiBaseUrl =
        !isLocalBusinessTenant(tenantId)
            ? configuredAddress(options.customerApiBaseUrl
                                    ? options.customerApiBaseUrl
                                    : VenquilEnvironment::tryResolveCustomerApiBaseUrl())
            : std::nullopt;
    // None for a local tenant, for a missing address and for a blank one. From here on this one
    // optional decides whether the cloud payment providers, the customer push, the portal sync,
    // the customer client and the printer configuration backup are created, so code using those
    // members must allow for null.
    d.customerApiBaseUrl = customerApiBaseUrl;
    // An empty option means the platform's documents folder. The receipt configuration and the
    // portal sync both receive this same value, so they agree on where files are kept.
    const QString documentsFolder =
        options.documentsFolder.isEmpty() ? platform::applicationDocumentsFolder() : options.documentsFolder;
    const PosDeviceIdentity identity{tenantId, locationId, deviceId};
    IdSource& ids = UuidIdSource::instance();
    const Clock& clock = SystemClock::instance();

    // The master-data guard first, so nothing can ask before it answers: replica until the role is known.
    d.masterdataGuard =
        std::make_unique<RuntimeMasterdataAuthorityGuard>([] { return RuntimeMasterdataAuthority::replica; });

    // The translation of this register's ids into those of the business it joined as an extra register
    // (stored by the join); loaded first, so every job after it books under the right ids.
    d.satelliteIds = std::make_shared<SatellietIdVertaling>(database, tenantId, locationId);
    // The first of the futures collected in startupJobs. The factory waits for none of them: it
    // returns while clean-up and recovery may still be running, and whoever needs them finished
    // has to wait on the list. The jobs also use members of the holder, so it has to stay alive
    // until they end.
    d.startupJobs.push_back(d.satelliteIds->gereed());

    // Repositories.
    d.products = std::make_unique<ProductRepository>(database);
    // From here down to the key-value store the constructors take just the database, and the
    // receipt configuration the documents folder as well, so their order among themselves is free.
    // They do have to exist before masterdataApplyTargets collects raw pointers to many of them
    // further on.
    d.productPrices = std::make_unique<ProductPriceRepository>(database);
    d.productBarcodes = std::make_unique<ProductBarcodeRepository>(database);
    d.productModifierLinks = std::make_unique<ProductModifierLinkRepository>(database);
    d.productPromptGroups = std::make_unique<ProductPromptGroupRepository>(database);
    d.productPromptLinks = std::make_unique<ProductPromptLinkRepository>(database);
    d.productPromptOptions = std::make_unique<ProductPromptOptionRepository>(database);
    d.screenCategories = std::make_unique<ScreenCategoryRepository>(database);
    d.screenLayoutApply = std::make_unique<ScreenLayoutApplyRepository>(database);
    d.productScreenCategoryLinks = std::make_unique<ProductScreenCategoryLinkRepository>(database);
    d.localUsers = std::make_unique<LocalUserRepository>(database);
    d.localRoles = std::make_unique<LocalPosRoleRepository>(database);
    d.receiptConfig = std::make_unique<ReceiptConfigRepository>(database, documentsFolder);
    d.orderFoundation = std::make_unique<OrderFoundationRepository>(database);
    d.orderLines = std::make_unique<OrderLineRepository>(database);
    d.customers = std::make_unique<CustomerRepository>(database);
    d.tables = std::make_unique<TableRepository>(database);
    d.openTableState = std::make_unique<OpenTableStateRepository>(database);
    d.orderLocks = std::make_unique<OrderLockRepository>(database);
    d.orderTotals = std::make_unique<OrderTotalsRepository>(database);
    d.printDocuments = std::make_unique<PrintDocumentRepository>(database);
    d.printJournal = std::make_unique<PrintJournalRepository>(database);
    d.paymentAttempts = std::make_unique<PaymentAttemptRepository>(database);
    d.printTargets = std::make_unique<PrintTargetRepository>(database);
    d.printRoutingSettings = std::make_unique<PrintRoutingSettingsRepository>(database);
    d.printCategories = std::make_unique<PrintCategoryRepository>(database);
    d.productPrintRouting = std::make_unique<ProductPrintRoutingRepository>(database);
    d.presentationPrefs = std::make_unique<LocalPosPresentationPrefsRepository>(database);
    d.deviceReceiptSequences = std::make_unique<DeviceReceiptSequenceRepository>(database);
    d.localKv = std::make_unique<PosLocalKvRepository>(database);

    // Kitchen relay: the offline buffer, its postbus, and the order-ticket service that forwards to the
    // kitchen screens with the settings read anew at each use.
    d.kdsHubBuffer = std::make_unique<KdsHubBuffer>(database);
    // Works on the buffer created just above by reference, so the buffer has to come first. The
    // order-ticket service below in turn refers to both the ticket sender and this postbus without
    // owning them.
    d.kdsPostbus = std::make_unique<BufferedKdsHubPostbus>(database, *d.kdsHubBuffer);
    d.kdsTicketSender = std::make_unique<TcpKdsTicketSender>();
    AppDatabase* databasePointer = &database;
    // The configuration callback runs long after this function has returned. It therefore carries
    // a pointer to the database and its own copy of the location id, and nothing that lives on
    // this stack. The table section loader further down uses the same database pointer.
    const QString location = locationId;
    d.orderTicketService = std::make_unique<KdsForwardingOrderTicketService>(
        database, ids,
        [databasePointer, location] { return loadKdsForwardConfig(*databasePointer, location); },
        *d.kdsTicketSender, d.kdsPostbus.get());
    d.defaultOrderTicketPrintPolicy = defaultOrderTicketPrintPolicy();

    // The print transports, in the order they are tried.
    d.windowsPrinters = options.printerSpooler ? options.printerSpooler : platform::createRawPrinterSpooler();
    // One instance is shared by the Windows spooler adapter, the serial adapter and the cash
    // drawer service. Giving the drawer service an instance of its own would cut it off from the
    // lanes the print jobs use on the same printers.
    d.printLanes = std::make_shared<PrintTransportLanes>();
    auto builtInPrinter = std::make_shared<DesktopSunmiInternalPrinterService>();
    auto usbPrinters = std::make_shared<NoopUsbPrinterService>();
    // Together with the built-in and USB printer services this one is used twice: by its print
    // adapter and by the cash drawer service created later. The shared pointers keep the services
    // alive after these local names are gone.
    auto serialPrinters = createSerialPrinterService();
    // No relay is put into the binding here. The holder and the relay adapter share the object, so
    // what is later set on it through the holder is seen by the adapter without rebuilding the
    // list.
    d.hubPrintRelayBinding = std::make_shared<HubPrintRelayBinding>();
    // Kept in a member of its own as well as in the list, where it comes last. Both refer to the
    // same object, so settings changed through the member also apply to the prints sent through
    // the list.
    d.tcpPrintAdapter = std::make_shared<LocalTcpEscPosPrintAdapter>();
    d.printAdapters = {
        // A4 documents fail with their own clear message on whatever target they resolve to.
        std::make_shared<A4ReportNotSupportedPrintAdapter>(),
        std::make_shared<WindowsSpoolerPrintAdapter>(d.windowsPrinters, d.printLanes),
        std::make_shared<SunmiInternalEscPosPrintAdapter>(builtInPrinter),
        std::make_shared<UsbEscPosPrintAdapter>(usbPrinters),
        std::make_shared<SerialEscPosPrintAdapter>(serialPrinters, d.printLanes),
        std::make_shared<HubRelayEscPosPrintAdapter>(d.hubPrintRelayBinding),
        d.tcpPrintAdapter,
    };
    // Gets the same adapters as the orchestrator below. A new transport belongs in the list above,
    // before this line, so that relayed prints and the register's own prints can both use it.
    d.hubPrintRelayService = std::make_unique<HubPrintRelayService>(database, d.printAdapters);

    // The renderers, the test page first; the orchestrator resolves targets through the print target and
    // routing stores itself.
    std::vector<std::shared_ptr<const PrintDocumentRenderer>> renderers = {
        std::make_shared<TestPrintRenderer>(),
        std::make_shared<GiftCardEscPosRenderer>(),
        std::make_shared<OrderNumberTicketEscPosRenderer>(),
        std::make_shared<OrderTicketEscPosRenderer>(),
        std::make_shared<ReceiptEscPosRenderer>(),
        std::make_shared<RetourReceiptEscPosRenderer>(),
        std::make_shared<CcvItsTerminalReceiptRenderer>(),
        std::make_shared<OnlineOrderBonEscPosRenderer>(),
        std::make_shared<ThermalReportEscPosRenderer>(),
        std::make_shared<A4ReportPdfRenderer>(),
    };
    // The renderers are moved into the orchestrator and the local list must not be used
    // afterwards. The subscriber and the retry pump both refer to this orchestrator, so a print
    // requested by an event and a retried one take the same route.
    d.printOrchestrator =
        std::make_unique<PrintOrchestrator>(database, std::move(renderers), d.printAdapters);

    // Started: the print-requested subscriber listens from now on.
    d.printRequestedSubscriber =
        std::make_unique<PrintRequestedEventSubscriber>(printEvents, *d.printOrchestrator);
    // Listening can begin this early, with much of the holder still to be built, because the
    // subscriber is given only the event publisher and the finished orchestrator.
    d.printRequestedSubscriber->start();
    // Started: the retry pump, after interrupted tickets were made retryable.
    d.printRetryPump =
        std::make_unique<PrintRetryPump>(database, *d.printOrchestrator, options.printRetryInterval);
    // The coroutine gets a guarded pointer because it can outlast the pump. Its future joins the
    // startup jobs, and the pump starts working inside that coroutine, not on this line.
    d.startupJobs.push_back(futureFromTask(startRetryPump(QPointer<PrintRetryPump>(d.printRetryPump.get()))));

    // The command bus.
    d.runtimeTransactions = std::make_unique<RuntimeTransactionRepository>(database);
    d.commandIdempotency = std::make_unique<CommandIdempotencyRepository>(database);
    // Refers to the two repositories above, which must therefore exist first. The start-up
    // cancellation of cash attempts runs its commands through this handler, so it has to be built
    // before that job is queued.
    d.commandHandler = std::make_unique<RuntimeCommandHandler>(*d.runtimeTransactions, *d.commandIdempotency);

    d.sales = std::make_unique<SalesRepository>(database);
    d.invoices = std::make_unique<InvoiceRepository>(database);
    d.invoiceSales = std::make_unique<InvoiceSalesRepository>(database);
    d.invoiceLines = std::make_unique<InvoiceLineRepository>(database);
    d.invoicePayments = std::make_unique<InvoicePaymentRepository>(database);
    d.audit = std::make_unique<AuditRepository>(database);
    d.taxRates = std::make_unique<TaxRateRepository>(database);
    d.revenueGroups = std::make_unique<RevenueGroupRepository>(database);
    d.paymentMethods = std::make_unique<PaymentMethodRepository>(database);
    d.reportJournal = std::make_unique<ReportJournalRepository>(database);
    d.hubReceiptOutbox = std::make_unique<HubReceiptOutboxRepository>(database);

    // Payment providers: manual (registered by the registry itself), the scripted one, the card terminal
    // and the on-device payment app; the cloud providers only with a customer API address.
    d.paymentProviders = std::make_unique<PaymentProviderRegistry>();
    d.paymentProviders->registerProvider(std::make_shared<MockAsyncPaymentProvider>());
    // Held by the holder as well as the registry, so the terminal provider can be reached directly
    // without asking the registry for it.
    d.ccvItsProvider = std::make_shared<CcvItsPaymentProvider>(database, locationId);
    d.paymentProviders->registerProvider(d.ccvItsProvider);
    d.paymentProviders->registerProvider(std::make_shared<MspApp2AppPaymentProvider>(
        database, locationId, std::make_shared<DesktopMspApp2AppChannel>()));

    // Every client of the portal follows the close's cut of the network waits.
    const auto portalClient = [&d, &customerApiBaseUrl, &deviceId, &tenantId] {
        // Each call makes a new client, so the customer push, the portal sync and the general
        // customer client own separate ones. The address is dereferenced without a test: call this
        // only in a branch where customerApiBaseUrl has a value. The lambda captures locals by
        // reference and must not be kept beyond this function.
        auto client = std::make_unique<CustomerApiClient>(*customerApiBaseUrl, deviceId, tenantId);
        client->followNetworkCut(d.networkCut);
        return client;
    };
    if (customerApiBaseUrl) {
        d.customerArCloudPush = std::make_shared<CustomerArCloudPush>(portalClient(), &database);
        // This registration sits outside the holder and is made in both branches. The null in the
        // other branch matters when a session without a portal follows one with a portal in the
        // same process: otherwise the push of the earlier session would stay registered.
        setProcessCustomerArCloudPush(database, d.customerArCloudPush);
        d.paymentProviders->registerProvider(std::make_shared<MultisafepayCloudPaymentProvider>(
            database, identity, customerApiBaseUrl, *d.network));
        d.paymentProviders->registerProvider(
            std::make_shared<MultisafepayQrPaymentProvider>(identity, customerApiBaseUrl, *d.network));
        d.paymentProviders->registerProvider(
            std::make_shared<VivaCloudPaymentProvider>(database, identity, customerApiBaseUrl, *d.network));
    } else {
        setProcessCustomerArCloudPush(database, nullptr);
    }

    // The payment execution service runs the attempt commands through the bus itself.
    d.paymentExecution = std::make_unique<PaymentExecutionService>(database, *d.paymentProviders);
    // Recovers through the payment execution service created just before, which it refers to
    // without owning. Creating the service starts nothing; the recovery itself begins when its
    // coroutine is called at the end of the startup jobs.
    d.ccvItsStartupRecovery =
        std::make_unique<CcvItsStartupRecoveryService>(database, *d.paymentExecution, locationId, deviceId);
    d.ccvItsStartupResults = std::make_shared<CcvItsStartupRecoveryResults>();
    d.startupJobs.push_back(database.run([&bus = *d.commandHandler, deviceId, &clock](AppDatabase& db) {
        // The job refers to the command handler inside the holder, so the holder must outlive it.
        // The device id is a copy. The clock is the instance from SystemClock, not a local object,
        // which is why a reference to it can still be used after this function has returned.
        cancelInterruptedCashAttempts(db, bus, deviceId, clock);
    }));
    // Orders a close of an earlier version left open without a line (a tap cut off between its order and
    // its line) go, on the worker before this run's first tap.
    d.startupJobs.push_back(database.run([deviceId, started = clock.nowUtc()](AppDatabase& db) {
        // The start time was taken when the job was queued, not when the worker gets to it.
        // However long earlier jobs take, the boundary between earlier runs and this one stays at
        // the moment this session was built.
        cancelEmptyLeftovers(db, deviceId, started);
    }));
    // What backups and restores that a close or a crash interrupted left (work folders, parts, unfinished
    // ZIPs, the restore's copy of a backup's database) goes.
    d.startupJobs.push_back(
        QtConcurrent::run([checkpoints = ExportCheckpointService::existingCheckpointsDirectory(database),
                           temporary = QDir::tempPath(), databaseFile = database.filePath()] {
            // This job runs on Qt's thread pool, not on the database worker. The three paths are
            // worked out beforehand on the calling thread and captured as values, so the job
            // itself never touches the database object. The two counts are added up: 2 leftovers
            // and 1 database copy are logged as 3.
            const int removed = ExportCheckpointService::removeLeftovers(checkpoints, temporary) +
                                CheckpointRestore::removeLeftoverVerifiedCopy(databaseFile);
            if (removed > 0)
                vlog(
                    QStringLiteral("[checkpoint] %1 resten van onderbroken backups verwijderd").arg(removed));
        }));
    // The coroutine gets the service as a raw pointer and the results as a shared one. Handled
    // payments thus become readable through ccvItsStartupResults, which stays unchanged until the
    // recovery has finished with something to report.
    d.startupJobs.push_back(
        futureFromTask(recoverTerminalPayments(d.ccvItsStartupRecovery.get(), d.ccvItsStartupResults)));

    d.invalidationHub = std::make_unique<LocalInvalidationHub>();

    // E-mail through the cloud API.
    d.emailJournal = std::make_unique<EmailDeliveryJournalRepository>(database);
    // Unlike the portal clients, the e-mail provider is created without an address too, with an
    // empty text in its configuration. The member is therefore never null after this function, and
    // its presence says nothing about whether mail can be sent.
    d.emailConfig = ApiCoreEmailConfig{customerApiBaseUrl.value_or(QString())};
    d.emailProvider = std::make_unique<ApiCoreEmailDeliveryProvider>(d.emailConfig, *d.network);

    // The sync outbox, its processor and the scheduler the session start starts, both with the id
    // translation.
    d.syncOutbox = std::make_unique<SyncEventOutboxRepository>(database);
    // A plain pointer for callbacks that run after this function. It stays valid when the
    // unique_ptr is handed to the caller, because only the ownership moves and not the object; a
    // reference to the local deps would dangle.
    PosShellDependencies* holder = deps.get();
    d.syncOutboxProcessor = std::make_unique<SyncEventOutboxProcessor>(
        database, *d.network,
        [holder](const SyncOutboxDiagnosticsSnapshot& snapshot) {
            // Looked up at each snapshot, so a listener may be attached to the holder after the
            // processor was built. Until then the snapshots are dropped; calling an empty
            // std::function would throw.
            if (holder->onSyncOutboxDiagnostics)
                holder->onSyncOutboxDiagnostics(snapshot);
        },
        customerApiBaseUrl, clock);
    // The translation is passed as a raw pointer and stays owned by the holder. The processor, the
    // scheduler and the fiscal journal service get the same object, so they translate ids from one
    // source; a separate copy could give the same sale different ids along different routes.
    d.syncOutboxProcessor->setIdTranslation(d.satelliteIds.get(), tenantId, locationId);
    d.fiscalJournalRepository = std::make_unique<FiscalJournalRepository>(database);
    d.fiscalJournalShipper = std::make_unique<FiscalJournalCloudShipper>(database);
    // Refers to the processor and the journal shipper, so both are made first. It is only built
    // here and sends nothing until it is started.
    d.saleFinalizedScheduler = std::make_unique<SaleFinalizedOutboxBackgroundScheduler>(
        database, *d.syncOutboxProcessor, *d.fiscalJournalShipper, tenantId, locationId, deviceId);
    d.saleFinalizedScheduler->setIdTranslation(d.satelliteIds.get());

    d.cashDrawerLedger =
        std::make_unique<CashDrawerLedgerRepository>(database, d.satelliteIds->equivalentIds());
    d.cashDrawerKick = std::make_unique<CashDrawerKickService>(database, d.windowsPrinters, serialPrinters,
                                                               builtInPrinter, usbPrinters, d.printLanes);

    d.giftCardSettings = LocationGiftCardSettings{};

    // The portal sync and the master-data change hook that asks it to push a changed section.
    if (customerApiBaseUrl) {
        // Takes ownership of its client and of a gift card repository of its own. That is why
        // another GiftCardRepository is created for the holder further down: this one is moved
        // into the sync and cannot be shared.
        d.portalSync = std::make_unique<PortalSyncService>(portalClient(), database,
                                                           std::make_unique<GiftCardRepository>(database),
                                                           locationId, tenantId, options.portalSyncInterval);
        d.portalSync->setDocumentsFolder(documentsFolder);
        // This register may always link its price levels with the portal's price lists.
        d.portalSync->priceLevelLinkAllowed = []() -> std::optional<bool> { return true; };
        QPointer<PortalSyncService> portal(d.portalSync.get());
        // The hook is registered with the database and not held by the sync, so it can still be
        // called when the sync is gone. The guarded pointer makes such a late call do nothing.
        setMasterdataChangeHook(database, [portal](const QString& entityType) {
            if (!portal)
                return;
            // Commands call the hook on the database worker; the push timer lives on the event loop.
            QMetaObject::invokeMethod(portal.data(), [portal, entityType] {
                // With Qt's automatic connection type this runs at once when the hook is called on
                // the sync's own thread and is queued when it comes from the database worker. In
                // the queued case time passes in between, so the pointer is tested again before
                // use.
                if (portal)
                    portal->pushSectionForEntity(entityType);
            });
        });
    } else {
        // Clears a hook set earlier for the same database. Without this, a session without a
        // portal would keep calling the hook of a previous session that had one.
        setMasterdataChangeHook(database, {});
    }

    // Queries.
    d.productGridLayouts = std::make_unique<PosProductGridLayoutRepository>(database);
    d.printManagement = std::make_unique<PrintManagementQuery>(database);
    d.fiscalJournal = std::make_unique<FiscalJournalService>(database, d.satelliteIds.get());
    d.productCustomization = std::make_unique<ProductCustomizationQuery>(database);
    d.parkedOrdersQuery = std::make_unique<ParkedOrdersQuery>(database);
    d.tablesOverview = std::make_unique<TablesOverviewQuery>(database);

    // Stock: the local store, wrapped by the sender that reports changes to the main register once the LAN
    // runtime says this is an extra register.
    d.productAvailability = std::make_unique<ProductAvailabilityRepository>(database, ids, clock);
    // Wraps the local stock store by reference, so that store is created first. The device id is
    // supplied through a callback holding its own copy, independent of the caller's string.
    d.voorraadNaarHoofdkassa = std::make_unique<VoorraadNaarHoofdkassa>(
        database, *d.productAvailability, [deviceId] { return deviceId; }, ids, clock, tenantId, locationId);
    // Order bookings go to the wrapper and not to the local store directly. Passing
    // productAvailability here would change the stock on this register only, and an extra
    // register's sales would never be reported to the main register.
    d.voorraadBoeking = std::make_unique<OrderVoorraadBoeking>(database, *d.voorraadNaarHoofdkassa);

    if (customerApiBaseUrl) {
        d.customerApi = portalClient();
        // Uses the client from the line above by reference, so the two are created together and
        // the client must not be replaced on its own. Without a portal address both members stay
        // null.
        d.printerConfigBackup = std::make_shared<CustomerApiPrinterConfigBackup>(*d.customerApi);
    }

    d.giftCardRepository = std::make_unique<GiftCardRepository>(database);
    d.giftCards = std::make_unique<GiftCardService>(database);

    // Has to be created before the list below takes its pointer; moved after it, the list would
    // hold a null for the table sections without any error at this point.
    d.tableSections = std::make_unique<TableSectionRepository>(database);
    // A list of non-owning pointers into the holder, filled by position. The order has to follow
    // that of MasterdataApplyTargets and differs from the order of creation above: here the prompt
    // options come before the prompt links. Add a new target at the place its member has in the
    // struct.
    d.masterdataApplyTargets =
        std::make_unique<MasterdataApplyTargets>(MasterdataApplyTargets{d.products.get(),
                                                                        d.productPrices.get(),
                                                                        d.productBarcodes.get(),
                                                                        d.revenueGroups.get(),
                                                                        d.taxRates.get(),
                                                                        d.paymentMethods.get(),
                                                                        d.screenCategories.get(),
                                                                        d.screenLayoutApply.get(),
                                                                        d.productScreenCategoryLinks.get(),
                                                                        d.productModifierLinks.get(),
                                                                        d.productPromptGroups.get(),
                                                                        d.productPromptOptions.get(),
                                                                        d.productPromptLinks.get(),
                                                                        d.localUsers.get(),
                                                                        d.localRoles.get(),
                                                                        d.receiptConfig.get(),
                                                                        d.tables.get(),
                                                                        d.tableSections.get(),
                                                                        d.printCategories.get(),
                                                                        d.printTargets.get(),
                                                                        d.printRoutingSettings.get(),
                                                                        d.customers.get()});

    // The second argument is ignored, so the sections are listed for the tenant alone. The read
    // happens on the database worker and the caller gets a future; the tenant id is copied into
    // the job because the caller's string may be gone by then. A tenant without sections gives an
    // empty list.
    d.loadTableSections = [databasePointer](const QString& sectionTenantId, const QString&) {
        return databasePointer->run([sectionTenantId](AppDatabase& job) {
            std::vector<PosTableSectionView> views;
            for (const TableSectionListing& section : job.listTableSections(sectionTenantId))
                views.push_back({section.id, section.name, section.isDefault, section.sortOrder,
                                 section.planWidth, section.planHeight});
            return views;
        });
    };

    // The LAN: values, master-data services and the runtime's owner; nothing starts here.
    d.networkProviders = std::make_unique<VenquilNetworkProviders>();
    // Receives the whole holder and the network values, and is itself passed to the runtime's
    // owner below. It comes after masterdataApplyTargets and the portal sync, so those members are
    // already filled when it is built.
    d.masterdata = std::make_unique<MasterdataWiring>(d, *d.networkProviders);
    d.hubNetworkRuntime = std::make_unique<HubNetworkRuntimeNotifier>(
        [holder]() -> PosShellDependencies* { return holder; }, *d.networkProviders, *d.masterdata);
    // Location settings the main register relays are taken over by this register's portal sync.
    if (d.portalSync) {
        QPointer<PortalSyncService> portal(d.portalSync.get());
        // Set while the runtime has not been started yet, so the first settings relayed by the
        // main register already find their handler. Without a portal sync the option is left as it
        // was.
        d.hubNetworkRuntime->options().applyLocationSettingsFromHub = [portal](const Json& settings) {
            if (portal) {
                // The callback does not wait for the settings to be applied: it returns straight
                // away, and neither the end nor the result of the work is looked at here. The
                // named variable only keeps the compiler from warning about an ignored return
                // value.
                [[maybe_unused]] auto applying = portal->applyLocationSettingsVanHub(settings);
            }
        };
    }
    LocationCloseoutZCoordinator::Options closeoutOptions;
    // Asked for at each use instead of stored, because at this point the runtime has not been
    // started and has no server yet. The answer is none as long as there is no runtime or the
    // runtime has no hub server, as on a register that does not act as the hub; it can change
    // during the session.
    closeoutOptions.hub = [holder]() -> std::optional<LocationCloseoutZCoordinator::Hub> {
        HubNetworkRuntime* runtime =
            holder->hubNetworkRuntime ? holder->hubNetworkRuntime->runtime() : nullptr;
        if (!runtime || !runtime->hubServer())
            return std::nullopt;
        return LocationCloseoutZCoordinator::Hub{runtime->hubDatabase(), runtime->hubStore()};
    };
    d.locationCloseoutZ = std::make_unique<LocationCloseoutZCoordinator>(d, std::move(closeoutOptions));

    // Started last: the portal sync's first cycle runs at once, then one every 30 seconds.
    if (d.portalSync)
        d.portalSync->start();
    // The caller now owns the whole graph. The print subscriber and, with an address, the portal
    // sync are already active, while the sale scheduler and the LAN runtime still wait to be
    // started. The startup jobs may be unfinished at this moment.
    return deps;
}

} // namespace venquil
