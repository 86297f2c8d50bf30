/*
 * Checks the kitchen value types on their own, without an engine: values derived from an order or
 * line, conversion between enums and names, and the two ways of copying. copyWith builds a changed
 * copy from a set of optional fields and clear flags, whereas a plain copy of an order shares its
 * lines until one side is changed.
 */
#include "core/domain/kitchen/kitchen_enums.h"
#include "core/domain/kitchen/kitchen_order.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kitchen_model_test {

using namespace venquil::kitchen_testing;

// The prefix online_ marks the channel and is stripped to get the fulfilment mode. With nothing
// after the prefix the result is an empty text, which differs from the absent value of an order
// without a service mode.
TEST(KitchenModelTest, FulfilmentModeAndOnlineChannel) {
    struct Case {
        std::optional<QString> serviceMode;
        bool online;
        std::optional<QString> fulfilment;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("online_take_away"), true, QStringLiteral("take_away")},
        {QStringLiteral("eat_in"), false, QStringLiteral("eat_in")},
        {std::nullopt, false, std::nullopt},
        {QStringLiteral("online_"), true, QString()},
    };
    for (const auto& c : cases) {
        KitchenOrder order;
        order.serviceMode = c.serviceMode;
        EXPECT_EQ(order.isOnlineChannel(), c.online) << c.serviceMode.value_or("-").toStdString();
        EXPECT_EQ(order.fulfilmentMode(), c.fulfilment) << c.serviceMode.value_or("-").toStdString();
    }
}

