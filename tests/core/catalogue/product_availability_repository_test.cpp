/*
 * Tests how product availability is stored, counted, listed, reset and watched, on a temporary
 * database. The fixture's helpers build a repository inside a database job, make one call and
 * return its result, so what carries over between calls is the database, the id source and the
 * clock. A product that is in stock has no row, so setting that status also cleans up between
 * cases. The watch tests keep a repository on the test thread and collect lists delivered by the
 * worker; an empty job there waits until the worker has published the one before.
 */
#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <QThread>

#include <condition_variable>
#include <mutex>

using namespace venquil;

namespace product_availability_repository_test {

using venquil::testing::TempAppDatabase;
using Status = ProductAvailabilityStatus;

namespace {

const QString kTenant = QStringLiteral("t1");
const QString kLocation = QStringLiteral("l1");

QDateTime at(int hour, int minute = 0) {
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute), Qt::UTC);
}

class ProductAvailabilityRepositoryTest : public ::testing::Test {
protected:
    // The repository lives only for this job, while ids and clock belong to the fixture, so
    // generated ids continue from one call to the next. The auto return type yields a copy, not a
    // reference into the repository.
    template <typename F> auto withRepo(F f) {
        return db.run([this, f](AppDatabase& d) {
            ProductAvailabilityRepository repository(d, ids, clock);
            return f(repository);
        });
    }
    // With the default change the count is stored as null, the actor is cleared and the time comes
    // from the clock.
    ProductAvailabilityEntry set(const QString& product, Status status, AvailabilityChange change = {}) {
        return withRepo([&](ProductAvailabilityRepository& r) {
            return r.setStatus(kTenant, kLocation, product, status, change);
        });
    }
    std::optional<ProductAvailabilityEntry> find(const QString& product) {
        return withRepo(
            [&](ProductAvailabilityRepository& r) { return r.findByProduct(kTenant, kLocation, product); });
    }
    // Counts down but stops at zero: 5 taken from a stock of 3 gives a delta of 3.
    VoorraadMutatie telAf(qint64 count, const QString& product = QStringLiteral("p1")) {
        return withRepo(
            [&](ProductAvailabilityRepository& r) { return r.telAf(count, kTenant, kLocation, product); });
    }
    VoorraadMutatie telBij(qint64 count, const QString& product = QStringLiteral("p1")) {
        return withRepo(
            [&](ProductAvailabilityRepository& r) { return r.telBij(count, kTenant, kLocation, product); });
    }
    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("uuid")};
    FixedClock clock{at(10)};
};

struct StatusCase {
    const char* name;
    Status status;
    std::optional<qint64> count;
    bool rowExpected;
    std::optional<qint64> stored;
};

TEST_F(ProductAvailabilityRepositoryTest, StatusDecidesTheStoredCount) {
    // Sold out keeps no positive count and raises a negative one to zero: 3 becomes null, -2
    // becomes 0. Low stores what it is given, even 0 or nothing.
    const std::vector<StatusCase> cases = {
        {"low keeps count", Status::low, 3, true, 3},
        {"low without count", Status::low, std::nullopt, true, std::nullopt},
        {"low with zero is not checked", Status::low, 0, true, 0},
        {"sold out drops a positive count", Status::soldOut, 3, true, std::nullopt},
        {"sold out with zero", Status::soldOut, 0, true, 0},
        {"sold out with negative", Status::soldOut, -2, true, 0},
        {"in stock deletes", Status::inStock, 5, false, std::nullopt},
    };
    // Each case starts from a row with count 9, so a count that was not overwritten would show up
    // as 9.
    for (const auto& c : cases) {
        set(QStringLiteral("p1"), Status::low, {.remainingCount = 9});
        const auto result = set(QStringLiteral("p1"), c.status, {.remainingCount = c.count});
        const auto row = find(QStringLiteral("p1"));
        EXPECT_EQ(row.has_value(), c.rowExpected) << c.name;
        EXPECT_EQ(result.remainingCount, c.stored) << c.name;
        if (row) {
            EXPECT_EQ(row->remainingCount, c.stored) << c.name;
            EXPECT_EQ(*row, result) << c.name;
        }
        set(QStringLiteral("p1"), Status::inStock);
    }
}

