// The tables overview's views over overview rows, table-order snapshots of other registers and the main
// register's table sessions.

#include "app/pos_shell/tables/tables_overview_views.h"

#include "core/hub/hub_state_records.h"
#include "core/json/qt_json.h"
#include "core/use_cases/sales/tables/tables_overview_query.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace tables_overview_views_test {

// Hand-made rows, snapshots and sessions go into the view functions, and the resulting table views
// are compared field by field; no database or network is involved. Snapshots are first grouped per
// table without this register's own, and such groups are then passed to buildTableViews along with
// the overview rows, local facts and sessions. kThis is the register whose screen is built. The
// tests move from a free table, through tables held by another register or a session, to tables
// occupied here and their edit locks.
const QString kThis = QStringLiteral("kassa-1");
const QString kOther = QStringLiteral("kassa-2");

// With its defaults this is a free table without money or orders. The plan fields get fixed values
// that differ from zero, so a view that failed to copy them would be noticed.
TableOverviewDto row(const QString& id, const QString& status = QStringLiteral("free"), qint64 total = 0,
                     qint64 paid = 0, QStringList orderIds = {}) {
    TableOverviewDto r;
    r.tableId = id;
    r.name = QStringLiteral("Tafel ") + id;
    r.capacity = 4;
    r.status = status;
    r.totalCents = total;
    r.paidCents = paid;
    r.orderIds = std::move(orderIds);
    r.planX = 10;
    r.planY = 20;
    r.planWidth = 80;
    r.planHeight = 60;
    r.planRotation = 90;
    r.planShape = QStringLiteral("round");
    r.sectionId = QStringLiteral("terras");
    // Set for a free row too. 11:00 differs from the session time and from the snapshot times, so
    // a view's openedAt shows which source it came from.
    r.openedAt = QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC);
    return r;
}

// The order id comes from table and bill, so snapshot("t1", kOther, 100, 1) is order "o-t1-1".
// Customer name, times and lines are left out; tests add them where they matter.
Json snapshot(const QString& tableId, const QString& source, qint64 total, qint64 bill, qint64 paid = 0) {
    return Json{{"orderId", "o-" + tableId + "-" + QString::number(bill)},
                {"tableId", tableId},
                {"sourceDeviceId", source},
                {"totalCents", total},
                {"paidCents", paid},
                {"tableBillNumber", bill}};
}

// Occupied unless a test says otherwise. The time of 11:30 is what a view shows when a session is
// its source.
HubTableSession session(const QString& tableId, const QString& device, const QString& status = "occupied") {
    return HubTableSession{tableId, status, device, std::nullopt,
                           QDateTime(QDate(2026, 3, 2), QTime(11, 30), Qt::UTC)};
}

