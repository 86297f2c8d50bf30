#pragma once

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QString>

namespace venquil {

class AppDatabase;

// Fills the register database with a small, complete example shop for one tenant and location: VAT
// rates, revenue groups, payment methods, roles and users, screen categories, products with prices,
// tables and a cash drawer. Run it through the bus in one transaction.
struct ProvisionDemoDataCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    bool includeDemoPrintTarget = false; // only recorded in the audit event; no print target is seeded
    QString managerPin;                  // empty: "Manager" gets no PIN (an existing one is kept)
    QString cashierPin;                  // empty: "Kassier" gets no PIN (an existing one is kept)
};

// What the seeding wrote, per kind of row.
struct ProvisionDemoDataResult {
    int users = 0;
    int taxRates = 0;
    int revenueGroups = 0;
    int screenCategories = 0;
    int products = 0;
    int paymentMethods = 0;
    int tables = 0;
    int cashDrawerStates = 0;
    int printTargets = 0;

    // The nine counts under their field names, in the order above.
    Json toMap() const;

    bool operator==(const ProvisionDemoDataResult&) const = default;
};

// Every seeded row has a fixed id, so a second run brings the same rows back to their example values
// instead of adding new ones. It refuses a register that already holds sales, orders or cash drawer
// sessions or movements, and never overwrites an existing cash drawer state. Succeeds with the counts
// 2, 2, 4, 5, 20, 2, 10, 1 and 0.

class ProvisionDemoDataCommandExecutor final
    : public RuntimeCommandExecutor<ProvisionDemoDataCommand, ProvisionDemoDataResult> {
public:
    static constexpr const char* kRegisterInUseCode = "demo_data.register_in_use";

    explicit ProvisionDemoDataCommandExecutor(AppDatabase& database, IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<ProvisionDemoDataResult> execute(const ProvisionDemoDataCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