// Both conditions must hold. The word retour without its capital and colon is an ordinary note,
// even on a cancelled line.
TEST(KitchenModelTest, ReturnLineNeedsCancelledAndExactRetourPrefix) {
    struct Case {
        bool cancelled;
        std::optional<QString> notes;
        bool retour;
    };
    const std::vector<Case> cases = {
        {true, QStringLiteral("Retour: koud"), true},
        {false, QStringLiteral("Retour: koud"), false},
        {true, QStringLiteral("retour"), false},
        {true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        KitchenLine line = makeLine("l", "o");
        line.cancelled = c.cancelled;
        line.notes = c.notes;
        EXPECT_EQ(isKitchenRetourRegel(line), c.retour) << c.notes.value_or("-").toStdString();
    }
}

// Reading a name is case-sensitive and never fails: an unknown name gives a default instead. So
// Ready becomes pending and SERVED becomes received, which means a misspelt name shows up as an
// early status and not as an error.
TEST(KitchenModelTest, NameReadersAreExactWithFallbacks) {
    EXPECT_EQ(kitchenLineStatusFromName("onHold"), KitchenLineStatus::onHold);
    EXPECT_EQ(kitchenLineStatusFromName("Ready"), KitchenLineStatus::pending);
    EXPECT_EQ(kitchenOrderStatusFromName("served"), KitchenOrderStatus::served);
    EXPECT_EQ(kitchenOrderStatusFromName("SERVED"), KitchenOrderStatus::received);
    EXPECT_EQ(kitchenSourceSystemFromName(""), KitchenSourceSystem::generic);
    EXPECT_EQ(kitchenSourceSystemFromName("icrtouch"), KitchenSourceSystem::icrtouch);
    EXPECT_EQ(kitchenEventTypeFromName("courseReady"), KitchenEventType::courseReady);
    // Each listed status must survive the trip to its name and back; a status missing from the
    // reader would return as pending. The list is written by hand, so a new status has to be added
    // here too.
    for (auto status : {KitchenLineStatus::pending, KitchenLineStatus::inProgress, KitchenLineStatus::onHold,
                        KitchenLineStatus::ready, KitchenLineStatus::staged, KitchenLineStatus::served,
                        KitchenLineStatus::cancelled})
        EXPECT_EQ(kitchenLineStatusFromName(kitchenLineStatusName(status)), status);
    EXPECT_EQ(kitchenEventTypeName(KitchenEventType::lineReverted), "lineReverted");
    EXPECT_EQ(kitchenSourceSystemName(KitchenSourceSystem::kds), "kds");
}

// An absent field in the patch means keep, so emptying a field needs a flag of its own. When a
// patch holds both a value and the clear flag for readyAt, the flag wins.
TEST(KitchenModelTest, LineCopyWithClearFlagsWinAndAbsentValuesKeep) {
    KitchenLine line = makeLine("l", "o", 2);
    line.readyAt = baseTime();
    line.holdReason = QStringLiteral("wacht op saus");
    line.splitOrigin = QStringLiteral("orig");
    const QDateTime later = baseTime().addSecs(60);

    const KitchenLine cleared = line.copyWith({.readyAt = later,
                                               .updatedAt = later,
                                               .clearHoldReason = true,
                                               .clearReadyAt = true,
                                               .clearSplitOrigin = true});
    EXPECT_FALSE(cleared.readyAt);
    EXPECT_FALSE(cleared.holdReason);
    EXPECT_FALSE(cleared.splitOrigin);
    EXPECT_EQ(cleared.updatedAt, later);

    // Only quantity and updatedAt are given; the optional times and texts and the creation time
    // must come over unchanged.
    const KitchenLine kept = line.copyWith({.quantity = 5, .updatedAt = later});
    EXPECT_EQ(kept.quantity, 5);
    EXPECT_EQ(kept.readyAt, line.readyAt);
    EXPECT_EQ(kept.holdReason, line.holdReason);
    EXPECT_EQ(kept.createdAt, line.createdAt);
}

// The same rule for orders: servedAt is given as five seconds after the base time, but the clear
// flag leaves it empty. Without value or flag the old time stays.
TEST(KitchenModelTest, OrderCopyWithClearServedAtWins) {
    KitchenOrder order;
    order.servedAt = baseTime();
    const KitchenOrder cleared = order.copyWith({.servedAt = baseTime().addSecs(5), .clearServedAt = true});
    EXPECT_FALSE(cleared.servedAt);
    const KitchenOrder kept = order.copyWith({.status = KitchenOrderStatus::ready, .updatedAt = baseTime()});
    EXPECT_EQ(kept.servedAt, order.servedAt);
    EXPECT_EQ(kept.status, KitchenOrderStatus::ready);
}

// Copies of an order share its lines until one of them changes them: the copy that changes gets lines of
// its own, the others keep what they had, and equal copies compare equal either way.
TEST(KitchenModelTest, OrderCopiesShareTheirLinesUntilOneChanges) {
    KitchenOrder order;
    order.kitchenOrderId = QStringLiteral("o1");
    order.lines = {makeLine(QStringLiteral("l1"), QStringLiteral("o1")),
                   makeLine(QStringLiteral("l2"), QStringLiteral("o1"))};
    const KitchenOrder shared = order;
    KitchenOrder changed = order;
    // Checked before anything is changed, because the first write through a copy ends the sharing
    // for that copy.
    EXPECT_TRUE(shared.lines.sharesWith(order.lines));
    EXPECT_EQ(shared, order);

    // Writing through the index has to detach the lines first; otherwise the new status would also
    // appear in order and shared, which the checks below rule out.
    changed.lines[0].status = KitchenLineStatus::ready;
    changed.lines.push_back(makeLine(QStringLiteral("l3"), QStringLiteral("o1")));
    EXPECT_FALSE(changed.lines.sharesWith(order.lines));
    EXPECT_EQ(order.lines.size(), 2u);
    EXPECT_EQ(order.lines[0].status, KitchenLineStatus::pending);
    EXPECT_EQ(shared.lines[0].status, KitchenLineStatus::pending);
    EXPECT_EQ(changed.lines.size(), 3u);
    EXPECT_NE(changed, order);

    // Equal lines that are not shared still compare equal; erasing and clearing change the copy alone.
    KitchenOrder rebuilt = order;
    // Building from a separate vector gives equal contents in storage of its own, so equality
    // can't rest on shared storage alone and has to compare the lines themselves.
    rebuilt.lines = std::vector<KitchenLine>(order.lines.begin(), order.lines.end());
    EXPECT_FALSE(rebuilt.lines.sharesWith(order.lines));
    EXPECT_EQ(rebuilt, order);
    // Removing the first of l1 and l2 leaves l2 in front, and order still has both lines at the
    // end.
    rebuilt.lines.erase(rebuilt.lines.begin());
    EXPECT_EQ(rebuilt.lines.size(), 1u);
    EXPECT_EQ(rebuilt.lines.front().kitchenLineId, QStringLiteral("l2"));
    rebuilt.lines.clear();
    EXPECT_TRUE(rebuilt.lines.empty());
    EXPECT_EQ(order.lines.size(), 2u);
}

} // namespace kitchen_model_test
