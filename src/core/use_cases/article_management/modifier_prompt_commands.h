#pragma once

// The seven commands of condiment links and prompt groups: link and unlink a condiment product, create,
// update and soft-delete a prompt group, link and unlink a prompt group to a product. Each executor checks
// its input against the stored rows (nothing is written when a check fails), writes its row and one audit
// event, and describes the change for the other registers, so that the master-data runner records it in
// the same transaction and calls the change hook after the commit ("modifier_link", "prompt_group",
// "prompt_link"). A hard-deleted condiment link has no form the distribution carries: its change is not
// recorded. Synchronous; inside a database job.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/catalogue/product_prompt_entries.h"
#include "core/json/qt_json.h"
#include "core/use_cases/printing/receipt_config_save_command.h"

#include <QString>

namespace venquil {

class AppDatabase;
class IdSource;

struct ModifierPromptCommand {
    CommandMetadata metadata;
};

struct LinkModifierProductCommand : ModifierPromptCommand {
    ProductModifierLinkEntry link;
};
struct UnlinkModifierProductCommand : ModifierPromptCommand {
    QString linkId;
};
struct CreatePromptGroupCommand : ModifierPromptCommand {
    ProductPromptGroupEntry group;
};
struct UpdatePromptGroupCommand : ModifierPromptCommand {
    ProductPromptGroupEntry group;
};
struct SoftDeletePromptGroupCommand : ModifierPromptCommand {
    ProductPromptGroupEntry group; // in its deleted state, version raised
};
struct LinkPromptToProductCommand : ModifierPromptCommand {
    ProductPromptLinkEntry link;
};
struct UnlinkPromptFromProductCommand : ModifierPromptCommand {
    QString linkId;
};

// Appends the audit event of one of these commands.
class ModifierPromptAuditWriter {
public:
    ModifierPromptAuditWriter(AppDatabase& database, IdSource& ids) : _database(database), _ids(ids) {}

    void write(const ModifierPromptCommand& command, const QString& entityId, const QString& entityType,
               const Json& snapshot, const QString& tenantId, const QString& eventType);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class LinkModifierProductCommandExecutor final {
public:
    LinkModifierProductCommandExecutor(AppDatabase& database, IdSource& ids)
        : _database(database), _ids(ids) {}
    CommandResult<MutationOutput> executeMutation(const LinkModifierProductCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class UnlinkModifierProductCommandExecutor final {
public:
    UnlinkModifierProductCommandExecutor(AppDatabase& database, IdSource& ids)
        : _database(database), _ids(ids) {}
    CommandResult<MutationOutput> executeMutation(const UnlinkModifierProductCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class CreatePromptGroupCommandExecutor final {
public:
    CreatePromptGroupCommandExecutor(AppDatabase& database, IdSource& ids) : _database(database), _ids(ids) {}
    CommandResult<MutationOutput> executeMutation(const CreatePromptGroupCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class UpdatePromptGroupCommandExecutor final {
public:
    UpdatePromptGroupCommandExecutor(AppDatabase& database, IdSource& ids) : _database(database), _ids(ids) {}
    CommandResult<MutationOutput> executeMutation(const UpdatePromptGroupCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class SoftDeletePromptGroupCommandExecutor final {
public:
    SoftDeletePromptGroupCommandExecutor(AppDatabase& database, IdSource& ids)
        : _database(database), _ids(ids) {}
    CommandResult<MutationOutput> executeMutation(const SoftDeletePromptGroupCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class LinkPromptToProductCommandExecutor final {
public:
    LinkPromptToProductCommandExecutor(AppDatabase& database, IdSource& ids)
        : _database(database), _ids(ids) {}
    CommandResult<MutationOutput> executeMutation(const LinkPromptToProductCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class UnlinkPromptFromProductCommandExecutor final {
public:
    UnlinkPromptFromProductCommandExecutor(AppDatabase& database, IdSource& ids)
        : _database(database), _ids(ids) {}
    CommandResult<MutationOutput> executeMutation(const UnlinkPromptFromProductCommand& command);

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
