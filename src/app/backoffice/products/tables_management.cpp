/*
 * Carries changes to the floor tables from the local database to the other registers and to the
 * portal. A change is refused on a register without master-data authority; otherwise it is stored,
 * passed to recordHubChange and handed to startPush, which returns before the portal has answered.
 * With a portal, the change also leaves a record under kPendingTablePushesKey, and sendTracked
 * settles that record only after an accepted push. What stays in that list drives the other
 * direction too: resendPending works through it, and pull skips the rows it names. The free
 * functions build the snapshots and changed rows that these steps pass on.
 */
#include "app/backoffice/products/tables_management.h"
#include "core/runtime/owner_guard.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/masterdata_wiring.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/masterdata/snapshots/floor_snapshots.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/task_outcome.h"
#include "core/settings/location_email_settings.h"
#include "core/use_cases/article_management/product_save_plan.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/portal_sync/table_portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace venquil {

namespace tables_management_detail {

// Copies the entry field by field into the schema row that bouwTafelSnapshot takes; only the
// source changes form, from enum to text. A field added to both types must be added here as well,
// or it will be missing from the hub snapshot.
schema::FloorTable floorRowOf(const TableFoundationEntry& t) {
    schema::FloorTable row;
    row.id = t.id;
    row.tenantId = t.tenantId;
    row.locationId = t.locationId;
    row.name = t.name;
    row.label = t.label;
    row.floor = t.floor;
    row.sectionId = t.sectionId;
    row.capacity = t.capacity;
    row.planX = t.planX;
    row.planY = t.planY;
    row.planWidth = t.planWidth;
    row.planHeight = t.planHeight;
    row.planRotation = t.planRotation;
    row.planShape = t.planShape;
    row.sortOrder = t.sortOrder;
    row.isActive = t.isActive;
    row.version = t.version;
    row.source = toString(t.source);
    row.createdAt = t.createdAt;
    row.updatedAt = t.updatedAt;
    row.deletedAt = t.deletedAt;
    return row;
}

// Being noreturn, it lets the readers below use their value straight after the check, without an
// else branch. The message names the key, not the value that was found.
[[noreturn]] void wrongType(const char* key) {
    throw std::invalid_argument(std::string("portal table: \"") + key + "\" has the wrong type");
}

// A text or null/absent; anything else is the wrong type.
std::optional<QString> optionalText(const Json& item, const char* key) {
    const Json* value = peerJsonField(item, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key);
    return value->get<QString>();
}

std::optional<qint64> optionalInt(const Json& item, const char* key) {
    const Json* value = peerJsonField(item, key);
    if (!value)
        return std::nullopt;
    // The test is on the optional, not on the number, so a 0 in the item is returned as 0 and
    // stays distinct from an absent value.
    const std::optional<std::int64_t> number = peerJsonInt64(*value);
    if (!number)
        wrongType(key);
    return *number;
}

std::optional<bool> optionalBool(const Json& item, const char* key) {
    const Json* value = peerJsonField(item, key);
    if (!value)
        return std::nullopt;
    // Only a JSON boolean passes; a 0 or 1 throws. A false comes back as a set optional, so a
    // caller's value_or(true) applies only when the field is absent.
    if (!value->is_boolean())
        wrongType(key);
    return value->get<bool>();
}

// Returns a reference to the one process-wide maker, so setTablePortalFactoryMaker can replace it
// in place. The default is built on the first call.
TablePortalFactoryMaker& factoryMaker() {
    static TablePortalFactoryMaker maker = [](PosShellDependencies& deps) -> TablePortalFactory {
        // An empty factory is what makes hasPortal() false: changes are then stored without a
        // pending record and no push is started.
        if (!deps.customerApiBaseUrl || !heeftCloudTenant(deps.tenantId))
            return {};
        // The factory keeps copies of these three values, so it can be called later without going
        // back to the dependencies.
        const std::optional<QString> base = deps.customerApiBaseUrl;
        const QString tenant = deps.tenantId;
        const QString location = deps.locationId;
        return [base, tenant, location](PendingSectionMark mark) {
            return std::make_unique<TablePortalSyncService>(base, tenant, location, std::move(mark));
        };
    };
    return maker;
}

// Notes that the portal did not accept a push and marks the section pending in the portal sync.
QCoro::Task<void> markRefused(std::shared_ptr<bool> refusedArgument,
                              QPointer<PortalSyncService> portalSyncArgument, QString sectionArgument) {
    // The flag is shared with sendTracked, which reads it once the send has ended. It is set
    // before the portal sync is looked at, so a refusal counts even when there is no portal sync
    // to mark.
    const std::shared_ptr<bool> refused = refusedArgument;
    const QPointer<PortalSyncService> portalSync = portalSyncArgument;
    const QString section = sectionArgument;
    *refused = true;
    // The portal sync is held through a QPointer because it may have been destroyed while the push
    // was under way.
    if (!portalSync)
        co_return;
    auto marking = portalSync->addPendingSectionPush(section);
    co_await marking;
}

} // namespace tables_management_detail

