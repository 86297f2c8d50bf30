/*
 * Checks KitchenSnapshotCodec, which writes a complete KitchenOrder with its progress, courses and
 * times as JSON and reads it back unchanged. orderToMap produces what orderFromMap accepts, and
 * the time passed to the reader fills in times that are absent or unreadable. The reader skips
 * list elements of the wrong shape and replaces unknown status texts, but a line value of another
 * type still throws. fullOrder supplies the sample for the writing tests, while the others parse
 * JSON text directly.
 */
#include "core/domain/kitchen/kitchen_json.h"
#include "core/domain/kitchen/kitchen_snapshot_codec.h"

#include "kitchen_test_support.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kitchen_snapshot_codec_test {

using namespace venquil::kitchen_testing;

namespace {

// The times set here lie at different offsets, so a reader or writer that mixes up two fields
// breaks the round trip. Some also have milliseconds, which must survive. note is left unset for
// the test on null values.
KitchenOrder fullOrder() {
    KitchenOrder order;
    order.kitchenOrderId = QStringLiteral("o1");
    order.sourceRef = QStringLiteral("#12");
    order.sourceSystem = KitchenSourceSystem::venquil;
    order.status = KitchenOrderStatus::inProgress;
    order.tableRef = QStringLiteral("12");
    order.covers = 4;
    order.serviceMode = QStringLiteral("eat_in");
    order.createdAt = baseTime().addMSecs(123);
    order.updatedAt = baseTime().addSecs(90).addMSecs(7);
    order.servedAt = baseTime().addSecs(100);
    KitchenCourse course;
    course.courseId = QStringLiteral("o1-course-2");
    course.courseNumber = 2;
    // Differs from the default name of course 2, "Hoofdgerecht", so a reader that derives the name
    // again instead of using the stored one fails.
    course.courseName = QStringLiteral("Eigen naam");
    course.status = KitchenOrderStatus::ready;
    course.readyAt = baseTime().addSecs(80);
    order.courses = {course};
    KitchenLine line = makeLine("o1-a", "o1", 3, 2, KitchenLineStatus::onHold, "Steak", "grill");
    line.preparedQuantity = 1;
    line.holdReason = QStringLiteral("wacht op saus");
    line.splitOrigin = QStringLiteral("o1-x");
    line.modifiers = {QStringLiteral("rood")};
    line.startedAt = baseTime().addSecs(10);
    line.readyAt = baseTime().addSecs(20);
    line.stagedAt = baseTime().addSecs(30);
    line.servedAt = baseTime().addSecs(40);
    line.prepTimeSec = 600;
    line.priority = 1;
    line.updatedAt = baseTime().addSecs(50).addMSecs(999);
    // This line has its times in UTC while the others are local, so both written forms are
    // covered.
    KitchenLine utc = makeLine("o1-b", "o1", 1, 2, KitchenLineStatus::cancelled);
    utc.createdAt = baseTime().toUTC();
    utc.updatedAt = baseTime().toUTC();
    order.lines = {line, utc};
    return order;
}

} // namespace

TEST(KitchenSnapshotCodecTest, RoundTripKeepsEveryField) {
    const KitchenOrder order = fullOrder();
    const auto back = KitchenSnapshotCodec::orderFromMap(KitchenSnapshotCodec::orderToMap(order), baseTime());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, order);
}

TEST(KitchenSnapshotCodecTest, WritesLocalTimesWithoutZoneAndEveryKey) {
    const Json map = KitchenSnapshotCodec::orderToMap(fullOrder());
    // The expected texts assume a local zone one hour ahead of UTC: noon local time is written
    // without a suffix, and the same moment in UTC as 11:00 with a Z.
    EXPECT_EQ(map["created_at"], "2026-03-10T12:00:00.123");
    EXPECT_TRUE(map.contains("note"));
    // An empty optional is written as null and not left out.
    EXPECT_TRUE(map["note"].is_null());
    EXPECT_EQ(map["lines"][1]["created_at"], "2026-03-10T11:00:00.000Z");
    const std::vector<std::string> keys = {
        "kitchen_line_id", "kitchen_order_id", "product_name", "quantity",          "station_id",
        "course_number",   "category",         "notes",        "modifiers",         "source_line_ref",
        "split_origin",    "status",           "cancelled",    "prepared_quantity", "hold_reason",
        "started_at",      "ready_at",         "staged_at",    "served_at",         "priority",
        "prep_time_sec",   "created_at",       "updated_at"};
    std::vector<std::string> written;
    for (const auto& [key, value] : map["lines"][0].items())
        written.push_back(key);
    // Comparing the lists checks the sequence of the keys as well as their presence, so moving a
    // field in the writer fails here.
    EXPECT_EQ(written, keys);
}

