/*
 * Tests the sales dashboard query, the report payload built from its snapshot, and the period and
 * text helpers around them. The query tests write rows straight into a temporary database through
 * the seed helpers, then call loadPeriod and compare the snapshot it returns. The seed helpers and
 * loadPeriod share one tenant, one location and one clock, so seeded rows match the query's input
 * unless a test moves them on purpose. The helpers do no arithmetic, so a test must pass amounts
 * that agree with each other.
 */
#include "core/use_cases/reporting/sales_dashboard_query.h"

#include "core/database/schema/journal_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/use_cases/reporting/sales_report_payload.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace sales_dashboard_query_test {

using venquil::testing::TempAppDatabase;

const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");

// Minutes count from 08:00 UTC on 1 March 2026, so at(60) is 09:00. Using UTC keeps the seeded
// instants independent of the machine's time zone; the payload test relies on this base when it
// expects a period start of 08:00 with a Z.
QDateTime at(int minute) {
    return QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC).addSecs(60 * minute);
}

// The defaults describe a finalized, paid, normal sale at minute 10, inside loadPeriod's default
// window, so a test names just the fields it is about. Callers use designated initializers, which
// must follow declaration order: moving a field here stops them from compiling.
struct SaleSeed {
    QString id;
    int minute = 10;
    qint64 subtotal = 0;
    qint64 tax = 0;
    qint64 total = 0;
    qint64 change = 0;
    QString paymentStatus = QStringLiteral("paid");
    QString saleType = QStringLiteral("normal");
    QString status = QStringLiteral("finalized");
};

// Stores the amounts exactly as given, without comparing them with lines or payments. A sale may
// therefore be seeded with no lines at all, as the period tests do.
void seedSale(AppDatabase& d, const SaleSeed& seed) {
    schema::Sale row;
    row.id = seed.id;
    row.tenantId = kTenant;
    row.locationId = kLocation;
    row.orderId = QStringLiteral("order-") + seed.id;
    row.saleType = seed.saleType;
    row.status = seed.status;
    row.settlementType = QStringLiteral("immediate");
    row.paymentStatus = seed.paymentStatus;
    row.subtotalCents = seed.subtotal;
    row.taxCents = seed.tax;
    row.totalCents = seed.total;
    row.changeCents = seed.change;
    row.currencyCode = QStringLiteral("EUR");
    row.createdAt = at(seed.minute);
    row.version = 1;
    row.source = QStringLiteral("local");
    schema::salesTable().insert(d.connection(), row);
}

// The total is the amount before tax, while the unit price includes it: the first test passes 2
// pieces at 605 (1210 together) with a total of 1000. The rate is in basis points, so 2100 means
// 21%, and nullopt gives a line without a rate.
void seedLine(AppDatabase& d, const QString& id, const QString& saleId, const QString& lineType,
              const QString& name, double qty, qint64 unit, qint64 total, std::optional<qint64> bp = 2100,
              std::optional<QString> productId = QStringLiteral("p1")) {
    schema::SaleLine row;
    row.id = id;
    row.saleId = saleId;
    row.sourceOrderLineId = id;
    row.productId = std::move(productId);
    row.lineType = lineType;
    row.name = name;
    row.quantity = qty;
    row.unitPriceCents = unit;
    row.totalCents = total;
    // Each seeded line gets this tax rate id and revenue group, even a gift card line whose
    // percentage is null. A test that expects no group or tax row thus shows that the query leaves
    // the line out by its type or missing percentage, not for lack of ids.
    row.taxRateId = QStringLiteral("t21");
    row.revenueGroupId = QStringLiteral("rg1");
    row.taxRatePercentBasisPoints = bp;
    schema::saleLinesTable().insert(d.connection(), row);
}

