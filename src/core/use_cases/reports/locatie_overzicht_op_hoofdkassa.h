#pragma once

// The main register's location overview: every register's "sale.finalized" events that its sync outbox
// holds (its own, those the other registers posted to it and those rebuilt from relayed receipts), read for
// a period and built into the overview object.

#include "core/runtime/clock.h"
#include "core/use_cases/reports/locatie_overzicht.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace venquil {

class AppDatabase;

// Synchronous; call inside a register-database job. The known registers are gathered by the caller (they
// come from the hub database, which is never reached from a register job).
class LocatieOverzichtOpHoofdkassa {
public:
    LocatieOverzichtOpHoofdkassa(AppDatabase& database, std::function<QString()> tenantId,
                                 std::function<QString()> locationId,
                                 const Clock& clock = SystemClock::instance());

    // Rows that cannot be read are left out; every synchronisation state counts.
    Json bereken(const QDateTime& from, const QDateTime& to, const std::vector<LokaalBekendApparaat>& bekend);

private:
    AppDatabase& _database;
    std::function<QString()> _tenantId;
    std::function<QString()> _locationId;
    const Clock& _clock;
};

} // namespace venquil
