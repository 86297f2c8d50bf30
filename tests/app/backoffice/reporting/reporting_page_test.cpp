// The reporting page: its rules (money, quantities, the period line, tile widths, which sections show) and
// the real QML offscreen, opened from the sales page and driven by objectName.

#include "app/backoffice/reporting/reporting_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/sales/sales_page_fixture.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace reporting_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Keeps the order of the list, so a comparison with an expected list checks the order of the
// sections as well as their presence. An entry without a "key" stays in as an empty string instead
// of dropping out.
QStringList sectionKeys(const QVariantList& sections) {
    QStringList keys;
    for (const QVariant& section : sections)
        keys.push_back(section.toMap().value(QStringLiteral("key")).toString());
    return keys;
}

// A section that is absent and one without rows both give an empty list, so this can't tell the
// two apart; sectionKeys can.
QStringList rowIds(const QVariantList& sections, const QString& key) {
    QStringList ids;
    for (const QVariant& section : sections)
        if (section.toMap().value(QStringLiteral("key")).toString() == key)
            for (const QVariant& row : section.toMap().value(QStringLiteral("rows")).toList())
                ids.push_back(row.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

TEST(ReportingPageRulesTest, MoneyQuantitiesAndTiles) {
    // Amounts go in as whole cents and come out with a decimal comma. The -50 case guards the
    // sign: -50 / 100 is 0 in integer division, so a minus taken from the euro part alone would be
    // lost.
    EXPECT_EQ(reportingFormatEur(1234), QStringLiteral("12,34 €"));
    EXPECT_EQ(reportingFormatEur(-50), QStringLiteral("-0,50 €"));
    // A whole quantity drops its decimals. A fraction keeps a decimal point, unlike the comma in
    // money.
    EXPECT_EQ(reportingFormatQty(2.0), QStringLiteral("2"));
    EXPECT_EQ(reportingFormatQty(0.25), QStringLiteral("0.25"));
    // The two widths fall on either side of a layout switch. At 592 a tile is 112 wide, so five
    // take 560 and leave 32 over; at 559 one tile takes the full width.
    EXPECT_DOUBLE_EQ(reportingTileWidth(592), 112);
    EXPECT_DOUBLE_EQ(reportingTileWidth(559), 559);
}

TEST(ReportingPageRulesTest, PeriodLine) {
    // At 02:00 on 6 May a day that starts at 04:00 hasn't turned yet, so "today" is still the day
    // of 5 May. It ends at 04:00 on 6 May, which the line shows as its last minute, 03:59.
    const auto bounds = SalesReportPeriodBounds::fromPreset(SalesReportPeriodPreset::today, 4,
                                                            QDateTime(QDate(2026, 5, 6), QTime(2, 0)));
    EXPECT_EQ(reportingBoundaryText(bounds, 4, SalesReportPeriodPreset::today),
              QStringLiteral("5 mei 04:00 – 6 mei 03:59 (+4 uur verschuiving)"));
    const auto plain = SalesReportPeriodBounds::fromPreset(SalesReportPeriodPreset::today, 0,
                                                           QDateTime(QDate(2026, 5, 5), QTime(9, 0)));
    EXPECT_EQ(reportingBoundaryText(plain, 0, SalesReportPeriodPreset::today),
              QStringLiteral("5 mei 00:00 – 5 mei 23:59"));
    // The custom preset gives no line even with valid bounds, and default bounds give none under
    // any start hour tried here.
    EXPECT_EQ(reportingBoundaryText(plain, 0, SalesReportPeriodPreset::custom), QString());
    EXPECT_EQ(reportingBoundaryText({}, 0, SalesReportPeriodPreset::today), QString());
}

TEST(ReportingPageRulesTest, SectionsFollowTheFigures) {
    SalesDashboardSnapshot snapshot;
    // These six sections show even when the snapshot holds no figures; "not-turnover" and
    // "drawers" need a figure first.
    EXPECT_EQ(sectionKeys(reportingSections(snapshot)),
              (QStringList{"revenue-groups", "tax-rates", "articles", "payments", "change", "tips"}));
    EXPECT_EQ(reportingTiles(snapshot).size(), 5);
    snapshot.statiegeldCents = 250;
    // A negative rounding total must count as a figure too: a check for amounts above zero would
    // drop its row.
    snapshot.roundingTotalCents = -2;
    snapshot.ladesaldo.push_back({QStringLiteral("pm:cash"), QStringLiteral("Contant"), 100});
    const QVariantList sections = reportingSections(snapshot);
    EXPECT_EQ(rowIds(sections, QStringLiteral("not-turnover")),
              (QStringList{"deposit-total", "receipts-total"}));
    EXPECT_EQ(rowIds(sections, QStringLiteral("tips")), (QStringList{"tip-total", "rounding-total"}));
    EXPECT_TRUE(sectionKeys(sections).contains(QStringLiteral("drawers")));
    // The three figures set above together add one tile to the five of an empty snapshot.
    EXPECT_EQ(reportingTiles(snapshot).size(), 6);
}

class ReportingPageScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        // The chosen period lives outside the page and outlasts it. Without this reset the custom
        // period picked in one test would still be selected in the next, and the test that expects
        // "today" would depend on the run order.
        reportingChoice() = {};
    }
};

