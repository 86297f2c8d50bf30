// Sale finalization from the register: the pre-checks, the finalize or close-table command, the chain after
// the commit, the result view and the finalization of a recovered order.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/checkout/checkout_summary.h"
#include "app/pos_shell/checkout/overpayment_choice_memory.h"
#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/receipts/pos_shell_number_sources.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/cash_drawer/cash_drawer_open_decision.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/tables/close_table_command.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>
#include <stdexcept>

namespace venquil {

namespace pos_shell_controller_finalize_detail {

constexpr std::chrono::seconds kResultViewDuration{5};

// "12,34": cents / 100 with two decimals and a decimal comma.
QString finalizeEuroAmount(qint64 cents) {
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// The notice that keeps an unsettled checkout from finalizing.
QString notSettledNotice(qint64 remainingCents, const QString& intent) {
    if (remainingCents >= 1)
        return QStringLiteral("Nog te betalen: € ") + finalizeEuroAmount(remainingCents) +
               QStringLiteral(" (inclusief btw). Vul het restbedrag in of kies een andere betaalwijze.");
    if (intent == QLatin1String("account"))
        return QStringLiteral("Resterend bedrag moet 0 zijn voor afronden.");
    return QStringLiteral("Kies eerst of overschot wisselgeld, fooi of cashback is (via de knoppen onder het "
                          "verschil).");
}

const QString& openBalanceUnreadableNotice() {
    static const QString text = QStringLiteral(
        "Het openstaande saldo van de klant kan niet worden gelezen. Verkoop op rekening is niet mogelijk; "
        "probeer het opnieuw of kies een andere betaalwijze.");
    return text;
}

// What the credit-limit check found: a refusal text, or none when the sale may go on account.
struct CreditCheckOutcome {
    std::optional<QString> refusal;
};

// The customer's open balance on this register; throws when the invoices cannot be read (the check fails
// closed, unlike the display's summary).
qint64 openBalanceOrThrow(AppDatabase& database, const QString& customerId, const QString& tenantId) {
    qint64 balance = 0;
    for (const InvoiceEntry& invoice : InvoiceRepository(database).listOpenByCustomer(customerId, tenantId))
        balance += invoice.totalCents - invoice.paidCents;
    return balance;
}

// Inside a job: the credit-limit check of an account sale of `totalCents`.
CreditCheckOutcome checkCreditLimit(AppDatabase& database, const QString& customerId, const QString& tenantId,
                                    qint64 totalCents) {
    const std::optional<CustomerEntry> customer = CustomerRepository(database).findById(customerId);
    if (!customer || !customer->creditLimitCents || *customer->creditLimitCents <= 0)
        return {};
    const qint64 limit = *customer->creditLimitCents;
    qint64 openBalance = 0;
    try {
        openBalance = openBalanceOrThrow(database, customerId, tenantId);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[PosShellController] kredietlimiet: open saldo niet leesbaar: ") +
             QString::fromUtf8(error.what()));
        return {openBalanceUnreadableNotice()};
    }
    const qint64 excess = openBalance + totalCents - limit;
    if (excess <= 0)
        return {};
    return {QStringLiteral("Kredietlimiet overschreden met € ") + finalizeEuroAmount(excess) +
            QStringLiteral(". Open saldo + deze verkoop is hoger dan de limiet van de klant.")};
}

// The documents folder the holder's receipt configuration was built over (its logos live in the branding
// folder below it).
QString documentsFolderOf(const ReceiptConfigRepository* config) {
    if (!config)
        return {};
    const std::optional<QString> logo = config->logoFilePath(QStringLiteral("x"), QStringLiteral("header"));
    if (!logo)
        return {};
    QDir branding = QFileInfo(*logo).dir();
    return QDir::cleanPath(branding.absoluteFilePath(QStringLiteral("..")));
}

// Fire-and-forget: kicks the drawer. A failure is logged and told to the operator through `report`
// (`drawerNotOpenedNotice`), as the drawer stays shut; no drawer configured is no failure.
QCoro::Task<void> kickDrawerQuietly(CashDrawerKickService* service, QString locationIdArgument,
                                    std::function<void(const QString&)> reportArgument) {
    const QString locationId = locationIdArgument;
    const std::function<void(const QString&)> report = reportArgument;
    if (!service)
        co_return;
    auto kicking = service->kick(locationId);
    const std::optional<QString> failure = co_await kicking;
    if (failure && report)
        report(drawerNotOpenedNotice(*failure));
}

// Fire-and-forget: tells the main register over its client that a possibly parked order is finalized and,
// with `releaseClaim`, hands back the claim a resume took on it.
QCoro::Task<void> notifyParkedFinalizedViaClient(std::shared_ptr<VenquilHubHttpClient> clientArgument,
                                                 QString orderIdArgument, bool releaseClaim) {
    const std::shared_ptr<VenquilHubHttpClient> client = clientArgument;
    const QString orderId = orderIdArgument;
    auto notifying = asOutcome(client->notifyParkedOrderFinalized(orderId));
    const TaskOutcome<bool> notified = co_await notifying;
    if (!notified)
        vlog(QStringLiteral("[PosShellController] geparkeerde bon afgemeld bij hoofdkassa mislukt: ") +
             notified.errorMessage());
    if (!releaseClaim)
        co_return;
    auto releasing = asOutcome(client->releaseOrder(orderId));
    const TaskOutcome<bool> released = co_await releasing;
    if (!released)
        vlog(QStringLiteral("[PosShellController] bon vrijgeven bij hoofdkassa mislukt: ") +
             released.errorMessage());
}

// Fire-and-forget: marks a possibly parked order finalized in the main register's own hub state.
QCoro::Task<void> markParkedFinalizedInStore(HubStoreAccess accessArgument, QString orderIdArgument,
                                             QString deviceIdArgument) {
    const HubStoreAccess access = accessArgument;
    const QString orderId = orderIdArgument;
    const QString deviceId = deviceIdArgument;
    if (!access.database || !access.store)
        co_return;
    std::shared_ptr<HubStateStore> store = access.store;
    // The claim a resume took on the order is handed back with it (none held: nothing changes).
    auto marking = asOutcome(access.database->run([store, orderId, deviceId](HubDatabase&) {
        store->markParkedOrderFinalized(orderId, deviceId);
        store->releaseResource(orderId, QStringLiteral("order"), deviceId, false);
    }));
    const TaskOutcome<void> marked = co_await marking;
    if (!marked)
        vlog(QStringLiteral("[PosShellController] geparkeerde bon afmelden in hub mislukt: ") +
             marked.errorMessage());
}

// Inside a job: one audit event per main-register receipt number a rolled-back sale consumed, so the gap
// in the location's series is explained.
void auditUnusedReceiptNumbers(AppDatabase& database, IdSource& ids, const QDateTime& now,
                               const std::optional<QString>& actorId, const QString& saleId,
                               const QString& orderId, const QList<GetrokkenBonnummer>& numbers,
                               const QString& reason) {
    AuditRepository audit(database);
    for (const GetrokkenBonnummer& number : numbers) {
        AuditEvent event;
        event.id = ids.newId();
        event.type = QStringLiteral("sale.receipt_number_unused");
        event.occurredAt = now;
        event.actorId = actorId;
        event.payload = Json{{"saleId", saleId},
                             {"orderId", orderId},
                             {"locationId", number.locationId},
                             {"receiptNumber", number.nummer},
                             {"reason", reason}};
        audit.append(event);
    }
}

// Writes the audit events of the numbers in their own job; a failure is only logged.
QCoro::Task<void> auditUnusedReceiptNumbersQuietly(AppDatabase& database, IdSource& ids,
                                                   QDateTime nowArgument,
                                                   std::optional<QString> actorArgument,
                                                   QString saleIdArgument, QString orderIdArgument,
                                                   QList<GetrokkenBonnummer> numbersArgument,
                                                   QString reasonArgument) {
    const QDateTime now = nowArgument;
    const std::optional<QString> actor = actorArgument;
    const QString saleId = saleIdArgument;
    const QString orderId = orderIdArgument;
    const QList<GetrokkenBonnummer> numbers = numbersArgument;
    const QString reason = reasonArgument;
    if (numbers.isEmpty())
        co_return;
    IdSource* source = &ids;
    auto auditing =
        asOutcome(database.run([source, now, actor, saleId, orderId, numbers, reason](AppDatabase& d) {
            auditUnusedReceiptNumbers(d, *source, now, actor, saleId, orderId, numbers, reason);
        }));
    const TaskOutcome<void> audited = co_await auditing;
    if (!audited)
        vlog(QStringLiteral("[PosShellController] ongebruikte bonnummers niet vastgelegd: ") +
             audited.errorMessage());
}

// The direct-sale finalization through the command bus, with the controller's number sources.
QFuture<QString> runFinalizeSaleCommand(PosShellDependencies& deps, IdSource& ids,
                                        FinalizeSaleCommand command,
                                        std::shared_ptr<PosShellNumberSources> sources,
                                        OrderTicketPrintPolicy policy, QString actorName,
                                        QString documentsFolder) {
    return pos_shell_commands::runCommand(
        deps, std::move(command), [&deps, &ids, sources, policy, actorName, documentsFolder](AppDatabase& d) {
            return FinalizeSaleCommandExecutor(
                d, *deps.fiscalJournal, *deps.voorraadBoeking, deps.printEvents,
                FinalizeSaleNumberSources{*sources, *sources, sources.get(), sources.get()},
                FinalizeSaleOrderTicketSettings{deps.orderTicketService.get(), policy, actorName},
                documentsFolder, ids);
        });
}

// The close of a table's bill through the command bus, as the checkout and the recovery of a bill paid
// before a stop run it: this register's device, its table coordination and the hub's lock gate go in here.
QFuture<QString> runCloseTableCommand(PosShellDependencies& deps, const PosShellReaders& readers,
                                      CloseTableCommand command,
                                      std::shared_ptr<PosShellNumberSources> sources,
                                      CloseTableSettlementSettings settlement, QString documentsFolder) {
    command.deviceLabel = deps.deviceLabel.value_or(QString());
    command.coordination =
        readers.tableOperationContext ? readers.tableOperationContext() : TableOrderOperationContext{};
    command.lockDeviceId = deps.deviceId;
    const std::shared_ptr<HubResourceLockGate> gate =
        readers.hubResourceLockGate ? readers.hubResourceLockGate() : nullptr;
    return pos_shell_commands::runCommand(
        deps, std::move(command), [&deps, sources, gate, settlement, documentsFolder](AppDatabase& d) {
            return CloseTableCommandExecutor(d, *deps.fiscalJournal, *deps.voorraadBoeking, deps.printEvents,
                                             *sources, *sources, gate.get(), settlement, documentsFolder);
        });
}

// The order's eligibility for finalization without an operator: nothing in progress, lines, and completed
// attempts covering the total. When eligible, also the operator responsible for the order (owner, else
// creator; possibly none), on whose behalf the order may be changed.
struct RecoveredOrderCheck {
    bool eligible = false;
    std::optional<QString> responsibleUserId;
    // What the operator chose for the excess when the last payment started, when it was kept.
    RememberedOverpaymentChoice overpayment;
    // The user of this register's edit lock on the order, which the finalization takes over.
    std::optional<QString> lockUserId;
    // For a table's bill: the table and the bill's number; its bill is closed as the checkout closes it.
    std::optional<QString> tableId;
    qint64 billNumber = 1;
    QStringList billOrderIds;
};

// The open orders of the table's bill `billNumber` that `orderId` belongs to; empty when the table does not
// list it.
QStringList recoveredTableBill(AppDatabase& database, const QString& tableId, const QString& orderId,
                               qint64 billNumber) {
    const std::optional<OpenTableStateEntry> state =
        OpenTableStateRepository(database).findByTableId(tableId);
    if (!state || !state->activeOrderIds.contains(orderId))
        return {};
    OrderFoundationRepository orders(database);
    QStringList bill;
    for (const QString& id : state->activeOrderIds) {
        const std::optional<OrderFoundationEntry> other = orders.findById(id);
        if (other && other->status == QLatin1String("open") && !other->deletedAt &&
            other->tableBillNumber.value_or(1) == billNumber)
            bill.append(id);
    }
    return bill;
}

RecoveredOrderCheck checkRecoveredOrder(AppDatabase& database, const QString& orderId,
                                        const QString& deviceId, const QDateTime& now) {
    const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(database).findById(orderId);
    if (!order || order->status != QLatin1String("open"))
        return {};
    // A table's bill is paid as a whole, its payments possibly on any of its orders.
    const bool tableBill =
        order->orderType == QLatin1String("table") && order->tableId && !order->tableId->isEmpty();
    const qint64 billNumber = order->tableBillNumber.value_or(1);
    const QStringList billOrderIds =
        tableBill ? recoveredTableBill(database, *order->tableId, orderId, billNumber) : QStringList{orderId};
    if (billOrderIds.isEmpty())
        return {};
    qint64 paid = 0;
    qint64 total = 0;
    bool anyLine = false;
    for (const QString& id : billOrderIds) {
        for (const PaymentAttemptEntry& attempt : PaymentAttemptRepository(database).listByOrderId(id)) {
            if (attempt.status == QLatin1String("in_progress"))
                return {};
            if (attempt.status == QLatin1String("completed") && !attempt.saleId)
                paid += attempt.amountCents;
        }
        const std::vector<OrderLineEntry> lines = tableBill ? OrderLineRepository(database).listAllByOrder(id)
                                                            : OrderLineRepository(database).listByOrder(id);
        anyLine = anyLine || !lines.empty();
        total += OrderTotalsCalculator::instance().calculate(lines).totalCents;
    }
    if (!anyLine || paid < total)
        return {};
    RecoveredOrderCheck check{
        true, order->ownerUserId ? order->ownerUserId : order->createdByUserId,
        rememberedOverpaymentChoice(database, orderId).value_or(RememberedOverpaymentChoice{}), std::nullopt};
    if (tableBill) {
        check.tableId = order->tableId;
        check.billNumber = billNumber;
        check.billOrderIds = billOrderIds;
    }
    // A lock this register's operator kept on the order when the program stopped is this register's own.
    const std::optional<OrderLockEntry> lock = OrderLockRepository(database).findActiveByOrderId(
        orderId, QString::fromLatin1(OrderLockRepository::kActiveEdit), now);
    if (lock && lock->lockedByDeviceId == deviceId)
        check.lockUserId = lock->lockedByUserId;
    return check;
}

// Fire-and-forget: the kept overpayment choice of a finalized order is no longer needed.
void forgetOverpaymentChoiceLater(AppDatabase& database, const QString& orderId) {
    [[maybe_unused]] QFuture<void> forgetting =
        database.run([orderId](AppDatabase& d) { forgetOverpaymentChoice(d, orderId); });
}

// What a table close needs to know of the table before it runs.
struct TableCloseFacts {
    QStringList activeOrderIds;
    qint64 billNumber = 1;
};

} // namespace pos_shell_controller_finalize_detail

using namespace pos_shell_controller_finalize_detail;

// ---- number sources ----

bool PosShellController::_heeftHoofdkassa() const {
    const bool usesMain = _readers.usesMainRegister && _readers.usesMainRegister();
    const bool isMain = _readers.hubStateStore && _readers.hubStateStore().has_value();
    return usesMain || isMain;
}

std::shared_ptr<PosShellNumberSources> PosShellController::_numberSources() {
    PosShellNumberSources::Config config;
    config.usesMainRegister = _readers.usesMainRegister && _readers.usesMainRegister();
    config.hubStore = _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    if (!config.hubStore)
        config.hubClient = _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    config.orderNumberStartValue = _readers.orderNumberStartValue ? _readers.orderNumberStartValue() : 1;
    return std::make_shared<PosShellNumberSources>(std::move(config), _deps.database);
}

// ---- drawer decision ----

QCoro::Task<bool> PosShellController::_betaalwijzeOpentLade(QList<PosPaymentAttemptView> attemptsArgument) {
    const QList<PosPaymentAttemptView> attempts = attemptsArgument;
    std::vector<PaymentSummary> completed;
    for (const PosPaymentAttemptView& attempt : attempts)
        if (attempt.status == QLatin1String("completed"))
            completed.push_back(PaymentSummary{attempt.method, attempt.paymentMethodId});
    if (completed.empty())
        co_return false;
    auto reading = asOutcome(
        _deps.database.run([](AppDatabase& d) { return PaymentMethodRepository(d).listAll(true); }));
    const TaskOutcome<std::vector<PaymentMethodEntry>> methods = co_await guard(this, reading);
    if (!methods) {
        vlog(QStringLiteral("[PosShellController] betaalwijzen niet leesbaar voor de lade: ") +
             methods.errorMessage());
        for (const PaymentSummary& payment : completed)
            if (payment.method == QLatin1String("cash") || payment.paymentMethodId == QStringLiteral("cash"))
                co_return true;
        co_return false;
    }
    co_return betaalwijzeOpentLade(completed, methods.value());
}

// ---- finalizeCheckout ----

QCoro::Task<void> PosShellController::finalizeCheckout() {
    if (!_state.activeOrderId())
        co_return;
    // The checks before the steps count as sale work too; the steps take it over.
    const auto checks = std::make_shared<SaleWork>(_beginSaleWork());
    const QString orderId = *_state.activeOrderId();
    const QString intent = _state.checkoutSettlementIntent();
    if (!_state.checkoutCanFinalize()) {
        _setFeedback(notSettledNotice(_state.checkoutRemainingCents(), intent), true);
        co_return;
    }
    const std::optional<QString> customerId = _state.activeOrderCustomerId();
    if (intent == QLatin1String("account") && customerId && !customerId->trimmed().isEmpty()) {
        const qint64 totalCents = _state.totalCents();
        const QString fallbackTenant = _effectiveTenantId();
        auto checking = asOutcome(_deps.database.run([orderId, customer = *customerId, totalCents,
                                                      fallbackTenant](AppDatabase& d) {
            const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(d).findById(orderId);
            const QString tenantId = order ? order->tenantId : fallbackTenant;
            return checkCreditLimit(d, customer, tenantId, totalCents);
        }));
        const TaskOutcome<CreditCheckOutcome> checked = co_await guard(this, checking);
        if (!checked) {
            vlog(QStringLiteral("[PosShellController] kredietlimiet niet te controleren: ") +
                 checked.errorMessage());
            _setFeedback(openBalanceUnreadableNotice(), true);
            co_return;
        }
        if (checked->refusal) {
            _setFeedback(*checked->refusal, true);
            co_return;
        }
    }
    auto deciding = _betaalwijzeOpentLade(_state.checkoutAttempts());
    const bool kickDrawer = co_await guard(this, deciding);
    std::optional<QString> tableId;
    if (_state.activeOrderType() == QStringLiteral("table") && _state.activeTableId() &&
        !_state.activeTableId()->isEmpty())
        tableId = _state.activeTableId();
    // A new sale's notices: its failures wait for its own notice.
    ++_saleNoticeNumber;
    _saleFailures.clear();
    _saleNoticesHeld = true;
    auto running = _withBusy([this, kickDrawer, orderId, tableId, checks] {
        QCoro::Task<void> steps = _finalizeCheckoutSteps(kickDrawer, orderId, tableId);
        checks->end();
        return steps;
    });
    co_await guard(this, running);
    // Also when a step after the kick failed: the sale's failures are not kept back for good.
    _releaseSaleNotices();
}

QCoro::Task<void> PosShellController::_finalizeCheckoutSteps(bool kickDrawer, QString orderIdArgument,
                                                             std::optional<QString> tableIdArgument) {
    const QString orderId = orderIdArgument;
    const std::optional<QString> tableId = tableIdArgument;
    // From here to the sale's receipt the close of the program waits.
    SaleWork work = _beginSaleWork();
    const QString saleId = _newId();
    const std::shared_ptr<PosShellNumberSources> sources = _numberSources();
    const QString documentsFolder = documentsFolderOf(_deps.receiptConfig.get());
    const std::optional<QString> actor = _actorUserId();
    const QString actorName = _readers.actorDisplayName ? _readers.actorDisplayName() : QString();
    const bool cashManagement = _readers.cashManagementEnabled && _readers.cashManagementEnabled();
    const bool cashbackAllowed = _readers.cashbackAllowed && _readers.cashbackAllowed();
    const QString intent = _state.checkoutSettlementIntent();
    const std::optional<QString> cashResolution = _state.checkoutCashOverpaymentResolution();
    const std::optional<QString> electronicResolution = _state.checkoutElectronicOverpaymentResolution();
    QStringList snapshotOrderIds;
    std::optional<QString> kitchenNotice;

    TaskOutcome<QString> committed = TaskOutcome<QString>::failure(nullptr);
    if (tableId) {
        auto reading = _deps.database.run([tableId = *tableId, orderId](AppDatabase& d) {
            TableCloseFacts facts;
            if (const auto state = OpenTableStateRepository(d).findByTableId(tableId))
                facts.activeOrderIds = state->activeOrderIds;
            const auto order = OrderFoundationRepository(d).findById(orderId);
            facts.billNumber = order && order->tableBillNumber ? *order->tableBillNumber : 1;
            return facts;
        });
        const TableCloseFacts facts = co_await guard(this, reading);
        auto normalising = _normaliseerTafelbonnen(*tableId, facts.activeOrderIds);
        const QStringList activeOrderIds = co_await guard(this, normalising);
        auto choosing = _kiesRekening(activeOrderIds, facts.billNumber);
        const PosRekeningKeuze keuze = co_await guard(this, choosing);
        snapshotOrderIds = keuze.orderIds;
        // A bill paid without "Tafel bewaren" still reaches the kitchen: what it has not had yet goes now,
        // as a direct sale's lines go with the sale (the lines already sent are stamped and go nowhere).
        const std::optional<QString> pager = _state.pendingBuzzerNumber();
        for (const QString& billOrderId : keuze.orderIds) {
            const qint64 before = _state.feedbackVersion();
            auto sending = stuurNieuweKeukenregels(billOrderId, pager);
            co_await guard(this, sending);
            // A line that reached no kitchen is told after the sale's own notice.
            if (_state.feedbackVersion() != before && _state.feedbackKind() == QStringLiteral("error"))
                kitchenNotice = _state.feedbackMessage();
        }

        CloseTableCommand command;
        command.metadata = _metadata();
        command.tableId = *tableId;
        command.saleId = saleId;
        command.cashierUserId = actor.value_or(QString());
        command.cashierDisplayName = actorName;
        command.billNumber = keuze.rekening;
        command.lockUserId = actor.value_or(QString());
        command.settlementIntent = intent;
        command.cashOverpaymentResolution = cashResolution.value_or(QString());
        command.electronicOverpaymentResolution = electronicResolution.value_or(QString());
        auto closing =
            asOutcome(runCloseTableCommand(_deps, _readers, std::move(command), sources,
                                           {true, cashbackAllowed, cashManagement}, documentsFolder));
        committed = co_await guard(this, closing);
    } else {
        auto resolving = _resolveOrderTicketPrintPolicy();
        const OrderTicketPrintPolicy policy = co_await guard(this, resolving);

        FinalizeSaleCommand command;
        command.metadata = _metadata();
        command.saleId = saleId;
        command.orderId = orderId;
        command.cashierUserId = actor;
        if (!actorName.isEmpty())
            command.cashierDisplayName = actorName;
        command.buzzerNumber = _state.pendingBuzzerNumber();
        // The part of a table's bill split off to be paid names its table.
        if (_deelVanTafel && _deelVanTafel->orderId == orderId)
            command.tableName = _deelVanTafel->tableLabel;
        command.settlementIntent = intent;
        command.lockDeviceId = _deps.deviceId;
        command.lockUserId = actor;
        command.allowTableOrder = false;
        command.cashOverpaymentResolution = cashResolution;
        command.electronicOverpaymentResolution = electronicResolution;
        command.tipAllowed = true;
        command.cashbackAllowed = cashbackAllowed;
        command.recordCashMovements = cashManagement;
        auto finalizing = asOutcome(runFinalizeSaleCommand(_deps, _ids, std::move(command), sources, policy,
                                                           actorName, documentsFolder));
        committed = co_await guard(this, finalizing);
    }

    if (!committed) {
        auto auditing =
            auditUnusedReceiptNumbersQuietly(_deps.database, _ids, _now().toUTC(), actor, saleId, orderId,
                                             sources->drawnReceiptNumbers(), committed.errorMessage());
        co_await guard(this, auditing);
        committed.rethrow();
    }

    // The sale is final from here on: nothing below reports it as failed.
    forgetOverpaymentChoiceLater(_deps.database, orderId);
    if (kickDrawer) {
        _kickDrawerAndReport(true);
    }
    if (!tableId) {
        const std::shared_ptr<VenquilHubHttpClient> client =
            _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
        const std::optional<HubStoreAccess> store =
            _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
        if (client) {
            const bool claimed =
                _readers.tableOperationContext &&
                _readers.tableOperationContext().mode == SharedOrderCoordinationMode::hubValidated;
            [[maybe_unused]] auto notifying = notifyParkedFinalizedViaClient(client, orderId, claimed);
        } else if (store) {
            [[maybe_unused]] auto marking = markParkedFinalizedInStore(*store, orderId, _deps.deviceId);
        }
    }
    auto after = _afterFinalizedSale(saleId, &work, _saleNoticeNumber);
    co_await guard(this, after);

    _showCheckoutResultThenReset(checkoutResultAmounts(_state.checkoutCashOverpaymentResolution(),
                                                       _state.checkoutElectronicOverpaymentResolution(),
                                                       _state.checkoutCompletedCashExcessCents(),
                                                       _state.checkoutCompletedElectronicExcessCents()),
                                 _state.totalCents());
    for (const QString& id : snapshotOrderIds) {
        [[maybe_unused]] auto removing = _removeOrderSnapshot(id);
    }
    auto invalidating = asOutcome(
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables}));
    const TaskOutcome<void> invalidated = co_await guard(this, invalidating);
    if (!invalidated)
        vlog(QStringLiteral("[PosShellController] verversen na afrekenen mislukt: ") +
             invalidated.errorMessage());
    if (kitchenNotice)
        _setFeedback(QStringLiteral("Afrekenen afgerond. ") + *kitchenNotice, true);
    else
        _setFeedback(QStringLiteral("Afrekenen afgerond."), false);
    _releaseSaleNotices();
}

