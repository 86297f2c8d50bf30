/*
 * Checks that sales, their lines and their payments are stored and read back correctly, and that
 * the lookups filter, order and limit as expected. Helper functions build complete entries, and
 * each test changes only the fields it is about. Entries go in through the repository and come
 * back in a later step on the same temporary database, mostly compared as whole values so that a
 * lost or swapped column shows up. Times are kept in whole seconds, so expected values drop the
 * milliseconds. Some tests also write raw text into a column, or wrap several inserts in one
 * transaction to check that they are undone together.
 */
#include "core/database/app_database.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/repositories/money/sales_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace sales_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

// A whole second, so that milliseconds added by a test are exactly the part that storage drops.
QDateTime baseTime() {
    return QDateTime::fromSecsSinceEpoch(1'760'000'000);
}

// Entries from this helper share tenant, location and receipt number 37, so searches find them
// unless a test changes one of these. The id also shapes the order id, and createdOffset, in
// seconds, sets the place in time order. The amounts fit together: 1000 + 90 = 1090, and 1200 paid
// - 100 change - 10 tip = 1090.
SaleEntry sale(const QString& id, qint64 createdOffset = 0) {
    SaleEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("t1");
    e.locationId = QStringLiteral("l1");
    e.orderId = QStringLiteral("order-") + id;
    e.customerId = QStringLiteral("c1");
    e.orderTypeSnapshot = QStringLiteral("table");
    e.salesChannelSnapshot = QStringLiteral("pos");
    e.deviceNumber = 5;
    e.deviceSequence = 37;
    e.receiptNumber = 37;
    e.receiptSeries = QStringLiteral("kassa");
    e.status = QStringLiteral("finalized");
    e.settlementType = QStringLiteral("immediate");
    e.paymentStatus = QStringLiteral("paid");
    e.subtotalCents = 1000;
    e.taxCents = 90;
    e.totalCents = 1090;
    e.paidTotalCents = 1200;
    e.changeCents = 100;
    e.tipCents = 10;
    e.roundingCents = 0;
    e.currencyCode = QStringLiteral("EUR");
    e.createdByUserId = QStringLiteral("u1");
    e.createdAt = baseTime().addSecs(createdOffset);
    e.version = 1;
    e.source = MasterdataSource::cloud;
    return e;
}

// Reuses the order id of the origin, so a lookup by order has to choose between the two. Only the
// id and order id of the origin are read, so the origin does not need to be stored.
SaleEntry linkedRetour(const QString& id, const SaleEntry& origin, qint64 createdOffset) {
    SaleEntry e = sale(id, createdOffset);
    e.orderId = origin.orderId;
    e.saleType = SaleType::linked_retour;
    e.correctionOriginSaleId = origin.id;
    e.subtotalCents = -500;
    e.totalCents = -545;
    e.paidTotalCents = -545;
    e.changeCents = 0;
    e.tipCents = 0;
    e.source = MasterdataSource::local;
    return e;
}

// A weighed line with the optional fields filled: 0.375 x 1999 = 749.6, rounded to 750 cents, and
// 900 basis points are 9 percent. The parent id names no real line; tests that need a true parent
// set it themselves.
SaleLineEntry saleLine(const QString& id, const QString& saleId) {
    SaleLineEntry e;
    e.id = id;
    e.saleId = saleId;
    e.sourceOrderLineId = QStringLiteral("ol-") + id;
    e.parentSaleLineId = QStringLiteral("parent");
    e.productId = QStringLiteral("p1");
    e.lineType = QStringLiteral("product");
    e.name = QStringLiteral("Kaas (gewogen)");
    e.quantity = 0.375;
    e.unitPriceCents = 1999;
    e.totalCents = 750;
    e.taxRateId = QStringLiteral("btw-laag");
    e.revenueGroupId = QStringLiteral("winkel");
    e.taxRatePercentBasisPoints = 900;
    e.isWeightLine = true;
    return e;
}

// The extra 1500 ms read back as one second after baseTime, so payment comparisons must adjust for
// it.
SalePaymentEntry salePayment(const QString& id, const QString& saleId, qint64 amount) {
    return SalePaymentEntry{id,
                            saleId,
                            QStringLiteral("pin"),
                            amount,
                            QStringLiteral("EUR"),
                            QStringLiteral("recorded"),
                            baseTime().addMSecs(1500)};
}

// Writes text that a typed entry could not produce. A column name cannot be bound as a parameter,
// so it is joined into the statement and has to be a literal from the test; the value and id are
// bound.
void setStoredText(TempAppDatabase& db, const char* column, const QString& id, const QString& value) {
    db.run([&](AppDatabase& d) {
        d.connection().execute(std::string("UPDATE sales SET ") + column + " = ? WHERE id = ?", value, id);
    });
}

// Keeps the order of the sales, so comparing the result checks sorting as well as content.
QStringList ids(const std::vector<SaleEntry>& sales) {
    QStringList out;
    for (const auto& s : sales)
        out << s.id;
    return out;
}

} // namespace

