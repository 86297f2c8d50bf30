// The session start's loading and background work in the sales session controller: the print and checkout
// state a start loads, the hub receipt outbox flush, and the rebroadcast of portal master data.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/print_routing_view.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/journals/hub_receipt_outbox_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/use_cases/printing/print_management_query.h"
#include "platform/raw_printer_spooler.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/printing/print_transport_lanes.h"
#include "services/printing/windows_spooler_print_adapter.h"
#include "services/runtime/task_outcome.h"

#include <QElapsedTimer>
#include <QPointer>

#include <stdexcept>

namespace venquil {

namespace pos_shell_controller_session_detail {

// Starts the push of one stored report; a report that is no JSON object throws before anything is sent.
QCoro::Task<bool> pushStoredHubReceipt(HubSaleReceiptPusher& client, const QString& payloadJson) {
    // A plain function, not a coroutine, so the parse and the shape check run during the call
    // itself. A stored array such as "[1]" parses but is no object, so it throws here and
    // pushSaleReceipt is never reached.
    Json report = Json::parse(payloadJson.toStdString());
    if (!report.is_object())
        throw std::runtime_error("hub receipt report is no JSON object");
    return client.pushSaleReceipt(std::move(report));
}

// One pass over the pending rows. Reading the rows or recording a result failing ends the pass.
QCoro::Task<void> flushHubReceiptRows(AppDatabase& database, std::shared_ptr<HubSaleReceiptPusher> pusher) {
    // The frame keeps its own share of the pusher, because pushStoredHubReceipt takes it by
    // reference and its task runs across the awaits below.
    const std::shared_ptr<HubSaleReceiptPusher> client = pusher;
    auto reading = database.run([](AppDatabase& d) { return HubReceiptOutboxRepository(d).listPending(); });
    const std::vector<HubReceiptOutboxPendingEntry> rows = co_await reading;
    for (const HubReceiptOutboxPendingEntry& row : rows) {
        const QString saleId = row.saleId;
        const QString payload = row.payloadJson;
        // Passed as a lambda so that a throw while parsing ends up in the outcome like a failed
        // push. One unreadable report then costs only its own row and the loop goes on to the
        // next.
        auto pushing = asOutcome([&client, &payload] { return pushStoredHubReceipt(*client, payload); });
        const TaskOutcome<bool> pushed = co_await pushing;
        // Three cases: a throw gives accepted false with the error's message; an answer of false
        // gives accepted false with "push_returned_false"; an answer of true gives accepted true,
        // and the failure text, though filled, is not used.
        const bool accepted = pushed && pushed.value();
        const QString failure = !pushed ? pushed.errorMessage() : QStringLiteral("push_returned_false");
        // Captured by value, since the job runs apart from this frame. A row is removed only after
        // its push was accepted, so when the pass ends before that, the sale stays in the outbox
        // and a later pass can push it again.
        auto recording = database.run([saleId, accepted, failure](AppDatabase& d) {
            HubReceiptOutboxRepository outbox(d);
            if (accepted)
                outbox.remove(saleId);
            else
                outbox.recordFailure(saleId, failure);
        });
        co_await recording;
    }
}

} // namespace pos_shell_controller_session_detail

// A reader set in _readers decides alone and the guard is then not asked. Without either one the
// answer is false, so master data is not written by default.
bool PosShellController::_mayWriteMasterdata() const {
    if (_readers.mayWriteMasterdata)
        return _readers.mayWriteMasterdata();
    return _deps.masterdataGuard && _deps.masterdataGuard->canWrite();
}

QCoro::Task<PosShellPrintState> PosShellController::_loadPrintState() {
    // The dependencies are copied into locals before the first await, so nothing after a
    // suspension has to go through the controller.
    const OrderTicketPrintPolicy defaults = _deps.defaultOrderTicketPrintPolicy;
    const std::shared_ptr<platform::RawPrinterSpooler> spooler = _deps.windowsPrinters;
    const std::shared_ptr<PrintTransportLanes> lanes =
        _deps.printLanes ? _deps.printLanes : PrintTransportLanes::shared();
    // Session start and print management share it.
    auto job = _deps.database.run([defaults](AppDatabase& d) {
        // All three reads are made in one database job and returned as one value, so the caller
        // gets a complete state or none.
        PrintManagementQuery query(d);
        PosShellPrintState print;
        print.targets = loadPosPrintTargetViews(query);
        print.routingSettings = loadPosPrintRoutingSettingsView(d, query, defaults);
        print.journal = loadPosPrintJournalViews(query);
        return print;
    });
    PosShellPrintState print = co_await guard(this, job);
    // Without a spooler both printer fields keep their initial values. With one,
    // windowsPrintersAnswered tells an empty list that was really answered from a spooler that
    // gave no answer.
    if (spooler) {
        // On the spooler's own lane, bounded: a hanging spooler gives no answer, never a stuck worker.
        auto listing = listSpoolerPrinters(spooler, lanes);
        const SpoolerPrinterList listed = co_await guard(this, listing);
        print.windowsPrinters = listed.names;
        print.windowsPrintersAnswered = listed.answered;
    }
    co_return print;
}

QCoro::Task<QList<PosPaymentAttemptView>>
PosShellController::_loadPaymentAttempts(std::optional<QString> orderIdArgument) {
    const std::optional<QString> orderId = orderIdArgument;
    // No order means an empty list, without a database job.
    if (!orderId)
        co_return QList<PosPaymentAttemptView>();
    auto job = _deps.database.run([id = *orderId](AppDatabase& d) {
        QList<PosPaymentAttemptView> views;
        for (const PaymentAttemptEntry& attempt : PaymentAttemptRepository(d).listByOrderId(id))
            views.append(posPaymentAttemptViewFromEntry(attempt));
        return views;
    });
    // Awaited without guard, unlike the other loads: nothing after this point touches the
    // controller, and the job holds its own copy of the order id.
    const QList<PosPaymentAttemptView> views = co_await job;
    co_return views;
}

QCoro::Task<void> PosShellController::_laadAfrondingPerBetaalwijze() {
    const QPointer<PosShellController> self(this);
    auto job = asOutcome(_deps.database.run([](AppDatabase& d) {
        QHash<QString, bool> flags;
        for (const PaymentMethodEntry& method : PaymentMethodRepository(d).listAll(true))
            flags.insert(method.id, method.roundsToFiveCents);
        return flags;
    }));
    const TaskOutcome<QHash<QString, bool>> loaded = co_await guard(this, job);
    // The whole map is replaced, so a payment method that is no longer listed loses its flag. When
    // the load fails, the flags already held stay in force.
    if (self && loaded)
        _afrondingPerBetaalwijze = loaded.value();
}

// ---- hub receipt outbox ----

void PosShellController::setHubReceiptPorts(PosHubReceiptPorts ports) {
    // Both ports are functions asked again at each flush, so a change of role or client takes
    // effect without another call here. Either may be empty: no role function counts as not being
    // the main register, no client function means nothing is flushed.
    _hubIsMainRegister = std::move(ports.isMainRegister);
    _hubReceiptClient = std::move(ports.client);
}

QCoro::Task<void> PosShellController::flushHubReceiptOutbox() {
    if (_hubReceiptFlushBusy || (_hubIsMainRegister && _hubIsMainRegister()))
        co_return;
    std::shared_ptr<HubSaleReceiptPusher> client = _hubReceiptClient ? _hubReceiptClient() : nullptr;
    if (!client)
        co_return;
    // Set before the first await, so a second call made while this pass is suspended returns at
    // once and no row is pushed by two passes together. Every early return lies above this line
    // and leaves the flag untouched.
    _hubReceiptFlushBusy = true;
    QPointer<PosShellController> self(this);
    AppDatabase& database = _deps.database;
    // The lambda's references point at locals of this frame, which stays alive until the awaited
    // pass has finished.
    auto pass = asOutcome([&database, &client] {
        return pos_shell_controller_session_detail::flushHubReceiptRows(database, client);
    });
    const TaskOutcome<void> outcome = co_await guard(this, pass);
    // A failed pass is logged and not rethrown, so control still reaches the reset of the busy
    // flag and a later flush can start.
    if (!outcome)
        vlog(QStringLiteral("[PosShellController] flushHubReceiptOutbox afgebroken: ") +
             outcome.errorMessage());
    if (self)
        _hubReceiptFlushBusy = false;
}

// ---- master-data rebroadcast ----

void PosShellController::setMasterdataChangelogBackfillFactory(
    std::function<std::unique_ptr<MasterdataChangelogBackfill>(AppDatabase&,
                                                               const MasterdataChangelogBackfillContext&)>
        factory) {
    _backfillFactory = std::move(factory);
}

QCoro::Task<void> PosShellController::rebroadcastPortalMasterdata(MasterdataHubDistribution& distribution) {
    // The null check on the factory belongs here, before the flag is set: calling an empty
    // std::function would throw.
    if (!_mayWriteMasterdata() || _masterdataRebroadcastRunning || !distribution.heeftHub() ||
        !_backfillFactory)
        co_return;
    _masterdataRebroadcastRunning = true;
    QPointer<PosShellController> self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    const MasterdataChangelogBackfillContext context{
        _deps.deviceId, _deps.locationId, _deps.tenantId,
        [](const QString& line) { vlog(QStringLiteral("[perf] ") + line); }};
    // A copy, so that setting another factory during the run does not affect this one.
    const auto factory = _backfillFactory;
    AppDatabase& database = _deps.database;
    // Kept in the frame so the backfill outlives its task.
    std::unique_ptr<MasterdataChangelogBackfill> backfill;
    // A factory that throws or returns null becomes a failed outcome, which is logged below; the
    // running flag is then still cleared.
    auto running = asOutcome([&] {
        backfill = factory(database, context);
        if (!backfill)
            throw std::runtime_error("no changelog backfill");
        return backfill->rebroadcastCloudChanges(distribution);
    });
    const TaskOutcome<qint64> outcome = co_await guard(this, running);
    if (outcome)
        vlog(QStringLiteral("[PosShellController] rebroadcastPortalMasterdata(rijen=%1) in %2 ms")
                 .arg(outcome.value())
                 .arg(stopwatch.elapsed()));
    else
        vlog(QStringLiteral("[PosShellController] rebroadcastPortalMasterdata.MISLUKT(") +
             outcome.errorMessage() + QStringLiteral(")"));
    // The controller may have been destroyed during the await; the QPointer is null then and the
    // member must not be written.
    if (self)
        _masterdataRebroadcastRunning = false;
}

} // namespace venquil