namespace tmd = tables_management_detail;

Json tafelSnapshot(const TableFoundationEntry& table) {
    return bouwTafelSnapshot(tmd::floorRowOf(table));
}

Json tafelSnapshotUitPortaal(const Json& item, const QString& tenantId, const QString& locationId,
                             const QDateTime& nu, const std::optional<TableFoundationEntry>& bewaard) {
    if (!item.is_object())
        tmd::wrongType("item");
    // An absent, null or empty id is reported in the same way as an id of the wrong type, since no
    // row can be stored without one.
    const std::optional<QString> id = tmd::optionalText(item, "id");
    if (!id || id->isEmpty())
        tmd::wrongType("id");
    Json s = Json::object();
    s["id"] = *id;
    s["tenantId"] = tenantId;
    s["locationId"] = tmd::optionalText(item, "locationId").value_or(locationId);
    // The names shift between the two sides: the portal's "number" becomes the name here and its
    // "name" becomes the label. An item with number "12", name "Raam" and seats 4 gives name "12",
    // label "Raam" and capacity 4.
    s["name"] = tmd::optionalText(item, "number").value_or(QString());
    if (const auto label = tmd::optionalText(item, "name"))
        s["label"] = *label;
    // The floor is taken from the stored row, not from the portal item, so a pull does not lose
    // it.
    if (bewaard && bewaard->floor)
        s["floor"] = *bewaard->floor;
    if (const auto sectionId = tmd::optionalText(item, "sectionId"))
        s["sectionId"] = *sectionId;
    if (const auto seats = tmd::optionalInt(item, "seats"))
        s["capacity"] = *seats;
    // A field the item lacks is left out of the snapshot rather than written as 0, because 0 would
    // be a real coordinate.
    for (const char* key : {"planX", "planY", "planWidth", "planHeight"})
        if (const auto value = tmd::optionalInt(item, key))
            s[key] = *value;
    // From here on absent fields get a default: a new item with none of them is stored unrotated,
    // as "rect", with sort order 0 and active.
    s["planRotation"] = tmd::optionalInt(item, "planRotation").value_or(0);
    s["planShape"] = tmd::optionalText(item, "planShape").value_or(QStringLiteral("rect"));
    s["sortOrder"] = tmd::optionalInt(item, "sortOrder").value_or(0);
    s["isActive"] = tmd::optionalBool(item, "isActive").value_or(true);
    // The version counts changes made here, so a pull does not raise it: a row stored at version 7
    // stays at 7, and a row new to this register starts at 0.
    s["version"] = bewaard ? bewaard->version : 0;
    s["source"] = "cloud";
    s["createdAt"] = snapshotMoment(bewaard ? bewaard->createdAt : nu);
    s["updatedAt"] = snapshotMoment(nu);
    return s;
}

