// The active order of the bill and the road of a product tap.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/orders/create_order_command.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "services/runtime/task_future.h"
#include "services/runtime/task_outcome.h"

#include <QSet>

namespace venquil {

namespace pos_shell_controller_orders_detail {

constexpr const char* kSignInFirst = "Meld een gebruiker aan om Venquil te gebruiken.";
constexpr const char* kStaleOrderNotice =
    "Vorige verkoop was al afgesloten. Er is een nieuwe verkoop gestart.";

// What the state shows of the active order: its type, its table and bill, its customer.
struct ActiveOrderContext {
    // An empty order type means that no order was found. contextUpdate relies on this to choose
    // between clearing everything and filling in the fields.
    std::optional<QString> orderType;
    std::optional<QString> tableId;
    std::optional<QString> tableName;
    std::optional<qint64> tableBillNumber;
    std::optional<qint64> tableBillCount;
    std::optional<QString> customerName;
    std::optional<QString> customerId;
    bool allowAccountSales = false;
    qint64 openBalanceCents = 0;
    qint64 openInvoiceCount = 0;
};

// Runs inside a database job, so it works only from its arguments and leaves the controller's
// state alone. With no id or an unknown order it returns the empty context rather than failing.
ActiveOrderContext resolveActiveOrderContext(AppDatabase& database, const std::optional<QString>& orderId,
                                             const QList<PosTableView>& tables) {
    ActiveOrderContext context;
    if (!orderId)
        return context;
    OrderFoundationRepository orders(database);
    const auto order = orders.findById(*orderId);
    if (!order)
        return context;
    context.orderType = order->orderType;
    context.customerId = order->customerId;
    if (order->customerId) {
        const auto customer = CustomerRepository(database).findById(*order->customerId);
        // A name written on the order itself goes before the name on the customer's card. If the
        // card cannot be found, the name may stay empty and selling on account stays off.
        context.customerName = order->customerName
                                   ? order->customerName
                                   : (customer ? std::optional<QString>(customer->name) : std::nullopt);
        context.allowAccountSales = customer && customer->allowAccountSales;
        const PosOpenInvoiceSummary invoices =
            posOpenInvoiceSummary(database, *order->customerId, order->tenantId);
        context.openBalanceCents = invoices.balanceCents;
        context.openInvoiceCount = invoices.count;
    } else {
        context.customerName = order->customerName;
    }
    // The customer fields are complete at this point, so an order that is not at a table can leave
    // here with its table fields empty.
    if (order->orderType != QLatin1String("table") || !order->tableId)
        return context;
    const QString tableId = *order->tableId;
    // The table list handed in is asked first. Only when the table is not in it does the stored
    // open-table state supply the orders.
    const auto view =
        std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t.id == tableId; });
    QStringList orderIds;
    if (view != tables.end()) {
        orderIds = view->orderIds;
    } else if (const auto open = OpenTableStateRepository(database).findByTableId(tableId)) {
        orderIds = open->activeOrderIds;
    }
    // A set, because several orders can belong to one bill: orders with bill numbers 1, 1 and 2
    // make two bills, not three. An order without a number counts as bill 1, and ids that no
    // longer lead to an order are passed over.
    QSet<qint64> bills;
    for (const QString& id : orderIds)
        if (const auto other = orders.findById(id))
            bills.insert(other->tableBillNumber.value_or(1));
    // The active order's own number is added as well, so the count is at least 1 even when the
    // list of orders is empty or does not name this order.
    bills.insert(order->tableBillNumber.value_or(1));
    context.tableId = tableId;
    if (view != tables.end()) {
        context.tableName = view->name;
    } else {
        // A table outside the given list gets its name from the floor plan row. Without such a row
        // its id is shown, so the name is not left empty.
        const auto row =
            schema::floorTablesTable().selectOne(database.connection(), "WHERE \"id\" = ?", tableId);
        context.tableName = row ? row->name : tableId;
    }
    context.tableBillNumber = order->tableBillNumber.value_or(1);
    context.tableBillCount = bills.size();
    return context;
}

