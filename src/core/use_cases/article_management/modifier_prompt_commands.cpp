/*
 * Carries out the seven writes on condiment links, prompt groups and prompt links, and returns for
 * each either a refusal or one master-data change. An executor checks its command and, except when
 * it creates a group, the stored rows; then it writes through a repository, appends one audit
 * event and builds the change. Helpers in the detail namespace share the refusals, the group
 * rules, the version check and the read-back of a stored row. Order matters: a read-back must
 * follow the write, and a link's tenant must be fetched before the link is deleted.
 */
#include "core/use_cases/article_management/modifier_prompt_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/domain/validation/modifier_prompt_validator.h"
#include "core/domain/validation/product_role_validator.h"
#include "core/masterdata/commands/masterdata_mutation.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/masterdata/snapshots/prompt_snapshots.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/runtime/id_source.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace modifier_prompt_commands_detail {

CommandResult<MutationOutput> refuse(const char* code, const QString& message) {
    return CommandResult<MutationOutput>::failure(
        CommandError{QString::fromLatin1(code), message, Json::object()});
}

CommandResult<MutationOutput> refuse(const ValidationIssue& issue) {
    return CommandResult<MutationOutput>::failure(
        CommandError{issue.reasonCode, issue.message, Json::object()});
}

MasterdataChangeRecord change(const QString& id, qint64 version, Json snapshot, const QString& tenantId) {
    MasterdataChangeRecord record;
    record.entityId = id;
    record.version = version;
    record.payload = std::move(snapshot);
    record.tenantId = tenantId;
    return record;
}

// The closing true sets this outcome apart from the unlinking of a condiment, which builds its
// MutationOutput with false. Use it only for changes that are to be recorded.
CommandResult<MutationOutput> changed(MasterdataChangeRecord record) {
    return CommandResult<MutationOutput>::success(MutationOutput{std::move(record), {}, true});
}

// Holds the choice rules only. The group's name is left out, so a rename alone yields an event
// with the same snapshot as before.
Json groupAuditSnapshot(const ProductPromptGroupEntry& group) {
    return Json{{"promptType", group.promptType},
                {"minChoices", group.minChoices},
                {"maxChoices", group.maxChoices},
                {"isRequired", group.isRequired}};
}

// Returns the first broken rule, so the order decides which message comes back: if both the name
// and the prompt type are refused, only the name is reported. An empty result means that all four
// checks passed.
std::optional<ValidationIssue> groupRules(const ProductPromptGroupEntry& group) {
    if (auto issue =
            ModifierPromptValidator::validateRequiredName(group.name, QStringLiteral("Prompt group")))
        return issue;
    if (auto issue = ModifierPromptValidator::validatePromptType(group.promptType))
        return issue;
    if (auto issue = ModifierPromptValidator::validateChoices(group.isRequired, group.maxChoices,
                                                              group.minChoices, group.promptType))
        return issue;
    return ModifierPromptValidator::validateSource(toString(group.source));
}

// Reads the row back instead of using the command's group, so that the change carries what the
// database holds. Call it after the write; a row that is not found gives an empty object.
Json storedGroupSnapshot(AppDatabase& database, const QString& id) {
    const auto row =
        schema::productPromptGroupsTable().selectOne(database.connection(), "WHERE \"id\" = ?", id);
    return row ? promptGroupSnapshot(*row) : Json::object();
}

MasterdataChangeRecord storedLinkChange(AppDatabase& database, const QString& id, const QString& tenantId) {
    const auto row =
        schema::productPromptLinksTable().selectOne(database.connection(), "WHERE \"id\" = ?", id);
    // Without a row there are no times to derive a version from, so the change gets version 1, an
    // empty snapshot and the caller's tenant. With a row, the tenant comes from the row itself.
    if (!row)
        return change(id, 1, Json::object(), tenantId);
    return change(id, promptSnapshotVersie(row->createdAt, row->updatedAt), promptLinkSnapshot(*row),
                  row->tenantId);
}