// Payments are stamped at minute 10 whatever the minute of their sale, so a test that moves a sale
// out of the window does not move its payment along.
void seedPayment(AppDatabase& d, const QString& id, const QString& saleId, const QString& method,
                 qint64 amount) {
    schema::SalePayment row;
    row.id = id;
    row.saleId = saleId;
    row.paymentMethodId = method;
    row.amountCents = amount;
    row.currencyCode = QStringLiteral("EUR");
    row.paymentStatus = QStringLiteral("paid");
    row.createdAt = at(10);
    schema::salePaymentsTable().insert(d.connection(), row);
}

// The last argument is the id of another payment method whose drawer gives the change. It may name
// a method that is inserted later: the drawer test seeds cash pointing at kas2 before kas2 exists.
void seedMethod(AppDatabase& d, const QString& id, const QString& name, const QString& behavior,
                std::optional<QString> drawerLabel = std::nullopt,
                std::optional<QString> changeDrawer = std::nullopt) {
    schema::PaymentMethod row;
    row.id = id;
    row.tenantId = kTenant;
    row.name = name;
    row.isActive = true;
    row.behavior = behavior;
    row.drawerLabel = std::move(drawerLabel);
    row.changeDrawerPaymentMethodId = std::move(changeDrawer);
    row.source = QStringLiteral("local");
    row.createdAt = at(0);
    row.updatedAt = at(0);
    schema::paymentMethodsTable().insert(d.connection(), row);
}

// Returns the snapshot by value, so a test can inspect it after the database callback has ended.
// The device id D1 is the one the journal rows in the linked return test carry.
SalesDashboardSnapshot loadPeriod(TempAppDatabase& db, int fromMinute = 0, int toMinute = 60) {
    return db.run([&](AppDatabase& d) {
        SalesDashboardLoadInput input;
        input.bounds = {at(fromMinute), at(toMinute)};
        input.deviceId = QStringLiteral("D1");
        input.locationId = kLocation;
        input.tenantId = kTenant;
        return SalesDashboardQuery(d).load(input);
    });
}

TEST(SalesDashboardQueryTest, OnePaidSaleGivesTurnoverTaxRowGroupAndArticle) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        seedSale(d, {.id = QStringLiteral("s1"), .subtotal = 1000, .tax = 210, .total = 1210});
        seedLine(d, QStringLiteral("l1"), QStringLiteral("s1"), QStringLiteral("product"),
                 QStringLiteral("Cola"), 2.0, 605, 1000);
        seedPayment(d, QStringLiteral("p1"), QStringLiteral("s1"), QStringLiteral("cash"), 1210);
    });
    const SalesDashboardSnapshot s = loadPeriod(db);
    // The row reads excl., tax, incl. and number of sales: 1000 + 210 = 1210 for one sale.
    EXPECT_EQ(s.totals, (SalesDashboardTotalsRow{1000, 210, 1210, 1}));
    ASSERT_EQ(s.taxRates.size(), 1u);
    // No tax rate record is seeded, and the expected name equals the id t21. The label comes from
    // the 2100 basis points on the line.
    EXPECT_EQ(s.taxRates[0], (SalesDashboardTaxRow{QStringLiteral("t21"), QStringLiteral("t21"),
                                                   QStringLiteral("21%, incl."), 1000, 210, 1210}));
    ASSERT_EQ(s.revenueGroups.size(), 1u);
    EXPECT_EQ(s.revenueGroups[0].revenueGroupId, QStringLiteral("rg1"));
    EXPECT_DOUBLE_EQ(s.revenueGroups[0].quantity, 2.0);
    ASSERT_EQ(s.verkochteArtikelen.size(), 1u);
    EXPECT_EQ(s.verkochteArtikelen[0].productKey, QStringLiteral("p1"));
    // The line row holds no amount including tax; 1210 agrees with 1000 plus 21% and with 2 × 605.
    EXPECT_EQ(s.verkochteArtikelen[0].inclCents, 1210);
    ASSERT_EQ(s.betaalwijzen.size(), 1u);
    EXPECT_EQ(s.betaalwijzen[0].amountCents, 1210);
    EXPECT_EQ(s.paidTotalCents, 1210);
    ASSERT_EQ(s.perKanaal.size(), 1u);
    EXPECT_EQ(s.perKanaal[0].name, QStringLiteral("Kassa"));
}