TEST_F(ReportingPageScreenTest, OpensFromTheRailOnToday) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    // Declared after the page state and the register, so it is destroyed first and the QML never
    // outlives the object that thePage points to.
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})",
                                  {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();
    page._handleDrawerNavigation(QStringLiteral("rapportage"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("reporting-page-title")); }));
    EXPECT_EQ(screen.property(QStringLiteral("reporting-page-title"), "text").toString(),
              QStringLiteral("Rapportage"));
    EXPECT_TRUE(screen.property(QStringLiteral("reporting-chip-today"), "selected").toBool());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("reporting-body")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("reporting-period-boundary-label")));
    screen.saveScreenshot(QStringLiteral("reporting-page-from-rail"));
}

// Loads the reporting page by itself, without a register or the shell around it. A constructor
// can't use ASSERT_TRUE, so the result is kept in loaded, and a test checks that before it uses
// the model.
class StandalonePage {
public:
    explicit StandalonePage(QSize size = QmlScreenHarness::kDefaultSize) : screen(size) {
        loaded = screen.loadInline(R"(import QtQuick
import Venquil.Backoffice
ReportingPage { objectName: "page"; width: 1280; height: 720 }
)");
    }
    // Gives null when the page isn't found or its model property holds another type.
    ReportingPageModel* model() {
        auto* page = screen.find(QStringLiteral("page"));
        return page ? page->property("model").value<ReportingPageModel*>() : nullptr;
    }
    QmlScreenHarness screen;
    bool loaded = false;
};

TEST_F(ReportingPageScreenTest, ShiftedDayAndOwnPeriod) {
    StandalonePage p;
    ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
    ReportingPageModel* model = p.model();
    ASSERT_NE(model, nullptr);
    model->setDagStartUur(4);
    // A fixed clock keeps the label, and the month the date dialog opens on, independent of the
    // day the test runs.
    model->setNow(QDateTime(QDate(2026, 5, 6), QTime(2, 0)));
    p.screen.settle();
    EXPECT_EQ(p.screen.property(QStringLiteral("reporting-period-boundary-label"), "text").toString(),
              QStringLiteral("5 mei 04:00 – 6 mei 03:59 (+4 uur verschuiving)"));
    p.screen.saveScreenshot(QStringLiteral("reporting-page-shifted"));

    // "Periode…": 3 to 5 March through the date-range dialog.
    ASSERT_TRUE(p.screen.click(QStringLiteral("reporting-chip-custom")));
    ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("reporting-range-grid")); }));
    // Two steps back go from May, the month of the fixed clock, to March.
    ASSERT_TRUE(p.screen.click(QStringLiteral("reporting-range-previous")));
    ASSERT_TRUE(p.screen.click(QStringLiteral("reporting-range-previous")));
    ASSERT_TRUE(p.screen.click(QStringLiteral("reporting-range-day-2026-3-3")));
    ASSERT_TRUE(p.screen.click(QStringLiteral("reporting-range-day-2026-3-5")));
    p.screen.saveScreenshot(QStringLiteral("reporting-range-dialog"));
    ASSERT_TRUE(p.screen.click(QStringLiteral("reporting-range-choose")));
    ASSERT_TRUE(p.screen.waitFor([&] { return model->preset() == QStringLiteral("custom"); }));
    // An own period runs from midnight to midnight although the start hour is still 4. The end is
    // exclusive: with 5 March as the last day it is 6 March 00:00.
    EXPECT_EQ(model->boundsStart(), QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
    EXPECT_EQ(model->boundsEnd(), QDateTime(QDate(2026, 3, 6), QTime(0, 0)));
    EXPECT_FALSE(p.screen.isShown(QStringLiteral("reporting-period-boundary-label")));
    EXPECT_TRUE(p.screen.property(QStringLiteral("reporting-chip-custom"), "selected").toBool());
    // Pressing the selected chip again opens nothing.
    ASSERT_TRUE(p.screen.click(QStringLiteral("reporting-chip-custom")));
    EXPECT_FALSE(p.screen.isShown(QStringLiteral("reporting-range-grid")));
}

TEST_F(ReportingPageScreenTest, DepositsShowOnlyTheirRows) {
    for (const QSize size : {QSize(1280, 900), QSize(420, 800)}) {
        StandalonePage p(size);
        ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
        SalesDashboardSnapshot snapshot;
        // The figures agree with each other: 1000 + 210 = 1210 turnover, and with the 250 deposit
        // that makes the 1460 paid in cash below.
        snapshot.totals = {1000, 210, 1210, 1};
        snapshot.statiegeldCents = 250;
        snapshot.betaalwijzen.push_back({QStringLiteral("cash"), QStringLiteral("Contant"), 1460});
        snapshot.verkochteArtikelen.push_back(
            {QStringLiteral("p1"), QStringLiteral("Cola"), 2.0, 1000, 210, 1210, false});
        p.model()->showSnapshot(snapshot);
        p.screen.settle();
        EXPECT_TRUE(p.screen.isShown(QStringLiteral("admin-table-row-deposit-total")));
        EXPECT_TRUE(p.screen.isShown(QStringLiteral("admin-table-row-receipts-total")));
        // Looks for null instead of hidden: a row without a figure must not be created at all.
        EXPECT_EQ(p.screen.find(QStringLiteral("admin-table-row-gift-cards-issued")), nullptr);
        // The width in the name keeps the second size from overwriting the first screenshot.
        p.screen.saveScreenshot(QStringLiteral("reporting-page-deposits-%1").arg(size.width()));
    }
}

} // namespace reporting_page_test
