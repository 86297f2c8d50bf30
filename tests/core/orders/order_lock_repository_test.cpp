/*
 * Checks who may take, keep and release an edit lock on an order, when a lock lapses, and the
 * unique index that allows one unreleased lock per order and type. The fixture builds a new
 * OrderLockRepository for each job, while its database, id sequence and fixed clock carry on
 * between them. Lookups can write too, since they release lapsed locks on the way, so the order of
 * calls matters and results are often checked in the table rows instead of through the repository.
 */
#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "support/temp_database.h"

#include "orders_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace venquil;

namespace order_lock_repository_test {

using namespace venquil::orders_testing;
using schema::OrderLock;
using venquil::testing::TempAppDatabase;

namespace {

const QString kEdit = QStringLiteral("active_edit");
// Stands for a lock or a request without an operator, where the device alone decides ownership.
const std::optional<QString> kNoUser;

struct Locks {
    TempAppDatabase db;
    // Shared by all repositories of one fixture, so ids run on across calls: the first new lock is
    // lock-1, the next lock-2.
    SequenceIdSource ids{QStringLiteral("lock")};
    // Later than every offset used in these tests, so a release stamped by the clock can't be
    // mistaken for one stamped with a time the caller passed.
    FixedClock clock{baseTime().addSecs(10000)};

    // Returns whatever the job returns, so a test can get a lock, a count or a flag out of the
    // database job.
    template <typename Job> auto with(Job job) {
        return db.run([this, job](AppDatabase& d) {
            OrderLockRepository repository(d, ids, clock);
            return job(repository);
        });
    }
    // Both offsets are seconds from baseTime. Without expiresOffset the lock is open-ended;
    // tenant, location and lock type are fixed.
    OrderLockEntry acquire(const QString& orderId, const QString& device, const std::optional<QString>& user,
                           qint64 atOffset, std::optional<qint64> expiresOffset = std::nullopt) {
        return with([=](OrderLockRepository& r) {
            std::optional<QDateTime> expires;
            if (expiresOffset)
                expires = baseTime().addSecs(*expiresOffset);
            return r.acquire("t1", "l1", orderId, device, user, baseTime().addSecs(atOffset), kEdit, expires);
        });
    }
    // Reads the table directly because a repository lookup could release lapsed locks and so
    // change what is being checked. Released locks are included, oldest first.
    std::vector<OrderLock> rows() {
        return db.run([](AppDatabase& d) {
            return schema::orderLocksTable().select(d.connection(), "ORDER BY created_at, id");
        });
    }
};

} // namespace

TEST(OrderLocksTableTest, HasItsColumnsAndThePartialUniqueIndex) {
    Locks s;
    const std::vector<ColumnInfo> expected = {
        {"id", "TEXT", true, ""},
        {"tenant_id", "TEXT", true, ""},
        {"location_id", "TEXT", true, ""},
        {"order_id", "TEXT", true, ""},
        {"locked_by_user_id", "TEXT", false, ""},
        {"locked_by_device_id", "TEXT", true, ""},
        {"locked_at", "INTEGER", true, ""},
        {"expires_at", "INTEGER", false, ""},
        {"lock_type", "TEXT", true, ""},
        {"released_at", "INTEGER", false, ""},
        {"created_at", "INTEGER", true, ""},
        {"updated_at", "INTEGER", true, ""},
    };
    // Lets the repository work on the empty table once before the schema is read.
    s.with([](OrderLockRepository& r) { return r.releaseAllForDevice("d1", kEdit); });
    s.db.run([&](AppDatabase& d) {
        EXPECT_EQ(columnsOf(d.connection(), "order_locks"), expected);
        EXPECT_NE(createSqlOf(d.connection(), "order_locks").find("REFERENCES orders (id)"),
                  std::string::npos);
        // Compared as exact text, so even a change of case or spacing in the index statement fails
        // here.
        EXPECT_EQ(
            createSqlOf(d.connection(), "idx_order_locks_active_unique"),
            "CREATE UNIQUE INDEX idx_order_locks_active_unique on order_locks(order_id, lock_type) where "
            "released_at is null");
        // A second unreleased lock of the same order and type is refused by the database itself.
        auto lock = [](const char* id, std::optional<QDateTime> released) {
            // Only the id and release time vary. Order and lock type are the same for each row,
            // which is what makes them compete for the index.
            return OrderLock{QString::fromLatin1(id),
                             "t1",
                             "l1",
                             "o1",
                             std::nullopt,
                             "d1",
                             baseTime(),
                             std::nullopt,
                             kEdit,
                             released,
                             baseTime(),
                             baseTime()};
        };
        // Lock a is already released and falls outside the index, so b can be stored beside it.
        // Lock c then collides with b.
        schema::orderLocksTable().insert(d.connection(), lock("a", baseTime()));
        schema::orderLocksTable().insert(d.connection(), lock("b", std::nullopt));
        EXPECT_ANY_THROW(schema::orderLocksTable().insert(d.connection(), lock("c", std::nullopt)));
    });
}

TEST(OrderLockRepositoryTest, FreshAcquireReturnsTheLockAsBuiltAndStoresWholeSeconds) {
    Locks s;
    // Both times carry milliseconds to show the cut: 640 ms falls back to base instead of rounding
    // up, and 1800 s plus 10 ms is stored as 1800 s.
    const QDateTime at = baseTime().addMSecs(640);
    const QDateTime expires = baseTime().addSecs(1800).addMSecs(10);
    const auto lock = s.with([&](OrderLockRepository& r) {
        return r.acquire("t1", "l1", "o1", "d1", QStringLiteral("u1"), at, kEdit, expires);
    });
    // createdAt and updatedAt, the last two values, both take the time of the acquire. The
    // returned lock keeps its milliseconds, so it differs slightly from what a later lookup gives.
    const OrderLockEntry built{"lock-1", "t1",  "l1", "o1", QStringLiteral("u1"), "d1", at,
                               expires,  kEdit, at,   at};
    EXPECT_EQ(lock, built);
    const auto stored = s.rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].lockedAt, baseTime());
    EXPECT_EQ(stored[0].expiresAt, baseTime().addSecs(1800));
    EXPECT_FALSE(stored[0].releasedAt);
    const auto found =
        s.with([](OrderLockRepository& r) { return r.findActiveByOrderId("o1", kEdit, baseTime()); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lockedAt, baseTime());
    // QDateTime equality compares moments and ignores the time spec, so local time needs its own
    // check.
    EXPECT_EQ(found->lockedAt.timeSpec(), Qt::LocalTime);
}

