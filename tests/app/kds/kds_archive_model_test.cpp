// The archive sheet: which finished tickets it lists and how (newest first by archive time, at most 15,
// table, order number, source reference, subtitle and buttons by mode), and its buttons acting once on a
// real kitchen engine through the local screen controller, each closing the sheet.

#include "app/kds/kds_archive_model.h"
#include "app/kds/kds_page_rules.h"
#include "core/kitchen/local_kds_screen_controller.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "kds_test_orders.h"
#include "support/qstring_print.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_archive_model_test {

using namespace venquil::kds_test_orders;

const KdsStrings dutch;

KdsSettingsView modeView(const QString& bumpMode) {
    KdsSettingsView view;
    view.bumpMode = bumpMode;
    view.posSystem = QStringLiteral("venquil");
    return view;
}

TEST(KdsArchiveModel, TheArchiveTimeIsServedThenLatestReadyThenUpdate) {
    KitchenOrder order = kdsOrder(QStringLiteral("a"), 600);
    EXPECT_EQ(kdsArchiveTime(order), order.updatedAt);
    order.lines.push_back(kdsCancelledLine(QStringLiteral("a"), QStringLiteral("a-x1")));
    order.lines[0].readyAt = kdsNow().addSecs(-300);
    // A cancelled line's ready time counts too.
    order.lines[1].readyAt = kdsNow().addSecs(-200);
    EXPECT_EQ(kdsArchiveTime(order), kdsNow().addSecs(-200));
    order.servedAt = kdsNow().addSecs(-100);
    EXPECT_EQ(kdsArchiveTime(order), kdsNow().addSecs(-100));
}

TEST(KdsArchiveModel, OnlyTheFifteenLatestFinishedOrdersAreListed) {
    std::vector<KitchenOrder> orders;
    for (int i = 0; i < 20; ++i)
        orders.push_back(
            kdsReady(kdsOrder(QStringLiteral("r%1").arg(i), 3600), kdsNow().addSecs(-60 * (20 - i))));
    // Open orders are never listed.
    orders.push_back(kdsOrder(QStringLiteral("open"), 30));
    const auto rows = kdsArchiveRows(orders, std::nullopt, dutch);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows.front().orderId, "r19");
    EXPECT_EQ(rows.back().orderId, "r5");
}

TEST(KdsArchiveModel, RowsShowTableOrderNumberOrSourceAndTheirTimes) {
    const KitchenOrder table =
        kdsReady(kdsTableOrder(QStringLiteral("t"), QStringLiteral("12"), QStringLiteral("7")),
                 QDateTime(QDate(2026, 3, 10), QTime(11, 42), Qt::LocalTime));
    KitchenOrder counter = kdsServed(kdsCounterOrder(QStringLiteral("c"), QStringLiteral("31")),
                                     QDateTime(QDate(2026, 3, 10), QTime(11, 50), Qt::LocalTime),
                                     QDateTime(QDate(2026, 3, 10), QTime(11, 51), Qt::LocalTime));
    // Served without a served time: the last update's time.
    const KitchenOrder plain =
        kdsServed(kdsOrder(QStringLiteral("p"), 900, QStringLiteral("BAR-3")), std::nullopt,
                  QDateTime(QDate(2026, 3, 10), QTime(11, 30), Qt::LocalTime));
    const auto rows = kdsArchiveRows({table, counter, plain}, modeView(QStringLiteral("ready")), dutch);
    ASSERT_EQ(rows.size(), 3u);

    const KdsArchiveRow& c = rows[0];
    EXPECT_EQ(c.orderId, "c");
    EXPECT_TRUE(c.served);
    EXPECT_EQ(c.tableRef, std::nullopt);
    EXPECT_EQ(c.orderNumber, QStringLiteral("31"));
    EXPECT_EQ(c.sourceRef, std::nullopt);
    EXPECT_EQ(c.customerRef, QStringLiteral("Jansen"));
    EXPECT_EQ(c.subtitle, "Uitgegeven 11:50");
    EXPECT_FALSE(c.showServe);
    EXPECT_EQ(c.backLabel, "Terughalen");
    EXPECT_EQ(c.back, KdsArchiveBack::recall);

    const KdsArchiveRow& t = rows[1];
    EXPECT_EQ(t.tableRef, QStringLiteral("12"));
    EXPECT_EQ(t.orderNumber, QStringLiteral("7"));
    EXPECT_EQ(t.sourceRef, std::nullopt);
    EXPECT_EQ(t.subtitle, "Klaar voor uitgifte sinds 11:42");
    EXPECT_TRUE(t.showServe);
    EXPECT_EQ(t.backLabel, "Terug in bereiding");
    EXPECT_EQ(t.back, KdsArchiveBack::unbump);

    const KdsArchiveRow& p = rows[2];
    EXPECT_EQ(p.sourceRef, QStringLiteral("BAR-3"));
    EXPECT_EQ(p.subtitle, "Uitgegeven 11:30");

    // A table order whose source reference does not begin with the table keeps no number.
    KitchenOrder other = table;
    other.sourceRef = QStringLiteral("X-7");
    EXPECT_EQ(kdsArchiveOrderNumber(other), std::nullopt);
}

