/*
 * Converts a kitchen order to a JSON object and back, as a newly received ticket rather than a
 * full state. Progress such as statuses, preparation times, prepared quantities and hold reasons
 * is not written, and neither are the courses. Reading therefore starts the lines afresh, stamps
 * everything with the time of receipt and derives the courses from the lines.
 */
#include "core/domain/kitchen/kitchen_order_codec.h"

#include "core/domain/kitchen/kitchen_json.h"

#include <set>

namespace venquil {

using namespace kitchen_json;

namespace {

// Leaves out the order id, which lineFromMap gets from the enclosing order. Absent optional values
// are written as null, so the set of keys is the same for every line.
Json lineToMap(const KitchenLine& line) {
    Json map = Json::object();
    map["kitchen_line_id"] = line.kitchenLineId;
    map["product_name"] = line.productName;
    map["quantity"] = line.quantity;
    map["station_id"] = line.stationId;
    map["course_number"] = line.courseNumber;
    map["category"] = optionalText(line.category);
    map["notes"] = optionalText(line.notes);
    Json modifiers = Json::array();
    for (const auto& m : line.modifiers)
        modifiers.push_back(m);
    map["modifiers"] = modifiers;
    map["source_line_ref"] = optionalText(line.sourceLineRef);
    map["split_origin"] = optionalText(line.splitOrigin);
    map["cancelled"] = line.cancelled;
    map["priority"] = line.priority;
    map["prep_time_sec"] = optionalInt(line.prepTimeSec);
    return map;
}

KitchenLine lineFromMap(const Json& map, const QString& orderId, const QDateTime& receivedAt) {
    // The id is the one field a line can't do without; other missing fields get a default or stay
    // empty. A field of the wrong type still throws.
    const auto id = optString(map, "kitchen_line_id");
    if (!id)
        throw KitchenCodecError(QStringLiteral("regel zonder \"kitchen_line_id\""));
    KitchenLine line;
    line.kitchenLineId = *id;
    line.kitchenOrderId = orderId;
    line.productName = optString(map, "product_name").value_or(QString());
    line.quantity = optInt(map, "quantity").value_or(1);
    line.stationId = optString(map, "station_id").value_or(QStringLiteral("default"));
    line.courseNumber = optInt(map, "course_number").value_or(0);
    line.category = optString(map, "category");
    line.notes = optString(map, "notes");
    // Strict on purpose of the flag: a modifier that is no text fails the line instead of
    // vanishing from it.
    line.modifiers = stringList(map, "modifiers", false);
    line.sourceLineRef = optString(map, "source_line_ref");
    line.splitOrigin = optString(map, "split_origin");
    line.cancelled = optBool(map, "cancelled").value_or(false);
    // The flag is the only state that travels, so a line that was ready when written comes back as
    // pending, and a cancelled one as cancelled.
    line.status = line.cancelled ? KitchenLineStatus::cancelled : KitchenLineStatus::pending;
    line.priority = optInt(map, "priority").value_or(0);
    line.prepTimeSec = optInt(map, "prep_time_sec");
    line.createdAt = receivedAt;
    line.updatedAt = receivedAt;
    return line;
}

} // namespace

Json KitchenOrderCodec::toMap(const KitchenOrder& order) {
    Json map = Json::object();
    map["kitchen_order_id"] = order.kitchenOrderId;
    map["source_ref"] = order.sourceRef;
    map["source_system"] = kitchenSourceSystemName(order.sourceSystem);
    map["table_ref"] = optionalText(order.tableRef);
    map["note"] = optionalText(order.note);
    map["covers"] = optionalInt(order.covers);
    map["service_mode"] = optionalText(order.serviceMode);
    map["customer_ref"] = optionalText(order.customerRef);
    map["waiter_ref"] = optionalText(order.waiterRef);
    map["machine_ref"] = optionalText(order.machineRef);
    map["order_no_ref"] = optionalText(order.orderNoRef);
    Json lines = Json::array();
    for (const auto& line : order.lines)
        lines.push_back(lineToMap(line));
    map["lines"] = lines;
    return map;
}

// Fails in two ways that callers must both handle: a missing order id or source reference gives
// none, while a wrongly typed field or an unreadable line throws KitchenCodecError. One bad line
// thus rejects the whole ticket.
std::optional<KitchenOrder> KitchenOrderCodec::fromMap(const Json& map, const QDateTime& receivedAt) {
    const auto id = optString(map, "kitchen_order_id");
    const auto sourceRef = optString(map, "source_ref");
    if (!id || !sourceRef)
        return std::nullopt;

    KitchenOrder order;
    order.kitchenOrderId = *id;
    order.sourceRef = *sourceRef;
    // A missing or unknown system name is read as generic and doesn't reject the ticket.
    order.sourceSystem = kitchenSourceSystemFromName(optString(map, "source_system").value_or(QString()));
    order.status = KitchenOrderStatus::received;
    order.tableRef = optString(map, "table_ref");
    order.note = optString(map, "note");
    order.covers = optInt(map, "covers");
    order.serviceMode = optString(map, "service_mode");
    order.customerRef = optString(map, "customer_ref");
    order.waiterRef = optString(map, "waiter_ref");
    order.machineRef = optString(map, "machine_ref");
    order.orderNoRef = optString(map, "order_no_ref");

    // A ticket without lines, or with null there, is accepted and gets no lines and no courses.
    if (const Json* lines = member(map, "lines")) {
        if (!lines->is_array())
            throw KitchenCodecError(QStringLiteral("veld \"lines\": lijst verwacht"));
        // Kept for the ticket's whole life: no room to grow.
        order.lines.reserve(lines->size());
        for (const auto& element : *lines)
            order.lines.push_back(lineFromMap(element, order.kitchenOrderId, receivedAt));
    }

    // The set removes duplicates and sorts: lines in courses 2, 0 and 2 plus a cancelled line in
    // course 3 give courses 0 and 2, in that order. A course whose lines are all cancelled is not
    // created.
    std::set<int> courseNumbers;
    for (const auto& line : order.lines) {
        if (!line.cancelled)
            courseNumbers.insert(line.courseNumber);
    }
    for (int number : courseNumbers)
        order.courses.push_back(makeCourse(order.kitchenOrderId, number));

    order.createdAt = receivedAt;
    order.updatedAt = receivedAt;
    return order;
}

// Course 0 has no name, so it stays distinct from the named ones; numbers outside 0 to 3 get a
// numbered name, such as "Gang 4" for 4.
std::optional<QString> KitchenOrderCodec::defaultCourseName(int courseNumber) {
    switch (courseNumber) {
    case 0:
        return std::nullopt;
    case 1:
        return QStringLiteral("Voorgerecht");
    case 2:
        return QStringLiteral("Hoofdgerecht");
    case 3:
        return QStringLiteral("Nagerecht");
    default:
        return QStringLiteral("Gang ") + QString::number(courseNumber);
    }
}

KitchenCourse KitchenOrderCodec::makeCourse(const QString& kitchenOrderId, int courseNumber) {
    KitchenCourse course;
    // Built from the order id and the number alone, so reading the same ticket again gives the
    // same course ids: order "K1" with course 2 gives "K1-course-2".
    course.courseId = kitchenOrderId + QStringLiteral("-course-") + QString::number(courseNumber);
    course.courseNumber = courseNumber;
    course.courseName = defaultCourseName(courseNumber);
    course.status = KitchenOrderStatus::received;
    return course;
}

} // namespace venquil