// Spaces around the number are ignored: " 4 " gives 4, while "4,5", "vier" and an empty text give
// none.
std::optional<qint64> stoelenUitTekst(const QString& text) {
    bool ok = false;
    const qint64 seats = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(seats) : std::nullopt;
}

// Works on its own copy, so the caller's table keeps its old version. Callers must pass the
// returned table to the write, the hub record and the push alike, so that all three carry the same
// version.
TableFoundationEntry tafelGewijzigd(TableFoundationEntry table, const QDateTime& nu) {
    table.version += 1;
    table.source = MasterdataSource::local;
    table.updatedAt = nu;
    return table;
}

std::vector<TableFoundationEntry> tafelsVerplaatst(std::vector<TableFoundationEntry> shown, int position,
                                                   int step, const QDateTime& nu) {
    const int other = position + step;
    const int count = static_cast<int>(shown.size());
    // A step past either end is refused here, before the swap indexes the list: position 0 with
    // step -1 gives other = -1 and an empty result. Step 0 would change nothing and is refused
    // too, which spares every row a new version.
    if (position < 0 || position >= count || other < 0 || other >= count || step == 0)
        return {};
    std::swap(shown[std::size_t(position)], shown[std::size_t(other)]);
    // All rows are renumbered, not just the two swapped. For A, B, C with position 2 and step -1
    // the result is A, C, B with sort orders 0, 1, 2, and A also gets a new version.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i] = tafelGewijzigd(shown[i], nu);
        shown[i].sortOrder = static_cast<qint64>(i);
    }
    return shown;
}

TablePortalFactoryMaker setTablePortalFactoryMaker(TablePortalFactoryMaker maker) {
    // Hands back the previous maker, so a test can restore it afterwards by passing it in again.
    return std::exchange(tmd::factoryMaker(), std::move(maker));
}

TablePortalFactory tablePortalFactoryFor(PosShellDependencies& dependencies) {
    // An empty maker is allowed and counts as a register without a portal.
    return tmd::factoryMaker() ? tmd::factoryMaker()(dependencies) : TablePortalFactory{};
}

TablesManagement::TablesManagement(TablesManagementParts parts, QObject* parent)
    : QObject(parent), _parts(std::move(parts)) {}

bool TablesManagement::isAuthority() const {
    // Without a guard the register is not an authority, so every change is refused and nothing is
    // recorded for the other registers.
    return _parts.guard && _parts.guard->canWrite();
}

QDateTime TablesManagement::now() const {
    return (_parts.clock ? *_parts.clock : SystemClock::instance()).nowUtc();
}

void TablesManagement::refuseOnReplica() const {
    // Called first in each change. Those are coroutines, so the exception reaches the caller when
    // it awaits the task, not at the call itself.
    if (!isAuthority())
        throw ArticleEditError(QString::fromUtf8(kAuthorityMessage));
}

QCoro::Task<std::vector<TableFoundationEntry>> TablesManagement::list() {
    const QString tenant = _parts.tenantId;
    const QString location = _parts.locationId;
    // The job captures copies of the tenant and location, so it does not depend on this object's
    // members while it runs.
    auto reading = _parts.database->run([tenant, location](AppDatabase& database) {
        return TableRepository(database).listForManagement(tenant, location);
    });
    co_return co_await reading;
}

void TablesManagement::recordHubChange(const TableFoundationEntry& table) {
    if (!isAuthority() || !_parts.distribution)
        return;
    // Not awaited: a failure is only logged, and the row already stored stays as it is. Call this
    // after the local write has succeeded, with the very table that was written, because its
    // version goes along with the snapshot.
    runUnawaited(_parts.distribution->recordHubChange(
                     table.id, QStringLiteral("floor_table"), table.locationId, tafelSnapshot(table),
                     _parts.deviceId, table.tenantId, table.version, MasterdataChangeSource::system),
                 [](const QString& error) {
                     vlog(QStringLiteral("backoffice.tables.hub_change_failed: %1").arg(error));
                 });
}

