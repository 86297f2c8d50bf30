/*
 * Loads the drawer management snapshot from rows inserted straight into the tables, which allows
 * states such as two open periods at one location or a period under another tenant id. The first
 * test seeds one ledger and loads it for several locations, with and without a translation of
 * tenant ids, comparing whole snapshots. The second covers a blank drawer label and the limit on
 * listed movements.
 */
#include "core/use_cases/cash_drawer/cash_drawer_management_query.h"

#include "core/database/schema/cash_drawer_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace cash_drawer_management_query_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kTenant = QStringLiteral("tenant-1");
const QString kSatelliteTenant = QStringLiteral("sat-tenant");
const QString kLocation = QStringLiteral("loc-1");

// Negative minutes are allowed and reach into the day before: at(-600) is 22:00 on 28 February.
QDateTime at(int minute) {
    return QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC).addSecs(60 * minute);
}

// The opening amount is stored on the session itself without a movement row, so the query has to
// add it to the movements to reach the expected cash.
void seedSession(AppDatabase& d, const QString& id, const QString& tenantId, const QString& locationId,
                 int minute, qint64 openingCents, const char* status = "open") {
    schema::CashDrawerSession row;
    row.id = id;
    row.tenantId = tenantId;
    row.locationId = locationId;
    row.openedAt = at(minute);
    row.openingBalanceCents = openingCents;
    row.status = QString::fromLatin1(status);
    row.createdAt = at(minute);
    schema::cashDrawerSessionsTable().insert(d.connection(), row);
}

// The delta is stored as given, so outgoing cash must be passed as negative. The id doubles as the
// idempotency key.
void seedMovement(AppDatabase& d, const QString& id, const QString& sessionId, int minute, const char* type,
                  qint64 delta, std::optional<QString> methodId = std::nullopt,
                  std::optional<QString> note = std::nullopt) {
    schema::CashDrawerTransaction row;
    row.id = id;
    row.sessionId = sessionId;
    // Tenant and location are the same for every movement, even those in the satellite's period or
    // the one at loc-2. Filtering on these two columns would therefore mix the periods, and the
    // expected results hold only if movements are picked through their session.
    row.tenantId = kTenant;
    row.locationId = kLocation;
    row.paymentMethodId = std::move(methodId);
    row.occurredAt = at(minute);
    row.transactionType = QString::fromLatin1(type);
    row.deltaCents = delta;
    row.idempotencyKey = id;
    row.createdAt = at(minute);
    row.note = std::move(note);
    schema::cashDrawerTransactionsTable().insert(d.connection(), row);
}

// receiptDrawerId names another method whose drawer takes this method's receipts; without it the
// method keeps its own. The label is optional, and the name takes its place.
void seedMethod(AppDatabase& d, const QString& id, const QString& name, const QString& behavior,
                std::optional<QString> drawerLabel, std::optional<QString> receiptDrawerId = std::nullopt) {
    schema::PaymentMethod row;
    row.id = id;
    row.tenantId = kTenant;
    row.name = name;
    row.isActive = true;
    row.behavior = behavior;
    row.drawerLabel = std::move(drawerLabel);
    row.receiptDrawerPaymentMethodId = std::move(receiptDrawerId);
    row.source = QStringLiteral("local");
    row.createdAt = at(0);
    row.updatedAt = at(0);
    schema::paymentMethodsTable().insert(d.connection(), row);
}

