/*
 * Turns one open order into a finalized sale. execute first runs checkAndPrepare, which returns a
 * failure for an order that may not be finalized, and then writeSale, which stores the sale with
 * its lines, payments, documents, fiscal entry and audit event. Both phases share one Run value
 * that carries the order, lines, totals, payments and settlement between them. Stock booking,
 * printing and the sync event go through runSideStep, so their failure is recorded while the sale
 * goes on; an error in the other writes leaves execute as an exception. Ids of stored tickets wait
 * in members until onCommitted hands them to the print publisher.
 */
#include "core/use_cases/sales/finalize/finalize_sale_command.h"

#include "core/audit/audit_event.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/money/factuurgegevens.h"
#include "core/domain/sales/bonnummer.h"
#include "core/domain/sales/online_bestelling_herkomst.h"
#include "core/domain/sales/payment_settlement.h"
#include "core/domain/validation/settlement_validator.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/fiscal_sale_payload.h"
#include "core/use_cases/sales/finalize/receipt_snapshot.h"
#include "core/use_cases/sales/finalize/sale_finalized_payload.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace venquil {

namespace {

// These texts are function-local statics, so each QString is built at its first use and does not
// depend on the order in which other source files initialise their globals. They are compared with
// stored order data and written into the sale, so changing one breaks the match with rows that
// already exist.
const QString& kFinalizeSaleOpen() {
    static const QString value = QStringLiteral("open");
    return value;
}
const QString& kFinalized() {
    static const QString value = QStringLiteral("finalized");
    return value;
}
const QString& kImmediate() {
    static const QString value = QStringLiteral("immediate");
    return value;
}
const QString& kAccount() {
    static const QString value = QStringLiteral("account");
    return value;
}
const QString& kFinalizeSaleCash() {
    static const QString value = QStringLiteral("cash");
    return value;
}
const QString& kCard() {
    static const QString value = QStringLiteral("card");
    return value;
}
const QString& kModifier() {
    static const QString value = QStringLiteral("modifier");
    return value;
}
const QString& kTableOrder() {
    static const QString value = QStringLiteral("table");
    return value;
}
// Used to turn a payment term in days into seconds: a term of 14 days adds 14 * 86,400 = 1,209,600
// seconds to the sale time.
constexpr qint64 kFinalizeSaleSecondsPerDay = 86'400;

// Gives a local check the same failure shape as the issues returned by the validators, so execute
// can pass either one on unchanged. The code is read as Latin-1 and should stay plain ASCII; the
// message may hold other characters.
CommandResult<QString> finalizeFail(const char* code, const QString& message) {
    return orderCommandFailure<QString>(ValidationIssue{QString::fromLatin1(code), message});
}

// Rethrows the stored exception to get its type back, because an exception_ptr cannot be inspected
// directly. The pointer must not be null. Something thrown that is not a std::exception has no
// text to read and gets the fixed wording.
QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Absent, empty and whitespace-only text all count as blank. Callers dereference the optional
// right after a false result, so this also serves as their presence check.
bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// The lock belongs to this session: same device, and the lock names no user or the expected one.
bool isLockOwnedByCurrentSession(const OrderLockEntry& lock, const FinalizeSaleCommand& command) {
    if (lock.lockedByDeviceId != command.lockDeviceId)
        return false;
    if (isBlank(lock.lockedByUserId))
        return true;
    // A lock that names a user is not accepted when the command carries no user, even if the
    // device is the same one.
    return command.lockUserId && *lock.lockedByUserId == *command.lockUserId;
}

} // namespace

// An attempt without a method id, or with an empty one, uses its method text as the id. An attempt
// with method "cash" and no id therefore becomes a payment with paymentMethodId "cash", and later
// lookups by id search for that text.
FinalizeSalePaymentInput finalizeSalePaymentFromAttempt(const PaymentAttemptEntry& attempt) {
    FinalizeSalePaymentInput payment;
    payment.paymentMethodId = attempt.paymentMethodId && !attempt.paymentMethodId->isEmpty()
                                  ? *attempt.paymentMethodId
                                  : attempt.method;
    payment.amountCents = attempt.amountCents;
    payment.currencyCode = attempt.currency;
    payment.method = attempt.method;
    payment.provider = attempt.provider;
    payment.externalReference = attempt.externalReference;
    return payment;
}

// Shows whole quantities without decimals and others with three, with a point as decimal sign
// whatever the locale: 2.0 gives "2", 0.5 gives "0.500" and -1.25 gives "-1.250". The tolerance
// lets a value such as 2.0000000001, left by floating-point arithmetic, still print as "2".
QString formatFinalizeQuantity(double quantity) {
    const double nearest = std::round(quantity); // halves away from zero
    if (std::abs(quantity - nearest) <= 1e-9)
        return QString::number(nearest == 0.0 ? 0.0 : nearest, 'f', 0); // never "-0"
    return QString::number(quantity, 'f', 3);
}

// Returns the same lines, each exactly once, with a parent ahead of its children wherever the
// links allow it. For B (child of A), A, C the walk from B collects B then A and emits A, B; the
// start at A adds nothing because it was visited; C follows. writeSale depends on this order to
// find the new id of a parent before it stores the child.
std::vector<OrderLineEntry> orderLinesParentsBeforeChildren(const std::vector<OrderLineEntry>& lines) {
    QHash<QString, std::size_t> indexById;
    for (std::size_t i = 0; i < lines.size(); ++i)
        indexById.insert(lines[i].id, i);
    std::vector<OrderLineEntry> ordered;
    ordered.reserve(lines.size());
    std::vector<bool> visited(lines.size(), false);
    // Iterative walk up the parent chain; a line already visited (emitted or on the chain) stops it, so a
    // cycle ends.
    for (std::size_t start = 0; start < lines.size(); ++start) {
        std::vector<std::size_t> chain;
        std::optional<std::size_t> current = start;
        while (current && !visited[*current]) {
            // Marking happens on entering the chain, not on emitting. With A and B naming each
            // other as parent, the walk from A collects A, B, then meets A again and stops, giving
            // B, A. B then comes before its parent, and writeSale stores it without a parent link.
            visited[*current] = true;
            chain.push_back(*current);
            const auto& parent = lines[*current].parentOrderLineId;
            current = std::nullopt;
            if (parent) {
                const auto it = indexById.constFind(*parent);
                // A parent id that is not among the given lines ends the walk, so such a line is
                // placed as if it had no parent.
                if (it != indexById.constEnd())
                    current = *it;
            }
        }
        // The chain was collected from child up to ancestor; reading it backwards puts the
        // ancestor first.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            ordered.push_back(lines[*it]);
    }
    return ordered;
}

