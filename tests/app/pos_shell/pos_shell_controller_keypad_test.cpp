// The multiplier keypad, the service modes and the function bar through the controller.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/repositories/device/pos_local_kv_repository.h"
#include "pos_shell_controller_fixture.h"
#include "support/qstring_print.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_keypad_test {

using PosKeypadTest = venquil::pos_shell_controller_fixture::ExampleShopController;

// The keys build one text: "1" then "2" gives "12", and X turns that text into a multiplier for
// the next article.
TEST_F(PosKeypadTest, TypedDigitsAndXMakeTheQuantityOfTheNextArticle) {
    PosShellController& c = started();
    for (const char* key : {"1", "2", "X"})
        c.handleMultiplierKeypadKey(QString::fromLatin1(key));
    EXPECT_TRUE(c.currentIsMultiplyMode());
    // Consuming happens while the argument is evaluated, so the 12 is already taken and the
    // multiplier reset before the article is added.
    tap("prod-cola", int(c.consumePendingQuantity()));
    EXPECT_EQ(state().lines().first().quantity, 12.0);
    EXPECT_EQ(c.currentPendingQuantity(), QString());
    EXPECT_FALSE(c.currentIsMultiplyMode());

    // Digits without X stay typed (they may be an open price) and the article gets 1.
    c.handleMultiplierKeypadKey(QStringLiteral("3"));
    // A key that is neither a digit nor a command leaves the text alone, and "00" appends two
    // digits in one press: 3, A, 00 gives "300".
    c.handleMultiplierKeypadKey(QStringLiteral("A"));
    c.handleMultiplierKeypadKey(QStringLiteral("00"));
    EXPECT_EQ(c.consumePendingQuantity(), 1);
    EXPECT_EQ(c.currentPendingQuantity(), QStringLiteral("300"));
    // The kept 300 now becomes the multiplier, and a digit typed after X still extends the same
    // number: 300 and 2 give 3002.
    c.handleMultiplierKeypadKey(QStringLiteral("X"));
    c.handleMultiplierKeypadKey(QStringLiteral("2"));
    EXPECT_EQ(c.consumePendingQuantity(), 3002);
}

TEST_F(PosKeypadTest, WhileBusyOnlyClearIsTaken) {
    PosShellController& c = started();
    c.handleMultiplierKeypadKey(QStringLiteral("7"));
    // The task starts running at the call and is kept unfinished, so the keys below arrive in the
    // middle of an add.
    auto adding = c.addProduct(product("prod-cola"));
    ASSERT_TRUE(state().isBusy());
    c.handleMultiplierKeypadKey(QStringLiteral("5"));
    EXPECT_EQ(c.currentPendingQuantity(), QStringLiteral("7"));
    c.handleMultiplierKeypadKey(QStringLiteral("CLEAR"));
    EXPECT_EQ(c.currentPendingQuantity(), QString());
    // The task refers to the controller, so it has to finish before the test ends; busy falls only
    // then.
    QCoro::waitFor(std::move(adding));
    EXPECT_FALSE(state().isBusy());
}

TEST_F(PosKeypadTest, AServiceModeChosenBeforeTheOrderMovesOntoItAndATapAgainClearsIt) {
    PosShellController& c = started();
    // There is no order yet, so the choice waits in `pending` until the first article creates one.
    c.selectServiceMode(QStringLiteral("take_away"));
    c.selectServiceMode(QStringLiteral("afhalen")); // no mode: ignored
    EXPECT_EQ(c.chosenServiceMode(), std::optional<QString>("take_away"));
    tap("prod-cola");
    EXPECT_EQ(c.chosenServiceMode(), std::optional<QString>("take_away"));
    EXPECT_EQ(c.serviceModes().modeFor(activeOrder()), std::optional<QString>("take_away"));
    // The waiting choice is emptied once the order has it; otherwise it would also land on the
    // next order.
    EXPECT_EQ(c.serviceModes().pending, std::nullopt);
    c.selectServiceMode(QStringLiteral("delivery"));
    EXPECT_EQ(c.chosenServiceMode(), std::optional<QString>("delivery"));
    c.selectServiceMode(QStringLiteral("delivery"));
    EXPECT_EQ(c.chosenServiceMode(), std::nullopt);
}

TEST_F(PosKeypadTest, TheServiceModeSettingIsStoredAndLoadedOnce) {
    PosShellController& c = started();
    QSignalSpy changed(&c, &PosShellController::bestelwijzeInstellingChanged);
    // Nothing is stored yet, so loading gives false and the setting has no list value.
    EXPECT_FALSE(QCoro::waitFor(c.laadBestelwijze()));
    EXPECT_EQ(BestelwijzeInstelling::alsLijst(c.bestelwijzeInstelling()), std::nullopt);

    QCoro::waitFor(c.zetBestelwijzeVanLijst(QStringLiteral("take_away")));
    EXPECT_EQ(BestelwijzeInstelling::alsLijst(c.bestelwijzeInstelling()), QStringLiteral("take_away"));
    // Reads the key from the database itself, so the checks do not lean on what the controller
    // remembers.
    const auto stored = [this](const char* key) {
        return db.run(
            [key](AppDatabase& d) { return PosLocalKvRepository(d).getString(QString::fromLatin1(key)); });
    };
    EXPECT_EQ(stored(kServiceModeEnabledKey), std::optional<QString>("1"));
    EXPECT_EQ(stored(kServiceModeWijzenKey), std::optional<QString>("take_away"));
    EXPECT_GE(changed.count(), 2);

    // A later session reads what was stored.
    controller.reset();
    // `c` refers to the controller that was just destroyed; from here on only `next` may be used.
    PosShellController& next = started();
    EXPECT_TRUE(QCoro::waitFor(next.laadBestelwijze()));
    EXPECT_EQ(next.bestelwijzeInstelling().wijzen, QStringList{"take_away"});

    // Switching off writes "0" for the enabled key but keeps the modes, so take_away is still
    // there when the setting is switched on again.
    QCoro::waitFor(next.zetBestelwijzeVanLijst(QString()));
    EXPECT_EQ(next.bestelwijzeInstelling().aan, std::optional<bool>(false));
    EXPECT_EQ(next.bestelwijzeInstelling().wijzen, QStringList{"take_away"});
    EXPECT_EQ(stored(kServiceModeEnabledKey), std::optional<QString>("0"));
}

TEST_F(PosKeypadTest, TheFunctionBarFollowsTheSale) {
    PosShellController& c = started();
    using A = PosFunctionAction;
    PosFunctionBarResolvedLayout bar = c.functionBarLayout();
    // The third place depends on the sale: parked sales while it is empty, and parking this sale
    // once it has a line.
    EXPECT_EQ(bar.primary, (QList<A>{A::cancelSale, A::tables, A::parkedSales, A::webOrders, A::actions}));
    EXPECT_EQ(bar.visibility.value(A::checkout).debugCode, std::optional<QString>("no_lines"));

    tap("prod-cola");
    bar = c.functionBarLayout();
    EXPECT_EQ(bar.primary, (QList<A>{A::cancelSale, A::tables, A::parkSale, A::webOrders, A::actions}));
    EXPECT_TRUE(bar.isEnabled(A::checkout));
    EXPECT_TRUE(bar.isEnabled(A::parkSale));

    // The spy is made after the tap, so the count of 1 belongs to the printer setting alone.
    QSignalSpy changed(&c, &PosShellController::stateChanged);
    c.setReceiptPrinterConfigured(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(c.functionBarLayout().visibility.value(A::printReceipt).visible);
}

} // namespace pos_shell_controller_keypad_test
