// Table recall: a paid table receipt is returned in full and the table reopens prefilled with its lines, so
// that the operator can change the bill and settle it again.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/tables/receipt_correction_rules.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/orders/attached_line_commands.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/runtime/task_outcome.h"

#include <stdexcept>

namespace venquil {

namespace pos_shell_controller_table_recall_detail {

// Returned before the refund is started, so nothing has been booked when the operator sees it. The
// two messages below are different: they are returned once the refund has gone through, and both
// therefore open by saying so and ask for manual work instead of a retry.
constexpr const char* kGeenRegels = "Deze bon heeft geen te retourneren regels.";
constexpr const char* kGeenNieuweBon =
    "Retour is verwerkt, maar er kon geen nieuwe bon worden geopend. Open de "
    "tafel handmatig en boek opnieuw.";
constexpr const char* kVoorvullenMislukt =
    "Retour is verwerkt (geld terug), maar het voorvullen van de nieuwe "
    "bon ging mis. Open de tafel/bon handmatig en boek opnieuw.";

// The recall found no order to put the lines on.
class RecallWithoutOrderError : public std::runtime_error {
public:
    // A type of its own, so that corrigeerBonVolledig can tell "no bill to fill" from a prefill
    // that broke off halfway. It is thrown before the first line is added.
    RecallWithoutOrderError() : std::runtime_error(kGeenNieuweBon) {}
};

// Where the returned sale's order sat: its table and whether this register still holds bills there.
struct RecallTable {
    // Empty when the order is not found, has no table, or carries an empty table id.
    std::optional<QString> tableId;
    bool listsBills = false;
};

// Takes the database as an argument because it runs inside a database job. An order without a
// usable table gives the default result: no tableId and listsBills false. A table without a stored
// state, or with a state that lists no active orders, keeps its id but leaves listsBills false.
RecallTable recallTableOf(AppDatabase& database, const QString& orderId) {
    RecallTable table;
    const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(database).findById(orderId);
    if (!order || !order->tableId || order->tableId->isEmpty())
        return table;
    table.tableId = order->tableId;
    const std::optional<OpenTableStateEntry> state =
        OpenTableStateRepository(database).findByTableId(*order->tableId);
    table.listsBills = state && !state->activeOrderIds.isEmpty();
    return table;
}

// Maps the stored line type text to the kind the attached-line command expects. The match is
// exact, and any other text gives nullopt, which makes the caller leave that line out.
std::optional<PosOrderAttachedLineKind> attachedKindOf(const QString& lineType) {
    if (lineType == QLatin1String("discount"))
        return PosOrderAttachedLineKind::discountFromGrossCents;
    if (lineType == QLatin1String("note"))
        return PosOrderAttachedLineKind::note;
    if (lineType == QLatin1String("representation"))
        return PosOrderAttachedLineKind::representation;
    if (lineType == QLatin1String("own_use"))
        return PosOrderAttachedLineKind::ownUse;
    if (lineType == QLatin1String("waste"))
        return PosOrderAttachedLineKind::waste;
    return std::nullopt;
}

// A sale without a receipt number gives an empty text, so the feedback can be built either way.
QString bareReceiptNumber(const SaleEntry& sale) {
    return sale.receiptNumber ? QString::number(*sale.receiptNumber) : QString();
}

} // namespace pos_shell_controller_table_recall_detail

// Returns the reason why the receipt may not be corrected, or nullopt when it may.
QCoro::Task<std::optional<QString>>
PosShellController::corrigeerBonBlokkade(QList<SaleLineEntry> saleLinesArgument, SaleEntry saleArgument) {
    const std::vector<SaleLineEntry> lines(saleLinesArgument.begin(), saleLinesArgument.end());
    const SaleEntry sale = saleArgument;
    // The job captures its own copies of the lines and the sale, so it does not depend on the
    // variables of this coroutine while it runs.
    auto checking = _deps.database.run([lines, sale](AppDatabase& d) {
        SalesRepository sales(d);
        // The qualifier is needed: inside this member function the bare name would find the member
        // itself instead of the free function that holds the rule.
        return venquil::corrigeerBonBlokkade(lines, sale, sales);
    });
    const std::optional<QString> blocked = co_await checking;
    co_return blocked;
}

// Runs in a fixed order: check, refund, reopen. nullopt means everything succeeded; any other
// result is a text for the operator. A text returned up to the refund means the table was not
// touched, while a text returned after it means the refund stands and only the new bill needs
// attention.
QCoro::Task<std::optional<QString>>
PosShellController::corrigeerBonVolledig(QList<SaleLineEntry> saleLinesArgument, SaleEntry saleArgument,
                                         QString refundPaymentMethodIdArgument,
                                         QString refundProviderArgument) {
    using namespace pos_shell_controller_table_recall_detail;
    const QList<SaleLineEntry> saleLines = saleLinesArgument;
    const SaleEntry sale = saleArgument;
    const QString refundPaymentMethodId = refundPaymentMethodIdArgument;
    const QString refundProvider = refundProviderArgument;

    auto checking = corrigeerBonBlokkade(saleLines, sale);
    const std::optional<QString> blocked = co_await guard(this, checking);
    if (blocked)
        co_return blocked;

    const std::vector<SaleLineEntry> lines(saleLines.begin(), saleLines.end());
    // The articles drive both the refund and the new bill. The full list travels along with them,
    // because the lines that belong to an article are looked up in it.
    const std::vector<SaleLineEntry> articles = tafelbonArtikelregels(lines);
    if (articles.empty())
        co_return QString::fromUtf8(kGeenRegels);
    const std::vector<LinkedRetourLineInput> retourRegels = linkedRetourRegelsVoor(lines, articles);

    auto returning = executeLinkedRetour(
        sale, refundPaymentMethodId, refundProvider,
        QList<LinkedRetourLineInput>(retourRegels.begin(), retourRegels.end()), QStringLiteral("correctie"));
    // A refusal is passed on unchanged and ends the recall here, so a table is never reopened for
    // a receipt that was not returned.
    const std::optional<QString> refused = co_await guard(this, returning);
    if (refused)
        co_return refused;

    // From here the refund is a fact. Catching the failure as an outcome lets the operator still
    // be told that the return was processed; an escaping exception would skip that message.
    auto reopening = asOutcome([&] { return _heropenTafelbonMetRegels(sale, lines, articles); });
    const TaskOutcome<void> reopened = co_await guard(this, reopening);
    if (!reopened) {
        if (reopened.holds<RecallWithoutOrderError>())
            co_return QString::fromUtf8(kGeenNieuweBon);
        vlog(QStringLiteral("[PosShellController] tafelbon %1 teruggeboekt, voorvullen mislukt: %2")
                 .arg(sale.id, reopened.errorMessage()));
        // What was added before the failure stays on the bill; show it.
        if (const std::optional<QString> active = _state.activeOrderId()) {
            // The reload has its own outcome, so that a second failure is only logged and the
            // message about the failed prefill is still returned.
            auto reloading = asOutcome([&] { return _refreshLinesAfterLineMutation(*active); });
            const TaskOutcome<void> reloaded = co_await guard(this, reloading);
            if (!reloaded)
                vlog(QStringLiteral("[PosShellController] bon %1 niet herladen: %2")
                         .arg(*active, reloaded.errorMessage()));
        }
        co_return QString::fromUtf8(kVoorvullenMislukt);
    }
    _setFeedback(QStringLiteral("Tafelbon ") + bareReceiptNumber(sale) +
                     QStringLiteral(" teruggehaald; de tafel staat weer open."),
                 false);
    co_return std::nullopt;
}

// Finds or opens a bill and rebuilds the returned lines on it, one command at a time. Failures
// leave as exceptions. Nothing here undoes earlier commands: if the third article fails, the first
// two stay on the bill.
QCoro::Task<void>
PosShellController::_heropenTafelbonMetRegels(SaleEntry saleArgument,
                                              std::vector<SaleLineEntry> saleLinesArgument,
                                              std::vector<SaleLineEntry> articleLinesArgument) {
    using namespace pos_shell_controller_table_recall_detail;
    const SaleEntry sale = saleArgument;
    const std::vector<SaleLineEntry> lines = saleLinesArgument;
    const std::vector<SaleLineEntry> articles = articleLinesArgument;

    // The table again: a new bill while this register still holds bills there, else the table itself (and
    // a new bill when the bill it shows already has lines).
    const QString saleOrderId = sale.orderId;
    auto locating =
        _deps.database.run([saleOrderId](AppDatabase& d) { return recallTableOf(d, saleOrderId); });
    const RecallTable table = co_await guard(this, locating);
    if (table.tableId) {
        const QString tableId = *table.tableId;
        // The table operations report their failures on the screen rather than to their caller.
        update({.clearError = true});
        // A table that still lists bills gets an extra one, so the recalled lines do not mix with
        // what other guests have open there.
        if (table.listsBills) {
            auto adding = addOrderToTable(tableId);
            co_await guard(this, adding);
        } else {
            auto opening = openTable(tableId);
            co_await guard(this, opening);
            // Looks at the shown bill only if opening the table succeeded. A bill with no lines is
            // used as it is; one that already has, say, two lines is left alone and a new bill is
            // added.
            if (!_state.errorMessage()) {
                if (const std::optional<QString> shown = _state.activeOrderId()) {
                    auto reading = _readOrderLines(*shown);
                    const std::vector<OrderLineEntry> shownLines = co_await guard(this, reading);
                    if (!shownLines.empty()) {
                        auto adding = addOrderToTable(tableId);
                        co_await guard(this, adding);
                    }
                }
            }
        }
        // Turns the error on the screen into an exception, which stops the prefill. This relies on
        // the error being cleared above, since an older message would otherwise count as a failure
        // of this table.
        if (const std::optional<QString> failed = _state.errorMessage())
            throw PosShellStateError(*failed);
    }
    // A sale without a table skips the block above and gets a new order here if none is active. A
    // failed creation is only logged, because the check that follows throws when there is still no
    // active order.
    if (!_state.activeOrderId()) {
        auto creating = asOutcome([&] { return _createAndActivateOrder(); });
        const TaskOutcome<QString> created = co_await guard(this, creating);
        if (!created)
            vlog(QStringLiteral("[PosShellController] geen nieuwe bon na retour van %1: %2")
                     .arg(sale.id, created.errorMessage()));
    }
    const std::optional<QString> active = _state.activeOrderId();
    if (!active)
        throw RecallWithoutOrderError();
    // Fixed once for the whole prefill, so all lines go to the same bill even if the active order
    // changes during one of the waits below.
    const QString orderId = *active;

    QStringList recalledLineIds;
    for (const SaleLineEntry& article : articles) {
        // The key, when there is one, is used as the id of an order line. Without a key, or when
        // no such line is found, the plan is made with an empty kindOrderLine.
        const std::optional<QString> kindKey = tafelbonSoortregelSleutel(lines, article);
        std::optional<OrderLineEntry> kindOrderLine;
        if (kindKey) {
            const QString key = *kindKey;
            auto reading =
                _deps.database.run([key](AppDatabase& d) { return OrderLineRepository(d).findById(key); });
            kindOrderLine = co_await guard(this, reading);
        }
        const TafelbonHerstelregel plan = tafelbonHerstelregel(lines, article, kindOrderLine);

        AddProductToOrderCommand product;
        product.metadata = _metadata();
        product.lineId = _newId();
        product.orderId = orderId;
        product.productId = article.productId.value_or(QString());
        product.name = article.name;
        product.quantity = article.quantity;
        product.salesChannel = SalesChannel::pos;
        // The price comes from the recall plan, not from the article line directly.
        product.overridePriceCents = plan.priceCents;
        // Copied before the command is moved away, because the options and attached lines below
        // need it as their parent id. The product is also awaited first, so that its line exists
        // before anything refers to it.
        const QString productLineId = product.lineId;
        recalledLineIds.append(productLineId);
        auto addingProduct = pos_shell_commands::runCommand(
            _deps, std::move(product), [](AppDatabase& d) { return AddProductToOrderCommandExecutor(d); });
        co_await guard(this, addingProduct);

        for (const SaleLineEntry& child : plan.options) {
            AddModifierToOrderCommand option;
            option.metadata = _metadata();
            option.lineId = _newId();
            option.orderId = orderId;
            option.parentLineId = productLineId;
            option.name = child.name;
            option.quantity = child.quantity;
            // The child's unit price is passed on as the price difference: an option sold twice at
            // 50 cents goes back with quantity 2 and a delta of 50.
            option.priceDeltaCents = child.unitPriceCents;
            option.taxRateId = child.taxRateId;
            option.revenueGroupId = child.revenueGroupId;
            option.modifierProductId = child.productId;
            // The goods are being sold again on the new bill, so the option is a normal line even
            // though it comes from a returned receipt.
            option.isReturn = false;
            auto addingOption = pos_shell_commands::runCommand(_deps, std::move(option), [](AppDatabase& d) {
                return AddModifierToOrderCommandExecutor(d);
            });
            co_await guard(this, addingOption);
        }

        for (const TafelbonBijregel& child : plan.attached) {
            const std::optional<PosOrderAttachedLineKind> kind = attachedKindOf(child.lineType);
            // A line type without a matching kind is skipped, and the rest of the article's lines
            // still follow.
            if (!kind)
                continue;
            AddAttachedOrderLineCommand attached;
            attached.metadata = _metadata();
            attached.lineId = _newId();
            attached.orderId = orderId;
            attached.parentLineId = productLineId;
            attached.kind = *kind;
            attached.name = child.name;
            attached.quantity = child.quantity;
            attached.discountGrossCents = child.discountGrossCents;
            attached.reasonCode = child.reasonCode;
            attached.reasonText = child.reasonText;
            auto addingAttached =
                pos_shell_commands::runCommand(_deps, std::move(attached), [](AppDatabase& d) {
                    return AddAttachedOrderLineCommandExecutor(d);
                });
            co_await guard(this, addingAttached);
        }
    }

    // The kitchen made these lines before the table was settled: they are not sent to it again.
    auto reading = _readOrderLines(orderId);
    std::vector<OrderLineEntry> reopenedLines = co_await guard(this, reading);
    // Gets the whole bill as it was read back, plus the ids of the recalled product lines. It has
    // to come after the loop, when that list is complete.
    auto stamping = _stempelKeukenregels(std::move(reopenedLines), recalledLineIds);
    co_await guard(this, stamping);

    // Runs once for the order, after all its lines are in place. The job borrows the stock object
    // through a plain pointer, so the object in _deps has to stay alive until the job is done.
    auto aligning = _deps.database.run(
        [stock = _deps.voorraadBoeking.get(), orderId](AppDatabase&) { stock->stemAf({orderId}); });
    co_await guard(this, aligning);
    auto reloading = _refreshLinesAfterLineMutation(orderId);
    co_await reloading;
}

} // namespace venquil