// Everything one execute works out before and while writing.
struct FinalizeSaleCommandExecutor::Run {
    // The order as returned by the ownership gate. It keeps its state from before finalizing:
    // writeSale changes the status on a copy, so documents and events built from this field still
    // see the earlier values.
    OrderFoundationEntry order;
    std::vector<OrderLineEntry> lines;
    OrderTotalsComputation totals;
    // Either the completed payment attempts of the order or, when there are none, the payments of
    // the command; the two are not mixed.
    std::vector<FinalizeSalePaymentInput> payments;
    // Filled only when a settlement is evaluated. It stays empty for an account sale and for a
    // zero total without payments, which is why later lookups fall back to the repository.
    QHash<QString, PaymentMethodEntry> paymentMethods; // every record, by id
    PaymentSettlementSnapshot settlement;
    QString settlementType;
    QString paymentStatus;
    std::optional<QDateTime> dueDate;
    bool invoicePending = false;
    // Set at the start of writeSale, so the two receipt accessors below return nothing during the
    // checks.
    KassaBonnummer numbering;
    std::optional<qint64> orderNumber;
    // Filled by writeSale after the sale rows are stored. The receipt, the order number ticket,
    // the fiscal payload and the sync event read it, so it has to be complete before those steps
    // run.
    SaleDocumentInput document;

    std::optional<qint64> receiptNumber() const {
        return numbering.bonnummer ? std::optional<qint64>(numbering.bonnummer->nummer) : std::nullopt;
    }
    // The series is optional in itself: a receipt number can exist without one.
    std::optional<QString> receiptSeries() const {
        return numbering.bonnummer ? numbering.bonnummer->reeks : std::nullopt;
    }
    // Searches only the loaded records and does not query the database. An empty result can
    // therefore mean that the records were not loaded, not just that the id is unknown.
    std::optional<PaymentMethodEntry> paymentMethod(const QString& id) const {
        const auto it = paymentMethods.constFind(id);
        if (it == paymentMethods.constEnd())
            return std::nullopt;
        return *it;
    }
};

// The repositories, the ledger and the outbox are all built on the one database passed in, as is
// the connection used by runSideStep, so the writes of a sale and of its side steps go to the same
// place. The ledger also shares the id source.
FinalizeSaleCommandExecutor::FinalizeSaleCommandExecutor(
    AppDatabase& database, FiscalJournalService& fiscalJournal, VoorraadBoeking& voorraadBoeking,
    PrintRequestPublisher& printPublisher, FinalizeSaleNumberSources numberSources,
    FinalizeSaleOrderTicketSettings orderTickets, QString documentsFolder, IdSource& ids)
    : _database(database), _fiscalJournal(fiscalJournal), _voorraadBoeking(voorraadBoeking),
      _printPublisher(printPublisher), _numberSources(numberSources), _orderTickets(std::move(orderTickets)),
      _ids(ids), _orders(database), _lines(database), _locks(database), _attempts(database),
      _customers(database), _sales(database), _sequences(database),
      _ledger(database, {}, SystemClock::instance(), ids), _paymentMethods(database), _taxRates(database),
      _revenueGroups(database), _routingSettings(database), _outbox(database), _audit(database),
      _receiptConfig(database, std::move(documentsFolder)), _presentationPrefs(database) {}

// Runs a step whose failure must not stop the sale. The step gets its own transaction call on the
// connection, and whatever it throws comes back as text; an empty result means success. Only
// database work is covered by that transaction, so a caller has to reset by hand any member the
// step has set.
template <typename Step> std::optional<QString> FinalizeSaleCommandExecutor::runSideStep(Step&& step) {
    try {
        _database.connection().transaction(step);
        return std::nullopt;
    } catch (...) {
        // The text is taken first because it is needed on both paths: returned to the caller, or
        // put in the new exception. The autocommit test makes sense only if a transaction was open
        // when execute began; without one, autocommit is the normal state and says nothing about a
        // lost transaction.
        const QString error = errorText(std::current_exception());
        // SQLite may have ended the whole transaction (a full disk, an I/O error); anything written now would
        // land outside it, so the sale fails instead.
        if (_startedInTransaction && sqlite3_get_autocommit(_database.connection().handle()) != 0)
            throw std::runtime_error("sale transaction ended by a failed step: " + error.toStdString());
        return error;
    }
}

CommandResult<QString> FinalizeSaleCommandExecutor::execute(const FinalizeSaleCommand& command) {
    // Clears what an earlier run may have left, so onCommitted cannot publish tickets of a sale
    // that was rolled back or refused.
    _pendingOrderTicketDocumentIds.clear();
    _pendingOrderNumberTicketDocumentId.reset();
    _pendingPrintRequest.reset();
    // SQLite reports 0 while a transaction is open and non-zero in autocommit mode. The starting
    // state is remembered so that runSideStep can tell whether a failed step ended the caller's
    // transaction.
    _startedInTransaction = sqlite3_get_autocommit(_database.connection().handle()) == 0;

    Run run;
    CommandResult<QString> checked = checkAndPrepare(command, run);
    if (checked.isFailure())
        return checked;
    // Reached only when every check has passed, so a refused order uses up no receipt or order
    // number. writeSale has no result to test: it reports a fatal problem by throwing.
    writeSale(command, run);
    return CommandResult<QString>::success(command.saleId);
}

