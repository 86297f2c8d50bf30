/*
 * Wraps the local availability store: reads pass straight through, while writes run in a
 * transaction that changes the local store first and then, on an extra register, puts an event in
 * the outbox. The local store is addressed with the tenant and location given at construction; the
 * ids passed to a write go on the event row. Status reports and resets send the resulting state or
 * action, counter changes send a signed difference. An exception while the event is written leaves
 * the transaction block and takes the local change with it.
 */
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

namespace venquil {

namespace voorraad_naar_hoofdkassa_detail {

// Keeps the key in the payload with an explicit null when there is no name.
Json nameOrNull(const std::optional<QString>& name) {
    return name ? Json(*name) : Json(nullptr);
}

} // namespace voorraad_naar_hoofdkassa_detail

// The database, local store, id source and clock are held by reference and must outlive this
// object.
VoorraadNaarHoofdkassa::VoorraadNaarHoofdkassa(AppDatabase& database, ProductAvailabilityRepository& local,
                                               DeviceIdSource deviceId, IdSource& ids, const Clock& clock,
                                               QString tenantId, QString locationId)
    : ProductAvailabilityRepository(database, ids, clock), _database(database), _local(local),
      _deviceId(std::move(deviceId)), _ids(ids), _clock(clock), _tenantId(std::move(tenantId)),
      _locationId(std::move(locationId)) {}

void VoorraadNaarHoofdkassa::setIsSatelliet(SatellietCheck check) {
    std::lock_guard lock(_mutex);
    _isSatelliet = std::move(check);
}

// Copies the test under the lock and calls it after release. The mutex is not recursive, so a test
// that called setIsSatelliet while the lock was held would deadlock, and a slow test would hold up
// other threads.
bool VoorraadNaarHoofdkassa::isSatelliet() const {
    SatellietCheck check;
    {
        std::lock_guard lock(_mutex);
        check = _isSatelliet;
    }
    // Calling an empty std::function throws, so emptiness is tested first.
    return check && check();
}

// Must run inside the transaction of the change it reports, since it opens none itself and the two
// have to succeed or fail together.
void VoorraadNaarHoofdkassa::geefDoor(const QString& eventType, const QString& tenantId,
                                      const QString& locationId, Json payload) {
    // One new id serves as row id, event id and tail of the idempotency key, so the three can be
    // matched, and two separate changes get different keys even when their payloads are equal.
    const QString eventId = _ids.newId();
    SyncEventOutboxInsert insert;
    insert.id = eventId;
    insert.eventId = eventId;
    insert.idempotencyKey = QStringLiteral("voorraad:") + eventId;
    insert.tenantId = tenantId;
    insert.locationId = locationId;
    // Asked anew for each event, so a device id that becomes known after construction is picked
    // up; without a source the field is empty.
    insert.deviceId = _deviceId ? _deviceId() : QString();
    insert.eventType = eventType;
    insert.eventVersion = 1;
    insert.payloadJson = jsonText(payload);
    insert.occurredAt = _clock.nowUtc().toUTC();
    SyncEventOutboxRepository(_database, _clock).insertPending(insert);
}

ProductAvailabilityEntry VoorraadNaarHoofdkassa::setStatus(const QString& tenantId, const QString& locationId,
                                                           const QString& productId,
                                                           ProductAvailabilityStatus status,
                                                           const AvailabilityChange& change) {
    // The change and its event commit together: a failed event write undoes the change, so nothing is
    // changed here that the main register never hears of.
    return _database.connection().transaction([&] {
        const ProductAvailabilityEntry entry =
            _local.setStatus(_tenantId, _locationId, productId, status, change);
        // A change that carries its own time was taken over from elsewhere and is not reported back.
        if (!change.updatedAt && isSatelliet()) {
            Json payload = Json::object();
            payload["productId"] = productId;
            payload["status"] = toString(status);
            // Count and time come from the stored entry, so the event carries what the local store
            // kept rather than what was requested.
            payload["remainingCount"] = entry.remainingCount ? Json(*entry.remainingCount) : Json(nullptr);
            payload["updatedByName"] = voorraad_naar_hoofdkassa_detail::nameOrNull(change.actorName);
            payload["updatedAt"] = entry.updatedAt.toUTC().toString(Qt::ISODateWithMs);
            geefDoor(QStringLiteral("stock.availability.reported"), tenantId, locationId, std::move(payload));
        }
        return entry;
    });
}

std::optional<ProductAvailabilityEntry> VoorraadNaarHoofdkassa::findByProduct(const QString&, const QString&,
                                                                              const QString& productId) {
    // The tenant and location parameters are unnamed because they are ignored; this read, like the
    // two after it, uses the register's own.
    return _local.findByProduct(_tenantId, _locationId, productId);
}

std::vector<ProductAvailabilityEntry> VoorraadNaarHoofdkassa::listAfwijkend(const QString&, const QString&) {
    return _local.listAfwijkend(_tenantId, _locationId);
}

std::unique_ptr<AvailabilityWatch>
VoorraadNaarHoofdkassa::watchAfwijkend(const QString&, const QString&, AvailabilityWatch::Listener onList,
                                       AvailabilityWatch::ErrorListener onError) {
    return _local.watchAfwijkend(_tenantId, _locationId, std::move(onList), std::move(onError));
}

int VoorraadNaarHoofdkassa::allesOpVoorraad(const std::optional<QString>& actorName, const QString& tenantId,
                                            const QString& locationId) {
    return _database.connection().transaction([&] {
        const int removed = _local.allesOpVoorraad(actorName, _tenantId, _locationId);
        // Sent even when no row was removed here, unlike the counter changes below, which need a
        // positive delta.
        if (isSatelliet()) {
            Json payload = Json::object();
            payload["updatedByName"] = voorraad_naar_hoofdkassa_detail::nameOrNull(actorName);
            payload["updatedAt"] = _clock.nowUtc().toUTC().toString(Qt::ISODateWithMs);
            geefDoor(QStringLiteral("stock.availability.reset"), tenantId, locationId, std::move(payload));
        }
        return removed;
    });
}

VoorraadMutatie VoorraadNaarHoofdkassa::telBij(qint64 count, const QString& tenantId,
                                               const QString& locationId, const QString& productId) {
    return _database.connection().transaction([&] {
        const VoorraadMutatie mutatie = _local.telBij(count, _tenantId, _locationId, productId);
        // A delta of 0 means the counter did not move, so there is nothing to report.
        if (mutatie.delta > 0 && isSatelliet()) {
            Json payload = Json::object();
            payload["productId"] = productId;
            // Sends the change the local store reports rather than the count asked for, so the
            // event matches what happened here.
            payload["delta"] = mutatie.delta;
            geefDoor(QStringLiteral("stock.availability.counted"), tenantId, locationId, std::move(payload));
        }
        return mutatie;
    });
}

VoorraadMutatie VoorraadNaarHoofdkassa::telAf(qint64 count, const QString& tenantId,
                                              const QString& locationId, const QString& productId) {
    return _database.connection().transaction([&] {
        const VoorraadMutatie mutatie = _local.telAf(count, _tenantId, _locationId, productId);
        if (mutatie.delta > 0 && isSatelliet()) {
            Json payload = Json::object();
            payload["productId"] = productId;
            // The local store reports a deduction as a positive number, while the event uses one
            // signed field for both directions: taking 3 off is sent as -3, adding 3 as 3.
            payload["delta"] = -mutatie.delta;
            geefDoor(QStringLiteral("stock.availability.counted"), tenantId, locationId, std::move(payload));
        }
        return mutatie;
    });
}

} // namespace venquil
