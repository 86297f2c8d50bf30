/*
 * Maps a register's own tenant and location ids to those of the business it joined, and tells
 * which ids stand for the same thing. The business pair sits in a mutex-guarded state that is
 * filled by gereed, from the key-value store, or by zet, which changes memory first and then
 * stores the pair. Queries work on a copy of that state and hand ids back unchanged until a
 * complete pair is known.
 */
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/pos_local_kv_repository.h"

#include <exception>
#include <memory>

namespace venquil {

namespace {

// Half a pair counts as none, so a tenant is not translated while the location is still unknown.
bool known(const QString& tenantId, const QString& locationId) {
    return !tenantId.isEmpty() && !locationId.isEmpty();
}

// The id itself, then the other of the pair when the id is one of them.
QStringList equivalentsOf(const QString& id, const QString& own, const QString& business) {
    // With own "a" and business "b", "a" gives [a, b], "b" gives [b, a] and an unrelated "c" gives
    // [c]. Equal own and business ids give one item.
    QStringList ids{id};
    if (id == own || id == business) {
        for (const QString& other : {own, business})
            if (!other.isEmpty() && !ids.contains(other))
                ids.push_back(other);
    }
    return ids;
}

} // namespace

SatellietIdVertaling::SatellietIdVertaling(AppDatabase& database, QString ownTenantId, QString ownLocationId)
    : _database(database), _ownTenantId(std::move(ownTenantId)), _ownLocationId(std::move(ownLocationId)) {}

SatellietIdVertaling::State SatellietIdVertaling::state() const {
    // Returns a copy made under the lock, so a caller sees a tenant and location that were set
    // together.
    const std::lock_guard lock(_shared->mutex);
    return _shared->state;
}

QFuture<void> SatellietIdVertaling::gereed() {
    // A lock of its own: on the database worker the load runs inline and takes the state lock.
    const std::lock_guard lock(_loadingMutex);
    // The future is kept even when the read failed, so a later call does not read again.
    if (!_loading) {
        _loading = _database.run([shared = _shared](AppDatabase& job) {
            std::optional<QString> tenantId;
            std::optional<QString> locationId;
            try {
                PosLocalKvRepository kv(job);
                tenantId = kv.getString(QString::fromLatin1(kTenantKey));
                locationId = kv.getString(QString::fromLatin1(kLocationKey));
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[SatellietIdVertaling] zaak-ids niet gelezen: ") +
                     QString::fromUtf8(error.what()));
            }
            // Locked only after the database read. If zet ran in the meantime, adopted is already
            // set and the older stored pair is dropped.
            const std::lock_guard inner(shared->mutex);
            if (!shared->state.adopted && tenantId && locationId &&
                known(tenantId->trimmed(), locationId->trimmed())) {
                shared->state.tenantId = tenantId->trimmed();
                shared->state.locationId = locationId->trimmed();
            }
            // Also set after a failed read; otherwise the journal service would keep refusing to
            // append.
            shared->state.loaded = true;
        });
    }
    return *_loading;
}

bool SatellietIdVertaling::isLoaded() const {
    return state().loaded;
}

std::optional<TranslatedIds> SatellietIdVertaling::zaakIds() const {
    const State s = state();
    if (!known(s.tenantId, s.locationId))
        return std::nullopt;
    return TranslatedIds{s.tenantId, s.locationId};
}

TranslatedIds SatellietIdVertaling::vertaal(const QString& tenantId, const QString& locationId) const {
    const std::optional<TranslatedIds> business = zaakIds();
    if (!business)
        return {tenantId, locationId};
    // Each id is translated on its own. With own t1/l1 and business T/L, the pair t1/l9 becomes
    // T/l9.
    return {tenantId == _ownTenantId ? business->tenantId : tenantId,
            locationId == _ownLocationId ? business->locationId : locationId};
}

EquivalentIdSets SatellietIdVertaling::gelijkwaardig(const QString& tenantId,
                                                     const QString& locationId) const {
    const std::optional<TranslatedIds> business = zaakIds();
    if (!business)
        return {{locationId}, {tenantId}};
    // The result lists locations first and tenants second, the reverse of the parameters.
    return {equivalentsOf(locationId, _ownLocationId, business->locationId),
            equivalentsOf(tenantId, _ownTenantId, business->tenantId)};
}

EquivalentIds SatellietIdVertaling::equivalentIds() const {
    // The returned function holds this object by pointer and must not outlive it. It asks for the
    // business ids at each call, so a later join takes effect without fetching a new function.
    return [this](const QString& id) {
        const std::optional<TranslatedIds> business = zaakIds();
        if (!business)
            return QStringList{id};
        // The caller does not say whether the id is a tenant or a location, so both pairs are
        // tried and merged without duplicates.
        QStringList ids = equivalentsOf(id, _ownTenantId, business->tenantId);
        for (const QString& other : equivalentsOf(id, _ownLocationId, business->locationId))
            if (!ids.contains(other))
                ids.push_back(other);
        return ids;
    };
}

// Takes the location first, unlike vertaal and gelijkwaardig; both are plain texts, so swapped
// arguments still compile.
QFuture<void> SatellietIdVertaling::zet(const QString& locationIdArgument, const QString& tenantIdArgument) {
    const QString tenantId = tenantIdArgument.trimmed();
    const QString locationId = locationIdArgument.trimmed();
    // An incomplete pair is ignored and leaves an earlier one in place.
    if (!known(tenantId, locationId))
        return QtFuture::makeReadyFuture();
    {
        // Memory is updated before the store job is started, so vertaal uses the new ids at once
        // and isLoaded is true even if gereed was not called.
        const std::lock_guard lock(_shared->mutex);
        _shared->state.tenantId = tenantId;
        _shared->state.locationId = locationId;
        _shared->state.adopted = true;
        _shared->state.loaded = true;
    }
    return _database.run([tenantId, locationId](AppDatabase& job) {
        try {
            PosLocalKvRepository kv(job);
            const QString tenantKey = QString::fromLatin1(kTenantKey);
            const QString locationKey = QString::fromLatin1(kLocationKey);
            // A missing key differs from any text, so the first join writes; if either value
            // differs, both are written.
            if (kv.getString(tenantKey) == tenantId && kv.getString(locationKey) == locationId)
                return;
            kv.setString(tenantKey, tenantId);
            kv.setString(locationKey, locationId);
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[SatellietIdVertaling] zaak-ids niet opgeslagen: ") +
                 QString::fromUtf8(error.what()));
        }
    });
}

} // namespace venquil