// Returns the first problem found and otherwise leaves run ready for writeSale, apart from the
// numbers and the document. The order of the checks matters: it decides which message the user
// gets, and later checks dereference values that earlier ones have proved present.
CommandResult<QString> FinalizeSaleCommandExecutor::checkAndPrepare(const FinalizeSaleCommand& command,
                                                                    Run& run) {
    const CommandMetadata& metadata = command.metadata;
    // The moment of the command, not the clock at the time of writing, stamps the sale, payments,
    // cash movements, documents and events, so they all carry the same time.
    const QDateTime& now = metadata.createdAt;

    if (auto issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*issue);

    const auto loaded = _orders.findById(command.orderId);
    if (!loaded)
        return finalizeFail("validation.related_record_not_found", QStringLiteral("Bon niet gevonden."));
    if (loaded->deletedAt)
        return finalizeFail("validation.related_record_inactive",
                            QStringLiteral("Deze bon is verwijderd en kan niet afgerond worden."));
    if (loaded->status != kFinalizeSaleOpen())
        return finalizeFail("validation.invalid_status_transition",
                            QStringLiteral("Deze bon is niet meer open en kan niet afgerond worden."));
    // A table order gets through only when the command explicitly allows it; an ordinary checkout
    // is sent to the table-closing command instead.
    if (loaded->orderType == kTableOrder() && !command.allowTableOrder)
        return finalizeFail("table.close_required",
                            QStringLiteral("Table orders must be finalized through CloseTableCommand."));

    const auto lock = _locks.findActiveByOrderId(command.orderId,
                                                 QString::fromLatin1(OrderLockRepository::kActiveEdit), now);
    // No active edit lock is fine; only a lock held by another session stops the sale.
    if (lock && !isLockOwnedByCurrentSession(*lock, command))
        return finalizeFail("order.locked_by_other", QStringLiteral("Order is locked by another session."));

    OrderOwnershipGateResult gate =
        OrderOwnershipGate::prepareForMutation(_audit, metadata, *loaded, _orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    // From here on the gate's order replaces the loaded one. Code added below should read
    // run.order, because loaded may differ from what the gate returned.
    run.order = std::move(gate.order);
    const OrderFoundationEntry& order = run.order;

    // Every live line: a sale is never finalized on part of its order.
    run.lines = _lines.listAllByOrder(command.orderId);
    if (run.lines.empty())
        return finalizeFail("validation.invalid_state",
                            QStringLiteral("De bon is leeg; voeg artikelen toe voordat je afrekent."));
    for (const OrderLineEntry& line : run.lines) {
        // This test has to exist beside the zero test: NaN compares unequal to 0.0 and would pass
        // that one. Negative quantities are accepted, since a refund has a negative total.
        if (!std::isfinite(line.quantity))
            return finalizeFail("validation.invalid_quantity",
                                QStringLiteral("Ongeldige hoeveelheid op de bon."));
        if (line.quantity == 0.0)
            return finalizeFail(
                "validation.invalid_quantity",
                QStringLiteral("De bon bevat een regel met aantal 0. Pas de bon aan voor afronden."));
    }
    // The map holds pointers into run.lines, so that vector must not be changed while the loop
    // below uses them.
    QHash<QString, const OrderLineEntry*> lineById;
    for (const OrderLineEntry& line : run.lines)
        lineById.insert(line.id, &line);
    for (const OrderLineEntry& line : run.lines) {
        if (line.lineType != kModifier())
            continue;
        // A modifier must point to a line that is on this order and has the same quantity. With an
        // article at 2 and its modifier at 1 the sale is refused; a difference below 1e-9 counts
        // as equal. Lines of other types skip these tests, even if they have a parent.
        if (isBlank(line.parentOrderLineId))
            return finalizeFail(
                "validation.invalid_state",
                QStringLiteral("Een optie op de bon mist de koppeling met zijn artikel. Verwijder "
                               "deze optie en voeg hem opnieuw toe."));
        const OrderLineEntry* article = lineById.value(*line.parentOrderLineId, nullptr);
        if (!article)
            return finalizeFail(
                "validation.invalid_state",
                QStringLiteral("Een optie op de bon hoort bij een artikel dat niet meer op de bon "
                               "staat. Verwijder deze optie."));
        if (!(std::abs(line.quantity - article->quantity) < 1e-9))
            return finalizeFail(
                "validation.invalid_state",
                QStringLiteral("Optie \"%1\" bij \"%2\" heeft een ander aantal (%3) dan het artikel "
                               "zelf (%4). Verwijder deze optie op de bon en voeg hem opnieuw toe.")
                    .arg(line.name, article->name, formatFinalizeQuantity(line.quantity),
                         formatFinalizeQuantity(article->quantity)));
    }

    run.totals = OrderTotalsCalculator::instance().calculate(run.lines);

    // Completed attempts win over the payments in the command. Adding both together would count a
    // payment twice when it appears in each list.
    for (const PaymentAttemptEntry& attempt :
         _attempts.listByOrderIdAndStatus(command.orderId, QStringLiteral("completed")))
        run.payments.push_back(finalizeSalePaymentFromAttempt(attempt));
    if (run.payments.empty())
        run.payments = command.payments;
    // This sum is used only to refuse payments on an account sale; the settlement works from the
    // separate payments.
    qint64 paidSum = 0;
    for (const FinalizeSalePaymentInput& payment : run.payments)
        paidSum += payment.amountCents;

    if (auto issue = SettlementValidator::validateSettlementIntent(command.settlementIntent))
        return orderCommandFailure<QString>(*issue);
    QString intent = isBlank(command.settlementIntent) ? QString() : command.settlementIntent->trimmed();
    // An explicit intent wins. Without one, an order of type "invoice" or with an invoice
    // requested goes on account, and anything else is paid at once.
    if (intent.isEmpty())
        intent = (order.orderType == QLatin1String("invoice") || order.invoiceRequested) ? kAccount()
                                                                                         : kImmediate();

    if (intent == kAccount()) {
        if (paidSum != 0)
            return finalizeFail(
                "validation.invalid_state",
                QStringLiteral("Op rekening verkopen kan geen betaling hebben bij het afronden."));
        run.settlement = PaymentSettlementSnapshot{};
    } else if (run.totals.totalCents == 0 && run.payments.empty()) {
        // Nothing to pay and nothing paid, so the default snapshot is enough. A zero total that
        // does come with payments still goes through the evaluation below.
        run.settlement = PaymentSettlementSnapshot{};
    } else {
        // Loaded once here, so the checks below and the later cash, receipt and event steps can
        // look methods up without a query for each payment.
        for (const PaymentMethodEntry& method : _paymentMethods.listAll(true))
            run.paymentMethods.insert(method.id, method);
        std::vector<PaymentSettlementLineInput> settlementLines;
        for (const FinalizeSalePaymentInput& payment : run.payments) {
            const auto method = run.paymentMethod(payment.paymentMethodId);
            // A payment whose method is unknown counts as not rounding to five cents.
            settlementLines.push_back(
                {payment.method, payment.amountCents, method && method->roundsToFiveCents});
        }
        PaymentSettlementOutcome outcome;
        // A negative total is a refund. Cash may always be paid back, without looking at the
        // method record; any other payment needs a known method that allows negative amounts, so
        // an unknown method id refuses the refund. The cashback, tip and overpayment choices of
        // the command are passed only for totals of zero or more.
        if (run.totals.totalCents < 0) {
            for (const FinalizeSalePaymentInput& payment : run.payments) {
                if (payment.method == kFinalizeSaleCash())
                    continue;
                const auto method = run.paymentMethod(payment.paymentMethodId);
                if (!method || !method->allowNegative)
                    return finalizeFail("checkout.refund_method_not_allowed",
                                        QStringLiteral("Retour met deze betaalwijze is niet toegestaan. Zet "
                                                       "\"negatief pinnen\" aan bij de betaalwijze."));
            }
            outcome = evaluateRefundSettlement(run.totals.totalCents, settlementLines);
        } else {
            outcome = evaluatePaymentSettlement(
                command.cashbackAllowed, command.tipAllowed, command.cashOverpaymentResolution,
                command.electronicOverpaymentResolution, run.totals.totalCents, settlementLines);
        }
        if (outcome.issue)
            return orderCommandFailure<QString>(*outcome.issue);
        if (!outcome.snapshot)
            return finalizeFail("validation.invalid_state", QStringLiteral("Settlement ontbreekt."));
        // The settlement has to balance to the cent: a difference of 1 in either direction stops
        // the sale before any sale row is stored.
        if (outcome.snapshot->settlementDifferenceCents != 0)
            return finalizeFail("settlement.invariant_broken",
                                QStringLiteral("Afrekenstand komt niet uit (interne vereffening)."));
        run.settlement = *outcome.snapshot;
    }

    if (intent == kAccount()) {
        if (isBlank(order.customerId))
            return finalizeFail(
                "validation.required",
                QStringLiteral("Op rekening verkopen moet een klant gekoppeld zijn aan de bon."));
        const auto customer = _customers.findById(*order.customerId);
        if (!customer)
            return finalizeFail(
                "validation.related_record_not_found",
                QStringLiteral("De gekoppelde klant voor deze verkoop op rekening is niet gevonden."));
        if (!customer->allowAccountSales)
            return finalizeFail("validation.account_sale_not_allowed",
                                QStringLiteral("Customer does not allow account sales."));
        // A customer without a payment term gets 0 days, which makes the due date equal to the
        // sale time. With 30 days it lies 2,592,000 seconds later.
        run.dueDate = now.addSecs(customer->defaultPaymentTermDays.value_or(0) * kFinalizeSaleSecondsPerDay);
        run.settlementType = kAccount();
        run.paymentStatus = QStringLiteral("unpaid");
        run.invoicePending = true;
    } else {
        // Everything that is not on account is stored as paid, including a zero total without
        // payments; the due date stays empty.
        run.settlementType = kImmediate();
        run.paymentStatus = QStringLiteral("paid");
        run.invoicePending = false;
    }
    // Tests the values chosen just above against the validator, so a text constant that no longer
    // matches the accepted values is stopped before it is stored.
    if (auto issue = SettlementValidator::validateSettlementType(run.settlementType))
        return orderCommandFailure<QString>(*issue);
    if (auto issue = SettlementValidator::validatePaymentStatus(run.paymentStatus))
        return orderCommandFailure<QString>(*issue);
    if (auto issue = SettlementValidator::validateDueDateNotBeforeSaleDate(run.dueDate, now))
        return orderCommandFailure<QString>(*issue);

    // Separate from the status test: it also catches an order that still reads "open" while a sale
    // for it already exists.
    if (_sales.findByOrderId(command.orderId))
        return finalizeFail("validation.invalid_state", QStringLiteral("Deze bon is al afgerond."));

    return CommandResult<QString>::success(command.saleId);
}

// Writes in a fixed order: numbers first, then the sale row, then whatever refers to it, with the
// order update, fiscal entry and audit after the documents. An exception leaves the earlier writes
// for the surrounding transaction to undo; only the work inside runSideStep is contained here.
void FinalizeSaleCommandExecutor::writeSale(const FinalizeSaleCommand& command, Run& run) {
    const CommandMetadata& metadata = command.metadata;
    const QDateTime& now = metadata.createdAt;
    const OrderFoundationEntry& order = run.order;

    // The receipt number has to be chosen before the order number, because the order number
    // selection takes it as an input. It may be absent, and the sale is then stored without one.
    run.numbering = kiesKassaBonnummer(_numberSources.isSatelliteWithHub, _numberSources.hubReceiptSequence,
                                       order.locationId, _sequences);
    run.orderNumber = kiesOrdernummer(order.orderNumber, _numberSources.hubOrderSequence,
                                      _numberSources.lokaalOrderSequence, order.locationId, _sequences,
                                      run.receiptNumber());

    SaleEntry sale;
    sale.id = command.saleId;
    sale.tenantId = order.tenantId;
    sale.locationId = order.locationId;
    sale.orderId = order.id;
    sale.customerId = order.customerId;
    sale.orderTypeSnapshot = order.orderType;
    sale.salesChannelSnapshot = order.salesChannel;
    sale.deviceNumber = run.numbering.deviceNumber;
    // One number fills both fields; the audit payload repeats the same pair.
    sale.deviceSequence = run.receiptNumber();
    sale.receiptNumber = run.receiptNumber();
    sale.receiptSeries = run.receiptSeries();
    sale.saleType = SaleType::normal;
    sale.status = kFinalized();
    sale.settlementType = run.settlementType;
    sale.paymentStatus = run.paymentStatus;
    sale.dueDate = run.dueDate;
    sale.invoicePending = run.invoicePending;
    sale.subtotalCents = run.totals.subtotalCents;
    sale.taxCents = run.totals.taxCents;
    sale.totalCents = run.totals.totalCents;
    // The settlement amounts are those of the default snapshot when the sale is on account or when
    // nothing had to be paid.
    sale.paidTotalCents = run.settlement.paidTotalCents;
    sale.changeCents = run.settlement.changeCents;
    sale.tipCents = run.settlement.tipCents;
    sale.cashbackCents = run.settlement.cashbackCents;
    sale.settlementDifferenceCents = run.settlement.settlementDifferenceCents;
    sale.roundingCents = run.settlement.roundingCents;
    sale.currencyCode = QStringLiteral("EUR");
    sale.createdByUserId = command.cashierUserId;
    sale.createdAt = now;
    sale.version = 1;
    sale.source = order.source;
    _sales.createSale(sale);

    // A failed stock booking is only logged; unlike a failed receipt or sync event it leaves no
    // audit entry.
    if (const auto error = runSideStep([&] { _voorraadBoeking.bijAfrekenen(command.orderId); }))
        vlog(QStringLiteral("[afrekenen] voorraadboeking mislukt voor %1: %2").arg(command.orderId, *error));

    QHash<QString, QString> saleLineIdByOrderLineId;
    // Parents come first, so the id of a parent's sale line is already in the map when its child
    // is stored. If it is missing, because of a cycle or an unknown parent, the child is still
    // stored, with an empty parent link.
    for (const OrderLineEntry& line : orderLinesParentsBeforeChildren(run.lines)) {
        SaleLineEntry saleLine;
        saleLine.id = _ids.newId();
        saleLineIdByOrderLineId.insert(line.id, saleLine.id);
        saleLine.saleId = command.saleId;
        saleLine.sourceOrderLineId = line.id;
        if (line.parentOrderLineId) {
            const auto parent = saleLineIdByOrderLineId.constFind(*line.parentOrderLineId);
            if (parent != saleLineIdByOrderLineId.constEnd())
                saleLine.parentSaleLineId = *parent;
        }
        saleLine.productId = line.productId;
        saleLine.lineType = line.lineType;
        saleLine.name = line.name;
        // Amounts, tax rate and names are copied from the order line rather than looked up again,
        // so the sale keeps what the customer was charged even if the product changes later.
        saleLine.quantity = line.quantity;
        saleLine.unitPriceCents = line.unitPriceCents;
        saleLine.totalCents = line.totalCents;
        saleLine.taxRateId = line.taxRateId;
        saleLine.revenueGroupId = line.revenueGroupId;
        saleLine.taxRatePercentBasisPoints = line.taxRatePercentBasisPoints;
        saleLine.isWeightLine = line.isWeightLine;
        _sales.createSaleLine(saleLine);
    }

    // Account sales get no payment rows at all, even if the payment list holds entries that add up
    // to zero.
    if (run.settlementType != kAccount()) {
        for (const FinalizeSalePaymentInput& payment : run.payments)
            _sales.createSalePayment({_ids.newId(), command.saleId, payment.paymentMethodId,
                                      payment.amountCents, payment.currencyCode, QStringLiteral("recorded"),
                                      now});
    }

    // Runs for every settlement type, after the sale row exists, so the attempts point to a sale
    // that is there.
    _attempts.assignSaleIdForOrder(command.orderId, command.saleId, now);

    if (run.settlementType != kAccount() && command.recordCashMovements)
        writeCashMovements(command, run);

    SaleDocumentInput& document = run.document;
    document.metadata = metadata;
    document.saleId = command.saleId;
    document.order = order;
    document.lines = run.lines;
    document.totals = run.totals;
    document.deviceNumber = run.numbering.deviceNumber;
    document.receiptNumber = run.receiptNumber();
    document.receiptSeries = run.receiptSeries();
    document.orderNumber = run.orderNumber;
    document.payments = run.payments;
    document.settlementType = run.settlementType;
    document.paymentStatus = run.paymentStatus;
    document.settlement = run.settlement;
    document.cashierUserId = command.cashierUserId;
    document.cashierDisplayName = command.cashierDisplayName;
    document.deviceLabel = command.deviceLabel;
    document.buzzerNumber = command.buzzerNumber;
    document.tableName = command.tableName;

    // The audit entry is appended after the step has ended, not inside it, so undoing the step
    // does not remove the record of its failure.
    if (const auto error = runSideStep([&] { storeReceipt(command, run); }))
        appendFailureAudit(
            command, QStringLiteral("receipt.print_enqueue_failed"),
            Json{{"entityType", "sale"}, {"entityId", command.saleId}, {"orderId", command.orderId}},
            QStringLiteral("print_not_configured_non_blocking"), *error);

    if (const auto error = runSideStep([&] { storeOrderNumberTicket(run); })) {
        // The member may have been set before the step failed. Without this reset onCommitted
        // could ask for a document that was rolled back.
        _pendingOrderNumberTicketDocumentId.reset();
        vlog(QStringLiteral("[afrekenen] bestelnummerbon niet opgeslagen: %1").arg(*error));
    }

    // No order tickets are made here without a ticket service, for a table order, or for an order
    // that carries an online order id.
    if (_orderTickets.service && order.orderType != kTableOrder() && !onlineBestellingIdVan(order)) {
        if (const auto error = runSideStep([&] { storeOrderTickets(command, run); })) {
            _pendingOrderTicketDocumentIds.clear();
            appendFailureAudit(
                command, QStringLiteral("order_ticket.print_enqueue_failed"),
                Json{{"entityType", "order"}, {"entityId", command.orderId}, {"saleId", command.saleId}},
                QStringLiteral("order_ticket_routing_or_print_non_blocking"), *error);
        }
    }

    // The order keeps its number, bill time and table bill number: they belong to the finalized bill.
    OrderFoundationEntry finalized = order;
    // Only this copy becomes finalized. run.order stays as it was, because the audit and the sync
    // event below still read it.
    finalized.status = kFinalized();
    finalized.version = order.version + 1;
    finalized.updatedAt = now;
    _orders.update(finalized);

    // Not a side step: if the fiscal entry cannot be written, the exception ends the whole sale.
    // The same goes for the audit entry that follows.
    _fiscalJournal.appendSaleFinalizedEntry(now, metadata.sourceDeviceId, order.locationId,
                                            buildFiscalSalePayload(document), command.saleId, order.tenantId);

    appendSaleFinalizedAudit(command, run);

    // The sync event is optional for the sale, but its loss is recorded, so it can be traced by
    // sale and order id.
    if (const auto error = runSideStep([&] { enqueueSaleFinalizedEvent(command, run); }))
        appendFailureAudit(
            command, QStringLiteral("sync.sale_finalized_outbox_enqueue_failed"),
            Json{{"entityType", "sale"}, {"entityId", command.saleId}, {"orderId", command.orderId}},
            QStringLiteral("sync.non_blocking_enqueue"), *error);

    // Released last, so the edit lock covers all the writes above.
    _locks.release(command.orderId, command.lockDeviceId, command.lockUserId, now);
}

// Sorts the payments into one cash total and one electronic amount per method id. Cash 2000 with
// two card payments of 500 and 300 on the same id gives a cash total of 2000 and a single tender
// of 800. Payments with another method are left out. Change and cashback are then assigned to the
// drawer that gives them out.
void FinalizeSaleCommandExecutor::writeCashMovements(const FinalizeSaleCommand& command, const Run& run) {
    const CommandMetadata& metadata = command.metadata;
    const OrderFoundationEntry& order = run.order;

    qint64 cashIn = 0;
    std::optional<QString> firstCashMethod;
    std::optional<QString> firstCardMethod;
    std::vector<CashDrawerElectronicTender> tenders;
    for (const FinalizeSalePaymentInput& payment : run.payments) {
        if (payment.method == kFinalizeSaleCash()) {
            cashIn += payment.amountCents;
            if (!firstCashMethod)
                firstCashMethod = payment.paymentMethodId;
        } else if (payment.method == kCard()) {
            if (!firstCardMethod)
                firstCardMethod = payment.paymentMethodId;
            // Card payments on the same method id are added together, so each id appears once, in
            // the order in which it was first seen.
            auto it = std::find_if(tenders.begin(), tenders.end(), [&](const CashDrawerElectronicTender& t) {
                return t.paymentMethodId == payment.paymentMethodId;
            });
            if (it == tenders.end())
                tenders.push_back({payment.paymentMethodId, payment.amountCents});
            else
                it->amountCents += payment.amountCents;
        }
    }
    // Without a cash payment the plain text "cash" stands in as the method id, so change or
    // cashback still has a method to be booked on.
    const QString cashMethodId = firstCashMethod.value_or(kFinalizeSaleCash());
    // The method whose drawer gives out money for `methodId`, else the cash method.
    const auto drawerMethodOf = [&](const QString& methodId) {
        const auto method = run.paymentMethods.contains(methodId) ? run.paymentMethod(methodId)
                                                                  : _paymentMethods.findById(methodId);
        if (method && !isBlank(method->changeDrawerPaymentMethodId))
            return *method->changeDrawerPaymentMethodId;
        return cashMethodId;
    };
    const qint64 change = run.settlement.changeCents;
    const qint64 cashback = run.settlement.cashbackCents;
    // The drawer lookup happens only when there is at least one cent to give out. Cashback follows
    // the drawer of the first card method; without a card payment it stays on the cash method.
    const QString changeMethodId = change >= 1 ? drawerMethodOf(cashMethodId) : cashMethodId;
    const QString cashbackMethodId =
        cashback >= 1 && firstCardMethod ? drawerMethodOf(*firstCardMethod) : cashMethodId;

    // The command id is the key prefix here and the idempotency key of the sync event, so both
    // follow the command rather than a freshly made id.
    const QString& keyPrefix = metadata.commandId;
    const std::optional<QString> deviceId = metadata.sourceDeviceId;
    _ledger.recordSaleCashMovements(keyPrefix, order.tenantId, order.locationId, deviceId, command.saleId,
                                    metadata.createdAt, cashIn, cashMethodId, change, changeMethodId,
                                    cashback, cashbackMethodId, tenders);
}

// Builds the receipt from run.document plus a layout, and stores it as a finished snapshot. The
// two configuration loads are guarded separately: if one fails, the receipt is stored without
// those parts. Any other error leaves this method and is audited by writeSale.
void FinalizeSaleCommandExecutor::storeReceipt(const FinalizeSaleCommand& command, const Run& run) {
    const OrderFoundationEntry& order = run.order;
    ReceiptSnapshotLayout layout;
    layout.targetId = bonPrinterTargetId(_routingSettings);
    try {
        const ReceiptConfig config = _receiptConfig.loadForDocuments(order.locationId, order.tenantId);
        if (config.hasHeaderLogo())
            layout.headerLogoPath = config.headerLogoPath;
        if (config.hasFooterLogo())
            layout.footerLogoPath = config.footerLogoPath;
        layout.headerLines = config.headerLines;
        layout.footerLines = config.footerLines;
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[afrekenen] bonopmaak niet geladen: %1").arg(QString::fromUtf8(error.what())));
    }
    // Invoice details are loaded only for a sale on account.
    if (run.settlementType == kAccount()) {
        try {
            layout.invoiceDetails =
                Factuurgegevens::uitJson(_presentationPrefs.loadFactuurgegevensJson(order.locationId));
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[afrekenen] factuurgegevens niet geladen: %1")
                     .arg(QString::fromUtf8(error.what())));
        }
    }
    // Remembers failed lookups too: an unknown id is stored as an empty value, so a second payment
    // with that id causes no second query.
    QHash<QString, std::optional<PaymentMethodEntry>> looked;
    const PaymentMethodLookup lookup = [&](const QString& id) -> std::optional<PaymentMethodEntry> {
        if (run.paymentMethods.contains(id))
            return run.paymentMethod(id);
        if (!looked.contains(id))
            looked.insert(id, _paymentMethods.findById(id));
        return looked.value(id);
    };
    layout.paymentMethodNames = resolveReceiptPaymentMethodNames(run.payments, lookup);

    const QString payload = jsonText(buildReceiptSnapshot(run.document, layout));
    enqueuePrintDocument(_database, _ids,
                         {QStringLiteral("receipt"), command.saleId, payload, command.metadata.createdAt});
}