TEST(SalesLedgerSalesTest, SaleReadsBackAsWrittenWithWholeSeconds) {
    TempAppDatabase db;
    SaleEntry written = sale(QStringLiteral("s1"));
    // 750 ms tells truncation from rounding: rounding would move the time to the next second,
    // while the test expects baseTime itself.
    written.createdAt = baseTime().addMSecs(750);
    written.dueDate = baseTime().addDays(14).addMSecs(250);
    // Empties the optional fields that the helper fills and sets several that it leaves alone, so
    // each of these columns is seen both with and without a value across the two sales. Its
    // creation time has no milliseconds, so it must come back unchanged.
    SaleEntry allNull = sale(QStringLiteral("s2"));
    allNull.customerId.reset();
    allNull.orderTypeSnapshot.reset();
    allNull.salesChannelSnapshot.reset();
    allNull.deviceNumber.reset();
    allNull.deviceSequence.reset();
    allNull.receiptNumber.reset();
    allNull.receiptSeries.reset();
    allNull.createdByUserId.reset();
    allNull.saleNumber = QStringLiteral("V-1");
    allNull.invoicePending = true;
    allNull.cashbackCents = 20;
    allNull.settlementDifferenceCents = 3;
    allNull.roundingCents = -2;

    db.run([&](AppDatabase& d) {
        SalesRepository repo(d);
        repo.createSale(written);
        repo.createSale(allNull);
    });
    auto [one, two] = db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        return std::make_pair(repo.findById(QStringLiteral("s1")), repo.findById(QStringLiteral("s2")));
    });
    SaleEntry expected = written;
    expected.createdAt = baseTime();
    expected.dueDate = baseTime().addDays(14);
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, expected);
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, allNull);
}

TEST(SalesLedgerSalesTest, DuplicateIdFailsAndKeepsExistingRow) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) { SalesRepository(d).createSale(sale(QStringLiteral("s1"))); });
    SaleEntry other = sale(QStringLiteral("s1"));
    // A different total shows whether the first row survived. Creating is a plain insert: a
    // repeated id throws and does not overwrite.
    other.totalCents = 1;
    EXPECT_ANY_THROW(db.run([&](AppDatabase& d) { SalesRepository(d).createSale(other); }));
    auto found = db.run([](AppDatabase& d) { return SalesRepository(d).findById(QStringLiteral("s1")); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->totalCents, 1090);
}

TEST(SalesLedgerSalesTest, UnknownIdsGiveNothing) {
    TempAppDatabase db;
    // An unknown id is not an error: single lookups return an empty optional and list lookups an
    // empty list.
    db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        EXPECT_FALSE(repo.findById(QStringLiteral("none")));
        EXPECT_FALSE(repo.findByOrderId(QStringLiteral("none")));
        EXPECT_TRUE(repo.findLinkedRetoursBySaleId(QStringLiteral("none")).empty());
        EXPECT_TRUE(repo.listSaleLines(QStringLiteral("none")).empty());
        EXPECT_TRUE(repo.listSalePayments(QStringLiteral("none")).empty());
    });
}

TEST(SalesLedgerSalesTest, StoredSaleTypeTextsReadAsNormalUnlessExact) {
    struct Case {
        QString stored;
        SaleType expected;
    };
    // The match is exact and case matters, so a near miss such as Linked_Retour reads as a normal
    // sale. An unknown type is tolerated in this way, whereas an unknown source makes the single
    // read throw.
    const std::vector<Case> cases = {
        {QStringLiteral("linked_retour"), SaleType::linked_retour},
        {QStringLiteral("normal"), SaleType::normal},
        {QStringLiteral(""), SaleType::normal},
        {QStringLiteral("Linked_Retour"), SaleType::normal},
        {QStringLiteral("retour"), SaleType::normal},
    };
    TempAppDatabase db;
    db.run([](AppDatabase& d) { SalesRepository(d).createSale(sale(QStringLiteral("s1"))); });
    for (const auto& c : cases) {
        // Each round overwrites the text in the same row, so one sale serves every case.
        setStoredText(db, "sale_type", QStringLiteral("s1"), c.stored);
        auto found = db.run([](AppDatabase& d) { return SalesRepository(d).findById(QStringLiteral("s1")); });
        ASSERT_TRUE(found) << c.stored.toStdString();
        EXPECT_EQ(found->saleType, c.expected) << c.stored.toStdString();
    }
}