QCoro::Task<void> PosShellController::_afterFinalizedSale(QString saleIdArgument, SaleWork* work,
                                                          std::optional<qint64> saleNoticeArgument) {
    const QString saleId = saleIdArgument;
    const std::optional<qint64> saleNotice = saleNoticeArgument;
    auto issuing = asOutcome(_issueGiftCardsForFinalizedSale(saleId));
    const TaskOutcome<void> issued = co_await guard(this, issuing);
    if (!issued)
        vlog(QStringLiteral("[PosShellController] kadobonnen na verkoop mislukt: ") + issued.errorMessage());
    auto invoicing = asOutcome(_createInvoiceForFinalizedAccountSale(saleId));
    const TaskOutcome<void> invoiced = co_await guard(this, invoicing);
    if (!invoiced)
        vlog(QStringLiteral("[PosShellController] factuur na verkoop mislukt: ") + invoiced.errorMessage());
    auto remembering = asOutcome(_rememberLastReceiptForSale(saleId));
    const TaskOutcome<void> remembered = co_await guard(this, remembering);
    if (!remembered)
        vlog(QStringLiteral("[PosShellController] bon van de verkoop niet te lezen: ") +
             remembered.errorMessage());
    if (work)
        work->end();
    // The sale is recorded: its receipt prints behind the screen, which is the operator's again at once,
    // however long the printer takes. The print reports its own end.
    [[maybe_unused]] auto printing = _maybePrintAutoReceipt(saleNotice);
}