// Having no ticket is a normal outcome: without stored settings, a readable routing, a chosen
// printer or an order number the method returns quietly and nothing is left pending.
void FinalizeSaleCommandExecutor::storeOrderNumberTicket(const Run& run) {
    const auto stored = _routingSettings.load();
    if (!stored)
        return;
    const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(stored->extendedRoutingJson);
    if (!routing || isBlank(routing->orderNumberTicketPrinterId) || !run.orderNumber)
        return;
    const Json payload{{"orderNumber", *run.orderNumber},
                       {"targetId", NetworkPrinterMaterializer::orderNumberTicketTargetId(
                                        *routing->orderNumberTicketPrinterId)}};
    // The id is kept rather than published at once, because the document can still be rolled back
    // until the surrounding transaction commits.
    _pendingOrderNumberTicketDocumentId =
        enqueuePrintDocument(_database, _ids,
                             {QStringLiteral("order_number_ticket"), run.document.saleId, jsonText(payload),
                              run.document.metadata.createdAt});
}

void FinalizeSaleCommandExecutor::storeOrderTickets(const FinalizeSaleCommand& command, const Run& run) {
    // Lines the kitchen had already (the part of a table's bill split off to be paid) go nowhere again;
    // only the lines never sent reach the kitchen with the sale.
    std::optional<QSet<QString>> unsent;
    const std::vector<OrderLineEntry> lines = _lines.listAllByOrder(run.order.id);
    // There are three cases. If no line was announced, the set stays absent and nothing is
    // filtered. If some were, only the others are listed. If no unsent top-level line remains, no
    // ticket is made.
    if (std::any_of(lines.begin(), lines.end(),
                    [](const OrderLineEntry& line) { return line.kitchenAnnouncedAt.has_value(); })) {
        unsent.emplace();
        // Only top-level lines enter the set. With A already announced, B new and C a modifier of
        // B, the set holds just B; a new modifier under an announced line is not listed either.
        for (const OrderLineEntry& line : lines)
            if (!line.parentOrderLineId && !line.kitchenAnnouncedAt)
                unsent->insert(line.id);
        if (unsent->isEmpty())
            return;
    }
    OrderTicketRequest request;
    request.metadata = command.metadata;
    request.operatorDisplayName = _orderTickets.operatorDisplayName;
    request.order = run.order;
    if (run.orderNumber)
        request.orderNumber = QString::number(*run.orderNumber);
    request.policy = _orderTickets.policy;
    request.trigger = QStringLiteral("direct_sale");
    request.skipUntargetedLines = true;
    request.pagerNumber = command.buzzerNumber;
    request.saleId = command.saleId;
    request.alleenRegelIds = unsent;
    // A part of a table's bill names its table on the tickets, as the table's own tickets do.
    if (command.tableName && !command.tableName->trimmed().isEmpty())
        request.tableNumber = command.tableName->trimmed();
    // Assigned only when the service returns. If it throws, the member keeps its old content, and
    // writeSale clears it after a failed step.
    _pendingOrderTicketDocumentIds = _orderTickets.service->createOrderTickets(request);
}

