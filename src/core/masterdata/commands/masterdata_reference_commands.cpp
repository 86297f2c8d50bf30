/*
 * Carries out the create, update and soft-delete commands of the reference records. Each run goes
 * from its checks to an entry built in memory, then to one repository write, and ends in a change
 * that holds the snapshot after the write and, for an existing record, the one before it. Updates
 * read the stored row first and use it three times: for the version check, as the base of the new
 * entry and as the previous snapshot. The moment comes from the command's metadata and not from a
 * clock, so the row and its changelog request carry the same time.
 */
#include "core/masterdata/commands/masterdata_reference_commands.h"

#include "core/database/app_database.h"
#include "core/domain/sales/foundation_enums.h"
#include "core/masterdata/snapshots/reference_snapshots.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace masterdata_reference_commands_detail {

// nextVersion looks up the changelog by these names together with the record's id. The
// distributing executor records under the entity type it was constructed with, so the two have to
// match; otherwise nextVersion finds no earlier entry and versions could go down.
const QString kTaxRate = QStringLiteral("tax_rate");
const QString kRevenueGroup = QStringLiteral("revenue_group");
const QString kPaymentMethod = QStringLiteral("payment_method");

CommandResult<MutationOutput> refuse(const char* code, const QString& message) {
    return CommandResult<MutationOutput>::failure(
        CommandError{QString::fromLatin1(code), message, Json::object()});
}

// Gives the refusal, or none when the input may be stored. Create and update share it, so both
// accept the same names and rates.
std::optional<CommandResult<MutationOutput>> checkTaxRate(const QString& name, qint64 rateBps) {
    // Trimmed for the test only, so a name of nothing but spaces is refused; the callers trim
    // again when they store it.
    if (name.trimmed().isEmpty())
        return refuse("masterdata.tax_rate.invalid_name", QStringLiteral("Naam is verplicht."));
    // Basis points with both ends included: 2100 is 21 percent, 0 and 10000 pass, 10001 is
    // refused.
    if (rateBps < 0 || rateBps > 10000)
        return refuse("masterdata.tax_rate.invalid_rate",
                      QStringLiteral("Percentage moet tussen 0 en 100 zijn."));
    return std::nullopt;
}

std::optional<CommandResult<MutationOutput>> checkPaymentMethodName(const QString& name) {
    if (name.trimmed().isEmpty())
        return refuse("masterdata.payment_method.invalid_name", QStringLiteral("Naam is verplicht."));
    return std::nullopt;
}

CommandResult<MutationOutput> invalidBehavior() {
    return refuse("masterdata.payment_method.invalid_behavior", QStringLiteral("Ongeldig afrekengedrag."));
}

CommandResult<MutationOutput> stale(const QString& type, const QString& id, qint64 version, qint64 stored) {
    return CommandResult<MutationOutput>::failure(
        masterdata_mutation::staleVersion(type, id, version, stored));
}

// Works for an entry type with an id, version, tenantId and optional locationId. The caller makes
// the snapshots, because each entry type has its own snapshot function. `entry` must be the entry
// as written, since its version is the one the changelog request gets.
template <typename Entry>
CommandResult<MutationOutput> changed(const Entry& entry, Json snapshot, std::optional<Json> previous) {
    MasterdataChangeRecord change;
    change.entityId = entry.id;
    change.version = entry.version;
    change.payload = std::move(snapshot);
    // Null stands for no earlier state, and recordRequest then leaves `previous` out; it does the
    // same with the empty location below.
    change.previous = previous ? std::move(*previous) : Json();
    change.tenantId = entry.tenantId;
    change.locationId = entry.locationId.value_or(QString());
    return CommandResult<MutationOutput>::success(MutationOutput{std::move(change)});
}

} // namespace masterdata_reference_commands_detail

namespace refcmd = masterdata_reference_commands_detail;

// ---- tax rates ----

CommandResult<MutationOutput>
CreateTaxRateCommandExecutor::executeMutation(const CreateTaxRateCommand& command) {
    if (auto refused = refcmd::checkTaxRate(command.name, command.rateBps))
        return *refused;
    TaxRateEntry rate;
    rate.id = command.id;
    rate.tenantId = command.tenantId;
    rate.locationId = command.locationId;
    rate.name = command.name.trimmed();
    rate.rateBps = command.rateBps;
    rate.priceIncludesTax = command.priceIncludesTax;
    rate.isActive = command.isActive;
    // A create can land on an id the changelog already knows: with 4 as the newest version there,
    // a command with version 1 is stored as 5.
    rate.version = masterdata_mutation::nextVersion(_database, refcmd::kTaxRate, command.id, command.version);
    // One moment for both times, and the same one recordRequest puts in changedAt.
    rate.createdAt = rate.updatedAt = command.metadata.createdAt.toUTC();
    rate.deletedAt = command.deletedAt;
    rate.source = MasterdataSource::local;
    _rates.create(rate);
    return refcmd::changed(rate, taxRateSnapshot(rate), std::nullopt);
}

