/*
 * Exercises the invoice, invoice-sale and invoice-line repositories against a temporary database,
 * so stored values are checked after a real write and read. In the first fixture, entries go from
 * a builder through one storing helper into the repository, and each later read opens a fresh
 * repository on the same database. The second fixture does the same directly through the
 * database's run call, and also closes and reopens the database between writes and reads. Most
 * expectations compare whole entries or ordered id lists, so a stray column write, a leaked row or
 * a changed sort order makes a test fail.
 */
#include "core/database/app_database.h"
#include "core/database/schema/invoice_tables.h"
#include "core/database/sql/sql_error.h"
#include "core/repositories/money/invoice_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace venquil;

namespace invoice_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kTenant = QStringLiteral("t-1");

// Builds times in whole seconds, because the repository drops fractions when it stores a date.
// Entries made from these times therefore compare equal after a round trip.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'760'000'000 + seconds, Qt::UTC);
}

// Gives a minimal valid draft that tests then adjust. The due date lies 1,209,600 seconds, or 14
// days, after the invoice date. The invoice number and deletion time stay unset, so a test that
// needs them must fill them in itself.
InvoiceEntry invoice(const QString& id, const QString& status = QStringLiteral("draft")) {
    InvoiceEntry e;
    e.id = id;
    e.tenantId = kTenant;
    e.locationId = QStringLiteral("loc-1");
    e.customerId = QStringLiteral("c-1");
    e.invoiceDate = at(0);
    e.dueDate = at(1'209'600);
    e.status = status;
    e.currencyCode = QStringLiteral("EUR");
    e.version = 1;
    e.source = MasterdataSource::local;
    e.createdAt = at(0);
    e.updatedAt = at(0);
    return e;
}

QStringList ids(const std::vector<InvoiceEntry>& list) {
    QStringList out;
    for (const auto& e : list)
        out << e.id;
    return out;
}

// Takes its argument by value, so the caller's list keeps its order. Use it only where the order
// of the result is not part of what is tested.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

class InvoiceRepositoryTest : public ::testing::Test {
protected:
    // Builds a repository for the duration of one job and hands back the job's result by value.
    // Nothing cached in a repository object can carry over from a write to the read that checks
    // it. Jobs that only write return 0 to give the call a result.
    template <typename Job> auto with(Job job) {
        return db.run([job](AppDatabase& d) {
            InvoiceRepository repository(d);
            return job(repository);
        });
    }
    // Creates the entries in list order through one repository. An exception from a create ends
    // the loop and reaches the caller, which the duplicate-id check relies on.
    void store(const std::vector<InvoiceEntry>& list) {
        with([list](InvoiceRepository& r) {
            for (const auto& e : list)
                r.create(e);
            return 0;
        });
    }

    TempAppDatabase db;
};

TEST_F(InvoiceRepositoryTest, RoundTripsEveryFieldWithWholeSeconds) {
    InvoiceEntry full = invoice(QStringLiteral("inv-1"), QStringLiteral("issued"));
    full.invoiceNumber = QStringLiteral("INV-inv-1");
    // The 700 milliseconds are there to be lost: the entry read back must carry at(0), which is
    // why the expected copy below resets this one field.
    full.invoiceDate = at(0).addMSecs(700);
    full.subtotalCents = 1000;
    full.taxCents = 210;
    full.totalCents = 1210;
    full.paidCents = 500;
    full.version = 3;
    full.source = MasterdataSource::cloud;
    full.deletedAt = at(50);
    InvoiceEntry bare = invoice(QStringLiteral("inv-2"));
    // Leaves the location empty, so the second entry covers absent optional values, while the
    // first fills them.
    bare.locationId.reset();
    store({full, bare});

    InvoiceEntry expected = full;
    expected.invoiceDate = at(0);
    EXPECT_EQ(with([](InvoiceRepository& r) { return r.findById(QStringLiteral("inv-1")); }), expected);
    EXPECT_EQ(with([](InvoiceRepository& r) { return r.findById(QStringLiteral("inv-2")); }), bare);
    EXPECT_FALSE(with([](InvoiceRepository& r) { return r.findById(QStringLiteral("nope")); }).has_value());
    // The entry with id inv-2 is already stored, so creating it again must raise an SQL error
    // rather than replace the row.
    EXPECT_THROW(store({bare}), sql::SqlError);
}

