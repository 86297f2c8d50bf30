// Gift cards and invoices of a finalized sale, the gift-card line and lookup of the sales screen, and the
// drawer button. A card sold on an extra register is issued by its main register (through the sync
// outbox); an account sale's invoice is reported to the main register there, or pushed to the portal.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/checkout/sale_gift_cards.h"
#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/print_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/gift_card_entry.h"
#include "core/domain/sales/sale_entries.h"
#include "core/json/qt_json.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/cash_drawer/cash_drawer_commands.h"
#include "core/use_cases/customers/customer_ar_json.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "core/use_cases/invoices/invoice_commands.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "core/use_cases/sales/orders/add_gift_card_line_command.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/gift_cards/kadobon_via_hoofdkassa.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/cash_drawer_kick_service.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace venquil {

namespace pos_shell_controller_gift_cards_detail {

// Event names for the audit trail, written when a step after the sale fails, so the sale can be
// traced to the card or invoice that needs attention.
constexpr const char* kGiftCardIssueFailed = "gift_card.issue_failed";
constexpr const char* kInvoiceCreateFailed = "invoice.create_failed";

void logGiftCards(const QString& line) {
    vlog(QStringLiteral("[PosShellController] ") + line);
}

// A text of only spaces counts as not filled, the same as no text at all.
bool isFilled(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty();
}

// Hands out fresh codes and remembers the last one, so a card whose issue failed can still be named.
class RememberingCodeSource {
public:
    // The code is generated outside the lock; the lock covers only the remembered value. With
    // several draws the latest one replaces the earlier ones.
    QString draw() {
        const QString code = GiftCardService::generateCode();
        const std::lock_guard lock(_mutex);
        _last = code;
        return code;
    }
    // Returns a copy taken under the lock, because drawing happens on the database worker while
    // the controller asks for the last code. Before the first draw this is an empty string.
    QString last() const {
        const std::lock_guard lock(_mutex);
        return _last;
    }

private:
    mutable std::mutex _mutex;
    QString _last;
};

// The values one card issue needs, read on the event loop before the database job.
struct GiftCardIssueContext {
    QString saleId;
    QString tenantId;
    QString locationId;
    QString deviceId;
    std::optional<int> validityDays;
    QString redemptionScope;
    // Chooses between writing an outbox event and storing the card locally. The tenant and
    // location above must be chosen by the same flag.
    bool viaMainRegister = false;
};

// The card that was stored locally or written to the outbox for the main register.
GiftCardEntry issueOneGiftCard(AppDatabase& database, const GiftCardIssueContext& context,
                               const SaleGiftCardToIssue& item, const QDateTime& issuedAt, const Clock& clock,
                               IdSource& ids, RememberingCodeSource& codes) {
    // On this path the card itself is not stored here: it is built in memory and only its event
    // goes into the outbox. It still comes back complete with id and code, so the caller can print
    // it at once.
    if (context.viaMainRegister) {
        const GiftCardEntry card = newSaleGiftCard(
            {ids.newId(), codes.draw(), context.tenantId, context.locationId, context.saleId,
             item.linkedProductId, item.valueCents, issuedAt, context.validityDays, context.redemptionScope});
        const bool stored = SyncEventOutboxRepository(database, clock)
                                .insertPending(satelliteGiftCardOutboxEvent(
                                    card, context.tenantId, context.locationId, context.deviceId));
        // Without a new event the main register would not hear of this card. Throwing makes the
        // caller treat it as a failed issue, so no card is printed for it.
        if (!stored)
            throw std::runtime_error("the outbox already holds an event for gift card " +
                                     card.id.toStdString());
        return card;
    }
    // The service lives only within this call, so its code source may hold `codes` by reference.
    // Drawing through `codes` lets the caller name the code even when createGiftCard throws.
    GiftCardService service(database, clock, ids, [&codes] { return codes.draw(); });
    return service.createGiftCard(item.linkedProductId, context.locationId, issuedAt, context.redemptionScope,
                                  context.saleId, context.tenantId, context.validityDays, item.valueCents);
}

// Runs the lookup through the main register's client, kept alive for the call.
QCoro::Task<GiftCardValidationResult> lookUpAtMainRegister(std::shared_ptr<VenquilHubHttpClient> client,
                                                           QString code, QString locationId,
                                                           QString tenantId) {
    // The hub object gets a raw pointer from the lambda, while the lambda's own copy of the shared
    // pointer keeps the client alive across the wait. With no client the lambda hands out null.
    KadobonViaHoofdkassa hub([client] { return client.get(); }, locationId, tenantId);
    auto asking = hub.zoekOp(code);
    GiftCardValidationResult result = co_await asking;
    co_return result;
}

// Asks the portal to mail the invoice; nobody waits for it.
QCoro::Task<void> mailInvoiceViaPortal(std::shared_ptr<CustomerArCloudPush> portal, QString invoiceId) {
    // The caller does not wait, so this coroutine owns what it uses: the portal and the invoice id
    // are by-value parameters that stay in its frame until the mail call is done. Errors are
    // caught as an outcome, since nobody is there to receive them.
    auto mailing = asOutcome([&] { return portal->sendInvoiceEmail(invoiceId); });
    const TaskOutcome<bool> mailed = co_await mailing;
    // A call that failed and a call that answered false are logged alike. The outcome is tested
    // first because only a successful one has a value to read.
    if (!mailed || !mailed.value())
        logGiftCards(QStringLiteral("factuur %1 niet gemaild").arg(invoiceId));
}

} // namespace pos_shell_controller_gift_cards_detail

