/*
 * Copies a register's own receipt and order counters into the hub's counters for one location. The
 * work is a chain of database jobs: read the note and the counters from the register database, set
 * the counters in the hub database, then clear the note. A failed read or set is logged and gives
 * false instead of an exception.
 */
#include "app/network/hub_counter_restart.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

#include <optional>

namespace venquil {

namespace hub_counter_restart_detail {

QString restartKey(const QString& locationId) {
    return QStringLiteral("hub.tellers_herstart.") + locationId;
}

} // namespace hub_counter_restart_detail

void markHubCountersRestart(AppDatabase& database, const QString& locationId) {
    PosLocalKvRepository(database).setBool(hub_counter_restart_detail::restartKey(locationId), true);
}

QCoro::Task<bool> startHubCountersWhereRegisterStands(AppDatabase* database,
                                                      std::shared_ptr<HubDatabase> hubDatabaseArgument,
                                                      std::shared_ptr<HubStateStore> storeArgument,
                                                      QString locationIdArgument) {
    const std::shared_ptr<HubDatabase> hubDatabase = hubDatabaseArgument;
    const std::shared_ptr<HubStateStore> store = storeArgument;
    const QString locationId = locationIdArgument;
    if (!database || !hubDatabase || !store)
        co_return false;
    using Standen = DeviceReceiptSequenceRepository::Standen;
    struct Read {
        bool marked = false;
        Standen standen;
    };
    auto reading = asOutcome(database->run([locationId](AppDatabase& d) {
        Read read;
        read.marked = PosLocalKvRepository(d).getBool(hub_counter_restart_detail::restartKey(locationId));
        // A register with no stored counters for the location counts as a default Standen rather
        // than as a failure.
        read.standen = DeviceReceiptSequenceRepository(d).standen(locationId).value_or(Standen{});
        return read;
    }));
    const TaskOutcome<Read> read = co_await reading;
    if (!read) {
        vlog(QStringLiteral("[hub] tellers van deze kassa niet gelezen: ") + read.errorMessage());
        co_return false;
    }
    const Read facts = read.value();
    // A hub without counters for the location yet starts from this register's as well.
    auto setting = asOutcome(hubDatabase->run([store, locationId, facts](HubDatabase&) {
        // Without the note, counters the hub already has are kept. With the note they are
        // overwritten, whatever they stand at.
        if (!facts.marked && store->receiptSequence(locationId))
            return false;
        store->restartSequencesAt(locationId, facts.standen.receipt, facts.standen.order);
        return true;
    }));
    const TaskOutcome<bool> set = co_await setting;
    if (!set) {
        vlog(QStringLiteral("[hub] locatietellers niet gezet: ") + set.errorMessage());
        co_return false;
    }
    // Cleared after the hub took the counters: had the set failed, the note would still be there
    // and the next call would try again. A failed clear is logged and does not change the result.
    if (facts.marked) {
        auto clearing = asOutcome(database->run([locationId](AppDatabase& d) {
            PosLocalKvRepository(d).setString(hub_counter_restart_detail::restartKey(locationId),
                                              std::nullopt);
        }));
        const TaskOutcome<void> cleared = co_await clearing;
        if (!cleared)
            vlog(QStringLiteral("[hub] herstartnotitie niet gewist: ") + cleared.errorMessage());
    }
    // False here means one thing: there was no note and the hub already had counters for the
    // location.
    if (!set.value())
        co_return false;
    // The 0 for a missing order counter is for this log text; the hub was given the empty value
    // itself.
    vlog(QStringLiteral("[hub] locatietellers gestart op de tellers van deze kassa: bon=%1 order=%2")
             .arg(facts.standen.receipt)
             .arg(facts.standen.order.value_or(0)));
    co_return true;
}

} // namespace venquil
