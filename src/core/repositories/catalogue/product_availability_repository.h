#pragma once

#include "core/domain/catalogue/product_availability.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;

// The result of a count change: the entry afterwards (none when nothing was there) and the number of pieces
// actually added or removed (never negative).
struct VoorraadMutatie {
    std::optional<ProductAvailabilityEntry> entry;
    qint64 delta = 0;

    // The call changed nothing: no entry, delta 0.
    static VoorraadMutatie empty() { return {}; }

    bool operator==(const VoorraadMutatie&) const = default;
};

// Optional parts of a status change.
struct AvailabilityChange {
    std::optional<qint64> remainingCount;
    std::optional<QString> actorUserId;
    std::optional<QString> actorName;
    std::optional<QDateTime> updatedAt; // none: the clock's current time
};

// A running watchAfwijkend subscription; cancelling (or destroying) it stops the stream.
class AvailabilityWatch {
public:
    using Listener = std::function<void(const std::vector<ProductAvailabilityEntry>&)>;
    using ErrorListener = std::function<void(std::exception_ptr)>;

    ~AvailabilityWatch();
    AvailabilityWatch(const AvailabilityWatch&) = delete;
    AvailabilityWatch& operator=(const AvailabilityWatch&) = delete;

    void cancel();
    bool isActive() const;

    struct State;

private:
    friend class ProductAvailabilityRepository;
    explicit AvailabilityWatch(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

// Stock deviations per location in `product_availability`: no row means in stock, a row says low (with an
// optional count of pieces left) or sold out. Synchronous; call inside a database job. The read-modify-write
// operations run in one transaction of their own (a savepoint inside the caller's), so two callers never
// lose each other's change. Virtual so that a wrapper (e.g. one that also reports changes to the main
// register) can stand in for it.
class ProductAvailabilityRepository {
public:
    ProductAvailabilityRepository(AppDatabase& database, IdSource& ids, const Clock& clock)
        : _database(database), _ids(ids), _clock(clock) {}
    virtual ~ProductAvailabilityRepository() = default;

    // inStock deletes the row; low and soldOut insert or update it (version + 1, same id). Returns the entry
    // as it now stands (for inStock: the old id or a fresh one, version 0).
    virtual ProductAvailabilityEntry setStatus(const QString& tenantId, const QString& locationId,
                                               const QString& productId, ProductAvailabilityStatus status,
                                               const AvailabilityChange& change = {});
    // None means in stock.
    virtual std::optional<ProductAvailabilityEntry>
    findByProduct(const QString& tenantId, const QString& locationId, const QString& productId);
    // Every row of the location, most recently changed first.
    virtual std::vector<ProductAvailabilityEntry> listAfwijkend(const QString& tenantId,
                                                                const QString& locationId);
    // Emits listAfwijkend once (from a database job), then again after every committed change of the table,
    // on the database worker. A failing query goes to `onError` and ends the stream. May be called from any
    // thread.
    virtual std::unique_ptr<AvailabilityWatch> watchAfwijkend(const QString& tenantId,
                                                              const QString& locationId,
                                                              AvailabilityWatch::Listener onList,
                                                              AvailabilityWatch::ErrorListener onError = {});
    // Deletes every row of the location; returns the number deleted. The actor's name is not stored.
    virtual int allesOpVoorraad(const std::optional<QString>& actorName, const QString& tenantId,
                                const QString& locationId);
    // Counts the pieces left up by `count`; only rows that carry a count change.
    virtual VoorraadMutatie telBij(qint64 count, const QString& tenantId, const QString& locationId,
                                   const QString& productId);
    // Counts the pieces left down by at most the stored count; reaching 0 makes the product sold out.
    virtual VoorraadMutatie telAf(qint64 count, const QString& tenantId, const QString& locationId,
                                  const QString& productId);

private:
    void ensureIndexes();

    AppDatabase& _database;
    IdSource& _ids;
    const Clock& _clock;
};

} // namespace venquil