// ---- gift cards of a sale ----

QCoro::Task<void> PosShellController::_issueGiftCardsForFinalizedSale(QString saleIdArgument) {
    namespace detail = pos_shell_controller_gift_cards_detail;
    // Cards are handled one by one: issue, then print. A failure is logged, audited and collected
    // while the loop goes on to the next card, so one bad card does not hold back the others. The
    // database and print steps are wrapped as outcomes, so their errors are handled here instead
    // of reaching the caller.
    const QString saleId = saleIdArgument;
    auto reading = asOutcome(
        _deps.database.run([saleId](AppDatabase& d) { return SalesRepository(d).listSaleLines(saleId); }));
    const TaskOutcome<std::vector<SaleLineEntry>> lines = co_await guard(this, reading);
    // Without the sale lines it is unknown whether there are cards at all, so this is only logged
    // and the operator gets no message.
    if (!lines) {
        detail::logGiftCards(
            QStringLiteral("kadobonnen van verkoop %1 niet te lezen: %2").arg(saleId, lines.errorMessage()));
        co_return;
    }
    const std::vector<SaleGiftCardToIssue> cards = saleGiftCardsToIssue(lines.value());
    if (cards.empty())
        co_return;

    detail::GiftCardIssueContext context;
    context.saleId = saleId;
    // The reader is optional: when it is not set, the register counts as issuing its own cards.
    context.viaMainRegister = _readers.usesMainRegister && _readers.usesMainRegister();
    // Cards for the main register carry the effective tenant and location, local ones carry those
    // of this register. Mixing the two would file the card under the wrong shop.
    context.tenantId = context.viaMainRegister ? _effectiveTenantId() : _deps.tenantId;
    context.locationId = context.viaMainRegister ? _effectiveLocationId() : _deps.locationId;
    context.deviceId = _deps.deviceId;
    context.validityDays = _deps.giftCardSettings.validityDays;
    context.redemptionScope = _deps.giftCardSettings.redemptionScope.value_or(QString());
    // Read once before the loop, so each failure event of this sale names the same user, even if
    // the active user changes during the waits.
    const std::optional<QString> actor = _actorUserId();
    // One starting moment for the whole sale. Each card's issue time follows from this and its
    // position, not from how long the cards before it took.
    const QDateTime start = _clock.nowUtc();
    // The jobs get plain pointers to the clock and id source instead of the controller. Both must
    // stay alive until the last job has run.
    const Clock* clock = &_clock;
    IdSource* ids = &_ids;

    QStringList failedCodes;
    for (const SaleGiftCardToIssue& item : cards) {
        const QDateTime issuedAt = saleGiftCardIssueTime(start, item.position);
        // Shared between the database job and this coroutine, which reads it after a failure. It
        // is new for each card, so a card that fails before its code is drawn cannot be reported
        // under the previous card's code.
        auto codes = std::make_shared<detail::RememberingCodeSource>();
        auto issuing =
            asOutcome(_deps.database.run([context, item, issuedAt, clock, ids, codes](AppDatabase& d) {
                return detail::issueOneGiftCard(d, context, item, issuedAt, *clock, *ids, *codes);
            }));
        const TaskOutcome<GiftCardEntry> issued = co_await guard(this, issuing);
        QString step = QStringLiteral("issue");
        QString failure;
        if (!issued) {
            failure = issued.errorMessage();
        } else {
            // Printing starts only with a card that has been issued. If it fails, the card still
            // exists, which is why the step is recorded separately from the error text.
            auto printing = asOutcome(printGiftCard(issued.value()));
            const TaskOutcome<void> printed = co_await guard(this, printing);
            if (!printed) {
                step = QStringLiteral("print");
                failure = printed.errorMessage();
            }
        }
        if (issued && failure.isEmpty())
            continue;

        // An issued card has its own code. Otherwise the last drawn code is used, which is empty
        // if the issue failed before drawing one.
        const QString code = issued ? issued->code : codes->last();
        failedCodes.push_back(code);
        detail::logGiftCards(QStringLiteral("kadobon %1 van verkoop %2 niet gelukt (%3): %4")
                                 .arg(code, saleId, step, failure));
        Json payload = Json::object();
        payload["saleId"] = saleId;
        payload["code"] = code;
        // The id separates the two kinds of failure: null with step "issue" means no card came
        // back, an id with step "print" means the card exists but its paper is missing.
        payload["giftCardId"] = issued ? Json(issued->id) : Json(nullptr);
        payload["valueCents"] = item.valueCents;
        payload["step"] = step;
        payload["error"] = failure;
        const AuditEvent event{_newId(), QString::fromLatin1(detail::kGiftCardIssueFailed), _now().toUTC(),
                               actor, payload};
        // Runs as a job of its own after the failure, so it does not depend on the job that went
        // wrong. If the audit fails too, that is logged and the loop continues.
        auto auditing =
            asOutcome(_deps.database.run([event](AppDatabase& d) { AuditRepository(d).append(event); }));
        const TaskOutcome<void> audited = co_await guard(this, auditing);
        if (!audited)
            detail::logGiftCards(
                QStringLiteral("audit van kadobon %1 niet geschreven: %2").arg(code, audited.errorMessage()));
    }
    // One message after the loop with all failed codes, so a later card's message does not replace
    // an earlier one.
    if (!failedCodes.isEmpty())
        _setFeedback(giftCardFailureNotice(failedCodes), true);
}

