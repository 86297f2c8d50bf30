#pragma once

// The hub's location counters start where the counters of the register that runs it stand: at its first
// start (the register's numbers of the day go on), and after a Z the register made while it ran no hub
// (its numbering restarted, not where an earlier run of the hub left them).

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

// When the note is there, or the hub has no counters for the location yet: the hub's receipt and order
// counters of the location take the register's own (the note goes). True when the counters were set.
QCoro::Task<bool> startHubCountersWhereRegisterStands(AppDatabase* database,
                                                      std::shared_ptr<HubDatabase> hubDatabase,
                                                      std::shared_ptr<HubStateStore> store,
                                                      QString locationId);

} // namespace venquil
