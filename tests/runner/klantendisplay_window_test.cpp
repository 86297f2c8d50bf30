// The customer-display window with the real display application: a "toon" text given to the sales side's
// channel crosses the relay and shows on the display window's screen.

#include "app/app_qml_modules.h"
#include "app/customer_display/klantendisplay_app.h"
#include "app/entry/klantendisplay_channel.h"
#include "runner/klantendisplay_relay.h"
#include "runner/klantendisplay_window.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace klantendisplay_window_test {

using namespace venquil;

TEST(KlantendisplayWindowTest, ATextFromTheSalesChannelShowsOnTheDisplayScreen) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "windows need a QGuiApplication";
    registerAppQmlModules();
    runner::KlantendisplayWindow display({});
    ASSERT_TRUE(display.open(QStringLiteral("Venquil klantendisplay"), QPoint(0, 0), QSize(800, 480), true));
    ASSERT_NE(display.rootObject(), nullptr);
    auto* state = display.rootObject()->property("appState").value<KlantendisplayAppState*>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->totaalTekst(), QStringLiteral("€ 0,00"));

    KlantendisplayChannel sales;
    const runner::DisplayForwarder forwarder = [&display](const QString& text) {
        display.forwardToDisplay(text);
    };
    sales.setHandler([&forwarder](const QString& method, const QVariant& argument) {
        return runner::answerKlantendisplayCall(method, argument, forwarder);
    });
    ASSERT_TRUE(sales.heeftKlantendisplay());
    EXPECT_EQ(sales.apparaatModel(), std::nullopt); // the desktop runner does not know the method
    ASSERT_TRUE(sales.toon(QStringLiteral(R"({"regels":[{"naam":"Koffie","aantal":2.0,"totaalCent":640}],)"
                                          R"("totaalCent":640})")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->totaalTekst() == QStringLiteral("€ 6,40"); }, 5000));
    EXPECT_EQ(state->regels().size(), 1);
    sales.setHandler({});
}

} // namespace klantendisplay_window_test
