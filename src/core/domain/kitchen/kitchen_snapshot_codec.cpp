/*
 * Writes kitchen orders out as nested JSON objects and reads them back key by key. Writing goes
 * from orderToMap down into courseToMap and lineToMap; reading follows the same path, and the
 * order comes first because its id is handed down to its courses and lines. An order's own texts
 * and covers go through the lenient helpers, while courses and lines use the stricter shared
 * readers. Nothing here catches, so an error thrown for one line or course ends the reading of the
 * whole order.
 */
#include "core/domain/kitchen/kitchen_snapshot_codec.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/domain/kitchen/kitchen_order_codec.h"

namespace venquil {

using namespace kitchen_json;

namespace {

// Order-level values of another type read as absent.
std::optional<QString> lenientString(const Json& map, const char* key) {
    // A JSON null is not a string either, so it reads as absent. The end() test has to come before
    // the element is touched.
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Text that looks like a number, such as "4", is not converted: it counts as absent. Fractions
// pass the test here, and numberToInt decides what becomes of them.
std::optional<int> lenientInt(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return std::nullopt;
    return numberToInt(*it, key);
}

// The order's id is not written with the course; courseFromMap gets it from its caller.
Json courseToMap(const KitchenCourse& course) {
    Json map = Json::object();
    map["course_id"] = course.courseId;
    map["course_number"] = course.courseNumber;
    map["course_name"] = optionalText(course.courseName);
    map["status"] = kitchenOrderStatusName(course.status);
    map["ready_at"] = optionalTime(course.readyAt);
    return map;
}

// The number is the one value a course cannot do without. When it is missing or no number, the
// course is dropped instead of raising an error.
std::optional<KitchenCourse> courseFromMap(const Json& map, const QString& orderId) {
    const auto number = map.find("course_number");
    if (number == map.end() || !number->is_number())
        return std::nullopt;
    // The defaults come first and stored values then replace them, so this order must stay. Course
    // number 2 without a stored name keeps "Hoofdgerecht"; with a stored name "Grill" it becomes
    // "Grill".
    KitchenCourse course = KitchenOrderCodec::makeCourse(orderId, numberToInt(*number, "course_number"));
    if (const auto id = optString(map, "course_id"))
        course.courseId = *id;
    if (const auto name = optString(map, "course_name"))
        course.courseName = *name;
    course.status = kitchenOrderStatusFromName(optString(map, "status").value_or(QString()));
    course.readyAt = readTime(map, "ready_at");
    return course;
}

} // namespace

// The keys here must match those in lineFromMap; a new field needs a line in both, or it is lost
// on the way.
Json KitchenSnapshotCodec::lineToMap(const KitchenLine& line) {
    Json map = Json::object();
    map["kitchen_line_id"] = line.kitchenLineId;
    map["kitchen_order_id"] = line.kitchenOrderId;
    map["product_name"] = line.productName;
    map["quantity"] = line.quantity;
    map["station_id"] = line.stationId;
    map["course_number"] = line.courseNumber;
    map["category"] = optionalText(line.category);
    map["notes"] = optionalText(line.notes);
    // Starting from an array makes a line without modifiers write an empty list.
    Json modifiers = Json::array();
    for (const auto& m : line.modifiers)
        modifiers.push_back(m);
    map["modifiers"] = modifiers;
    map["source_line_ref"] = optionalText(line.sourceLineRef);
    map["split_origin"] = optionalText(line.splitOrigin);
    map["status"] = kitchenLineStatusName(line.status);
    // The flag is written next to the status because the reader takes each from its own key and
    // does not derive one from the other.
    map["cancelled"] = line.cancelled;
    map["prepared_quantity"] = line.preparedQuantity;
    map["hold_reason"] = optionalText(line.holdReason);
    map["started_at"] = optionalTime(line.startedAt);
    map["ready_at"] = optionalTime(line.readyAt);
    map["staged_at"] = optionalTime(line.stagedAt);
    map["served_at"] = optionalTime(line.servedAt);
    map["priority"] = line.priority;
    map["prep_time_sec"] = optionalInt(line.prepTimeSec);
    // These two times belong to every line, so they are written unconditionally; the times above
    // may be absent.
    map["created_at"] = isoTime(line.createdAt);
    map["updated_at"] = isoTime(line.updatedAt);
    return map;
}

Json KitchenSnapshotCodec::orderToMap(const KitchenOrder& order) {
    Json map = Json::object();
    map["kitchen_order_id"] = order.kitchenOrderId;
    map["source_ref"] = order.sourceRef;
    map["source_system"] = kitchenSourceSystemName(order.sourceSystem);
    map["status"] = kitchenOrderStatusName(order.status);
    map["table_ref"] = optionalText(order.tableRef);
    map["note"] = optionalText(order.note);
    map["covers"] = optionalInt(order.covers);
    map["service_mode"] = optionalText(order.serviceMode);
    map["customer_ref"] = optionalText(order.customerRef);
    map["waiter_ref"] = optionalText(order.waiterRef);
    map["machine_ref"] = optionalText(order.machineRef);
    map["order_no_ref"] = optionalText(order.orderNoRef);
    map["created_at"] = isoTime(order.createdAt);
    map["updated_at"] = isoTime(order.updatedAt);
    map["served_at"] = optionalTime(order.servedAt);
    // Courses and lines keep their sequence in the order, and an order without them still gets
    // both keys with empty arrays.
    Json courses = Json::array();
    for (const auto& course : order.courses)
        courses.push_back(courseToMap(course));
    map["courses"] = courses;
    Json lines = Json::array();
    for (const auto& line : order.lines)
        lines.push_back(lineToMap(line));
    map["lines"] = lines;
    return map;
}

std::optional<KitchenLine> KitchenSnapshotCodec::lineFromMap(const Json& map, const QString& orderId,
                                                             const QDateTime& readAt) {
    // The id is the only value whose absence rejects a line; the other keys have a default or stay
    // unset.
    const auto id = optString(map, "kitchen_line_id");
    if (!id)
        return std::nullopt;
    KitchenLine line;
    line.kitchenLineId = *id;
    // An order id stored in the line wins over the one passed in.
    line.kitchenOrderId = optString(map, "kitchen_order_id").value_or(orderId);
    line.productName = optString(map, "product_name").value_or(QString());
    // A line that gives no counts is one item with none prepared: quantity falls back to 1,
    // prepared_quantity to 0.
    line.quantity = optInt(map, "quantity").value_or(1);
    line.stationId = optString(map, "station_id").value_or(QStringLiteral("default"));
    line.courseNumber = optInt(map, "course_number").value_or(0);
    line.category = optString(map, "category");
    line.notes = optString(map, "notes");
    line.modifiers = stringList(map, "modifiers", true);
    line.sourceLineRef = optString(map, "source_line_ref");
    line.splitOrigin = optString(map, "split_origin");
    line.status = kitchenLineStatusFromName(optString(map, "status").value_or(QString()));
    line.cancelled = optBool(map, "cancelled").value_or(false);
    line.preparedQuantity = optInt(map, "prepared_quantity").value_or(0);
    line.holdReason = optString(map, "hold_reason");
    line.startedAt = readTime(map, "started_at");
    line.readyAt = readTime(map, "ready_at");
    line.stagedAt = readTime(map, "staged_at");
    line.servedAt = readTime(map, "served_at");
    line.priority = optInt(map, "priority").value_or(0);
    line.prepTimeSec = optInt(map, "prep_time_sec");
    line.createdAt = readTime(map, "created_at").value_or(readAt);
    // This falls back to the creation time set just above, so the two lines cannot be swapped.
    // With only a created_at of 18:00, both times become 18:00; with neither key, both become
    // `readAt`.
    line.updatedAt = readTime(map, "updated_at").value_or(line.createdAt);
    return line;
}

std::optional<KitchenOrder> KitchenSnapshotCodec::orderFromMap(const Json& map, const QDateTime& readAt) {
    if (!map.is_object())
        return std::nullopt;
    // Through the lenient reader an id of another type, such as the number 17, counts as missing
    // and so rejects the whole order.
    const auto id = lenientString(map, "kitchen_order_id");
    const auto sourceRef = lenientString(map, "source_ref");
    if (!id || !sourceRef)
        return std::nullopt;

    KitchenOrder order;
    order.kitchenOrderId = *id;
    order.sourceRef = *sourceRef;
    order.sourceSystem = kitchenSourceSystemFromName(lenientString(map, "source_system").value_or(QString()));
    // The status is taken as stored and not derived from the lines read below.
    order.status = kitchenOrderStatusFromName(lenientString(map, "status").value_or(QString()));
    order.tableRef = lenientString(map, "table_ref");
    order.note = lenientString(map, "note");
    order.covers = lenientInt(map, "covers");
    order.serviceMode = lenientString(map, "service_mode");
    order.customerRef = lenientString(map, "customer_ref");
    order.waiterRef = lenientString(map, "waiter_ref");
    order.machineRef = lenientString(map, "machine_ref");
    order.orderNoRef = lenientString(map, "order_no_ref");
    order.createdAt = readTime(map, "created_at").value_or(readAt);
    order.updatedAt = readTime(map, "updated_at").value_or(order.createdAt);
    order.servedAt = readTime(map, "served_at");

    // A missing key, or a value that is no array, leaves the order without courses; the same goes
    // for lines below.
    const auto courses = map.find("courses");
    if (courses != map.end() && courses->is_array()) {
        for (const auto& element : *courses) {
            if (!element.is_object())
                continue;
            if (auto course = courseFromMap(element, order.kitchenOrderId))
                order.courses.push_back(std::move(*course));
        }
    }
    const auto lines = map.find("lines");
    if (lines != map.end() && lines->is_array()) {
        for (const auto& element : *lines) {
            if (!element.is_object())
                continue;
            // Lines without their own created_at get `readAt`, not the order's creation time.
            if (auto line = lineFromMap(element, order.kitchenOrderId, readAt))
                order.lines.push_back(std::move(*line));
        }
    }
    return order;
}

} // namespace venquil
