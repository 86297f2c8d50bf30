#pragma once

// The main register's side of the extra registers' stock events ("stock.availability.counted", "...reported",
// "...reset"): each idempotency key is applied once to the main register's own store and remembered for good
// in `hub_voorraad_ontvangen` (made on first use).

#include "core/runtime/clock.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

class AppDatabase;
class ProductAvailabilityRepository;

// Synchronous; call inside the receiver's database job (and transaction).
class VoorraadVanSatelliet {
public:
    VoorraadVanSatelliet(AppDatabase& database, ProductAvailabilityRepository& store,
                         const Clock& clock = SystemClock::instance());

    // True: applied now or before (an outdated report is acknowledged without a change); false: refused
    // (unknown type, missing product id, non-numeric delta, unreadable report time), nothing changed.
    bool verwerk(const QString& eventType, const QString& locationId, const Json& payload,
                 const QString& sleutel, const QString& tenantId);

private:
    bool pasToe(const QString& eventType, const QString& locationId, const Json& payload,
                const QString& tenantId);

    AppDatabase& _database;
    ProductAvailabilityRepository& _store;
    const Clock& _clock;
};

} // namespace venquil
