/*
 * Feeds ticket JSON to KitchenOrderCodec::fromMap with a fixed receive time and checks which of
 * three outcomes follows. A usable ticket gives an order, an absent or null identity gives an
 * empty optional, and a value of the wrong type throws KitchenCodecError. One test runs the other
 * way, from an order through toMap and back, and shows that kitchen progress does not travel with
 * a ticket. The tests share no state, so they can run in any order.
 */
#include "core/domain/kitchen/kitchen_json.h"
#include "core/domain/kitchen/kitchen_order_codec.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kitchen_order_codec_test {

using namespace venquil::kitchen_testing;

namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

} // namespace

// Null and absent count the same here, while an id of the wrong type, such as the number 7 further
// down, throws instead. The first ticket has a usable line, which does not make up for the absent
// source_ref.
TEST(KitchenOrderCodecTest, MissingIdentityGivesNoOrder) {
    const QDateTime at = baseTime();
    EXPECT_FALSE(KitchenOrderCodec::fromMap(
        parse(R"({"kitchen_order_id":"o1","lines":[{"kitchen_line_id":"o1-a"}]})"), at));
    EXPECT_FALSE(KitchenOrderCodec::fromMap(parse(R"({"kitchen_order_id":null,"source_ref":"T4"})"), at));
    EXPECT_FALSE(KitchenOrderCodec::fromMap(parse(R"({"source_ref":"T4"})"), at));
}

TEST(KitchenOrderCodecTest, MinimalLineReadsWithDefaults) {
    const auto order = KitchenOrderCodec::fromMap(
        parse(R"({"kitchen_order_id":"o1","source_ref":"T4","lines":[{"kitchen_line_id":"o1-a"}]})"),
        baseTime());
    ASSERT_TRUE(order);
    ASSERT_EQ(order->lines.size(), 1u);
    const KitchenLine& line = order->lines[0];
    // The line JSON has no order id of its own, so the reader copies it from the enclosing order.
    EXPECT_EQ(line.kitchenOrderId, "o1");
    EXPECT_EQ(line.productName, "");
    EXPECT_EQ(line.quantity, 1);
    EXPECT_EQ(line.stationId, "default");
    EXPECT_EQ(line.courseNumber, 0);
    EXPECT_EQ(line.status, KitchenLineStatus::pending);
    EXPECT_FALSE(line.cancelled);
    EXPECT_TRUE(line.modifiers.isEmpty());
    // The ticket carries no times, so the receive time passed to fromMap becomes the creation
    // time.
    EXPECT_EQ(line.createdAt, baseTime());
    EXPECT_EQ(order->status, KitchenOrderStatus::received);
    EXPECT_EQ(order->sourceSystem, KitchenSourceSystem::generic);
    EXPECT_FALSE(order->servedAt);
}

TEST(KitchenOrderCodecTest, CoursesFromActiveLinesInAscendingOrder) {
    // The last number is the course and the trailing true marks the line as cancelled. Steak and
    // Saus share course 2, Brood is in course 0, and Taart is the sole line of course 3. Cancelled
    // lines do not count towards courses, so the result is 0 and 2, although a course 2 line comes
    // first in the ticket.
    const Json map = ticket("o1", "T4",
                            {ticketLine("o1-a", "Steak", 1, 2), ticketLine("o1-b", "Brood", 1, 0),
                             ticketLine("o1-c", "Saus", 1, 2), ticketLine("o1-d", "Taart", 1, 3, true)});
    const auto order = KitchenOrderCodec::fromMap(map, baseTime());
    ASSERT_TRUE(order);
    ASSERT_EQ(order->courses.size(), 2u);
    EXPECT_EQ(order->courses[0].courseNumber, 0);
    EXPECT_FALSE(order->courses[0].courseName);
    EXPECT_EQ(order->courses[0].courseId, "o1-course-0");
    EXPECT_EQ(order->courses[1].courseNumber, 2);
    EXPECT_EQ(order->courses[1].courseName, "Hoofdgerecht");
    // The cancelled line drops out of the courses but stays in the order at its own position.
    EXPECT_EQ(order->lines[3].status, KitchenLineStatus::cancelled);
}

// Fractions are cut towards zero: 2.9 becomes 2 and -1.5 becomes -1, where rounding down would
// give -2. An unknown source_system such as "kassa" falls back to generic instead of failing the
// ticket.
TEST(KitchenOrderCodecTest, NumbersAreCutAndNullsStayEmpty) {
    const auto order = KitchenOrderCodec::fromMap(
        parse(R"({"kitchen_order_id":"o1","source_ref":"T4","covers":null,"source_system":"kassa",
                  "lines":[{"kitchen_line_id":"o1-a","quantity":2.9,"priority":-1.5,"prep_time_sec":90}]})"),
        baseTime());
    ASSERT_TRUE(order);
    EXPECT_FALSE(order->covers);
    EXPECT_EQ(order->sourceSystem, KitchenSourceSystem::generic);
    EXPECT_EQ(order->lines[0].quantity, 2);
    EXPECT_EQ(order->lines[0].priority, -1);
    EXPECT_EQ(order->lines[0].prepTimeSec, 90);
}

