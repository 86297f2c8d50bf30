#pragma once

// Applying one master-data change received from the main register: refuse what is not master data,
// malformed, already seen or not newer than what is stored (noting a conflict when an older version came
// from another origin), then write the changelog row, the store row and the audit event in one
// transaction. Synchronous; one call is one database job, so applies are serialised by the worker and a
// failed store write leaves no changelog row behind.

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;
class MasterdataApplyRegistry;
struct HubEventEnvelope;

struct MasterdataApplyResult {
    bool applied = false;
    // "not_masterdata", "invalid_payload", "duplicate_event" or "version_regression" when not applied.
    std::optional<QString> reason;
    // Only when a conflict row was written.
    std::optional<QString> conflictId;

    bool operator==(const MasterdataApplyResult&) const = default;
    static MasterdataApplyResult appliedResult() { return {true, std::nullopt, std::nullopt}; }
    static MasterdataApplyResult refused(const QString& reason, std::optional<QString> conflictId = {}) {
        return {false, reason, std::move(conflictId)};
    }
};

class MasterdataIncomingApply {
public:
    MasterdataIncomingApply(AppDatabase& database, const MasterdataApplyRegistry& registry,
                            const Clock& clock, IdSource& ids)
        : _database(database), _registry(registry), _clock(clock), _ids(ids) {}

    // Inside a database job. A payload that passes the identity checks but has another malformed key
    // throws its decoding error; a store error throws after rolling back everything of this change.
    MasterdataApplyResult apply(const HubEventEnvelope& envelope);

private:
    AppDatabase& _database;
    const MasterdataApplyRegistry& _registry;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
