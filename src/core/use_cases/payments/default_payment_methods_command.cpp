#include "core/use_cases/payments/default_payment_methods_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/repositories/catalogue/payment_method_repository.h"

#include <array>

namespace venquil {

namespace {

struct BuiltInMethod {
    const char* id;
    const char* name;
    const char* behavior;
    const char* drawerLabel;
    const char* changeDrawerMethod;
    bool opensCashDrawer;
    bool roundsToFiveCents;
};

// Checked and created in this order.
constexpr std::array<BuiltInMethod, 2> kBuiltInMethods{{
    {"cash", "Contant", "cash", "Contant in lade", "cash", true, true},
    {"card", "Pin", "electronic", "Pin ontvangen", "cash", false, false},
}};

PaymentMethodEntry builtInEntry(const BuiltInMethod& method,
                                const EnsureDefaultPaymentMethodsCommand& command) {
    PaymentMethodEntry entry;
    entry.id = QString::fromUtf8(method.id);
    entry.tenantId = command.tenantId;
    entry.locationId = command.locationId;
    entry.name = QString::fromUtf8(method.name);
    entry.behavior = QString::fromUtf8(method.behavior);
    entry.changeDrawerPaymentMethodId = QString::fromUtf8(method.changeDrawerMethod);
    entry.drawerLabel = QString::fromUtf8(method.drawerLabel);
    entry.isBuiltIn = true;
    entry.isActive = true;
    entry.allowNegative = false;
    entry.isQuickCheckout = false;
    entry.opensCashDrawer = method.opensCashDrawer;
    entry.roundsToFiveCents = method.roundsToFiveCents;
    entry.version = 1;
    entry.createdAt = command.metadata.createdAt;
    entry.updatedAt = command.metadata.createdAt;
    entry.source = MasterdataSource::local;
    return entry;
}

} // namespace

CommandResult<int>
EnsureDefaultPaymentMethodsCommandExecutor::execute(const EnsureDefaultPaymentMethodsCommand& command) {
    PaymentMethodRepository methods(_database);
    int created = 0;
    for (const BuiltInMethod& method : kBuiltInMethods) {
        if (methods.findById(QString::fromUtf8(method.id)))
            continue;
        methods.create(builtInEntry(method, command));
        ++created;
    }
    if (created > 0) {
        Json payload = Json::object();
        payload["commandId"] = command.metadata.commandId;
        payload["sourceDeviceId"] = command.metadata.sourceDeviceId;
        payload["createdCount"] = created;
        AuditRepository(_database).append(
            AuditEvent{_ids.newId(), QStringLiteral("payment_method.defaults_ensured"),
                       command.metadata.createdAt, std::nullopt, std::move(payload)});
    }
    return CommandResult<int>::success(created);
}

} // namespace venquil