// The refusal of a change to a stored prompt group: none when the group is stored and its version rises.
std::optional<CommandResult<MutationOutput>> refuseUnlessNewer(ProductPromptGroupRepository& groups,
                                                               const ProductPromptGroupEntry& group) {
    // Compares with the row as it stands before the write. With version 3 stored, an incoming 2 or
    // 3 is refused, while 4 passes and so does 7, since gaps are allowed. This keeps an edit based
    // on an older state from overwriting a newer one.
    const auto stored = groups.findById(group.id);
    if (!stored)
        return refuse("validation.related_record_not_found", QStringLiteral("Prompt group not found."));
    if (group.version <= stored->version)
        return refuse("validation.invalid_version", QStringLiteral("Version must increase."));
    return std::nullopt;
}

// A written prompt group: its audit event, and its change with the stored row's snapshot.
CommandResult<MutationOutput> groupWritten(AppDatabase& database, IdSource& ids,
                                           const ModifierPromptCommand& command,
                                           const ProductPromptGroupEntry& group, const Json& auditSnapshot,
                                           const QString& eventType) {
    // The audit event takes the snapshot that the command chose, while the change takes the full
    // stored row. Call this only after the repository has written, or the read-back shows the old
    // state.
    ModifierPromptAuditWriter(database, ids)
        .write(command, group.id, QStringLiteral("product_prompt_group"), auditSnapshot, group.tenantId,
               eventType);
    return changed(change(group.id, group.version, storedGroupSnapshot(database, group.id), group.tenantId));
}

} // namespace modifier_prompt_commands_detail

namespace mpc = modifier_prompt_commands_detail;

void ModifierPromptAuditWriter::write(const ModifierPromptCommand& command, const QString& entityId,
                                      const QString& entityType, const Json& snapshot,
                                      const QString& tenantId, const QString& eventType) {
    AuditEvent event;
    event.id = _ids.newId();
    event.type = eventType;
    // The event bears the moment the command was made, not the moment it is appended, and in UTC
    // so that times from different zones compare correctly.
    event.occurredAt = command.metadata.createdAt.toUTC();
    event.payload = Json{{"entityType", entityType},
                         {"entityId", entityId},
                         {"tenantId", tenantId},
                         {"commandId", command.metadata.commandId},
                         {"sourceDeviceId", command.metadata.sourceDeviceId},
                         {"snapshot", snapshot}};
    AuditRepository(_database).append(event);
}