QCoro::Task<bool> TablesManagement::sendTracked(std::vector<PendingTabPush> answersArgument,
                                                PortalSend sendArgument) {
    const std::vector<PendingTabPush> answers = answersArgument;
    const PortalSend send = sendArgument;
    AppDatabase* database = _parts.database;
    // The send can end without an error although the portal did not accept it; that is reported
    // through the mark. The flag is shared, so it stays valid for as long as the callback holds
    // it.
    const auto refused = std::make_shared<bool>(false);
    const QPointer<PortalSyncService> portalSync = _parts.portalSync;
    std::shared_ptr<TablePortalSyncService> service;
    if (_parts.portal)
        service = _parts.portal([refused, portalSync](QString section) {
            return tmd::markRefused(refused, portalSync, std::move(section));
        });
    // False means not accepted, so the records in the list stay for resendPending.
    if (!service)
        co_return false;
    // The service is held by this coroutine, so it stays alive until the send has finished.
    // asOutcome turns a failed send into a value that can be tested together with the flag.
    auto sending = asOutcome([&] { return send(*service); });
    const TaskOutcome<void> sent = co_await guard(this, sending);
    // Both tests are needed: the outcome covers a send that failed with an error, the flag one
    // that ended normally but was refused.
    if (!sent || *refused)
        co_return false;
    // The records go only now, after acceptance; removing them earlier would lose the change if
    // the push failed. Each is settled with the change number it was sent with, so a newer edit of
    // the same row made during the send remains pending.
    auto removing = asOutcome<std::exception>(database->run([answers](AppDatabase& d) {
        for (const PendingTabPush& sent : answers)
            settlePendingTabPush(d, kPendingTablePushesKey, sent);
    }));
    const TaskOutcome<void> removed = co_await guard(this, removing);
    // A failed removal does not alter the answer, as the portal did accept the push. The record
    // then remains and the row is sent once more by the next resendPending.
    if (!removed)
        vlog(QStringLiteral("backoffice.tables.pending_not_cleared: %1").arg(removed.errorMessage()));
    co_return true;
}

void TablesManagement::startPush(std::vector<PendingTabPush> answers, PortalSend send) {
    if (!hasPortal())
        return;
    // Must come before pushAndCount is called: a QCoro task starts running at once and could reach
    // the decrement before the call returns.
    ++_pushesRunning;
    runUnawaited(pushAndCount(std::move(answers), std::move(send)), [](const QString& error) {
        vlog(QStringLiteral("backoffice.tables.push_failed: %1").arg(error));
    });
}

QCoro::Task<void> TablesManagement::pushAndCount(std::vector<PendingTabPush> answersArgument,
                                                 PortalSend sendArgument) {
    const std::vector<PendingTabPush> answers = answersArgument;
    const PortalSend send = sendArgument;
    // The object may be destroyed while the push is running, so the counter and the signal are
    // touched only if it still exists.
    const QPointer<TablesManagement> self(this);
    auto sending = sendTracked(answers, send);
    co_await guard(this, sending);
    // The signal belongs to the last push of an overlapping group: with two running, the first to
    // end takes the count from 2 to 1 silently and the second takes it to 0 and emits.
    if (self && --_pushesRunning == 0)
        Q_EMIT pushesSettled();
}