// ---- result view ----

void PosShellController::_showCheckoutResultThenReset(const PosCheckoutResultAmounts& amounts,
                                                      qint64 totalCents) {
    const qint64 generation = ++_checkoutResultGeneration;
    update({.checkoutResultVisible = true,
            .checkoutResultTotalCents = totalCents,
            .checkoutResultChangeCents = amounts.changeCents,
            .checkoutResultTipCents = amounts.tipCents});
    [[maybe_unused]] auto resetting = _resetAfterCheckoutResult(generation, _state.activeOrderId());
}

QCoro::Task<void> PosShellController::_resetAfterCheckoutResult(qint64 generation,
                                                                std::optional<QString> orderIdArgument) {
    const std::optional<QString> orderId = orderIdArgument;
    QPointer<PosShellController> self(this);
    auto waiting = asOutcome(_sleep(kResultViewDuration));
    const TaskOutcome<void> waited = co_await guard(this, waiting);
    if (!self || !waited || _checkoutResultGeneration != generation)
        co_return;
    const std::optional<QString> active = _state.activeOrderId();
    if (active && active != orderId) {
        // Another bill came up meanwhile: only the result view ends.
        ++_checkoutResultGeneration;
        update({.checkoutResultVisible = false});
        co_return;
    }
    auto finishing = asOutcome(finishCheckoutResult());
    const TaskOutcome<void> finished = co_await guard(this, finishing);
    if (!finished)
        vlog(QStringLiteral("[PosShellController] scherm legen na afrekenen mislukt: ") +
             finished.errorMessage());
}