TEST(PosTablesOverviewViewsTest, SnapshotTotalIsItsTotalElseItsIntegerLineTotalsElseZero) {
    // A whole-number total wins over the lines: 1250, not 1. A total of 12.5 is no integer, so the
    // lines are added instead, and there the text "9", the bare 7 and the object without a total
    // are skipped, which leaves 300. A "lines" value that is an object and not an array adds
    // nothing.
    const struct {
        const char* json;
        qint64 expected;
    } cases[] = {
        {R"({"totalCents": 1250, "lines": [{"totalCents": 1}]})", 1250},
        {R"({"lines": [{"totalCents": 300}, {"totalCents": 450}]})", 750},
        {R"({"totalCents": 12.5, "lines": [{"totalCents": 300}, {"totalCents": "9"}, 7, {"name": "x"}]})",
         300},
        {R"({"totalCents": null, "lines": {"totalCents": 5}})", 0},
        {R"({})", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapshotTotalCents(Json::parse(c.json)), c.expected) << c.json;
}

TEST(PosTablesOverviewViewsTest, GroupsOtherRegistersSnapshotsPerTableAndStopsAtAnUnreadableOne) {
    // The order matters: t3 is a valid snapshot but comes after the unreadable one. The entry
    // without a tableId key, by contrast, is passed over and the grouping goes on.
    const std::vector<Json> snapshots{
        snapshot("t1", kOther, 100, 1),
        snapshot("t1", kThis, 999, 2), // this register's own never counts
        Json{{"orderId", "no-table"}, {"sourceDeviceId", kOther}},
        snapshot("t2", kOther, 200, 1),
        snapshot("t1", "kassa-3", 300, 3),
        Json{{"tableId", 7}, {"sourceDeviceId", kOther}}, // unreadable: ends the grouping
        snapshot("t3", kOther, 400, 1),
    };
    const TableSnapshotGroups groups = groupForeignTableSnapshots(snapshots, kThis);
    // t1 and t2 remain. The sizes are asserted so that the indexed reads below stay within the
    // list.
    ASSERT_EQ(groups.size(), 2);
    ASSERT_EQ(groups.value("t1").size(), 2u);
    EXPECT_EQ(groups.value("t1")[0]["totalCents"], 100);
    EXPECT_EQ(groups.value("t1")[1]["totalCents"], 300);
    EXPECT_EQ(groups.value("t2").size(), 1u);
    // What was grouped before the unreadable snapshot is kept, and what follows it is lost.
    EXPECT_FALSE(groups.contains("t3"));
}

TEST(PosTablesOverviewViewsTest, ATableWithoutStateSessionOrSnapshotsIsFree) {
    // The second argument holds the local facts, one entry per row in the same order; here that is
    // a single empty entry.
    const QList<PosTableView> views = buildTableViews({row("t1")}, {{}}, {}, {}, kThis, std::nullopt);
    ASSERT_EQ(views.size(), 1);
    const PosTableView& v = views[0];
    EXPECT_EQ(v.status, "free");
    EXPECT_EQ(v.totalCents, 0);
    EXPECT_EQ(v.paidCents, 0);
    EXPECT_TRUE(v.billNumbers.isEmpty());
    EXPECT_FALSE(v.isLocked);
    EXPECT_EQ(v.lockOwnerDeviceId, std::nullopt);
    EXPECT_EQ(v.name, "Tafel t1");
    EXPECT_EQ(v.capacity, 4);
    EXPECT_EQ(v.planRotation, 90);
    EXPECT_EQ(v.planShape, "round");
    EXPECT_EQ(v.sectionId, std::optional<QString>("terras"));
}

TEST(PosTablesOverviewViewsTest, ATableFreeHereButHeldElsewhereShowsTheOtherRegistersBills) {
    TableSnapshotGroups groups;
    Json first = snapshot("t1", kOther, 1500, 2, 500);
    // A null name is not taken as the customer name, so the view moves on to "Jansen" in the
    // second snapshot and never gets to "de Vries".
    first["customerName"] = nullptr;
    first["orderCreatedAt"] = "2026-03-02T10:15:00.000Z";
    first["updatedAt"] = "2026-03-02T10:40:00.000Z";
    // A text that is no time is ignored without failing the table, so the print time comes from
    // the second snapshot.
    first["billPrintedAt"] = "geen tijd";
    Json second = snapshot("t1", "kassa-3", 0, 1);
    // Without its own total this snapshot counts through its line of 250.
    second.erase("totalCents");
    second["lines"] = Json::array({Json{{"totalCents", 250}}});
    second["customerName"] = "Jansen";
    second["orderCreatedAt"] = "2026-03-02T10:05:00.000Z";
    second["updatedAt"] = "2026-03-02T10:20:00.000Z";
    second["billPrintedAt"] = "2026-03-02T10:30:00.000Z";
    // Same table and bill as the first snapshot, and so the same order id. Its amount is still
    // added, while bill 2 is listed once.
    Json third = snapshot("t1", kOther, 100, 2);
    third["customerName"] = "de Vries";
    groups["t1"] = {first, second, third};

    // value(0) gives a default view when the list is empty, so a missing table shows up as failed
    // checks and not as a read outside the list.
    const PosTableView v = buildTableViews({row("t1")}, {{}}, {}, groups, kThis, std::nullopt).value(0);
    EXPECT_EQ(v.status, "occupied");
    // 1500 + 250 from the line + 100 = 1850.
    EXPECT_EQ(v.totalCents, 1850);
    EXPECT_EQ(v.paidCents, 500);
    EXPECT_EQ(v.billNumbers, (QList<qint64>{1, 2}));
    // Orders of other registers add money and bill numbers but are not listed as orders of this
    // one.
    EXPECT_TRUE(v.orderIds.isEmpty());
    EXPECT_FALSE(v.isLocked) << "the main register reports no session";
    EXPECT_FALSE(v.isLockedByThisRegister);
    EXPECT_EQ(v.lockOwnerDeviceId, std::optional<QString>(kOther));
    EXPECT_EQ(v.customerName, std::optional<QString>("Jansen"));
    // The earliest opening time of the snapshots, 10:05 rather than 10:15. Last activity works the
    // other way round and takes the latest, 10:40.
    EXPECT_EQ(v.openedAt, QDateTime(QDate(2026, 3, 2), QTime(10, 5), Qt::UTC));
    // Two QDateTime values are equal when they are the same moment, whatever their time zone, so
    // the check above would also pass for a UTC value. Local time needs its own check.
    EXPECT_EQ(v.openedAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(v.lastActivityAt, QDateTime(QDate(2026, 3, 2), QTime(10, 40), Qt::UTC));
    EXPECT_EQ(v.billPrintedAt, QDateTime(QDate(2026, 3, 2), QTime(10, 30), Qt::UTC));
    EXPECT_EQ(v.planShape, "round");
}

TEST(PosTablesOverviewViewsTest, AMainRegisterSessionAloneMakesTheTableOccupiedAndLocked) {
    // For t1 the free session comes first and must be skipped; otherwise kassa-2 would appear as
    // the owner of a table that this register holds.
    const std::vector<HubTableSession> sessions{session("t1", kOther, "free"), session("t1", kThis),
                                                session("t2", kOther)};
    const QList<PosTableView> views =
        buildTableViews({row("t1"), row("t2")}, {{}, {}}, sessions, {}, kThis, std::nullopt);
    ASSERT_EQ(views.size(), 2);
    const QDateTime sessionTime(QDate(2026, 3, 2), QTime(11, 30), Qt::UTC);
    for (const PosTableView& v : views) {
        EXPECT_EQ(v.status, "occupied");
        EXPECT_TRUE(v.isLocked);
        // The row has 11:00 as its opening time, but for a table that is free here and occupied by
        // a session the session's time is shown.
        EXPECT_EQ(v.openedAt, sessionTime);
        EXPECT_EQ(v.lastActivityAt, sessionTime);
        EXPECT_TRUE(v.billNumbers.isEmpty());
    }
    EXPECT_TRUE(views[0].isLockedByThisRegister) << "the first occupied session counts";
    EXPECT_EQ(views[0].lockOwnerDeviceId, std::optional<QString>(kThis));
    EXPECT_FALSE(views[1].isLockedByThisRegister);
    EXPECT_EQ(views[1].lockOwnerDeviceId, std::optional<QString>(kOther));
}

TEST(PosTablesOverviewViewsTest, ATableOccupiedHereAddsTheOtherRegistersBillsToItsOwn) {
    TableSnapshotGroups groups;
    groups["t1"] = {snapshot("t1", kOther, 700, 3, 200), snapshot("t1", kOther, 300, 2)};
    TableLocalFacts facts;
    // Unsorted and with a duplicate. Together with bills 3 and 2 from the snapshots this has to
    // become 1, 2, 3.
    facts.billNumbers = {2, 1, 1};
    facts.customerName = QStringLiteral("Bakker");
    const std::vector<HubTableSession> sessions{session("t1", kOther)};
    const PosTableView v = buildTableViews({row("t1", "occupied", 1000, 100, {"a", "b", "c"})}, {facts},
                                           sessions, groups, kThis, std::nullopt)
                               .value(0);
    EXPECT_EQ(v.status, "occupied");
    // 1000 of its own + 700 + 300 from the other register; the paid amount is 100 + 200 in the
    // same way.
    EXPECT_EQ(v.totalCents, 2000);
    EXPECT_EQ(v.paidCents, 300);
    EXPECT_EQ(v.billNumbers, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(v.orderIds, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(v.customerName, std::optional<QString>("Bakker"));
    EXPECT_FALSE(v.isLocked) << "only a local edit lock locks a table held here";
    // A table occupied here keeps the row's opening time, although a session with a later time
    // exists.
    EXPECT_EQ(v.openedAt, row("t1").openedAt);
}

TEST(PosTablesOverviewViewsTest, ALocalEditLockIsThisRegistersForItsDeviceWithoutUserOrWithTheSignedInUser) {
    // Device and user belong to the lock, actor is the user signed in here. A lock without a user
    // needs just the same device; a lock with a user also needs that user to be signed in, so "u2"
    // against nobody is not ours.
    const struct {
        QString device;
        std::optional<QString> user;
        std::optional<QString> actor;
        bool byThisRegister;
    } cases[] = {
        {kThis, std::nullopt, QStringLiteral("u1"), true},
        {kThis, std::nullopt, std::nullopt, true},
        {kThis, QStringLiteral("u1"), QStringLiteral("u1"), true},
        {kThis, QStringLiteral("u2"), QStringLiteral("u1"), false},
        {kThis, QStringLiteral("u2"), std::nullopt, false},
        {kOther, std::nullopt, QStringLiteral("u1"), false},
    };
    for (const auto& c : cases) {
        TableLocalFacts facts;
        facts.billNumbers = {1};
        facts.editLock = TableLocalFacts::EditLock{c.device, c.user};
        const PosTableView v =
            buildTableViews({row("t1", "occupied", 500, 0, {"a"})}, {facts}, {}, {}, kThis, c.actor).value(0);
        EXPECT_TRUE(v.isLocked);
        EXPECT_EQ(v.isLockedByThisRegister, c.byThisRegister)
            << c.device.toStdString() << " " << c.user.value_or("-").toStdString();
        // The owner is the device of the lock even when another user holds it, so a view can name
        // this register as owner and still say the lock is not its own.
        EXPECT_EQ(v.lockOwnerDeviceId, std::optional<QString>(c.device));
    }
}

} // namespace tables_overview_views_test
