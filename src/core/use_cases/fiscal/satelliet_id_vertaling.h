#pragma once

// The translation of an extra register's own tenant and location ids into the ids of the business it
// joined. The join stores the business's ids ("satelliet.zaak_tenant_id", "satelliet.zaak_locatie_id" in
// the key-value store); every start loads them once. Until a join stored them the translation leaves
// every id as it is. Thread-safe: the fiscal journal asks it on the database worker.

#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/use_cases/fiscal/satellite_id_translation.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace venquil {

class AppDatabase;

class SatellietIdVertaling final : public SatelliteIdTranslation {
public:
    static constexpr const char* kTenantKey = "satelliet.zaak_tenant_id";
    static constexpr const char* kLocationKey = "satelliet.zaak_locatie_id";

    // Loads nothing yet; `gereed` starts the load. Both must outlive every job this starts.
    SatellietIdVertaling(AppDatabase& database, QString ownTenantId, QString ownLocationId);

    // Completes once the stored business ids are read; the first call starts the read, later calls share
    // it. A failing read is logged and leaves the ids unknown (the translation is then loaded and empty).
    QFuture<void> gereed();
    bool isLoaded() const override;

    TranslatedIds vertaal(const QString& tenantId, const QString& locationId) const override;
    EquivalentIdSets gelijkwaardig(const QString& tenantId, const QString& locationId) const override;
    // The same for one id, tenant or location, as the cash drawer ledger asks it.
    EquivalentIds equivalentIds() const;

    // Adopts the business's ids (both non-empty after trimming): at once for this process, and stored when
    // they differ from the stored pair. A failing store is logged and swallowed.
    QFuture<void> zet(const QString& locationId, const QString& tenantId);

    std::optional<TranslatedIds> zaakIds() const override;

private:
    struct State {
        bool loaded = false;
        bool adopted = false; // set by zet: a later load keeps these
        QString tenantId;
        QString locationId;
    };
    State state() const;

    AppDatabase& _database;
    const QString _ownTenantId;
    const QString _ownLocationId;
    // Shared with the load job, which holds it by value: the job never reads this object.
    struct Shared {
        std::mutex mutex;
        State state;
    };
    const std::shared_ptr<Shared> _shared = std::make_shared<Shared>();
    std::mutex _loadingMutex;
    std::optional<QFuture<void>> _loading;
};

} // namespace venquil
