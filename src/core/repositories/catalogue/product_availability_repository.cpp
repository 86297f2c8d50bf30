/*
 * Keeps the products of a location that deviate from being in stock, and streams that list to
 * watchers. Status changes go through setStatus, which deletes the row for inStock and otherwise
 * writes it with a raised version; the two counting methods read the row, work out the new count
 * and hand it to setStatus. A watch shares one State object between its owner and the database
 * callbacks: a first job and each later change of the table both run the same query and pass the
 * full list on.
 */
#include "core/repositories/catalogue/product_availability_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/store_indexes.h"
#include "core/repositories/catalogue/catalogue_row_readers.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <atomic>

namespace venquil {

namespace {

using schema::ProductAvailabilityData;

ProductAvailabilityEntry productAvailabilityToEntry(const ProductAvailabilityData& row) {
    ProductAvailabilityEntry e;
    e.id = row.id;
    e.tenantId = row.tenantId;
    e.locationId = row.locationId;
    e.productId = row.productId;
    // The column holds the text that setStatus writes with toString, so parsing and writing must
    // stay each other's inverse.
    e.status = parseProductAvailabilityStatus(row.status);
    e.remainingCount = row.remainingCount;
    e.updatedByUserId = row.updatedByUserId;
    e.updatedByName = row.updatedByName;
    e.updatedAt = row.updatedAt;
    e.version = row.version;
    return e;
}

// Shared by listAfwijkend and the watch, so both give the same rows in the same order. It takes a
// connection because a watch keeps no reference to the repository. Times are whole seconds, so
// rows changed within the same second come in no fixed order.
std::vector<ProductAvailabilityEntry> queryAfwijkend(sql::Connection& db, const QString& tenantId,
                                                     const QString& locationId) {
    const auto rows = schema::productAvailabilityTable().select(
        db, "WHERE \"tenant_id\" = ? AND \"location_id\" = ? ORDER BY \"updated_at\" DESC", tenantId,
        locationId);
    std::vector<ProductAvailabilityEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(productAvailabilityToEntry(row));
    return out;
}

// The column holds whole seconds; the returned entry says what was stored.
QDateTime wholeSecondsUtc(const QDateTime& time) {
    // Drops the fraction: 12:00:00.900 becomes 12:00:00.000. Without this the entry returned by
    // setStatus would differ from the same row read back.
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

// What a watch and its callbacks share. The database is held by reference, so it must outlive the
// watch. The mutex is recursive because a listener may cancel its own watch from inside an
// emission, and emitCurrent itself calls end while holding the lock.
struct AvailabilityWatch::State {
    AppDatabase& database;
    QString tenantId;
    QString locationId;
    Listener onList;
    ErrorListener onError;
    std::recursive_mutex mutex; // held while emitting, so a cancel waits for an emission in progress
    std::atomic<bool> ended{false};
    int token = 0;

    State(AppDatabase& db, QString tenant, QString location, Listener list, ErrorListener error)
        : database(db), tenantId(std::move(tenant)), locationId(std::move(location)), onList(std::move(list)),
          onError(std::move(error)) {}

    void end() {
        std::lock_guard lock(mutex);
        // The exchange lets just the first call through, so the subscription is removed once
        // however often the watch is cancelled, destroyed or stopped by an error.
        if (ended.exchange(true))
            return;
        database.unsubscribeChanges(token);
    }

    // Runs on the database worker.
    void emitCurrent(sql::Connection& connection) {
        std::lock_guard lock(mutex);
        // A change callback or the first job can still arrive after the watch has ended; it then
        // emits nothing.
        if (ended)
            return;
        std::vector<ProductAvailabilityEntry> list;
        try {
            list = queryAfwijkend(connection, tenantId, locationId);
        } catch (...) {
            // Ending comes before reporting, so isActive is already false inside the error
            // listener and no list follows the error. Without an error listener the stream stops
            // silently.
            end();
            if (onError)
                onError(std::current_exception());
            return;
        }
        // Called outside the try block, so an exception from the listener is not taken for a
        // failed query and does not reach onError.
        onList(list);
    }
};

AvailabilityWatch::~AvailabilityWatch() {
    cancel();
}

void AvailabilityWatch::cancel() {
    // Takes the state's mutex, so a call from another thread returns after a running emission has
    // finished, and the listener is not called again afterwards. Do not hold a lock here that the
    // listener also needs, or the two block each other.
    _state->end();
}

bool AvailabilityWatch::isActive() const {
    // Reads the atomic flag without the mutex, so it does not wait for a running emission.
    return !_state->ended;
}

void ProductAvailabilityRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "ProductAvailabilityRepository",
                          schema::ensureProductAvailabilityIndexes);
}

ProductAvailabilityEntry ProductAvailabilityRepository::setStatus(const QString& tenantId,
                                                                  const QString& locationId,
                                                                  const QString& productId,
                                                                  ProductAvailabilityStatus status,
                                                                  const AvailabilityChange& change) {
    ensureIndexes();
    const QDateTime time = wholeSecondsUtc(change.updatedAt.value_or(_clock.nowUtc()));
    // A count is kept for low as given, and for soldOut just as 0. For example, soldOut with 3
    // pieces left stores no count, and soldOut with 0 or -2 stores 0. For inStock the count stays
    // empty.
    std::optional<qint64> count;
    if (status == ProductAvailabilityStatus::low)
        count = change.remainingCount;
    else if (status == ProductAvailabilityStatus::soldOut && change.remainingCount &&
             *change.remainingCount <= 0)
        count = 0;

    auto& db = _database.connection();
    return db.transaction([&] {
        // Read inside the transaction, so the id and version used below belong to the row that is
        // then replaced or deleted.
        const auto current = findByProduct(tenantId, locationId, productId);
        ProductAvailabilityEntry result;
        result.tenantId = tenantId;
        result.locationId = locationId;
        result.productId = productId;
        result.status = status;
        result.remainingCount = count;
        result.updatedByUserId = change.actorUserId;
        result.updatedByName = change.actorName;
        result.updatedAt = time;
        if (status == ProductAvailabilityStatus::inStock) {
            result.id = current ? current->id : _ids.newId();
            result.version = 0;
            // Deleting the row also drops its version counter: a product at version 4 that returns
            // to stock starts again at version 1, under a new id, when it next runs low. With no
            // row there is nothing to delete, and the returned id is stored nowhere.
            if (current)
                schema::productAvailabilityTable().deleteWhere(db, "\"id\" = ?", current->id);
            return result;
        }
        result.id = current ? current->id : _ids.newId();
        result.version = current ? current->version + 1 : 1;
        const ProductAvailabilityData row{
            result.id, tenantId,           locationId,       productId, toString(status),
            count,     change.actorUserId, change.actorName, time,      result.version};
        schema::productAvailabilityTable().upsert(db, row);
        return result;
    });
}

std::optional<ProductAvailabilityEntry>
ProductAvailabilityRepository::findByProduct(const QString& tenantId, const QString& locationId,
                                             const QString& productId) {
    const auto row = schema::productAvailabilityTable().selectOne(
        _database.connection(), "WHERE \"tenant_id\" = ? AND \"location_id\" = ? AND \"product_id\" = ?",
        tenantId, locationId, productId);
    if (!row)
        return std::nullopt;
    return productAvailabilityToEntry(*row);
}

std::vector<ProductAvailabilityEntry>
ProductAvailabilityRepository::listAfwijkend(const QString& tenantId, const QString& locationId) {
    return queryAfwijkend(_database.connection(), tenantId, locationId);
}

std::unique_ptr<AvailabilityWatch>
ProductAvailabilityRepository::watchAfwijkend(const QString& tenantId, const QString& locationId,
                                              AvailabilityWatch::Listener onList,
                                              AvailabilityWatch::ErrorListener onError) {
    auto state = std::make_shared<AvailabilityWatch::State>(_database, tenantId, locationId,
                                                            std::move(onList), std::move(onError));
    // The callbacks hold the state weakly, so the subscription does not keep it alive; once the
    // watch is gone, a late callback finds nothing to lock and returns.
    std::weak_ptr<AvailabilityWatch::State> weak = state;
    const QString table = QString::fromStdString(schema::productAvailabilityTable().sqlName());
    {
        // Subscribed before the first emission, so no change between the two is missed.
        std::lock_guard lock(state->mutex);
        // The state's lock is held until the token is stored. A change arriving at once on the
        // worker waits in emitCurrent, so an end caused by a failing query cannot run with the
        // token still 0.
        state->token = _database.subscribeChanges([weak, table](const std::set<QString>& tables) {
            if (!tables.contains(table))
                return;
            if (const auto s = weak.lock())
                s->emitCurrent(s->database.connection());
        });
    }
    _database.run([weak](AppDatabase& d) {
        if (const auto s = weak.lock())
            s->emitCurrent(d.connection());
    });
    return std::unique_ptr<AvailabilityWatch>(new AvailabilityWatch(state));
}

int ProductAvailabilityRepository::allesOpVoorraad(const std::optional<QString>& /*actorName*/,
                                                   const QString& tenantId, const QString& locationId) {
    // One statement, so it needs no transaction of its own as the read-then-write methods do. It
    // does not go through setStatus, so an override of setStatus does not see these rows change.
    return schema::productAvailabilityTable().deleteWhere(
        _database.connection(), "\"tenant_id\" = ? AND \"location_id\" = ?", tenantId, locationId);
}

VoorraadMutatie ProductAvailabilityRepository::telBij(qint64 count, const QString& tenantId,
                                                      const QString& locationId, const QString& productId) {
    if (count <= 0)
        return VoorraadMutatie::empty();
    return _database.connection().transaction([&] {
        const auto current = findByProduct(tenantId, locationId, productId);
        if (!current)
            return VoorraadMutatie::empty();
        // A row without a count has nothing to add to: it is returned unchanged with delta 0,
        // which differs from the empty result for a product without a row.
        if (!current->remainingCount)
            return VoorraadMutatie{current, 0};
        // The status becomes low even if it was soldOut: a stored 0 plus 3 gives low with 3 left.
        // Counting up does not bring a product back to inStock. The user and name on the row are
        // carried over, since setStatus would otherwise clear them.
        const auto entry = setStatus(tenantId, locationId, productId, ProductAvailabilityStatus::low,
                                     {.remainingCount = *current->remainingCount + count,
                                      .actorUserId = current->updatedByUserId,
                                      .actorName = current->updatedByName});
        return VoorraadMutatie{entry, count};
    });
}

VoorraadMutatie ProductAvailabilityRepository::telAf(qint64 count, const QString& tenantId,
                                                     const QString& locationId, const QString& productId) {
    if (count <= 0)
        return VoorraadMutatie::empty();
    return _database.connection().transaction([&] {
        const auto current = findByProduct(tenantId, locationId, productId);
        if (!current)
            return VoorraadMutatie::empty();
        if (!current->remainingCount || *current->remainingCount <= 0)
            return VoorraadMutatie{current, 0};
        // Takes no more than is there. With 5 stored, counting down 2 leaves 3 and low, delta 2;
        // counting down 8 leaves 0 and soldOut, delta 5. The delta is thus what was really
        // removed, not what was asked.
        const qint64 applied = std::min(count, *current->remainingCount);
        const qint64 left = *current->remainingCount - applied;
        const auto entry =
            setStatus(tenantId, locationId, productId,
                      left < 1 ? ProductAvailabilityStatus::soldOut : ProductAvailabilityStatus::low,
                      {.remainingCount = left,
                       .actorUserId = current->updatedByUserId,
                       .actorName = current->updatedByName});
        return VoorraadMutatie{entry, applied};
    });
}

} // namespace venquil