TEST(KitchenSnapshotCodecTest, MissingTimesTakeTheReadingTime) {
    // An hour away from baseTime, to prove that the reader uses the time it is given.
    const QDateTime readAt = baseTime().addSecs(3600);
    const auto order = KitchenSnapshotCodec::orderFromMap(
        Json::parse(
            R"({"kitchen_order_id":"o1","source_ref":"#1","created_at":"geen datum","status":"klaar"})"),
        readAt);
    ASSERT_TRUE(order);
    // An unreadable date and an absent one, as for updatedAt, are treated alike. The unknown
    // status "klaar" likewise becomes received.
    EXPECT_EQ(order->createdAt, readAt);
    EXPECT_EQ(order->updatedAt, readAt);
    EXPECT_EQ(order->status, KitchenOrderStatus::received);
    EXPECT_EQ(order->sourceSystem, KitchenSourceSystem::generic);
}

TEST(KitchenSnapshotCodecTest, AcceptsOtherIsoForms) {
    const auto order = KitchenSnapshotCodec::orderFromMap(
        Json::parse(R"({"kitchen_order_id":"o1","source_ref":"#1","created_at":"2026-03-10T11:00:00.123456Z",
                        "updated_at":"2026-03-10T13:00:00+01:00"})"),
        baseTime());
    ASSERT_TRUE(order);
    // 11:00 UTC is noon local time, and the six decimals are cut to 123 milliseconds. The other
    // value, 13:00 at +01:00, is 12:00 UTC and so one hour after baseTime.
    EXPECT_EQ(order->createdAt, baseTime().addMSecs(123));
    EXPECT_EQ(order->updatedAt, baseTime().addSecs(3600));
}

TEST(KitchenSnapshotCodecTest, SkipsElementsOfTheWrongShape) {
    // Of each list only the last element is usable: the others are not objects or have no id or
    // course number. Within the remaining line, the number 2 is dropped from the modifiers and "x"
    // and "y" stay.
    const auto order = KitchenSnapshotCodec::orderFromMap(Json::parse(R"({
        "kitchen_order_id":"o1","source_ref":"#1",
        "lines":["o1-a", {"product_name":"zonder id"}, {"kitchen_line_id":"o1-b","modifiers":["x",2,"y"]}],
        "courses":[5, {"course_name":"zonder nummer"}, {"course_number":2}]})"),
                                                          baseTime());
    ASSERT_TRUE(order);
    ASSERT_EQ(order->lines.size(), 1u);
    EXPECT_EQ(order->lines[0].kitchenLineId, "o1-b");
    EXPECT_EQ(order->lines[0].kitchenOrderId, "o1");
    EXPECT_EQ(order->lines[0].modifiers, QStringList({"x", "y"}));
    EXPECT_EQ(order->lines[0].updatedAt, baseTime());
    ASSERT_EQ(order->courses.size(), 1u);
    // With only a number given, the name, status and id of the course are filled in, the id from
    // the order id and the number.
    EXPECT_EQ(order->courses[0].courseName, "Hoofdgerecht");
    EXPECT_EQ(order->courses[0].status, KitchenOrderStatus::received);
    EXPECT_EQ(order->courses[0].courseId, "o1-course-2");
}

TEST(KitchenSnapshotCodecTest, OrderWithoutIdentityGivesNone) {
    EXPECT_FALSE(KitchenSnapshotCodec::orderFromMap(Json::parse(R"({"source_ref":"#1"})")));
    EXPECT_FALSE(
        KitchenSnapshotCodec::orderFromMap(Json::parse(R"({"kitchen_order_id":"o1","source_ref":null})")));
    // Text instead of an object also gives no order. The ticket codec is stricter and throws when
    // the outer value is an array.
    EXPECT_FALSE(KitchenSnapshotCodec::orderFromMap(Json::parse(R"("o1")")));
}

// The line has its id and so passes the check on shape. From there a value of the wrong type is an
// error for the snapshot as a whole, not a reason to skip the line.
TEST(KitchenSnapshotCodecTest, LineValueOfAnotherTypeFails) {
    EXPECT_THROW(
        KitchenSnapshotCodec::orderFromMap(Json::parse(
            R"({"kitchen_order_id":"o1","source_ref":"#1","lines":[{"kitchen_line_id":"o1-a","quantity":"3"}]})")),
        KitchenCodecError);
}

} // namespace kitchen_snapshot_codec_test