TEST(SalesDashboardQueryTest, GiftCardLineIsNoTurnover) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        // The sale row itself carries 2500, so zero turnover is possible only if the query takes
        // the gift card amount out rather than adding up sale totals.
        seedSale(d, {.id = QStringLiteral("s1"), .subtotal = 2500, .tax = 0, .total = 2500});
        seedLine(d, QStringLiteral("l1"), QStringLiteral("s1"), QStringLiteral("gift_card"),
                 QStringLiteral("Kadobon"), 1.0, 2500, 2500, std::nullopt);
    });
    const SalesDashboardSnapshot s = loadPeriod(db);
    EXPECT_EQ(s.totals.omzetInclCents, 0);
    EXPECT_EQ(s.totals.omzetExclCents, 0);
    EXPECT_EQ(s.giftCardsIssuedCents, 2500);
    EXPECT_TRUE(s.revenueGroups.empty());
    EXPECT_TRUE(s.taxRates.empty());
    EXPECT_TRUE(s.verkochteArtikelen.empty());
}

// Half-open periods let adjoining reports meet without counting a sale on the boundary twice. Of
// the sales at minutes 0 and 60, only the first belongs to the window 0 to 60, which gives one
// sale of 100.
TEST(SalesDashboardQueryTest, StartIsInclusiveAndEndExclusive) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        seedSale(d, {.id = QStringLiteral("at-start"), .minute = 0, .subtotal = 100, .total = 100});
        seedSale(d, {.id = QStringLiteral("at-end"), .minute = 60, .subtotal = 200, .total = 200});
    });
    const SalesDashboardSnapshot s = loadPeriod(db);
    EXPECT_EQ(s.totals.aantalVerkopen, 1);
    EXPECT_EQ(s.totals.omzetInclCents, 100);
}

// An empty period after a Z still knows the register's last sale; a cancelled sale is none.
TEST(SalesDashboardQueryTest, AnEmptyPeriodKnowsTheLastSaleEver) {
    TempAppDatabase db;
    // With no sales at all the value stays empty instead of becoming some default date.
    EXPECT_FALSE(loadPeriod(db, 30, 60).lastSaleEverAt.has_value());
    db.run([](AppDatabase& d) {
        seedSale(d, {.id = QStringLiteral("early"), .minute = 10, .subtotal = 100, .total = 100});
        seedSale(d, {.id = QStringLiteral("late"), .minute = 20, .subtotal = 100, .total = 100});
        // The cancelled sale is the newest row, at minute 25. The expected answer is still minute
        // 20, so the status must be filtered before the latest time is taken.
        seedSale(d, {.id = QStringLiteral("void"), .minute = 25, .status = QStringLiteral("cancelled")});
    });
    const SalesDashboardSnapshot s = loadPeriod(db, 30, 60);
    EXPECT_EQ(s.totals.aantalVerkopen, 0);
    // This one looks only inside the period from 30 to 60 and is empty, while lastSaleEverAt also
    // sees sales before the period.
    EXPECT_FALSE(s.lastSaleAt.has_value());
    EXPECT_EQ(s.lastSaleEverAt, std::optional<QDateTime>(at(20)));
}

