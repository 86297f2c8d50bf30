/*
 * Checks the plain data types of the cash drawer: the names of the manual movements, the JSON of a
 * closing and the empty starting state of the management view.
 */
#include "core/domain/money/cash_drawer_ledger_models.h"
#include "core/domain/money/cash_drawer_management_view.h"

#include <gtest/gtest.h>

namespace venquil::cash_drawer_ledger_models_test {
namespace {

TEST(CashDrawerLedgerModelsTest, ManualMovementKindsInOrder) {
    QStringList names;
    for (const CashDrawerManualMovementKind kind : allValues<CashDrawerManualMovementKind>())
        names.append(valueName(kind));
    EXPECT_EQ(names, (QStringList{"paidIn", "paidOut", "safeDrop", "electronicIn"}));
}

TEST(CashDrawerLedgerModelsTest, ZClosePayloadHasExactlyTheSevenFieldsInOrder) {
    // The fields are filled by position, so their order in the struct matters. The numbers hang
    // together: 14950 counted minus 15000 expected is -50, and 14950 minus 10000 to the safe
    // leaves 4950. Comparing the dumped text also fixes the order of the keys.
    const CashDrawerZCloseLedgerSnapshot close{
        QStringLiteral("session-1"), QStringLiteral("session-2"), 15000, 14950, -50, 10000, 4950};
    EXPECT_EQ(
        close.toReportPayloadJson().dump(),
        std::string(R"({"closedSessionId":"session-1","openedSessionId":"session-2",)"
                    R"("expectedClosingBalanceCents":15000,"countedBalanceCents":14950,"varianceCents":-50,)"
                    R"("safeDropCents":10000,"retainedForNextPeriodCents":4950})"));
}

TEST(CashDrawerLedgerModelsTest, SnapshotWithoutOpenSessionIsEmpty) {
    // A fresh snapshot must already be usable as "no session".
    const CashDrawerManagementSnapshot snapshot;
    EXPECT_FALSE(snapshot.hasOpenSession);
    EXPECT_FALSE(snapshot.sessionId);
    EXPECT_FALSE(snapshot.openedAt);
    EXPECT_EQ(snapshot.expectedBalanceCents, 0);
    EXPECT_TRUE(snapshot.movements.empty());
    EXPECT_TRUE(snapshot.balances.empty());
}

} // namespace
} // namespace venquil::cash_drawer_ledger_models_test
