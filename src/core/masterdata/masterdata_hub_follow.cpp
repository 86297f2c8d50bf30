/*
 * Brings the local master data in line with a complete feed and stores the epochs that tell when
 * this is needed. The feed and the local changelog are each reduced to the newest change per
 * record, keyed by entity type and id. Comparing the two maps first removes local records the feed
 * does not name, then takes differing records again through MasterdataIncomingApply. Every record
 * has its own nested transaction inside the outer one, and a failure there is logged and passed
 * over. Storing the followed epoch is left to the caller; follow() does not do it.
 */
#include "core/masterdata/masterdata_hub_follow.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_state_records.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/runtime/id_source.h"

#include <QStringList>

#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

namespace venquil {

namespace masterdata_hub_follow_detail {

// Two separate keys, so a database can hold its own epoch and the one it last followed without one
// overwriting the other.
const QString kEpochKey = QStringLiteral("masterdata_epoch");
const QString kFollowedEpochKey = QStringLiteral("hub_masterdata_epoch");

using Key = std::pair<QString, QString>; // entity type, entity id

// What two sides compare to decide whether they hold the same change. The time is in whole
// seconds, so a difference below a second does not count.
struct Newest {
    qint64 version = 0;
    qint64 changedAtSecs = 0;
};

// Every type with a table, but the location's one receipt configuration (replaced, never removed) and the
// printers (a register's own printers are not the main register's to remove).
bool removable(const QString& entityType) {
    // An empty table name means the type has no table to delete from, so such records are left
    // alone as well.
    return entityType != QLatin1String("receipt_config") && entityType != QLatin1String("network_printer") &&
           !MasterdataParityDiagnostics::tableOf(entityType).isEmpty();
}

// Reads the whole changelog once and keeps the highest version per record, with the later time
// deciding between equal versions. Rows (3, 100), (4, 90) and (4, 95) for one record leave (4,
// 95). The row order of the query therefore does not matter.
std::map<Key, Newest> localNewest(AppDatabase& database) {
    std::map<Key, Newest> newest;
    auto statement = database.connection().prepareCached(
        "SELECT entity_type, entity_id, version, changed_at FROM masterdata_changelog");
    while (statement->step()) {
        const Newest row{statement->readInt64(2), statement->readInt64(3)};
        // Indexing creates a zero entry for a record seen for the first time, which a row with a
        // positive version then replaces.
        Newest& kept = newest[{statement->readText(0), statement->readText(1)}];
        if (row.version > kept.version ||
            (row.version == kept.version && row.changedAtSecs > kept.changedAtSecs))
            kept = row;
    }
    return newest;
}

} // namespace masterdata_hub_follow_detail

std::optional<QString> MasterdataEpoch::current(AppDatabase& database) {
    return PosLocalKvRepository(database).getString(masterdata_hub_follow_detail::kEpochKey);
}

// Writes only this database's own epoch; the followed epoch stays as it was. The new value is
// returned so the caller need not read it back.
QString MasterdataEpoch::renew(AppDatabase& database, IdSource& ids) {
    const QString epoch = ids.newId();
    PosLocalKvRepository(database).setString(masterdata_hub_follow_detail::kEpochKey, epoch);
    return epoch;
}

std::optional<QString> MasterdataEpoch::followed(AppDatabase& database) {
    return PosLocalKvRepository(database).getString(masterdata_hub_follow_detail::kFollowedEpochKey);
}

void MasterdataEpoch::setFollowed(AppDatabase& database, const QString& epoch) {
    PosLocalKvRepository(database).setString(masterdata_hub_follow_detail::kFollowedEpochKey, epoch);
}

// Removal runs before the second pass, and both work from maps built up front. A removed record is
// by definition absent from the feed map, so the second pass cannot touch it again.
MasterdataFollowResult MasterdataHubFollow::follow(const std::vector<HubEventEnvelope>& feed) {
    namespace d = masterdata_hub_follow_detail;
    MasterdataFollowResult result;
    auto& connection = _database.connection();
    connection.transaction([&] {
        // The feed's newest change of every record (feed order breaks a tie: the later one).
        std::map<d::Key, std::pair<d::Newest, const HubEventEnvelope*>> hub;
        for (const HubEventEnvelope& envelope : feed) {
            const std::optional<MasterdataChangeEvent> event =
                MasterdataChangeEventCodec::tryFromEnvelope(envelope);
            if (!event)
                continue;
            // A null envelope pointer marks an entry that was only just created, so the first
            // change of a record is taken whatever its version. The stored pointer refers into the
            // caller's feed, which must stay unchanged during the call.
            auto& kept = hub[{event->entityType, event->entityId}];
            if (!kept.second || event->version >= kept.first.version)
                kept = {d::Newest{event->version, event->changedAt.toSecsSinceEpoch()}, &envelope};
        }
        // Read once before anything is changed, so the deletes and applies below do not disturb
        // the loops or the comparison.
        const std::map<d::Key, d::Newest> local = d::localNewest(_database);
        MasterdataChangelogRepository changelog(_database, _clock, _ids);

        // What the main register no longer has goes, with its changelog rows.
        for (const auto& mineEntry : local) {
            const d::Key& key = mineEntry.first;
            const QString& type = key.first;
            const QString& id = key.second;
            if (hub.contains(key) || !d::removable(type))
                continue;
            const QString table = MasterdataParityDiagnostics::tableOf(type);
            const QString keyColumn = MasterdataParityDiagnostics::keyColumnOf(type);
            try {
                // The row and its changelog entries go together or not at all. Changelog rows left
                // behind would make a later apply of the same record look like a duplicate or an
                // old version.
                connection.transaction([&] {
                    // Table and column come from the fixed list of types, never from outside input.
                    connection.execute("DELETE FROM \"" + table.toStdString() + "\" WHERE \"" +
                                           keyColumn.toStdString() + "\" = ?",
                                       id);
                    connection.noteWrite(table);
                    changelog.forgetEntities(type, {id});
                });
                // Counted only after the nested transaction has returned, so a failed removal is
                // not included.
                ++result.removed;
                PilotDiag::log(
                    QStringLiteral("join"),
                    QStringLiteral("follow: %1 id=%2 verwijderd (niet meer op de hoofdkassa)").arg(type, id));
            } catch (const std::exception& error) {
                PilotDiag::log(QStringLiteral("join"), QStringLiteral("follow: %1 id=%2 niet verwijderd: %3")
                                                           .arg(type, id, QString::fromUtf8(error.what())));
            }
        }

        // What differs from the feed's newest change is taken again from it.
        MasterdataIncomingApply apply(_database, _registry, _clock, _ids);
        for (const auto& hubEntry : hub) {
            const d::Key& key = hubEntry.first;
            const QString& type = key.first;
            const QString& id = key.second;
            const d::Newest& newest = hubEntry.second.first;
            const HubEventEnvelope* envelope = hubEntry.second.second;
            const auto mine = local.find(key);
            // Any difference counts, not just a newer feed. Local version 9 against feed version 7
            // is taken again, and so is an equal version 5 with another change time.
            if (mine != local.end() && mine->second.version == newest.version &&
                mine->second.changedAtSecs == newest.changedAtSecs)
                continue;
            try {
                const bool applied = connection.transaction([&] {
                    // The apply step refuses an event id it already holds and a version that is
                    // not above the stored one. With 9 stored locally, the feed's 7 would be
                    // refused as version_regression unless the rows are forgotten first.
                    if (mine != local.end())
                        changelog.forgetEntities(type, {id});
                    const MasterdataApplyResult outcome = apply.apply(*envelope);
                    // A refusal comes back as a normal result, so it is turned into an exception
                    // here. That makes the nested transaction undo the forgetting, and the record
                    // keeps its old changelog rows.
                    if (!outcome.applied)
                        throw std::runtime_error(outcome.reason.value_or(QString()).toStdString());
                    return true;
                });
                result.applied += applied ? 1 : 0;
            } catch (const std::exception& error) {
                PilotDiag::log(QStringLiteral("join"), QStringLiteral("follow: %1 id=%2 overgeslagen: %3")
                                                           .arg(type, id, QString::fromUtf8(error.what())));
            }
        }
    });
    // Logged after the outer transaction has returned; an exception that leaves it skips this
    // line. The fetched number counts envelopes, not records, so it can be larger than the records
    // compared.
    PilotDiag::log(QStringLiteral("join"), QStringLiteral("follow.summary fetched=%1 applied=%2 removed=%3")
                                               .arg(feed.size())
                                               .arg(result.applied)
                                               .arg(result.removed));
    return result;
}

} // namespace venquil
