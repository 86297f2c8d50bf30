// The tables overview through the controller: this register's own tables with their edit locks, the
// snapshots of other registers from the hub's store on the main register or from the local copy on an
// extra register, and the main register's table sessions.

#include "app/pos_shell/pos_shell_controller.h"

#include "app/sales/tables/pos_tables_sheet.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "pos_shell_controller_table_bills_fixture.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_tables_overview_test {

using venquil::testing::HubTestServer;

// Seeds tables, orders, snapshots and table sessions, lets the controller build its table list,
// and checks the rows that come out in state(). Which sources are read depends on the readers
// passed to startedWith: a hub store in process for the main register, an HTTP client for a paired
// extra register, or none, which leaves the local database. Seeding has to come before the refresh
// or start that is meant to see it. Rows are looked up by table id, and the names of holding
// registers are checked through the label the tables sheet shows.
class PosTablesOverviewTest : public venquil::pos_shell_controller_table_bills_fixture::TableBillsController {
protected:
    const PosTableView& table(const QString& id) {
        for (const PosTableView& view : state().tables())
            if (view.id == id)
                return view;
        // ADD_FAILURE marks the test as failed but lets it run on; the fatal FAIL and ASSERT forms
        // need a function that returns void. The empty view is static so that the returned
        // reference stays valid after the call.
        ADD_FAILURE() << "no table " << id.toStdString();
        static const PosTableView none;
        return none;
    }

    // The body's location is fixed at loc-1 and its paid amount at 0, so a caller that wants
    // another location has to give it outside the body.
    static Json foreignSnapshot(const QString& orderId, const QString& tableId, const QString& source,
                                qint64 totalCents, qint64 bill) {
        return Json{{"orderId", orderId},       {"tableId", tableId},       {"locationId", "loc-1"},
                    {"sourceDeviceId", source}, {"totalCents", totalCents}, {"paidCents", 0},
                    {"tableBillNumber", bill},  {"customerName", "Visser"}};
    }
};

TEST_F(PosTablesOverviewTest, OnTheMainRegisterOwnTablesGetTheOtherRegistersSnapshotsAndSessions) {
    HubTestServer hub;
    std::vector<HubTableSession> sessions{{QStringLiteral("table-04"), QStringLiteral("occupied"),
                                           QStringLiteral("kassa-2"), std::nullopt, hub.config().start}};
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
        r.hubRemoteTableSessions = [&] { return sessions; };
    });
    const QString own = openTable(QStringLiteral("table-01"));
    addLine(own, QStringLiteral("prod-cola"), 2);
    hub.hub([&](HubStateStore& store) {
        // Register 2 paired under the name the devices panel shows.
        store.openPairingWindow(std::chrono::seconds(60));
        // Asks, is allowed on the main register's screen, and pairs.
        store.registerDeviceWithoutCode(QStringLiteral("Kassa 2"), QStringLiteral("127.0.0.1"),
                                        QStringLiteral("kassa-2"));
        // The answer names the same address and device id as the request before it. The request is
        // then made a second time, and that call is the one that must be granted.
        store.answerPairingApproval(QStringLiteral("127.0.0.1"), QStringLiteral("kassa-2"), true);
        EXPECT_TRUE(store
                        .registerDeviceWithoutCode(QStringLiteral("Kassa 2"), QStringLiteral("127.0.0.1"),
                                                   QStringLiteral("kassa-2"))
                        .granted);
        // Table 1 already holds this register's bill 1, so the foreign bill 2 has to merge into
        // its row; table 2 has a foreign bill only.
        store.upsertTableOrderSnapshot("k2-a", foreignSnapshot("k2-a", "table-01", "kassa-2", 500, 2));
        store.upsertTableOrderSnapshot("k2-b", foreignSnapshot("k2-b", "table-02", "kassa-2", 800, 1));
        // This register's own snapshot never counts twice.
        store.upsertTableOrderSnapshot(own, foreignSnapshot(own, "table-03", "device-main", 999, 1));
    });
    QCoro::waitFor(c.refreshTables());

    const PosTableView& mine = table("table-01");
    EXPECT_EQ(mine.status, "occupied");
    // Foreign orders stay out of orderIds: k2-a adds its 500 cents and bill number 2 to the row,
    // but not its id. A total above 500 shows that the two colas were counted as well.
    EXPECT_EQ(mine.orderIds, QStringList{own});
    EXPECT_GT(mine.totalCents, 500);
    EXPECT_EQ(mine.billNumbers, (QList<qint64>{1, 2}));
    EXPECT_TRUE(mine.isLocked);
    EXPECT_TRUE(mine.isLockedByThisRegister);
    EXPECT_EQ(mine.lockOwnerDeviceId, std::optional<QString>("device-main"));
    EXPECT_EQ(mine.name, "Tafel 1");

    const PosTableView& elsewhere = table("table-02");
    EXPECT_EQ(elsewhere.status, "occupied");
    EXPECT_EQ(elsewhere.totalCents, 800);
    EXPECT_EQ(elsewhere.billNumbers, QList<qint64>{1});
    EXPECT_TRUE(elsewhere.orderIds.isEmpty());
    EXPECT_FALSE(elsewhere.isLocked);
    // A snapshot is no lock: the row names kassa-2 as owner while isLocked stays false. On table 4
    // below it is the other way round: a session without a snapshot does lock the table.
    EXPECT_EQ(elsewhere.lockOwnerDeviceId, std::optional<QString>("kassa-2"));
    EXPECT_EQ(elsewhere.customerName, std::optional<QString>("Visser"));

    // The copy of this register's own order was filed under table 3 with 999 cents, so counting it
    // would show here as an occupied table.
    EXPECT_EQ(table("table-03").status, "free");
    EXPECT_EQ(table("table-03").totalCents, 0);
    EXPECT_TRUE(table("table-04").isLocked);
    EXPECT_FALSE(table("table-04").isLockedByThisRegister);
    EXPECT_EQ(table("table-04").status, "occupied");
    // Held by register 2: called by its name, not by the tail of its id.
    EXPECT_EQ(posTafelInGebruikLabel(table("table-04")), std::optional<QString>("In gebruik op Kassa 2"));
    EXPECT_EQ(table("table-05").status, "free");

    // Another operator signed in here: the table's lock names the manager, so it is no longer this one's.
    actor = QStringLiteral("user-other");
    // The device is still device-main and only the user differs, so a lock counts as this
    // register's own only when both match.
    QCoro::waitFor(c.refreshTables());
    EXPECT_TRUE(table("table-01").isLocked);
    EXPECT_FALSE(table("table-01").isLockedByThisRegister);
}