TEST(OrderLockRepositoryTest, AcquireOnAHeldLockFollowsTheOwnershipRule) {
    // The rule behind the cases: another device is refused, and so is another operator on the same
    // device. If either side has no operator, the device is enough.
    struct Case {
        const char* name;
        std::optional<QString> holderUser;
        QString device;
        std::optional<QString> user;
        std::optional<qint64> expires; // of the second acquire
        bool refused;
    };
    const std::vector<Case> cases = {
        {"same device and operator, no expiry", QStringLiteral("u1"), "d1", QStringLiteral("u1"),
         std::nullopt, false},
        {"same device and operator, new expiry", QStringLiteral("u1"), "d1", QStringLiteral("u1"), 5000,
         false},
        {"operator on an operator-less lock", std::nullopt, "d1", QStringLiteral("u7"), std::nullopt, false},
        {"no operator on a lock with operator", QStringLiteral("u1"), "d1", std::nullopt, 5000, false},
        {"another operator of the same device", QStringLiteral("u1"), "d1", QStringLiteral("u2"),
         std::nullopt, true},
        {"another device", std::nullopt, "d2", std::nullopt, 5000, true},
    };
    for (const auto& c : cases) {
        Locks s;
        // Held from 0 to 1800 seconds. The second acquire comes at 60, so it meets a live lock in
        // every case.
        const OrderLockEntry first = s.acquire("o1", "d1", c.holderUser, 0, 1800);
        if (c.refused) {
            EXPECT_THROW(s.acquire("o1", c.device, c.user, 60, c.expires), OrderLockedByOtherError) << c.name;
            try {
                // Called again just to read the message. This can be repeated because a refused
                // acquire leaves the row untouched, as the checks below confirm.
                s.acquire("o1", c.device, c.user, 60, c.expires);
            } catch (const OrderLockedByOtherError& error) {
                EXPECT_STREQ(error.what(), "order.locked_by_other");
            }
            ASSERT_EQ(s.rows().size(), 1u) << c.name;
            EXPECT_EQ(s.rows()[0].updatedAt, baseTime()) << c.name;
            continue;
        }
        const OrderLockEntry second = s.acquire("o1", c.device, c.user, 60, c.expires);
        // Without a new expiry the owner gets the held lock back unchanged, still ending at 1800.
        // With one, the end moves to 5000 and updatedAt to 60, while id and lockedAt stay.
        OrderLockEntry expected = first;
        if (c.expires) {
            expected.expiresAt = baseTime().addSecs(*c.expires);
            expected.updatedAt = baseTime().addSecs(60);
        }
        EXPECT_EQ(second, expected) << c.name;
        // The holder is not replaced: u7 joining a lock without operator does not become its user,
        // and a request without operator does not clear u1.
        EXPECT_EQ(second.lockedByUserId, c.holderUser) << c.name;
        ASSERT_EQ(s.rows().size(), 1u) << c.name;
        EXPECT_EQ(s.rows()[0].expiresAt, expected.expiresAt) << c.name;
    }
}

