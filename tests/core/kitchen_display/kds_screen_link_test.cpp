// The screen link's wire format: lines framed with a cap, the hello with its link key, which orders a
// main screen sends, the snapshot's stations and rules read back, and the link key itself.

#include "core/kitchen/display/kds_screen_link.h"

#include "core/json/qt_json.h"
#include "core/kitchen/kitchen_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_screen_link_test {

using kitchen_testing::baseTime;

// Builds an order with only the fields the selection and the snapshot need. Every order gets the
// same creation time, two hours before the base time, so age by creation cannot explain why one
// order is sent and another is not.
KitchenOrder orderWith(const QString& id, KitchenOrderStatus status, QDateTime updatedAt,
                       std::optional<QDateTime> servedAt = std::nullopt) {
    KitchenOrder order;
    order.kitchenOrderId = id;
    order.sourceRef = id;
    order.status = status;
    order.createdAt = baseTime().addSecs(-7200);
    order.updatedAt = updatedAt;
    order.servedAt = servedAt;
    return order;
}

TEST(KdsLineFramerTest, JoinsSplitLinesDropsEmptyOnesAndRefusesOverlongLines) {
    // The cap is 16 bytes. The first chunk holds one whole line, an empty line that is dropped and
    // the four bytes {"b" that wait for the rest.
    KdsLineFramer framer(16);
    auto first = framer.feed("{\"a\":1}\n\n{\"b\"");
    EXPECT_EQ(first.lines, QStringList{"{\"a\":1}"});
    EXPECT_FALSE(first.overflow);
    // The waiting bytes and this chunk together form {"b":2}, after which nothing stays buffered.
    auto second = framer.feed(":2}\n");
    EXPECT_EQ(second.lines, QStringList{"{\"b\":2}"});
    EXPECT_EQ(framer.buffered(), 0);
    // A lone 0xFF is not valid UTF-8. The line is still delivered, with a replacement character in
    // its place.
    EXPECT_EQ(framer.feed("\xff\n").lines, QStringList{QString(QChar::ReplacementCharacter)});

    // Unfinished and finished lines over the cap both end the connection.
    EXPECT_TRUE(framer.feed(QByteArray(17, 'x')).overflow);
    // The 17 bytes that went over the cap are discarded, so the next feed starts with an empty
    // buffer.
    EXPECT_EQ(framer.buffered(), 0);
    const auto overlong = framer.feed("ok\n" + QByteArray(17, 'y') + "\n");
    EXPECT_TRUE(overlong.overflow);
    // A complete line ahead of the overlong one is still handed over, so a caller gets lines and
    // overflow in the same result.
    EXPECT_EQ(overlong.lines, QStringList{"ok"});
}

TEST(KdsScreenLinkTest, HelloBeginsWithTheScreenKeyAndCarriesTheLinkKey) {
    const QByteArray line =
        encodeJsonLine(kdsScreenHelloMessage(QStringLiteral("pass-1"), QStringLiteral("abc")));
    // The raw text is compared because parsing would hide the order of the keys, and the screen
    // key has to come first on the line.
    EXPECT_TRUE(line.startsWith("{\"venquil_kds_screen\":1,\"type\":\"hello\""));
    EXPECT_TRUE(line.endsWith("}\n"));
    const Json hello = Json::parse(line.toStdString());
    EXPECT_EQ(hello["name"], "pass-1");
    EXPECT_EQ(hello["linkKey"], "abc");
}

