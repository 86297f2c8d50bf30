#pragma once

// Following the main register's master data as a whole. A restore on the main register takes its master
// data and changelog back to the backup: records made after it are gone there, and records changed after it
// are back at an older version, which the change feed (read after the newest change an extra register holds)
// never brings again. The main register therefore draws a new master-data epoch at every restore and names
// it in its change feed; an extra register that sees an epoch it has not followed reads the whole feed and
// makes its master data the feed's: a record it holds that the feed no longer names is removed with its
// changelog rows, a record whose newest change differs from the feed's is taken again from the feed.
// Synchronous: run it inside one database job.

#include "core/masterdata/masterdata_incoming_apply.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;
class MasterdataApplyRegistry;
struct HubEventEnvelope;

// The main register's master-data epoch, kept in the register database (so a restored database gets a
// new one afterwards), and the epoch an extra register last followed.
class MasterdataEpoch {
public:
    static std::optional<QString> current(AppDatabase& database);
    // A new epoch for a register database whose master data was just replaced by a backup's.
    static QString renew(AppDatabase& database, IdSource& ids);
    static std::optional<QString> followed(AppDatabase& database);
    static void setFollowed(AppDatabase& database, const QString& epoch);
};

struct MasterdataFollowResult {
    qint64 applied = 0; // records taken again or for the first time from the feed
    qint64 removed = 0; // records the main register no longer has, removed here

    bool operator==(const MasterdataFollowResult&) const = default;
};

class MasterdataHubFollow {
public:
    MasterdataHubFollow(AppDatabase& database, const MasterdataApplyRegistry& registry, const Clock& clock,
                        IdSource& ids)
        : _database(database), _registry(registry), _clock(clock), _ids(ids) {}

    // `feed`: the main register's whole change feed, in feed order. One transaction: a failing record
    // rolls back only its own step and is skipped (logged); the rest follows.
    MasterdataFollowResult follow(const std::vector<HubEventEnvelope>& feed);

private:
    AppDatabase& _database;
    const MasterdataApplyRegistry& _registry;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
