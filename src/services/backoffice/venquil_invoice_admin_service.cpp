/*
 * Reads invoices from the local database, asks for mail and books payments, with the remote side
 * chosen by `_context.hoofdkassaRoute`. A listing first runs `spiegelVanHoofdkassa`, whose answer
 * sets `_hoofdkassaWeg`, and then reads the local store whether or not that worked. A booking runs
 * its command in one transaction and only after success hands over to `meldAanHoofdkassa` or
 * `duwNaarCloud`. The route has three states that the mirroring and the mail keep apart: not set,
 * set but giving no client, and giving one.
 */
#include "services/backoffice/venquil_invoice_admin_service.h"
#include "core/runtime/owner_guard.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/use_cases/customers/customer_ar_json.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/invoices/invoice_commands.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "core/use_cases/invoices/spiegel_facturen.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QHash>

#include <algorithm>
#include <exception>

namespace venquil {

// An overpaid invoice counts as nothing open: total 12100 and paid 10000 give 2100, while paid
// 12500 gives -400 and so 0.
qint64 FactuurRegel::openCents() const {
    return std::max<qint64>(0, factuur.totalCents - factuur.paidCents);
}

// The date comparison is strict: an invoice due exactly at `now` is not overdue yet. One open cent
// is enough to be overdue, a fully paid invoice never is.
bool FactuurRegel::isVervallen(const QDateTime& now) const {
    return isAfboekbaar(factuur.status) && openCents() >= 1 && factuur.dueDate < now;
}

// Keeps the names found so far, the fallback name for an unknown customer included, so a missing
// customer is not searched for again either. Invoices of customers a, b and a call `findCustomer`
// twice.
std::vector<FactuurRegel> factuurRegelsVoor(
    const std::vector<InvoiceEntry>& invoices,
    const std::function<std::optional<CustomerEntry>(const QString& customerId)>& findCustomer) {
    QHash<QString, QString> names;
    std::vector<FactuurRegel> rows;
    rows.reserve(invoices.size());
    for (const auto& invoice : invoices) {
        auto known = names.constFind(invoice.customerId);
        // The iterator is fetched anew for each invoice, because an insert into a `QHash` can
        // invalidate older ones; `insert` returns the one for the new entry.
        if (known == names.constEnd()) {
            const auto customer = findCustomer(invoice.customerId);
            known =
                names.insert(invoice.customerId, customer ? customer->displayName()
                                                          : VenquilInvoiceAdminService::kOnbekendeKlant());
        }
        rows.push_back(FactuurRegel{invoice, *known});
    }
    return rows;
}

bool VenquilInvoiceAdminService::mayManage() const {
    return BackofficeAccess::mayManage(BackofficeAccess::currentUser(_context));
}

QCoro::Task<std::vector<FactuurRegel>> VenquilInvoiceAdminService::listFacturen(bool alleenOpen) {
    if (!mayManage())
        co_return std::vector<FactuurRegel>{};
    auto mirroring = spiegelVanHoofdkassa(alleenOpen);
    // Set before the local read, so it speaks of this listing. Without a route the mirroring
    // answers true and the flag is false. The query below runs either way and shows the existing
    // copy when the refresh failed.
    _hoofdkassaWeg = !(co_await guard(_lifetime, mirroring));

    auto listing = _database.run(
        [alleenOpen, tenantId = _context.tenantId, locationId = _context.locationId](AppDatabase& d) {
            CustomerRepository customers(d);
            return factuurRegelsVoor(InvoiceRepository(d).listVoorLocatie(alleenOpen, locationId, tenantId),
                                     [&customers](const QString& id) { return customers.findById(id); });
        });
    co_return co_await listing;
}

// True means the local copy was refreshed or there is no main register to refresh it from. The
// other ways out answer false without throwing, so the caller can still show what is stored
// locally.
QCoro::Task<bool> VenquilInvoiceAdminService::spiegelVanHoofdkassa(bool alleenOpen) {
    if (!_context.hoofdkassaRoute)
        co_return true;
    HoofdkassaFactuurClient* client = _context.hoofdkassaRoute();
    if (!client)
        co_return false;
    auto asking = asOutcome<std::exception>([&] {
        return client->facturenOpvragen(alleenOpen, std::nullopt, HoofdkassaFactuurClient::kDefaultWachttijd);
    });
    // Not const, because the list is moved out of it into the database task below.
    TaskOutcome<std::optional<Json>> invoices = co_await guard(_lifetime, asking);
    if (!invoices) {
        vlog(QStringLiteral("[facturen] hoofdkassa gaf geen lijst: %1").arg(invoices.errorMessage()));
        co_return false;
    }
    // A call can end without an exception and still bring no list: an empty answer, or JSON of
    // another shape. Both leave the local copy alone. An empty array does pass and goes to
    // `spiegelFacturen`.
    if (!invoices.value() || !invoices.value()->is_array())
        co_return false;
    auto copying = asOutcome<std::exception>([&] {
        return _database.run([list = std::move(*invoices.value()), tenantId = _context.tenantId,
                              locationId = _context.locationId, clock = _context.clock,
                              ids = _context.ids](AppDatabase& d) {
            return spiegelFacturen(d, list, locationId, tenantId, *clock, *ids);
        });
    });
    const auto copied = co_await guard(_lifetime, copying);
    if (!copied) {
        // The local copy stays as it was; the list shows it.
        vlog(QStringLiteral("[facturen] kopie van hoofdkassa mislukt: %1").arg(copied.errorMessage()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<InvoiceEntry>> VenquilInvoiceAdminService::factuur(QString invoiceId) {
    if (!mayManage())
        co_return std::nullopt;
    auto loading =
        _database.run([invoiceId](AppDatabase& d) { return InvoiceRepository(d).findById(invoiceId); });
    co_return co_await loading;
}

QCoro::Task<std::vector<InvoiceLineEntry>> VenquilInvoiceAdminService::regels(QString invoiceId) {
    if (!mayManage())
        co_return std::vector<InvoiceLineEntry>{};
    auto loading = _database.run(
        [invoiceId](AppDatabase& d) { return InvoiceLineRepository(d).listByInvoiceId(invoiceId); });
    co_return co_await loading;
}

QCoro::Task<std::vector<InvoicePaymentEntry>> VenquilInvoiceAdminService::ontvangsten(QString invoiceId) {
    if (!mayManage())
        co_return std::vector<InvoicePaymentEntry>{};
    auto loading = _database.run(
        [invoiceId](AppDatabase& d) { return InvoicePaymentRepository(d).listByInvoice(invoiceId); });
    co_return co_await loading;
}

QCoro::Task<bool> VenquilInvoiceAdminService::mailFactuur(QString invoiceId) {
    auto mailing = mail(std::move(invoiceId), false);
    co_return co_await mailing;
}

QCoro::Task<bool> VenquilInvoiceAdminService::mailHerinnering(QString invoiceId) {
    auto mailing = mail(std::move(invoiceId), true);
    co_return co_await mailing;
}

// Shared by both mail requests; `herinnering` selects the reminder. With a route set, the main
// register is the only way: when it gives no client or the call fails, the answer is false and the
// portal is not tried, even if there is one.
QCoro::Task<bool> VenquilInvoiceAdminService::mail(QString invoiceId, bool herinnering) {
    if (!mayManage())
        co_return false;
    // An empty optional stands for no route, a null pointer inside it for a route without a
    // client. The route is called within `outcomeOf`, so an exception from it also ends as false.
    const auto routing = outcomeOf<std::exception>([this]() -> std::optional<HoofdkassaFactuurClient*> {
        if (!_context.hoofdkassaRoute)
            return std::nullopt;
        return _context.hoofdkassaRoute();
    });
    if (!routing)
        co_return false;
    if (routing.value()) {
        HoofdkassaFactuurClient* client = *routing.value();
        if (!client)
            co_return false;
        auto asking = asOutcome<std::exception>(
            [&] { return client->factuurMailen(std::move(invoiceId), herinnering); });
        const TaskOutcome<bool> mailed = co_await guard(_lifetime, asking);
        // The outcome is tested first, so `value()` is read only after a call without an
        // exception. False therefore covers a failed call as well as a mail that was not accepted.
        co_return mailed&& mailed.value();
    }
    if (!_context.portal)
        co_return false;
    auto sending = asOutcome<std::exception>([&] {
        return herinnering ? _context.portal->sendInvoiceReminder(std::move(invoiceId))
                           : _context.portal->sendInvoiceEmail(std::move(invoiceId));
    });
    const TaskOutcome<bool> sent = co_await guard(_lifetime, sending);
    co_return sent&& sent.value();
}

QCoro::Task<std::optional<QString>>
VenquilInvoiceAdminService::betaalwijzeIdVoor(FactuurBetaalwijze betaalwijze) {
    if (!mayManage())
        co_return std::nullopt;
    auto finding = _database.run([betaalwijze, locationId = _context.locationId](AppDatabase& d) {
        // The namespace is needed: inside the class the plain name would find the member function
        // of the same name.
        return venquil::betaalwijzeIdVoor(d, betaalwijze, locationId);
    });
    co_return co_await finding;
}

QCoro::Task<CommandResult<QString>> VenquilInvoiceAdminService::boekOntvangst(qint64 amountCents,
                                                                              FactuurBetaalwijze betaalwijze,
                                                                              bool kasbeheerAan,
                                                                              QString invoiceId) {
    const BackofficeUser user = BackofficeAccess::currentUser(_context);
    if (!BackofficeAccess::mayManage(user))
        co_return CommandResult<QString>::failure(BackofficeAccess::denied(kDeniedFamily()));

    auto finding = betaalwijzeIdVoor(betaalwijze);
    // Fetched first because the command carries it. An empty id is not refused here but goes into
    // the command as it is.
    const std::optional<QString> paymentMethodId = co_await guard(_lifetime, finding);

    RegisterInvoicePaymentCommand command{BackofficeAccess::metadataFor(_context, user),
                                          _context.tenantId,
                                          _context.locationId,
                                          _context.deviceId,
                                          invoiceId,
                                          amountCents,
                                          betaalwijze,
                                          paymentMethodId,
                                          kasbeheerAan};
    // Copied before the command is moved into the lambda, because `meldAanHoofdkassa` finds the
    // new payment by this id. `invoiceId` is copied into the command, not moved, for the same
    // reason: it is needed after the commit.
    const QString commandId = command.metadata.commandId;
    auto running = _database.run([command = std::move(command), translation = _fiscalTranslation,
                                  drawerIds = _drawerIds, clock = _context.clock,
                                  ids = _context.ids](AppDatabase& d) {
        RuntimeTransactionRepository transactions(d);
        CommandIdempotencyRepository idempotency(d);
        RuntimeCommandHandler bus(transactions, idempotency);
        // Journal, drawer ledger and executor work on the same `d` as the transaction, so the
        // fiscal entry, the drawer movement and the payment belong to one unit of work.
        FiscalJournalService fiscalJournal(d, translation, *ids);
        CashDrawerLedgerRepository drawer(d, drawerIds, *clock, *ids);
        RegisterInvoicePaymentCommandExecutor executor(d, fiscalJournal, drawer, *ids);
        return bus.run(command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
    });
    const CommandResult<QString> result = co_await guard(_lifetime, running);
    if (result.isFailure())
        co_return result;

    // Passed on after the commit; a failure leaves the payment unsent, never undone.
    if (_context.hoofdkassaRoute) {
        auto reporting = meldAanHoofdkassa(invoiceId, commandId);
        co_await guard(_lifetime, reporting);
    } else {
        auto pushing = duwNaarCloud();
        co_await guard(_lifetime, pushing);
    }
    co_return result;
}

// Reports the payment and marks it synced inside one transaction, so that the mark and the report
// are stored together. When no payment of the invoice carries `commandId`, nothing is reported or
// marked and no error arises.
QCoro::Task<void> VenquilInvoiceAdminService::meldAanHoofdkassa(QString invoiceId, QString commandId) {
    auto reporting = asOutcome<std::exception>(_database.run(
        [invoiceId, commandId, tenantId = _context.tenantId, locationId = _context.locationId,
         deviceId = _context.deviceId, clock = _context.clock, ids = _context.ids](AppDatabase& d) {
            d.connection().transaction([&] {
                InvoicePaymentRepository payments(d);
                for (const auto& payment : payments.listByInvoice(invoiceId)) {
                    // An invoice can have earlier payments under other command ids; these are
                    // passed over, and the loop ends at the first match.
                    if (payment.commandId != commandId)
                        continue;
                    KlantFactuurNaarHoofdkassa(d, tenantId, locationId, deviceId, *clock, *ids)
                        .meldOntvangst(payment);
                    payments.markeerGesynct(QStringList{payment.id}, clock->nowUtc());
                    break;
                }
            });
        }));
    const TaskOutcome<void> reported = co_await guard(_lifetime, reporting);
    if (!reported)
        vlog(QStringLiteral("[facturen] ontvangst niet gemeld: %1").arg(reported.errorMessage()));
}

// Takes no invoice or payment: the push is asked for the whole tenant, so it is not limited to the
// payment just booked. Its error comes back as a value and is only logged, which leaves the
// booking's result as it was.
QCoro::Task<void> VenquilInvoiceAdminService::duwNaarCloud() {
    if (!_context.portal)
        co_return;
    auto pushing =
        pushUnsyncedInvoicePayments(_database, *_context.portal, _context.tenantId, *_context.clock);
    const InvoicePaymentsPushOutcome pushed = co_await guard(_lifetime, pushing);
    if (pushed.error)
        vlog(QStringLiteral("[facturen] ontvangsten niet naar portaal: %1").arg(*pushed.error));
}

} // namespace venquil