// Collects the names of tax rates, revenue groups and payment methods now, so the event carries
// them as they were at the sale. An unknown id gives no name and does not raise an error here.
void FinalizeSaleCommandExecutor::enqueueSaleFinalizedEvent(const FinalizeSaleCommand& command,
                                                            const Run& run) {
    const OrderFoundationEntry& order = run.order;
    const NameLookup taxRateName = [&](const QString& id) -> std::optional<QString> {
        if (const auto rate = _taxRates.findById(id))
            return rate->name;
        return std::nullopt;
    };
    const NameLookup revenueGroupName = [&](const QString& id) -> std::optional<QString> {
        if (const auto group = _revenueGroups.findById(id))
            return group->name;
        return std::nullopt;
    };
    // The fallback query matters for an account sale and for a zero total without payments, where
    // the loaded records are empty.
    const PaymentMethodLookup paymentMethod = [&](const QString& id) -> std::optional<PaymentMethodEntry> {
        if (run.paymentMethods.contains(id))
            return run.paymentMethod(id);
        return _paymentMethods.findById(id);
    };
    const SaleIngestMasterLabels labels =
        resolveSaleIngestMasterLabels(run.lines, run.payments, taxRateName, revenueGroupName, paymentMethod);
    // The service mode is read straight from the order row, as it is not taken from run.order; the
    // id is bound as a parameter.
    const std::optional<QString> serviceMode =
        _database.connection().queryScalar<QString>("SELECT service_mode FROM orders WHERE id = ?", order.id);
    const Json payload = buildSaleFinalizedIngestPayload(run.document, labels, serviceMode);

    SyncEventOutboxInsert insert;
    insert.id = _ids.newId();
    insert.eventId = _ids.newId();
    // The row and the event get new ids on each run, but this key comes from the command, so a
    // repeated command carries the same key again.
    insert.idempotencyKey = command.metadata.commandId;
    insert.tenantId = order.tenantId;
    insert.locationId = order.locationId;
    insert.deviceId = command.metadata.sourceDeviceId;
    insert.eventType = QString::fromLatin1(saleFinalizedEventType);
    insert.eventVersion = saleFinalizedEventVersion;
    insert.payloadJson = jsonText(payload);
    insert.occurredAt = command.metadata.createdAt;
    _outbox.insertPending(insert);
}

