/*
 * Pairs each command, plain data filled in by the caller, with an executor that checks it and
 * writes one row. The executors fit the MasterdataMutation concept, so
 * MasterdataDistributingExecutor can wrap them. That wrapper records the returned change, which
 * executeMutation itself does not do, so an executor called directly stores a row without a
 * changelog entry. Create commands carry the tenant and location; the updates and the deletion
 * carry neither and leave the stored ones in place.
 */
#pragma once

// The master-data commands of the reference records: tax rates, revenue groups and payment methods, with
// their mutation executors. Every executor checks first and writes nothing when it fails; an update whose
// version is not above the stored record's fails with "masterdata.stale_version", and every written
// version is raised above the newest one the changelog holds for the record.

#include "core/commands/command_metadata.h"
#include "core/domain/masterdata_source.h"
#include "core/masterdata/commands/masterdata_mutation.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

struct CreateTaxRateCommand {
    // createdAt becomes the row's creation and update time; the actor and source device go into
    // the changelog request.
    CommandMetadata metadata;
    QString id; // "tax-<uuid>"
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    // Basis points, 0 through 10000; 900 is 9 percent.
    qint64 rateBps = 0;
    bool priceIncludesTax = true;
    bool isActive = true;
    // A lower bound and not always the final value, as the executor raises it above the
    // changelog's newest.
    qint64 version = 1;
    std::optional<QDateTime> deletedAt;
    MasterdataSource source = MasterdataSource::local;
};

// Name, rate, tax inclusion and active state are plain values, so an update writes all four. A
// caller that changes just the name must copy the others from the stored record, or the defaults
// replace them: a rate of 2100 would become 0.
struct UpdateTaxRateCommand {
    CommandMetadata metadata;
    QString id;
    QString name;
    qint64 rateBps = 0;
    bool priceIncludesTax = true;
    bool isActive = true;
    qint64 version = 0;                 // the stored version plus one
    std::optional<QDateTime> deletedAt; // none keeps the stored moment
    MasterdataSource source = MasterdataSource::local;
};

struct CreateRevenueGroupCommand {
    CommandMetadata metadata;
    QString id; // "rev-group-<uuid>"
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    bool isActive = true;
    qint64 version = 1;
    std::optional<QDateTime> deletedAt;
    MasterdataSource source = MasterdataSource::local;
    std::optional<qint64> tabColorArgb;
};

// isActive is a plain value here too, so an update that leaves it at its default activates an
// inactive group.
struct UpdateRevenueGroupCommand {
    CommandMetadata metadata;
    QString id;
    QString name;
    bool isActive = true;
    // Has to be above the stored version; left at 0 it is stale against a stored version of 0 or
    // higher.
    qint64 version = 0;
    std::optional<QDateTime> deletedAt;
    MasterdataSource source = MasterdataSource::local;
    std::optional<qint64> tabColorArgb;
    // Asks for the colour to be removed, which an empty tabColorArgb alone cannot express.
    bool clearTabColorArgb = false;
};

struct CreatePaymentMethodCommand {
    CommandMetadata metadata;
    QString id; // "payment-method-<uuid>"
    QString tenantId;
    std::optional<QString> locationId;
    QString name;
    bool isActive = true;
    qint64 version = 1;
    std::optional<QDateTime> deletedAt;
    MasterdataSource source = MasterdataSource::local;
    // Must pass isValidPaymentMethodBehavior, or the create fails with
    // "masterdata.payment_method.invalid_behavior".
    QString behavior;
    std::optional<QString> changeDrawerPaymentMethodId;
    std::optional<QString> receiptDrawerPaymentMethodId;
    std::optional<QString> drawerLabel;
    bool isBuiltIn = false; // never stored as built in
    bool allowNegative = false;
    bool isQuickCheckout = false;
    bool opensCashDrawer = false;
    bool roundsToFiveCents = false;
};