TEST(KdsArchiveModel, TheModeDecidesWhatCountsAsFinishedAndTheWayBack) {
    const QDateTime at = kdsNow().addSecs(-120);
    KitchenOrder readyWithCancelled = kdsOrder(QStringLiteral("rc"), 600);
    readyWithCancelled.lines.push_back(kdsCancelledLine(QStringLiteral("rc"), QStringLiteral("rc-x1")));
    readyWithCancelled = kdsReady(readyWithCancelled, at);
    const KitchenOrder staged = kdsStaged(kdsOrder(QStringLiteral("st"), 600), at);
    KitchenOrder cancelledStaged = kdsStaged(kdsOrder(QStringLiteral("cx"), 600), at);
    cancelledStaged.status = KitchenOrderStatus::cancelled;

    // Prep mode: a ready order is listed even with a cancelled line (the staged one's status is ready too),
    // the cancelled one never.
    const auto prep = kdsArchiveRows({readyWithCancelled, staged, cancelledStaged}, modeView("ready"), dutch);
    ASSERT_EQ(prep.size(), 2u);
    EXPECT_EQ(prep[0].orderId, "rc");
    EXPECT_EQ(prep[1].orderId, "st");

    // Expedite: the fully staged order, never the cancelled one; its way back is "Terughalen".
    const auto expedite =
        kdsArchiveRows({readyWithCancelled, staged, cancelledStaged}, modeView("expedite"), dutch);
    ASSERT_EQ(expedite.size(), 1u);
    EXPECT_EQ(expedite[0].orderId, "st");
    EXPECT_EQ(expedite[0].backLabel, "Terughalen");
    EXPECT_EQ(expedite[0].back, KdsArchiveBack::unstage);

    // In English.
    const auto english =
        kdsArchiveRows({readyWithCancelled}, modeView("ready"), KdsStrings(QStringLiteral("en")));
    ASSERT_EQ(english.size(), 1u);
    EXPECT_TRUE(english[0].subtitle.startsWith("Ready to serve since "));
}

// A real engine with the local controller, its clock at kdsNow().
struct EngineRig {
    FixedClock clock{kdsNow()};
    SequenceIdSource ids{QStringLiteral("evt")};
    KitchenEngine engine{[](const QString&) {}, clock, ids};
    LocalKdsScreenController controller{engine};
    KdsArchiveModel archive{[this]() -> KdsScreenController* { return available ? &controller : nullptr; }};
    bool available = true;

    KitchenOrder order(const QString& id) const { return *engine.order(id); }
};