QCoro::Task<void> TablesManagement::resendPending() {
    if (!hasPortal())
        co_return;
    const QString tenant = _parts.tenantId;
    const QString location = _parts.locationId;
    struct Pending {
        PendingTabPush push;
        std::optional<TableFoundationEntry> row;
    };
    // The records and their rows are read in one job. The plan record has no row of its own, so it
    // gets none instead of being looked up as a table.
    auto reading = _parts.database->run([](AppDatabase& database) {
        std::vector<Pending> out;
        TableRepository tables(database);
        for (const PendingTabPush& push : readPendingTabPushes(database, kPendingTablePushesKey))
            out.push_back(Pending{push, push.id == QLatin1String(kPendingPlanId) ? std::nullopt
                                                                                 : tables.findById(push.id)});
        return out;
    });
    const std::vector<Pending> pending = co_await guard(this, reading);
    for (const Pending& item : pending) {
        const PendingTabPush push = item.push;
        PortalSend send;
        // This case must stay ahead of the missing-row case: the plan record never has a row and
        // would otherwise be dropped as a deleted table. The tables are listed only now, so the
        // plan goes out with their present positions.
        if (push.id == QLatin1String(kPendingPlanId)) {
            auto listing = list();
            const std::vector<TableFoundationEntry> all = co_await guard(this, listing);
            send = [all](TablePortalSyncService& portal) { return portal.pushPlan(all); };
        } else if (!item.row) {
            // The row is gone from this register: nothing left to tell.
            auto removing = _parts.database->run(
                [push](AppDatabase& d) { settlePendingTabPush(d, kPendingTablePushesKey, push); });
            co_await guard(this, removing);
            // The row's own state outweighs the kind recorded: a table recorded as created but
            // deleted since then is sent as a delete, not as a create.
            continue;
        } else if (push.kind == PendingTabPush::Kind::deleted || item.row->deletedAt) {
            send = [id = push.id](TablePortalSyncService& portal) { return portal.pushDelete(id); };
        } else if (push.kind == PendingTabPush::Kind::created) {
            send = [row = *item.row](TablePortalSyncService& portal) { return portal.pushCreate(row); };
        } else {
            send = [row = *item.row](TablePortalSyncService& portal) { return portal.pushUpdate(row); };
        }
        // Awaited inside the loop, so the pushes go out one at a time in list order. A refused
        // push does not stop the ones after it.
        auto sending = sendTracked({push}, send);
        co_await guard(this, sending);
    }
}

QCoro::Task<bool> TablesManagement::pull() {
    if (!hasPortal())
        co_return false;
    // The mark is left empty because this service only fetches; there is no push that could be
    // refused.
    std::shared_ptr<TablePortalSyncService> service(_parts.portal({}));
    if (!service)
        co_return false;
    auto fetching = service->fetchFromPortal();
    const std::vector<Json> items = co_await guard(this, fetching);
    // An empty answer is taken as nothing received, not as a portal without tables, so no local
    // row is touched.
    if (items.empty())
        co_return false;
    const QString tenant = _parts.tenantId;
    const QString location = _parts.locationId;
    const QDateTime at = now();
    auto writing = _parts.database->run([items, tenant, location, at](AppDatabase& database) {
        TableRepository tables(database);
        // Read once in the same job that writes the rows, just before the loop, so changes already
        // pending by then are respected.
        const std::vector<PendingTabPush> pending = readPendingTabPushes(database, kPendingTablePushesKey);
        for (const Json& item : items) {
            // An id that is missing or not a text finds no stored row here;
            // tafelSnapshotUitPortaal then throws on it.
            const Json* id = peerJsonField(item, "id");
            const std::optional<TableFoundationEntry> stored =
                id && id->is_string() ? tables.findById(id->get<QString>()) : std::nullopt;
            // A row changed or deleted here stays as it is.
            if (stored && (isPendingTabPush(pending, stored->id) || stored->deletedAt))
                continue;
            tables.upsertFromSnapshot(tafelSnapshotUitPortaal(item, tenant, location, at, stored));
        }
    });
    co_await writing;
    co_return true;
}