// Unlike in the other updates, the active state and the checkout flags are optional, so leaving
// one out differs from sending false. The name is not: it is checked and written each time, so it
// has to be sent along even to switch one flag.
struct UpdatePaymentMethodCommand {
    CommandMetadata metadata;
    QString id;
    QString name;
    std::optional<bool> isActive;
    qint64 version = 0;
    std::optional<QDateTime> deletedAt;
    MasterdataSource source = MasterdataSource::local;
    // None keeps the stored behavior. For a built-in method a different one is refused.
    std::optional<QString> behavior;
    std::optional<QString> changeDrawerPaymentMethodId;
    bool clearChangeDrawerPaymentMethodId = false;
    std::optional<QString> receiptDrawerPaymentMethodId;
    bool clearReceiptDrawerPaymentMethodId = false;
    std::optional<QString> drawerLabel;
    bool clearDrawerLabel = false;
    std::optional<bool> allowNegative;
    std::optional<bool> isQuickCheckout;
    std::optional<bool> opensCashDrawer;
    std::optional<bool> roundsToFiveCents;
};

// Carries no deletion moment; the executor takes it from metadata.createdAt.
struct SoftDeletePaymentMethodCommand {
    CommandMetadata metadata;
    QString id;
    qint64 version = 0;
};

class CreateTaxRateCommandExecutor final : public MasterdataMutationExecutor<CreateTaxRateCommand> {
public:
    explicit CreateTaxRateCommandExecutor(AppDatabase& database) : _database(database), _rates(database) {}
    CommandResult<MutationOutput> executeMutation(const CreateTaxRateCommand& command) override;

private:
    // Held by reference for the changelog lookup in nextVersion, so the database must outlive the
    // executor.
    AppDatabase& _database;
    TaxRateRepository _rates;
};

class UpdateTaxRateCommandExecutor final : public MasterdataMutationExecutor<UpdateTaxRateCommand> {
public:
    explicit UpdateTaxRateCommandExecutor(AppDatabase& database) : _database(database), _rates(database) {}
    CommandResult<MutationOutput> executeMutation(const UpdateTaxRateCommand& command) override;

private:
    AppDatabase& _database;
    TaxRateRepository _rates;
};

class CreateRevenueGroupCommandExecutor final : public MasterdataMutationExecutor<CreateRevenueGroupCommand> {
public:
    explicit CreateRevenueGroupCommandExecutor(AppDatabase& database)
        : _database(database), _groups(database) {}
    CommandResult<MutationOutput> executeMutation(const CreateRevenueGroupCommand& command) override;

private:
    AppDatabase& _database;
    RevenueGroupRepository _groups;
};

class UpdateRevenueGroupCommandExecutor final : public MasterdataMutationExecutor<UpdateRevenueGroupCommand> {
public:
    explicit UpdateRevenueGroupCommandExecutor(AppDatabase& database)
        : _database(database), _groups(database) {}
    CommandResult<MutationOutput> executeMutation(const UpdateRevenueGroupCommand& command) override;

private:
    AppDatabase& _database;
    RevenueGroupRepository _groups;
};

class CreatePaymentMethodCommandExecutor final
    : public MasterdataMutationExecutor<CreatePaymentMethodCommand> {
public:
    explicit CreatePaymentMethodCommandExecutor(AppDatabase& database)
        : _database(database), _methods(database) {}
    CommandResult<MutationOutput> executeMutation(const CreatePaymentMethodCommand& command) override;

private:
    AppDatabase& _database;
    PaymentMethodRepository _methods;
};

// Reads the stored row before it writes, so lookup, version check and write belong in one
// transaction; a change slipping in between would escape the version check.
class UpdatePaymentMethodCommandExecutor final
    : public MasterdataMutationExecutor<UpdatePaymentMethodCommand> {
public:
    explicit UpdatePaymentMethodCommandExecutor(AppDatabase& database)
        : _database(database), _methods(database) {}
    CommandResult<MutationOutput> executeMutation(const UpdatePaymentMethodCommand& command) override;

private:
    AppDatabase& _database;
    PaymentMethodRepository _methods;
};

// Refuses built-in methods; an update with isActive false is the way to take one of those out of
// use.
class SoftDeletePaymentMethodCommandExecutor final
    : public MasterdataMutationExecutor<SoftDeletePaymentMethodCommand> {
public:
    explicit SoftDeletePaymentMethodCommandExecutor(AppDatabase& database)
        : _database(database), _methods(database) {}
    CommandResult<MutationOutput> executeMutation(const SoftDeletePaymentMethodCommand& command) override;

private:
    AppDatabase& _database;
    PaymentMethodRepository _methods;
};

} // namespace venquil
