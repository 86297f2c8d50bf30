// The cash journal: the register's recent sales, its parked and cancelled orders, their details with lines,
// VAT lines and payments, and the journal reprint or e-mail of a sale's receipt.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/cash_journal/cash_journal_lines.h"
#include "app/pos_shell/cash_journal/cash_journal_loaders.h"
#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/receipts/queue_email_receipt.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/domain/print_entries.h"
#include "core/domain/sales/bonnummer.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/sales/sale_entries.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/order_totals_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "core/use_cases/printing/reprint_document_command.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "services/runtime/task_outcome.h"

#include <algorithm>

namespace venquil {

namespace pos_shell_controller_cash_journal_detail {

// Applies to each query for recent sales, to the merged sales list and to each list of orders by
// status.
constexpr qint64 kCashJournalListLimit = 80;
constexpr const char* kGeenBonSnapshot =
    "Geen bon-snapshot gevonden. Controleer of printen is geconfigureerd.";
constexpr const char* kJournaalAfgedrukt = "Journaal herafdruk afgedrukt.";
constexpr const char* kJournaalNietAfgedrukt = "Journaal herafdruk kon niet worden afgedrukt.";
constexpr const char* kBonGemaild = "Bon per e-mail verstuurd.";

// A (tenant, location) pair under which this register's own sales are stored.
struct CashJournalIdPair {
    QString tenantId;
    QString locationId;
};

// Gives one or two pairs, with the register's own pair always first. That order matters when sales
// are merged, because the first occurrence of a sale wins.
std::vector<CashJournalIdPair> cashJournalOwnIdPairs(const PosShellDependencies& deps) {
    std::vector<CashJournalIdPair> pairs{{deps.tenantId, deps.locationId}};
    // Before the business ids are read a translation cannot be trusted; the own pair alone is then listed.
    if (deps.satelliteIds && deps.satelliteIds->isLoaded()) {
        const TranslatedIds translated = deps.satelliteIds->vertaal(deps.tenantId, deps.locationId);
        // One differing part is enough to add the translated pair. When both parts are equal the
        // second query would only bring the same sales again.
        if (translated.tenantId != deps.tenantId || translated.locationId != deps.locationId)
            pairs.push_back({translated.tenantId, translated.locationId});
    }
    return pairs;
}

// Merges the sales of all pairs into one list, newest first, and cuts it before the payments and
// table names are loaded, so those reads cover only sales that will be shown.
QList<PosCashJournalSaleView> cashJournalSalesOf(AppDatabase& d, const std::vector<CashJournalIdPair>& pairs,
                                                 const QString& tenantId, const QString& locationId) {
    SalesRepository sales(d);
    std::vector<SaleEntry> found;
    QSet<QString> seen;
    for (const CashJournalIdPair& pair : pairs) {
        // Each pair gets the full limit, so two pairs can bring up to 160 sales before the cut.
        // Halving it would lose rows when nearly all recent sales stand under one pair.
        for (SaleEntry& sale : sales.listRecentSales(pair.tenantId, pair.locationId, kCashJournalListLimit)) {
            if (!seen.contains(sale.id)) {
                // The id has to be noted before the move, which may leave sale.id empty.
                seen.insert(sale.id);
                found.push_back(std::move(sale));
            }
        }
    }
    // Sorting must come before the cut: with 80 and 30 sales found, the 30 oldest of the 110 are
    // dropped, whichever pair they came from. Sales with equal times keep their pair order.
    std::stable_sort(found.begin(), found.end(),
                     [](const SaleEntry& a, const SaleEntry& b) { return a.createdAt > b.createdAt; });
    if (found.size() > static_cast<size_t>(kCashJournalListLimit))
        found.resize(static_cast<size_t>(kCashJournalListLimit));

    // The names are read under the ids passed in, which are the register's own, also for sales
    // that were found under the translated pair.
    const QHash<QString, QString> names = loadCashJournalPaymentNames(d, tenantId, locationId);
    std::vector<QString> saleIds;
    saleIds.reserve(found.size());
    for (const SaleEntry& sale : found)
        saleIds.push_back(sale.id);
    // The payments and completed attempts of all listed sales in one query each, not two per sale.
    const CashJournalPaymentRows paymentRows = loadCashJournalPaymentRows(d, saleIds);
    const QHash<QString, QString> tableNames = loadCashJournalSaleTableNames(d, found);
    QList<PosCashJournalSaleView> views;
    views.reserve(static_cast<qsizetype>(found.size()));
    for (const SaleEntry& sale : found) {
        PosCashJournalSaleView view;
        view.saleId = sale.id;
        view.createdAt = sale.createdAt;
        view.totalCents = sale.totalCents;
        view.payments = paymentRows.paymentsOf(sale.id, names);
        view.receiptNumber = sale.receiptNumber;
        view.receiptNumberText = BonnummerVanVerkoop::bonnummer(sale);
        view.saleNumber = sale.saleNumber;
        view.orderTypeSnapshot = sale.orderTypeSnapshot;
        // A sale without an entry simply keeps the table name its view started with.
        if (const auto table = tableNames.constFind(sale.id); table != tableNames.constEnd())
            view.tableName = *table;
        views.append(view);
    }
    return views;
}

// Takes the first line, in the order given, whose reason is more than white space. The trimming
// serves the test only; the reason is returned as it was stored.
std::optional<QString> cashJournalFirstReason(const std::vector<OrderLineEntry>& lines) {
    for (const OrderLineEntry& line : lines) {
        if (line.reasonText && !line.reasonText->trimmed().isEmpty())
            return line.reasonText;
    }
    return std::nullopt;
}

// Builds one row per order of the given status. The status text also steers what is read: only
// "cancelled" changes the line query and fills the reason.
QList<PosCashJournalOrderView> cashJournalOrdersOf(AppDatabase& d, const QString& tenantId,
                                                   const QString& locationId, const QString& status) {
    const bool cancelled = status == QLatin1String("cancelled");
    const std::vector<OrderFoundationEntry> orders =
        OrderFoundationRepository(d).listByStatus(tenantId, locationId, status, kCashJournalListLimit);
    const QHash<QString, QString> tableNames = loadCashJournalTableNames(d, tenantId, locationId);
    OrderTotalsRepository totals(d);
    OrderLineRepository orderLines(d);
    QList<PosCashJournalOrderView> views;
    views.reserve(static_cast<qsizetype>(orders.size()));
    for (const OrderFoundationEntry& order : orders) {
        const std::optional<OrderTotalsEntry> stored = totals.findByOrderId(order.id);
        // The flag follows the status in the same way as in cashJournalOrderDetailOf. Change both
        // together, or the row and its details may be based on different lines.
        const std::vector<OrderLineEntry> lines = orderLines.listAllByOrder(order.id, cancelled);
        PosCashJournalOrderView view;
        view.orderId = order.id;
        view.createdAt = order.createdAt;
        view.status = order.status;
        // An order without stored totals shows 0; nothing is added up from its lines here.
        view.totalCents = stored ? stored->totalCents : 0;
        // Lines that hang under a parent line are not counted. An order of five lines, two of
        // which have a parent, shows a count of 3.
        view.lineCount = static_cast<qint64>(std::count_if(
            lines.begin(), lines.end(), [](const OrderLineEntry& line) { return !line.parentOrderLineId; }));
        view.customerName = order.customerName;
        // The table id must be tested before it is dereferenced. An id without a known name leaves
        // the table name unset.
        if (order.tableId) {
            const auto table = tableNames.constFind(*order.tableId);
            if (table != tableNames.constEnd())
                view.tableName = *table;
        }
        view.orderType = order.orderType;
        if (cancelled)
            view.reason = cashJournalFirstReason(lines);
        views.append(view);
    }
    // The order of the list is fixed here rather than left to the query; orders with equal times
    // keep the order in which they were read.
    std::stable_sort(views.begin(), views.end(),
                     [](const PosCashJournalOrderView& a, const PosCashJournalOrderView& b) {
                         return a.createdAt > b.createdAt;
                     });
    return views;
}

// Gives no name both for a missing user id and for an id that is not among the sellers. The detail
// views carry the user id next to the name, so the two cases can still be told apart.
std::optional<QString> cashJournalSellerName(const QHash<QString, QString>& sellers,
                                             const std::optional<QString>& userId) {
    if (!userId)
        return std::nullopt;
    const auto found = sellers.constFind(*userId);
    if (found == sellers.constEnd())
        return std::nullopt;
    return *found;
}

// Collects everything for one sale within a single database job. The result is empty only when the
// sale id is unknown.
std::optional<PosCashJournalSaleDetailView> cashJournalSaleDetailOf(AppDatabase& d, const QString& saleId,
                                                                    const QString& tenantId,
                                                                    const QString& locationId) {
    SalesRepository sales(d);
    const std::optional<SaleEntry> sale = sales.findById(saleId);
    if (!sale)
        return std::nullopt;
    const QHash<QString, QString> paymentNames = loadCashJournalPaymentNames(d, tenantId, locationId);
    const QHash<QString, QString> sellers = loadCashJournalSellerNames(d, tenantId, locationId);
    // Read once and used twice, so the consolidated lines and the VAT lines below rest on the same
    // rows.
    const std::vector<SaleLineEntry> lines = sales.listSaleLines(saleId);
    PosCashJournalSaleDetailView view;
    view.id = sale->id;
    view.subtotalCents = sale->subtotalCents;
    view.taxCents = sale->taxCents;
    view.totalCents = sale->totalCents;
    view.lines = consolidateCashJournalLines(lines);
    view.taxLines = buildCashJournalTaxLines(lines);
    view.payments = loadCashJournalPayments(d, saleId, paymentNames);
    view.receiptNumber = sale->receiptNumber;
    view.receiptNumberText = BonnummerVanVerkoop::bonnummer(*sale);
    view.saleNumber = sale->saleNumber;
    view.orderType = sale->orderTypeSnapshot;
    view.sellerName = cashJournalSellerName(sellers, sale->createdByUserId);
    view.sellerUserId = sale->createdByUserId;
    return view;
}

// Fills the same view type as a sale so that both can be shown alike. Payments, receipt number and
// sale number are not set for an order and keep the defaults of the view.
std::optional<PosCashJournalSaleDetailView> cashJournalOrderDetailOf(AppDatabase& d, const QString& orderId,
                                                                     const QString& tenantId,
                                                                     const QString& locationId) {
    const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(d).findById(orderId);
    if (!order)
        return std::nullopt;
    // The status comes from the order just read, not from the caller, so the lookup above has to
    // come first.
    const std::vector<OrderLineEntry> lines =
        OrderLineRepository(d).listAllByOrder(orderId, order->status == QLatin1String("cancelled"));
    const std::optional<OrderTotalsEntry> stored = OrderTotalsRepository(d).findByOrderId(orderId);
    const QHash<QString, QString> sellers = loadCashJournalSellerNames(d, tenantId, locationId);
    PosCashJournalSaleDetailView view;
    view.id = order->id;
    // The three amounts are taken over together or not at all, so they cannot come from different
    // sources.
    if (stored) {
        view.subtotalCents = stored->subtotalCents;
        view.taxCents = stored->taxCents;
        view.totalCents = stored->totalCents;
    }
    view.lines = consolidateCashJournalOrderLines(lines);
    view.taxLines = buildCashJournalOrderTaxLines(lines);
    view.orderType = order->orderType;
    view.sellerName = cashJournalSellerName(sellers, order->createdByUserId);
    view.sellerUserId = order->createdByUserId;
    return view;
}

} // namespace pos_shell_controller_cash_journal_detail

// The ids are copied before the job starts and captured by value, so the job itself does not touch
// the controller. The other loaders of the journal follow the same pattern.
QCoro::Task<QList<PosCashJournalSaleView>> PosShellController::loadCashJournalSales() {
    using namespace pos_shell_controller_cash_journal_detail;
    const std::vector<CashJournalIdPair> pairs = cashJournalOwnIdPairs(_deps);
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = _deps.database.run([pairs, tenantId, locationId](AppDatabase& d) {
        return cashJournalSalesOf(d, pairs, tenantId, locationId);
    });
    // After this await only the local result is used. Code that reaches for the controller after
    // an await wraps it in guard(this, ...), as the reprint below does.
    QList<PosCashJournalSaleView> views = co_await reading;
    co_return views;
}

QCoro::Task<QList<PosCashJournalOrderView>> PosShellController::loadCashJournalParkedOrders() {
    using namespace pos_shell_controller_cash_journal_detail;
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = _deps.database.run([tenantId, locationId](AppDatabase& d) {
        // The status has to match the stored text exactly; with this one the reason of each row
        // stays unset.
        return cashJournalOrdersOf(d, tenantId, locationId, QStringLiteral("parked"));
    });
    QList<PosCashJournalOrderView> views = co_await reading;
    co_return views;
}

QCoro::Task<QList<PosCashJournalOrderView>> PosShellController::loadCashJournalCancelledOrders() {
    using namespace pos_shell_controller_cash_journal_detail;
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = _deps.database.run([tenantId, locationId](AppDatabase& d) {
        // This exact text also switches on the reason and the line flag in cashJournalOrdersOf,
        // which compares it literally.
        return cashJournalOrdersOf(d, tenantId, locationId, QStringLiteral("cancelled"));
    });
    QList<PosCashJournalOrderView> views = co_await reading;
    co_return views;
}

QCoro::Task<std::optional<PosCashJournalSaleDetailView>>
PosShellController::loadCashJournalSaleDetail(QString saleIdArgument) {
    using namespace pos_shell_controller_cash_journal_detail;
    // The id arrives by value because a coroutine can outlive the expression that called it; a
    // reference could dangle after the first suspension.
    const QString saleId = saleIdArgument;
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = _deps.database.run([saleId, tenantId, locationId](AppDatabase& d) {
        return cashJournalSaleDetailOf(d, saleId, tenantId, locationId);
    });
    std::optional<PosCashJournalSaleDetailView> view = co_await reading;
    co_return view;
}

QCoro::Task<std::optional<PosCashJournalSaleDetailView>>
PosShellController::loadCashJournalOrderDetail(QString orderIdArgument) {
    using namespace pos_shell_controller_cash_journal_detail;
    const QString orderId = orderIdArgument;
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = _deps.database.run([orderId, tenantId, locationId](AppDatabase& d) {
        return cashJournalOrderDetailOf(d, orderId, tenantId, locationId);
    });
    std::optional<PosCashJournalSaleDetailView> view = co_await reading;
    co_return view;
}

QCoro::Task<std::optional<ReceiptPrintOutcome>>
PosShellController::prepareCashJournalReceiptReprint(QString saleIdArgument) {
    using namespace pos_shell_controller_cash_journal_detail;
    const QString saleId = saleIdArgument;
    auto finding = _deps.database.run([saleId](AppDatabase& d) {
        // The type goes first and the sale id second, although the method name suggests the
        // reverse. Both are strings, so a swap would compile and merely find nothing.
        return PrintDocumentRepository(d).findLatestByReferenceIdAndType(QStringLiteral("receipt"), saleId);
    });
    const std::optional<PrintDocumentEntry> document = co_await guard(this, finding);
    // An empty answer together with an error text means that there was nothing to print. A print
    // that was tried and failed gives an outcome with printed set to false instead.
    if (!document) {
        _setFeedback(QString::fromUtf8(kGeenBonSnapshot), true);
        co_return std::nullopt;
    }

    auto reprinting = _reprintAsJournalCopy(*document, QString::fromUtf8(kJournaalAfgedrukt),
                                            QString::fromUtf8(kJournaalNietAfgedrukt));
    const std::optional<ReceiptPrintOutcome> outcome = co_await reprinting;
    co_return outcome;
}

// The shared last step of both reprints, which differ only in the texts they pass. It runs the
// reprint command, waits for the print, shows the feedback, refreshes the print journal and
// reports the outcome. The answer stays empty when the work stops before its last line.
QCoro::Task<std::optional<ReceiptPrintOutcome>>
PosShellController::_reprintAsJournalCopy(PrintDocumentEntry documentArgument, QString printedTextArgument,
                                          QString failedTextArgument) {
    const QString printedText = printedTextArgument;
    const QString failedText = failedTextArgument;
    // The work below writes into this variable by reference. That holds because this coroutine
    // awaits the work before it reads the variable or ends.
    std::optional<ReceiptPrintOutcome> answer;
    const PrintDocumentEntry found = documentArgument;
    auto running = _withBusy([this, found, printedText, failedText, &answer]() -> QCoro::Task<void> {
        // The command carries the document's id and not its content, so the document must already
        // be in this register's database when this runs.
        ReprintDocumentCommand command{_metadata(), found.id, true};
        PosShellDependencies& deps = _deps;
        // The executor prints in its post-commit step; its print is handed out of the job and awaited here.
        auto reprinting =
            _deps.database.run([&deps, command](AppDatabase& d) -> std::optional<QFuture<QString>> {
                ReprintDocumentCommandExecutor executor(d, deps.printEvents, deps.printOrchestrator.get());
                const CommandResult<QString> result = deps.commandHandler->run(
                    command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
                // Throwing here skips the feedback, the refresh and the outcome below, so a failed
                // command is not reported as a failed print.
                if (result.isFailure())
                    throw PosShellStateError(posShellCommandErrorText(&result.error()));
                // Can be asked only after the run, and must be asked inside the job, since the
                // executor ends with it.
                return executor.directPrint();
            });
        // Without a direct print there is nothing to wait for, and the reprint counts as not
        // printed.
        const std::optional<QFuture<QString>> print = co_await guard(this, reprinting);
        bool printed = false;
        if (print) {
            // Wrapping the future lets a failed print be tested as a value, so the feedback and
            // the refresh still follow.
            auto printing = asOutcome(*print);
            const TaskOutcome<QString> status = co_await guard(this, printing);
            // The outcome is tested before its value is read. Any status other than "printed"
            // counts as a failure.
            printed = status && status.value() == QLatin1String("printed");
        }
        // The second argument marks the text as an error, hence the negation.
        _setFeedback(printed ? printedText : failedText, !printed);
        auto refreshing = _refreshPrintJournalOnly();
        co_await guard(this, refreshing);
        std::optional<QString> label;
        // The printer is looked up only after a failure; a successful outcome carries no label.
        if (!printed) {
            auto labelling = _failedPrinterLabelForDocumentId(found.id);
            label = co_await guard(this, labelling);
        }
        answer = ReceiptPrintOutcome{printed, label};
    });
    co_await running;
    co_return answer;
}

// Success is reported through the feedback alone, as there is no result to return. If the sending
// throws, the success text is never set.
QCoro::Task<void> PosShellController::prepareCashJournalReceiptEmail(QString saleIdArgument,
                                                                     QString emailAddressArgument) {
    using namespace pos_shell_controller_cash_journal_detail;
    const QString saleId = saleIdArgument;
    const QString emailAddress = emailAddressArgument;
    auto running = _withBusy([this, saleId, emailAddress]() -> QCoro::Task<void> {
        // The executor lives in the frame of this inner coroutine, so it still exists while its
        // task is awaited. It gets the effective tenant and location, whereas the journal reads in
        // this file use the plain ids of the dependencies.
        QueueEmailReceiptCommandExecutor executor(_effectiveTenantId(), _effectiveLocationId(),
                                                  _deps.deviceId, _deps.database, _deps.emailConfig,
                                                  _deps.emailProvider.get());
        auto mailing = executor.execute(QueueEmailReceiptCommand{_metadata(), saleId, emailAddress});
        co_await guard(this, mailing);
        _setFeedback(QString::fromUtf8(kBonGemaild), false);
    });
    co_await running;
}

} // namespace venquil