QFuture<TablesManagement::TrackedWrite> TablesManagement::writeTracked(const TableFoundationEntry& table,
                                                                       PendingTabPush::Kind kind) {
    // Decided before the job starts, so the job works with a plain copy and does not read this
    // object.
    const bool track = hasPortal();
    return _parts.database->run([table, kind, track](AppDatabase& database) {
        // The change number -1 stands for no record made; without a portal it is returned
        // unchanged.
        TrackedWrite written{PendingTabPush{table.id, kind, -1}, false};
        database.connection().transaction([&] {
            TableRepository tables(database);
            if (kind == PendingTabPush::Kind::created)
                tables.create(table);
            else if (kind == PendingTabPush::Kind::deleted)
                tables.softDelete(table);
            else
                tables.update(table);
            if (track) {
                // Has to be read before addPendingTabPush, since afterwards the row is always in
                // the list and fresh would be false for every table.
                written.fresh =
                    !isPendingTabPush(readPendingTabPushes(database, kPendingTablePushesKey), table.id);
                written.recorded =
                    addPendingTabPush(database, kPendingTablePushesKey, PendingTabPush{table.id, kind});
            }
        });
        return written;
    });
}

QCoro::Task<void> TablesManagement::create(QString numberArgument, QString labelArgument,
                                           QString seatsArgument, qint64 sortOrder) {
    refuseOnReplica();
    // A number of only spaces counts as empty: the method returns without an error and nothing is
    // written.
    const QString number = numberArgument.trimmed();
    if (number.isEmpty())
        co_return;
    const QString label = labelArgument.trimmed();
    const QDateTime at = now();
    TableFoundationEntry table;
    table.id = (_parts.ids ? *_parts.ids : UuidIdSource::instance()).newId();
    table.tenantId = _parts.tenantId;
    table.locationId = _parts.locationId;
    table.name = number;
    table.label = label.isEmpty() ? std::nullopt : std::optional<QString>(label);
    // Text that is not a whole number does not stop the creation; the table is stored without a
    // capacity.
    table.capacity = seatsArgument.trimmed().isEmpty() ? std::nullopt : stoelenUitTekst(seatsArgument);
    table.planRotation = 0;
    table.planShape = QStringLiteral("rect");
    table.isActive = true;
    table.version = 1;
    table.source = MasterdataSource::local;
    table.createdAt = at;
    table.updatedAt = at;
    table.sortOrder = sortOrder;
    // The write is awaited before the hub and the portal are told, so if storing fails neither
    // hears of a table that does not exist here.
    auto writing = writeTracked(table, PendingTabPush::Kind::created);
    const TrackedWrite written = co_await guard(this, writing);
    recordHubChange(table);
    startPush({written.recorded},
              [table](TablePortalSyncService& portal) { return portal.pushCreate(table); });
}

QCoro::Task<void> TablesManagement::update(TableFoundationEntry tableArgument) {
    refuseOnReplica();
    // A table passed in at version 4 is stored, recorded and pushed at version 5; the caller's
    // copy stays at 4 until it reads the list again.
    const TableFoundationEntry table = tafelGewijzigd(tableArgument, now());
    auto writing = writeTracked(table, PendingTabPush::Kind::updated);
    const TrackedWrite written = co_await guard(this, writing);
    recordHubChange(table);
    startPush({written.recorded},
              [table](TablePortalSyncService& portal) { return portal.pushUpdate(table); });
}

QCoro::Task<void> TablesManagement::remove(TableFoundationEntry tableArgument) {
    refuseOnReplica();
    const QDateTime at = now();
    // One moment serves as both the update and the deletion time. The row is kept as a soft
    // delete, which is how pull can recognise it and leave it deleted.
    TableFoundationEntry table = tafelGewijzigd(tableArgument, at);
    table.isActive = false;
    table.deletedAt = at;
    auto writing = writeTracked(table, PendingTabPush::Kind::deleted);
    const TrackedWrite written = co_await guard(this, writing);
    recordHubChange(table);
    startPush({written.recorded},
              [id = table.id](TablePortalSyncService& portal) { return portal.pushDelete(id); });
}