// Turns the context into a state update. Emptying a field takes its own clear flag next to the
// value, so each branch has to deal with the table and customer fields; one left out would keep
// showing the previous order's data.
PosShellStateUpdate contextUpdate(const ActiveOrderContext& context) {
    PosShellStateUpdate u;
    if (!context.orderType) {
        u.clearActiveOrderType = u.clearActiveTableId = u.clearActiveTableName = true;
        u.clearActiveTableOrderIndex = u.clearActiveTableOrderCount = true;
        u.clearActiveOrderCustomerName = u.clearActiveOrderCustomerId = true;
        u.activeOrderCustomerAllowsAccount = false;
        u.activeOrderCustomerOpenBalanceCents = 0;
        u.activeOrderCustomerOpenInvoiceCount = 0;
        return u;
    }
    u.activeOrderType = context.orderType;
    if (*context.orderType == QLatin1String("table")) {
        u.activeTableId = context.tableId;
        u.activeTableName = context.tableName;
        u.activeTableOrderIndex = context.tableBillNumber;
        u.activeTableOrderCount = context.tableBillCount;
    } else {
        // When the bill moves from a table order to another type, the table fields are cleared
        // explicitly, or the old table would stay on the screen.
        u.clearActiveTableId = u.clearActiveTableName = true;
        u.clearActiveTableOrderIndex = u.clearActiveTableOrderCount = true;
    }
    u.activeOrderCustomerName = context.customerName;
    u.clearActiveOrderCustomerName = !context.customerName;
    u.activeOrderCustomerId = context.customerId;
    u.clearActiveOrderCustomerId = !context.customerId;
    u.activeOrderCustomerAllowsAccount = context.allowAccountSales;
    u.activeOrderCustomerOpenBalanceCents = context.openBalanceCents;
    u.activeOrderCustomerOpenInvoiceCount = context.openInvoiceCount;
    return u;
}

} // namespace pos_shell_controller_orders_detail

void PosShellController::selectLine(const std::optional<QString>& lineId) {
    if (lineId)
        update({.selectedLineId = lineId});
    else
        update({.clearSelectedLine = true});
}

// A signed-in user or the system owner is enough. The check also comes before an order that is
// already open is reused, so without either of them a tap adds nothing to an existing bill.
bool PosShellController::_salesSessionMayOpenOrders() const {
    return _actorUserId().has_value() || _actorIsSystemOwner();
}

// Makes sure there is an order, adds the product with its options, reloads the bill and selects
// the new line. The steps depend on this order: the line needs the order's id, and the selection
// needs the line's id.
QCoro::Task<void> PosShellController::addProduct(PosProductView productArgument,
                                                 PosAddProductOptions optionsArgument) {
    using namespace pos_shell_controller_orders_detail;
    const PosProductView product = productArgument;
    const PosAddProductOptions options = optionsArgument;
    // A quantity of zero or less becomes 1, so a caller that leaves it unset still adds one piece.
    const int quantity = options.quantity > 0 ? options.quantity : 1;
    // Read before the first wait, so this tap stays a sale or a return as it began, whatever
    // happens to the mode while it waits.
    const bool isReturn = _state.pendingReturnSale();
    // A tap may create the bill's order before its line: the close waits for the tap as for a sale (counted
    // until this frame ends), so neither an order without its line nor a tap lost on no bill is left behind.
    [[maybe_unused]] const SaleWork work = _beginSaleWork();
    auto running = _withBusy(
        [this, product, options, quantity, isReturn]() -> QCoro::Task<void> {
            auto ensuring = _ensureActiveDirectSaleOrderForMutation();
            const std::optional<QString> orderId = co_await guard(this, ensuring);
            // No id means that nobody is signed in. The tap ends with a message and without a
            // line.
            if (!orderId) {
                _setFeedback(QString::fromUtf8(kSignInFirst), true);
                co_return;
            }
            // A weight takes the place of the count: 0.35 kg with quantity 1 is added as 0.35.
            // Without a weight, the count is used as it is.
            const double lineQuantity =
                options.weightQuantityKg ? *options.weightQuantityKg : double(quantity);
            auto adding =
                _addProductAndCustomizations(product, options.customizations, options.overridePriceCents,
                                             lineQuantity, isReturn, *orderId);
            const QString lineId = co_await guard(this, adding);
            auto refreshing = _refreshLinesAfterLineMutation(*orderId);
            co_await guard(this, refreshing);
            // Another register sees the changed bill at once; nobody waits for the push.
            [[maybe_unused]] auto pushing = _maybePushTableSnapshot(*orderId);
            // Selected only after the refresh, which falls back to the first line when the old
            // selection is gone. The other way round, the new line would be looked for before the
            // bill had been reloaded.
            update({.selectedLineId = lineId});
            // The return mode holds for one product. It is switched off only after the line has
            // been added and shown, so a failed attempt leaves it on for the next tap.
            if (isReturn)
                update({.pendingReturnSale = false});
        },
        true);
    co_await running;
}