// Runs three partial updates in turn on one row and compares the whole entry after each. The
// expected entry accumulates the changes, so a column written by mistake in an earlier step stays
// visible later. The version starts at 4 and must remain 4, since none of these updates raises it.
TEST_F(InvoiceRepositoryTest, UpdatesWriteOnlyTheirColumns) {
    InvoiceEntry e = invoice(QStringLiteral("inv-1"));
    e.invoiceNumber = QStringLiteral("INV-1");
    e.version = 4;
    store({e});
    with([](InvoiceRepository& r) {
        r.updateTotals(QStringLiteral("inv-1"), 100, 21, 121, at(10));
        return 0;
    });
    InvoiceEntry expected = e;
    expected.subtotalCents = 100;
    expected.taxCents = 21;
    expected.totalCents = 121;
    expected.updatedAt = at(10);
    EXPECT_EQ(with([](InvoiceRepository& r) { return r.findById(QStringLiteral("inv-1")); }), expected);

    with([](InvoiceRepository& r) {
        r.updatePaymentStatus(QStringLiteral("inv-1"), 60, QStringLiteral("partially_paid"), at(20));
        return 0;
    });
    expected.paidCents = 60;
    expected.status = QStringLiteral("partially_paid");
    expected.updatedAt = at(20);
    EXPECT_EQ(with([](InvoiceRepository& r) { return r.findById(QStringLiteral("inv-1")); }), expected);

    with([](InvoiceRepository& r) {
        // Passing no number clears the stored INV-1; it does not mean "leave as is". A caller that
        // wants to keep the number has to pass it again.
        r.updateStatus(QStringLiteral("inv-1"), std::nullopt, QStringLiteral("issued"), at(30));
        // An update for an unknown id neither throws nor inserts a row. The lookup at the end of
        // the test confirms the second part.
        r.updateStatus(QStringLiteral("missing"), QStringLiteral("X"), QStringLiteral("paid"), at(30));
        return 0;
    });
    expected.invoiceNumber.reset();
    expected.status = QStringLiteral("issued");
    expected.updatedAt = at(30);
    EXPECT_EQ(with([](InvoiceRepository& r) { return r.findById(QStringLiteral("inv-1")); }), expected);
    EXPECT_FALSE(
        with([](InvoiceRepository& r) { return r.findById(QStringLiteral("missing")); }).has_value());
}

// Open here means draft, issued or partially paid, for one customer of one tenant and not deleted.
// The rows that must drop out are due at 50, earlier than the wanted rows at 100, 200 and 300, so
// any leak would show up at the front of the list.
TEST_F(InvoiceRepositoryTest, OpenByCustomerCountsDraftsAndOrdersByDueDate) {
    struct Case {
        const char* id;
        const char* status;
        qint64 due;
        // These defaults describe a row that belongs to the queried customer and tenant, so a case
        // spells out only the property that should exclude it.
        bool deleted = false;
        const char* tenant = "t-1";
        const char* customer = "c-1";
    };
    const std::vector<Case> cases{
        {"draft", "draft", 300},
        {"issued", "issued", 100},
        {"partial", "partially_paid", 200},
        {"paid", "paid", 50},
        {"cancelled", "cancelled", 50},
        {"deleted", "issued", 50, true},
        {"other-tenant", "issued", 50, false, "t-2"},
        {"other-customer", "issued", 50, false, "t-1", "c-2"},
    };
    std::vector<InvoiceEntry> list;
    for (const auto& c : cases) {
        InvoiceEntry e = invoice(QString::fromLatin1(c.id), QString::fromLatin1(c.status));
        e.dueDate = at(c.due);
        e.tenantId = QString::fromLatin1(c.tenant);
        e.customerId = QString::fromLatin1(c.customer);
        if (c.deleted)
            e.deletedAt = at(1);
        list.push_back(e);
    }
    store(list);
    EXPECT_EQ(
        ids(with([](InvoiceRepository& r) { return r.listOpenByCustomer(QStringLiteral("c-1"), kTenant); })),
        (QStringList{"issued", "partial", "draft"}));
}

// The limit must apply after sorting. Due dates fall as the index rises: inv-149 is due at 851 and
// inv-050 at 950. The hundred earliest therefore run from 149 down to 50, while creation order
// would have given 0 to 99.
TEST_F(InvoiceRepositoryTest, OpenByCustomerKeepsTheHundredEarliestDue) {
    std::vector<InvoiceEntry> list;
    for (int i = 0; i < 150; ++i) {
        // Pads the index to three digits, so 7 becomes inv-007.
        InvoiceEntry e = invoice(QStringLiteral("inv-%1").arg(i, 3, 10, QLatin1Char('0')));
        e.dueDate = at(1000 - i);
        list.push_back(e);
    }
    store(list);
    const auto open =
        with([](InvoiceRepository& r) { return r.listOpenByCustomer(QStringLiteral("c-1"), kTenant); });
    // Stops the test on a wrong size, because front and back must not be called on an empty
    // vector.
    ASSERT_EQ(open.size(), 100u);
    EXPECT_EQ(open.front().id, QStringLiteral("inv-149"));
    EXPECT_EQ(open.back().id, QStringLiteral("inv-050"));
}

