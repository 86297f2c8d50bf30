/*
 * Tests the model behind the kiosk's order bar directly, without a QML scene. The fixture connects
 * the model to the page state of a signed-in kiosk register; products are added through the
 * controller, and the tests read the model's texts, rows and measures. The quantity buttons work
 * on a row key taken from the row maps. Their effect arrives later, so the tests poll until the
 * row shows the expected quantity.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/kiosk/pos_kiosk_order_bar_model.h"
#include "support/qstring_print.h"

#include <QColor>
#include <QVariantMap>

#include <tuple>

namespace pos_kiosk_order_bar_model_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// Returns a copy, so the product stays usable while adding it changes the controller's state. An
// unknown id gives a default product instead of a failure, so a misspelt id only shows up later,
// in the expectations.
PosProductView productOf(SalesRegister& reg, const QString& id) {
    for (const PosProductView& product : reg.controller().state().products())
        if (product.id == id)
            return product;
    return {};
}

struct KioskOrder {
    KioskOrder() {
        reg.session->settings().setLocalDeviceSettings(
            DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
        reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        // 1280 selects the larger set of measures; the first test switches to 1080 to see the
        // smaller one.
        bar.setScreenWidth(1280);
        bar.setPage(page.get());
    }
    // Rings the product up `times` times, each as its own order line.
    void add(const char* productId, int times = 1) {
        // Each add is awaited before the next one starts, so the lines are added in the order of
        // the calls.
        for (int i = 0; i < times; ++i)
            QCoro::waitFor(reg.controller().addProduct(productOf(reg, QString::fromLatin1(productId))));
    }
    bool settled() {
        return reg.waitUntil([&] { return !reg.controller().state().isBusy(); });
    }
    // An index without a row gives an empty map, so a condition that polls a row simply does not
    // match yet.
    QVariantMap row(int index) const { return bar.lines().value(index).toMap(); }
    const PosShellState& state() { return reg.controller().state(); }

    // `bar` is declared last and so destroyed first, while the page it was given still exists.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    PosKioskOrderBarModel bar;
};

TEST(PosKioskOrderBarModel, AnEmptyOrderInvitesTheFirstTap) {
    KioskOrder order;
    PosKioskOrderBarModel& bar = order.bar;
    EXPECT_FALSE(bar.hasOrder());
    EXPECT_EQ(bar.titleText(), QStringLiteral("Je bestelling is nog leeg"));
    EXPECT_EQ(bar.subText(), QStringLiteral("Tik op een artikel om te beginnen"));
    EXPECT_EQ(bar.checkoutText(), QStringLiteral("Afrekenen"));
    // Fetches the map again for every key, so the same lambda shows the new measures after the
    // width has changed.
    const auto look = [&bar](const char* key) { return bar.look().value(QString::fromLatin1(key)); };
    // QColor keeps its alpha as a 16-bit integer, so 0.12 does not come back exactly and needs a
    // tolerance.
    EXPECT_NEAR(look("checkoutFill").value<QColor>().alphaF(), 0.12, 0.01);
    EXPECT_NEAR(look("checkoutTextColour").value<QColor>().alphaF(), 0.4, 0.01);
    // The summary does not open an empty list, checkout and cancel do nothing.
    bar.toggle();
    // The direct setter has to refuse an empty list just as the toggle does.
    bar.setExpanded(true);
    EXPECT_FALSE(bar.expanded());
    bar.checkout();
    bar.cancel();
    EXPECT_FALSE(order.page->lastNotice().has_value());
    // Measures of the normal and wide forms.
    const auto measures = [&look] {
        return std::make_tuple(look("buttonHeight").toDouble(), look("checkoutMinWidth").toDouble(),
                               look("thumbEdge").toDouble(), look("optionIndent").toDouble());
    };
    EXPECT_EQ(measures(), std::make_tuple(76.0, 260.0, 56.0, 116.0));
    // The width alone switches the whole set, without setting the page again: the button height
    // goes from 76 to 60, for example.
    bar.setScreenWidth(1080);
    EXPECT_EQ(measures(), std::make_tuple(60.0, 200.0, 44.0, 82.0));
}

TEST(PosKioskOrderBarModel, CountsTotalsAndTheLinesQuantityButtons) {
    KioskOrder order;
    PosKioskOrderBarModel& bar = order.bar;
    order.add("prod-cola");
    ASSERT_TRUE(order.settled());
    EXPECT_EQ(bar.countText(), QStringLiteral("1 artikel"));
    EXPECT_EQ(bar.titleText(), QStringLiteral("Je bestelling · 1 artikel"));
    EXPECT_EQ(bar.subText(), QStringLiteral("€ 3,25"));
    EXPECT_EQ(bar.thumbnail().value(QStringLiteral("initials")).toString(), QStringLiteral("C2"));

    // A second cola merges into the row: 2 and one more line of another product gives 3.
    order.add("prod-cola");
    order.add("prod-friet");
    ASSERT_TRUE(order.settled());
    ASSERT_EQ(bar.lines().size(), 2);
    EXPECT_EQ(bar.countText(), QStringLiteral("3 artikelen"));
    // The thumbnail follows the product added last: it showed the cola's initials before and shows
    // those of the friet now.
    EXPECT_EQ(bar.thumbnail().value(QStringLiteral("initials")).toString(), QStringLiteral("F"));
    const QString colaKey = order.row(0).value(QStringLiteral("key")).toString();
    EXPECT_EQ(order.row(0).value(QStringLiteral("qtyText")).toString(), QStringLiteral("2"));
    EXPECT_EQ(order.row(0).value(QStringLiteral("unitText")).toString(), QStringLiteral("2 × € 3,25"));
    // One row can stand for several order lines. Both ids are copied before any quantity changes,
    // so the checks below can follow each line on its own.
    const QStringList colaIds = order.state().receiptLines().first().lineIds;
    ASSERT_EQ(colaIds.size(), 2) << "the rows of this shop merge equal lines";

    // Plus acts on the row's last order line.
    bar.plus(colaKey);
    ASSERT_TRUE(order.reg.waitUntil(
        [&] { return order.row(0).value(QStringLiteral("qtyText")) == QStringLiteral("3"); }));
    // The row shows 3 because its two lines now hold 1 and 2; the first one stays untouched.
    EXPECT_EQ(order.page->_lineById(colaIds.last())->quantity, 2.0);
    EXPECT_EQ(order.page->_lineById(colaIds.first())->quantity, 1.0);
    // Minus twice removes that order line; the row keeps the other one.
    const QString key3 = order.row(0).value(QStringLiteral("key")).toString();
    bar.minus(key3);
    ASSERT_TRUE(order.reg.waitUntil(
        [&] { return order.row(0).value(QStringLiteral("qtyText")) == QStringLiteral("2"); }));
    // The key is taken from the row again for each press, because the row may have been rebuilt
    // since the previous one.
    bar.minus(order.row(0).value(QStringLiteral("key")).toString());
    ASSERT_TRUE(order.reg.waitUntil(
        [&] { return order.row(0).value(QStringLiteral("qtyText")) == QStringLiteral("1"); }));
    // The last line went from 2 to 1 with the first press and disappeared with the second. The row
    // still shows 1, from the first line.
    EXPECT_FALSE(order.page->_lineById(colaIds.last()).has_value());
    // One cola at € 3,25 is left beside the friet at € 3,95, together € 7,20.
    EXPECT_EQ(bar.subText(), QStringLiteral("€ ") + QStringLiteral("7,20"));

    // An unknown key changes nothing.
    bar.plus(QStringLiteral("weg"));
    ASSERT_TRUE(order.settled());
    EXPECT_EQ(bar.lines().size(), 2);
}

TEST(PosKioskOrderBarModel, RemovingTheLastLineClosesTheListAfterTheEvent) {
    KioskOrder order;
    PosKioskOrderBarModel& bar = order.bar;
    order.add("prod-friet");
    ASSERT_TRUE(order.settled());
    bar.toggle();
    EXPECT_TRUE(bar.expanded());
    EXPECT_EQ(bar.toggleText(), QStringLiteral("Verberg"));
    bar.remove(order.row(0).value(QStringLiteral("key")).toString());
    // The order becoming empty and the list closing are awaited separately, because the list may
    // still be open when the line has just gone.
    ASSERT_TRUE(order.reg.waitUntil([&] { return !bar.hasOrder(); }));
    ASSERT_TRUE(order.reg.waitUntil([&] { return !bar.expanded(); }));
    EXPECT_EQ(bar.toggleText(), QStringLiteral("Bekijk bestelling"));
    EXPECT_EQ(bar.titleText(), QStringLiteral("Je bestelling is nog leeg"));
}

} // namespace pos_kiosk_order_bar_model_test