// Stores a print document and then announces it. Errors are thrown to the caller; the issuing loop
// above wraps the call to turn them into a failed "print" step.
QCoro::Task<void> PosShellController::printGiftCard(GiftCardEntry cardArgument) {
    const GiftCardEntry card = cardArgument;
    const QString locationId = _deps.locationId;
    const QString tenantId = _deps.tenantId;
    // Config repository, id source and time are taken here, so the job on the worker needs nothing
    // from the controller itself.
    ReceiptConfigRepository* receiptConfig = _deps.receiptConfig.get();
    IdSource* ids = &_ids;
    const QDateTime now = _now().toUTC();
    auto storing = _deps.database.run([card, locationId, tenantId, receiptConfig, ids,
                                       now](AppDatabase& d) -> std::optional<QString> {
        const std::vector<PrintTargetEntry> targets =
            PrintTargetRepository(d).listByDocumentType(QStringLiteral("receipt"));
        // A register without a target for receipts is not an error: nothing is queued, no event
        // follows and the method ends normally.
        if (targets.empty())
            return std::nullopt;
        const ReceiptConfig config = receiptConfig->loadForDocuments(locationId, tenantId);
        // The first header line of the receipt serves as the shop name. Without header lines the
        // name stays empty; first() on an empty list is not allowed.
        const QString shopName = config.headerLines.isEmpty() ? QString() : config.headerLines.first();
        // With several receipt targets the card goes to the first one in the list. The document is
        // linked to the card by its id.
        return enqueuePrintDocument(d, *ids,
                                    {QStringLiteral("gift_card"), card.id,
                                     giftCardPrintPayload(card, shopName, targets.front().targetId), now});
    });
    const std::optional<QString> documentId = co_await guard(this, storing);
    // Announced only after the job has finished, so whoever reacts to the event can find the
    // stored document by its id.
    if (documentId)
        _deps.printEvents.emitPrintRequested(*documentId);
}

