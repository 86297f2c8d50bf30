/*
 * Takes an invoice from draft, through the sales put on it and its number, to the payments
 * received. Each executor tests its rules and returns a failure before its first write, then
 * stores its rows and appends an audit event. None of them opens a transaction itself;
 * invoiceAccountSale asks the command bus for one per command. That function chains draft, sale
 * and issue in this order for a single sale on account. A payment also reaches the cash drawer
 * ledger, when applicable, and the fiscal journal.
 */
#include "core/use_cases/invoices/invoice_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/sale_entries.h"
#include "core/domain/validation/invoice_validator.h"
#include "core/domain/validation/settlement_validator.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"

namespace venquil {

namespace {

const QString& kDraft() {
    static const QString value = QStringLiteral("draft");
    return value;
}
const QString& kIssued() {
    static const QString value = QStringLiteral("issued");
    return value;
}
const QString& kPaid() {
    static const QString value = QStringLiteral("paid");
    return value;
}
const QString& kPartiallyPaid() {
    static const QString value = QStringLiteral("partially_paid");
    return value;
}
const QString& kCancelled() {
    static const QString value = QStringLiteral("cancelled");
    return value;
}

// Used by invoiceDraftForAccountSale when the sale's own due date does not apply.
constexpr qint64 kDefaultPaymentDays = 14;
constexpr qint64 kInvoiceSecondsPerDay = 24 * 60 * 60;

CommandResult<QString> invoiceFail(const char* code, const QString& message) {
    return CommandResult<QString>::failure(CommandError{QString::fromLatin1(code), message});
}

// Text of nothing but spaces counts as blank, just like an absent value.
bool invoiceIsBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// The audit payload of the invoice commands: the entity, the caller's keys, then the command's identity.
Json invoicePayload(const QString& invoiceId, const CommandMetadata& metadata,
                    const Json& extra = Json::object()) {
    Json payload = Json::object();
    payload["entityType"] = "invoice";
    payload["entityId"] = invoiceId;
    // Extra keys are written between the entity and the command's identity. A key named
    // "commandId" or "sourceDeviceId" among them is overwritten below, so the command's own values
    // win.
    for (const auto& [key, value] : extra.items())
        payload[key] = value;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    return payload;
}

// The event carries the command's creation time, the same moment the executors put on the rows
// they write, so audit and data can be matched on time.
void invoiceAppendAudit(AppDatabase& database, IdSource& ids, const char* type,
                        const CommandMetadata& metadata, const std::optional<QString>& actor, Json payload) {
    AuditRepository(database).append(
        AuditEvent{ids.newId(), QString::fromLatin1(type), metadata.createdAt, actor, std::move(payload)});
}

// Numbers must be unique within one tenant. The invoice's own row is excluded, so a number it
// already carries does not count as a clash with itself.
bool invoiceNumberTaken(AppDatabase& database, const QString& tenantId, const QString& invoiceId,
                        const QString& number) {
    return database.connection()
               .queryScalar<qint64>(
                   "SELECT COUNT(*) FROM invoices WHERE tenant_id = ? AND invoice_number = ? AND id <> ?",
                   tenantId, number, invoiceId)
               .value_or(0) > 0;
}

} // namespace

// Only the first 8 characters are used: an id starting "3f2a91c4-" becomes "INV-3f2a91c4".
// Different ids can share those characters, which is why issuing tests whether the number is
// taken.
QString invoiceNumberFor(const QString& idPart) {
    return QStringLiteral("INV-") + idPart.left(8);
}

// There is no default branch, so a compiler that checks enum switches can point out a newly added
// value here. Until it gets its own case, such a value ends up as "bank".
QString paidViaText(FactuurBetaalwijze betaalwijze) {
    switch (betaalwijze) {
    case FactuurBetaalwijze::contant:
        return QStringLiteral("cash");
    case FactuurBetaalwijze::pin:
        return QStringLiteral("card");
    case FactuurBetaalwijze::bank:
        break;
    }
    return QStringLiteral("bank");
}

// A reason without its own text gets the general sentence at the end, so the user sees a message
// for every refusal.
QString invoicePaymentRefusalText(const QString& reason) {
    if (reason == QLatin1String("invoice.cancelled"))
        return QStringLiteral("Deze factuur is geannuleerd.");
    if (reason == QLatin1String("invoice.already_paid"))
        return QStringLiteral("Deze factuur staat al volledig betaald.");
    if (reason == QLatin1String("validation.invalid_amount"))
        return QStringLiteral("Bedrag moet groter dan nul zijn.");
    if (reason == QLatin1String("invoice.amount_exceeds_open"))
        return QStringLiteral("Bedrag is hoger dan wat er nog openstaat.");
    return QStringLiteral("Betaling kon niet worden verwerkt.");
}

// The first match in list order wins. A method without a location fits every location, so when it
// comes earlier in the list it is chosen over one made for this location specifically. None means
// no suitable method exists, or the payment goes by bank, which has no register method.
std::optional<QString> betaalwijzeIdVoor(const std::vector<PaymentMethodEntry>& methods,
                                         FactuurBetaalwijze betaalwijze, const QString& locationId) {
    if (betaalwijze == FactuurBetaalwijze::bank)
        return std::nullopt;
    const QString behavior =
        betaalwijze == FactuurBetaalwijze::contant ? QStringLiteral("cash") : QStringLiteral("electronic");
    for (const auto& method : methods) {
        if (!method.isActive || method.deletedAt || method.behavior != behavior)
            continue;
        // Only a method bound to a different location is passed over.
        if (method.locationId && *method.locationId != locationId)
            continue;
        return method.id;
    }
    return std::nullopt;
}

// Bank is answered here already, which saves reading the payment methods from the database for a
// result that is known beforehand.
std::optional<QString> betaalwijzeIdVoor(AppDatabase& database, FactuurBetaalwijze betaalwijze,
                                         const QString& locationId) {
    if (betaalwijze == FactuurBetaalwijze::bank)
        return std::nullopt;
    return betaalwijzeIdVoor(PaymentMethodRepository(database).listAll(true), betaalwijze, locationId);
}

// The caller chooses the invoice id, so it can address the follow-up commands to this invoice
// without reading anything back. The draft carries no number; that comes with issuing.
CommandResult<QString> CreateInvoiceDraftCommandExecutor::execute(const CreateInvoiceDraftCommand& command) {
    if (auto issue = InvoiceValidator::validateCustomerId(command.customerId))
        return CommandResult<QString>::failure(*issue);
    if (auto issue = InvoiceValidator::validateDueDateRange(command.invoiceDate, command.dueDate))
        return CommandResult<QString>::failure(*issue);

    // All times come from the command and not from a clock read here, so the row and its audit
    // event agree.
    const QDateTime& now = command.metadata.createdAt;
    InvoiceEntry invoice;
    invoice.id = command.invoiceId;
    invoice.tenantId = command.tenantId;
    invoice.locationId = command.locationId;
    invoice.customerId = command.customerId;
    invoice.invoiceDate = command.invoiceDate;
    invoice.dueDate = command.dueDate;
    invoice.status = kDraft();
    invoice.currencyCode = QStringLiteral("EUR");
    invoice.version = 1;
    invoice.source = MasterdataSource::local;
    invoice.createdAt = now;
    invoice.updatedAt = now;
    InvoiceRepository(_database).create(invoice);

    invoiceAppendAudit(_database, _ids, "invoice.created", command.metadata, std::nullopt,
                       invoicePayload(command.invoiceId, command.metadata));
    return CommandResult<QString>::success(command.invoiceId);
}

// Copies the sale's lines onto the invoice, raises the invoice totals and marks the sale as
// invoiced. Drafts are accepted, but so are issued and partly paid invoices; only cancelled and
// fully paid ones are refused. The checks run from invoice to sale to the match between them, so
// the first failing one determines the message.
CommandResult<QString> AddSaleToInvoiceCommandExecutor::execute(const AddSaleToInvoiceCommand& command) {
    InvoiceRepository invoices(_database);
    SalesRepository sales(_database);
    InvoiceSalesRepository links(_database);

    const auto invoice = invoices.findById(command.invoiceId);
    if (!invoice)
        return invoiceFail("validation.related_record_not_found", QStringLiteral("Factuur niet gevonden."));
    if (invoice->status == kCancelled())
        return invoiceFail(
            "validation.invalid_state",
            QStringLiteral(
                "Deze factuur is geannuleerd; er kunnen geen verkopen meer aan toegevoegd worden."));
    // A paid invoice is settled: a sale added now would leave its new open amount unpayable.
    if (invoice->status == kPaid())
        return invoiceFail(
            "invoice.already_paid",
            QStringLiteral("Deze factuur is al volledig betaald; er kunnen geen verkopen meer aan "
                           "toegevoegd worden."));

    const auto sale = sales.findById(command.saleId);
    if (!sale)
        return invoiceFail("validation.related_record_not_found", QStringLiteral("Verkoop niet gevonden."));
    if (sale->status != QLatin1String("finalized"))
        return invoiceFail(
            "validation.invalid_state",
            QStringLiteral("Deze verkoop moet eerst afgerond zijn voordat hij gefactureerd kan worden."));
    // The stored settlement values are validated before they are compared below, so an unknown
    // value is reported as such and not as an ineligible sale.
    if (auto issue = SettlementValidator::validateSettlementType(sale->settlementType))
        return CommandResult<QString>::failure(*issue);
    if (auto issue = SettlementValidator::validatePaymentStatus(sale->paymentStatus))
        return CommandResult<QString>::failure(*issue);
    if (auto issue = SettlementValidator::validateAccountSettlementRequiresCustomer(sale->customerId,
                                                                                    sale->settlementType))
        return CommandResult<QString>::failure(*issue);
    // On account and unpaid qualifies, and so does on account with invoicePending set, whatever
    // its payment status. On account, paid and not pending does not qualify, nor does any sale
    // settled in another way.
    const bool eligible = sale->settlementType == QLatin1String("account") &&
                          (sale->paymentStatus == QLatin1String("unpaid") || sale->invoicePending);
    if (!eligible)
        return invoiceFail(
            "validation.invalid_state",
            QStringLiteral("Deze verkoop komt niet in aanmerking voor facturering (geen openstaande "
                           "verkoop op rekening)."));
    // A sale without a customer never matches. Both ids are trimmed, so stray spaces do not cause
    // a mismatch.
    if (invoiceIsBlank(sale->customerId) || sale->customerId->trimmed() != invoice->customerId.trimmed())
        return invoiceFail("invoice.customer_mismatch",
                           QStringLiteral("Deze verkoop hoort bij een andere klant dan de factuur."));
    // A sale may be on one invoice only; a second link would bill its lines and amounts twice.
    if (links.findBySaleId(sale->id))
        return invoiceFail("validation.duplicate", QStringLiteral("Sale already linked to an invoice."));

    const QDateTime& now = command.metadata.createdAt;
    links.create(InvoiceSaleEntry{_ids.newId(), invoice->tenantId, invoice->id, sale->id, now});

    InvoiceLineRepository lines(_database);
    qint64 linesTotal = 0;
    // Each invoice line is a copy with its own id. sourceSaleLineId and saleId keep the way back
    // to where it came from.
    for (const auto& saleLine : sales.listSaleLines(sale->id)) {
        InvoiceLineEntry line;
        line.id = _ids.newId();
        line.tenantId = invoice->tenantId;
        line.invoiceId = invoice->id;
        line.sourceSaleLineId = saleLine.id;
        line.saleId = sale->id;
        line.productId = saleLine.productId;
        line.name = saleLine.name;
        line.quantity = saleLine.quantity;
        line.unitPriceCents = saleLine.unitPriceCents;
        line.totalCents = saleLine.totalCents;
        line.taxRateId = saleLine.taxRateId;
        line.revenueGroupId = saleLine.revenueGroupId;
        line.createdAt = now;
        lines.create(line);
        linesTotal += saleLine.totalCents;
    }
    // The subtotal grows by the sum of the copied lines, while tax and total come from the sale
    // itself. With a subtotal of 1000, lines of 600 and 400 bring it to 2000. The amounts are
    // added to what is already there, so several sales can go on one invoice.
    invoices.updateTotals(invoice->id, invoice->subtotalCents + linesTotal,
                          invoice->taxCents + sale->taxCents, invoice->totalCents + sale->totalCents, now);

    // An unpaid sale on account carries no settled amounts.
    SaleEntry invoiced = *sale;
    // The link on the sale is also what makes invoiceAccountSale skip it from now on.
    invoiced.invoiceId = invoice->id;
    invoiced.invoicePending = false;
    invoiced.paidTotalCents = 0;
    invoiced.changeCents = 0;
    invoiced.tipCents = 0;
    invoiced.settlementDifferenceCents = 0;
    invoiced.cashbackCents = 0;
    invoiced.roundingCents = 0;
    sales.updateSaleSettlement(invoiced);

    Json extra = Json::object();
    extra["saleId"] = sale->id;
    invoiceAppendAudit(_database, _ids, "invoice.sale_added", command.metadata, std::nullopt,
                       invoicePayload(invoice->id, command.metadata, extra));
    return CommandResult<QString>::success(invoice->id);
}

// Gives a draft its number and makes it "issued". As only drafts are accepted, a second issue is
// refused and cannot replace a number already given.
CommandResult<QString> IssueInvoiceCommandExecutor::execute(const IssueInvoiceCommand& command) {
    InvoiceRepository invoices(_database);
    const auto invoice = invoices.findById(command.invoiceId);
    if (!invoice)
        return invoiceFail("validation.related_record_not_found", QStringLiteral("Factuur niet gevonden."));
    if (invoice->status != kDraft())
        return invoiceFail("validation.invalid_state",
                           QStringLiteral("Alleen een conceptfactuur kan uitgegeven worden."));

    // The number derives from the id; a number already carried by another invoice is not given twice.
    QString number = invoiceNumberFor(invoice->id);
    int draws = 0;
    while (invoiceNumberTaken(_database, invoice->tenantId, invoice->id, number)) {
        // The counter is compared before it is raised, so the number derived from the invoice id
        // is tried first, followed by at most kMaxNumberDraws fresh ones. With a limit of 3, four
        // numbers would be tested before the command fails.
        if (draws++ == kMaxNumberDraws)
            return invoiceFail("invoice.number_unavailable",
                               QStringLiteral("Er kon geen vrij factuurnummer worden gemaakt."));
        // Only the number comes from this new id; the invoice keeps its own. From here on the
        // number can no longer be traced to the invoice id.
        number = invoiceNumberFor(_ids.newId());
    }

    invoices.updateStatus(invoice->id, number, kIssued(), command.metadata.createdAt);
    invoiceAppendAudit(_database, _ids, "invoice.issued", command.metadata, std::nullopt,
                       invoicePayload(invoice->id, command.metadata));
    return CommandResult<QString>::success(invoice->id);
}

// Records the payment in the cash drawer ledger. Bank payments do not pass through the register,
// and with kasbeheerAan off nothing is booked at all.
void RegisterInvoicePaymentCommandExecutor::boekInDeKas(const RegisterInvoicePaymentCommand& command) {
    if (!command.kasbeheerAan || command.betaalwijze == FactuurBetaalwijze::bank)
        return;
    const QString type = command.betaalwijze == FactuurBetaalwijze::contant
                             ? QStringLiteral("invoice_cash_in")
                             : QStringLiteral("electronic_received_in");
    // The text built from command id and movement type, such as "c1:invoice_cash_in", is the same
    // each time for the same command and differs between types.
    _cashDrawerLedger.recordManualMovement(command.tenantId, command.locationId, command.deviceId,
                                           command.metadata.createdAt, type, command.amountCents,
                                           command.metadata.commandId + QLatin1Char(':') + type,
                                           QStringLiteral("Factuurbetaling"), command.paymentMethodId);
}

// Order matters here: first the refusal check, then the payment row, and only after that the
// invoice total, the cash ledger, the audit event and the fiscal journal. All of these carry the
// command id, which ties them to one payment.
CommandResult<QString>
RegisterInvoicePaymentCommandExecutor::execute(const RegisterInvoicePaymentCommand& command) {
    InvoiceRepository invoices(_database);
    const auto invoice = invoices.findById(command.invoiceId);
    if (!invoice)
        return invoiceFail("invoice.not_found", QStringLiteral("Factuur niet gevonden."));
    // Judged against the amounts and status just read from the store, not against what the caller
    // last saw on a screen.
    if (const auto reason =
            weigergrond(command.amountCents, invoice->paidCents, invoice->status, invoice->totalCents)) {
        return CommandResult<QString>::failure(CommandError{*reason, invoicePaymentRefusalText(*reason)});
    }

    const CommandMetadata& metadata = command.metadata;
    const QDateTime& now = metadata.createdAt;
    const QString paidVia = paidViaText(command.betaalwijze);
    InvoicePaymentEntry payment;
    payment.id = _ids.newId();
    payment.tenantId = command.tenantId;
    payment.locationId = command.locationId;
    payment.deviceId = command.deviceId;
    payment.invoiceId = invoice->id;
    payment.customerId = invoice->customerId;
    payment.amountCents = command.amountCents;
    payment.paidVia = paidVia;
    // A bank payment is stored without a payment method, even when the command happens to carry
    // one.
    if (command.betaalwijze != FactuurBetaalwijze::bank)
        payment.paymentMethodId = command.paymentMethodId;
    payment.receivedAt = now;
    payment.actorUserId = metadata.actorUserId;
    payment.commandId = metadata.commandId;
    payment.createdAt = now;
    // When create answers false, the command ends here as a success. The insert therefore has to
    // precede everything that moves money: past this point the paid total rises and the ledger and
    // journal get their entries.
    if (!InvoicePaymentRepository(_database).create(payment))
        return CommandResult<QString>::success(metadata.commandId);

    // With a total of 10000 and 6000 already paid, 4000 more reaches 10000 and gives "paid", while
    // 1500 more gives 7500 and "partially_paid".
    const qint64 paidTotal = invoice->paidCents + command.amountCents;
    invoices.updatePaymentStatus(invoice->id, paidTotal,
                                 paidTotal >= invoice->totalCents ? kPaid() : kPartiallyPaid(), now);

    boekInDeKas(command);

    // Built separately from invoicePayload, which labels its entity "invoice"; this event concerns
    // the payment and names the invoice under its own key.
    Json audit = Json::object();
    audit["entityType"] = "invoice_payment";
    audit["tenantId"] = command.tenantId;
    audit["locationId"] = command.locationId;
    audit["invoiceId"] = invoice->id;
    audit["customerId"] = invoice->customerId;
    audit["amountCents"] = command.amountCents;
    audit["paidVia"] = paidVia;
    audit["paidCentsTotaal"] = paidTotal;
    audit["commandId"] = metadata.commandId;
    invoiceAppendAudit(_database, _ids, "invoice.payment_received", metadata, metadata.actorUserId,
                       std::move(audit));

    Json fiscal = Json::object();
    fiscal["factuurId"] = invoice->id;
    // Written as an explicit null when the invoice has no number, so the key is present in each of
    // these journal entries.
    fiscal["factuurNummer"] = invoice->invoiceNumber ? Json(*invoice->invoiceNumber) : Json(nullptr);
    fiscal["klantId"] = invoice->customerId;
    fiscal["bedragCenten"] = command.amountCents;
    fiscal["betaalwijze"] = paidVia;
    // The paid total includes this payment, so the entry shows the position after it and can be
    // read without earlier entries.
    fiscal["betaaldTotaalCenten"] = paidTotal;
    fiscal["factuurTotaalCenten"] = invoice->totalCents;
    fiscal["geenOmzet"] = true;
    _fiscalJournal.appendEventEntry(metadata.actorUserId, now, command.deviceId,
                                    QStringLiteral("invoice_payment_received"), command.locationId, fiscal,
                                    metadata.commandId, command.tenantId);
    return CommandResult<QString>::success(metadata.commandId);
}

// Builds the draft command without storing anything. The invoice is dated on the sale's creation,
// not on the day this runs.
CreateInvoiceDraftCommand invoiceDraftForAccountSale(const SaleEntry& sale,
                                                     const std::optional<CustomerEntry>& customer,
                                                     const QString& invoiceId, CommandMetadata metadata) {
    const QDateTime invoiceDate = sale.createdAt.toUTC();
    // A customer without a payment term gets the default term, whatever due date the sale carries.
    const bool saleTermApplies = sale.dueDate && !(customer && !customer->defaultPaymentTermDays);
    QDateTime dueDate = saleTermApplies ? sale.dueDate->toUTC()
                                        : invoiceDate.addSecs(kDefaultPaymentDays * kInvoiceSecondsPerDay);
    // A sale may carry a due date from before its creation; raising it to the invoice date keeps
    // the range handed to the draft in order.
    if (dueDate < invoiceDate)
        dueDate = invoiceDate;
    return CreateInvoiceDraftCommand{
        std::move(metadata), invoiceId, sale.tenantId, sale.locationId, sale.customerId.value_or(QString()),
        invoiceDate,         dueDate};
}

// None means there was nothing to invoice, which is different from a failure. Otherwise the result
// is that of the last command that ran: the first one to fail, or the issue.
std::optional<CommandResult<QString>> invoiceAccountSale(AppDatabase& database, RuntimeCommandHandler& bus,
                                                         const QString& saleId, const QString& deviceId,
                                                         const std::optional<QString>& actorUserId,
                                                         bool actorIsSystemOwner, const Clock& clock,
                                                         IdSource& ids) {
    const auto sale = SalesRepository(database).findById(saleId);
    // Checking invoiceId makes a repeated call harmless: once the sale is on an invoice, no second
    // one is started. A blank customer stops here too, so the customer lookup below always has an
    // id to work with.
    if (!sale || sale->settlementType != QLatin1String("account") || invoiceIsBlank(sale->customerId) ||
        sale->invoiceId)
        return std::nullopt;
    const auto customer = CustomerRepository(database).findById(*sale->customerId);
    // Called once per command, so the three commands each get metadata of their own instead of
    // sharing one identity under the required idempotency.
    const auto fresh = [&] {
        return CommandMetadata::fresh(clock, ids, deviceId, actorUserId, actorIsSystemOwner);
    };
    // Drawn once and passed to all three commands, which is how the later ones find the draft made
    // by the first.
    const QString invoiceId = ids.newId();
    const RunOptions options{.runInTransaction = true, .requireIdempotency = true};

    CreateInvoiceDraftCommandExecutor draft(database, ids);
    auto result = bus.run(invoiceDraftForAccountSale(*sale, customer, invoiceId, fresh()), draft, options);
    // A failing step ends the chain and its result goes back unchanged. This function does not
    // itself undo the steps before it, as each command was run separately.
    if (result.isFailure())
        return result;
    AddSaleToInvoiceCommandExecutor addSale(database, ids);
    result = bus.run(AddSaleToInvoiceCommand{fresh(), invoiceId, saleId}, addSale, options);
    if (result.isFailure())
        return result;
    // Comes last, so the invoice already holds its lines and totals by the time it receives a
    // number.
    IssueInvoiceCommandExecutor issue(database, ids);
    return bus.run(IssueInvoiceCommand{fresh(), invoiceId}, issue, options);
}

} // namespace venquil