TEST_F(ProductAvailabilityRepositoryTest, VersionsAndIdsFollowTheRowLifecycle) {
    // The version starts at 1 and grows by one with each write, while the id stays the same for as
    // long as the row exists.
    const auto first =
        set(QStringLiteral("p1"), Status::low, {.remainingCount = 3, .actorUserId = QStringLiteral("u1")});
    EXPECT_EQ(first.version, 1);
    EXPECT_EQ(set(QStringLiteral("p1"), Status::low).version, 2);
    const auto third = set(QStringLiteral("p1"), Status::soldOut);
    EXPECT_EQ(third.version, 3);
    EXPECT_EQ(third.id, first.id);
    // No actor given: the stored one is cleared.
    EXPECT_EQ(find(QStringLiteral("p1"))->updatedByUserId, std::nullopt);

    // The row is deleted, yet the caller gets an entry: the id of the deleted row, version 0 and
    // the actor of this call.
    const auto back = set(QStringLiteral("p1"), Status::inStock, {.actorName = QStringLiteral("Anna")});
    EXPECT_EQ(back.id, first.id);
    EXPECT_EQ(back.version, 0);
    EXPECT_EQ(back.status, Status::inStock);
    EXPECT_EQ(back.updatedByName, QStringLiteral("Anna"));
    EXPECT_EQ(find(QStringLiteral("p1")), std::nullopt);

    const auto again = set(QStringLiteral("p1"), Status::low);
    EXPECT_NE(again.id, first.id);
    EXPECT_EQ(again.version, 1);

    // In stock without a row: nothing deleted, a fresh id that is stored nowhere.
    const auto fresh = set(QStringLiteral("p2"), Status::inStock);
    EXPECT_FALSE(fresh.id.isEmpty());
    EXPECT_EQ(fresh.version, 0);
    EXPECT_EQ(find(QStringLiteral("p2")), std::nullopt);
}

TEST_F(ProductAvailabilityRepositoryTest, GivenTimeIsStoredInUtcWholeSeconds) {
    // 14:00:05.700 at an offset of 7200 seconds is 12:00:05.700 UTC. The milliseconds are cut off,
    // not rounded, so 12:00:05 is expected both in the result and in the row.
    const QDateTime given(QDate(2024, 5, 1), QTime(14, 0, 5, 700), Qt::OffsetFromUTC, 7200);
    const auto result = set(QStringLiteral("p1"), Status::low, {.updatedAt = given});
    EXPECT_EQ(result.updatedAt, at(12, 0).addSecs(5));
    EXPECT_EQ(find(QStringLiteral("p1"))->updatedAt, at(12, 0).addSecs(5));
    EXPECT_EQ(set(QStringLiteral("p1"), Status::low).updatedAt, at(10));
}

struct CountCase {
    const char* name;
    std::optional<Status> start; // none: no row
    std::optional<qint64> startCount;
    bool down;
    qint64 count;
    // The amount really applied, positive in both directions and 0 when nothing changed.
    qint64 delta;
    std::optional<Status> endStatus; // none: still no row
    std::optional<qint64> endCount;
    bool written;
};