// Checks that need only the command come before those that read the database, and the first
// failure decides the refusal: a self-link is refused as such even if the product does not exist.
CommandResult<MutationOutput>
LinkModifierProductCommandExecutor::executeMutation(const LinkModifierProductCommand& command) {
    const ProductModifierLinkEntry& link = command.link;
    const QString mode = link.priceMode;
    if (auto issue = ProductRoleValidator::validateModifierLinkPriceMode(mode))
        return mpc::refuse(*issue);
    if (link.parentProductId == link.modifierProductId)
        return mpc::refuse("validation.invalid_state",
                           QStringLiteral("Hoofd- en condimentproduct mogen niet dezelfde zijn."));
    // Only the presence of a price is tested here: an override of 0 cents passes, whereas a
    // missing one would leave the mode without an amount.
    if (mode == QLatin1String("override_price") && !link.overridePriceCents)
        return mpc::refuse("validation.invalid_state",
                           QStringLiteral("override_price vereist overridePriceCents."));
    ProductRepository products(_database);
    const auto parent = products.findById(link.parentProductId);
    if (!parent)
        return mpc::refuse("validation.related_record_not_found",
                           QStringLiteral("Hoofdartikel niet gevonden."));
    // Active and deleted are separate marks, so both are tested: a row with a deletion time is
    // refused even if it is still flagged active.
    if (!parent->isActive || parent->deletedAt)
        return mpc::refuse("validation.related_record_inactive", QStringLiteral("Hoofdartikel is inactief."));
    const auto modifier = products.findById(link.modifierProductId);
    if (!modifier)
        return mpc::refuse("validation.related_record_not_found",
                           QStringLiteral("Condimentproduct niet gevonden."));
    if (!modifier->isActive || modifier->deletedAt)
        return mpc::refuse("validation.related_record_inactive",
                           QStringLiteral("Condimentproduct is inactief."));
    if (auto issue = ProductRoleValidator::validateModifierProductRole(modifier->productRole))
        return mpc::refuse(*issue);
    ProductModifierLinkRepository links(_database);
    // Looks for the same pair under another link id. Only this parent's links are compared, so one
    // condiment may still be linked to several parents.
    for (const auto& existing : links.listByParentProduct(link.parentProductId))
        if (existing.modifierProductId == link.modifierProductId)
            return mpc::refuse("validation.duplicate_state",
                               QStringLiteral("Dit condiment is al gekoppeld aan dit artikel."));

    links.create(link);
    // An absent price or maximum is written as JSON null, so both keys are present in the snapshot
    // even when the link has neither.
    Json audit{{"parentProductId", link.parentProductId},
               {"modifierProductId", link.modifierProductId},
               {"sortOrder", link.sortOrder},
               {"priceMode", link.priceMode},
               {"overridePriceCents", link.overridePriceCents ? Json(*link.overridePriceCents) : Json()},
               {"isDefault", link.isDefault},
               {"maxQuantity", link.maxQuantity ? Json(*link.maxQuantity) : Json()}};
    ModifierPromptAuditWriter(_database, _ids)
        .write(command, link.id, QStringLiteral("product_modifier_link"), audit, link.tenantId,
               QStringLiteral("product_modifier_link.created"));
    const auto row =
        schema::productModifierLinksTable().selectOne(_database.connection(), "WHERE \"id\" = ?", link.id);
    // The version comes from nextVersion under the register name "modifier_link", not from the
    // command as with groups, nor from the row's times as with prompt links.
    const qint64 version =
        masterdata_mutation::nextVersion(_database, QStringLiteral("modifier_link"), link.id, 1);
    return mpc::changed(
        mpc::change(link.id, version, row ? modifierLinkSnapshot(*row) : Json::object(), link.tenantId));
}

// The stored link is loaded first for two reasons: to refuse an unknown id, and to keep its
// tenant, which the command does not carry and the audit event and the change both need.
CommandResult<MutationOutput>
UnlinkModifierProductCommandExecutor::executeMutation(const UnlinkModifierProductCommand& command) {
    ProductModifierLinkRepository links(_database);
    const auto stored = links.findById(command.linkId);
    if (!stored)
        return mpc::refuse("validation.related_record_not_found",
                           QStringLiteral("Condiment-koppeling niet gevonden."));
    links.deleteById(command.linkId);
    ModifierPromptAuditWriter(_database, _ids)
        .write(command, command.linkId, QStringLiteral("product_modifier_link"), Json{{"id", command.linkId}},
               stored->tenantId, QStringLiteral("product_modifier_link.deleted"));
    return CommandResult<MutationOutput>::success(
        MutationOutput{mpc::change(command.linkId, 0, Json::object(), stored->tenantId), {}, false});
}

CommandResult<MutationOutput>
CreatePromptGroupCommandExecutor::executeMutation(const CreatePromptGroupCommand& command) {
    const ProductPromptGroupEntry& group = command.group;
    if (auto issue = mpc::groupRules(group))
        return mpc::refuse(*issue);
    ProductPromptGroupRepository(_database).create(group);
    return mpc::groupWritten(_database, _ids, command, group, mpc::groupAuditSnapshot(group),
                             QStringLiteral("product_prompt_group.created"));
}

// Existence and version are tested before the content, so an update of an unknown group is
// reported as not found even if its name is wrong too.
CommandResult<MutationOutput>
UpdatePromptGroupCommandExecutor::executeMutation(const UpdatePromptGroupCommand& command) {
    const ProductPromptGroupEntry& group = command.group;
    ProductPromptGroupRepository groups(_database);
    if (auto refusal = mpc::refuseUnlessNewer(groups, group))
        return *refusal;
    if (auto issue = mpc::groupRules(group))
        return mpc::refuse(*issue);
    groups.update(group);
    return mpc::groupWritten(_database, _ids, command, group, mpc::groupAuditSnapshot(group),
                             QStringLiteral("product_prompt_group.updated"));
}