CommandResult<MutationOutput>
UpdateTaxRateCommandExecutor::executeMutation(const UpdateTaxRateCommand& command) {
    if (auto refused = refcmd::checkTaxRate(command.name, command.rateBps))
        return *refused;
    const std::optional<TaxRateEntry> stored = _rates.findById(command.id);
    if (!stored)
        return refcmd::refuse(masterdata_mutation::kNotFoundCode, QStringLiteral("Tax rate not found."));
    // Compares the version as the caller sent it, before nextVersion raises it. With 3 both stored
    // and in the changelog, a command with 3 is stale; raised first it would become 4, pass, and
    // overwrite the other change.
    if (command.version <= stored->version)
        return refcmd::stale(refcmd::kTaxRate, command.id, command.version, stored->version);
    TaxRateEntryChanges changes;
    changes.name = command.name.trimmed();
    changes.rateBps = command.rateBps;
    changes.priceIncludesTax = command.priceIncludesTax;
    changes.isActive = command.isActive;
    // The stored row is not the only lower bound: with 3 stored, 4 requested and 9 in the
    // changelog, the row gets 10.
    changes.version =
        masterdata_mutation::nextVersion(_database, refcmd::kTaxRate, command.id, command.version);
    changes.deletedAt = command.deletedAt;
    changes.source = MasterdataSource::local;
    changes.updatedAt = command.metadata.createdAt.toUTC();
    // copyWith gives a new entry and leaves `stored` as it was, which the previous snapshot below
    // relies on.
    const TaxRateEntry updated = stored->copyWith(changes);
    _rates.update(updated);
    return refcmd::changed(updated, taxRateSnapshot(updated), taxRateSnapshot(*stored));
}

// ---- revenue groups ----

CommandResult<MutationOutput>
CreateRevenueGroupCommandExecutor::executeMutation(const CreateRevenueGroupCommand& command) {
    MasterdataEntry group;
    group.id = command.id;
    group.tenantId = command.tenantId;
    group.locationId = command.locationId;
    group.name = command.name;
    group.isActive = command.isActive;
    group.version =
        masterdata_mutation::nextVersion(_database, refcmd::kRevenueGroup, command.id, command.version);
    group.createdAt = group.updatedAt = command.metadata.createdAt.toUTC();
    group.deletedAt = command.deletedAt;
    group.source = MasterdataSource::local;
    group.tabColorArgb = command.tabColorArgb;
    _groups.create(group);
    return refcmd::changed(group, revenueGroupSnapshot(group), std::nullopt);
}

CommandResult<MutationOutput>
UpdateRevenueGroupCommandExecutor::executeMutation(const UpdateRevenueGroupCommand& command) {
    const std::optional<MasterdataEntry> stored = _groups.findById(command.id);
    if (!stored)
        return refcmd::refuse(masterdata_mutation::kNotFoundCode, QStringLiteral("Revenue group not found."));
    // An equal version counts as outdated. When two callers both edit version 5 and send 6, the
    // first is stored as 6 and the second is refused here.
    if (command.version <= stored->version)
        return refcmd::stale(refcmd::kRevenueGroup, command.id, command.version, stored->version);
    MasterdataEntryChanges changes;
    changes.name = command.name;
    changes.isActive = command.isActive;
    changes.version =
        masterdata_mutation::nextVersion(_database, refcmd::kRevenueGroup, command.id, command.version);
    changes.deletedAt = command.deletedAt;
    changes.source = MasterdataSource::local;
    changes.updatedAt = command.metadata.createdAt.toUTC();
    // An empty optional cannot tell keeping the colour from removing it, so the clear flag goes
    // along; copyWith settles how the two combine.
    changes.tabColorArgb = command.tabColorArgb;
    changes.clearTabColorArgb = command.clearTabColorArgb;
    const MasterdataEntry updated = stored->copyWith(changes);
    _groups.update(updated);
    return refcmd::changed(updated, revenueGroupSnapshot(updated), revenueGroupSnapshot(*stored));
}

// ---- payment methods ----

CommandResult<MutationOutput>
CreatePaymentMethodCommandExecutor::executeMutation(const CreatePaymentMethodCommand& command) {
    if (auto refused = refcmd::checkPaymentMethodName(command.name))
        return *refused;
    if (!isValidPaymentMethodBehavior(command.behavior))
        return refcmd::invalidBehavior();
    PaymentMethodEntry method;
    method.id = command.id;
    method.tenantId = command.tenantId;
    method.locationId = command.locationId;
    method.name = command.name.trimmed();
    method.behavior = command.behavior;
    method.changeDrawerPaymentMethodId = command.changeDrawerPaymentMethodId;
    method.receiptDrawerPaymentMethodId = command.receiptDrawerPaymentMethodId;
    method.drawerLabel = command.drawerLabel;
    // Fixed here whatever the command says, because these executors refuse to delete a built-in
    // method or to change its behavior.
    method.isBuiltIn = false;
    method.isActive = command.isActive;
    method.allowNegative = command.allowNegative;
    method.isQuickCheckout = command.isQuickCheckout;
    method.opensCashDrawer = command.opensCashDrawer;
    method.roundsToFiveCents = command.roundsToFiveCents;
    method.version =
        masterdata_mutation::nextVersion(_database, refcmd::kPaymentMethod, command.id, command.version);
    method.createdAt = method.updatedAt = command.metadata.createdAt.toUTC();
    method.deletedAt = command.deletedAt;
    method.source = MasterdataSource::local;
    _methods.create(method);
    return refcmd::changed(method, paymentMethodSnapshot(method), std::nullopt);
}

