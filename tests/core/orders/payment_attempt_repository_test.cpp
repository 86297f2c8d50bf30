/*
 * Checks how payment attempts are stored, found, listed and changed in a temporary SQLite
 * database. Tests build entries with attempt() and pass jobs to Attempts::with, which makes a
 * repository for the job and returns the job's result. The idempotency key is the central rule: a
 * unique index refuses a second row with the same key, and createOnce looks the key up first so
 * that a repeated command gets the earlier attempt.
 */
#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "support/temp_database.h"

#include "orders_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace payment_attempt_repository_test {

using namespace venquil::orders_testing;
using venquil::testing::TempAppDatabase;

namespace {

// The reference and the idempotency key are derived from the id, so attempts with different ids do
// not clash on the key unless a test sets it. No sale or failure reason is filled in. The offset
// moves both times together.
PaymentAttemptEntry attempt(const QString& id, const QString& orderId = QStringLiteral("o1"),
                            const QString& status = QStringLiteral("completed"), qint64 createdOffset = 0) {
    PaymentAttemptEntry e;
    e.id = id;
    e.orderId = orderId;
    e.amountCents = 1250;
    e.currency = QStringLiteral("EUR");
    e.method = QStringLiteral("card");
    e.paymentMethodId = QStringLiteral("pm-card");
    e.provider = QStringLiteral("ccv_its");
    e.status = status;
    e.externalReference = QStringLiteral("ref-") + id;
    e.idempotencyKey = QStringLiteral("key-") + id;
    e.createdAt = baseTime().addSecs(createdOffset);
    e.updatedAt = baseTime().addSecs(createdOffset);
    return e;
}

struct Attempts {
    TempAppDatabase db;

    // The return type follows the job, so the same helper serves single lookups, lists and row
    // counts.
    template <typename Job> auto with(Job job) {
        return db.run([job](AppDatabase& d) {
            PaymentAttemptRepository repository(d);
            return job(repository);
        });
    }
    void create(const PaymentAttemptEntry& e) {
        with([e](PaymentAttemptRepository& r) {
            r.create(e);
            return 0;
        });
    }
    std::optional<PaymentAttemptEntry> find(const QString& id) {
        return with([id](PaymentAttemptRepository& r) { return r.findById(id); });
    }
    // The create command's use of the store: the stored attempt of the key, or the new one.
    QString createOnce(const PaymentAttemptEntry& e) {
        return db.run([e](AppDatabase& d) {
            // Lookup and insert share one transaction, so they take effect as one step. Without
            // it, another writer could store the same key between the two, and the insert would
            // fail on the unique index instead of returning the stored attempt.
            return d.connection().transaction([&] {
                PaymentAttemptRepository r(d);
                if (const auto existing = r.findByIdempotencyKey(e.idempotencyKey))
                    return existing->id;
                r.create(e);
                return e.id;
            });
        });
    }
    // A result of -1 means the query gave no value, which keeps it apart from an empty table.
    qint64 count() {
        return db.run([](AppDatabase& d) {
            return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM payment_attempts").value_or(-1);
        });
    }
};

QStringList ids(const std::vector<PaymentAttemptEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.id;
    return out;
}

} // namespace

TEST(PaymentAttemptsTableTest, HasItsColumnsAndIndexes) {
    Attempts s;
    const std::vector<ColumnInfo> expected = {
        {"id", "TEXT", true, ""},
        {"order_id", "TEXT", false, ""},
        {"sale_id", "TEXT", false, ""},
        {"amount_cents", "INTEGER", true, ""},
        {"currency", "TEXT", true, ""},
        {"method", "TEXT", true, ""},
        {"payment_method_id", "TEXT", false, ""},
        {"provider", "TEXT", true, ""},
        {"status", "TEXT", true, ""},
        {"external_reference", "TEXT", false, ""},
        {"idempotency_key", "TEXT", true, ""},
        {"failure_reason", "TEXT", false, ""},
        {"created_at", "INTEGER", true, ""},
        {"updated_at", "INTEGER", true, ""},
    };
    s.find(QStringLiteral("none"));
    s.db.run([&](AppDatabase& d) {
        EXPECT_EQ(columnsOf(d.connection(), "payment_attempts"), expected);
        const std::string sql = createSqlOf(d.connection(), "payment_attempts");
        // Both links may be NULL, so an attempt can be stored before it has a sale, or without an
        // order.
        EXPECT_NE(sql.find("\"order_id\" TEXT NULL REFERENCES orders (id)"), std::string::npos) << sql;
        EXPECT_NE(sql.find("\"sale_id\" TEXT NULL REFERENCES sales (id)"), std::string::npos) << sql;
        // The table has no CHECK, so it does not limit the status, the provider or the sign of the
        // amount. Keeping those values meaningful is up to the code that writes them.
        EXPECT_EQ(sql.find("CHECK"), std::string::npos) << sql;
        // This index is what makes the insert of a taken key fail. The stored text is compared in
        // full, so even the lowercase "on" has to match.
        EXPECT_EQ(createSqlOf(d.connection(), "idx_payment_attempts_idempotency_unique"),
                  "CREATE UNIQUE INDEX idx_payment_attempts_idempotency_unique on "
                  "payment_attempts(idempotency_key)");
        EXPECT_EQ(createSqlOf(d.connection(), "idx_payment_attempts_order_id"),
                  "CREATE INDEX idx_payment_attempts_order_id on payment_attempts(order_id)");
    });
}