TEST(SalesLedgerSalesTest, UnknownSourceFailsSingleReadAndIsSkippedInLists) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        repo.createSale(sale(QStringLiteral("good"), 0));
        // Created later than the good one, so it would head the list if it were not skipped.
        repo.createSale(sale(QStringLiteral("bad"), 10));
    });
    setStoredText(db, "source", QStringLiteral("bad"), QStringLiteral("Cloud"));
    // A single read has to report the unreadable row, while a list drops it so that one bad row
    // does not hide the rest.
    EXPECT_ANY_THROW(
        db.run([](AppDatabase& d) { return SalesRepository(d).findById(QStringLiteral("bad")); }));
    auto recent = db.run([](AppDatabase& d) {
        return SalesRepository(d).listRecentSales(QStringLiteral("t1"), QStringLiteral("l1"), 10);
    });
    EXPECT_EQ(ids(recent), QStringList{QStringLiteral("good")});
}

TEST(SalesLedgerSalesTest, FindByOrderIdPrefersTheOrdersOwnSaleOverItsReturns) {
    TempAppDatabase db;
    // With returns at 50 and 200 around the origin at 100, neither the oldest nor the newest row
    // is the right answer, and the origin is not the first or last one inserted either.
    const SaleEntry origin = sale(QStringLiteral("origin"), 100);
    db.run([&](AppDatabase& d) {
        SalesRepository repo(d);
        // The return is older than its origin here on purpose: the type decides, not the time.
        repo.createSale(linkedRetour(QStringLiteral("r1"), origin, 50));
        repo.createSale(origin);
        repo.createSale(linkedRetour(QStringLiteral("r2"), origin, 200));
    });
    auto found = db.run([&](AppDatabase& d) { return SalesRepository(d).findByOrderId(origin.orderId); });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("origin"));
}

TEST(SalesLedgerSalesTest, UpdateSaleSettlementChangesOnlyTheSettlementColumns) {
    TempAppDatabase db;
    // The invoice fields and due date start out filled, so that the update has something to clear.
    SaleEntry account = sale(QStringLiteral("s1"));
    account.settlementType = QStringLiteral("account");
    account.paymentStatus = QStringLiteral("unpaid");
    account.invoicePending = true;
    account.invoiceId = QStringLiteral("old-invoice");
    account.dueDate = baseTime().addDays(30);
    db.run([&](AppDatabase& d) { SalesRepository(d).createSale(account); });

    SaleEntry change = sale(QStringLiteral("s1"));
    change.customerId.reset();
    change.settlementType = QStringLiteral("account");
    change.paymentStatus = QStringLiteral("partially_paid");
    change.dueDate.reset();
    change.invoiceId.reset();
    change.invoicePending = false;
    // Each amount gets its own number, so two swapped columns would fail the comparison.
    change.paidTotalCents = 1;
    change.changeCents = 2;
    change.tipCents = 3;
    change.settlementDifferenceCents = 4;
    change.cashbackCents = 5;
    change.roundingCents = 6;
    // Columns outside the settlement must not move.
    change.totalCents = 99;
    change.status = QStringLiteral("void");
    change.version = 7;
    change.receiptNumber = 1;
    change.createdAt = baseTime().addDays(1);

    auto [after, other] = db.run([&](AppDatabase& d) {
        SalesRepository repo(d);
        repo.updateSaleSettlement(change);
        // The update writes the empty optionals as well: customer, due date and invoice id become
        // null and do not keep their old values. A caller therefore has to pass the complete
        // settlement, not just the fields that changed.
        SaleEntry unknown = change;
        unknown.id = QStringLiteral("nobody");
        // An id that matches no row changes nothing, does not throw and creates no sale.
        repo.updateSaleSettlement(unknown);
        return std::make_pair(repo.findById(QStringLiteral("s1")), repo.findById(QStringLiteral("nobody")));
    });
    // Starts from the stored sale and takes over only settlement fields, so the total of 99, the
    // void status, version 7, receipt number 1 and the shifted creation time must all have been
    // ignored.
    SaleEntry expected = account;
    expected.customerId.reset();
    expected.paymentStatus = QStringLiteral("partially_paid");
    expected.dueDate.reset();
    expected.invoiceId.reset();
    expected.invoicePending = false;
    expected.paidTotalCents = 1;
    expected.changeCents = 2;
    expected.tipCents = 3;
    expected.settlementDifferenceCents = 4;
    expected.cashbackCents = 5;
    expected.roundingCents = 6;
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, expected);
    EXPECT_FALSE(other);
}