// ---- lookup and the gift-card line ----

QCoro::Task<GiftCardValidationResult> PosShellController::lookupGiftCard(QString codeArgument) {
    const QString code = codeArgument;
    // With a main register, the answer comes from there and the local cards are not consulted, not
    // even when that register cannot be reached.
    if (_readers.usesMainRegister && _readers.usesMainRegister()) {
        auto asking = _zoekKadobonOpBijHoofdkassa(code);
        GiftCardValidationResult result = co_await asking;
        co_return result;
    }
    GiftCardService* service = _deps.giftCards.get();
    const QString locationId = _deps.locationId;
    const QString tenantId = _deps.tenantId;
    // The service does not use the database handed to the job, but the check still runs as a
    // database job to stay on the worker. Unlike the route through the main register, an error
    // here is thrown to the caller.
    auto checking = _deps.database.run([service, code, locationId, tenantId](AppDatabase&) {
        return service->validate(code, locationId, tenantId);
    });
    GiftCardValidationResult result = co_await checking;
    co_return result;
}

QCoro::Task<GiftCardValidationResult> PosShellController::_zoekKadobonOpBijHoofdkassa(QString codeArgument) {
    const QString code = codeArgument;
    // Without a reader the client is null and the lookup still goes ahead; if it throws, that is
    // handled below like any other failed call.
    std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
    auto asking = asOutcome(pos_shell_controller_gift_cards_detail::lookUpAtMainRegister(
        std::move(client), code, _effectiveLocationId(), _effectiveTenantId()));
    const TaskOutcome<GiftCardValidationResult> answer = co_await guard(this, asking);
    if (!answer) {
        pos_shell_controller_gift_cards_detail::logGiftCards(
            QStringLiteral("kadobon opzoeken bij de hoofdkassa mislukt: ") + answer.errorMessage());
        // A failed call becomes a result with its own reason code, so the caller can tell an
        // unreachable main register from an answer about the card. The error text itself goes only
        // to the log.
        co_return GiftCardValidationResult{false, std::nullopt, QStringLiteral("gift_card.hub_unreachable")};
    }
    co_return answer.value();
}

