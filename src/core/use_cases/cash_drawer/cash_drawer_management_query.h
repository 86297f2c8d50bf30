#pragma once

// What the cash management page shows of the drawer ledger of a location: whether a cash period is open,
// the cash that should be in the drawer, the balance per owning payment method and the latest movements
// of the open periods.

#include "core/domain/money/cash_drawer_management_view.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"

#include <QString>

namespace venquil {

class AppDatabase;

// Synchronous; call inside a database job. Keeps no state between loads; database errors reach the caller.
class CashDrawerManagementQuery {
public:
    static constexpr int kRecentMovementLimit = 40;

    // `equivalentIds` names the tenant and location ids that count as the same business on a register
    // joined to a main register (the satellite id translation, already loaded); none on other registers.
    explicit CashDrawerManagementQuery(AppDatabase& database, EquivalentIds equivalentIds = {})
        : _database(database), _equivalentIds(std::move(equivalentIds)) {}

    // The empty snapshot when the location has no open period.
    CashDrawerManagementSnapshot load(const QString& locationId, const QString& tenantId) const;

private:
    QStringList idSet(const QString& id) const;

    AppDatabase& _database;
    EquivalentIds _equivalentIds;
};

} // namespace venquil