TEST_F(PosTablesOverviewTest, OnAnExtraRegisterTheLocalCopyOfTheSnapshotsCounts) {
    const QString own = openTable(QStringLiteral("table-01"));
    // The snapshots carry the name Visser, so Jansen on table 1 can only come from the local
    // order.
    changeOrder(own, [](OrderFoundationEntry& o) { o.customerName = QStringLiteral("Jansen"); });
    db.run([&](AppDatabase& d) {
        RemoteOrderSnapshotRepository copies(d);
        copies.upsertSnapshot(
            "loc-1", "k2-a", std::nullopt, foreignSnapshot("k2-a", "table-02", "kassa-2", 650, 3),
            RemoteOrderSnapshotRepository::kTableOrderType, "kassa-2", QStringLiteral("table-02"));
        // The body still says loc-1; only the location passed beside it is loc-2. Table 3 staying
        // free shows that the location stored with the copy decides, not the one inside the body.
        copies.upsertSnapshot(
            "loc-2", "k9-a", std::nullopt, foreignSnapshot("k9-a", "table-03", "kassa-9", 100, 1),
            RemoteOrderSnapshotRepository::kTableOrderType, "kassa-9", QStringLiteral("table-03"));
    });
    // No refreshTables follows, so the start itself has to load the copies stored above.
    startedWith(nullptr);

    EXPECT_EQ(table("table-01").customerName, std::optional<QString>("Jansen"));
    EXPECT_EQ(table("table-01").billNumbers, QList<qint64>{1});
    EXPECT_EQ(table("table-02").status, "occupied");
    EXPECT_EQ(table("table-02").totalCents, 650);
    EXPECT_EQ(table("table-02").billNumbers, QList<qint64>{3});
    EXPECT_EQ(table("table-03").status, "free") << "another location's copy does not count";
}

// An extra register names a register that holds a table as the main register's registry does: the main
// register "Hoofdkassa", another extra register by its name, never by the tail of its id.
TEST_F(PosTablesOverviewTest, OnAnExtraRegisterAHoldingRegisterIsCalledByItsName) {
    HubTestServer hub;
    hub.hub([](HubStateStore& store) {
        store.openPairingWindow(std::chrono::seconds(60));
        // Asks, is allowed on the main register's screen, and pairs.
        store.registerDeviceWithoutCode(QStringLiteral("Kassa 3"), QStringLiteral("127.0.0.1"),
                                        QStringLiteral("kassa-3"));
        store.answerPairingApproval(QStringLiteral("127.0.0.1"), QStringLiteral("kassa-3"), true);
        EXPECT_TRUE(store
                        .registerDeviceWithoutCode(QStringLiteral("Kassa 3"), QStringLiteral("127.0.0.1"),
                                                   QStringLiteral("kassa-3"))
                        .granted);
    });
    const std::shared_ptr<VenquilHubHttpClient> client = pairedClient(hub);
    const QString mainRegister = hub.config().hubDeviceId;
    std::vector<HubTableSession> sessions{{QStringLiteral("table-04"), QStringLiteral("occupied"),
                                           mainRegister, std::nullopt, hub.config().start},
                                          {QStringLiteral("table-05"), QStringLiteral("occupied"),
                                           QStringLiteral("kassa-3"), std::nullopt, hub.config().start}};
    // No hubStateStore reader is set, so the register names cannot be read from a store in process
    // as on the main register.
    PosShellController& c = startedWith([&](PosShellReaders& r) {
        r.hubHttpClient = [&] { return client; };
        r.usesMainRegister = [] { return true; };
        r.hubRemoteTableSessions = [&] { return sessions; };
    });
    QCoro::waitFor(c.refreshTables());
    // The names may arrive after the refresh has finished, so both labels are polled until they
    // are right; on a timeout the message prints what they last said.
    EXPECT_TRUE(waitUntil([&] {
        return posTafelInGebruikLabel(table("table-04")) ==
                   std::optional<QString>("In gebruik op Hoofdkassa") &&
               posTafelInGebruikLabel(table("table-05")) == std::optional<QString>("In gebruik op Kassa 3");
    })) << posTafelInGebruikLabel(table("table-04")).value_or(QString()).toStdString()
        << " / " << posTafelInGebruikLabel(table("table-05")).value_or(QString()).toStdString();

    // Learnt once: a reload names them at once.
    QCoro::waitFor(c.refreshTables());
    // There is no polling this time: the names must be in the rows as soon as the second refresh
    // ends.
    EXPECT_EQ(posTafelInGebruikLabel(table("table-04")), std::optional<QString>("In gebruik op Hoofdkassa"));
    EXPECT_EQ(posTafelInGebruikLabel(table("table-05")), std::optional<QString>("In gebruik op Kassa 3"));
}

} // namespace pos_shell_controller_tables_overview_test
