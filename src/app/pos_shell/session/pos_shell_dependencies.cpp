#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/runtime/owner_guard.h"

#include "app/kds/kds_service_provider.h"
#include "app/reporting/location_closeout_z_coordinator.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/masterdata_wiring.h"
#include "app/network/venquil_network_providers.h"

#include "core/audit/audit_repository.h"
#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/export/export_checkpoint_service.h"
#include "core/integrations/payments/payment_provider_registry.h"
#include "core/kitchen/hub_buffer/kds_hub_buffer.h"
#include "core/masterdata/masterdata_apply_targets.h"
#include "core/masterdata/masterdata_change_hook.h"
#include "core/printing/print_targets.h"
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
#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/printing/print_management_query.h"
#include "core/use_cases/sales/orders/product_customization_query.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"
#include "core/use_cases/sales/tables/tables_overview_query.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "platform/raw_printer_spooler.h"
#include "services/customer_api/customer_api_client.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/customer_api/customer_ar_cloud_push_slot.h"
#include "services/email/api_core_email_delivery_provider.h"
#include "services/kds/buffered_kds_hub_postbus.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/network/hub_client/hub_http_client.h"
#include "services/network/local_invalidation_hub.h"
#include "services/payments/ccv_its_payment_provider.h"
#include "services/payments/ccv_its_startup_recovery_service.h"
#include "services/payments/payment_execution_service.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "services/printing/hub_print_relay_service.h"
#include "services/printing/kds_ticket_sender.h"
#include "services/printing/local_tcp_print_adapter.h"
#include "services/printing/print_adapter.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "services/printing/print_retry_pump.h"
#include "services/printing/print_transport_lanes.h"
#include "services/runtime/network_cut.h"
#include "services/runtime/task_future.h"
#include "services/support/support_module.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "services/sync/sync_event_outbox_processor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <utility>

namespace venquil {

QCoro::Task<void> HubPrintRelayBinding::stuurNaarHoofdkassa(QByteArray bytes, QString documentId,
                                                            QString documentType, QString roleKey) {
    std::shared_ptr<HubHttpClient> client = hubClient ? hubClient() : nullptr;
    if (!client)
        throw PrintStateError(QString::fromUtf8(kNoConnectionMessage));
    // Named before it is awaited: GCC 12 may free temporaries of an awaited expression early.
    auto sending = client->stuurPrintNaarHoofdkassa(bytes, documentId, documentType, roleKey);
    co_await sending;
}

PosShellDependencies::PosShellDependencies(AppDatabase& database_, PrintEventPublisher& printEvents_)
    : networkCut(std::make_shared<NetworkCut>()), database(database_), printEvents(printEvents_) {}

namespace pos_shell_dependencies_detail {

// Serves the event loop until `done` holds or the time is up; only where an event loop can run. True when
// `done` held.
bool serveEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
    }
    return false;
}

// What a close gives the network before it cuts what still waits on it.
constexpr int kNetworkGraceMs = 2'000;

} // namespace pos_shell_dependencies_detail

std::vector<QFuture<void>> PosShellDependencies::closeDatabaseReaders() {
    std::vector<QFuture<void>> closing;
    if (listReader)
        closing.push_back(listReader->close());
    if (hubNetworkRuntime) {
        closing.push_back(hubNetworkRuntime->closeSignageReader());
        for (QFuture<void>& reader : hubNetworkRuntime->closeHubReaders())
            closing.push_back(std::move(reader));
    }
    return closing;
}