// Unlike the customer list, the open filter here leaves drafts out: only issued and partially paid
// invoices remain. An invoice without a location shows up under whichever location is asked for,
// and an empty location string turns the location filter off.
TEST_F(InvoiceRepositoryTest, ListForLocationFiltersAndOrdersNewestFirst) {
    struct Row {
        const char* id;
        const char* status;
        std::optional<QString> location;
        qint64 date;
    };
    const std::vector<Row> rows{
        {"here-issued", "issued", QStringLiteral("loc-1"), 10},
        {"nowhere-partial", "partially_paid", std::nullopt, 30},
        {"there-issued", "issued", QStringLiteral("loc-2"), 20},
        {"here-draft", "draft", QStringLiteral("loc-1"), 40},
        {"here-paid", "paid", QStringLiteral("loc-1"), 50},
        {"here-cancelled", "cancelled", QStringLiteral("loc-1"), 60},
    };
    std::vector<InvoiceEntry> list;
    for (const auto& r : rows) {
        InvoiceEntry e = invoice(QString::fromLatin1(r.id), QString::fromLatin1(r.status));
        e.locationId = r.location;
        e.invoiceDate = at(r.date);
        list.push_back(e);
    }
    // This row and the next keep loc-1 and the issued status, so they would pass both filters.
    // Only the deletion time and the tenant keep them out of the four results.
    InvoiceEntry deleted = invoice(QStringLiteral("deleted"), QStringLiteral("issued"));
    deleted.deletedAt = at(1);
    InvoiceEntry foreign = invoice(QStringLiteral("foreign"), QStringLiteral("issued"));
    foreign.tenantId = QStringLiteral("t-2");
    list.push_back(deleted);
    list.push_back(foreign);
    store(list);

    struct Case {
        bool onlyOpen;
        QString location;
        QStringList expected;
    };
    // The null string and the empty literal are both used, since both have to mean "no location
    // filter". With loc-1, there-issued disappears but nowhere-partial stays.
    const std::vector<Case> cases{
        {false,
         QString(),
         {"here-cancelled", "here-paid", "here-draft", "nowhere-partial", "there-issued", "here-issued"}},
        {false,
         QStringLiteral("loc-1"),
         {"here-cancelled", "here-paid", "here-draft", "nowhere-partial", "here-issued"}},
        {true, QStringLiteral("loc-1"), {"nowhere-partial", "here-issued"}},
        {true, QStringLiteral(""), {"nowhere-partial", "there-issued", "here-issued"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(with([c](InvoiceRepository& r) {
                      return r.listVoorLocatie(c.onlyOpen, c.location, kTenant);
                  })),
                  c.expected)
            << c.onlyOpen << " " << c.location.toStdString();
    }
}

// Of 210 invoices the newest 200 must remain, so the list runs from inv-209 down to inv-010 and
// the ten oldest fall off.
TEST_F(InvoiceRepositoryTest, ListForLocationStopsAtTwoHundred) {
    std::vector<InvoiceEntry> list;
    for (int i = 0; i < 210; ++i) {
        InvoiceEntry e = invoice(QStringLiteral("inv-%1").arg(i, 3, 10, QLatin1Char('0')));
        e.invoiceDate = at(i);
        list.push_back(e);
    }
    store(list);
    const auto all = with([](InvoiceRepository& r) { return r.listVoorLocatie(false, QString(), kTenant); });
    ASSERT_EQ(all.size(), 200u);
    EXPECT_EQ(all.front().id, QStringLiteral("inv-209"));
    EXPECT_EQ(all.back().id, QStringLiteral("inv-010"));
}

// One damaged row must not make a whole list unreadable, so lists leave it out. A lookup by id
// throws instead, which lets a caller tell a damaged invoice from one that does not exist.
TEST_F(InvoiceRepositoryTest, CorruptRowIsSkippedInListsAndRefusedByFindById) {
    store({invoice(QStringLiteral("good")), invoice(QStringLiteral("bad-source")),
           invoice(QStringLiteral("bad-amount"))});
    // Writes the bad values with plain SQL, because the repository takes typed entries and could
    // not be given an unknown source or a text as amount.
    db.run([](AppDatabase& d) {
        d.connection().execute("UPDATE invoices SET source = ? WHERE id = ?", QStringLiteral("portal"),
                               QStringLiteral("bad-source"));
        d.connection().execute("UPDATE invoices SET total_cents = ? WHERE id = ?", QStringLiteral("veel"),
                               QStringLiteral("bad-amount"));
        return 0;
    });
    EXPECT_EQ(
        ids(with([](InvoiceRepository& r) { return r.listOpenByCustomer(QStringLiteral("c-1"), kTenant); })),
        QStringList{"good"});
    EXPECT_EQ(ids(with([](InvoiceRepository& r) { return r.listVoorLocatie(false, QString(), kTenant); })),
              QStringList{"good"});
    EXPECT_THROW(with([](InvoiceRepository& r) { return r.findById(QStringLiteral("bad-source")); }),
                 InvoiceRowError);
}

class InvoiceSalesAndLinesTest : public ::testing::Test {
protected:
    TempAppDatabase db;
};

// The sale id alone decides whether a link is refused. Id l-3 is new, yet linking sale-1 fails
// both for inv-1, which already has it, and for inv-2. One invoice may still hold several sales.
// No invoice or sale rows are stored here, so a link does not need them to exist.
TEST_F(InvoiceSalesAndLinesTest, ASaleIsLinkedToOneInvoiceAtMost) {
    const auto link = [](const char* id, const char* invoiceId, const char* saleId) {
        return InvoiceSaleEntry{QString::fromLatin1(id), kTenant, QString::fromLatin1(invoiceId),
                                QString::fromLatin1(saleId), at(5)};
    };
    db.run([&](AppDatabase& d) {
        InvoiceSalesRepository r(d);
        r.create(link("l-1", "inv-1", "sale-1"));
        r.create(link("l-2", "inv-1", "sale-2"));
        return 0;
    });
    for (const char* invoiceId : {"inv-1", "inv-2"}) {
        EXPECT_THROW(db.run([&](AppDatabase& d) {
            InvoiceSalesRepository(d).create(link("l-3", invoiceId, "sale-1"));
            return 0;
        }),
                     sql::SqlError)
            << invoiceId;
    }
    // Reopening shows that the links are kept in the file and that the one-invoice rule still
    // holds afterwards, as the refused l-4 confirms.
    db.reopen();
    db.run([&](AppDatabase& d) {
        InvoiceSalesRepository r(d);
        EXPECT_EQ(r.findBySaleId(QStringLiteral("sale-2")), link("l-2", "inv-1", "sale-2"));
        EXPECT_FALSE(r.findBySaleId(QStringLiteral("sale-9")).has_value());
        QStringList linked;
        for (const auto& e : r.listSalesForInvoice(QStringLiteral("inv-1")))
            linked << e.saleId;
        EXPECT_EQ(sorted(linked), (QStringList{"sale-1", "sale-2"}));
        EXPECT_TRUE(r.listSalesForInvoice(QStringLiteral("inv-2")).empty());
        EXPECT_THROW(r.create(link("l-4", "inv-3", "sale-2")), sql::SqlError);
        return 0;
    });
}

// The sale sale-elsewhere is never stored, yet its line must be accepted and read back intact. The
// entries are filled by position, so a change in the field order of the struct affects both.
TEST_F(InvoiceSalesAndLinesTest, LinesRoundTripEvenForUnknownSales) {
    const InvoiceLineEntry full{QStringLiteral("line-1"),
                                kTenant,
                                QStringLiteral("inv-1"),
                                QStringLiteral("sl-1"),
                                QStringLiteral("sale-elsewhere"),
                                QStringLiteral("p-1"),
                                QStringLiteral("Koffie"),
                                1.5,
                                250,
                                375,
                                QStringLiteral("tax-21"),
                                QStringLiteral("rg-1"),
                                at(7)};
    const InvoiceLineEntry bare{QStringLiteral("line-2"),
                                kTenant,
                                QStringLiteral("inv-1"),
                                std::nullopt,
                                std::nullopt,
                                std::nullopt,
                                QStringLiteral("Vrij"),
                                2.0,
                                100,
                                200,
                                std::nullopt,
                                std::nullopt,
                                at(8)};
    db.run([&](AppDatabase& d) {
        InvoiceLineRepository r(d);
        r.create(full);
        r.create(bare);
        auto lines = r.listByInvoiceId(QStringLiteral("inv-1"));
        // Sorting by id first keeps the comparison independent of the order in which the
        // repository returns lines.
        std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        EXPECT_EQ(lines, (std::vector<InvoiceLineEntry>{full, bare}));
        EXPECT_TRUE(r.listByInvoiceId(QStringLiteral("inv-2")).empty());
        return 0;
    });
}

} // namespace

} // namespace invoice_repository_test
