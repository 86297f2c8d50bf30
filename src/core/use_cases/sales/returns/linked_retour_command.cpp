/*
 * Books a return on an earlier receipt as a finalized sale of its own, in one pass of reads first
 * and writes after. Once the checks in refusal and the register number have passed, execute draws
 * a receipt number, gathers the shared values in a Run and writes the sale, its lines, the
 * payment, the cash movement and the fiscal entry; an exception from those steps is not caught
 * here. The cloud event, the stock booking and the print document go through runSideStep, so an
 * ordinary failure there leaves the return standing. The print document's id is kept in the
 * executor until onCommitted publishes it, so onCommitted has to follow the execute it belongs to
 * before the next one starts.
 */
#include "core/use_cases/sales/returns/linked_retour_command.h"

#include "core/audit/audit_event.h"
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/sales/bonnummer.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "core/use_cases/sales/finalize/sale_document_values.h"
#include "core/use_cases/sales/finalize/sale_finalized_payload.h"
#include "core/use_cases/sales/returns/linked_retour_helpers.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QHash>

#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <exception>
#include <stdexcept>

namespace venquil {

namespace {

// Serves both as the status demanded of the origin and as the status given to the return. A return
// is therefore finalized as well, and only its sale type keeps it from being returned again.
const QString& kFinalizedStatus() {
    static const QString value = QStringLiteral("finalized");
    return value;
}
// Written only when isKassaReeks accepts the receipt's series; for another series the key is left
// out, so a reader has to treat a missing key as "not this series".
const QString& kKassa() {
    static const QString value = QStringLiteral("kassa");
    return value;
}

CommandResult<QString> linkedRetourFail(const QString& code, const QString& message) {
    return CommandResult<QString>::failure(CommandError{code, message, Json::object()});
}

CommandError errorOf(const char* code, const char* message) {
    return CommandError{QString::fromUtf8(code), QString::fromUtf8(message), Json::object()};
}

// The deposit flag is tested first, so a line with both flags set is stored as "deposit" and not
// as "discount".
QString saleLineTypeOf(const LinkedRetourLineInput& line) {
    if (line.statiegeld)
        return QStringLiteral("deposit");
    if (line.korting)
        return QStringLiteral("discount");
    return QStringLiteral("normal");
}

// Runs a side step of the return in a savepoint of its own: its error undoes only the step and is handed back
// as text. When the error has ended the command's transaction as a whole, nothing more may be written
// outside it, so the command fails instead.
template <typename Step> std::optional<QString> runSideStep(sql::Connection& connection, Step&& step) {
    // Read before the step runs, because a failure can end the transaction and the depth
    // afterwards would no longer tell whether there was an outer one.
    const bool insideTransaction = connection.transactionDepth() > 0;
    QString error;
    try {
        connection.transaction(std::forward<Step>(step));
        return std::nullopt;
    } catch (const std::exception& thrown) {
        // The text is copied here because the exception object is gone once the handler ends, and
        // the callers put the text in their audit event or log line.
        error = QString::fromUtf8(thrown.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    // SQLite rolls back the whole transaction by itself on some errors, such as a full disk, and
    // then returns to autocommit mode. Writing on would commit each later statement separately,
    // with the sale itself already undone. Without an outer transaction autocommit is the normal
    // state after the step, so the test applies only when there was one.
    if (insideTransaction && sqlite3_get_autocommit(connection.handle()) != 0)
        throw std::runtime_error("linked return: transaction ended by a failed side step: " +
                                 error.toStdString());
    return error;
}

// The return's and the origin's receipt and the return's amounts, as the fiscal entry and the audit write
// them.
void putRetourReceiptKeys(Json& json, const ExecuteLinkedRetourCommand& command, const Bonnummer& bonnummer,
                          const LinkedRetourTotals& totals) {
    json["retourSaleId"] = command.retourSaleId;
    json["retourReceiptNumber"] = bonnummer.nummer;
    // Optional values are left out rather than written as null, here and for the origin below, so
    // the presence of a key carries meaning.
    if (isKassaReeks(bonnummer.reeks))
        json["retourReceiptSeries"] = kKassa();
    json["originSaleId"] = command.originSaleId;
    json["originReceiptNumber"] = command.originReceiptNumber;
    if (isKassaReeks(command.originReceiptSeries))
        json["originReceiptSeries"] = kKassa();
    if (command.originDeviceNumber)
        json["originDeviceNumber"] = *command.originDeviceNumber;
    json["amountCents"] = totals.totalCents;
    json["subtotalCents"] = totals.subtotalCents;
    json["taxCents"] = totals.taxCents;
}

// How the money went back, as the fiscal entry and the audit write it.
void putRetourPayoutKeys(Json& json, const ExecuteLinkedRetourCommand& command) {
    // Shared by the fiscal entry and the audit event, so a key added here shows up in both.
    json["currencyCode"] = command.currencyCode;
    json["paymentMethodId"] = command.paymentMethodId;
    json["paymentProvider"] = command.paymentProvider;
    if (command.mspMerchantOrderId)
        json["mspMerchantOrderId"] = *command.mspMerchantOrderId;
    if (command.mspRefundTransactionId)
        json["mspRefundTransactionId"] = *command.mspRefundTransactionId;
    if (command.retourReason)
        json["retourReason"] = *command.retourReason;
}

} // namespace

// The values of one execute that every step after the checks reads.
struct ExecuteLinkedRetourCommandExecutor::Run {
    // The command and the origin are held by reference: a Run is valid only inside the execute
    // that made it and must not be stored or captured for later use.
    const ExecuteLinkedRetourCommand& command;
    const SaleEntry& origin;
    qint64 deviceNumber = 0;
    Bonnummer bonnummer;
    LinkedRetourTotals totals;
    std::optional<QString> providerReference;
};

// The plain ledger is built even when the collaborators bring their own; recordCashPayout decides
// which of the two is used.
ExecuteLinkedRetourCommandExecutor::ExecuteLinkedRetourCommandExecutor(
    AppDatabase& database, LinkedRetourCollaborators collaborators, IdSource& ids)
    : _database(database), _collaborators(collaborators), _ids(ids), _sales(database), _audit(database),
      _sequences(database), _paymentMethods(database), _printRouting(database), _outbox(database),
      _defaultCashDrawerLedger(database) {}

// Returns the first rule that is broken, or nothing when the return may go ahead. It only reads,
// and the order of the tests decides which message the cashier sees when several rules are broken.
std::optional<CommandError>
ExecuteLinkedRetourCommandExecutor::refusal(const ExecuteLinkedRetourCommand& command,
                                            const SaleEntry& origin, bool originFromCommand) {
    if (origin.status != kFinalizedStatus())
        return errorOf("retour.origin_sale_not_finalized", "Originele bon is niet gefinaliseerd.");
    if (origin.saleType == SaleType::linked_retour)
        return errorOf("retour.origin_is_retour", "Een retourbon kan niet opnieuw worden teruggeboekt.");
    // Receipt number 0 passes because it stands for an origin without a number. A device number
    // may be absent, but when given it must lie in 1 to 999: 999 passes, 0 and 1000 are refused.
    const bool commandNumbersValid =
        command.originReceiptNumber >= 0 && command.originReceiptNumber <= hoogsteUitgegevenNummer &&
        (!command.originDeviceNumber ||
         (*command.originDeviceNumber >= 1 && *command.originDeviceNumber <= 999));
    // An origin found in the own database skips this test. One that came with the command must
    // carry the id the command names and pass the check together with its lines; missing lines
    // count as an empty list.
    const bool receivedOriginValid =
        !originFromCommand ||
        (origin.id == command.originSaleId &&
         isGeldigeOntvangenHerkomst(origin, command.soldLines.value_or(std::vector<SaleLineEntry>{})));
    if (!commandNumbersValid || !receivedOriginValid)
        return errorOf("retour.invalid_origin_data", "De gegevens van de originele bon zijn ongeldig.");
    // The bound is tested on both sides because the tip may arrive with either sign: 250 and -250
    // are treated alike.
    if (command.tipCents < -linkedRetourMaxCents || command.tipCents > linkedRetourMaxCents)
        return errorOf("retour.invalid_tip", "Ongeldig fooibedrag voor de retour.");
    if (command.lines.empty())
        return errorOf("retour.no_lines", "Geen retourregels opgegeven.");

    // The sold lines come from the same place as the origin itself. Mixing the two would compare
    // the return with lines that may not be present locally.
    const std::vector<SaleLineEntry> sold = originFromCommand
                                                ? command.soldLines.value_or(std::vector<SaleLineEntry>{})
                                                : _sales.listSaleLines(origin.id);
    // Earlier returns are looked up in the own database even when the origin came with the
    // command, so what this register already took back counts in both cases.
    if (const auto issue =
            controleerRetourRegels(command.lines, sold, eerdereRetourRegels(_sales, command.originSaleId)))
        return CommandError{issue->reasonCode, issue->message, Json::object()};
    return std::nullopt;
}

CommandResult<QString>
ExecuteLinkedRetourCommandExecutor::execute(const ExecuteLinkedRetourCommand& command) {
    // Cleared before anything can refuse or throw; otherwise an onCommitted after this run could
    // publish the document of an earlier return again.
    _printDocumentId.reset();

    // Checks; nothing is written before they all pass.
    std::optional<SaleEntry> origin = _sales.findById(command.originSaleId);
    bool originFromCommand = false;
    // The copy in the command is only a fallback: a locally stored origin wins, even when the
    // command brings one too.
    if (!origin && command.originSale) {
        origin = command.originSale;
        originFromCommand = true;
    }
    if (!origin)
        return linkedRetourFail(QStringLiteral("retour.origin_sale_not_found"),
                                QStringLiteral("Originele bon niet gevonden."));
    if (auto error = refusal(command, *origin, originFromCommand))
        return CommandResult<QString>::failure(std::move(*error));

    // Tested before kiesBonnummer is called, so a register without a valid number is refused
    // without a receipt number being drawn for it.
    const std::optional<qint64> deviceNumber = _sequences.getDeviceNumber(command.locationId);
    if (!isGeldigKassanummer(deviceNumber))
        return linkedRetourFail(
            QStringLiteral("receipt.device_number_not_configured"),
            QStringLiteral("Kassa-nummer (001–999) is niet geconfigureerd. Stel het in bij de "
                           "kassainstellingen."));

    // Run refers to the local origin, so that variable must stay in place and unchanged until the
    // last side step has finished.
    Run run{command, *origin};
    run.deviceNumber = *deviceNumber;
    // Drawn once and kept in the Run, so the sale, fiscal entry, audit, cloud event and print
    // document all carry the same number. A second call could yield a different one.
    run.bonnummer = kiesBonnummer(_collaborators.isSatelliteWithHub.isSatelliteWithHub(),
                                  _collaborators.hubReceiptSequence, command.locationId, _sequences);
    run.totals = linkedRetourTotals(command.lines, command.tipCents);
    run.providerReference = linkedRetourProviderReference(command);

    SaleEntry sale;
    sale.id = command.retourSaleId;
    sale.tenantId = command.tenantId;
    sale.locationId = command.locationId;
    // Without an order id the field becomes a null QString.
    sale.orderId = linkedRetourOrderId(command, *origin).value_or(QString());
    sale.customerId = origin->customerId;
    sale.orderTypeSnapshot = origin->orderTypeSnapshot;
    sale.salesChannelSnapshot = origin->salesChannelSnapshot;
    sale.deviceNumber = run.deviceNumber;
    // The sequence and the receipt number are the same value on a return; the series beside them
    // is needed to tell number ranges apart.
    sale.deviceSequence = run.bonnummer.nummer;
    sale.receiptNumber = run.bonnummer.nummer;
    sale.receiptSeries = run.bonnummer.reeks;
    sale.saleType = SaleType::linked_retour;
    // The link to the origin lives on the return, so the origin's own row needs no update.
    sale.correctionOriginSaleId = command.originSaleId;
    sale.status = kFinalizedStatus();
    sale.settlementType = QStringLiteral("immediate");
    sale.paymentStatus = QStringLiteral("paid");
    sale.subtotalCents = run.totals.subtotalCents;
    sale.taxCents = run.totals.taxCents;
    sale.totalCents = run.totals.totalCents;
    sale.paidTotalCents = run.totals.paidTotalCents;
    sale.tipCents = run.totals.tipCents;
    sale.currencyCode = command.currencyCode;
    sale.createdByUserId = command.metadata.actorUserId;
    sale.createdAt = command.metadata.createdAt;
    sale.version = 1;
    sale.source = MasterdataSource::local;
    _sales.createSale(sale);

    for (const LinkedRetourLineInput& input : command.lines) {
        SaleLineEntry line;
        line.id = _ids.newId();
        line.saleId = command.retourSaleId;
        // Here the field holds the id of the origin's sale line, not the order line id that the
        // input also carries. This ties each returned line to the line it was sold on.
        line.sourceOrderLineId = input.originSaleLineId;
        // A discount line gets no product, so its amount is not attached to an article. The
        // input's productId can still be filled, for instance with the sale line's own id.
        if (!input.korting)
            line.productId = input.productId;
        line.lineType = saleLineTypeOf(input);
        line.name = input.name;
        // The sign of the input does not matter: 2 and -2 both give -2. Negating directly would
        // turn an already negative quantity into a sale.
        line.quantity = -std::abs(input.quantity);
        line.unitPriceCents = input.unitPriceCents;
        // The amount comes from the same helper that the audit and the print lines use, so the
        // three cannot differ by a rounding of their own.
        line.totalCents = linkedRetourNettoCents(input);
        line.taxRateId = input.taxRateId;
        line.revenueGroupId = input.revenueGroupId;
        // Deposit lines are stored without a tax percentage, while the audit and print lines below
        // still write the input's value.
        if (!input.statiegeld)
            line.taxRatePercentBasisPoints = input.taxRatePercentBasisPoints;
        _sales.createSaleLine(line);
    }

    // One payment covers the whole payout and uses the paid total, the same figure the drawer
    // ledger receives in recordCashPayout.
    _sales.createSalePayment(SalePaymentEntry{_ids.newId(), command.retourSaleId, command.paymentMethodId,
                                              run.totals.paidTotalCents, command.currencyCode,
                                              QStringLiteral("completed"), command.metadata.createdAt});
    recordCashPayout(run);

    Json fiscal = Json::object();
    putRetourReceiptKeys(fiscal, command, run.bonnummer, run.totals);
    // The tip is written only when there is one, and only to the fiscal entry; the audit event has
    // no tip key.
    if (run.totals.tipCents != 0)
        fiscal["tipCents"] = run.totals.tipCents;
    putRetourPayoutKeys(fiscal, command);
    fiscal["actorId"] = saleTextOrNull(command.metadata.actorUserId);
    fiscal["deviceId"] = command.metadata.sourceDeviceId;
    fiscal["tenantId"] = command.tenantId;
    fiscal["locationId"] = command.locationId;
    // Deliberately not a side step: when the journal entry throws, the exception leaves execute
    // and the return is not reported as a success.
    _collaborators.fiscalJournal.appendLinkedRetourEntry(command.metadata.createdAt,
                                                         command.metadata.sourceDeviceId, command.locationId,
                                                         fiscal, command.retourSaleId, command.tenantId);

    tryEnqueueCloudEvent(run);

    Json audit = Json::object();
    audit["commandId"] = command.metadata.commandId;
    audit["sourceDeviceId"] = command.metadata.sourceDeviceId;
    putRetourReceiptKeys(audit, command, run.bonnummer, run.totals);
    putRetourPayoutKeys(audit, command);
    audit["tenantId"] = command.tenantId;
    audit["locationId"] = command.locationId;
    audit["deviceNumber"] = run.deviceNumber;
    audit["deviceSequence"] = run.bonnummer.nummer;
    Json auditLines = Json::array();
    // The lines are written out in the event itself, each with its origin line id, so the audit
    // can be read without looking up the sale.
    for (const LinkedRetourLineInput& input : command.lines) {
        Json line = Json::object();
        line["productId"] = input.productId;
        line["productName"] = input.name;
        line["quantity"] = -std::abs(input.quantity);
        line["unitPriceCents"] = input.unitPriceCents;
        line["lineNetTotalCents"] = linkedRetourNettoCents(input);
        if (input.korting)
            line["korting"] = true;
        line["taxRatePercentBasisPoints"] = input.taxRatePercentBasisPoints;
        line["originSaleLineId"] = input.originSaleLineId;
        auditLines.push_back(line);
    }
    audit["lines"] = auditLines;
    _audit.append(AuditEvent{_ids.newId(), QStringLiteral("sale.linked_retour_created"),
                             command.metadata.createdAt, command.metadata.actorUserId, audit});

    // Stock and print come after the records that must exist. Their ordinary failures are handled
    // inside the calls, so success is still returned when, for example, no receipt could be
    // queued.
    bookStockBack(run);
    tryEnqueuePrint(run);
    return CommandResult<QString>::success(command.retourSaleId);
}

// Records the payout with the cash drawer ledger. It runs outside a side step, so an error here
// fails the whole return instead of leaving a payout the drawer does not know about.
void ExecuteLinkedRetourCommandExecutor::recordCashPayout(const Run& run) {
    // Payouts are negative, so a paid total of 0, as when a discount cancels the article, records
    // no movement.
    if (!_collaborators.recordCashMovements || run.totals.paidTotalCents >= 0)
        return;
    CashDrawerLedgerRepository& ledger =
        _collaborators.cashDrawerLedger ? *_collaborators.cashDrawerLedger : _defaultCashDrawerLedger;
    const ExecuteLinkedRetourCommand& command = run.command;
    const std::optional<PaymentMethodEntry> method = _paymentMethods.findById(command.paymentMethodId);
    // A method found in the database decides by its own drawer setting. Only when the method is
    // unknown does the id count, and then just "cash" is taken as paid from the drawer.
    const bool paidFromDrawer =
        method ? method->hasPhysicalDrawer() : command.paymentMethodId == QLatin1String("cash");
    // The payout leaves the drawer as the return sale's (negative) cash, so the drawer balance and the
    // expected cash of the Z report include it; money refunded otherwise (to the card) lowers that method's
    // electronic total instead and leaves the expected cash alone.
    const qint64 cashOut = paidFromDrawer ? run.totals.paidTotalCents : 0;
    // The amount goes to exactly one side. A payout of -1250 from the drawer gives cashOut -1250
    // and an empty list; by card it gives cashOut 0 and one entry of -1250.
    std::vector<CashDrawerElectronicTender> refunded;
    if (!paidFromDrawer)
        refunded.push_back({command.paymentMethodId, run.totals.paidTotalCents});
    ledger.recordSaleCashMovements(command.metadata.commandId, command.tenantId, command.locationId,
                                   command.metadata.sourceDeviceId, command.retourSaleId,
                                   command.metadata.createdAt, cashOut, command.paymentMethodId, 0,
                                   command.paymentMethodId, 0, command.paymentMethodId, refunded);
}

// Queues the return for the cloud in the outbox. On failure the savepoint takes back the half-done
// insert, and an audit event written afterwards, outside that savepoint, records what went wrong.
void ExecuteLinkedRetourCommandExecutor::tryEnqueueCloudEvent(const Run& run) {
    const ExecuteLinkedRetourCommand& command = run.command;
    const std::optional<QString> error = runSideStep(_database.connection(), [&] {
        // Built inside the step, so an exception while composing the payload is handled like a
        // failed insert and does not stop the return.
        const Json payload = linkedRetourIngestPayload(command, run.deviceNumber, run.bonnummer, run.origin,
                                                       run.providerReference, run.totals.subtotalCents,
                                                       run.totals.taxCents, run.totals.totalCents);
        _outbox.insertPending(SyncEventOutboxInsert{
            _ids.newId(), _ids.newId(), command.metadata.commandId, command.tenantId, command.locationId,
            command.metadata.sourceDeviceId, QString::fromLatin1(saleFinalizedEventType),
            saleFinalizedEventVersion, jsonText(payload), command.metadata.createdAt});
    });
    if (!error)
        return;
    // Names the sale and the command, so a return that never reached the outbox can be found and
    // matched later.
    Json payload = Json::object();
    payload["entityType"] = "sale";
    payload["entityId"] = command.retourSaleId;
    payload["commandId"] = command.metadata.commandId;
    payload["sourceDeviceId"] = command.metadata.sourceDeviceId;
    payload["failureCode"] = "sync.non_blocking_enqueue";
    payload["error"] = *error;
    _audit.append(AuditEvent{_ids.newId(), QStringLiteral("sync.sale_finalized_outbox_enqueue_failed"),
                             command.metadata.createdAt, command.metadata.actorUserId, payload});
}

// Adds up the returned units per product and books them back in one call. Several lines of the
// same product end up as one count.
void ExecuteLinkedRetourCommandExecutor::bookStockBack(const Run& run) {
    const ExecuteLinkedRetourCommand& command = run.command;
    QHash<QString, qint64> counts;
    for (const LinkedRetourLineInput& input : command.lines) {
        // Discount lines move no goods. An infinite or NaN quantity is skipped because converting
        // it to an integer below would be undefined behaviour.
        if (input.korting || input.productId.isEmpty() || !std::isfinite(input.quantity))
            continue;
        // Each line is rounded up to whole units before it is added: 1.5 becomes 2 and -0.25
        // becomes 1. Two lines of 0.5 of one product therefore book back 2 units, not 1.
        const auto units = static_cast<qint64>(std::ceil(std::abs(input.quantity)));
        if (units > 0)
            counts[input.productId] += units;
    }
    const std::optional<QString> error = runSideStep(_database.connection(), [&] {
        _collaborators.voorraadBoeking.boekTerug(command.locationId, counts, command.tenantId);
    });
    // A failed booking is only logged; unlike the cloud event and the print document it leaves no
    // audit event.
    if (error)
        vlog(QStringLiteral("[LinkedRetour] voorraad terugboeken mislukt: ") + *error);
}

// Composes the return receipt and queues it as a print document. Nothing is sent to the printer
// here; only the id is kept, for onCommitted.
void ExecuteLinkedRetourCommandExecutor::tryEnqueuePrint(const Run& run) {
    const ExecuteLinkedRetourCommand& command = run.command;
    std::optional<QString> documentId;
    const std::optional<QString> error = runSideStep(_database.connection(), [&] {
        Json payload = Json::object();
        // Without a configured receipt printer the key is missing and the document is queued all
        // the same.
        if (const auto targetId = bonPrinterTargetId(_printRouting))
            payload["targetId"] = *targetId;
        payload["documentType"] = "retour_receipt";
        payload["saleId"] = command.retourSaleId;
        payload["retourReceiptNumber"] = run.bonnummer.nummer;
        if (isKassaReeks(run.bonnummer.reeks))
            payload["retourReceiptSeries"] = kKassa();
        payload["deviceNumber"] = run.deviceNumber;
        payload["originReceiptNumber"] = command.originReceiptNumber;
        if (isKassaReeks(command.originReceiptSeries))
            payload["originReceiptSeries"] = kKassa();
        if (command.originDeviceNumber)
            payload["originDeviceNumber"] = *command.originDeviceNumber;
        payload["createdAt"] = saleDocumentTime(command.metadata.createdAt);
        payload["tenantId"] = command.tenantId;
        payload["locationId"] = command.locationId;
        payload["cashierUserId"] = saleTextOrNull(command.metadata.actorUserId);
        // Blank names are left out altogether, so the receipt has no empty cashier entry; the
        // device label below follows the same rule.
        if (const auto name = saleTrimmedNonBlank(command.cashierDisplayName)) {
            Json cashier = Json::object();
            cashier["displayName"] = *name;
            payload["cashier"] = cashier;
        }
        if (const auto label = saleTrimmedNonBlank(command.deviceLabel))
            payload["deviceLabel"] = *label;
        payload["paymentMethodId"] = command.paymentMethodId;
        payload["paymentProvider"] = command.paymentProvider;
        if (run.providerReference)
            payload["providerExternalReferenceJson"] = *run.providerReference;
        payload["totalCents"] = run.totals.totalCents;
        payload["currencyCode"] = command.currencyCode;
        if (command.retourReason)
            payload["retourReason"] = *command.retourReason;
        Json lines = Json::array();
        for (const LinkedRetourLineInput& input : command.lines) {
            Json line = Json::object();
            line["productId"] = input.productId;
            line["name"] = input.name;
            line["quantity"] = -std::abs(input.quantity);
            line["unitPriceCents"] = input.unitPriceCents;
            line["totalCents"] = linkedRetourNettoCents(input);
            if (input.korting)
                line["korting"] = true;
            // Marks option, discount and deposit lines as belonging to another line. Only the flag
            // is passed on, not the id of the parent.
            if (input.parentSaleLineId)
                line["onderArtikel"] = true;
            line["taxRatePercentBasisPoints"] = input.taxRatePercentBasisPoints;
            lines.push_back(line);
        }
        // Must be set before the loop further down, which adds the revenue group and line type to
        // the lines already stored in the payload.
        payload["lines"] = lines;
        // The figures a sale's receipt carries (totals, VAT per rate, payments, settlement, each line's
        // revenue group and kind), so the main register's copy counts in the location's closeout as a
        // sale's does. The receipt's own layout does not read them.
        const Json figures = linkedRetourIngestPayload(command, run.deviceNumber, run.bonnummer, run.origin,
                                                       run.providerReference, run.totals.subtotalCents,
                                                       run.totals.taxCents, run.totals.totalCents);
        // A key missing from the figures makes at() throw, which fails the print step as a whole
        // rather than queueing a document with part of its totals.
        for (const char* key : {"totals", "taxes", "taxesExcludeOutOfScope", "payments", "settlement"})
            payload[key] = figures.at(key);
        const Json& figureLines = figures.at("lines");
        // Lines are matched by position, so linkedRetourIngestPayload has to keep the order of the
        // command's lines. The double bound stops at the shorter list; any line beyond it stays
        // without these two keys.
        for (std::size_t i = 0; i < payload["lines"].size() && i < figureLines.size(); ++i) {
            payload["lines"][i]["revenueGroupId"] = figureLines[i].at("revenueGroupId");
            payload["lines"][i]["lineType"] = figureLines[i].at("lineType");
        }
        documentId =
            enqueuePrintDocument(_database, _ids,
                                 PrintDocumentRequest{QStringLiteral("retour_receipt"), command.retourSaleId,
                                                      jsonText(payload), command.metadata.createdAt});
    });
    // The id is taken over only after the savepoint has closed without error. The step can still
    // fail after documentId was filled, and that id would then name a document that was rolled
    // back.
    if (!error) {
        _printDocumentId = documentId;
        return;
    }
    // Written after the rollback of the step, so this trace of the failed print is kept along with
    // the return.
    Json payload = Json::object();
    payload["retourSaleId"] = command.retourSaleId;
    payload["commandId"] = command.metadata.commandId;
    payload["error"] = *error;
    _audit.append(AuditEvent{_ids.newId(), QStringLiteral("retour_receipt.print_enqueue_failed"),
                             command.metadata.createdAt, command.metadata.actorUserId, payload});
}

// Runs after the commit, so that whoever receives the request can find the document in the
// database. Both arguments are ignored: what gets published depends only on the id left by the
// last execute, and nothing happens without an id or a publisher.
void ExecuteLinkedRetourCommandExecutor::onCommitted(const ExecuteLinkedRetourCommand&,
                                                     const CommandResult<QString>&) {
    if (_printDocumentId && _collaborators.printRequests)
        _collaborators.printRequests->emitPrintRequested(*_printDocumentId, false);
}

} // namespace venquil