TEST_F(ProductAvailabilityRepositoryTest, CountingUpAndDown) {
    // Counting needs a row that has a count. Going down to 0 turns low into sold out, and going up
    // from sold out 0 makes it low again; low with 0 stays low when counted down, since there is
    // nothing to take.
    const std::vector<CountCase> cases = {
        {"down below stock", Status::low, 3, true, 2, 2, Status::low, 1, true},
        {"down to nothing", Status::low, 3, true, 5, 3, Status::soldOut, 0, true},
        {"down exactly", Status::low, 3, true, 3, 3, Status::soldOut, 0, true},
        {"down on sold out 0", Status::soldOut, 0, true, 1, 0, Status::soldOut, 0, false},
        {"down without count", Status::low, std::nullopt, true, 1, 0, Status::low, std::nullopt, false},
        {"down on low 0", Status::low, 0, true, 1, 0, Status::low, 0, false},
        {"down without row", std::nullopt, std::nullopt, true, 1, 0, std::nullopt, std::nullopt, false},
        {"down by zero", Status::low, 3, true, 0, 0, Status::low, 3, false},
        {"up", Status::low, 3, false, 2, 2, Status::low, 5, true},
        {"up from sold out 0", Status::soldOut, 0, false, 2, 2, Status::low, 2, true},
        {"up without count", Status::soldOut, std::nullopt, false, 2, 0, Status::soldOut, std::nullopt,
         false},
        {"up by negative", Status::low, 3, false, -1, 0, Status::low, 3, false},
        {"up without row", std::nullopt, std::nullopt, false, 4, 0, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Setting up at 10:00 and counting at 11:00 makes a write visible in the update time.
        // Clearing p1 first keeps the previous case's row out of this one.
        clock.set(at(10));
        set(QStringLiteral("p1"), Status::inStock);
        if (c.start)
            set(QStringLiteral("p1"), *c.start,
                {.remainingCount = c.startCount,
                 .actorUserId = QStringLiteral("u1"),
                 .actorName = QStringLiteral("Bo")});
        const auto before = find(QStringLiteral("p1"));
        clock.set(at(11));
        const auto result = c.down ? telAf(c.count) : telBij(c.count);
        EXPECT_EQ(result.delta, c.delta) << c.name;
        const auto after = find(QStringLiteral("p1"));
        ASSERT_EQ(after.has_value(), c.endStatus.has_value()) << c.name;
        if (!after) {
            EXPECT_EQ(result, VoorraadMutatie::empty()) << c.name;
            continue;
        }
        EXPECT_EQ(after->status, *c.endStatus) << c.name;
        EXPECT_EQ(after->remainingCount, c.endCount) << c.name;
        // Counting takes no actor, so the u1 and Bo stored at the start have to survive the write.
        if (c.written) {
            EXPECT_EQ(result.entry, after) << c.name;
            EXPECT_EQ(after->version, before->version + 1) << c.name;
            EXPECT_EQ(after->updatedAt, at(11)) << c.name;
            EXPECT_EQ(after->updatedByUserId, QStringLiteral("u1")) << c.name;
            EXPECT_EQ(after->updatedByName, QStringLiteral("Bo")) << c.name;
        } else {
            EXPECT_EQ(after, before) << c.name;
            // A positive count that changed nothing returns the untouched row with delta 0. A
            // count of zero or less gives the empty result even though a row exists, as with
            // adding -1 to a stock of 3.
            if (c.count > 0)
                EXPECT_EQ(result.entry, before) << c.name;
            else
                EXPECT_EQ(result, VoorraadMutatie::empty()) << c.name;
        }
    }
}

TEST_F(ProductAvailabilityRepositoryTest, ListAndResetAreScopedToTheLocation) {
    // The times 9:00, 11:00 and 10:00 differ from the order of insertion, so the expected p2, p3,
    // p1 shows newest first.
    clock.set(at(9));
    set(QStringLiteral("p1"), Status::low);
    clock.set(at(11));
    set(QStringLiteral("p2"), Status::soldOut);
    clock.set(at(10));
    set(QStringLiteral("p3"), Status::low);
    withRepo([](ProductAvailabilityRepository& r) {
        r.setStatus(kTenant, QStringLiteral("l2"), QStringLiteral("p1"), Status::low);
        r.setStatus(QStringLiteral("t2"), kLocation, QStringLiteral("p1"), Status::low);
        return 0;
    });
    // An unknown stored status reads as in stock and is still listed.
    db.run([](AppDatabase& d) {
        d.connection().execute("UPDATE product_availability SET status = 'weird' WHERE product_id = 'p3' AND "
                               "location_id = 'l1' AND tenant_id = 't1'");
    });
    const auto list =
        withRepo([](ProductAvailabilityRepository& r) { return r.listAfwijkend(kTenant, kLocation); });
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].productId, QStringLiteral("p2"));
    EXPECT_EQ(list[1].productId, QStringLiteral("p3"));
    EXPECT_EQ(list[1].status, Status::inStock);
    EXPECT_EQ(list[2].productId, QStringLiteral("p1"));

    // Returns the number of rows cleared: the three of t1 and l1, the one with the unknown status
    // included. The second call finds nothing left and gives 0.
    EXPECT_EQ(withRepo([](ProductAvailabilityRepository& r) {
                  return r.allesOpVoorraad(std::nullopt, kTenant, kLocation);
              }),
              3);
    EXPECT_EQ(withRepo([](ProductAvailabilityRepository& r) {
                  return r.allesOpVoorraad(QStringLiteral("Anna"), kTenant, kLocation);
              }),
              0);
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM product_availability");
    }),
              2);
}

TEST_F(ProductAvailabilityRepositoryTest, OneRowPerProductAndLocation) {
    set(QStringLiteral("p1"), Status::low);
    // A new id with the same tenant, location and product. Every required column without a default
    // is filled, so it is the repeated combination that gets rejected, by the database itself and
    // not by the repository.
    EXPECT_THROW(db.run([](AppDatabase& d) {
        d.connection().execute(
            "INSERT INTO product_availability (id, tenant_id, location_id, product_id, updated_at) "
            "VALUES ('other', 't1', 'l1', 'p1', 0)");
    }),
                 sql::SqlError);
}