TEST(OrderLockRepositoryTest, AnOwnersExpiryTurnsAnOpenEndedLockIntoALapsingOne) {
    Locks s;
    s.acquire("o1", "d1", kNoUser, 0);
    EXPECT_FALSE(s.rows()[0].expiresAt);
    // The same lock is extended, not replaced: its end is now 1830, yet lockedAt still shows when
    // it was first taken.
    const auto moved = s.acquire("o1", "d1", kNoUser, 30, 1830);
    EXPECT_EQ(moved.expiresAt, baseTime().addSecs(1830));
    EXPECT_EQ(moved.lockedAt, baseTime());
}

TEST(OrderLockRepositoryTest, ExpiryIsReachedAtTheSameSecondAndReleasesWithTheCallersTime) {
    struct Case {
        const char* name;
        bool (*probe)(OrderLockRepository&, const QDateTime&); // true when an active lock is seen
        bool releasedAsSideEffect;
    };
    const std::vector<Case> cases = {
        {"findActiveByOrderId at expiry",
         [](OrderLockRepository& r, const QDateTime& now) {
             return r.findActiveByOrderId("o1", kEdit, now).has_value();
         },
         true},
        {"isLockedByOther at expiry",
         [](OrderLockRepository& r, const QDateTime& now) {
             return r.isLockedByOther("o1", "d2", kEdit, kNoUser, now);
         },
         true},
        {"a lookup of another order releases it too",
         [](OrderLockRepository& r, const QDateTime& now) {
             // Releasing is not limited to the order asked for: looking up another order also
             // closes the lapsed lock of o1.
             return r.findActiveByOrderId("other", kEdit, now).has_value();
         },
         true},
        {"one second before expiry it is active",
         [](OrderLockRepository& r, const QDateTime& now) {
             // Asks at 99.5 seconds, before the end at 100. The result is negated so that false
             // means "still active" and the shared check below fits this case too.
             return !r.findActiveByOrderId("o1", kEdit, now.addSecs(-1)).has_value();
         },
         false},
    };
    for (const auto& c : cases) {
        Locks s;
        s.acquire("o1", "d1", kNoUser, 0, 100);
        // The lock ends at 100 and the probe asks at 100.5, within the same second, which already
        // counts as expired.
        const QDateTime now = baseTime().addSecs(100).addMSecs(500);
        const bool seen = s.with([&](OrderLockRepository& r) { return c.probe(r, now); });
        EXPECT_FALSE(seen) << c.name;
        const auto row = s.rows().at(0);
        if (c.releasedAsSideEffect) {
            // The stamp is the caller's 100.5 cut to whole seconds, not the fixture clock at
            // 10000.
            EXPECT_EQ(row.releasedAt, baseTime().addSecs(100)) << c.name;
            EXPECT_EQ(row.updatedAt, baseTime().addSecs(100)) << c.name;
        } else {
            EXPECT_FALSE(row.releasedAt) << c.name;
        }
    }
}