TEST(SalesLedgerSalesTest, LinkedRetoursComeOldestFirst) {
    TempAppDatabase db;
    const SaleEntry origin = sale(QStringLiteral("origin"));
    SaleEntry foreignOrigin = sale(QStringLiteral("foreign"));
    db.run([&](AppDatabase& d) {
        SalesRepository repo(d);
        repo.createSale(origin);
        // Inserted before the earlier one, so the expected order can only come from the creation
        // time.
        repo.createSale(linkedRetour(QStringLiteral("late"), origin, 300));
        repo.createSale(linkedRetour(QStringLiteral("early"), origin, 100));
        // A return of another register's receipt: the origin row is not in this database.
        repo.createSale(linkedRetour(QStringLiteral("of-foreign"), foreignOrigin, 200));
    });
    db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        EXPECT_EQ(ids(repo.findLinkedRetoursBySaleId(QStringLiteral("origin"))),
                  (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
        EXPECT_EQ(ids(repo.findLinkedRetoursBySaleId(QStringLiteral("foreign"))),
                  QStringList{QStringLiteral("of-foreign")});
        // Shares its order id with the other return and still finds nothing, because the lookup
        // follows the origin sale id and not the order.
        EXPECT_TRUE(repo.findLinkedRetoursBySaleId(QStringLiteral("late")).empty());
    });
}

TEST(SalesLedgerSalesTest, ReceiptSearchMatchesTenantLocationAndNumberNewestFirstAtMost20) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        // Creates 22 matches for a search that returns at most 20. Series alternates between kassa
        // and null, and the device number runs through 1, 2 and 3; neither may narrow the result.
        for (int i = 0; i < 22; ++i) {
            SaleEntry s = sale(QStringLiteral("s%1").arg(i), i);
            s.receiptSeries = i % 2 ? std::optional<QString>() : QStringLiteral("kassa");
            s.deviceNumber = i % 3 + 1;
            // The newest match is a return, so the search has to include returns too.
            if (i == 21)
                s.saleType = SaleType::linked_retour;
            repo.createSale(s);
        }
        // Each of these differs from a match in tenant, location or number. At offset 100 they are
        // newer than the 22 matches, so one that slipped through would come first and push a real
        // match off the end.
        SaleEntry otherTenant = sale(QStringLiteral("other-tenant"), 100);
        otherTenant.tenantId = QStringLiteral("t2");
        SaleEntry otherLocation = sale(QStringLiteral("other-location"), 100);
        otherLocation.locationId = QStringLiteral("l2");
        SaleEntry otherNumber = sale(QStringLiteral("other-number"), 100);
        otherNumber.receiptNumber = 38;
        SaleEntry noNumber = sale(QStringLiteral("no-number"), 100);
        noNumber.deviceNumber.reset();
        noNumber.deviceSequence.reset();
        noNumber.receiptNumber.reset();
        noNumber.receiptSeries.reset();
        for (const auto& s : {otherTenant, otherLocation, otherNumber, noNumber})
            repo.createSale(s);
    });
    auto found = db.run([](AppDatabase& d) {
        return SalesRepository(d).listByReceiptNumber(QStringLiteral("t1"), QStringLiteral("l1"), 37);
    });
    QStringList expected;
    // From s21 down to s2 makes 20 entries; the two oldest, s0 and s1, fall off.
    for (int i = 21; i >= 2; --i)
        expected << QStringLiteral("s%1").arg(i);
    EXPECT_EQ(ids(found), expected);
    // Proves that the sale without a number was really stored, so its absence above is due to the
    // search.
    auto noNumber =
        db.run([](AppDatabase& d) { return SalesRepository(d).findById(QStringLiteral("no-number")); });
    EXPECT_TRUE(noNumber);
}