QCoro::Task<void> PosShellController::addGiftCardToSale(qint64 valueCents, qint64 quantityArgument,
                                                        std::optional<QString> linkedProductIdArgument) {
    const qint64 value = valueCents;
    // A quantity below one is raised to one: 0 and -3 both become 1, while 3 stays 3.
    const qint64 quantity = quantityArgument < 1 ? 1 : quantityArgument;
    const std::optional<QString> linkedProductId = linkedProductIdArgument;
    auto running = _withBusy(
        [this, value, quantity, linkedProductId]() -> QCoro::Task<void> {
            // The card needs an order to stand on. Without an order id the operator gets a message
            // and no line is made.
            auto ensuring = _ensureActiveDirectSaleOrderForMutation();
            const std::optional<QString> orderId = co_await guard(this, ensuring);
            if (!orderId) {
                _setFeedback(QString::fromUtf8(PosLineEditTexts::kMeldGebruikerAan), true);
                co_return;
            }
            // Made here and not by the command, so the new line can be selected at the end without
            // searching for it.
            const QString lineId = _newId();
            // The value is per card and the quantity is passed separately, as a double; whole
            // numbers convert exactly up to 2^53. The line name is derived from the value.
            AddGiftCardLineToOrderCommand command{_metadata(),
                                                  lineId,
                                                  *orderId,
                                                  value,
                                                  static_cast<double>(quantity),
                                                  giftCardLineName(value),
                                                  linkedProductId};
            auto adding = pos_shell_commands::runCommand(_deps, std::move(command), [](AppDatabase& d) {
                return AddGiftCardLineToOrderCommandExecutor(d);
            });
            // A failed command throws here, so the lines are not refreshed and the selection stays
            // where it was.
            co_await guard(this, adding);
            auto refreshing = _refreshLinesAfterLineMutation(*orderId);
            co_await guard(this, refreshing);
            [[maybe_unused]] auto pushing = _maybePushTableSnapshot(*orderId);
            // Comes after the refresh, because only then do the loaded lines include the new one.
            selectLine(lineId);
        },
        true);
    co_await running;
}

// ---- invoice of an account sale ----

