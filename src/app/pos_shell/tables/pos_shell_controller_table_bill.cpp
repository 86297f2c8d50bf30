// The bill of a table printed for the guests before they pay, and the recently paid table receipts that can
// be brought back.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/tables/receipt_correction_rules.h"
#include "core/database/app_database.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/printing/table_bill_print_command.h"
#include "platform/documents_folder.h"
#include "services/printing/print_event_publisher.h"

#include <QSet>

namespace venquil {

namespace pos_shell_controller_table_bill_detail {

// The sales are read first and filtered afterwards, so only receipts among the 200 sales asked for
// can appear. The list can therefore hold fewer than 30 receipts while older ones exist.
constexpr qint64 kPaidTableReceiptsRead = 200;
constexpr qsizetype kPaidTableReceiptsShown = 30;

// Looks only at what the sale itself recorded: it must be finalized, must not be a linked return
// and must have had order type "table" when it was made. No order lookup is needed, so this cheap
// test runs before any of the queries per sale.
bool isPaidTableReceipt(const SaleEntry& sale) {
    return sale.status == QStringLiteral("finalized") && sale.saleType != SaleType::linked_retour &&
           sale.orderTypeSnapshot == QStringLiteral("table");
}

// Inside a job: the newest paid table receipts that can still be corrected, newest first.
QList<AfgerekendeTafelbon> readPaidTableReceipts(AppDatabase& d, const QString& tenantId,
                                                 const QString& locationId) {
    SalesRepository sales(d);
    OrderFoundationRepository orders(d);
    TableRepository tables(d);
    PaymentMethodRepository methods(d);
    QHash<QString, std::optional<QString>> methodNames;
    // Remembers misses as well as hits: an id without a payment method is stored with an empty
    // name, so it is looked up once and not again for each receipt. The lambda refers to two
    // locals of this function and must not outlive the call.
    const PaymentMethodNameLookup nameOf = [&methods, &methodNames](const QString& id) {
        const auto known = methodNames.constFind(id);
        if (known != methodNames.constEnd())
            return known.value();
        const std::optional<PaymentMethodEntry> method = methods.findById(id);
        const std::optional<QString> name = method ? std::optional<QString>(method->name) : std::nullopt;
        methodNames.insert(id, name);
        return name;
    };
    QList<AfgerekendeTafelbon> receipts;
    for (const SaleEntry& sale : sales.listRecentSales(tenantId, locationId, kPaidTableReceiptsRead)) {
        // Counts accepted receipts, not sales read, so skipped sales do not use up one of the 30
        // places.
        if (receipts.size() >= kPaidTableReceiptsShown)
            break;
        if (!isPaidTableReceipt(sale))
            continue;
        std::vector<SaleLineEntry> lines = sales.listSaleLines(sale.id);
        // The lines are read before this check because it needs them. A sale that gets a blocking
        // answer is dropped here, before its order, table and payments are queried.
        if (corrigeerBonBlokkade(lines, sale, sales))
            continue;
        const std::optional<OrderFoundationEntry> order = orders.findById(sale.orderId);
        // Stays empty when the order is gone, has no table, or its table is missing or removed.
        // The receipt is still listed then, and afgerekendeTafelLabel gets no name to work with.
        std::optional<QString> tableName;
        if (order && order->tableId && !order->tableId->isEmpty()) {
            const std::optional<TableFoundationEntry> table = tables.findById(*order->tableId);
            // A table removed since the sale counts as missing.
            if (table && !table->deletedAt)
                tableName = table->name;
        }
        AfgerekendeTafelbon receipt;
        receipt.sale = sale;
        // The lines are moved out, so the local list must not be used below this point.
        receipt.lines = std::move(lines);
        receipt.payments = sales.listSalePayments(sale.id);
        receipt.tafelLabel = afgerekendeTafelLabel(tableName, order ? order->tableBillNumber : std::nullopt);
        receipt.betaalwijzen = betaalwijzenVan(receipt.payments, nameOf);
        // A name of only spaces trims to nothing and leaves the receipt without a customer name,
        // the same as a missing order.
        const QString customer = order ? order->customerName.value_or(QString()).trimmed() : QString();
        if (!customer.isEmpty())
            receipt.customerName = customer;
        receipts.append(std::move(receipt));
    }
    return receipts;
}

} // namespace pos_shell_controller_table_bill_detail

// Works in two phases: first it narrows the orders to one bill if the table on the screen has
// several, then it runs the print command under _withBusy and announces the document that results.
QCoro::Task<void> PosShellController::printTableBill(QStringList orderIdsArgument, QString tableIdArgument,
                                                     QString tableLabelArgument) {
    QStringList orderIds = orderIdsArgument;
    const QString tableId = tableIdArgument;
    QString label = tableLabelArgument;
    if (orderIds.isEmpty()) {
        _setFeedback(QStringLiteral("Er staat niets op deze tafel."), true);
        co_return;
    }
    // Only the table on the screen has an active bill to narrow to. For another table the given
    // orders are printed together under the given label.
    if (_state.activeTableId() == tableId) {
        auto activeReading = _ordersVanActieveRekening();
        const QStringList activeBill = co_await guard(this, activeReading);
        if (!activeBill.isEmpty()) {
            auto billReading = _rekeningPerOrder(orderIds);
            const QHash<QString, qint64> billOf = co_await guard(this, billReading);
            QSet<qint64> bills;
            // Collects the distinct bill numbers of the given orders. Orders on bills 1, 1 and 2
            // give two entries, so the print is narrowed; orders that are all on bill 1 give one
            // entry, and the list and label stay as given.
            for (const QString& id : orderIds)
                bills.insert(billOf.value(id, 1));
            if (bills.size() > 1) {
                // Zero means that the active order was not among the given ones, since
                // _rekeningPerOrder returns an entry for each id it was asked about. Its number is
                // then read separately.
                qint64 bill = billOf.value(activeBill.first(), 0);
                if (bill == 0) {
                    auto firstReading = _rekeningPerOrder({activeBill.first()});
                    const QHash<QString, qint64> firstBill = co_await guard(this, firstReading);
                    bill = firstBill.value(activeBill.first(), 1);
                }
                orderIds = activeBill;
                // The suffix tells the bills of one table apart: a label "Terras 4" with bill 2
                // becomes "Terras 4-2", on the print as well as in the feedback.
                label += QStringLiteral("-") + QString::number(bill);
            }
        }
    }
    // Captures the narrowed list and label by value, so it has to be built after the narrowing
    // above.
    auto running = _withBusy([this, orderIds, tableId, label]() -> QCoro::Task<void> {
        PosShellDependencies& deps = _deps;
        PrintTableBillCommand command;
        command.metadata = _metadata();
        command.orderIds = orderIds;
        command.tableId = tableId;
        command.tableName = label;
        // The reader may be unset and the name may be blank; in both cases the command goes out
        // without a cashier name.
        const QString cashier = _readers.actorDisplayName ? _readers.actorDisplayName().trimmed() : QString();
        if (!cashier.isEmpty())
            command.cashierDisplayName = cashier;
        command.deviceLabel = deps.deviceLabel;
        const QString documentsFolder = platform::applicationDocumentsFolder();
        auto printing =
            pos_shell_commands::runCommand(deps, command, [&deps, documentsFolder](AppDatabase& d) {
                return PrintTableBillCommandExecutor(d, documentsFolder, *deps.fiscalJournal);
            });
        const QString documentId = co_await guard(this, printing);
        // The print request needs the id that the command returns, so it can only follow the
        // finished command.
        deps.printEvents.emitPrintRequested(documentId, false);
        // The pushes are started without waiting for them, so the table refresh and the feedback
        // are not held up by them.
        for (const QString& orderId : orderIds) {
            [[maybe_unused]] auto pushing = _pushOrderSnapshot(orderId);
        }
        auto refreshing = refreshTables();
        co_await guard(this, refreshing);
        _setFeedback(QStringLiteral("Rekening voor ") + label + QStringLiteral(" in de wachtrij gezet."),
                     false);
    });
    co_await running;
}

// Reads everything in one database job that gets copies of the tenant and location. After the wait
// only the local result is returned and no member is touched, so the wait has no owner guard.
QCoro::Task<QList<AfgerekendeTafelbon>> PosShellController::afgerekendeTafelbonnen() {
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = _deps.database.run([tenantId, locationId](AppDatabase& d) {
        return pos_shell_controller_table_bill_detail::readPaidTableReceipts(d, tenantId, locationId);
    });
    const QList<AfgerekendeTafelbon> receipts = co_await reading;
    co_return receipts;
}

} // namespace venquil
