#pragma once

// The one master-data distribution object of a running register. On the authority it records every
// change in the changelog and the audit trail inside the caller's transaction and broadcasts it to the
// extra registers after the commit (through the hub when this register runs one); on an extra register
// it applies the changes the main register sends.
//
// Event ids: with a running hub a recording uses the hub's next event id ("hub-evt-<n>"), taken on the
// event loop before the register's database job, so the register worker never waits on the hub's.

#include "core/masterdata/masterdata_change_recorder.h"
#include "core/masterdata/masterdata_incoming_apply.h"
#include "core/runtime/owner_guard.h"
#include "services/backoffice/masterdata_change_ports.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace venquil {

class AppDatabase;
class Clock;
class HubDatabase;
class HubStateStore;
class IdSource;
class MasterdataApplyRegistry;
class RuntimeMasterdataAuthorityGuard;

// The hub this register runs: the hub database, whose jobs are the only place the store is touched.
struct MasterdataHubAccess {
    HubDatabase* database = nullptr;
    HubStateStore* store = nullptr;
};
// Gives the hub while the register runs the hub role with its server, else none. Asked on the event loop.
using MasterdataHubStoreResolver = std::function<std::optional<MasterdataHubAccess>()>;

// The outcome of recordHubChange; it only marks completion.
struct MasterdataRecordResult {};

struct MasterdataDistributionParts {
    AppDatabase* database = nullptr;
    RuntimeMasterdataAuthorityGuard* guard = nullptr;
    MasterdataApplyRegistry* applyRegistry = nullptr;
    MasterdataHubStoreResolver hubStore;
    // Called with the entity type after every applied incoming change; its errors are ignored.
    std::function<void(const QString& entityType)> appliedNotifier;
    const Clock* clock = nullptr; // none: the system clock
    IdSource* ids = nullptr;      // none: UUID version 4 texts
};

class RuntimeMasterdataDistributionService final : public MasterdataDistributionService {
public:
    static constexpr const char* kProtocolVersion = "1.0.0";

    explicit RuntimeMasterdataDistributionService(MasterdataDistributionParts parts);

    // Whether the register runs the LAN hub now.
    bool heeftHub() const;

    // Event loop. The event id for the next recording: the hub's next event id with a running hub, else
    // a new id of the id source.
    QCoro::Task<QString> reserveEventId();
    // Event loop. `count` event ids in order, taken in one step (one hub job with a running hub).
    QCoro::Task<QStringList> reserveEventIds(int count);

    // Inside a database job, in the caller's transaction. Refuses on a replica (MasterdataReadOnlyError,
    // nothing written) and for a version below the stored one (MasterdataStaleVersionError); the same
    // event id or version again gives `recorded` false.
    MasterdataRecordContext recordChangeInTransaction(AppDatabase& database,
                                                      const MasterdataRecordRequest& request,
                                                      const QString& eventId) const;
    // The same from the long-lived parts alone, for a worker job that holds no reference to this service.
    static MasterdataRecordContext recordWith(const RuntimeMasterdataAuthorityGuard* guard,
                                              const Clock* clock, IdSource* ids, AppDatabase& database,
                                              const MasterdataRecordRequest& request, const QString& eventId);

    // Event loop, after the commit: hands a recorded change to the hub's event streams. Does nothing
    // without a hub or for a change that was not recorded; never fails the caller.
    void broadcastChange(const MasterdataRecordContext& context) const;

    // Records the change in a database job of its own and broadcasts it at once.
    QCoro::Task<MasterdataRecordResult> recordHubChange(MasterdataRecordRequest request);
    // The back office's form: no previous state, actor or event type; the change moment is now.
    QCoro::Task<void> recordHubChange(QString entityId, QString entityType, std::optional<QString> locationId,
                                      Json payload, QString sourceDeviceId, QString tenantId, qint64 version,
                                      MasterdataChangeSource source) override;

    // Applies a change received from the main register in one database job. Decoding errors of a payload
    // that passed the identity checks, and store errors, reach the caller; nothing of the change stays.
    QCoro::Task<MasterdataApplyResult> applyIncomingEvent(HubEventEnvelope envelope);

    void setAppliedNotifier(std::function<void(const QString& entityType)> notifier);

private:
    MasterdataDistributionParts _parts;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