TEST(OrderLockRepositoryTest, AcquireAfterExpiryMakesANewLock) {
    Locks s;
    s.acquire("o1", "d1", kNoUser, 0, 100);
    // Another device can take the order because the first lock ended at 100. The old row has to be
    // released before the new one goes in, or the unique index would refuse it.
    const auto fresh = s.acquire("o1", "d2", QStringLiteral("u2"), 200, 2000);
    EXPECT_EQ(fresh.id, "lock-2");
    EXPECT_EQ(fresh.lockedByDeviceId, "d2");
    const auto rows = s.rows();
    ASSERT_EQ(rows.size(), 2u);
    // Stamped with the time of the new acquire, 200, and not with the moment of expiry at 100.
    EXPECT_EQ(rows[0].releasedAt, baseTime().addSecs(200));
    EXPECT_FALSE(rows[1].releasedAt);
}

TEST(OrderLockRepositoryTest, IsLockedByOtherAppliesTheOwnershipRule) {
    struct Case {
        const char* name;
        QString device;
        std::optional<QString> user;
        bool expected;
    };
    // The operator does not carry a lock to another device: u1 holds it on d1, yet is locked out
    // on d2.
    const std::vector<Case> cases = {
        {"holder", "d1", QStringLiteral("u1"), false},
        {"same device without operator", "d1", std::nullopt, false},
        {"other operator", "d1", QStringLiteral("u2"), true},
        {"other device", "d2", QStringLiteral("u1"), true},
    };
    Locks s;
    // With no lock at all, nobody is locked out.
    EXPECT_FALSE(
        s.with([](OrderLockRepository& r) { return r.isLockedByOther("o1", "d2", kEdit, kNoUser); }));
    // Left open-ended because the probes pass no time, so the answers depend on ownership alone.
    // They change nothing, which lets all cases share this lock.
    s.acquire("o1", "d1", QStringLiteral("u1"), 0);
    for (const auto& c : cases) {
        EXPECT_EQ(
            s.with([&](OrderLockRepository& r) { return r.isLockedByOther("o1", c.device, kEdit, c.user); }),
            c.expected)
            << c.name;
    }
}

TEST(OrderLockRepositoryTest, ReleaseOnlyByTheOwnerExpiredOrNot) {
    struct Case {
        const char* name;
        std::optional<qint64> expires;
        QString device;
        std::optional<QString> user;
        bool released;
    };
    const std::vector<Case> cases = {
        {"owner", std::nullopt, "d1", QStringLiteral("u1"), true},
        {"owner of an expired lock", 50, "d1", QStringLiteral("u1"), true},
        {"same device without operator", std::nullopt, "d1", std::nullopt, true},
        {"other operator of the same device", std::nullopt, "d1", QStringLiteral("u2"), false},
        {"other device", std::nullopt, "d2", std::nullopt, false},
    };
    for (const auto& c : cases) {
        Locks s;
        // In the expired case the lock ends at 50 and is released at 100, so the owner can still
        // close a lapsed lock that nothing has released yet.
        s.acquire("o1", "d1", QStringLiteral("u1"), 0, c.expires);
        s.with([&](OrderLockRepository& r) {
            // A release by someone else is ignored without an exception, unlike an acquire, which
            // throws. An order without a lock is passed over in the same way.
            r.release("o1", c.device, c.user, baseTime().addSecs(100));
            r.release("no-lock", c.device, c.user, baseTime().addSecs(100));
            return 0;
        });
        const auto row = s.rows().at(0);
        if (c.released) {
            EXPECT_EQ(row.releasedAt, baseTime().addSecs(100)) << c.name;
            EXPECT_EQ(row.updatedAt, baseTime().addSecs(100)) << c.name;
        } else {
            EXPECT_FALSE(row.releasedAt) << c.name;
            // An ignored release must not touch the row, so updatedAt stays at the time of the
            // acquire.
            EXPECT_EQ(row.updatedAt, baseTime()) << c.name;
        }
    }
}