QCoro::Task<void> PosShellController::_createInvoiceForFinalizedAccountSale(QString saleIdArgument) {
    namespace detail = pos_shell_controller_gift_cards_detail;
    // Makes the invoice in three commands: draft, add the sale, issue. Each runs in its own
    // transaction, so a failure does not undo the steps before it: if issuing fails, the draft
    // with the sale remains. The first failure skips the remaining steps and leads to the log,
    // audit event and message at the end.
    const QString saleId = saleIdArgument;
    auto reading = asOutcome(
        _deps.database.run([saleId](AppDatabase& d) { return SalesRepository(d).findById(saleId); }));
    const TaskOutcome<std::optional<SaleEntry>> stored = co_await guard(this, reading);
    if (!stored) {
        detail::logGiftCards(QStringLiteral("verkoop %1 niet te lezen voor de factuur: %2")
                                 .arg(saleId, stored.errorMessage()));
        co_return;
    }
    if (!stored.value())
        co_return;
    const SaleEntry sale = *stored.value();
    // Only an account sale with a customer gets an invoice. A sale that already has an invoice id
    // is left alone, so it is not invoiced twice.
    if (sale.settlementType != QLatin1String("account") || !detail::isFilled(sale.customerId) ||
        sale.invoiceId)
        co_return;

    // Chosen before the first command because the later steps all refer to it. The number is
    // derived from the id, so the message and audit event can name the invoice even when the draft
    // failed.
    const QString invoiceId = _newId();
    const QString invoiceName = invoiceNumberFor(invoiceId);
    // The two are set together. An empty `failure` is the sign that the next step may run.
    QString failedStep;
    QString failure;
    {
        // The due date follows the sale's own due date (issue date + 14 days without one), never before the
        // issue date.
        CreateInvoiceDraftCommand draft =
            invoiceDraftForAccountSale(sale, std::nullopt, invoiceId, _metadata());
        // The local invoice is filed under this register's own tenant and location; the effective
        // ones are used only for the report to the main register.
        draft.tenantId = _deps.tenantId;
        draft.locationId = _deps.locationId;
        auto drafting = asOutcome(pos_shell_commands::runCommand(
            _deps, std::move(draft), [](AppDatabase& d) { return CreateInvoiceDraftCommandExecutor(d); }));
        const TaskOutcome<QString> drafted = co_await guard(this, drafting);
        if (!drafted) {
            failedStep = QStringLiteral("draft");
            failure = drafted.errorMessage();
        }
    }
    // Each command gets fresh metadata, since each is run with its own idempotency check.
    if (failure.isEmpty()) {
        auto adding = asOutcome(pos_shell_commands::runCommand(
            _deps, AddSaleToInvoiceCommand{_metadata(), invoiceId, saleId},
            [](AppDatabase& d) { return AddSaleToInvoiceCommandExecutor(d); }));
        const TaskOutcome<QString> added = co_await guard(this, adding);
        if (!added) {
            failedStep = QStringLiteral("add_sale");
            failure = added.errorMessage();
        }
    }
    // Issued only after the sale has been added, so that no invoice goes out without its sale.
    if (failure.isEmpty()) {
        auto issuing = asOutcome(
            pos_shell_commands::runCommand(_deps, IssueInvoiceCommand{_metadata(), invoiceId},
                                           [](AppDatabase& d) { return IssueInvoiceCommandExecutor(d); }));
        const TaskOutcome<QString> issued = co_await guard(this, issuing);
        if (!issued) {
            failedStep = QStringLiteral("issue");
            failure = issued.errorMessage();
        }
    }

    // An issued invoice takes one route: to the main register, or otherwise to the portal if there
    // is one. A failed report counts as a failed step; trouble with the portal does not, because
    // the invoice is complete here by then.
    if (failure.isEmpty() && _readers.usesMainRegister && _readers.usesMainRegister()) {
        // The main register owns the location's invoices: the issued invoice goes there through the outbox.
        const QString tenantId = _effectiveTenantId();
        const QString locationId = _effectiveLocationId();
        const QString deviceId = _deps.deviceId;
        const Clock* clock = &_clock;
        IdSource* ids = &_ids;
        auto reporting = asOutcome(_deps.database.run([invoiceId, tenantId, locationId, deviceId, clock,
                                                       ids](AppDatabase& d) {
            // Read back from the database so that the report carries the invoice as stored after
            // issuing. The customer may be missing and is then passed on as absent.
            const std::optional<InvoiceEntry> invoice = InvoiceRepository(d).findById(invoiceId);
            if (!invoice)
                return;
            const std::optional<CustomerEntry> customer = CustomerRepository(d).findById(invoice->customerId);
            KlantFactuurNaarHoofdkassa(d, tenantId, locationId, deviceId, *clock, *ids)
                .meldFactuur(*invoice, customer);
        }));
        const TaskOutcome<void> reported = co_await guard(this, reporting);
        if (!reported) {
            failedStep = QStringLiteral("report");
            failure = reported.errorMessage();
        }
    } else if (failure.isEmpty() && _deps.customerArCloudPush) {
        // A shared pointer of its own, handed on to the mail coroutine, which may still be running
        // after this method has ended.
        const std::shared_ptr<CustomerArCloudPush> portal = _deps.customerArCloudPush;
        using Stored = std::pair<std::optional<InvoiceEntry>, std::optional<CustomerEntry>>;
        auto loading = asOutcome(_deps.database.run([invoiceId](AppDatabase& d) {
            // Invoice and customer are read in one job. The customer is looked up only when the
            // invoice was found, since its id comes from there.
            Stored found{InvoiceRepository(d).findById(invoiceId), std::nullopt};
            if (found.first)
                found.second = CustomerRepository(d).findById(found.first->customerId);
            return found;
        }));
        const TaskOutcome<Stored> loaded = co_await guard(this, loading);
        // Only logged: `failure` stays empty, so no audit event is written and the operator sees
        // no message.
        if (!loaded) {
            detail::logGiftCards(QStringLiteral("factuur %1 niet te lezen voor de portal: %2")
                                     .arg(invoiceId, loaded.errorMessage()));
        } else if (loaded->first) {
            const InvoiceEntry invoice = *loaded->first;
            const std::optional<CustomerEntry> customer = loaded->second;
            if (customer) {
                // The customer goes before the invoice that refers to it. The outcome is not
                // checked, so a failed customer push does not stop the invoice push.
                auto pushing = asOutcome([&] { return portal->pushCustomer(customerArJson(*customer)); });
                co_await guard(this, pushing);
            }
            auto pushingInvoice =
                asOutcome([&] { return portal->pushInvoice(invoiceArJson(invoice, saleId)); });
            co_await guard(this, pushingInvoice);
            // Either address is enough, and an address of only spaces does not count. The mail is
            // requested after the invoice push has ended and is not awaited, so a slow portal does
            // not hold up the sale here.
            if (customer && (detail::isFilled(customer->invoiceEmail) || detail::isFilled(customer->email))) {
                [[maybe_unused]] auto mailing = detail::mailInvoiceViaPortal(portal, invoiceId);
            }
        }
    }
    if (failure.isEmpty())
        co_return;

    detail::logGiftCards(QStringLiteral("factuur %1 van verkoop %2 niet voltooid (%3): %4")
                             .arg(invoiceId, saleId, failedStep, failure));
    Json payload = Json::object();
    payload["saleId"] = saleId;
    payload["invoiceId"] = invoiceId;
    payload["invoiceNumber"] = invoiceName;
    payload["customerId"] = jsonOrNull(sale.customerId);
    // One of "draft", "add_sale", "issue" or "report", which tells how far the invoice got: with
    // "report" it has been issued locally but did not reach the outbox.
    payload["step"] = failedStep;
    payload["error"] = failure;
    const AuditEvent event{_newId(), QString::fromLatin1(detail::kInvoiceCreateFailed), _now().toUTC(),
                           _actorUserId(), payload};
    auto auditing =
        asOutcome(_deps.database.run([event](AppDatabase& d) { AuditRepository(d).append(event); }));
    const TaskOutcome<void> audited = co_await guard(this, auditing);
    // A failed audit is only logged, so the operator still gets the message below.
    if (!audited)
        detail::logGiftCards(QStringLiteral("audit van factuur %1 niet geschreven: %2")
                                 .arg(invoiceId, audited.errorMessage()));
    _setFeedback(QStringLiteral("Factuur %1 kon niet worden voltooid.").arg(invoiceName), true);
}

