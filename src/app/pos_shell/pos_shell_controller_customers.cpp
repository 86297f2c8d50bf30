// A customer on the order: a registered customer linked by id (for account sales and open invoices) or a
// free name typed by the operator.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/orders/order_customer_link_command.h"

namespace venquil {

namespace pos_shell_controller_customers_detail {

// The texts are UTF-8 bytes, so the methods below turn them into strings with QString::fromUtf8.
// The linked text ends in a space because the display name is appended straight after it.
constexpr const char* kKlantNietGevonden = "Klant niet gevonden.";
constexpr const char* kKlantGekoppeld = "Klant gekoppeld: ";
constexpr const char* kKlantOntkoppeld = "Klant ontkoppeld.";
constexpr int kSelectableCustomerLimit = 500;

} // namespace pos_shell_controller_customers_detail

// Adds up total minus paid over the customer's open invoices. Two invoices of 10000 and 4000
// cents, with 2500 already paid on the first, give 7500 + 4000 = 11500 cents and a count of 2.
PosOpenInvoiceSummary posOpenInvoiceSummary(AppDatabase& database, const QString& customerId,
                                            const QString& tenantId) {
    PosOpenInvoiceSummary summary;
    try {
        for (const InvoiceEntry& invoice :
             InvoiceRepository(database).listOpenByCustomer(customerId, tenantId)) {
            summary.balanceCents += invoice.totalCents - invoice.paidCents;
            ++summary.count;
        }
    } catch (const std::exception& error) {
        // The summary never fails a sale: unknown counts as nothing open.
        vlog(QStringLiteral("[PosShellController] openstaande facturen niet leesbaar: ") +
             QString::fromUtf8(error.what()));
        // A fresh value instead of `summary`, so an error halfway through the loop leaves no
        // partial balance.
        return {};
    }
    return summary;
}

// Settles the order first, then reads the customer, then stores the link. A missing order or
// customer ends the method with a message before anything is written to the order's customer.
QCoro::Task<void> PosShellController::assignCustomerToActiveOrder(QString customerIdArgument) {
    using namespace pos_shell_controller_customers_detail;
    const QString customerId = customerIdArgument;
    auto running = _withBusy([this, customerId]() -> QCoro::Task<void> {
        std::optional<QString> orderId;
        // A table order is taken as it stands. Other order types go through the ensure step, which
        // can also come back without an id.
        if (_state.activeOrderType() == QStringLiteral("table")) {
            orderId = _state.activeOrderId();
        } else {
            auto ensuring = _ensureActiveDirectSaleOrderForMutation();
            orderId = co_await guard(this, ensuring);
        }
        if (!orderId) {
            _setFeedback(QString::fromUtf8(PosLineEditTexts::kMeldGebruikerAan), true);
            co_return;
        }
        auto reading = _deps.database.run(
            [customerId](AppDatabase& d) { return CustomerRepository(d).findById(customerId); });
        const std::optional<CustomerEntry> customer = co_await guard(this, reading);
        if (!customer) {
            _setFeedback(QString::fromUtf8(kKlantNietGevonden), true);
            co_return;
        }
        // Kept apart from the command because the name is needed twice: stored on the order next
        // to the id, and shown in the closing message after the command has been moved away.
        const QString displayName = customer->displayName();
        AssignCustomerToOrderCommand command{_metadata(), *orderId, customer->id, displayName};
        auto assigning = pos_shell_commands::runCommand(_deps, std::move(command), [](AppDatabase& d) {
            return AssignCustomerToOrderCommandExecutor(d);
        });
        // A failed command throws here, so the context sync, the snapshot push and the success
        // message are all skipped.
        co_await guard(this, assigning);
        auto syncing = _syncActiveOrderContext();
        co_await guard(this, syncing);
        // Not awaited: the message appears without waiting for the push, and the push's outcome is
        // not looked at here.
        [[maybe_unused]] auto pushing = _maybePushTableSnapshot(*orderId);
        _setFeedback(QString::fromUtf8(kKlantGekoppeld) + displayName, false);
    });
    co_await running;
}

// Runs the same command as linking, but with neither id nor name. Without an active order it ends
// silently.
QCoro::Task<void> PosShellController::clearCustomerFromActiveOrder() {
    using namespace pos_shell_controller_customers_detail;
    if (!_state.activeOrderId())
        co_return;
    // Copied before the first wait, so the unlink hits the order that was active at the call, even
    // if another one becomes active meanwhile.
    const QString orderId = *_state.activeOrderId();
    auto running = _withBusy([this, orderId]() -> QCoro::Task<void> {
        // Both values are empty, so a name typed by the operator goes along with the linked id.
        AssignCustomerToOrderCommand command{_metadata(), orderId, std::nullopt, std::nullopt};
        auto assigning = pos_shell_commands::runCommand(_deps, std::move(command), [](AppDatabase& d) {
            return AssignCustomerToOrderCommandExecutor(d);
        });
        co_await guard(this, assigning);
        auto syncing = _syncActiveOrderContext();
        co_await guard(this, syncing);
        [[maybe_unused]] auto pushing = _maybePushTableSnapshot(orderId);
        _setFeedback(QString::fromUtf8(kKlantOntkoppeld), false);
    });
    co_await running;
}

QCoro::Task<std::vector<CustomerEntry>> PosShellController::loadSelectableCustomers() {
    using namespace pos_shell_controller_customers_detail;
    // Copied into locals so that the job on the database worker does not read the controller.
    const QString tenant = _deps.tenantId;
    const QString location = _deps.locationId;
    auto reading = _deps.database.run([tenant, location](AppDatabase& d) {
        return CustomerRepository(d).listActive(kSelectableCustomerLimit, tenant, location);
    });
    // After this wait only the local list is used, nothing of the controller. An error in the read
    // goes on to the caller.
    std::vector<CustomerEntry> customers = co_await reading;
    co_return customers;
}

QCoro::Task<void> PosShellController::setOrderCustomerName(QString nameArgument) {
    if (!_state.activeOrderId())
        co_return;
    const QString orderId = *_state.activeOrderId();
    // Surrounding spaces are dropped: "  Terras 4  " becomes "Terras 4", and a name of only spaces
    // becomes empty, which clears the name below.
    const QString trimmed = nameArgument.trimmed();
    auto running = _withBusy([this, orderId, trimmed]() -> QCoro::Task<void> {
        // The command carries id and name together, so the order is read first to pass its current
        // customer id along unchanged.
        auto reading = _deps.database.run(
            [orderId](AppDatabase& d) { return OrderFoundationRepository(d).findById(orderId); });
        const std::optional<OrderFoundationEntry> order = co_await guard(this, reading);
        if (!order)
            co_return;
        // Through the customer command: only an open order changes, in one transaction with its audit event;
        // the linked customer id stays.
        AssignCustomerToOrderCommand command{_metadata(), orderId, order->customerId,
                                             trimmed.isEmpty() ? std::nullopt
                                                               : std::optional<QString>(trimmed)};
        auto assigning = pos_shell_commands::runCommand(_deps, std::move(command), [](AppDatabase& d) {
            return AssignCustomerToOrderCommandExecutor(d);
        });
        co_await guard(this, assigning);
        // Another order may have become active during the waits. The name is stored on its own
        // order by then, but showing it in the state would put it on the wrong one.
        if (_state.activeOrderId() != orderId)
            co_return;
        // Clearing has its own flag in the state update; an empty name is not passed as a value.
        if (trimmed.isEmpty())
            update({.clearActiveOrderCustomerName = true});
        else
            update({.activeOrderCustomerName = trimmed});
    });
    co_await running;
}

} // namespace venquil
