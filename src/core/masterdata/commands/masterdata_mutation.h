#pragma once

// Master-data commands on the authority. A mutation executor stores the record and describes the change it
// made (MutationOutput with its MasterdataChangeRecord); the distributing executor runs it inside the
// command's transaction, records that change in the changelog in the same transaction and keeps what was
// recorded, so that the caller can broadcast it after the commit. Synchronous; runs in a database job.

#include "core/commands/runtime_command_executor.h"
#include "core/masterdata/masterdata_change_hook.h"
#include "core/masterdata/masterdata_change_recorder.h"
#include "core/use_cases/printing/receipt_config_save_command.h"

#include <QString>

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class AppDatabase;

// A master-data executor: stores the change of one command and describes it.
template <RuntimeCommand C> class MasterdataMutationExecutor {
public:
    virtual ~MasterdataMutationExecutor() = default;
    virtual CommandResult<MutationOutput> executeMutation(const C& command) = 0;
};

template <typename E, typename C>
concept MasterdataMutation = RuntimeCommand<C> && requires(E& executor, const C& command) {
    { executor.executeMutation(command) } -> std::same_as<CommandResult<MutationOutput>>;
};

// Records one change inside the running transaction (the distribution service's
// recordChangeInTransaction, bound to the database and the reserved event id).
using MasterdataChangeRecording = std::function<MasterdataRecordContext(const MasterdataRecordRequest&)>;

namespace masterdata_mutation {

inline constexpr const char* kExecutorFailureCode = "masterdata.executor_failure";
inline constexpr const char* kStaleVersionCode = "masterdata.stale_version";
inline constexpr const char* kNotFoundCode = "masterdata.not_found";

// The request recordChangeInTransaction gets for `change`: moment, actor and source device from the
// command's metadata, source hub. An empty or null previous state, event type or location means none.
MasterdataRecordRequest recordRequest(const QString& entityType, const MasterdataChangeRecord& change,
                                      const CommandMetadata& metadata);

// The version a change of the record gets: the requested one, raised above the newest version the
// changelog holds for it, so versions never go down (a re-broadcast may have given the record a higher,
// time-based version than its own counter).
qint64 nextVersion(AppDatabase& database, const QString& entityType, const QString& entityId,
                   qint64 requested);

// The failure of a caller whose version is not above the stored one: the record changed meanwhile.
CommandError staleVersion(const QString& entityType, const QString& entityId, qint64 version,
                          qint64 storedVersion);

// An executor's failure as the runner reports it: one without a code becomes "masterdata.executor_failure".
CommandError executorFailure(CommandError error);

// Records what one mutation changed, inside the running transaction: its own change (unless it asks not
// to) and its further changes, each with the command's moment, actor and device. Appends what was
// recorded to `contexts` and each further entity type other than `entityType` once to `furtherTypes`.
void recordMutationOutput(const QString& entityType, const MutationOutput& output,
                          const CommandMetadata& metadata, const MasterdataChangeRecording& recording,
                          std::vector<MasterdataRecordContext>& contexts, std::vector<QString>& furtherTypes);

} // namespace masterdata_mutation

// The command bus's executor for a master-data mutation: runs the inner executor, records its change and
// its further changes in the same transaction (an error there rolls all back) and succeeds with the
// record's id. After the commit it calls the database's master-data change hook with the entity type and
// then with each further entity type once; broadcasting the kept contexts is the caller's, on the event
// loop.
template <RuntimeCommand C, MasterdataMutation<C> Inner>
class MasterdataDistributingExecutor final : public RuntimeCommandExecutor<C, QString>,
                                             public RuntimeCommandPostCommitHook<C, QString> {
public:
    // `database`: the register database the command runs on, whose change hook is called after the commit.
    MasterdataDistributingExecutor(AppDatabase& database, Inner& inner, QString entityType,
                                   MasterdataChangeRecording recording)
        : _database(database), _inner(inner), _entityType(std::move(entityType)),
          _recording(std::move(recording)) {}

    CommandResult<QString> execute(const C& command) override {
        _contexts.clear();
        _furtherTypes.clear();
        _committed = false;
        CommandResult<MutationOutput> output = _inner.executeMutation(command);
        if (output.isFailure())
            return CommandResult<QString>::failure(masterdata_mutation::executorFailure(output.error()));
        masterdata_mutation::recordMutationOutput(_entityType, output.value(), command.metadata, _recording,
                                                  _contexts, _furtherTypes);
        return CommandResult<QString>::success(output.value().change.entityId);
    }

    void onCommitted(const C&, const CommandResult<QString>&) override {
        _committed = true;
        notifyMasterdataChanged(_database, _entityType);
        for (const QString& type : _furtherTypes)
            notifyMasterdataChanged(_database, type);
    }

    // What the last run recorded first (its own change), once it has committed; none otherwise.
    std::optional<MasterdataRecordContext> committedContext() const {
        if (!_committed || _contexts.empty())
            return std::nullopt;
        return _contexts.front();
    }
    // Everything the last run recorded, in order, once it has committed; empty otherwise. The rvalue
    // form hands them over instead of copying.
    std::vector<MasterdataRecordContext> committedContexts() const& {
        return _committed ? _contexts : std::vector<MasterdataRecordContext>{};
    }
    std::vector<MasterdataRecordContext> committedContexts() && {
        return _committed ? std::move(_contexts) : std::vector<MasterdataRecordContext>{};
    }

private:
    AppDatabase& _database;
    Inner& _inner;
    QString _entityType;
    MasterdataChangeRecording _recording;
    std::vector<MasterdataRecordContext> _contexts;
    std::vector<QString> _furtherTypes;
    bool _committed = false;
};

} // namespace venquil
