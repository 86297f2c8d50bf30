/*
 * Merges overview rows, local facts, hub sessions and the snapshots of other registers into one
 * view per table. Snapshots are first grouped by table; the list builder then finds the session
 * and group of each row and chooses between the local and the remote view. The local view starts
 * from the row's own figures and adds the snapshots, whereas the remote view takes its amounts,
 * times and bills from the snapshots and uses the session for the lock and for missing times. The
 * small JSON readers tolerate absent or wrongly typed fields, so one odd field does not stop a
 * view from being built. All functions work on their arguments alone.
 */
#include "app/pos_shell/tables/tables_overview_views.h"

#include "core/hub/hub_state_records.h"
#include "core/json/qt_json.h"
#include "core/use_cases/sales/tables/tables_overview_query.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace venquil {

namespace tables_overview_views_detail {

// The value when it is a JSON integer that fits in 64 signed bits.
std::optional<qint64> overviewInteger(const Json& value) {
    // This test also holds for unsigned numbers, which is how the JSON library stores parsed
    // non-negative integers. The check that follows is therefore needed: a value above the signed
    // maximum would otherwise turn into a wrong number in the conversion.
    if (!value.is_number_integer())
        return std::nullopt;
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return value.get<qint64>();
}

// An absent key and an unusable value both give none, so callers choose the fallback themselves.
std::optional<qint64> overviewIntegerField(const Json& snapshot, const char* key) {
    const auto it = snapshot.find(key);
    return it == snapshot.end() ? std::nullopt : overviewInteger(*it);
}

// A bill number as the bill chooser reads it: an integer, a whole-valued number or a text of digits; 1 for
// anything else.
qint64 overviewBillNumber(const Json& snapshot) {
    const auto it = snapshot.find("tableBillNumber");
    if (it == snapshot.end())
        return 1;
    if (const std::optional<qint64> whole = overviewInteger(*it))
        return *whole;
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // The bound keeps llround within the range of qint64; NaN, infinity and larger values
        // count as bill 1.
        if (std::isfinite(value) && std::abs(value) <= 9.0e15)
            return qint64(std::llround(value));
        return 1;
    }
    if (it->is_string()) {
        bool ok = false;
        // Surrounding spaces are accepted, so " 3 " reads as 3, while "3a" or an empty text fails
        // the conversion and gives 1.
        const qint64 value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? value : 1;
    }
    return 1;
}