// ---- drawer button ----

QCoro::Task<void> PosShellController::openCashDrawer() {
    // Checked before the busy section, so a refusal records no drawer opening and sends no kick.
    if (_readers.actorHasPermission && !_readers.actorHasPermission(VenquilPermission::openCashDrawer)) {
        _setFeedback(QStringLiteral("Geen toegang: je mag de kassalade niet openen."), true);
        co_return;
    }
    auto running = _withBusy(
        [this]() -> QCoro::Task<void> {
            const QString locationId = _deps.locationId;
            RecordCashDrawerOpenedWithoutSaleCommand command{_metadata(), _deps.tenantId, locationId,
                                                             _deps.deviceId};
            PosShellDependencies* deps = &_deps;
            // The executor writes through the audit and fiscal journal services from the
            // dependencies, not through the database given to the job. If recording fails, the
            // wait below throws and the drawer stays shut.
            auto recording = pos_shell_commands::runCommand(_deps, std::move(command), [deps](AppDatabase&) {
                return RecordCashDrawerOpenedWithoutSaleCommandExecutor(*deps->audit, *deps->fiscalJournal);
            });
            co_await guard(this, recording);
            // Only once the audit event and the fiscal journal entry are stored; nobody waits for the kick.
            if (_deps.cashDrawerKick)
                _kickDrawerAndReport();
        },
        true);
    co_await running;
}

} // namespace venquil