TEST(SalesLedgerSalesTest, RecentSalesAreTheNewestOfTheLocation) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        for (int i = 0; i < 100; ++i)
            repo.createSale(sale(QStringLiteral("s%1").arg(i), i));
        // Newer than the other hundred, so it would be first in the list if the location were not
        // checked.
        SaleEntry elsewhere = sale(QStringLiteral("elsewhere"), 1000);
        elsewhere.locationId = QStringLiteral("l2");
        repo.createSale(elsewhere);
    });
    struct Case {
        qint64 limit;
        int expectedCount;
    };
    // A limit above the number of sales returns all 100. SQLite itself treats a negative LIMIT as
    // no limit, so the -1 case shows that the repository must not pass it on in that sense: it has
    // to give an empty list, as 0 does.
    for (const Case& c : std::vector<Case>{{80, 80}, {200, 100}, {0, 0}, {-1, 0}}) {
        auto recent = db.run([&](AppDatabase& d) {
            return SalesRepository(d).listRecentSales(QStringLiteral("t1"), QStringLiteral("l1"), c.limit);
        });
        // Stops the test on a wrong size, before the ends of the list are inspected.
        ASSERT_EQ(static_cast<int>(recent.size()), c.expectedCount) << c.limit;
        if (!recent.empty()) {
            EXPECT_EQ(recent.front().id, QStringLiteral("s99"));
            // With s99 as the newest, the last entry is 100 minus the count: s20 for 80 sales and
            // s0 for 100.
            EXPECT_EQ(recent.back().id, QStringLiteral("s%1").arg(100 - c.expectedCount));
        }
    }
}

TEST(SalesLedgerSalesTest, SalesIndexesExistAfterUse) {
    TempAppDatabase db;
    auto count = db.run([](AppDatabase& d) {
        // The result is ignored; the call is there so that the repository has been used before the
        // indexes are counted.
        SalesRepository(d).listByReceiptNumber(QStringLiteral("t1"), QStringLiteral("l1"), 1);
        return d.connection().queryScalar<qint64>(
            "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN (?, ?)",
            QString::fromLatin1(schema::kSalesReceiptNumberIndex),
            QString::fromLatin1(schema::kSalesCorrectionOriginIndex));
    });
    // Both names must be present. A missing result counts as 0 and fails the comparison.
    EXPECT_EQ(count.value_or(0), 2);
}

TEST(SalesLedgerLinesTest, LinesAndPaymentsReadBackPerSale) {
    TempAppDatabase db;
    SaleLineEntry product = saleLine(QStringLiteral("l-product"), QStringLiteral("s1"));
    product.parentSaleLineId.reset();
    // Points to the product line as its parent and leaves its optional fields empty, so nulls are
    // checked on lines as well.
    SaleLineEntry option = saleLine(QStringLiteral("l-option"), QStringLiteral("s1"));
    option.parentSaleLineId = product.id;
    option.productId.reset();
    option.taxRateId.reset();
    option.revenueGroupId.reset();
    option.taxRatePercentBasisPoints.reset();
    option.isWeightLine = false;
    option.lineType = QStringLiteral("modifier");
    // Sale s2 is never created, yet its line and payment are accepted: the repository does not
    // require the sale to exist first.
    const SaleLineEntry foreignLine = saleLine(QStringLiteral("l-other"), QStringLiteral("s2"));
    const SalePaymentEntry cash = salePayment(QStringLiteral("p-cash"), QStringLiteral("s1"), 500);
    const SalePaymentEntry pin = salePayment(QStringLiteral("p-pin"), QStringLiteral("s1"), 590);
    // Payments may be negative, as for money given back.
    const SalePaymentEntry returned = salePayment(QStringLiteral("p-r"), QStringLiteral("s2"), -500);

    db.run([&](AppDatabase& d) {
        SalesRepository repo(d);
        repo.createSale(sale(QStringLiteral("s1")));
        for (const auto& l : {product, option, foreignLine})
            repo.createSaleLine(l);
        for (const auto& p : {cash, pin, returned})
            repo.createSalePayment(p);
    });
    auto [lines, payments] = db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        return std::make_pair(repo.listSaleLines(QStringLiteral("s1")),
                              repo.listSalePayments(QStringLiteral("s1")));
    });
    // The vectors compare in order, so lines must come back as inserted. Sorting by id would put
    // l-option before l-product and fail.
    EXPECT_EQ(lines, (std::vector<SaleLineEntry>{product, option}));
    SalePaymentEntry cashBack = cash;
    SalePaymentEntry pinBack = pin;
    // Both payments were made 1500 ms after baseTime, and the half second is lost in storage.
    cashBack.createdAt = pinBack.createdAt = baseTime().addSecs(1);
    EXPECT_EQ(payments, (std::vector<SalePaymentEntry>{cashBack, pinBack}));
}