// A shorter way into addProduct for a product with chosen options. It sets no override price, so
// the add command is left to find the product's price.
QCoro::Task<void> PosShellController::addProductWithCustomizations(
    QList<ProductCustomizationSelectionInput> customizationsArgument, PosProductView productArgument,
    int quantity, std::optional<double> weightQuantityKg) {
    const PosProductView product = productArgument;
    PosAddProductOptions options;
    options.customizations = customizationsArgument;
    options.quantity = quantity;
    options.weightQuantityKg = weightQuantityKg;
    auto adding = addProduct(product, options);
    co_await adding;
}

// Returns the order a line may be added to: the active one if it can still be used, otherwise a
// new direct sale. It is empty only when the session may not open orders; a creation that fails
// throws instead.
QCoro::Task<std::optional<QString>> PosShellController::_ensureActiveDirectSaleOrderForMutation() {
    using namespace pos_shell_controller_orders_detail;
    if (!_salesSessionMayOpenOrders())
        co_return std::nullopt;
    if (const auto active = _state.activeOrderId()) {
        const QString activeId = *active;
        // The id in the state does not prove that the order is still open, so the database is
        // asked. Usable means present, not deleted, with status open, and either a direct sale or
        // a table order.
        auto reading = _deps.database.run([activeId](AppDatabase& d) {
            const auto order = OrderFoundationRepository(d).findById(activeId);
            return order && !order->deletedAt && order->status == QLatin1String("open") &&
                   (order->orderType == QLatin1String("direct_sale") ||
                    order->orderType == QLatin1String("table"));
        });
        const bool reusable = co_await guard(this, reading);
        if (reusable) {
            // Another operation may have replaced the order while this one waited.
            if (_state.activeOrderId())
                co_return _state.activeOrderId();
        } else if (_state.activeOrderId() == activeId) {
            // Reached only when the active order is still the one that was checked. If it has
            // changed during the read, the bill now on the screen is another one and must not be
            // emptied.
            auto resetting = _resetDirectSaleShellToEmpty(QString::fromUtf8(kStaleOrderNotice));
            co_await guard(this, resetting);
        }
        // Looked at again because both the read and the reset wait, and another tap can have made
        // an order active by then. Using that one prevents a second order for the same bill.
        if (_state.activeOrderId())
            co_return _state.activeOrderId();
    }
    // Taps while no order is active share one creation.
    if (!_pendingOrderCreation)
        _pendingOrderCreation = futureFromTask(_createAndActivateOrder());
    // A copy of the future, so that another waiting tap can clear the member without disturbing
    // this wait.
    const QFuture<QString> pending = *_pendingOrderCreation;
    // The outcome carries a failure as a value, which leaves room to tidy up first. Thrown
    // straight away, a failed creation would stay in the member and later taps would meet the same
    // old error.
    auto waiting = asOutcome(pending);
    const TaskOutcome<QString> created = co_await guard(this, waiting);
    // The first tap to wake clears the finished creation. One that wakes later may find a newer
    // creation here; it is still running then, so the isFinished test leaves it in place.
    if (_pendingOrderCreation && _pendingOrderCreation->isFinished())
        _pendingOrderCreation.reset();
    // Each waiting tap gets the shared result: the same order id, or the same error thrown in its
    // own frame.
    created.rethrow();
    co_return created.value();
}

QCoro::Task<QString> PosShellController::_createAndActivateOrder() {
    auto creating = _createOrder();
    const QString orderId = co_await guard(this, creating);
    // The new id and the emptied lines go in one update, so the new order is at no moment shown
    // with the lines or the total of the previous one.
    update({.activeOrderId = orderId,
            .lines = QList<PosOrderLineView>(),
            .receiptLines = QList<PosReceiptLineView>(),
            .totalCents = 0,
            .clearSelectedLine = true});
    auto syncing = _syncActiveOrderContext(_state.tables());
    co_await syncing;
    co_return orderId;
}