QCoro::Task<void> PosShellController::finishCheckoutResult() {
    ++_checkoutResultGeneration;
    update({.checkoutResultVisible = false});
    auto resetting = _resetDirectSaleShellToEmpty();
    co_await resetting;
}

void PosShellController::_kickDrawerAndReport(bool forSale) {
    const QPointer<PosShellController> self(this);
    const std::optional<qint64> saleNotice =
        forSale ? std::optional<qint64>(_saleNoticeNumber) : std::nullopt;
    [[maybe_unused]] auto kicking = pos_shell_controller_finalize_detail::kickDrawerQuietly(
        _deps.cashDrawerKick.get(), _deps.locationId, [self, saleNotice](const QString& text) {
            if (!self)
                return;
            if (saleNotice)
                self->_tellSaleNotice(*saleNotice, text, SaleNoticeKind::failure);
            else
                self->_setFeedback(text, true);
        });
}

void PosShellController::_tellSaleNotice(qint64 saleNotice, const QString& text, SaleNoticeKind kind) {
    if (saleNotice != _saleNoticeNumber) {
        if (kind == SaleNoticeKind::warning)
            _setWarning(text);
        else
            _setFeedback(text, kind == SaleNoticeKind::failure);
        return;
    }
    if (kind == SaleNoticeKind::failure) {
        if (!_saleFailures.contains(text))
            _saleFailures.append(text);
        if (!_saleNoticesHeld)
            _setFeedback(_saleFailures.join(QLatin1Char(' ')), true);
        return;
    }
    // A failure already told stays in view.
    if (!_saleFailures.isEmpty())
        return;
    if (kind == SaleNoticeKind::warning)
        _setWarning(text);
    else
        _setFeedback(text, false);
}

