// The tally of which tills sent the ticket listener what over the last day.

#include "core/kitchen/intake/kitchen_sender_tally.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

using namespace venquil;

namespace kitchen_sender_tally_test {

const QDateTime& tallyStart() {
    static const QDateTime value(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    return value;
}

TEST(KitchenSenderTally, CountsTheLastDayPerSenderAndKindWithTheDroppedOnes) {
    KitchenSenderTally tally;
    const QDateTime t0 = tallyStart();
    using K = KitchenPayloadKind;
    tally.record(QStringLiteral("192.168.1.30"), K::escposText, false, t0);
    tally.record(QStringLiteral("192.168.1.30"), K::escposText, true, t0.addSecs(60));
    tally.record(QStringLiteral("192.168.1.30"), K::escposText, true, t0.addSecs(120));
    tally.record(QStringLiteral("192.168.1.30"), K::envelope, false, t0.addSecs(30));
    tally.record(QStringLiteral("10.0.0.5"), K::kpPrint, false, t0.addSecs(10));

    EXPECT_EQ(tally.lastDay(t0.addSecs(180)),
              (std::vector<KitchenSenderCount>{
                  {QStringLiteral("192.168.1.30"), K::escposText, 3, 2, t0.addSecs(120)},
                  {QStringLiteral("10.0.0.5"), K::kpPrint, 1, 0, t0.addSecs(10)},
                  {QStringLiteral("192.168.1.30"), K::envelope, 1, 0, t0.addSecs(30)},
              }));
    // A day after the first ticket it no longer counts; a day after the last, the sender is gone.
    const std::vector<KitchenSenderCount> later = tally.lastDay(t0.addSecs(24 * 3600 + 60));
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later.front().lastDay, 1);
    EXPECT_EQ(later.front().droppedLastDay, 1);
    EXPECT_TRUE(tally.lastDay(t0.addSecs(2 * 24 * 3600)).empty());
    EXPECT_TRUE(isPrinterPayload(K::escposText));
    EXPECT_TRUE(isPrinterPayload(K::kpPrint));
    EXPECT_FALSE(isPrinterPayload(K::envelope));
}

TEST(KitchenSenderTally, KeepsToItsBounds) {
    KitchenSenderTally tally;
    const QDateTime t0 = tallyStart();
    // More senders than kept: the one heard from longest ago goes.
    for (int i = 0; i <= KitchenSenderTally::kMaxSenders; ++i)
        tally.record(QStringLiteral("10.0.1.%1").arg(i), KitchenPayloadKind::escposText, false,
                     t0.addSecs(i));
    const std::vector<KitchenSenderCount> senders = tally.lastDay(t0.addSecs(3600));
    EXPECT_EQ(static_cast<int>(senders.size()), KitchenSenderTally::kMaxSenders);
    EXPECT_TRUE(std::none_of(senders.begin(), senders.end(),
                             [](const KitchenSenderCount& s) { return s.address == "10.0.1.0"; }));
    // A flood from one sender keeps its newest moments.
    KitchenSenderTally flood;
    for (int i = 0; i < KitchenSenderTally::kMaxPerSender + 100; ++i)
        flood.record(QStringLiteral("10.0.0.9"), KitchenPayloadKind::envelope, false, t0);
    EXPECT_EQ(flood.lastDay(t0).front().lastDay, KitchenSenderTally::kMaxPerSender);
}

} // namespace kitchen_sender_tally_test