// Both returns have the same sale type and journal entry type; what separates them is the journal
// payload. A retourReason of correctie moves r1 to teruggehaald with -500. The payload of r2
// cannot be parsed, and the sale then counts as an ordinary return of -300 instead of making the
// load fail.
TEST(SalesDashboardQueryTest, LinkedReturnWithCorrectionReasonIsTakenBack) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        seedSale(d, {.id = QStringLiteral("r1"), .total = -500, .saleType = QStringLiteral("linked_retour")});
        seedSale(d, {.id = QStringLiteral("r2"), .total = -300, .saleType = QStringLiteral("linked_retour")});
        seedSale(d, {.id = QStringLiteral("c1"), .total = 900, .status = QStringLiteral("cancelled")});
        int n = 0;
        for (const auto& [sale, payload] :
             {std::pair{QStringLiteral("r1"), QStringLiteral("{\"retourReason\":\"correctie\"}")},
              std::pair{QStringLiteral("r2"), QStringLiteral("not json")}}) {
            schema::FiscalJournalEntryRow row;
            // The counter is raised here, before the sequence number and entry hash below read it.
            // The rows become f1, 1, e1 and f2, 2, e2; moving this line down would shift those
            // values.
            row.id = QStringLiteral("f%1").arg(++n);
            row.tenantId = kTenant;
            row.locationId = kLocation;
            row.deviceId = QStringLiteral("D1");
            row.sequenceNo = n;
            row.saleId = sale;
            row.entryType = QStringLiteral("sale_linked_retour_issued");
            row.payloadJson = payload;
            row.payloadHash = QStringLiteral("h");
            row.entryHash = QStringLiteral("e%1").arg(n);
            row.createdAt = at(10);
            schema::fiscalJournalEntriesTable().insert(d.connection(), row);
        }
    });
    const CorrectiesEnGebeurtenissenSummary c = loadPeriod(db).correctiesEnGebeurtenissen;
    EXPECT_EQ(c.teruggehaald.count, 1);
    EXPECT_EQ(c.teruggehaald.totalCents, -500);
    EXPECT_EQ(c.retouren.count, 1);
    EXPECT_EQ(c.retouren.totalCents, -300);
    EXPECT_EQ(c.annuleringen.count, 1);
    // The cancelled sale has a total of 900, yet cancellations report a count without an amount.
    // The total is unset rather than zero.
    EXPECT_EQ(c.annuleringen.totalCents, std::nullopt);
}

