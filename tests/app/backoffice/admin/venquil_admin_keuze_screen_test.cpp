// The choice list on screen: segments when there is room, option rows when not; a disabled option is
// drawn but ignores taps in both forms; a row reports every tap, a segment only a change.

#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace venquil_admin_keuze_screen_test {

using venquil::testing::QmlScreenHarness;

constexpr const char* kKeuze = R"(import QtQuick
import Venquil.Backoffice
Item {
    id: host
    property string value: "a"
    property var reports: []
    VenquilAdminKeuze {
        objectName: "demo-keuze"
        width: parent.width
        options: [{value: "a", label: "Altijd"}, {value: "b", label: "Bij afrekenen"},
                  {value: "c", label: "Nooit", enabled: false}]
        selected: host.value
        onChosen: (value) => { host.reports = host.reports.concat([value]); host.value = value }
    }
})";

TEST(VenquilAdminKeuzeScreen, SegmentsAndRowsIgnoreDisabledOptions) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "screen tests need a QGuiApplication";
    struct Case {
        int width;
        bool segments;
    };
    // Three plain options need 210 for segments.
    for (const Case c : {Case{210, true}, Case{209, false}}) {
        QmlScreenHarness screen(QSize(c.width, 300));
        ASSERT_TRUE(screen.loadInline(kKeuze)) << screen.errors().toStdString();
        EXPECT_EQ(screen.property(QStringLiteral("demo-keuze"), "segmentsShown").toBool(), c.segments);
        EXPECT_EQ(screen.isShown(QStringLiteral("admin-keuze-segments")), c.segments);
        EXPECT_TRUE(screen.isShown(QStringLiteral("admin-keuze-optie-2")));
        screen.saveScreenshot(c.segments ? QStringLiteral("backoffice-keuze-segments")
                                         : QStringLiteral("backoffice-keuze-rows"));

        // A tap on the disabled option reaches nothing.
        QQuickItem* disabled = screen.find(QStringLiteral("admin-keuze-optie-2"));
        ASSERT_NE(disabled, nullptr);
        EXPECT_FALSE(disabled->isEnabled());
        const QPointF centre = disabled->mapToScene(QPointF(disabled->width() / 2, disabled->height() / 2));
        QTest::mouseClick(&screen.view(), Qt::LeftButton, {}, centre.toPoint());
        screen.settle();
        EXPECT_TRUE(screen.root()->property("reports").toStringList().isEmpty());
        ASSERT_TRUE(screen.click(QStringLiteral("admin-keuze-optie-1")));
        // The selected option again: a row reports it, a segment does not.
        ASSERT_TRUE(screen.click(QStringLiteral("admin-keuze-optie-1")));
        const QStringList expected = c.segments ? QStringList{QStringLiteral("b")}
                                                : QStringList{QStringLiteral("b"), QStringLiteral("b")};
        EXPECT_EQ(screen.root()->property("reports").toStringList(), expected) << c.width;
    }
}

} // namespace venquil_admin_keuze_screen_test
