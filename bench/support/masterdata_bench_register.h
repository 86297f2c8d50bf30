#pragma once

// Master data for the benchmarks: product changes as the main register records them, the main register's
// changelog filled straight in, and an extra register with its own empty file, the apply path as the LAN
// wiring builds it (replica guard, apply handlers, distribution service) and the resync service.

#include "core/domain/masterdata_sync_entries.h"
#include "core/hub/hub_state_records.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace venquil {
class AppDatabase;
class MasterdataApplyRegistry;
class MasterdataReconnectResyncService;
class ProductRepository;
class RuntimeMasterdataAuthorityGuard;
class RuntimeMasterdataDistributionService;
} // namespace venquil

namespace venquil::bench {

extern const QString kMasterdataBenchTenant;

// The change of product "p-<n>" (five digits) to `version`, made at `at` by the main register.
MasterdataChangeEvent masterdataBenchProductChange(int n, qint64 version, const QDateTime& at);

// The live event of a change, as the main register's hub sends it ("hub-evt-<eventNumber>").
HubEventEnvelope masterdataBenchEnvelope(const MasterdataChangeEvent& change, qint64 eventNumber);

// Writes the changes into a register's changelog in one transaction, as its recordings leave them.
void appendMasterdataBenchChangelog(AppDatabase& database, const std::vector<MasterdataChangeEvent>& changes);

// COUNT(*) of a table of the register file; throws when it cannot be read.
qint64 masterdataBenchRows(AppDatabase& database, const char* table);

class MasterdataBenchRegister {
public:
    MasterdataBenchRegister();
    ~MasterdataBenchRegister();
    MasterdataBenchRegister(const MasterdataBenchRegister&) = delete;
    MasterdataBenchRegister& operator=(const MasterdataBenchRegister&) = delete;

    AppDatabase& database() { return *_database; }
    RuntimeMasterdataDistributionService& distribution() { return *_distribution; }
    MasterdataReconnectResyncService& resync() { return *_resync; }

private:
    QTemporaryDir _folder;
    std::unique_ptr<AppDatabase> _database;
    std::unique_ptr<ProductRepository> _products;
    std::unique_ptr<MasterdataApplyRegistry> _registry;
    std::unique_ptr<RuntimeMasterdataAuthorityGuard> _guard;
    std::unique_ptr<RuntimeMasterdataDistributionService> _distribution;
    std::unique_ptr<MasterdataReconnectResyncService> _resync;
};

} // namespace venquil::bench