TEST(OrderLockRepositoryTest, ReleaseAllForOrderAndForDevice) {
    Locks s;
    s.acquire("o1", "d1", QStringLiteral("u1"), 0);
    s.acquire("o2", "d1", kNoUser, 0, 10); // expired, not yet released
    s.acquire("o3", "d2", kNoUser, 0);
    // Inserted through the table because the fixture's acquire always uses the edit type. It can
    // stand beside the edit lock of o1 since the index also covers the type.
    s.db.run([](AppDatabase& d) {
        // A lock of another type is left alone by both.
        schema::orderLocksTable().insert(
            d.connection(), OrderLock{"other-type", "t1", "l1", "o1", std::nullopt, "d1", baseTime(),
                                      std::nullopt, "view", std::nullopt, baseTime(), baseTime()});
    });

    // The result is the number of locks released by this call.
    EXPECT_EQ(s.with([](OrderLockRepository& r) {
        return r.releaseAllForOrder("o3", kEdit, baseTime().addSecs(5));
    }),
              1);
    // Nothing is left to release for o3, so the count is 0 and the earlier stamp at 5 seconds must
    // survive this call.
    EXPECT_EQ(s.with([](OrderLockRepository& r) { return r.releaseAllForOrder("o3", kEdit); }), 0);
    // Counts o1 and the expired o2, because an expired lock stays unreleased until some call
    // closes it. The "view" lock of o1 on the same device is not counted.
    EXPECT_EQ(s.with([](OrderLockRepository& r) { return r.releaseAllForDevice("d1", kEdit); }), 2);

    // Keyed by order and type together, as o1 has two rows that would otherwise overwrite each
    // other.
    std::map<QString, std::optional<QDateTime>> released;
    for (const auto& row : s.rows())
        released[row.orderId + "/" + row.lockType] = row.releasedAt;
    EXPECT_EQ(released["o3/active_edit"], baseTime().addSecs(5));
    // Without a time from the caller, the release takes the fixture clock.
    EXPECT_EQ(released["o1/active_edit"], s.clock.nowUtc());
    EXPECT_EQ(released["o2/active_edit"], s.clock.nowUtc());
    EXPECT_FALSE(released["o1/view"]);
    // The remaining "view" lock does not count as an active edit lock on the same order.
    EXPECT_FALSE(
        s.with([](OrderLockRepository& r) { return r.findActiveByOrderId("o1", kEdit, baseTime()); }));
}

// A user leaving the register lets go of the table orders they held there, and of nothing else: not their
// direct sale, not another user's or another register's table order.
TEST(OrderLockRepositoryTest, ReleaseTableOrdersOfUser) {
    Locks s;
    // The orders must exist here because the release depends on the order type, which a lock row
    // does not hold.
    s.db.run([](AppDatabase& d) {
        OrderFoundationRepository orders(d);
        for (const auto& [id, type] :
             {std::pair("bill-1", "table"), std::pair("bill-2", "table"), std::pair("other-user", "table"),
              std::pair("elsewhere", "table"), std::pair("counter", "direct_sale")}) {
            OrderFoundationEntry e;
            e.id = QString::fromLatin1(id);
            e.tenantId = QStringLiteral("t1");
            e.locationId = QStringLiteral("l1");
            e.orderType = QString::fromLatin1(type);
            e.salesChannel = QStringLiteral("pos");
            e.status = QStringLiteral("open");
            e.version = 1;
            e.createdAt = baseTime();
            e.updatedAt = baseTime();
            orders.create(e);
        }
    });
    s.acquire("bill-1", "d1", QStringLiteral("u1"), 0);
    s.acquire("bill-2", "d1", QStringLiteral("u1"), 0);
    // This lock and the next two each miss one condition: the user is u2, the device is d2, or the
    // order is a direct sale. A dropped condition would raise the count above 2.
    s.acquire("other-user", "d1", QStringLiteral("u2"), 0);
    s.acquire("elsewhere", "d2", QStringLiteral("u1"), 0);
    s.acquire("counter", "d1", QStringLiteral("u1"), 0);

    EXPECT_EQ(s.with([](OrderLockRepository& r) {
        return r.releaseTableOrdersOfUser("d1", QStringLiteral("u1"), kEdit, baseTime().addSecs(9));
    }),
              2);
    // Each order has one lock in this test, so the order id is enough as a key.
    std::map<QString, std::optional<QDateTime>> released;
    for (const auto& row : s.rows())
        released[row.orderId] = row.releasedAt;
    EXPECT_EQ(released["bill-1"], baseTime().addSecs(9));
    EXPECT_EQ(released["bill-2"], baseTime().addSecs(9));
    EXPECT_FALSE(released["other-user"]);
    EXPECT_FALSE(released["elsewhere"]);
    EXPECT_FALSE(released["counter"]);
}

} // namespace order_lock_repository_test