// One bad line or modifier rejects the ticket as a whole, so a kitchen order is not shown with
// part of its contents gone. KitchenSnapshotCodec differs: it skips elements of the wrong shape
// and keeps the rest.
TEST(KitchenOrderCodecTest, WrongTypesFailTheWholeObject) {
    const std::vector<const char*> cases = {
        R"({"kitchen_order_id":"o1","source_ref":"T4","lines":[{"kitchen_line_id":"o1-a","quantity":"2"}]})",
        R"({"kitchen_order_id":"o1","source_ref":"T4","lines":[{"product_name":"Soep"}]})",
        R"({"kitchen_order_id":"o1","source_ref":"T4","lines":[{"kitchen_line_id":"o1-a","modifiers":["x",3]}]})",
        R"({"kitchen_order_id":"o1","source_ref":"T4","lines":["o1-a"]})",
        R"({"kitchen_order_id":7,"source_ref":"T4"})",
        R"({"kitchen_order_id":"o1","source_ref":"T4","covers":"2"})",
        R"(["o1"])",
    };
    for (const char* text : cases)
        EXPECT_THROW(KitchenOrderCodec::fromMap(parse(text), baseTime()), KitchenCodecError) << text;
}

TEST(KitchenOrderCodecTest, RoundTripKeepsEveryTicketField) {
    KitchenOrder order;
    order.kitchenOrderId = QStringLiteral("o9");
    order.sourceRef = QStringLiteral("Tafel 9");
    order.sourceSystem = KitchenSourceSystem::icrtouch;
    order.status = KitchenOrderStatus::ready;
    order.tableRef = QStringLiteral("9");
    order.note = QStringLiteral("Buzzer 4");
    order.covers = 3;
    order.serviceMode = QStringLiteral("online_delivery");
    order.customerRef = QStringLiteral("Jansen");
    order.waiterRef = QStringLiteral("Piet");
    order.machineRef = QStringLiteral("till-2");
    order.orderNoRef = QStringLiteral("1234");
    // Status ready and a prepared quantity of 2 are set on purpose: both are progress that must be
    // back at its starting value after the trip.
    KitchenLine line = makeLine("o9-a", "o9", 2, 1, KitchenLineStatus::ready);
    line.category = QStringLiteral("Warm");
    line.notes = QStringLiteral("zonder ui");
    line.modifiers = {QStringLiteral("extra saus"), QStringLiteral("medium")};
    line.sourceLineRef = QStringLiteral("p-1");
    line.splitOrigin = QStringLiteral("o9-x");
    line.priority = 2;
    line.prepTimeSec = 300;
    line.preparedQuantity = 2;
    order.lines = {line};

    const Json map = KitchenOrderCodec::toMap(order);
    EXPECT_TRUE(map.contains("table_ref"));
    EXPECT_FALSE(map.contains("status"));
    EXPECT_FALSE(map["lines"][0].contains("status"));
    const QDateTime received = baseTime().addSecs(30);
    const auto back = KitchenOrderCodec::fromMap(map, received);
    ASSERT_TRUE(back);
    // The expected order starts as a copy of the input, and the fields changed below are the ones
    // a ticket does not carry. A new field on KitchenOrder that toMap leaves out makes the final
    // comparison fail as soon as this test gives it a value.
    KitchenOrder expected = order;
    expected.status = KitchenOrderStatus::received;
    // The input order has no courses. The reader derives this one from the line, which is in
    // course 1.
    expected.courses = {KitchenOrderCodec::makeCourse("o9", 1)};
    expected.createdAt = received;
    expected.updatedAt = received;
    KitchenLine expectedLine = line;
    expectedLine.status = KitchenLineStatus::pending;
    expectedLine.preparedQuantity = 0;
    expectedLine.createdAt = received;
    expectedLine.updatedAt = received;
    expected.lines = {expectedLine};
    EXPECT_EQ(*back, expected);
}

// Course 0 means no course name at all, 1 to 3 have fixed names, and other numbers, negative ones
// included, become "Gang" plus the number.
TEST(KitchenOrderCodecTest, DefaultCourseNames) {
    struct Case {
        int number;
        std::optional<QString> name;
    };
    const std::vector<Case> cases = {{0, std::nullopt},
                                     {1, QStringLiteral("Voorgerecht")},
                                     {2, QStringLiteral("Hoofdgerecht")},
                                     {3, QStringLiteral("Nagerecht")},
                                     {4, QStringLiteral("Gang 4")},
                                     {-2, QStringLiteral("Gang -2")}};
    for (const auto& c : cases)
        EXPECT_EQ(KitchenOrderCodec::defaultCourseName(c.number), c.name) << c.number;
}

} // namespace kitchen_order_codec_test