TEST(KdsArchiveModel, EachButtonActsOnceThroughTheControllerAndClosesTheSheet) {
    EngineRig rig;
    kdsFeed(rig.engine, {kdsTableOrder(QStringLiteral("a"), QStringLiteral("4"), QStringLiteral("1"), 300),
                         kdsOrder(QStringLiteral("b"), 200), kdsOrder(QStringLiteral("c"), 100)});
    rig.engine.readyAllLines(QStringLiteral("a"));
    rig.engine.readyAllLines(QStringLiteral("b"));
    rig.engine.readyAllLines(QStringLiteral("c"));
    rig.engine.serveOrder(QStringLiteral("c"));
    QSignalSpy changed(&rig.archive, &KdsArchiveModel::changed);

    // Serve: the ready order is served.
    ASSERT_TRUE(rig.archive.show(modeView("ready"), dutch));
    EXPECT_TRUE(rig.archive.isOpen());
    EXPECT_EQ(rig.archive.rowValues().size(), 3u);
    EXPECT_EQ(rig.archive.rows().size(), 3);
    rig.archive.serve(QStringLiteral("a"));
    EXPECT_FALSE(rig.archive.isOpen());
    EXPECT_EQ(rig.order("a").status, KitchenOrderStatus::served);
    EXPECT_EQ(changed.count(), 2);

    // Back to preparation: the ready lines step back.
    ASSERT_TRUE(rig.archive.show(modeView("ready"), dutch));
    rig.archive.back(QStringLiteral("b"));
    EXPECT_FALSE(rig.archive.isOpen());
    EXPECT_EQ(rig.order("b").lines[0].status, KitchenLineStatus::inProgress);

    // Recall: the served order is ready again, without its served time, and listed as finished again.
    ASSERT_TRUE(rig.archive.show(modeView("ready"), dutch));
    rig.archive.back(QStringLiteral("c"));
    EXPECT_EQ(rig.order("c").lines[0].status, KitchenLineStatus::ready);
    EXPECT_EQ(rig.order("c").servedAt, std::nullopt);
    ASSERT_TRUE(rig.archive.show(modeView("ready"), dutch));
    bool listed = false;
    for (const KdsArchiveRow& row : rig.archive.rowValues())
        listed = listed || (row.orderId == "c" && !row.served);
    EXPECT_TRUE(listed);

    // Closing by tapping outside changes nothing.
    const auto before = rig.engine.allOrders();
    rig.archive.close();
    EXPECT_FALSE(rig.archive.isOpen());
    EXPECT_EQ(rig.engine.allOrders(), before);
}

TEST(KdsArchiveModel, WithoutAControllerTheSheetStaysClosedAndNothingChanges) {
    EngineRig rig;
    kdsFeed(rig.engine, {kdsOrder(QStringLiteral("a"), 300)});
    rig.engine.readyAllLines(QStringLiteral("a"));
    rig.available = false;
    EXPECT_FALSE(rig.archive.show(std::nullopt, dutch));
    EXPECT_FALSE(rig.archive.isOpen());

    // A button that finds the controller gone acts on nothing.
    rig.available = true;
    ASSERT_TRUE(rig.archive.show(std::nullopt, dutch));
    rig.available = false;
    rig.archive.serve(QStringLiteral("a"));
    EXPECT_FALSE(rig.archive.isOpen());
    EXPECT_EQ(rig.order("a").status, KitchenOrderStatus::ready);
}

TEST(KdsArchiveModel, TheButtonsGoUnderTheTextWhenTheyDoNotFitBesideIt) {
    // 1280 wide: beside the text, margins of 24.
    EXPECT_EQ(kdsArchiefRijIndeling(1280, 260, 330), (KdsArchiefRijIndeling{24, false, 260}));
    // 699: text 260 and buttons 330 need 606 of the 603 between the margins and the icon: under it.
    EXPECT_EQ(kdsArchiefRijIndeling(699, 260, 330), (KdsArchiefRijIndeling{24, true, 603}));
    // 201: margins of 12, the text takes what is left after the icon.
    EXPECT_EQ(kdsArchiefRijIndeling(201, 220, 330), (KdsArchiefRijIndeling{12, true, 129}));
    EXPECT_EQ(kdsArchiefRijIndeling(0, 220, 330).tekstBreedte, 0);
    KdsArchiveModel model([] { return nullptr; });
    const QVariantMap map = model.rijIndeling(201, 220, 330);
    EXPECT_EQ(map.value(QStringLiteral("marge")).toDouble(), 12);
    EXPECT_TRUE(map.value(QStringLiteral("knoppenOnder")).toBool());
    EXPECT_EQ(map.value(QStringLiteral("tekstBreedte")).toDouble(), 129);
}

} // namespace kds_archive_model_test