TEST(PaymentAttemptRepositoryTest, CreateAndFindKeepEveryFieldAndRefuseTakenKeys) {
    Attempts s;
    PaymentAttemptEntry refund = attempt(QStringLiteral("a"));
    // A refund is a negative amount in the same column.
    refund.amountCents = -800;
    // The 300 milliseconds are dropped on storing, so the expected entry below goes back to the
    // whole second.
    refund.createdAt = baseTime().addMSecs(300);
    s.create(refund);
    PaymentAttemptEntry bare = attempt(QStringLiteral("b"));
    // Absent values must come back absent, not as empty strings.
    bare.orderId.reset();
    bare.paymentMethodId.reset();
    bare.externalReference.reset();
    s.create(bare);

    PaymentAttemptEntry expected = refund;
    expected.createdAt = baseTime();
    EXPECT_EQ(s.find(QStringLiteral("a")), expected);
    EXPECT_EQ(s.find(QStringLiteral("b")), bare);
    EXPECT_EQ(s.with([](PaymentAttemptRepository& r) { return r.findByIdempotencyKey("key-b"); }), bare);
    EXPECT_FALSE(s.with([](PaymentAttemptRepository& r) { return r.findByIdempotencyKey("key-x"); }));
    EXPECT_FALSE(s.find(QStringLiteral("x")));

    struct Case {
        const char* name;
        PaymentAttemptEntry entry;
    };
    // Each case breaks one rule: this entry has a taken id with a new key, the other a new id with
    // the key of "a". That way neither failure can hide behind the other.
    PaymentAttemptEntry sameId = attempt(QStringLiteral("a"));
    sameId.idempotencyKey = QStringLiteral("fresh");
    const std::vector<Case> cases = {{"taken id", sameId}, {"taken key", [] {
                                                                PaymentAttemptEntry e =
                                                                    attempt(QStringLiteral("c"));
                                                                e.idempotencyKey = QStringLiteral("key-a");
                                                                return e;
                                                            }()}};
    for (const auto& c : cases)
        EXPECT_ANY_THROW(s.create(c.entry)) << c.name;
    // The refused inserts left nothing behind; "a" and "b" are still the only rows.
    EXPECT_EQ(s.count(), 2);
}

TEST(PaymentAttemptRepositoryTest, ARepeatedCreateCommandYieldsTheFirstAttempt) {
    Attempts s;
    EXPECT_EQ(s.createOnce(attempt(QStringLiteral("first"))), "first");
    // A retry arrives with a new id but the same key. The key decides, so the caller gets "first"
    // back and the id "second" is never stored.
    PaymentAttemptEntry retry = attempt(QStringLiteral("second"));
    retry.idempotencyKey = QStringLiteral("key-first");
    EXPECT_EQ(s.createOnce(retry), "first");
    EXPECT_EQ(s.count(), 1);
}

// Unlike the update of orders, this one also overwrites the creation time and clears every absent
// optional. A caller must therefore pass a complete entry, best taken from the stored one.
TEST(PaymentAttemptRepositoryTest, UpdateWritesEveryColumnCreatedAtIncluded) {
    Attempts s;
    s.create(attempt(QStringLiteral("a")));
    PaymentAttemptEntry changed =
        attempt(QStringLiteral("a"), QStringLiteral("o2"), QStringLiteral("failed"));
    changed.saleId = QStringLiteral("s1");
    changed.amountCents = 99;
    changed.currency = QStringLiteral("USD");
    changed.method = QStringLiteral("cash");
    changed.paymentMethodId.reset();
    changed.provider = QStringLiteral("manual");
    changed.externalReference.reset();
    changed.idempotencyKey = QStringLiteral("other-key");
    changed.failureReason = QStringLiteral("provider.declined");
    changed.createdAt = baseTime().addDays(-1);
    changed.updatedAt = baseTime().addSecs(40);
    s.with([changed](PaymentAttemptRepository& r) {
        r.update(changed);
        PaymentAttemptEntry ghost = attempt(QStringLiteral("ghost"));
        // No row holds this id or key, so if update inserted missing rows, the insert would
        // succeed and the count would become 2.
        ghost.idempotencyKey = QStringLiteral("ghost-key");
        r.update(ghost);
        return 0;
    });
    EXPECT_EQ(s.find(QStringLiteral("a")), changed);
    EXPECT_EQ(s.count(), 1);
}

