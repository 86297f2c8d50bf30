/*
 * Checks the mapping between role keys and slot positions, and the target ids derived from slots.
 * Keys count from 1 and indexes from 0, so "p1" is index 0.
 */
#include "core/printing/printer_role_keys.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace printer_role_slots_test {

// The prefix is case-sensitive and the rest is read as a number, so "p01" equals "p1". Numbers
// outside 1 to 8 give nullopt.
TEST(PrintStoreRoleKeysTest, IndexForAcceptsP1ToP8Only) {
    struct Case {
        QString key;
        std::optional<int> index;
    };
    const std::vector<Case> cases = {
        {"p1", 0},
        {"p8", 7},
        {"p01", 0},
        {"p9", std::nullopt},
        {"p0", std::nullopt},
        {"p", std::nullopt},
        {"P1", std::nullopt},
        {"x1", std::nullopt},
        {"p-1", std::nullopt},
        {"pa", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterRoleKeys::indexFor(c.key), c.index) << c.key.toStdString();
}

// Building a key has no upper limit, but reading it back has: index 8 gives "p9", which indexFor
// refuses.
TEST(PrintStoreRoleKeysTest, ForIndexIsUnbounded) {
    EXPECT_EQ(PrinterRoleKeys::forIndex(0), "p1");
    EXPECT_EQ(PrinterRoleKeys::forIndex(7), "p8");
    EXPECT_EQ(PrinterRoleKeys::forIndex(8), "p9");
    EXPECT_FALSE(PrinterRoleKeys::indexFor(PrinterRoleKeys::forIndex(8)));
}

TEST(PrintStoreRoleKeysTest, SlotMapsCoverAtMostEightSlots) {
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("slot%1").arg(i);
    const auto bySlot = PrinterRoleKeys::slotIdByRole(ten);
    EXPECT_EQ(bySlot.size(), 8);
    EXPECT_EQ(bySlot.value("p1"), "slot0");
    EXPECT_EQ(bySlot.value("p8"), "slot7");
    EXPECT_FALSE(bySlot.contains("p9"));
    EXPECT_TRUE(PrinterRoleKeys::slotIdByRole({}).isEmpty());
    EXPECT_TRUE(PrinterRoleKeys::orderTargetIdByRole({}).isEmpty());

    // Ids are trimmed, and characters such as "-", "." and "é" each become an underscore. A blank
    // id becomes "x" and still keeps its place, so later roles do not shift.
    const auto targets = PrinterRoleKeys::orderTargetIdByRole({"keuken-1", "  ", " bar_2 ", "é.x"});
    EXPECT_EQ(targets.value("p1"), "vqnet__keuken_1__ord");
    EXPECT_EQ(targets.value("p2"), "vqnet__x__ord");
    EXPECT_EQ(targets.value("p3"), "vqnet__bar_2__ord");
    EXPECT_EQ(targets.value("p4"), "vqnet____x__ord");
}

} // namespace printer_role_slots_test
