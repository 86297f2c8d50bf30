#pragma once

// One join attempt of an extra register at its main register: fetch the location context, check the
// tenant, take over the main register's print routing, fetch all master data and replace the local copy
// with it (optionally emptied first, in the same transaction), restore this register's own printer
// targets, check that products and users arrived and that the critical master data is complete, and only
// then declare the register ready. Every step moves the join state machine and writes a diagnostic line
// in the channel "join". A failure it knows ends the run in a join state with a failure code; only an
// unexpected error escapes. One orchestrator per run; everything runs on the event loop.

#include "core/hub/hub_location_context.h"
#include "core/masterdata/parity/masterdata_parity_snapshot.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class AppDatabase;
class Clock;
class MasterdataParityDiagnostics;
class MasterdataReconnectResyncService;
class SatelliteJoinNotifier;
class VenquilHubHttpClient;

// The location context this register adopted from its main register; empty at first.
struct SatelliteLocationContextHolder {
    std::optional<HubLocationContext> context;
};

// Replays the stored master data into the in-memory stores inside a database job; gives how many
// entries it replayed.
using MasterdataInMemoryStoreHydrator = std::function<qint64(AppDatabase&)>;

struct SatelliteBootstrapResult {
    bool success = false;
    // Master data changes applied; 0 when the run failed before the data was in.
    qint64 appliedEvents = 0;
    std::optional<QString> failureCode;
    std::optional<HubLocationContext> locationContext;
    // Active products and users found by the minimum data gate (0 or 1); absent when it did not run.
    std::optional<qint64> productCount;
    std::optional<qint64> userCount;
    std::optional<MasterdataParitySnapshot> parity;
};

struct SatelliteBootstrapInputs {
    AppDatabase* database = nullptr;
    MasterdataReconnectResyncService* resyncService = nullptr;
    SatelliteJoinNotifier* joinNotifier = nullptr;
    SatelliteLocationContextHolder* locationContextHolder = nullptr;
    // This register's own tenant id; empty when it has none (the main register's is then taken).
    QString localTenantId;
    // Without it the parity gate is skipped.
    MasterdataParityDiagnostics* parityDiagnostics = nullptr;
    MasterdataInMemoryStoreHydrator hydrator;
    bool wipeBeforeSync = false;
    int minimumProductCount = 1;
    int minimumUserCount = 1;
    const Clock* clock = nullptr; // none: the system clock
};

class SatelliteBootstrapOrchestrator {
public:
    static constexpr int kResyncPageSize = 500;

    // Database, resync service, join notifier and context holder are required and must outlive the run.
    explicit SatelliteBootstrapOrchestrator(SatelliteBootstrapInputs inputs);

    // `client` stays alive until the run ends.
    QCoro::Task<SatelliteBootstrapResult> run(VenquilHubHttpClient& client);

private:
    QCoro::Task<void> adoptPrintRouting(HubLocationContext context);
    QCoro::Task<void> restorePrinterTargets();

    SatelliteBootstrapInputs _inputs;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