// Two open periods of loc-1 (the older one under the satellite's own tenant id), a closed one with
// movements, and a closed period with movements at loc-2.
void seedLedger(AppDatabase& d) {
    seedMethod(d, QStringLiteral("cash"), QStringLiteral("Contant"), QStringLiteral("cash"),
               QStringLiteral("Kas"));
    seedMethod(d, QStringLiteral("cash-bar"), QStringLiteral("Contant bar"), QStringLiteral("cash"),
               std::nullopt, QStringLiteral("cash"));
    seedMethod(d, QStringLiteral("pin"), QStringLiteral("Pin"), QStringLiteral("card"), std::nullopt);

    // Inserted before the older satellite period, so a query that took the first stored row as the
    // current session would report the wrong one.
    seedSession(d, QStringLiteral("s-new"), kTenant, kLocation, 60, 1000);
    seedSession(d, QStringLiteral("s-sat"), kSatelliteTenant, kLocation, 0, 0);
    seedSession(d, QStringLiteral("s-closed"), kTenant, kLocation, -600, 0, "closed");
    seedSession(d, QStringLiteral("s-other"), kTenant, QStringLiteral("loc-2"), -600, 0, "closed");

    seedMovement(d, QStringLiteral("m1"), QStringLiteral("s-sat"), 10, "sale_cash_in", 500,
                 QStringLiteral("cash-bar"));
    // No payment method "ghost" is seeded, so the balance for this amount is expected under the
    // bare id.
    seedMovement(d, QStringLiteral("m2"), QStringLiteral("s-sat"), 20, "electronic_received_in", 700,
                 QStringLiteral("ghost"));
    seedMovement(d, QStringLiteral("m3"), QStringLiteral("s-sat"), 30, "change_cash_out", -100,
                 QStringLiteral("cash"));
    seedMovement(d, QStringLiteral("m4"), QStringLiteral("s-new"), 70, "sale_cash_in", 2000,
                 QStringLiteral("cash"));
    seedMovement(d, QStringLiteral("m5"), QStringLiteral("s-new"), 80, "electronic_received_in", 1500,
                 QStringLiteral("pin"));
    seedMovement(d, QStringLiteral("m6"), QStringLiteral("s-new"), 90, "paid_in", 300, std::nullopt,
                 QStringLiteral("bank"));
    // The odd amounts 9999 and 4444 belong to closed periods and would stand out in a total if
    // those were counted.
    seedMovement(d, QStringLiteral("m7"), QStringLiteral("s-closed"), -500, "sale_cash_in", 9999,
                 QStringLiteral("cash"));
    seedMovement(d, QStringLiteral("m8"), QStringLiteral("s-other"), -500, "sale_cash_in", 4444,
                 QStringLiteral("cash"));
}

CashDrawerMovementRowView movement(const char* id, int minute, const char* type, qint64 delta,
                                   std::optional<QString> note = std::nullopt) {
    return {QString::fromLatin1(id), at(minute), QString::fromLatin1(type), delta, std::move(note)};
}

// Gives both tenant ids for either one, so a load for tenant-1 also finds the period stored under
// sat-tenant. For an unknown id the list is empty.
QStringList satelliteEquivalents(const QString& id) {
    if (id == kTenant || id == kSatelliteTenant)
        return {kTenant, kSatelliteTenant};
    return {};
}

} // namespace