TEST(SalesLedgerLinesTest, PaymentsComeOldestFirst) {
    TempAppDatabase db;
    SalePaymentEntry later = salePayment(QStringLiteral("later"), QStringLiteral("s1"), 1);
    later.createdAt = baseTime().addSecs(60);
    SalePaymentEntry earlier = salePayment(QStringLiteral("earlier"), QStringLiteral("s1"), 2);
    earlier.createdAt = baseTime();
    auto payments = db.run([&](AppDatabase& d) {
        SalesRepository repo(d);
        // Stored in reverse time order, so returning rows as inserted would fail.
        repo.createSalePayment(later);
        repo.createSalePayment(earlier);
        return repo.listSalePayments(QStringLiteral("s1"));
    });
    // Has to hold before the two elements are accessed by index.
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0].id, QStringLiteral("earlier"));
    EXPECT_EQ(payments[1].id, QStringLiteral("later"));
}

TEST(SalesLedgerLinesTest, DuplicateLineOrPaymentIdFails) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        repo.createSaleLine(saleLine(QStringLiteral("l1"), QStringLiteral("s1")));
        repo.createSalePayment(salePayment(QStringLiteral("p1"), QStringLiteral("s1"), 1));
    });
    EXPECT_ANY_THROW(db.run([](AppDatabase& d) {
        // The same id under another sale still fails, so line ids are unique across the whole
        // table and not per sale. The payment below follows the same rule.
        SalesRepository(d).createSaleLine(saleLine(QStringLiteral("l1"), QStringLiteral("s2")));
    }));
    EXPECT_ANY_THROW(db.run([](AppDatabase& d) {
        SalesRepository(d).createSalePayment(salePayment(QStringLiteral("p1"), QStringLiteral("s2"), 1));
    }));
}

TEST(SalesLedgerLinesTest, FailedPaymentRollsBackTheWholeSaleInItsTransaction) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        // Occupies the payment id in advance, so that the third insert of the transaction below is
        // the one that fails.
        SalesRepository(d).createSalePayment(
            salePayment(QStringLiteral("taken"), QStringLiteral("other"), 1));
    });
    EXPECT_ANY_THROW(db.run([](AppDatabase& d) {
        d.connection().transaction([&] {
            SalesRepository repo(d);
            // The sale and line are valid and go in first; only the rollback can remove them
            // again. This keeps a sale from being left behind without its payment.
            repo.createSale(sale(QStringLiteral("s1")));
            repo.createSaleLine(saleLine(QStringLiteral("l1"), QStringLiteral("s1")));
            repo.createSalePayment(salePayment(QStringLiteral("taken"), QStringLiteral("s1"), 1090));
        });
    }));
    db.run([](AppDatabase& d) {
        SalesRepository repo(d);
        EXPECT_FALSE(repo.findById(QStringLiteral("s1")));
        EXPECT_TRUE(repo.listSaleLines(QStringLiteral("s1")).empty());
    });
}

TEST(SalesLedgerTablesTest, RowTextFormListsEveryColumnWithNulls) {
    // Only the id is set, so the optional columns are expected to print as null.
    schema::Sale row;
    row.id = QStringLiteral("s1");
    const QString text = schema::salesTable().toText(row);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Sale(id: s1, tenantId: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("customerId: null")));
    EXPECT_TRUE(text.contains(QStringLiteral("receiptNumber: null")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("source: )")));
    // These counts are fixed on purpose: adding or removing a column means changing them here as
    // well.
    EXPECT_EQ(schema::salesTable().columns().size(), 34u);
    EXPECT_EQ(schema::saleLinesTable().columns().size(), 14u);
    EXPECT_EQ(schema::salePaymentsTable().columns().size(), 7u);
    // Positions count from 0, so this is the 28th column. It pins the column order, which the
    // total alone would not catch.
    EXPECT_EQ(schema::salesTable().columns()[27].sqlName, "cashback_cents");
}

} // namespace sales_repository_test