CommandResult<MutationOutput>
UpdatePaymentMethodCommandExecutor::executeMutation(const UpdatePaymentMethodCommand& command) {
    if (auto refused = refcmd::checkPaymentMethodName(command.name))
        return *refused;
    const std::optional<PaymentMethodEntry> stored = _methods.findById(command.id);
    if (!stored)
        return refcmd::refuse(masterdata_mutation::kNotFoundCode,
                              QStringLiteral("Payment method not found."));
    // None means the stored behavior, which then goes through the same validity check, so an
    // update that leaves it out still fails when the stored value is not valid.
    const QString behavior = command.behavior.value_or(stored->behavior);
    if (!isValidPaymentMethodBehavior(behavior))
        return refcmd::invalidBehavior();
    // Sending the behavior a built-in method already has is accepted, so a caller may return all
    // fields unchanged; a different value is refused.
    if (stored->isBuiltIn && command.behavior && *command.behavior != stored->behavior)
        return refcmd::refuse("masterdata.payment_method.builtin_behavior_locked",
                              QStringLiteral("Het afrekengedrag van een standaard betaalwijze ligt vast."));
    // The last of the checks, so a locked behavior is reported even when the version is outdated
    // as well.
    if (command.version <= stored->version)
        return refcmd::stale(refcmd::kPaymentMethod, command.id, command.version, stored->version);
    PaymentMethodEntryChanges changes;
    changes.name = command.name.trimmed();
    changes.behavior = behavior;
    changes.changeDrawerPaymentMethodId = command.changeDrawerPaymentMethodId;
    changes.clearChangeDrawerPaymentMethodId = command.clearChangeDrawerPaymentMethodId;
    changes.receiptDrawerPaymentMethodId = command.receiptDrawerPaymentMethodId;
    changes.clearReceiptDrawerPaymentMethodId = command.clearReceiptDrawerPaymentMethodId;
    changes.drawerLabel = command.drawerLabel;
    changes.clearDrawerLabel = command.clearDrawerLabel;
    changes.isActive = command.isActive;
    changes.allowNegative = command.allowNegative;
    changes.isQuickCheckout = command.isQuickCheckout;
    changes.opensCashDrawer = command.opensCashDrawer;
    changes.roundsToFiveCents = command.roundsToFiveCents;
    changes.version =
        masterdata_mutation::nextVersion(_database, refcmd::kPaymentMethod, command.id, command.version);
    changes.deletedAt = command.deletedAt;
    changes.source = MasterdataSource::local;
    changes.updatedAt = command.metadata.createdAt.toUTC();
    const PaymentMethodEntry updated = stored->copyWith(changes);
    _methods.update(updated);
    return refcmd::changed(updated, paymentMethodSnapshot(updated), paymentMethodSnapshot(*stored));
}

CommandResult<MutationOutput>
SoftDeletePaymentMethodCommandExecutor::executeMutation(const SoftDeletePaymentMethodCommand& command) {
    const std::optional<PaymentMethodEntry> stored = _methods.findById(command.id);
    if (!stored)
        return refcmd::refuse(masterdata_mutation::kNotFoundCode,
                              QStringLiteral("Payment method not found."));
    // Comes before the version check, since no version makes this deletion possible.
    if (stored->isBuiltIn)
        return refcmd::refuse(
            "masterdata.payment_method.builtin_undeletable",
            QStringLiteral("Een standaard betaalwijze kan niet worden verwijderd; deactiveer "
                           "deze in plaats daarvan."));
    if (command.version <= stored->version)
        return refcmd::stale(refcmd::kPaymentMethod, command.id, command.version, stored->version);
    // One moment serves as deletion time and update time, and equals the changedAt of the
    // changelog request.
    const QDateTime now = command.metadata.createdAt.toUTC();
    PaymentMethodEntryChanges changes;
    // The row is kept and marked: it becomes inactive and gets a deletion moment, while the name,
    // behavior and other settings are carried over from the stored entry.
    changes.isActive = false;
    changes.version =
        masterdata_mutation::nextVersion(_database, refcmd::kPaymentMethod, command.id, command.version);
    changes.deletedAt = now;
    changes.updatedAt = now;
    const PaymentMethodEntry updated = stored->copyWith(changes);
    _methods.update(updated);
    // A deletion is described like an update, with the full snapshots after and before it.
    return refcmd::changed(updated, paymentMethodSnapshot(updated), paymentMethodSnapshot(*stored));
}

} // namespace venquil
