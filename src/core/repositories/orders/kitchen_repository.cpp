/*
 * Stores kitchen orders, their lines and the event log, and rebuilds complete orders from the
 * stored rows. Domain objects and rows are converted by mirrored helpers: enums travel as their
 * names and modifiers as JSON text. Courses have no row of their own, so loading derives them
 * again from the lines. Writing goes through persistOrder and persistEvent, loading through
 * loadRecentOrders and loadProcessedEventIds, and cleanup removes what has aged out. All ages
 * count back from the injected clock, and loading and order cleanup share kRecentSeconds.
 */
#include "core/repositories/orders/kitchen_repository.h"

#include "core/database/app_database.h"
#include "core/domain/kitchen/kitchen_bewaren.h"
#include "core/domain/kitchen/kitchen_order_codec.h"
#include "core/domain/kitchen/kitchen_transitions.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <QHash>

#include <algorithm>
#include <set>

namespace venquil {

using schema::KitchenEventRow;
using schema::KitchenLineRow;
using schema::KitchenOrderRow;

namespace {

// Leaves out the order's lines and courses: persistOrder stores the lines separately and
// completeOrder derives the courses on loading. The status is stored by name, and loadRecentOrders
// compares that column with the literal 'cancelled', so a change to the status names also affects
// that query.
KitchenOrderRow orderRow(const KitchenOrder& order) {
    return {
        .kitchenOrderId = order.kitchenOrderId,
        .sourceRef = order.sourceRef,
        .sourceSystem = kitchenSourceSystemName(order.sourceSystem),
        .status = kitchenOrderStatusName(order.status),
        .tableRef = order.tableRef,
        .note = order.note,
        .covers = order.covers,
        .serviceMode = order.serviceMode,
        .customerRef = order.customerRef,
        .waiterRef = order.waiterRef,
        .machineRef = order.machineRef,
        .orderNoRef = order.orderNoRef,
        .createdAt = order.createdAt,
        .updatedAt = order.updatedAt,
        .servedAt = order.servedAt,
    };
}

// An empty list is stored as the text "[]", which modifiersFromText reads back as no modifiers.
QString modifiersText(const QStringList& modifiers) {
    Json list = Json::array();
    for (const auto& m : modifiers)
        list.push_back(m);
    return jsonText(list);
}

// A JSON array of strings; anything else gives no modifiers.
QStringList modifiersFromText(const QString& text) {
    const Json list = parsePeerJson(text);
    if (list.is_discarded() || !list.is_array())
        return {};
    QStringList modifiers;
    for (const auto& element : list) {
        // One element that is not a string rejects the whole list: ["no onion", 3] gives no
        // modifiers, not just "no onion".
        if (!element.is_string())
            return {};
        modifiers.push_back(QString::fromStdString(element.get<std::string>()));
    }
    return modifiers;
}

// A line without an order id takes the id of the order it is saved with. Loading and cleanup find
// lines by kitchen_order_id, so a line stored with an empty one would be missed by both. A field
// added here also needs its counterpart in lineFromRow, or its value is lost on reloading.
KitchenLineRow lineRow(const KitchenLine& line, const QString& orderId) {
    return {
        .kitchenLineId = line.kitchenLineId,
        .kitchenOrderId = line.kitchenOrderId.isEmpty() ? orderId : line.kitchenOrderId,
        .productName = line.productName,
        .quantity = line.quantity,
        .stationId = line.stationId,
        .courseNumber = line.courseNumber,
        .category = line.category,
        .notes = line.notes,
        .modifiersJson = modifiersText(line.modifiers),
        .sourceLineRef = line.sourceLineRef,
        .splitOrigin = line.splitOrigin,
        .status = kitchenLineStatusName(line.status),
        .cancelled = line.cancelled,
        .preparedQuantity = line.preparedQuantity,
        .holdReason = line.holdReason,
        .startedAt = line.startedAt,
        .readyAt = line.readyAt,
        .stagedAt = line.stagedAt,
        .servedAt = line.servedAt,
        .priority = line.priority,
        .prepTimeSec = line.prepTimeSec,
        .createdAt = line.createdAt,
        .updatedAt = line.updatedAt,
    };
}

// Source system and event type are stored by name, the other fields as they are. persistEvent
// binds this row column by column.
KitchenEventRow eventRow(const KitchenEvent& event) {
    return {
        .eventId = event.eventId,
        .eventType = kitchenEventTypeName(event.eventType),
        .sourceSystem = kitchenSourceSystemName(event.sourceSystem),
        .sourceOrderId = event.sourceOrderId,
        .kitchenOrderId = event.kitchenOrderId,
        .kitchenLineId = event.kitchenLineId,
        .sourceEventId = event.sourceEventId,
        .sourceSequence = event.sourceSequence,
        .stationId = event.stationId,
        .actorRef = event.actorRef,
        .payload = event.payload,
        .occurredAt = event.occurredAt,
    };
}

// Gives the order without lines and courses; completeOrder adds both once the lines have been
// read.
KitchenOrder orderFromRow(const KitchenOrderRow& row) {
    KitchenOrder order;
    order.kitchenOrderId = row.kitchenOrderId;
    order.sourceRef = row.sourceRef;
    order.sourceSystem = kitchenSourceSystemFromName(row.sourceSystem);
    order.status = kitchenOrderStatusFromName(row.status);
    order.tableRef = row.tableRef;
    order.note = row.note;
    order.covers = row.covers;
    order.serviceMode = row.serviceMode;
    order.customerRef = row.customerRef;
    order.waiterRef = row.waiterRef;
    order.machineRef = row.machineRef;
    order.orderNoRef = row.orderNoRef;
    order.createdAt = row.createdAt;
    order.updatedAt = row.updatedAt;
    order.servedAt = row.servedAt;
    return order;
}

// Mirror of lineRow. Status names become enums again and the modifiers are parsed from their JSON
// text, where unreadable text gives an empty list and the line itself is still loaded.
KitchenLine lineFromRow(const KitchenLineRow& row) {
    KitchenLine line;
    line.kitchenLineId = row.kitchenLineId;
    line.kitchenOrderId = row.kitchenOrderId;
    line.productName = row.productName;
    line.quantity = row.quantity;
    line.stationId = row.stationId;
    line.courseNumber = row.courseNumber;
    line.category = row.category;
    line.notes = row.notes;
    line.modifiers = modifiersFromText(row.modifiersJson);
    line.sourceLineRef = row.sourceLineRef;
    line.status = kitchenLineStatusFromName(row.status);
    line.cancelled = row.cancelled;
    line.preparedQuantity = row.preparedQuantity;
    line.holdReason = row.holdReason;
    line.startedAt = row.startedAt;
    line.readyAt = row.readyAt;
    line.stagedAt = row.stagedAt;
    line.servedAt = row.servedAt;
    line.priority = row.priority;
    line.prepTimeSec = row.prepTimeSec;
    line.splitOrigin = row.splitOrigin;
    line.createdAt = row.createdAt;
    line.updatedAt = row.updatedAt;
    return line;
}

// The order as stored, completed with its lines (sorted by id) and the courses derived from them.
KitchenOrder completeOrder(const KitchenOrder& order, std::vector<KitchenLine> lines) {
    // Ids compare as text, so "10" comes before "9". The sort gives the lines a fixed order, as
    // the query in loadRecentOrders asks for none.
    std::sort(lines.begin(), lines.end(),
              [](const KitchenLine& a, const KitchenLine& b) { return a.kitchenLineId < b.kitchenLineId; });
    // The set removes duplicates and sorts ascending. Lines in courses 2, 1 and 2 plus a cancelled
    // line in course 3 give courses 1 and 2. A course with nothing but cancelled lines is
    // therefore absent, although its lines stay in the order.
    std::set<int> numbers;
    for (const auto& line : lines) {
        if (!line.cancelled)
            numbers.insert(line.courseNumber);
    }
    std::vector<KitchenCourse> courses;
    for (int number : numbers)
        courses.push_back(KitchenTransitions::deriveCourseStatus(
            KitchenOrderCodec::makeCourse(order.kitchenOrderId, number), lines));
    // The lines may be moved only here, after the last course has been derived from them. The
    // stored updatedAt is passed along explicitly, so loading an order does not count as changing
    // it.
    return order.copyWith(
        {.courses = std::move(courses), .lines = std::move(lines), .updatedAt = order.updatedAt});
}

// Reads only the first column, so the query has to select the wanted text there. Rows keep the
// order the SQL gives them.
QStringList trimmedTexts(sql::Connection& connection, const std::string& sql) {
    sql::Statement statement = connection.prepare(sql);
    QStringList texts;
    while (statement.step())
        texts.push_back(statement.readText(0).trimmed());
    return texts;
}

} // namespace

// ---- orders, lines and events --------------------------------------------------------------------------

void KitchenRepository::persistOrder(const KitchenOrder& order) {
    // The order row, its lines and the removal of stale lines share one transaction, so a failure
    // halfway does not leave a mix of old and new lines. The order passed in must be complete:
    // with an empty line list, all stored lines of that order are deleted.
    sql::Connection& connection = _database.connection();
    connection.transaction([&] {
        schema::kitchenOrdersTable().upsert(connection, orderRow(order));
        QSet<QString> held;
        for (const auto& line : order.lines) {
            const KitchenLineRow row = lineRow(line, order.kitchenOrderId);
            schema::kitchenLinesTable().upsert(connection, row);
            // Cancelled lines are recorded as held too. They stay stored until the order itself
            // drops them.
            held.insert(row.kitchenLineId);
        }
        // Lines the order no longer holds (split pieces merged away) must not come back after a restart.
        sql::Statement stored =
            connection.prepare("SELECT kitchen_line_id FROM kitchen_lines WHERE kitchen_order_id = ?");
        stored.bindAll(order.kitchenOrderId);
        // The ids are gathered first and deleted after the loop, so the table does not change
        // while the select is still stepping through it. With A, B and C stored and A and C held,
        // only B ends up here.
        QStringList gone;
        while (stored.step()) {
            const QString id = stored.readText(0);
            if (!held.contains(id))
                gone.push_back(id);
        }
        for (const auto& id : gone)
            schema::kitchenLinesTable().deleteWhere(connection, "kitchen_line_id = ?", id);
    });
}

// Builds the statement from the table's own column list, so names, placeholders and bound values
// follow one order. Two conditions keep duplicates out: OR IGNORE skips a row that breaks a unique
// constraint, such as a repeated key, and the WHERE clause skips a source event id that is already
// stored.
void KitchenRepository::persistEvent(const KitchenEvent& event) {
    sql::Connection& connection = _database.connection();
    const auto& table = schema::kitchenEventsTable();
    const KitchenEventRow row = eventRow(event);
    std::string placeholders;
    for (std::size_t i = 0; i < table.columns().size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";
    // The guard on the source event id keeps a repeated event out also where the unique index is missing.
    sql::Statement statement = connection.prepare(
        "INSERT OR IGNORE INTO kitchen_events (" + table.selectList() + ") SELECT " + placeholders +
        " WHERE NOT EXISTS (SELECT 1 FROM kitchen_events WHERE source_event_id = ?)");
    // SQL parameters count from 1. With three columns the values take 1 to 3 and the guard's
    // source event id takes 4, so the guard has to be bound after the loop.
    int index = 1;
    for (const auto& column : table.columns())
        statement.bind(index++, column.value(row));
    statement.bind(index, row.sourceEventId);
    statement.execute();
    // The insert is written out here and does not go through the table object, so the write is
    // noted by hand. This also happens when the insert was ignored.
    connection.noteWrite(QStringLiteral("kitchen_events"));
}

std::vector<KitchenOrder> KitchenRepository::loadRecentOrders() {
    sql::Connection& connection = _database.connection();
    // One reading of the clock serves both the query bound and the retention rule, so the two
    // cannot disagree about an order's age.
    const QDateTime now = _clock.nowUtc();
    const QDateTime bound = now.addSecs(-kRecentSeconds);

    std::vector<KitchenOrder> orders;
    for (const auto& row : schema::kitchenOrdersTable().select(
             connection, "WHERE status != 'cancelled' AND created_at > ?", bound))
        orders.push_back(orderFromRow(row));
    if (orders.empty())
        return {};
    // The retention rule sees orders without their lines, since these are read only afterwards and
    // only for the orders that were kept.
    const std::vector<KitchenOrder> kept = KitchenBewaren::houdVast(orders, now);

    const auto& lines = schema::kitchenLinesTable();
    QHash<QString, std::vector<KitchenLine>> linesByOrder;
    // Lines are read for up to 500 orders per query, because SQLite limits the number of
    // parameters in a statement. With 1200 kept orders, three queries run, for 500, 500 and 200
    // ids. The text is built anew per chunk, as the last one usually needs fewer placeholders.
    for (std::size_t start = 0; start < kept.size(); start += kLineChunk) {
        const std::size_t end = std::min(kept.size(), start + static_cast<std::size_t>(kLineChunk));
        std::string placeholders;
        for (std::size_t i = start; i < end; ++i)
            placeholders += i == start ? "?" : ", ?";
        sql::Statement statement =
            connection.prepare("SELECT " + lines.selectList() +
                               " FROM kitchen_lines WHERE kitchen_order_id IN (" + placeholders + ")");
        int index = 1;
        for (std::size_t i = start; i < end; ++i)
            statement.bind(index++, kept[i].kitchenOrderId);
        while (statement.step()) {
            const KitchenLineRow row = lines.readRow(statement);
            linesByOrder[row.kitchenOrderId].push_back(lineFromRow(row));
        }
    }

    std::vector<KitchenOrder> completed;
    completed.reserve(kept.size());
    // Follows the order of the kept list. An order without stored lines gets an empty vector from
    // the hash and is still returned, without courses.
    for (const auto& order : kept)
        completed.push_back(completeOrder(order, linesByOrder.value(order.kitchenOrderId)));
    return completed;
}

// Covers a shorter span than the event log itself. A source event id that comes again after five
// days is not in this set, but persistEvent still refuses it as long as cleanup has not removed
// the stored event.
QSet<QString> KitchenRepository::loadProcessedEventIds() {
    sql::Connection& connection = _database.connection();
    const QDateTime bound = _clock.nowUtc().addSecs(-kRecentSeconds);
    sql::Statement statement =
        connection.prepare("SELECT source_event_id FROM kitchen_events WHERE occurred_at > ?");
    statement.bindAll(bound);
    QSet<QString> ids;
    while (statement.step()) {
        const QString id = statement.readText(0);
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

void KitchenRepository::cleanup() {
    sql::Connection& connection = _database.connection();
    // Both bounds come from one reading of the clock. Loading takes orders with created_at above
    // its bound and this deletes those below, so an order exactly 72 hours old is neither loaded
    // nor deleted at that instant.
    const QDateTime now = _clock.nowUtc();
    const QDateTime orderBound = now.addSecs(-kRecentSeconds);
    const QDateTime eventBound = now.addSecs(-kEventLogSeconds);
    connection.transaction([&] {
        // Age alone decides here: the status plays no part, and neither does a later update or
        // serving time. The ids are collected first, because the lines have to be found by order
        // id before the orders are gone.
        QStringList ids;
        sql::Statement old =
            connection.prepare("SELECT kitchen_order_id FROM kitchen_orders WHERE created_at < ?");
        old.bindAll(orderBound);
        while (old.step())
            ids.push_back(old.readText(0));
        for (const auto& id : ids) {
            schema::kitchenLinesTable().deleteWhere(connection, "kitchen_order_id = ?", id);
            schema::kitchenOrdersTable().deleteWhere(connection, "kitchen_order_id = ?", id);
        }
        schema::kitchenEventsTable().deleteWhere(connection, "occurred_at < ?", eventBound);
    });
}

// Gives the stored name, not the enum value. Cancelled orders count as well, and so do orders
// older than 72 hours that cleanup has not yet removed.
std::optional<QString> KitchenRepository::laatsteBronSysteem() {
    return _database.connection().queryScalar<QString>(
        "SELECT source_system FROM kitchen_orders ORDER BY created_at DESC LIMIT 1");
}

QStringList KitchenRepository::distinctLineCategories() {
    return trimmedTexts(_database.connection(),
                        "SELECT DISTINCT category FROM kitchen_lines WHERE category IS NOT NULL AND "
                        "TRIM(category) != '' ORDER BY category COLLATE NOCASE");
}

// Course numbers of zero or below are left out, and NULL too, since comparing it with 0 is not
// true in SQL.
std::vector<int> KitchenRepository::distinctCourseNumbers() {
    sql::Statement statement = _database.connection().prepare(
        "SELECT DISTINCT course_number FROM kitchen_lines WHERE course_number > 0 ORDER BY course_number");
    std::vector<int> numbers;
    while (statement.step())
        numbers.push_back(statement.read<int>(0));
    return numbers;
}

// The limit applies after sorting, so with more than 300 names the first 300 in alphabetical order
// remain, not the most recent or most used.
QStringList KitchenRepository::distinctProductNames() {
    return trimmedTexts(
        _database.connection(),
        "SELECT DISTINCT product_name FROM kitchen_lines WHERE TRIM(product_name) != '' ORDER BY "
        "product_name COLLATE NOCASE LIMIT 300");
}

} // namespace venquil