// Values that may be missing are handled in two ways: receipt number, series and device number are
// left out of the payload, while a missing due date is written as an explicit null. A reader of
// these entries has to cope with both.
void FinalizeSaleCommandExecutor::appendSaleFinalizedAudit(const FinalizeSaleCommand& command,
                                                           const Run& run) {
    const CommandMetadata& metadata = command.metadata;
    Json payload{{"entityType", "sale"},
                 {"entityId", command.saleId},
                 {"orderId", command.orderId},
                 {"commandId", metadata.commandId},
                 {"sourceDeviceId", metadata.sourceDeviceId}};
    if (const auto receiptNumber = run.receiptNumber())
        payload["receiptNumber"] = *receiptNumber;
    // The dereference relies on isKassaReeks being true only for a series that is present.
    if (isKassaReeks(run.receiptSeries()))
        payload["receiptSeries"] = *run.receiptSeries();
    if (run.numbering.deviceNumber)
        payload["deviceNumber"] = *run.numbering.deviceNumber;
    if (const auto receiptNumber = run.receiptNumber())
        payload["deviceSequence"] = *receiptNumber;
    payload["snapshot"] =
        Json{{"subtotalCents", run.totals.subtotalCents},
             {"taxCents", run.totals.taxCents},
             {"totalCents", run.totals.totalCents},
             {"paidTotalCents", run.settlement.paidTotalCents},
             {"changeCents", run.settlement.changeCents},
             {"tipCents", run.settlement.tipCents},
             {"cashbackCents", run.settlement.cashbackCents},
             {"settlementDifferenceCents", run.settlement.settlementDifferenceCents},
             {"roundingCents", run.settlement.roundingCents},
             // The payments the sale used: the completed attempts, else the command's.
             {"paymentsCount", static_cast<qint64>(run.payments.size())},
             {"settlementType", run.settlementType},
             {"paymentStatus", run.paymentStatus},
             {"invoicePending", run.invoicePending},
             {"dueDate", run.dueDate ? Json(saleDocumentTime(*run.dueDate)) : Json(nullptr)},
             {"orderType", run.order.orderType},
             {"salesChannel", run.order.salesChannel}};
    // The actor argument is left empty here, whereas appendFailureAudit passes the actor of the
    // command.
    _audit.append(AuditEvent{_ids.newId(), QStringLiteral("sale.finalized"), metadata.createdAt, std::nullopt,
                             std::move(payload)});
}

