#pragma once

// A register that closes its day (Z) while it runs no hub restarts its own counters only; when it later
// runs the hub of its location, the hub's location counters start where the register's own counters then
// stand, not where an earlier run of the hub left them.

#include <QCoroTask>
#include <QString>

#include <memory>

namespace venquil {

class AppDatabase;
class HubDatabase;
class HubStateStore;

// Notes, in the register database, that the register's counters of the location restarted without the
// hub's. Runs inside a database job.
void markHubCountersRestart(AppDatabase& database, const QString& locationId);

// When the note is there: the hub's receipt and order counters of the location take the register's own,
// and the note goes. True when the counters were set.
QCoro::Task<bool> startHubCountersWhereRegisterStands(AppDatabase* database,
                                                      std::shared_ptr<HubDatabase> hubDatabase,
                                                      std::shared_ptr<HubStateStore> store,
                                                      QString locationId);

} // namespace venquil