void PosShellController::_releaseSaleNotices() {
    if (!_saleNoticesHeld)
        return;
    _saleNoticesHeld = false;
    if (_saleFailures.isEmpty())
        return;
    QString text = _saleFailures.join(QLatin1Char(' '));
    // An error the sale's own notice carries (a line that reached no kitchen) is told with them.
    if (_state.feedbackKind() == QStringLiteral("error") && _state.feedbackMessage() &&
        !_state.feedbackMessage()->isEmpty())
        text = *_state.feedbackMessage() + QLatin1Char(' ') + text;
    _setFeedback(text, true);
}

// ---- paid sales left unfinished ----

QCoro::Task<int> PosShellController::finishPaidUnfinishedSales() {
    auto listing = asOutcome(_deps.database.run([](AppDatabase& d) {
        QStringList orderIds;
        OrderFoundationRepository orders(d);
        for (const PaymentAttemptEntry& attempt : PaymentAttemptRepository(d).listCompletedWithoutSale()) {
            const QString orderId = attempt.orderId.value_or(QString());
            if (orderId.isEmpty() || orderIds.contains(orderId))
                continue;
            // Direct sales and table bills alike; a table's bill is finished once, through one of its orders.
            const std::optional<OrderFoundationEntry> order = orders.findById(orderId);
            if (order && order->status == QLatin1String("open"))
                orderIds.append(orderId);
        }
        return orderIds;
    }));
    const TaskOutcome<QStringList> listed = co_await guard(this, listing);
    if (!listed) {
        vlog(QStringLiteral("[PosShellController] betaalde open verkopen niet te lezen: ") +
             listed.errorMessage());
        co_return 0;
    }
    const QStringList orderIds = listed.value();
    int finished = 0;
    for (const QString& orderId : orderIds) {
        auto finishing = autoFinalizeRecoveredOrder(orderId);
        const bool done = co_await guard(this, finishing);
        if (done) {
            ++finished;
            vlog(QStringLiteral("[PosShellController] betaalde verkoop %1 na onderbreking afgerond")
                     .arg(orderId));
        }
    }
    co_return finished;
}