TEST(PaymentAttemptRepositoryTest, ListsFilterAndSortByCreationTime) {
    Attempts s;
    struct Row {
        const char* id;
        const char* order;
        const char* sale; // nullptr: none
        const char* status;
        const char* provider;
        qint64 createdOffset;
    };
    // The offsets do not follow the order of insertion, so a list that came back unsorted would be
    // noticed. For o1 they sort as 5, 10, 15, 20, 25 and 30, from "msp" to "late".
    const std::vector<Row> rows = {
        {"late", "o1", "s1", "completed", "multisafepay", 30},
        {"early", "o1", "s1", "completed", "ccv_its", 10},
        {"failed", "o1", nullptr, "failed", "ccv_its", 20},
        {"cancelled", "o1", nullptr, "cancelled", "manual", 25},
        {"running", "o1", nullptr, "in_progress", "ccv_its", 15},
        {"msp", "o1", nullptr, "completed", "multisafepay", 5},
        {"other-order", "o2", "s2", "completed", "multisafepay", 1},
        {"other-running", "o2", nullptr, "in_progress", "ccv_its", 2},
        {"msp-running", "o2", nullptr, "in_progress", "multisafepay", 3},
    };
    for (const auto& r : rows) {
        PaymentAttemptEntry e = attempt(QString::fromLatin1(r.id), QString::fromLatin1(r.order),
                                        QString::fromLatin1(r.status), r.createdOffset);
        if (r.sale)
            e.saleId = QString::fromLatin1(r.sale);
        e.provider = QString::fromLatin1(r.provider);
        s.create(e);
    }
    struct Case {
        const char* name;
        std::vector<PaymentAttemptEntry> (*list)(PaymentAttemptRepository&);
        QStringList expected;
    };
    // These lists run from oldest to newest, the reverse of the order lists. The search for
    // running attempts ignores the order: "other-running" of o2 at 2 seconds comes before
    // "running" of o1 at 15. Status is matched with case, so "Completed" finds nothing.
    const std::vector<Case> cases = {
        {"by order, every status",
         [](PaymentAttemptRepository& r) { return r.listByOrderId("o1"); },
         {"msp", "early", "running", "failed", "cancelled", "late"}},
        {"by order and status",
         [](PaymentAttemptRepository& r) { return r.listByOrderIdAndStatus("o1", "completed"); },
         {"msp", "early", "late"}},
        {"by sale and status",
         [](PaymentAttemptRepository& r) { return r.listBySaleIdAndStatus("s1", "completed"); },
         {"early", "late"}},
        {"completed of one provider",
         [](PaymentAttemptRepository& r) { return r.findCompletedByOrderId("o1", "multisafepay"); },
         {"msp", "late"}},
        {"running of one provider across orders",
         [](PaymentAttemptRepository& r) { return r.listInProgressByProvider("ccv_its"); },
         {"other-running", "running"}},
        {"nothing matches",
         [](PaymentAttemptRepository& r) { return r.listByOrderIdAndStatus("o1", "Completed"); },
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(s.with(c.list)), c.expected) << c.name;
}

TEST(PaymentAttemptRepositoryTest, AssignSaleIdStampsOnlyAttemptsWithoutASale) {
    Attempts s;
    PaymentAttemptEntry stamped = attempt(QStringLiteral("stamped"));
    stamped.saleId = QStringLiteral("old-sale");
    // One attempt already has a sale, two of o1 have none, and one belongs to another order. Of
    // the two without a sale one has failed, which shows that the status plays no part in the
    // stamping.
    const std::vector<PaymentAttemptEntry> created = {
        stamped,
        attempt(QStringLiteral("failed"), QStringLiteral("o1"), QStringLiteral("failed"), 1),
        attempt(QStringLiteral("done"), QStringLiteral("o1"), QStringLiteral("completed"), 2),
        attempt(QStringLiteral("elsewhere"), QStringLiteral("o2"), QStringLiteral("completed"), 3),
    };
    for (const auto& e : created)
        s.create(e);

    const QDateTime at = baseTime().addSecs(500);
    // The result is the number of rows changed, here "failed" and "done".
    EXPECT_EQ(s.with([at](PaymentAttemptRepository& r) { return r.assignSaleIdForOrder("o1", "s9", at); }),
              2);
    // Runs parallel to the created list, so a new attempt there needs a value here at the same
    // position.
    const std::vector<bool> expectStamped = {false, true, true, false};
    for (std::size_t i = 0; i < created.size(); ++i) {
        PaymentAttemptEntry expected = created[i];
        if (expectStamped[i]) {
            // Stamping touches the sale id and the update time and leaves the other fields alone.
            expected.saleId = QStringLiteral("s9");
            expected.updatedAt = at;
        }
        EXPECT_EQ(s.find(created[i].id), expected) << created[i].id.toStdString();
    }
    // By now every attempt of o1 has a sale, so a second call changes nothing and cannot move them
    // to s10.
    EXPECT_EQ(s.with([at](PaymentAttemptRepository& r) { return r.assignSaleIdForOrder("o1", "s10", at); }),
              0);
}

} // namespace payment_attempt_repository_test
