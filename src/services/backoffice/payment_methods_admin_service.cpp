/*
 * Turns payment method edits into master-data commands and runs them through a
 * MasterdataCommandRunner; a refused save or deletion becomes a PaymentMethodsAdminError. save()
 * creates or updates depending on whether the input has an id, and then takes the quick checkout
 * button from the other methods with separate commands. load() reads through the repository, and
 * the two static helpers work only on the list they are given.
 */
#include "services/backoffice/payment_methods_admin_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/masterdata/commands/masterdata_reference_commands.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "services/masterdata/masterdata_command_runner.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

namespace venquil {

namespace {

// An error without a message gets the fallback text, so the operator does not see an empty one.
void throwIfFailed(const CommandResult<QString>& result, const char* fallback) {
    if (result.isSuccess())
        return;
    const QString message = result.error().message;
    throw PaymentMethodsAdminError(message.isEmpty() ? QString::fromUtf8(fallback) : message);
}

// Gives the runner a factory instead of a finished executor, because the executor needs the
// database reference that is only passed in when the factory is called.
template <typename Executor> auto executorOver() {
    return [](AppDatabase& database) { return Executor(database); };
}

} // namespace

// Called once per command, so each gets its own id and time, including the follow-up commands that
// clear the quick checkout button.
CommandMetadata PaymentMethodsAdminService::metadata() {
    CommandMetadata metadata;
    metadata.commandId = QStringLiteral("cmd-payment-method-") + _parts.ids->newId();
    metadata.sourceDeviceId = _parts.deviceId;
    metadata.createdAt = _parts.clock->nowUtc();
    metadata.actorUserId = _parts.actorUserId;
    metadata.actorIsSystemOwner = _parts.actorIsSystemOwner;
    return metadata;
}

QCoro::Task<std::vector<PaymentMethodEntry>> PaymentMethodsAdminService::load() {
    auto loading =
        _parts.database->run([](AppDatabase& d) { return PaymentMethodRepository(d).listAll(true); });
    // No lifetime guard is needed here: after the await only the local list is used, no member.
    std::vector<PaymentMethodEntry> methods = co_await loading;
    co_return methods;
}

QCoro::Task<QString> PaymentMethodsAdminService::save(PaymentMethodEditInput inputArgument) {
    const PaymentMethodEditInput input = inputArgument;
    MasterdataCommandRunner runner(*_parts.database, _parts.guard, _parts.distribution);
    // Just a starting value; both branches overwrite it before the check below.
    CommandResult<QString> result = CommandResult<QString>::success(QString());
    QString savedId;
    if (!input.id) {
        CreatePaymentMethodCommand command;
        command.metadata = metadata();
        command.id = QStringLiteral("payment-method-") + _parts.ids->newId();
        command.tenantId = _parts.tenantId;
        command.locationId = _parts.locationId;
        command.name = input.name;
        command.isActive = input.isActive;
        command.behavior = input.behavior;
        command.changeDrawerPaymentMethodId = input.changeDrawerPaymentMethodId;
        command.receiptDrawerPaymentMethodId = input.receiptDrawerPaymentMethodId;
        command.drawerLabel = input.drawerLabel;
        command.allowNegative = input.allowNegative;
        command.isQuickCheckout = input.isQuickCheckout;
        command.opensCashDrawer = input.opensCashDrawer;
        command.roundsToFiveCents = input.roundsToFiveCents;
        // Taken before the command is moved into the runner, after which its id can no longer be
        // relied on.
        savedId = command.id;
        auto running = runner.runMutation(std::move(command), QStringLiteral("payment_method"),
                                          executorOver<CreatePaymentMethodCommandExecutor>());
        // The guard ends this wait when the service is destroyed; the code that follows still uses
        // _parts and load().
        result = co_await guard(_lifetime, running);
    } else {
        UpdatePaymentMethodCommand command;
        command.metadata = metadata();
        command.id = *input.id;
        command.name = input.name;
        command.isActive = input.isActive;
        // The new version is one above the one the dialog was opened with: an edit of version 4 is
        // sent as 5.
        command.version = input.version + 1;
        // A built-in method keeps its behavior: the field stays unset in the command, whatever the
        // input holds.
        if (!input.isBuiltIn)
            command.behavior = input.behavior;
        command.changeDrawerPaymentMethodId = input.changeDrawerPaymentMethodId;
        // An absent value is sent with its clear flag set, which tells "remove it" apart from "not
        // given". Without a drawer id the flag is true; with one it is false. The receipt drawer
        // and the label below work the same way.
        command.clearChangeDrawerPaymentMethodId = !input.changeDrawerPaymentMethodId;
        command.receiptDrawerPaymentMethodId = input.receiptDrawerPaymentMethodId;
        command.clearReceiptDrawerPaymentMethodId = !input.receiptDrawerPaymentMethodId;
        command.drawerLabel = input.drawerLabel;
        command.clearDrawerLabel = !input.drawerLabel;
        command.allowNegative = input.allowNegative;
        command.isQuickCheckout = input.isQuickCheckout;
        command.opensCashDrawer = input.opensCashDrawer;
        command.roundsToFiveCents = input.roundsToFiveCents;
        savedId = command.id;
        auto running = runner.runMutation(std::move(command), QStringLiteral("payment_method"),
                                          executorOver<UpdatePaymentMethodCommandExecutor>());
        result = co_await guard(_lifetime, running);
    }
    // Must come before the quick checkout step: a refused save throws here, so the other methods
    // keep their button.
    throwIfFailed(result, kSaveFailed);

    if (input.isQuickCheckout) {
        // Loaded after the save, so the versions used below are those stored at this point, not
        // those the dialog knew.
        auto listing = load();
        const std::vector<PaymentMethodEntry> methods = co_await guard(_lifetime, listing);
        for (const PaymentMethodEntry& other : methods) {
            // Skips the method just saved, which would otherwise lose its own button, and deleted
            // ones, which load() also returns. Inactive methods are not skipped.
            if (!other.isQuickCheckout || other.id == savedId || other.deletedAt)
                continue;
            UpdatePaymentMethodCommand clear;
            clear.metadata = metadata();
            clear.id = other.id;
            clear.name = other.name;
            clear.isActive = other.isActive;
            clear.version = other.version + 1;
            clear.isQuickCheckout = false;
            auto clearing = runner.runMutation(std::move(clear), QStringLiteral("payment_method"),
                                               executorOver<UpdatePaymentMethodCommandExecutor>());
            const CommandResult<QString> cleared = co_await guard(_lifetime, clearing);
            if (cleared.isFailure()) // that method keeps its button; the save itself stands
                continue;
        }
    }
    co_return savedId;
}

QCoro::Task<void> PaymentMethodsAdminService::softDelete(PaymentMethodEntry entryArgument) {
    const PaymentMethodEntry entry = entryArgument;
    MasterdataCommandRunner runner(*_parts.database, _parts.guard, _parts.distribution);
    SoftDeletePaymentMethodCommand command;
    command.metadata = metadata();
    command.id = entry.id;
    // As with an update, the deletion carries the next version: 7 becomes 8.
    command.version = entry.version + 1;
    auto running = runner.runMutation(std::move(command), QStringLiteral("payment_method"),
                                      executorOver<SoftDeletePaymentMethodCommandExecutor>());
    const CommandResult<QString> result = co_await guard(_lifetime, running);
    throwIfFailed(result, kDeleteFailed);
}

std::vector<PaymentMethodEntry>
PaymentMethodsAdminService::changeDrawerBalanceOptions(const std::vector<PaymentMethodEntry>& methods) {
    std::vector<PaymentMethodEntry> options;
    for (const PaymentMethodEntry& method : methods) {
        // Only deletion excludes a method; an inactive one stays selectable. The input order is
        // kept, which decides the default chosen below.
        if (method.deletedAt)
            continue;
        // Without a physical drawer, a label of only spaces does not count, but one like "Kas 2"
        // does.
        if (method.hasPhysicalDrawer() || (method.drawerLabel && !method.drawerLabel->trimmed().isEmpty()))
            options.push_back(method);
    }
    return options;
}

std::optional<QString>
PaymentMethodsAdminService::defaultChangeDrawerId(const std::vector<PaymentMethodEntry>& options) {
    // Cash wins wherever it stands: behaviors "card", "cash" give the second id, and two "card"
    // options give the first.
    for (const PaymentMethodEntry& option : options) {
        if (option.behavior == QLatin1String("cash"))
            return option.id;
    }
    if (!options.empty())
        return options.front().id;
    return std::nullopt;
}

} // namespace venquil
