#pragma once

// The product availability store the sales side of every register uses. Each operation goes to the local
// store (always under this register's own tenant and location); on an extra register every change made at
// this register is also written as a sync outbox event for the main register ("stock.availability.*",
// version 1, key "voorraad:" + event id), committed together with the change (a savepoint inside the
// caller's transaction, when there is one). Whether this register runs as extra register is asked at each
// change; it answers "no" until the LAN runtime installs the real test.

#include "core/json/qt_json.h"
#include "core/repositories/catalogue/product_availability_repository.h"

#include <functional>
#include <memory>
#include <mutex>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;

// Synchronous; call inside a database job.
class VoorraadNaarHoofdkassa : public ProductAvailabilityRepository {
public:
    using DeviceIdSource = std::function<QString()>;
    using SatellietCheck = std::function<bool()>;

    VoorraadNaarHoofdkassa(AppDatabase& database, ProductAvailabilityRepository& local,
                           DeviceIdSource deviceId, IdSource& ids, const Clock& clock, QString tenantId,
                           QString locationId);

    // Safe from any thread. An empty test answers "not an extra register".
    void setIsSatelliet(SatellietCheck check);
    bool isSatelliet() const;

    ProductAvailabilityEntry setStatus(const QString& tenantId, const QString& locationId,
                                       const QString& productId, ProductAvailabilityStatus status,
                                       const AvailabilityChange& change = {}) override;
    std::optional<ProductAvailabilityEntry> findByProduct(const QString& tenantId, const QString& locationId,
                                                          const QString& productId) override;
    std::vector<ProductAvailabilityEntry> listAfwijkend(const QString& tenantId,
                                                        const QString& locationId) override;
    std::unique_ptr<AvailabilityWatch> watchAfwijkend(const QString& tenantId, const QString& locationId,
                                                      AvailabilityWatch::Listener onList,
                                                      AvailabilityWatch::ErrorListener onError = {}) override;
    int allesOpVoorraad(const std::optional<QString>& actorName, const QString& tenantId,
                        const QString& locationId) override;
    VoorraadMutatie telBij(qint64 count, const QString& tenantId, const QString& locationId,
                           const QString& productId) override;
    VoorraadMutatie telAf(qint64 count, const QString& tenantId, const QString& locationId,
                          const QString& productId) override;

private:
    void geefDoor(const QString& eventType, const QString& tenantId, const QString& locationId, Json payload);

    AppDatabase& _database;
    ProductAvailabilityRepository& _local;
    DeviceIdSource _deviceId;
    IdSource& _ids;
    const Clock& _clock;
    QString _tenantId;
    QString _locationId;
    mutable std::mutex _mutex;
    SatellietCheck _isSatelliet;
};

} // namespace venquil