// Creates an open direct sale with the current actor as both maker and owner, and then takes the
// edit lock on it. It does not touch the screen; _createAndActivateOrder does that afterwards.
QCoro::Task<QString> PosShellController::_createOrder() {
    CreateOrderCommand command;
    command.metadata = _metadata();
    command.orderId = _newId();
    command.tenantId = _effectiveTenantId();
    command.locationId = _effectiveLocationId();
    command.orderType = QStringLiteral("direct_sale");
    command.salesChannel = toString(_salesChannel());
    command.isExternal = false;
    command.source = MasterdataSource::local;
    command.createdByUserId = _actorUserId();
    command.ownerUserId = _actorUserId();
    // Copied before the command is moved into its run, as its fields can no longer be relied on
    // after that.
    const QString orderId = command.orderId;
    auto running = pos_shell_commands::runCommand(
        _deps, std::move(command), [](AppDatabase& d) { return CreateOrderCommandExecutor(d); });
    co_await guard(this, running);
    // The lock comes second because it names an order that has to exist first. The id is returned
    // only after both steps, so a failing lock also fails the creation.
    auto claiming = _claimActiveEditLock(orderId, _deps.tenantId, _deps.locationId);
    co_await claiming;
    co_return orderId;
}

QCoro::Task<void> PosShellController::_claimActiveEditLock(QString orderIdArgument, QString tenantIdArgument,
                                                           QString locationIdArgument) {
    const QString orderId = orderIdArgument;
    const QString tenantId = tenantIdArgument;
    const QString locationId = locationIdArgument;
    // Device, user and time are read here and copied into the job, which then needs nothing from
    // the controller while it runs. One moment serves both as the start of the lock and as the
    // base of its expiry.
    const QString deviceId = _deps.deviceId;
    const auto userId = _actorUserId();
    const QDateTime now = _now();
    // The id source and clock belong to the session's dependencies, which settle their worker's jobs before
    // they go; the controller itself may be gone by the time the job runs.
    auto job = _deps.database.run([=, &ids = _ids, &clock = _clock](AppDatabase& d) {
        OrderLockRepository(d, ids, clock)
            .acquire(tenantId, locationId, orderId, deviceId, userId, now,
                     QString::fromLatin1(OrderLockRepository::kActiveEdit),
                     now.addSecs(kActiveEditLockSeconds));
    });
    co_await job;
}

// Adds the product line first and then hangs the options under it by its id. Returns the id of the
// product line, also when options follow, so that the caller can select it.
QCoro::Task<QString> PosShellController::_addProductAndCustomizations(
    PosProductView productArgument, QList<ProductCustomizationSelectionInput> customizationsArgument,
    std::optional<qint64> overridePriceCents, double quantity, bool isReturn, QString orderIdArgument) {
    const PosProductView product = productArgument;
    const QList<ProductCustomizationSelectionInput> customizations = customizationsArgument;
    const QString orderId = orderIdArgument;

    AddProductToOrderCommand command;
    command.metadata = _metadata();
    command.lineId = _newId();
    command.orderId = orderId;
    command.productId = product.id;
    command.name = product.name;
    command.quantity = quantity;
    command.salesChannel = _salesChannel();
    command.priceKey = _priceContext().priceTypeKey;
    command.overridePriceCents = overridePriceCents;
    command.isReturn = isReturn;
    // The line id is made on this side and kept apart, since the command is moved away below while
    // the options and the caller still need the id.
    const QString lineId = command.lineId;
    auto adding = pos_shell_commands::runCommand(
        _deps, std::move(command), [](AppDatabase& d) { return AddProductToOrderCommandExecutor(d); });
    co_await guard(this, adding);

    // Each option in its own command: a failing one leaves the product and the options before it.
    for (const ProductCustomizationSelectionInput& input : customizations) {
        AddModifierToOrderCommand option;
        option.metadata = _metadata();
        option.lineId = _newId();
        option.orderId = orderId;
        option.parentLineId = lineId;
        option.name = input.name;
        // An option follows the quantity of its product: two pieces with an option of 50 cents
        // give an option line of 2 at 50. A weighed product passes on its weight in the same way.
        option.quantity = quantity;
        option.priceDeltaCents = input.priceDeltaCents;
        option.taxRateId = input.taxRateId;
        option.revenueGroupId = input.revenueGroupId;
        option.modifierProductId = input.optionProductId;
        option.appliedProductPriceId = input.appliedProductPriceId;
        option.appliedPriceType = input.appliedPriceType;
        // The option goes in the same direction as its product; otherwise a returned product would
        // have its option charged as a sale.
        option.isReturn = isReturn;
        auto addingOption = pos_shell_commands::runCommand(
            _deps, std::move(option), [](AppDatabase& d) { return AddModifierToOrderCommandExecutor(d); });
        co_await guard(this, addingOption);
    }
    co_return lineId;
}