std::optional<QString> overviewText(const Json& snapshot, const char* key) {
    const auto it = snapshot.find(key);
    if (it == snapshot.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A non-empty ISO 8601 text as local time; none for anything else.
std::optional<QDateTime> overviewTime(const Json& snapshot, const char* key) {
    const std::optional<QString> text = overviewText(snapshot, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    // The format with milliseconds is tried first and the plain one second. Converting the result
    // to local time puts texts with different offsets on the same footing for display.
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(*text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

// Sorting has to come first because std::unique removes only neighbouring duplicates: 3, 1, 3
// becomes 1, 3, 3 and then 1, 3. The list is taken by value, so the caller's list keeps its order.
QList<qint64> distinctSorted(QList<qint64> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

// The fields every view takes from the row.
PosTableView viewFromRow(const TableOverviewDto& row) {
    PosTableView view;
    view.id = row.tableId;
    view.name = row.name;
    view.capacity = row.capacity;
    view.planX = row.planX.value_or(0);
    view.planY = row.planY.value_or(0);
    view.planWidth = row.planWidth.value_or(0);
    view.planHeight = row.planHeight.value_or(0);
    view.planRotation = row.planRotation;
    view.planShape = row.planShape;
    view.sectionId = row.sectionId;
    return view;
}

} // namespace tables_overview_views_detail

qint64 snapshotTotalCents(const Json& snapshot) {
    using namespace tables_overview_views_detail;
    if (!snapshot.is_object())
        return 0;
    // A total that is present but no integer, such as 12.5 or a text, is treated like a missing
    // one and leads to the sum of the lines.
    if (const std::optional<qint64> total = overviewIntegerField(snapshot, "totalCents"))
        return *total;
    const auto lines = snapshot.find("lines");
    if (lines == snapshot.end() || !lines->is_array())
        return 0;
    qint64 sum = 0;
    // Entries without a usable amount count as 0: lines of 500, "x" and 250 add up to 750.
    for (const Json& line : *lines)
        if (line.is_object())
            sum += overviewIntegerField(line, "totalCents").value_or(0);
    return sum;
}

TableSnapshotGroups groupForeignTableSnapshots(const std::vector<Json>& snapshots,
                                               const QString& ownDeviceId) {
    TableSnapshotGroups groups;
    for (const Json& snapshot : snapshots) {
        if (!snapshot.is_object())
            return groups;
        const auto table = snapshot.find("tableId");
        const auto source = snapshot.find("sourceDeviceId");
        const bool tableReadable = table == snapshot.end() || table->is_null() || table->is_string();
        const bool sourceReadable = source == snapshot.end() || source->is_null() || source->is_string();
        // Stopping here differs from the `continue` cases below: an unreadable snapshot also hides
        // the readable ones after it, while one without a table or from this device is merely
        // passed over.
        if (!tableReadable || !sourceReadable)
            return groups;
        if (table == snapshot.end() || table->is_null())
            continue;
        if (source != snapshot.end() && source->is_string() &&
            QString::fromStdString(source->get<std::string>()) == ownDeviceId)
            continue;
        // By now "tableId" is certain to be a text, since missing, null and other types were dealt
        // with above; without those checks get would throw.
        groups[QString::fromStdString(table->get<std::string>())].push_back(snapshot);
    }
    return groups;
}

// The pointer refers to an element of `sessions`, so it is valid only as long as that vector lives
// and is not changed.
const HubTableSession* occupiedTableSession(const std::vector<HubTableSession>& sessions,
                                            const QString& tableId) {
    for (const HubTableSession& session : sessions)
        if (session.tableId == tableId && session.status == QLatin1String("occupied"))
            return &session;
    return nullptr;
}

PosTableView localTableView(const TableOverviewDto& row, const TableLocalFacts& facts,
                            const std::vector<Json>& snapshots, const QString& deviceId,
                            const std::optional<QString>& actorUserId) {
    using namespace tables_overview_views_detail;
    PosTableView view = viewFromRow(row);
    view.status = row.status.isEmpty() ? QStringLiteral("free") : row.status;
    view.orderIds = row.orderIds;
    view.openedAt = row.openedAt;
    view.lastActivityAt = row.lastActivityAt;
    view.billPrintedAt = row.billPrintedAt;
    if (facts.editLock) {
        // Any edit lock marks the table as locked, including this register's own. It counts as own
        // when the device matches and the lock either names no user or names the acting one; a
        // lock with a user is not own when `actorUserId` is none.
        view.isLocked = true;
        view.lockOwnerDeviceId = facts.editLock->deviceId;
        view.isLockedByThisRegister =
            facts.editLock->deviceId == deviceId &&
            (!facts.editLock->userId || (actorUserId && *facts.editLock->userId == *actorUserId));
    }
    // The name is tied to the row's orders: without order ids it stays unset, even if the facts
    // contain one.
    if (!row.orderIds.isEmpty())
        view.customerName = facts.customerName;

    qint64 snapshotTotal = 0;
    qint64 snapshotPaid = 0;
    // Starts from the local bills, so the numbers of both sides end up in one list; bill 1 here
    // and bills 1 and 2 elsewhere give 1, 2.
    QList<qint64> bills = facts.billNumbers;
    for (const Json& snapshot : snapshots) {
        snapshotTotal += snapshotTotalCents(snapshot);
        snapshotPaid += overviewIntegerField(snapshot, "paidCents").value_or(0);
        bills.append(overviewBillNumber(snapshot));
    }
    // Local and foreign amounts are added together: 2000 cents here and a snapshot of 1500 show as
    // 3500. Snapshots of this register must therefore be filtered out beforehand, or its orders
    // would count twice.
    view.totalCents = row.totalCents + snapshotTotal;
    view.paidCents = row.paidCents + snapshotPaid;
    view.billNumbers = distinctSorted(bills);
    return view;
}

PosTableView remoteTableView(const TableOverviewDto& row, const std::vector<Json>& snapshots,
                             const HubTableSession* session, const QString& deviceId) {
    using namespace tables_overview_views_detail;
    PosTableView view = viewFromRow(row);
    // The row's own status is ignored, because a session or snapshot elsewhere is what leads to
    // this view.
    view.status = QStringLiteral("occupied");
    QList<qint64> bills;
    std::optional<QDateTime> earliestCreated;
    std::optional<QDateTime> latestPrinted;
    std::optional<QDateTime> latestUpdated;
    for (const Json& snapshot : snapshots) {
        view.totalCents += snapshotTotalCents(snapshot);
        view.paidCents += overviewIntegerField(snapshot, "paidCents").value_or(0);
        bills.append(overviewBillNumber(snapshot));
        // The first non-empty name in list order wins; later snapshots cannot replace it.
        if (!view.customerName) {
            const std::optional<QString> name = overviewText(snapshot, "customerName");
            if (name && !name->isEmpty())
                view.customerName = name;
        }
        // Over several bills the earliest creation is kept, but the latest print and the latest
        // update. Orders created at 18:00 and 18:30 thus give an opening time of 18:00. A time
        // that cannot be read is left out of the comparison.
        if (const auto created = overviewTime(snapshot, "orderCreatedAt"))
            if (!earliestCreated || *created < *earliestCreated)
                earliestCreated = created;
        if (const auto printed = overviewTime(snapshot, "billPrintedAt"))
            if (!latestPrinted || *latestPrinted < *printed)
                latestPrinted = printed;
        if (const auto updated = overviewTime(snapshot, "updatedAt"))
            if (!latestUpdated || *latestUpdated < *updated)
                latestUpdated = updated;
    }
    view.billNumbers = distinctSorted(bills);
    view.billPrintedAt = latestPrinted;

    // The session's time is only a stand-by: it fills the opening or last activity time when no
    // snapshot supplied one, each independently of the other.
    std::optional<QDateTime> sessionTime;
    if (session && session->updatedAt.isValid())
        sessionTime = session->updatedAt.toLocalTime();
    view.openedAt = earliestCreated ? earliestCreated : sessionTime;
    view.lastActivityAt = latestUpdated ? latestUpdated : sessionTime;

    // The lock flag depends on the session alone. With snapshots but no session the table is not
    // marked as locked, yet the lock owner is still filled in from the first snapshot's source
    // device.
    view.isLocked = session != nullptr;
    view.isLockedByThisRegister = session && session->assignedDeviceId == deviceId;
    if (session && !session->assignedDeviceId.isEmpty())
        view.lockOwnerDeviceId = session->assignedDeviceId;
    else if (!snapshots.empty())
        view.lockOwnerDeviceId = overviewText(snapshots.front(), "sourceDeviceId");
    return view;
}

QList<PosTableView> buildTableViews(const std::vector<TableOverviewDto>& rows,
                                    const std::vector<TableLocalFacts>& facts,
                                    const std::vector<HubTableSession>& sessions,
                                    const TableSnapshotGroups& groups, const QString& deviceId,
                                    const std::optional<QString>& actorUserId) {
    // These empty objects give the references below something lasting to bind to, so rows without
    // snapshots or facts need no special case and existing groups are not copied.
    static const std::vector<Json> noSnapshots;
    static const TableLocalFacts noFacts;
    QList<PosTableView> views;
    views.reserve(qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TableOverviewDto& row = rows[i];
        const HubTableSession* session = occupiedTableSession(sessions, row.tableId);
        const auto group = groups.constFind(row.tableId);
        const std::vector<Json>& snapshots = group == groups.constEnd() ? noSnapshots : group.value();
        // A table occupied here stays local even when a session or foreign snapshots exist; the
        // snapshots are then added to it and the session is not used. A row with status "free" and
        // one foreign snapshot becomes remote.
        const bool local = (!session && snapshots.empty()) || row.status == QLatin1String("occupied");
        // Facts are matched by position, not by table id, so `facts` must be in the same order as
        // `rows`.
        views.append(local ? localTableView(row, i < facts.size() ? facts[i] : noFacts, snapshots, deviceId,
                                            actorUserId)
                           : remoteTableView(row, snapshots, session, deviceId));
    }
    return views;
}

} // namespace venquil