QCoro::Task<std::vector<TableFoundationEntry>>
TablesManagement::move(std::vector<TableFoundationEntry> shownArgument, int position, int step) {
    refuseOnReplica();
    const std::vector<TableFoundationEntry> moved = tafelsVerplaatst(shownArgument, position, step, now());
    // An impossible move ends here, before any write or push, and the empty list tells the caller
    // so.
    if (moved.empty())
        co_return moved;
    // One reorder for all; accepted, it settles the rows this move made pending (a row pending from before
    // still misses more than its position).
    std::vector<PendingTabPush> answers;
    for (const TableFoundationEntry& table : moved) {
        auto writing = writeTracked(table, PendingTabPush::Kind::updated);
        const TrackedWrite written = co_await guard(this, writing);
        // If A was already pending and B and C were not, only B and C are answered by the reorder.
        // A's record stays, and resendPending later sends that row in full.
        if (written.fresh)
            answers.push_back(written.recorded);
        recordHubChange(table);
    }
    // The portal gets the whole new order in one push, after all the rows have been stored.
    startPush(answers, [moved](TablePortalSyncService& portal) { return portal.pushReorder(moved); });
    co_return moved;
}

QCoro::Task<void> TablesManagement::savePlan(std::vector<TableFoundationEntry> shownArgument,
                                             std::vector<TafelPlekBewerking> plekkenArgument) {
    refuseOnReplica();
    const std::vector<TableFoundationEntry> shown = shownArgument;
    const std::vector<TafelPlekBewerking> plekken = plekkenArgument;
    // Works out the outcome before anything is written: the full list of tables, plus the indexes
    // of those whose placement changed. Only the latter are written and recorded, so untouched
    // tables keep their version.
    const PlattegrondOpslag opslag = plattegrondOpslag(shown, plekken, now());
    for (const std::size_t index : opslag.gewijzigd) {
        const TableFoundationEntry table = opslag.tafels[index];
        auto writing =
            _parts.database->run([table](AppDatabase& database) { TableRepository(database).update(table); });
        co_await guard(this, writing);
        recordHubChange(table);
    }
    // One record under the plan's own id stands for the whole plan, instead of a record for each
    // table. It keeps -1 without a portal, where startPush returns at once.
    PendingTabPush plan{QString::fromLatin1(kPendingPlanId), PendingTabPush::Kind::updated, -1};
    if (hasPortal()) {
        auto marking = _parts.database->run([plan](AppDatabase& database) {
            return addPendingTabPush(database, kPendingTablePushesKey, plan);
        });
        const PendingTabPush marked = co_await guard(this, marking);
        plan = marked;
    }
    // All tables are sent, not only the changed ones, just as resendPending does for a plan
    // record.
    startPush({plan},
              [tables = opslag.tafels](TablePortalSyncService& portal) { return portal.pushPlan(tables); });
}

TablesManagement& tablesManagementOf(PosShellSession& session) {
    static constexpr const char* kName = "venquil-tables-management";
    // The session's children serve as the registry, so no separate map is needed and the instance
    // disappears with its session. Only direct children are searched.
    if (auto* found =
            session.findChild<TablesManagement*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
        return *found;
    PosShellDependencies& deps = session.dependencies();
    TablesManagementParts parts;
    parts.database = &deps.database;
    parts.guard = deps.masterdataGuard.get();
    parts.distribution = deps.masterdata ? &deps.masterdata->distribution() : nullptr;
    parts.portalSync = deps.portalSync.get();
    // The factory is made once, here. Replacing the maker afterwards has no effect on a session
    // that already has its instance.
    parts.portal = tablePortalFactoryFor(deps);
    parts.tenantId = deps.tenantId;
    parts.locationId = deps.locationId;
    parts.deviceId = deps.deviceId;
    parts.clock = &session.clock();
    parts.ids = &session.ids();
    auto* made = new TablesManagement(std::move(parts), &session);
    // Without this name the lookup above would not find the instance, and each call would make
    // another one with its own push count.
    made->setObjectName(QString::fromLatin1(kName));
    return *made;
}

} // namespace venquil