// The tender drawers: change out of the cash drawer, out of a change drawer, and a shared label.
TEST(SalesDashboardQueryTest, TenderDrawers) {
    // The label is given to both methods, which is how the last case makes them share a drawer. A
    // missing change drawer means that change leaves the drawer that took the payment.
    struct Case {
        const char* name;
        std::optional<QString> cashChangeDrawer;
        std::optional<QString> cashLabel;
        std::vector<SalesDashboardDrawerBalanceRow> expected;
    };
    // In each case 2000 is tendered for a sale of 1000, so 1000 goes back. From the cash drawer
    // itself that leaves 2000 - 1000 = 1000. With kas2 as change drawer, cash keeps 2000 and kas2
    // ends at 0 - 1000 = -1000. A shared label adds both up to 1000 under a label: key instead of
    // a pm: key. In the first case kas2 exists but has no movement, and no row is expected for it.
    const std::vector<Case> cases = {
        {"change from cash",
         std::nullopt,
         std::nullopt,
         {{QStringLiteral("pm:cash"), QStringLiteral("Contant"), 1000}}},
        {"change drawer",
         QStringLiteral("kas2"),
         std::nullopt,
         {{QStringLiteral("pm:cash"), QStringLiteral("Contant"), 2000},
          {QStringLiteral("pm:kas2"), QStringLiteral("Kas 2"), -1000}}},
        {"shared label",
         QStringLiteral("kas2"),
         QStringLiteral("La 1"),
         {{QStringLiteral("label:La 1"), QStringLiteral("La 1"), 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same ids, so each needs its own database.
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            seedMethod(d, QStringLiteral("cash"), QStringLiteral("Contant"), QStringLiteral("cash"),
                       c.cashLabel, c.cashChangeDrawer);
            seedMethod(d, QStringLiteral("kas2"), QStringLiteral("Kas 2"), QStringLiteral("cash"),
                       c.cashLabel);
            seedSale(d, {.id = QStringLiteral("s1"), .subtotal = 1000, .total = 1000, .change = 1000});
            seedPayment(d, QStringLiteral("p1"), QStringLiteral("s1"), QStringLiteral("cash"), 2000);
        });
        // Comparing whole vectors also fixes the order of the drawers and rules out extra rows.
        EXPECT_EQ(loadPeriod(db).ladesaldo, c.expected);
    }
}

// Basis points are divided by 100 and trailing zeros are dropped: 2100 becomes 21 and 550 becomes
// 5.5. A zero rate is shown as a dash, not as 0%.
TEST(SalesDashboardQueryTest, PercentLabels) {
    EXPECT_EQ(salesReportPercentLabel(2100, true), QStringLiteral("21%, incl."));
    EXPECT_EQ(salesReportPercentLabel(550, false), QStringLiteral("5.5%, excl."));
    EXPECT_EQ(salesReportPercentLabel(900, true), QStringLiteral("9%, incl."));
    EXPECT_EQ(salesReportPercentLabel(0, true), QStringLiteral("-, incl."));
}

// A first argument beginning with kiosk- decides the channel. Otherwise the second argument does,
// after trimming and lowercasing: " WebShop " becomes webshop, and u1 with pos gives pos.
TEST(SalesDashboardQueryTest, ChannelOfASale) {
    EXPECT_EQ(verkoopKanaalVan(QStringLiteral("kiosk-3"), std::nullopt), QStringLiteral("kiosk"));
    EXPECT_EQ(verkoopKanaalVan(std::nullopt, QStringLiteral(" WebShop ")), QStringLiteral("webshop"));
    EXPECT_EQ(verkoopKanaalVan(QStringLiteral("u1"), QStringLiteral("pos")), QStringLiteral("pos"));
}

// Unlike at(), this uses the machine's time zone, because report days follow the local calendar.
// The year is fixed at 2026, so the December case builds its January end date by hand.
QDateTime local(int month, int day, int hour) {
    return QDateTime(QDate(2026, month, day), QTime(hour, 0), Qt::LocalTime);
}

// Calendar days in local time (the tests run in Europe/Amsterdam).
TEST(SalesReportPeriodBoundsTest, PresetsAreCalendarDays) {
    using P = SalesReportPeriodPreset;
    struct Case {
        P preset;
        int dagStartUur;
        QDateTime now;
        SalesReportPeriodBounds expected;
    };
    // The first case has a day start of 6: at 03:00 on 5 May the business day is still that of 4
    // May, so today runs from 4 May 06:00 to 5 May 06:00. With a day start of 0 the same moment
    // belongs to 5 May. The week around Thursday 7 May starts on Monday the 4th, and December must
    // roll over into the next year.
    const std::vector<Case> cases = {
        {P::today, 6, local(5, 5, 3), {local(5, 4, 6), local(5, 5, 6)}},
        {P::today, 0, local(5, 5, 3), {local(5, 5, 0), local(5, 6, 0)}},
        {P::today, 0, local(3, 29, 12), {local(3, 29, 0), local(3, 30, 0)}},
        {P::yesterday, 0, local(3, 30, 12), {local(3, 29, 0), local(3, 30, 0)}},
        {P::today, 0, local(10, 25, 12), {local(10, 25, 0), local(10, 26, 0)}},
        {P::thisWeek, 0, local(5, 7, 12), {local(5, 4, 0), local(5, 11, 0)}},
        {P::thisMonth, 0, local(12, 7, 12), {local(12, 1, 0), QDateTime(QDate(2027, 1, 1), QTime(0, 0))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        EXPECT_EQ(SalesReportPeriodBounds::fromPreset(c.preset, c.dagStartUur, c.now), c.expected);
    }
    // Clocks go forward on 29 March, so this day has 23 hours. Adding 24 hours to midnight would
    // end it at 01:00 on the 30th; the end has to be found by moving the calendar date.
    const auto dst = SalesReportPeriodBounds::fromPreset(P::today, 0, local(3, 29, 12));
    EXPECT_EQ(dst.start.secsTo(dst.endExclusive), 23 * 3600);
    // Clocks go back on 25 October, so the day has 25 hours and adding 24 would stop at 23:00,
    // losing the last hour.
    const auto back = SalesReportPeriodBounds::fromPreset(P::today, 0, local(10, 25, 12));
    EXPECT_EQ(back.start.secsTo(back.endExclusive), 25 * 3600);
}

// A period without sales must still yield each figure key, so that a reader of the payload can
// tell zero from absent.
TEST(SalesReportPayloadTest, EmptyPeriodHasAllFigureKeysInOrder) {
    TempAppDatabase db;
    const Json payload =
        SalesReportPayloadMapper::build(QStringLiteral("2026-03-01T09:00:00.000Z"), loadPeriod(db));
    std::vector<std::string> keys;
    // An explicit iterator is used because key() belongs to the iterator, not to the elements a
    // range-based loop would give.
    for (auto it = payload.begin(); it != payload.end(); ++it)
        keys.push_back(it.key());
    // The list is not alphabetical, so the comparison holds only while Json keeps insertion order.
    // Adding, removing or moving a key in the mapper means changing this list too.
    const std::vector<std::string> expected = {"tenantId",
                                               "locationId",
                                               "deviceId",
                                               "reportScope",
                                               "generatedAt",
                                               "periodStart",
                                               "periodEndExclusive",
                                               "dagStartUur",
                                               "omzetExclCents",
                                               "omzetBtwCents",
                                               "omzetInclCents",
                                               "aantalVerkopen",
                                               "omzetTotaalCents",
                                               "btwPerTarief",
                                               "omzetgroepTotalen",
                                               "verkochteArtikelen",
                                               "betaalwijzeTotalenCents",
                                               "betaalwijzen",
                                               "ladesaldo",
                                               "unpaidTotalCents",
                                               "paidTotalCents",
                                               "partiallyPaidTotalCents",
                                               "refundedTotalCents",
                                               "accountSalesTotalCents",
                                               "tipTotalCents",
                                               "changeTotalCents",
                                               "cashbackTotalCents",
                                               "roundingTotalCents",
                                               "giftCardsIssuedCents",
                                               "statiegeldCents",
                                               "debiteurenontvangstenCents",
                                               "debiteurenontvangsten",
                                               "correctiesEnGebeurtenissen",
                                               "perKanaal"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(payload["periodStart"], "2026-03-01T08:00:00.000Z");
    // The two positions are equal when the full object text starts where the key first occurs. The
    // brace directly after the count shows that an unset total is left out rather than written as
    // null.
    EXPECT_EQ(
        payload["correctiesEnGebeurtenissen"].dump().find("\"annuleringen\":{\"label\":\"Annuleringen\","
                                                          "\"count\":0}"),
        payload["correctiesEnGebeurtenissen"].dump().find("\"annuleringen\""));
    EXPECT_EQ(reportPayloadHash(payload).size(), 64);
}

TEST(SalesReportPayloadTest, TimeTextsAndPeriodKey) {
    // A local time is written with milliseconds but without a Z or offset.
    EXPECT_EQ(reportTimeText(QDateTime(QDate(2025, 3, 1), QTime(6, 0), Qt::LocalTime)),
              QStringLiteral("2025-03-01T06:00:00.000"));
    // The key turns both ends into UTC before joining them with an underscore. The start, 06:00 in
    // Amsterdam winter time, becomes 05:00Z; the end is UTC already and keeps its 381
    // milliseconds.
    EXPECT_EQ(reportPeriodKey(QDateTime(QDate(2025, 3, 1), QTime(6, 0), Qt::LocalTime),
                              QDateTime(QDate(2025, 3, 2), QTime(4, 12, 9, 381), Qt::UTC)),
              QStringLiteral("2025-03-01T05:00:00.000Z_2025-03-02T04:12:09.381Z"));
    // Pins the text form of values: a whole double keeps its .0, é is written as is, a newline is
    // escaped, and keys stay in insertion order (sorting would put h first).
    Json quantities = {{"q", 2.0}, {"h", 0.25}, {"t", "é\n"}};
    EXPECT_EQ(quantities.dump(), "{\"q\":2.0,\"h\":0.25,\"t\":\"é\\n\"}");
}

} // namespace sales_dashboard_query_test