PosShellDependencies::~PosShellDependencies() {
    // This holder's kitchen display service reaches its database and scheduler: it stops first.
    kdsServiceProvider().release(*this);
    lifetime.end();
    // The LAN runtime first: it reaches most of what follows. A running one is stopped properly (its hub
    // state saved) where the event loop can run, then disposed. That stop is no status change: the
    // listeners hear nothing, since what they write into may be gone already.
    if (hubNetworkRuntime) {
        if (hubNetworkRuntime->runtime()) {
            hubNetworkRuntime->runtime()->muteSinks();
            const QFuture<void> stopping = futureFromTask(hubNetworkRuntime->stop());
            pos_shell_dependencies_detail::serveEventsUntil([&stopping] { return stopping.isFinished(); },
                                                            15'000);
        }
        hubNetworkRuntime->dispose();
    }
    if (masterdata)
        masterdata->dispose();
    // The end never waits on the card terminal: the recovery of interrupted card payments stops at once and
    // an attempt it did not settle stays in progress for the next start.
    if (ccvItsStartupRecovery)
        ccvItsStartupRecovery->stop();
    // A backup under way stops within a second or two and removes what it wrote (its work folder, its
    // parts, the unfinished ZIP); the wait below lets it do so.
    ExportCheckpointService::stopRunning(database);
    // Work still running holds on to the objects below; let it end first. A print under way still
    // writes its journal row and then clears its mark in the orchestrator; a request under way on the
    // shared network manager would never finish once the manager goes, stranding the task that waits.
    // Once all is done, one more pass lets the waiters of what just finished resume. What still waits on
    // the network after about two seconds is cut: the sends to printers and kitchen screens fail at once
    // (a print stays in the journal for the retry at the next start) and every request on the shared
    // network manager is aborted (a portal cycle runs again at the next start); the local work that
    // follows (journal rows, the backup's removal) may take its time.
    bool settled = false;
    const auto allSettled = [this, &settled] {
        for (const QFuture<void>& job : startupJobs)
            if (!job.isFinished())
                return settled = false;
        if (ExportCheckpointService::isRunning(database))
            return settled = false;
        if (printOrchestrator && !printOrchestrator->documentsInFlight().isEmpty())
            return settled = false;

        if (network) {
            for (const QNetworkReply* reply : network->findChildren<QNetworkReply*>())
                if (!reply->isFinished())
                    return settled = false;
        }
        if (portalSync && portalSync->isCycleRunning())
            return settled = false;
        return std::exchange(settled, true);
    };
    if (!pos_shell_dependencies_detail::serveEventsUntil(allSettled,
                                                         pos_shell_dependencies_detail::kNetworkGraceMs)) {
        cutNetworkWaits();
        pos_shell_dependencies_detail::serveEventsUntil(
            [this, &allSettled] {
                abortNetworkRequests();
                return allSettled();
            },
            15'000);
    }
    // Jobs still queued on the database worker may point into the objects below (the stock a join takes
    // over holds the stock store): they end before those go. The outbox timer stops first, so no tick queues
    // a job (the fiscal journal shipper's) after the drain while the members below go.
    if (saleFinalizedScheduler)
        saleFinalizedScheduler->stop();
    // A ticket send to a silent kitchen screen holds the worker: it is cut too.
    const QFuture<void> drained = database.drain();
    if (!pos_shell_dependencies_detail::serveEventsUntil([&drained] { return drained.isFinished(); },
                                                         pos_shell_dependencies_detail::kNetworkGraceMs)) {
        cutNetworkWaits();
        pos_shell_dependencies_detail::serveEventsUntil([&drained] { return drained.isFinished(); }, 15'000);
    }
    // The process-wide slots must not outlive what they point into.
    if (customerArCloudPush && processCustomerArCloudPush(database) == customerArCloudPush)
        setProcessCustomerArCloudPush(database, nullptr);
    if (portalSync)
        setMasterdataChangeHook(database, {});
    if (posShellDependenciesProvider().isProvided() && &posShellDependenciesProvider().read() == this)
        posShellDependenciesProvider().provide(nullptr);
}

void PosShellDependencies::cutNetworkWaits() {
    if (tcpPrintAdapter)
        tcpPrintAdapter->cutNetworkWaits();
    if (kdsTicketSender)
        kdsTicketSender->cutNetworkWaits();
    if (printLanes)
        printLanes->cutWaits();
    networkCut->cut();
    abortNetworkRequests();
}

void PosShellDependencies::abortNetworkRequests() {
    if (network)
        abortUnfinishedReplies(*network);
}

PosShellDependenciesNotProvidedError::PosShellDependenciesNotProvidedError()
    : std::logic_error(PosShellDependenciesProvider::kNotProvidedMessage) {}

PosShellDependencies& PosShellDependenciesProvider::read() const {
    if (!_holder)
        throw PosShellDependenciesNotProvidedError();
    return *_holder;
}

// Never destroyed: a holder that goes at process exit, after the statics, still clears itself here.
PosShellDependenciesProvider& posShellDependenciesProvider() {
    static auto* provider = new PosShellDependenciesProvider;
    return *provider;
}

} // namespace venquil
