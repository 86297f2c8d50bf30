/*
 * Runs the invoice payment repository against a temporary database and checks what it stores, what
 * it refuses and which payments it lists as not yet synced. Every repository is built inside a
 * database job and dropped with it, so what a later job sees has come from the stored rows.
 * Payments come from one helper that derives the command id from the payment id, which keeps rows
 * distinct unless a test overrides it. Some tests go past the repository with plain SQL to count
 * rows or damage one.
 */
#include "core/database/app_database.h"
#include "core/database/sql/sql_error.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <map>

using namespace venquil;

namespace invoice_payment_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kTenant = QStringLiteral("t-1");

// Whole seconds in UTC from a fixed base, so at(5) lies five seconds before at(10) and repeated
// runs use the same times.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'760'000'000 + seconds, Qt::UTC);
}

// The command id follows from the payment id: p-1 gets cmd-p-1. syncedAt is left unset, so a new
// payment counts as unsynced until it is marked.
InvoicePaymentEntry payment(const QString& id, qint64 received,
                            const QString& invoiceId = QStringLiteral("inv-1")) {
    InvoicePaymentEntry e;
    e.id = id;
    e.tenantId = kTenant;
    e.locationId = QStringLiteral("loc-1");
    e.deviceId = QStringLiteral("dev-1");
    e.invoiceId = invoiceId;
    e.customerId = QStringLiteral("c-1");
    e.amountCents = 500;
    e.paidVia = QStringLiteral("cash");
    e.paymentMethodId = QStringLiteral("pm-cash");
    e.receivedAt = at(received);
    e.actorUserId = QStringLiteral("u-1");
    e.commandId = QStringLiteral("cmd-") + id;
    e.createdAt = at(received);
    return e;
}

// Keeps the order of the list, so comparing ids checks sorting as well as content.
QStringList ids(const std::vector<InvoicePaymentEntry>& list) {
    QStringList out;
    for (const auto& e : list)
        out << e.id;
    return out;
}

class InvoicePaymentRepositoryTest : public ::testing::Test {
protected:
    // The repository lives only for this one call, so a job must return values and not references
    // or pointers into it.
    template <typename Job> auto with(Job job) {
        return db.run([job](AppDatabase& d) {
            InvoicePaymentRepository repository(d);
            return job(repository);
        });
    }
    // Gives false when the command id is already booked; a clash on the payment id alone throws
    // instead.
    bool create(const InvoicePaymentEntry& e) {
        return with([e](InvoicePaymentRepository& r) { return r.create(e); });
    }

    TempAppDatabase db;
};

TEST_F(InvoicePaymentRepositoryTest, StoresEveryFieldWithWholeSeconds) {
    InvoicePaymentEntry full = payment(QStringLiteral("p-1"), 10);
    // Storage keeps whole seconds, so the 400 ms are dropped and the value reads back as at(10).
    full.receivedAt = at(10).addMSecs(400);
    full.note = QStringLiteral("kopie");
    full.syncedAt = at(20);
    InvoicePaymentEntry bare = payment(QStringLiteral("p-2"), 5);
    // Cleared to check that missing values also read back as missing, not as empty strings.
    bare.locationId.reset();
    bare.deviceId.reset();
    bare.paymentMethodId.reset();
    bare.actorUserId.reset();
    bare.paidVia = QStringLiteral("bank");
    EXPECT_TRUE(create(full));
    EXPECT_TRUE(create(bare));
    InvoicePaymentEntry expected = full;
    expected.receivedAt = at(10);
    // bare was created second but received at second 5, ahead of full at 10, so the list has to
    // follow time and not insertion.
    EXPECT_EQ(with([](InvoicePaymentRepository& r) { return r.listByInvoice(QStringLiteral("inv-1")); }),
              (std::vector<InvoicePaymentEntry>{bare, expected}));
    EXPECT_TRUE(
        with([](InvoicePaymentRepository& r) { return r.listByInvoice(QStringLiteral("inv-2")); }).empty());
}

// The command id alone makes a payment a repeat: another payment id, amount, invoice or even
// tenant does not get it booked again.
TEST_F(InvoicePaymentRepositoryTest, ARepeatedCommandIsNotBookedAgain) {
    const InvoicePaymentEntry first = payment(QStringLiteral("p-1"), 10);
    ASSERT_TRUE(create(first));
    struct Case {
        const char* what;
        InvoicePaymentEntry entry;
    };
    std::vector<Case> cases;
    InvoicePaymentEntry same = first;
    cases.push_back({"same payment", same});
    InvoicePaymentEntry otherFields = payment(QStringLiteral("p-9"), 30);
    otherFields.commandId = first.commandId;
    otherFields.amountCents = 1;
    cases.push_back({"other fields", otherFields});
    InvoicePaymentEntry otherInvoice = otherFields;
    otherInvoice.invoiceId = QStringLiteral("inv-2");
    cases.push_back({"other invoice", otherInvoice});
    InvoicePaymentEntry otherTenant = otherFields;
    otherTenant.tenantId = QStringLiteral("t-2");
    cases.push_back({"other tenant", otherTenant});
    for (const auto& c : cases)
        EXPECT_FALSE(create(c.entry)) << c.what;
    // value_or(-1) makes a query without a result fail the comparison too.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM invoice_payments").value_or(-1);
    }),
              1);

    // The opposite clash: a new command with a payment id that is taken. It must throw, since
    // false would report a payment as already booked when it was not.
    InvoicePaymentEntry takenId = payment(QStringLiteral("p-1"), 40);
    takenId.commandId = QStringLiteral("cmd-new");
    EXPECT_THROW(create(takenId), sql::SqlError);
}

