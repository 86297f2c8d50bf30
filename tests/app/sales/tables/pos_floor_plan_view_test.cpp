// The floor plan of the tables sheet on the demonstration register: the canvas at the sheet's scale, the
// tables in their colours, a tap that opens a free table, and in transfer mode the current table dimmed
// and deaf to taps while a tap on another one moves the bill there.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/tables/pos_tables_sheet_model.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QColor>
#include <QQuickItem>

namespace pos_floor_plan_view_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

const QByteArray kTablesSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                 "    required property PosShellPageState thePage\n"
                                 "    PosTablesLayer { page: thePage; anchors.fill: parent }\n}\n";

QVariantMap planTable(const PosTablesSheetModel& sheet, const QString& id) {
    for (const QVariant& entry : sheet.floorPlanTables())
        if (entry.toMap().value(QStringLiteral("id")).toString() == id)
            return entry.toMap();
    return {};
}

TEST(PosFloorPlanViewScreen, TapsOpenAndMoveTablesAndTheCurrentOneIsDimmedWhileMoving) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellController& shell = reg.controller();
    const auto quiet = [&] {
        return reg.waitUntil([&] { return !shell.state().isBusy() && !shell.state().isLoading(); });
    };
    PosShellPageState page(*reg.session, false);
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(kTablesSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();

    page._guardedOpenTables();
    ASSERT_TRUE(reg.waitUntil([&] { return page.tablesSheet() != nullptr; }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("tables-view-mode-toggle")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("tables-view-mode-toggle")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("floor-plan-table-table-02")); }));
    screen.settle();

    // The canvas and the tables at the sheet's figures; free tables in light green with dark green text.
    PosTablesSheetModel* sheet = page.tablesSheet();
    ASSERT_NE(sheet, nullptr);
    QQuickItem* canvas = screen.find(QStringLiteral("tables-floor-plan"));
    ASSERT_NE(canvas, nullptr);
    EXPECT_DOUBLE_EQ(canvas->property("contentWidth").toDouble(), sheet->floorPlanWidth());
    EXPECT_DOUBLE_EQ(canvas->property("contentHeight").toDouble(), sheet->floorPlanHeight());
    EXPECT_GE(sheet->floorPlanScale(), 0.45);
    EXPECT_LE(sheet->floorPlanScale(), 1.0);
    const QVariantMap second = planTable(*sheet, QStringLiteral("table-02"));
    QQuickItem* table = screen.find(QStringLiteral("floor-plan-table-table-02"));
    ASSERT_NE(table, nullptr);
    EXPECT_DOUBLE_EQ(table->width(), second.value(QStringLiteral("breedte")).toDouble());
    EXPECT_DOUBLE_EQ(table->x(), second.value(QStringLiteral("x")).toDouble());
    EXPECT_EQ(table->property("color").value<QColor>(), QColor::fromRgba(0xFFF1F8E9));
    screen.saveScreenshot(QStringLiteral("floor-plan-free"));

    // A tap on a free table opens it.
    ASSERT_TRUE(screen.click(QStringLiteral("floor-plan-table-table-02")));
    ASSERT_TRUE(reg.waitUntil([&] { return page.tablesSheet() == nullptr; }));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(shell.state().activeTableId(), QStringLiteral("table-02"));
    QCoro::waitFor(shell.addProduct(shell.state().products().first()));
    ASSERT_TRUE(quiet());

    // Moving: the current table is dimmed and takes no tap; another free table takes the bill.
    page._openTables(true);
    ASSERT_TRUE(reg.waitUntil([&] { return page.tablesSheet() != nullptr; }));
    sheet = page.tablesSheet();
    ASSERT_TRUE(sheet->transferMode());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("floor-plan-table-table-02")); }));
    screen.settle();
    const QVariantMap blocked = planTable(*sheet, QStringLiteral("table-02"));
    EXPECT_TRUE(blocked.value(QStringLiteral("uitgeschakeld")).toBool());
    EXPECT_EQ(screen.find(QStringLiteral("floor-plan-table-table-02"))->property("color").value<QColor>(),
              QColor(blocked.value(QStringLiteral("background")).toString()));
    EXPECT_EQ(QColor(blocked.value(QStringLiteral("background")).toString()).alpha(), 128);
    screen.saveScreenshot(QStringLiteral("floor-plan-transfer"));
    screen.click(QStringLiteral("floor-plan-table-table-02"));
    ASSERT_TRUE(quiet());
    EXPECT_NE(page.tablesSheet(), nullptr);
    EXPECT_EQ(shell.state().activeTableId(), QStringLiteral("table-02"));

    ASSERT_TRUE(screen.click(QStringLiteral("floor-plan-table-table-03")));
    ASSERT_TRUE(reg.waitUntil([&] { return page.tablesSheet() == nullptr; }));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(shell.state().activeTableId(), QStringLiteral("table-03"));
}

} // namespace pos_floor_plan_view_test