// ---- the close ----

bool PosShellController::waitForSaleWork(int timeoutMs) {
    if (!saleWorkRunning())
        return true;
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (saleWorkRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !saleWorkRunning();
}

// ---- recovered orders ----

QCoro::Task<bool> PosShellController::autoFinalizeRecoveredOrder(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    auto running = asOutcome(_autoFinalizeRecoveredOrderSteps(orderId));
    const TaskOutcome<bool> outcome = co_await guard(this, running);
    if (!outcome) {
        vlog(QStringLiteral("[PosShellController] herstelde bestelling %1 niet afgerond: %2")
                 .arg(orderId, outcome.errorMessage()));
        co_return false;
    }
    co_return outcome.value();
}

QCoro::Task<bool> PosShellController::_autoFinalizeRecoveredOrderSteps(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    SaleWork work = _beginSaleWork();
    const QString deviceId = _deps.deviceId;
    const QDateTime now = _now().toUTC();
    auto checking = _deps.database.run(
        [orderId, deviceId, now](AppDatabase& d) { return checkRecoveredOrder(d, orderId, deviceId, now); });
    const RecoveredOrderCheck check = co_await guard(this, checking);
    if (!check.eligible)
        co_return false;

    const QString saleId = _newId();
    const std::shared_ptr<PosShellNumberSources> sources = _numberSources();
    const QString documentsFolder = documentsFolderOf(_deps.receiptConfig.get());
    const QString actorName = _readers.actorDisplayName ? _readers.actorDisplayName() : QString();
    // No operator acts, but the order's ownership rules refuse a change without one: the change is made
    // on behalf of the operator responsible for the order.
    const CommandMetadata metadata =
        CommandMetadata::fresh(_clock, _ids, _deps.deviceId, check.responsibleUserId, false);
    // The location's real switch, so a recovered cash sale still books its drawer movements.
    const bool cashManagement = _readers.cashManagementEnabled && _readers.cashManagementEnabled();
    TaskOutcome<QString> committed = TaskOutcome<QString>::failure(nullptr);
    if (check.tableId) {
        // A table's bill is closed as its checkout closes it; what the kitchen has not had of it goes
        // first, as at the checkout.
        for (const QString& billOrderId : check.billOrderIds) {
            auto sending = stuurNieuweKeukenregels(billOrderId, std::nullopt);
            co_await guard(this, sending);
        }
        CloseTableCommand command;
        command.metadata = metadata;
        command.tableId = *check.tableId;
        command.saleId = saleId;
        command.cashierUserId = check.responsibleUserId.value_or(QString());
        command.cashierDisplayName = actorName;
        command.billNumber = check.billNumber;
        command.lockUserId = check.lockUserId.value_or(QString());
        command.cashOverpaymentResolution = check.overpayment.cash.value_or(QString());
        command.electronicOverpaymentResolution = check.overpayment.electronic.value_or(QString());
        auto closing = asOutcome(runCloseTableCommand(_deps, _readers, std::move(command), sources,
                                                      {true, true, cashManagement}, documentsFolder));
        committed = co_await guard(this, closing);
    } else {
        auto resolving = _resolveOrderTicketPrintPolicy();
        const OrderTicketPrintPolicy policy = co_await guard(this, resolving);
        FinalizeSaleCommand command;
        command.metadata = metadata;
        command.saleId = saleId;
        command.orderId = orderId;
        command.lockDeviceId = _deps.deviceId;
        command.lockUserId = check.lockUserId;
        command.tipAllowed = true;
        command.cashbackAllowed = true;
        // The excess is settled as the operator chose when the payment started (a kept choice only).
        command.cashOverpaymentResolution = check.overpayment.cash;
        command.electronicOverpaymentResolution = check.overpayment.electronic;
        command.recordCashMovements = cashManagement;
        auto finalizing = asOutcome(runFinalizeSaleCommand(_deps, _ids, std::move(command), sources, policy,
                                                           actorName, documentsFolder));
        committed = co_await guard(this, finalizing);
    }
    if (!committed) {
        auto auditing = auditUnusedReceiptNumbersQuietly(_deps.database, _ids, _now().toUTC(), std::nullopt,
                                                         saleId, orderId, sources->drawnReceiptNumbers(),
                                                         committed.errorMessage());
        co_await guard(this, auditing);
        committed.rethrow();
    }

    const QStringList finished = check.tableId ? check.billOrderIds : QStringList{orderId};
    for (const QString& id : finished)
        forgetOverpaymentChoiceLater(_deps.database, id);
    auto after = _afterFinalizedSale(saleId, &work);
    co_await guard(this, after);
    if (_state.activeOrderId() && finished.contains(*_state.activeOrderId())) {
        auto resetting = _resetDirectSaleShellToEmpty();
        co_await guard(this, resetting);
    }
    if (check.tableId)
        for (const QString& id : finished) {
            // Nobody waits for the removal; it never throws.
            [[maybe_unused]] auto removing = _removeOrderSnapshot(id);
        }
    auto invalidating = asOutcome(
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables}));
    const TaskOutcome<void> invalidated = co_await guard(this, invalidating);
    if (!invalidated)
        vlog(QStringLiteral("[PosShellController] verversen na herstel mislukt: ") +
             invalidated.errorMessage());
    co_return true;
}

} // namespace venquil