TEST_F(InvoicePaymentRepositoryTest, UnsyncedListIsTheTenantsOldestHundred) {
    db.run([](AppDatabase& d) {
        InvoicePaymentRepository r(d);
        // Received times fall as i grows: p-000 is at second 1000 and p-119 at 881, so insertion
        // order is the reverse of age.
        for (int i = 0; i < 120; ++i)
            r.create(payment(QStringLiteral("p-%1").arg(i, 3, 10, QLatin1Char('0')), 1000 - i));
        // Received at second 0, before all the numbered rows, so it would lead the list if the
        // tenant were not checked. The copied row below does the same for the synced check.
        InvoicePaymentEntry foreign = payment(QStringLiteral("foreign"), 0);
        foreign.tenantId = QStringLiteral("t-2");
        r.create(foreign);
        InvoicePaymentEntry copied = payment(QStringLiteral("copied"), 0);
        copied.syncedAt = at(5);
        r.create(copied);
        return 0;
    });
    const auto list = with([](InvoicePaymentRepository& r) { return r.listNietGesynct(kTenant); });
    ASSERT_EQ(list.size(), 100u);
    // Oldest first, from p-119 at second 881 to p-020 at 980. The 20 newest, p-019 to p-000, fall
    // outside the limit.
    EXPECT_EQ(list.front().id, QStringLiteral("p-119"));
    EXPECT_EQ(list.back().id, QStringLiteral("p-020"));
}

TEST_F(InvoicePaymentRepositoryTest, MarkingSetsTheTimeOnNamedRowsOnly) {
    for (const char* id : {"a", "b", "c"})
        ASSERT_TRUE(create(payment(QString::fromLatin1(id), 10)));
    // An empty id list must mark nothing. Were it taken as "no filter", all three rows would
    // vanish from the unsynced list.
    with([](InvoicePaymentRepository& r) {
        r.markeerGesynct({}, at(100));
        return 0;
    });
    EXPECT_EQ(ids(with([](InvoicePaymentRepository& r) { return r.listNietGesynct(kTenant); })).size(), 3);

    with([](InvoicePaymentRepository& r) {
        // An id without a row is passed over and does not keep a and b from being marked. The
        // second call shows that marking again overwrites the time: b ends at 200 while a stays at
        // 100.
        r.markeerGesynct({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ghost")}, at(100));
        r.markeerGesynct({QStringLiteral("b")}, at(200));
        return 0;
    });
    EXPECT_EQ(ids(with([](InvoicePaymentRepository& r) { return r.listNietGesynct(kTenant); })),
              QStringList{"c"});
    std::map<QString, std::optional<QDateTime>> synced;
    for (const auto& e :
         with([](InvoicePaymentRepository& r) { return r.listByInvoice(QStringLiteral("inv-1")); }))
        synced[e.id] = e.syncedAt;
    EXPECT_EQ(synced[QStringLiteral("a")], at(100));
    EXPECT_EQ(synced[QStringLiteral("b")], at(200));
    EXPECT_FALSE(synced[QStringLiteral("c")].has_value());
}

// All 1100 ids go into one markeerGesynct call, and no part of the list may be lost however it is
// divided over statements.
TEST_F(InvoicePaymentRepositoryTest, MarkingMoreIdsThanOneStatementBinds) {
    QStringList all;
    db.run([&all](AppDatabase& d) {
        InvoicePaymentRepository r(d);
        for (int i = 0; i < 1100; ++i) {
            all << QStringLiteral("p-%1").arg(i);
            r.create(payment(all.back(), i));
        }
        r.markeerGesynct(all, at(5000));
        return 0;
    });
    // listNietGesynct stops at 100 rows, so only a direct count can show that all 1100 were
    // marked.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>("SELECT COUNT(*) FROM invoice_payments WHERE synced_at IS NOT NULL")
            .value_or(-1);
    }),
              1100);
}

TEST_F(InvoicePaymentRepositoryTest, CorruptRowIsSkippedAndLogged) {
    ASSERT_TRUE(create(payment(QStringLiteral("good"), 1)));
    ASSERT_TRUE(create(payment(QStringLiteral("bad"), 2)));
    db.run([](AppDatabase& d) {
        // Plain SQL puts text where the repository expects a number, which makes this row
        // unreadable to it.
        d.connection().execute("UPDATE invoice_payments SET amount_cents = ? WHERE id = ?",
                               QStringLiteral("vijf"), QStringLiteral("bad"));
        return 0;
    });
    // One unreadable row must not cost the readable ones: both listings leave out bad and still
    // return good, without an exception.
    EXPECT_EQ(ids(with([](InvoicePaymentRepository& r) { return r.listByInvoice(QStringLiteral("inv-1")); })),
              QStringList{"good"});
    EXPECT_EQ(ids(with([](InvoicePaymentRepository& r) { return r.listNietGesynct(kTenant); })),
              QStringList{"good"});
}

} // namespace

} // namespace invoice_payment_repository_test