// Completes the caller's payload with the command, device, code and error text; a key of the same
// name already in it is overwritten. This write is not a side step, so if it fails the exception
// ends the sale.
void FinalizeSaleCommandExecutor::appendFailureAudit(const FinalizeSaleCommand& command, const QString& type,
                                                     Json payload, const QString& failureCode,
                                                     const QString& error) {
    const CommandMetadata& metadata = command.metadata;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    payload["failureCode"] = failureCode;
    payload["error"] = error;
    _audit.append(
        AuditEvent{_ids.newId(), type, metadata.createdAt, metadata.actorUserId, std::move(payload)});
}

// To be called once the transaction has committed, since a printer asked earlier could look for a
// document that is not there yet. The result argument is not examined: after a refused sale the
// pending ids are empty, because execute cleared them.
void FinalizeSaleCommandExecutor::onCommitted(const FinalizeSaleCommand&, const CommandResult<QString>&) {
    // Emptying the member before publishing means that a second call, or an error halfway through
    // the loop, does not send the same tickets again.
    const QStringList orderTickets = std::exchange(_pendingOrderTicketDocumentIds, {});
    for (const QString& documentId : orderTickets)
        _printPublisher.emitPrintRequested(documentId, false);
    if (const auto orderNumberTicket = std::exchange(_pendingOrderNumberTicketDocumentId, std::nullopt))
        _printPublisher.emitPrintRequested(*orderNumberTicket, false);
    _pendingPrintRequest.reset();
}

std::optional<FinalizeSalePrintRequest> FinalizeSaleCommandExecutor::takePendingPrintRequestedEvent() {
    return std::exchange(_pendingPrintRequest, std::nullopt);
}

} // namespace venquil