// The group rules are not applied here, so a group whose name or choices no longer meet them can
// still be removed. The version must rise just as with an update.
CommandResult<MutationOutput>
SoftDeletePromptGroupCommandExecutor::executeMutation(const SoftDeletePromptGroupCommand& command) {
    const ProductPromptGroupEntry& group = command.group;
    ProductPromptGroupRepository groups(_database);
    if (auto refusal = mpc::refuseUnlessNewer(groups, group))
        return *refusal;
    groups.softDelete(group);
    return mpc::groupWritten(_database, _ids, command, group, Json{{"isActive", false}},
                             QStringLiteral("product_prompt_group.deleted"));
}

// Both ends of the link must exist and be active. The product is tested first, so if both are
// missing, only the product is reported.
CommandResult<MutationOutput>
LinkPromptToProductCommandExecutor::executeMutation(const LinkPromptToProductCommand& command) {
    const ProductPromptLinkEntry& link = command.link;
    const auto product = ProductRepository(_database).findById(link.productId);
    if (!product)
        return mpc::refuse("validation.related_record_not_found",
                           QStringLiteral("Related product not found."));
    if (!product->isActive)
        return mpc::refuse("validation.related_record_inactive",
                           QStringLiteral("Related product is inactive."));
    const auto group = ProductPromptGroupRepository(_database).findById(link.promptGroupId);
    if (!group)
        return mpc::refuse("validation.related_record_not_found",
                           QStringLiteral("Related prompt group not found."));
    if (!group->isActive)
        return mpc::refuse("validation.related_record_inactive",
                           QStringLiteral("Related prompt group is inactive."));
    ProductPromptLinkRepository links(_database);
    // The pair is looked up, not the link id, so a new id for a linked pair is refused too. The
    // reason code is duplicate_record, while a repeated condiment gives duplicate_state; a caller
    // that reacts to duplicates has to know both.
    if (links.findByProductAndGroup(link.productId, link.promptGroupId))
        return mpc::refuse("validation.duplicate_record",
                           QStringLiteral("Deze promptgroep is al gekoppeld aan dit artikel."));
    links.create(link);
    ModifierPromptAuditWriter(_database, _ids)
        .write(command, link.id, QStringLiteral("product_prompt_link"),
               Json{{"productId", link.productId},
                    {"promptGroupId", link.promptGroupId},
                    {"sortOrder", link.sortOrder}},
               link.tenantId, QStringLiteral("product_prompt_group.linked"));
    return mpc::changed(mpc::storedLinkChange(_database, link.id, link.tenantId));
}

// Reads the link before deleting it, since the audit event needs its product, group and tenant and
// the command holds only the link id.
CommandResult<MutationOutput>
UnlinkPromptFromProductCommandExecutor::executeMutation(const UnlinkPromptFromProductCommand& command) {
    ProductPromptLinkRepository links(_database);
    const auto stored = links.findById(command.linkId);
    if (!stored)
        return mpc::refuse("validation.related_record_not_found",
                           QStringLiteral("Promptkoppeling niet gevonden."));
    links.deleteById(command.linkId);
    ModifierPromptAuditWriter(_database, _ids)
        .write(command, command.linkId, QStringLiteral("product_prompt_link"),
               Json{{"productId", stored->productId}, {"promptGroupId", stored->promptGroupId}},
               stored->tenantId, QStringLiteral("product_prompt_link.unlinked"));
    // Runs after deleteById, so the change describes what the table holds then: the row, if it can
    // still be selected, or else an empty snapshot at version 1. Unlike a removed condiment link,
    // this one goes through changed().
    return mpc::changed(mpc::storedLinkChange(_database, command.linkId, stored->tenantId));
}

} // namespace venquil