TEST(CashDrawerManagementQueryTest, LoadsTheOpenPeriodsOfTheLocation) {
    // With the translation both open periods merge into one snapshot, and the older one supplies
    // the session id and opening time. The Kas balance is 500 - 100 + 2000 = 2400; the opening
    // amount of 1000 is not part of it.
    CashDrawerManagementSnapshot translated;
    translated.hasOpenSession = true;
    translated.sessionId = QStringLiteral("s-sat");
    translated.openedAt = at(0);
    // Openings 1000 + cash 500 - 100 + 2000 + 300; electronic receipts never count as cash.
    translated.expectedBalanceCents = 3700;
    // Newest first across both periods, from minute 90 down to minute 10.
    translated.movements = {movement("m6", 90, "paid_in", 300, QStringLiteral("bank")),
                            movement("m5", 80, "electronic_received_in", 1500),
                            movement("m4", 70, "sale_cash_in", 2000),
                            movement("m3", 30, "change_cash_out", -100),
                            movement("m2", 20, "electronic_received_in", 700),
                            movement("m1", 10, "sale_cash_in", 500)};
    // Ordered by owner name (an unknown owner first); "cash-bar" books into the "cash" drawer; the manual
    // movement without a method is in no balance.
    translated.balances = {{QStringLiteral("ghost"), 700, true},
                           {QStringLiteral("Kas"), 2400, true},
                           {QStringLiteral("Pin"), 1500, false}};

    // Without the translation only s-new is visible: opening 1000 + cash 2000 + paid in 300 =
    // 3300, with the electronic 1500 left out.
    CashDrawerManagementSnapshot own;
    own.hasOpenSession = true;
    own.sessionId = QStringLiteral("s-new");
    own.openedAt = at(60);
    own.expectedBalanceCents = 3300;
    // The first three of the merged list are exactly the movements of s-new, since they all
    // happened after those of the satellite.
    own.movements = {translated.movements[0], translated.movements[1], translated.movements[2]};
    own.balances = {{QStringLiteral("Kas"), 2000, true}, {QStringLiteral("Pin"), 1500, false}};

    struct Case {
        const char* name;
        EquivalentIds equivalents;
        QString locationId;
        CashDrawerManagementSnapshot expected;
    };
    // A location with nothing but closed periods must look the same as one without periods: a
    // default snapshot, with no trace of the 4444 in s-other.
    const std::vector<Case> cases{
        {"with the satellite id translation", satelliteEquivalents, kLocation, translated},
        {"without a translation", {}, kLocation, own},
        {"only closed periods", satelliteEquivalents, QStringLiteral("loc-2"),
         CashDrawerManagementSnapshot{}},
        {"no periods at all", {}, QStringLiteral("loc-9"), CashDrawerManagementSnapshot{}},
    };
    TempAppDatabase temp;
    // Seeded once for all cases, which works because they only load.
    temp.run([](AppDatabase& d) { seedLedger(d); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = temp.run([&](AppDatabase& d) {
            return CashDrawerManagementQuery(d, c.equivalents).load(c.locationId, kTenant);
        });
        EXPECT_EQ(snapshot, c.expected);
    }
}

// A blank drawer label falls back to the method's name; the list keeps the newest 40 movements.
TEST(CashDrawerManagementQueryTest, BlankLabelAndMovementCap) {
    TempAppDatabase temp;
    const auto snapshot = temp.run([](AppDatabase& d) {
        // The label is present but empty, unlike the std::nullopt used for the pin method in the
        // ledger above, so this covers the other way a label can be missing.
        seedMethod(d, QStringLiteral("cash"), QStringLiteral("Contant"), QStringLiteral("cash"), QString());
        seedSession(d, QStringLiteral("s-1"), kTenant, kLocation, 0, 0);
        // One movement of 100 per minute, five more than the list may hold; the minutes make m45
        // the newest.
        for (int i = 1; i <= 45; ++i)
            seedMovement(d, QStringLiteral("m%1").arg(i), QStringLiteral("s-1"), i, "sale_cash_in", 100,
                         QStringLiteral("cash"));
        return CashDrawerManagementQuery(d).load(kLocation, kTenant);
    });
    // All 45 movements count, 45 * 100 = 4500. A total taken from the 40 listed ones would be
    // 4000, so the cap must apply to the list alone.
    EXPECT_EQ(snapshot.expectedBalanceCents, 4500);
    ASSERT_EQ(snapshot.movements.size(), 40u);
    EXPECT_EQ(snapshot.movements.front().id, QStringLiteral("m45"));
    // Of m1 to m45 the five oldest, m1 to m5, drop out.
    EXPECT_EQ(snapshot.movements.back().id, QStringLiteral("m6"));
    EXPECT_EQ(snapshot.balances,
              (std::vector<CashDrawerBalanceView>{{QStringLiteral("Contant"), 4500, true}}));
}

} // namespace cash_drawer_management_query_test