TEST(KdsScreenLinkTest, SendsOpenOrdersRecentCancellationsAndTheFifteenNewestServed) {
    const QDateTime now = baseTime();
    std::vector<KitchenOrder> orders;
    // This order was last updated 25 hours ago; an open order is sent however old it is.
    orders.push_back(orderWith("open", KitchenOrderStatus::inProgress, now.addSecs(-90000)));
    // The two cancellations lie one minute on either side of the one-hour limit.
    orders.push_back(orderWith("cancel-59", KitchenOrderStatus::cancelled, now.addSecs(-59 * 60)));
    orders.push_back(orderWith("cancel-61", KitchenOrderStatus::cancelled, now.addSecs(-61 * 60)));
    for (int i = 0; i < 19; ++i) {
        // Served times run from 600 to 420 seconds ago in steps of ten, so s18 is the newest. All
        // share the same updatedAt, so the choice must rest on the served time.
        const QDateTime served = now.addSecs(-600 + i * 10);
        orders.push_back(orderWith(QStringLiteral("s%1").arg(i), KitchenOrderStatus::served, now, served));
    }
    // No served time: its last update counts, and that is the newest of all.
    orders.push_back(orderWith("s-no-time", KitchenOrderStatus::served, now.addSecs(-1)));

    QStringList sent;
    for (const auto& order : ordersVoorGekoppeldScherm(orders, now))
        sent.push_back(order.kitchenOrderId);
    // Twenty orders are served and fifteen may go: s-no-time plus the fourteen newest others, s5
    // to s18. The result is expected in the order of the input.
    QStringList expected{"open", "cancel-59"};
    for (int i = 5; i < 19; ++i)
        expected.push_back(QStringLiteral("s%1").arg(i));
    expected.push_back("s-no-time");
    EXPECT_EQ(sent, expected);
}

TEST(KdsScreenLinkTest, SnapshotStationsAndRulesReadBackAndBadElementsAreSkipped) {
    KdsRoutingRuleView rule;
    rule.scope = QStringLiteral("category");
    rule.id = QStringLiteral("r1");
    rule.matchValue = QStringLiteral("Soep");
    rule.stationId = QStringLiteral("grill");
    rule.colorArgb = 0xFFC62828;
    // One station has a colour and the other has none, so both forms of the optional value make
    // the trip through the message.
    const KdsRoutingConfig config(
        {KdsStationView{"bar", "Bar", 2, std::nullopt}, KdsStationView{"grill", "Grill", 1, 0xFF1565C0}},
        {rule});
    Json message = kdsSnapshotMessage({orderWith("o1", KitchenOrderStatus::received, baseTime())}, config);
    EXPECT_EQ(message["type"], "snapshot");
    EXPECT_EQ(message["orders"].size(), 1u);
    // The added station has a number as its id and the added rule has no match value. Each is
    // skipped on its own, and the good elements beside it survive.
    message["stations"].push_back(Json{{"id", 7}, {"name", "Fout"}});
    message["rules"].push_back(Json{{"id", "r2"}, {"scope", "course"}});

    const KdsRoutingConfig read = kdsRoutingConfigFromSnapshot(message);
    EXPECT_EQ(read.stations(), config.stations());
    ASSERT_EQ(read.rules().size(), 1u);
    EXPECT_EQ(read.rules()[0], rule);
}

TEST(KdsScreenLinkKeyTest, FreshKeysAreRandomAndOnlyTheRightKeyMatches) {
    const QString key = newKdsScreenLinkKey();
    // Thirty-two lower-case hex digits stand for 128 bits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(key).hasMatch())
        << key.toStdString();
    EXPECT_NE(key, newKdsScreenLinkKey());

    EXPECT_TRUE(kdsScreenLinkKeyMatches(key, key));
    // Capitals and surrounding spaces do not matter, which allows for a key typed in by hand.
    EXPECT_TRUE(kdsScreenLinkKeyMatches(key, QStringLiteral(" ") + key.toUpper() + QStringLiteral(" ")));
    // Only the last digit changes: a 0 becomes 1 and anything else becomes 0, so the altered key
    // always differs from the real one.
    EXPECT_FALSE(kdsScreenLinkKeyMatches(key, key.left(31) + QLatin1Char(key.endsWith('0') ? '1' : '0')));
    EXPECT_FALSE(kdsScreenLinkKeyMatches(key, QString()));
    EXPECT_FALSE(kdsScreenLinkKeyMatches(key, std::nullopt));
    // Two empty keys are equal as strings but must not match, or a main screen without a key would
    // accept a screen that sends an empty one.
    EXPECT_FALSE(kdsScreenLinkKeyMatches(QString(), QString()));
}

} // namespace kds_screen_link_test
