#pragma once

// The back office's payment methods: lists them all and creates, updates and soft-deletes them as
// master-data commands (stored, recorded and passed on to the other registers). Deactivating a method
// only clears its active flag; only a deletion sets a deletion time. At most one method keeps the quick
// checkout button: the others lose it after the main command succeeded.

#include "core/commands/command_metadata.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class AppDatabase;
class MasterdataAuthorityGuard;
class RuntimeMasterdataDistributionService;

// What the dialog hands to the service.
struct PaymentMethodEditInput {
    std::optional<QString> id; // none: a new method
    QString name;
    QString behavior;
    bool isActive = true;
    std::optional<QString> changeDrawerPaymentMethodId;
    std::optional<QString> receiptDrawerPaymentMethodId;
    std::optional<QString> drawerLabel;
    bool isBuiltIn = false;
    qint64 version = 0;
    bool allowNegative = false;
    bool isQuickCheckout = false;
    bool opensCashDrawer = false;
    bool roundsToFiveCents = false;

    bool operator==(const PaymentMethodEditInput&) const = default;
};

// A refused command; the message is meant for the operator.
class PaymentMethodsAdminError : public std::runtime_error {
public:
    explicit PaymentMethodsAdminError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct PaymentMethodsAdminServiceParts {
    AppDatabase* database = nullptr;
    const MasterdataAuthorityGuard* guard = nullptr;
    RuntimeMasterdataDistributionService* distribution = nullptr;
    QString tenantId;
    QString locationId;
    QString deviceId;
    // The signed-in user the commands act for.
    std::optional<QString> actorUserId;
    bool actorIsSystemOwner = false;
    const Clock* clock = &SystemClock::instance();
    IdSource* ids = &UuidIdSource::instance();
};

class PaymentMethodsAdminService {
public:
    static constexpr const char* kSaveFailed = "Betaalwijze opslaan mislukt.";
    static constexpr const char* kDeleteFailed = "Betaalwijze verwijderen mislukt.";

    explicit PaymentMethodsAdminService(PaymentMethodsAdminServiceParts parts) : _parts(std::move(parts)) {}

    // Every method, inactive and soft-deleted ones included, by name.
    QCoro::Task<std::vector<PaymentMethodEntry>> load();
    // Creates or updates; the method's id (a new one for a new method). Throws PaymentMethodsAdminError.
    QCoro::Task<QString> save(PaymentMethodEditInput input);
    // Throws PaymentMethodsAdminError.
    QCoro::Task<void> softDelete(PaymentMethodEntry entry);

    // The undeleted methods with a drawer balance: cash, or a non-blank drawer name.
    static std::vector<PaymentMethodEntry>
    changeDrawerBalanceOptions(const std::vector<PaymentMethodEntry>& methods);
    // The first cash option, else the first option, else none.
    static std::optional<QString> defaultChangeDrawerId(const std::vector<PaymentMethodEntry>& options);

private:
    CommandMetadata metadata();

    PaymentMethodsAdminServiceParts _parts;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
