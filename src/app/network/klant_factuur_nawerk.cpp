/*
 * Turns a stored customer, invoice or payment into work towards the other registers and the
 * portal, as coroutines behind plain callbacks. klantFactuurNawerk binds the four coroutines to
 * the dependencies; three of them are started and let go, while the mail action hands its task
 * back to the caller. Each coroutine takes its own shared pointer to the portal client at its
 * start, so the client lives until the work ends. Database and portal calls mostly go through
 * asOutcome, which turns a failure into a value to test, so that one failed step does not stop the
 * next.
 */
#include "app/network/klant_factuur_nawerk.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/customers/customer_ar_json.h"
#include "core/use_cases/customers/customer_snapshot.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/runtime/task_outcome.h"

#include <nlohmann/json.hpp>

#include <QCoroFuture>
#include <QCoroTask>

#include <memory>
#include <utility>

namespace venquil {

namespace klant_factuur_nawerk_detail {

void logNawerk(const QString& line) {
    vlog(QStringLiteral("[klant_factuur] ") + line);
}

// Blank text counts as empty: both a missing value and three spaces give false.
bool nietLeeg(const std::optional<QString>& text) {
    return text && !text->trimmed().isEmpty();
}

// Runs a task nobody waits for; the task handles its own failures.
void startNawerk(QCoro::Task<void> task) {
    // A QCoro task starts running when it is called, and dropping the Task object does not stop
    // it. The coroutine therefore goes on after this function returns and frees its own frame at
    // the end.
    [[maybe_unused]] auto running = std::move(task);
}

QCoro::Task<void> klantNawerk(PosShellDependencies* dependencies,
                              std::function<MasterdataDistributionService*()> distributionArgument,
                              CustomerEntry customerArgument) {
    // The coroutine outlives the call that started it, so everything it needs after a suspension
    // is held in its own frame.
    const CustomerEntry customer = customerArgument;
    const std::function<MasterdataDistributionService*()> distribution = distributionArgument;
    const std::shared_ptr<CustomerArCloudPush> portal = dependencies->customerArCloudPush;
    const QString deviceId = dependencies->deviceId;

    // Only the stored version goes out.
    auto reading = asOutcome(dependencies->database.run(
        [id = customer.id](AppDatabase& d) { return CustomerRepository(d).findById(id); }));
    // Two layers come back: the outcome tells whether the read worked, the optional inside it
    // whether the customer exists.
    const TaskOutcome<std::optional<CustomerEntry>> stored = co_await reading;
    if (!stored) {
        logNawerk(QStringLiteral("klant %1 niet te lezen: %2").arg(customer.id, stored.errorMessage()));
        co_return;
    }
    // The versions must be equal, not merely close. Handed v3 while the database already holds v4,
    // this run logs and stops; v4 is left to the action started for v4.
    if (!stored.value() || stored.value()->version != customer.version) {
        logNawerk(QStringLiteral("klant %1 v%2 niet opgeslagen; niet doorgegeven")
                      .arg(customer.id)
                      .arg(customer.version));
        co_return;
    }
    const CustomerEntry current = *stored.value();

    // The getter is asked at this moment, so a distribution service that came or went since the
    // actions were made is seen. An empty getter and a null answer both skip the registers, but
    // not the portal.
    MasterdataDistributionService* service = distribution ? distribution() : nullptr;
    if (service != nullptr) {
        auto recording = asOutcome([&] {
            return service->recordHubChange(current.id, QStringLiteral("customer"), current.locationId,
                                            customerSnapshot(current), deviceId, current.tenantId,
                                            current.version, MasterdataChangeSource::hub);
        });
        // A failure here is only logged; the portal push below still runs, as the two destinations
        // do not depend on each other.
        const TaskOutcome<void> recorded = co_await recording;
        if (!recorded)
            logNawerk(
                QStringLiteral("klant %1 niet naar de kassa's: %2").arg(current.id, recorded.errorMessage()));
    }
    if (portal) {
        auto pushing = asOutcome([&] { return portal->pushCustomer(customerArJson(current)); });
        co_await pushing;
    }
}

// Sends in a fixed order: customer, invoice, mail. Each push is awaited before the next begins, so
// the customer's push has ended before the invoice that refers to it goes out.
QCoro::Task<void> factuurNawerk(PosShellDependencies* dependencies, QString invoiceIdArgument,
                                std::optional<QString> saleIdArgument) {
    const QString invoiceId = invoiceIdArgument;
    const std::optional<QString> saleId = saleIdArgument;
    const std::shared_ptr<CustomerArCloudPush> portal = dependencies->customerArCloudPush;
    if (!portal)
        co_return;

    using Stored = std::pair<std::optional<InvoiceEntry>, std::optional<CustomerEntry>>;
    // Both rows are read in one job, which spares a second trip to the database worker. The
    // customer is looked up only when the invoice exists, because its id comes from that invoice.
    auto reading = asOutcome(dependencies->database.run([invoiceId](AppDatabase& d) {
        Stored stored{InvoiceRepository(d).findById(invoiceId), std::nullopt};
        if (stored.first)
            stored.second = CustomerRepository(d).findById(stored.first->customerId);
        return stored;
    }));
    const TaskOutcome<Stored> stored = co_await reading;
    if (!stored) {
        logNawerk(QStringLiteral("factuur %1 niet te lezen: %2").arg(invoiceId, stored.errorMessage()));
        co_return;
    }
    // An invoice that is not stored ends the work without a log line; only a failed read is logged
    // above.
    if (!stored->first)
        co_return;
    const InvoiceEntry invoice = *stored->first;
    const std::optional<CustomerEntry> customer = stored->second;

    // A missing customer row skips this push and the mail, yet the invoice itself is still pushed.
    if (customer) {
        auto pushing = asOutcome([&] { return portal->pushCustomer(customerArJson(*customer)); });
        co_await pushing;
    }
    {
        auto pushing = asOutcome([&] { return portal->pushInvoice(invoiceArJson(invoice, saleId)); });
        co_await pushing;
    }
    // One filled address is enough. With an invoice address of only spaces and a filled general
    // address the mail is still requested.
    if (customer && (nietLeeg(customer->invoiceEmail) || nietLeeg(customer->email))) {
        auto mailing = asOutcome([&] { return portal->sendInvoiceEmail(invoiceId); });
        const TaskOutcome<bool> mailed = co_await mailing;
        // A failed call and an answer of false end in the same log line. The order of the test
        // matters: the value exists only when the outcome succeeded.
        if (!mailed || !mailed.value())
            logNawerk(QStringLiteral("factuur %1 niet gemaild").arg(invoiceId));
    }
}

QCoro::Task<void> ontvangstenNawerk(PosShellDependencies* dependencies) {
    const std::shared_ptr<CustomerArCloudPush> portal = dependencies->customerArCloudPush;
    if (!portal)
        co_return;
    // The tenant id and the clock go along because the batch picks its own payments from the
    // database; this coroutine only reports the error of the whole batch.
    auto pushing = pushUnsyncedInvoicePayments(dependencies->database, *portal, dependencies->tenantId,
                                               SystemClock::instance());
    const InvoicePaymentsPushOutcome pushed = co_await pushing;
    if (pushed.error)
        logNawerk(QStringLiteral("ontvangsten niet naar het portaal: %1").arg(*pushed.error));
}

// Takes the portal client as an argument instead of the dependencies, so the client is chosen when
// the action is called and stays alive until the answer is in.
QCoro::Task<bool> mailNawerk(std::shared_ptr<CustomerArCloudPush> portalArgument, QString invoiceIdArgument,
                             bool herinnering) {
    const std::shared_ptr<CustomerArCloudPush> portal = portalArgument;
    const QString invoiceId = invoiceIdArgument;
    if (!portal)
        co_return false;
    auto mailing = asOutcome([&] {
        return herinnering ? portal->sendInvoiceReminder(invoiceId) : portal->sendInvoiceEmail(invoiceId);
    });
    const TaskOutcome<bool> mailed = co_await mailing;
    co_return mailed&& mailed.value();
}

} // namespace klant_factuur_nawerk_detail

using namespace klant_factuur_nawerk_detail;

// The actions capture a plain pointer to the dependencies and read the portal client from it at
// each call, so a client set later is used without making the actions again.
KlantFactuurOpHoofdkassa::Nawerk
klantFactuurNawerk(PosShellDependencies& dependencies,
                   std::function<MasterdataDistributionService*()> distribution) {
    PosShellDependencies* deps = &dependencies;
    KlantFactuurOpHoofdkassa::Nawerk nawerk;
    nawerk.klant = [deps, distribution](CustomerEntry customer) {
        startNawerk(klantNawerk(deps, distribution, std::move(customer)));
    };
    nawerk.factuur = [deps](QString invoiceId, std::optional<QString> saleId) {
        startNawerk(factuurNawerk(deps, std::move(invoiceId), std::move(saleId)));
    };
    nawerk.ontvangsten = [deps] { startNawerk(ontvangstenNawerk(deps)); };
    nawerk.mail = [deps](QString invoiceId, bool herinnering) {
        return mailNawerk(deps->customerArCloudPush, std::move(invoiceId), herinnering);
    };
    return nawerk;
}

// Declared with the service in core; its coroutine needs the event loop's support, which lives here.
QCoro::Task<bool> KlantFactuurOpHoofdkassa::mail(QString invoiceIdArgument, bool herinnering) {
    // The id and the action are copied before the first co_await. After it no member is needed
    // except the lifetime that guards the awaits.
    const QString invoiceId = invoiceIdArgument;
    const std::function<QCoro::Task<bool>(QString, bool)> action = _nawerk.mail;
    auto checking = asOutcome(_database.run(
        [invoiceId](AppDatabase& d) { return InvoiceRepository(d).findById(invoiceId).has_value(); }));
    const TaskOutcome<bool> known = co_await guard(_lifetime, checking);
    if (!known) {
        logNawerk(QStringLiteral("factuur %1 niet te lezen: %2").arg(invoiceId, known.errorMessage()));
        co_return false;
    }
    // An unknown invoice or an unset action answers false without reaching the portal.
    if (!known.value() || !action)
        co_return false;
    auto mailing = asOutcome([&] { return action(invoiceId, herinnering); });
    const TaskOutcome<bool> mailed = co_await guard(_lifetime, mailing);
    co_return mailed&& mailed.value();
}

} // namespace venquil