// Collects the lists a watch emits, from the worker thread.
class Emissions {
public:
    // Runs on the worker thread, so the list is copied in under the lock that the test thread's
    // readers also take.
    void add(const std::vector<ProductAvailabilityEntry>& list) {
        std::lock_guard lock(_mutex);
        _lists.push_back(list);
        _changed.notify_all();
    }
    // count starts at 1 and picks that emission even if later ones have already arrived. The
    // predicate is tested before waiting, so an earlier notification is not missed. After five
    // seconds it records a failure and returns an empty list. The result is a copy, because add
    // may move the stored lists.
    std::vector<ProductAvailabilityEntry> waitFor(std::size_t count) {
        std::unique_lock lock(_mutex);
        const bool arrived =
            _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _lists.size() >= count; });
        EXPECT_TRUE(arrived) << "waiting for emission " << count;
        return arrived ? _lists[count - 1] : std::vector<ProductAvailabilityEntry>{};
    }
    std::size_t size() {
        std::lock_guard lock(_mutex);
        return _lists.size();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::vector<ProductAvailabilityEntry>> _lists;
};

TEST_F(ProductAvailabilityRepositoryTest, WatchEmitsOnEveryChangeOfTheTable) {
    set(QStringLiteral("p1"), Status::low);
    // The worker publishes a job's changed tables after its result: let it finish before the watch starts,
    // or the watch sees the first write's notice as a change of its own.
    db.run([](AppDatabase&) {});
    // Declared before the watch, whose callback refers to it, so it is destroyed after the watch.
    Emissions emissions;
    ProductAvailabilityRepository repository(db.database(), ids, clock);
    auto watch =
        repository.watchAfwijkend(kTenant, kLocation, [&](const auto& list) { emissions.add(list); });
    EXPECT_EQ(emissions.waitFor(1).size(), 1u);

    set(QStringLiteral("p2"), Status::soldOut);
    EXPECT_EQ(emissions.waitFor(2).size(), 2u);

    // A change elsewhere in the table emits the (unchanged) list again; writes to other tables do not.
    withRepo([](ProductAvailabilityRepository& r) {
        return r.setStatus(kTenant, QStringLiteral("l2"), QStringLiteral("p9"), Status::low);
    });
    EXPECT_EQ(emissions.waitFor(3).size(), 2u);
    // No emission is expected here. If one came, it would be number 4 and still hold two products,
    // and the size check after the delete would fail.
    db.run([](AppDatabase& d) {
        d.connection().execute("INSERT INTO product_allergens VALUES ('p', 'alg-ei', 't', 0)");
        d.connection().noteWrite(QStringLiteral("product_allergens"));
    });
    // A direct writer noting the table is seen as well.
    db.run([](AppDatabase& d) {
        schema::productAvailabilityTable().deleteWhere(d.connection(), "\"product_id\" = 'p1'");
    });
    const auto afterDelete = emissions.waitFor(4);
    ASSERT_EQ(afterDelete.size(), 1u);
    EXPECT_EQ(afterDelete[0].productId, QStringLiteral("p2"));

    watch->cancel();
    EXPECT_FALSE(watch->isActive());
    set(QStringLiteral("p3"), Status::low);
    db.run([](AppDatabase&) {}); // the worker has finished publishing the previous job
    EXPECT_EQ(emissions.size(), 4u);
}

TEST_F(ProductAvailabilityRepositoryTest, WatchErrorEndsTheStream) {
    Emissions emissions;
    std::atomic<int> errors{0};
    ProductAvailabilityRepository repository(db.database(), ids, clock);
    auto watch = repository.watchAfwijkend(
        kTenant, kLocation, [&](const auto& list) { emissions.add(list); },
        [&](std::exception_ptr) { ++errors; });
    // The first list has to arrive before the table is dropped, or the first query itself could
    // fail.
    emissions.waitFor(1);
    // Noting the table makes the watch query again, and that query fails because the table is
    // gone.
    db.run([](AppDatabase& d) {
        d.connection().execute("DROP TABLE product_availability");
        d.connection().noteWrite(QStringLiteral("product_availability"));
    });
    db.run([](AppDatabase&) {});
    EXPECT_EQ(errors.load(), 1);
    EXPECT_FALSE(watch->isActive());
    EXPECT_EQ(emissions.size(), 1u);
}

} // namespace

} // namespace product_availability_repository_test