// Reloads the bill after a change of lines and puts lines, total and selection into the state
// together. The table and customer details follow, and then the checkout if it is open.
QCoro::Task<void> PosShellController::_refreshLinesAfterLineMutation(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    // A table bill of several orders shows them together; any other bill is the one order.
    QStringList billOrders;
    if (_state.activeTableId() && !_state.activeTableId()->isEmpty()) {
        auto reading = _ordersVanActieveRekening();
        billOrders = co_await guard(this, reading);
    }
    PosTafelBonWeergave snapshot;
    // With no orders found or just one, the order given by the caller is loaded by itself, so a
    // bill outside a table takes this road too.
    if (billOrders.size() > 1) {
        auto loading = _loadTableOrdersShellSnapshot(billOrders);
        snapshot = co_await guard(this, loading);
    } else {
        auto loading = _loadOrderShellSnapshot(orderId);
        snapshot = co_await guard(this, loading);
    }
    // Order lines, receipt lines and total come from the same snapshot and therefore agree with
    // each other. A successful refresh also removes an earlier error message, so an error left
    // after adding a line belongs to that attempt.
    PosShellStateUpdate next{.lines = snapshot.lines,
                             .receiptLines = consolidatePosReceiptLines(snapshot.lines),
                             .totalCents = snapshot.grossPayableCents,
                             .clearError = true};
    // The selection stays on its line as long as that line is still on the bill. If it has gone,
    // the first line is selected.
    const auto& selected = _state.selectedLineId();
    const bool keep = selected && std::any_of(snapshot.lines.begin(), snapshot.lines.end(),
                                              [&](const PosOrderLineView& l) { return l.id == *selected; });
    if (!keep && !snapshot.lines.isEmpty())
        next.selectedLineId = snapshot.lines.first().id;
    update(next);
    auto syncing = _syncActiveOrderContext(_state.tables());
    co_await guard(this, syncing);
    // An open checkout shows amounts that depend on the total, so it is worked out again once the
    // new lines are in the state.
    if (_state.isCheckoutOpen()) {
        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
    }
}

QCoro::Task<void>
PosShellController::_syncActiveOrderContext(std::optional<QList<PosTableView>> tablesArgument) {
    using namespace pos_shell_controller_orders_detail;
    // The id is remembered from before the read, to be compared with the active order afterwards.
    // Two overlapping reads could otherwise let the older one put back the details of a bill
    // already left.
    const std::optional<QString> orderId = _state.activeOrderId();
    const QList<PosTableView> tables = tablesArgument.value_or(_state.tables());
    // The weak pointer is tested before the state is looked at, because the state is part of the
    // controller and goes with it.
    const QPointer<PosShellController> self(this);
    auto resolving = _deps.database.run(
        [orderId, tables](AppDatabase& d) { return resolveActiveOrderContext(d, orderId, tables); });
    const ActiveOrderContext context = co_await guard(this, resolving);
    // The active order may have changed while the context was read; the later read applies then.
    if (!self || _state.activeOrderId() != orderId)
        co_return;
    update(contextUpdate(context));
}

QCoro::Task<void>
PosShellController::_resetDirectSaleShellToEmpty(std::optional<QString> recoveryFeedbackArgument) {
    const std::optional<QString> recoveryFeedback = recoveryFeedbackArgument;
    // Empties bill, checkout and return mode in one update, so a payment begun on the old order
    // cannot be shown beside the empty bill.
    update({.lines = QList<PosOrderLineView>(),
            .receiptLines = QList<PosReceiptLineView>(),
            .totalCents = 0,
            .isCheckoutOpen = false,
            .checkoutSettlementIntent = QStringLiteral("immediate"),
            .checkoutAmountInput = QString(),
            .checkoutAttempts = QList<PosPaymentAttemptView>(),
            .checkoutPaidCents = 0,
            .checkoutRemainingCents = 0,
            .checkoutCanFinalize = false,
            .pendingReturnSale = false,
            .clearActiveOrderId = true,
            .clearCheckoutCashOverpaymentResolution = true,
            .clearCheckoutElectronicOverpaymentResolution = true,
            .clearError = true,
            .clearSelectedLine = true});
    auto jumping = _springTerugNaarBovensteCategorie();
    co_await guard(this, jumping);
    // The active order has been cleared above, so this read starts without an id and returns the
    // empty context. That is what removes the old table and customer from the screen.
    auto syncing = _syncActiveOrderContext(_state.tables());
    co_await guard(this, syncing);
    // The message comes last, once the screen is empty. A caller that gives no text, or an empty
    // one, resets in silence.
    if (recoveryFeedback && !recoveryFeedback->isEmpty())
        _setFeedback(*recoveryFeedback, false);
}

} // namespace venquil
