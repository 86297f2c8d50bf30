#pragma once

// Saving a location's receipt configuration (logos and the text lines above and below every receipt and
// bill). It is master data: the mutation stores the new configuration and describes the change, so that
// the master-data runner can record it for distribution to the other registers.

#include "core/commands/runtime_command_executor.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/local_receipt_config_repository.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// One change of a master-data entity, as a mutation hands it to the runner for the changelog.
struct MasterdataChangeRecord {
    QString entityId;
    qint64 version = 0;
    Json payload = Json::object();  // the state after the change
    Json previous = Json::object(); // the state before it
    QString tenantId;
    QString locationId;
    QString eventType;

    bool operator==(const MasterdataChangeRecord&) const = default;
};

// A further record one mutation wrote, of its own entity type ("product_price", ...).
struct MasterdataFurtherChange {
    QString entityType;
    MasterdataChangeRecord change;

    bool operator==(const MasterdataFurtherChange&) const = default;
};

// What a master-data mutation returns on success: its own change and, in the order written, the changes
// of further records it wrote in the same transaction.
struct MutationOutput {
    MasterdataChangeRecord change;
    std::vector<MasterdataFurtherChange> furtherChanges;
    // False when the mutation's own change is nothing the distribution carries (a hard-deleted link): its
    // change is then not recorded, only its entity id is the result.
    bool recordChange = true;

    bool operator==(const MutationOutput&) const = default;
};

struct SaveReceiptConfigCommand {
    CommandMetadata metadata;
    QString locationId;   // the location whose configuration is saved
    ReceiptConfig config; // the new configuration; its tenant id is used
};

class SaveReceiptConfigMutationExecutor
    : public RuntimeCommandExecutor<SaveReceiptConfigCommand, MutationOutput> {
public:
    static constexpr int kMaxLines = 10;
    static constexpr int kMaxLineLength = 200;

    explicit SaveReceiptConfigMutationExecutor(ReceiptConfigRepository& configs) : _configs(configs) {}

    CommandResult<MutationOutput> executeMutation(const SaveReceiptConfigCommand& command);
    // The bus entry point; the same as executeMutation.
    CommandResult<MutationOutput> execute(const SaveReceiptConfigCommand& command) override {
        return executeMutation(command);
    }

    // Line lengths first, then line counts; empty lines count.
    static std::optional<ValidationIssue> validateReceiptConfig(const ReceiptConfig& config);
    // Whole seconds since the epoch (milliseconds rounded down first); 1 for a time at or before it.
    static qint64 receiptConfigVersion(const QDateTime& time);
    // Puts the file's bytes as standard Base64 under `key`; nothing for no path, a missing or unreadable
    // file.
    static void attachLogoBinary(Json& map, const QString& key, const std::optional<QString>& path);

private:
    ReceiptConfigRepository& _configs;
};

} // namespace venquil
