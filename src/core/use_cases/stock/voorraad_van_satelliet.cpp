/*
 * Applies stock events from extra registers to the main register's store, each idempotency key
 * once. The public entry checks the key, lets the private method validate and apply the event, and
 * records the key only after that succeeded. All three steps share one transaction on the
 * database's connection, so a change and its key cannot be saved apart. The store passed in must
 * therefore write to that same database.
 */
#include "core/use_cases/stock/voorraad_van_satelliet.h"

#include "core/database/app_database.h"
#include "core/domain/catalogue/product_availability.h"
#include "core/json/qt_json.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/use_cases/stock/voorraad_stand.h"

#include <limits>

namespace venquil {

namespace voorraad_van_satelliet_detail {

// IF NOT EXISTS keeps the keys of earlier runs, which is what makes a repeated event recognisable
// after a restart.
void ensureOntvangenTable(sql::Connection& connection) {
    connection.once("hub_voorraad_ontvangen.table", [&] {
        connection.exec(
            "CREATE TABLE IF NOT EXISTS hub_voorraad_ontvangen (sleutel TEXT NOT NULL PRIMARY KEY, "
            "ontvangen_op INTEGER NOT NULL)");
    });
}

} // namespace voorraad_van_satelliet_detail

// Only references are kept, so the database, store and clock must outlive this object.
VoorraadVanSatelliet::VoorraadVanSatelliet(AppDatabase& database, ProductAvailabilityRepository& store,
                                           const Clock& clock)
    : _database(database), _store(store), _clock(clock) {}

bool VoorraadVanSatelliet::verwerk(const QString& eventType, const QString& locationId, const Json& payload,
                                   const QString& sleutel, const QString& tenantId) {
    namespace d = voorraad_van_satelliet_detail;
    sql::Connection& connection = _database.connection();
    // The key check, the change and the key row commit together (a savepoint inside the receiver's
    // transaction).
    return connection.transaction([&] {
        d::ensureOntvangenTable(connection);
        // A known key is acknowledged before the payload is looked at; without this a resent count
        // of -2 would take off 2 again.
        if (connection.queryScalar<qint64>("SELECT 1 FROM hub_voorraad_ontvangen WHERE sleutel = ?", sleutel))
            return true;
        // A refused event leaves no key row, so the same key can still be applied when it arrives
        // again with a usable payload.
        if (!pasToe(eventType, locationId, payload, tenantId))
            return false;
        // An outdated report and a zero delta also get a key row, since they count as handled. The
        // time is this register's, in milliseconds.
        connection.execute(
            "INSERT OR IGNORE INTO hub_voorraad_ontvangen (sleutel, ontvangen_op) VALUES (?, ?)", sleutel,
            _clock.nowUtc().toMSecsSinceEpoch());
        return true;
    });
}

bool VoorraadVanSatelliet::pasToe(const QString& eventType, const QString& locationId, const Json& payload,
                                  const QString& tenantId) {
    namespace d = voorraad_van_satelliet_detail;
    if (!payload.is_object())
        return false;
    if (eventType == QLatin1String("stock.availability.counted")) {
        const std::optional<QString> productId = voorraadTekst(payload, "productId");
        const auto deltaIt = payload.find("delta");
        if (!productId || productId->isEmpty() || deltaIt == payload.end())
            return false;
        const std::optional<qint64> delta = voorraadGetal(*deltaIt);
        // The lowest 64-bit number has no positive counterpart to count down by.
        if (!delta || *delta == std::numeric_limits<qint64>::min())
            return false;
        // The sign picks the direction and the store gets a positive amount: -3 calls telAf with
        // 3, and 3 calls telBij with 3. Zero, or a fraction such as -0.5 that truncates to zero,
        // calls neither and is still accepted.
        if (*delta < 0)
            _store.telAf(-*delta, tenantId, locationId, *productId);
        else if (*delta > 0)
            _store.telBij(*delta, tenantId, locationId, *productId);
        return true;
    }
    if (eventType == QLatin1String("stock.availability.reported")) {
        const std::optional<QString> productId = voorraadTekst(payload, "productId");
        const std::optional<QDateTime> reportedAt = voorraadTijd(payload);
        // Unlike in neemVoorraadStandOver, the clock is no fallback here: the time decides which
        // report wins, so a report without one is refused.
        if (!productId || productId->isEmpty() || !reportedAt)
            return false;
        // With a stored time of 12:00:05.900, a report of 12:00:05.100 is applied, because both
        // fall in second 5; one of 12:00:04.999 is acknowledged and dropped. A product without a
        // stored entry takes any report.
        const auto current = _store.findByProduct(tenantId, locationId, *productId);
        // An older report loses; one of the same second as the stored state wins (the later arrival).
        if (current && reportedAt->toSecsSinceEpoch() < current->updatedAt.toSecsSinceEpoch())
            return true;
        AvailabilityChange change;
        // A missing or unreadable count does not refuse the report; the status is then stored
        // without a number.
        const auto countIt = payload.find("remainingCount");
        if (countIt != payload.end())
            change.remainingCount = voorraadGetal(*countIt);
        change.actorName = voorraadTekst(payload, "updatedByName");
        // The report's own time, so a later report is compared with when it happened, not when it arrived.
        change.updatedAt = *reportedAt;
        _store.setStatus(tenantId, locationId, *productId,
                         parseProductAvailabilityStatus(voorraadTekst(payload, "status")), change);
        return true;
    }
    if (eventType == QLatin1String("stock.availability.reset")) {
        // A reset covers the whole location, so it needs no product id. The payload's time is not
        // read, and no age comparison takes place.
        _store.allesOpVoorraad(voorraadTekst(payload, "updatedByName"), tenantId, locationId);
        return true;
    }
    return false;
}

} // namespace venquil
