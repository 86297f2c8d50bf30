// The user menu over the sign-in service on a register with the example data: its role text, tile columns
// and PIN limits, handing the register to another user, a code alone, and signing out, through the model
// and through the real panel.

#include "app/controls/login/eerste_pincode_dialog.h"
#include "app/controls/login/pos_user_menu.h"
#include "app/pos_shell/auth_test_support.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace venquil;

namespace pos_user_menu_test {

using namespace venquil::auth_test_support;
using venquil::testing::QmlScreenHarness;

// The owner flag defaults to false, so a case has to ask for the owner label explicitly.
VenquilUserContext contextOf(VenquilUserRole role, bool owner = false) {
    VenquilUserContext context;
    context.userId = QStringLiteral("u");
    context.role = role;
    context.isSystemOwner = owner;
    return context;
}

// The label is settled in order: the owner flag beats everything, then a given role name replaces
// the built-in one. A cashier with "Bar" reads "Bar", but an owner with "Bar" still reads "Owner
// Admin".
TEST(PosUserMenuRules, RoleLabelColumnsAndMask) {
    EXPECT_EQ(posUserMenuRolLabel(contextOf(VenquilUserRole::manager), std::nullopt),
              QStringLiteral("Manager"));
    EXPECT_EQ(posUserMenuRolLabel(contextOf(VenquilUserRole::admin), std::nullopt), QStringLiteral("Admin"));
    EXPECT_EQ(posUserMenuRolLabel(contextOf(VenquilUserRole::cashier), std::nullopt),
              QStringLiteral("Kassier"));
    EXPECT_EQ(posUserMenuRolLabel(contextOf(VenquilUserRole::cashier), QStringLiteral("Bar")),
              QStringLiteral("Bar"));
    EXPECT_EQ(posUserMenuRolLabel(contextOf(VenquilUserRole::admin, true), QStringLiteral("Bar")),
              QStringLiteral("Owner Admin"));

    // The column count follows the width but stays between 2 and 4: 100 and 300 both give 2, 400
    // gives 3, and 520 and 1000 both give 4.
    for (auto [width, columns] : {std::pair{300.0, 2}, {520.0, 4}, {1000.0, 4}, {100.0, 2}, {400.0, 3}})
        EXPECT_EQ(posUserMenuKolommen(width), columns) << width;

    // An empty buffer shows four bullets as a placeholder, while a filled one shows a bullet per
    // digit. Two digits therefore look shorter than none.
    EXPECT_EQ(posUserMenuGemaskeerd(QString()), QStringLiteral("\u2022\u2022\u2022\u2022"));
    EXPECT_EQ(posUserMenuGemaskeerd(QStringLiteral("12")), QStringLiteral("\u2022\u2022"));
}

// Starts each test with the cashier signed in and a menu model wired to the session the way a
// screen would do it, with counters for the two things the model asks of its screen.
class PosUserMenuTest : public AuthTestBase {
protected:
    PosUserMenuTest() {
        // The sign-in comes before the model is built, so the context handed over below is already
        // the cashier's. EXPECT is used because gtest's ASSERT macros return from the function,
        // which a constructor does not allow.
        EXPECT_EQ(await(auth->loginWithPin(QStringLiteral("2222"), QStringLiteral("user-cashier"))),
                  VenquilLoginResult(VenquilLoginOk{}));
        // Sign-out is left to this callback: it counts the call and ends the session itself. The
        // co_return makes the lambda a coroutine, as it has no await in its body.
        menu = std::make_unique<PosUserMenuModel>(PosSignInPort::of(*auth), [this]() -> QCoro::Task<void> {
            ++logouts;
            auth->logout();
            co_return;
        });
        // The signal connected next reports later changes only, so the current context has to be
        // passed in by hand first.
        menu->setUserContext(session.userContext());
        // The model is the context object of this connection, so Qt drops it when the model is
        // destroyed and the lambda cannot reach a dead menu.
        QObject::connect(&session, &VenquilSettingsProviders::changed, menu.get(),
                         [this] { menu->setUserContext(session.userContext()); });
        QObject::connect(menu.get(), &PosUserMenuModel::closeRequested, [this] { ++closes; });
    }
    // Runs the event loop until neither a service call nor a sign-out is under way. It gives false
    // after 5 seconds, so callers assert on it before they look at results.
    bool settled() {
        return QTest::qWaitFor([this] { return !menu->busy() && !menu->signingOut(); }, 5000);
    }
    // Sends one keypad call per character, like taps on the keys. CLEAR and BACKSPACE are whole
    // words to the keypad and cannot be sent through here.
    void keys(const char* digits) {
        for (const char* d = digits; *d; ++d)
            menu->keypad(QString(QLatin1Char(*d)));
    }
    // Reads the session and not the menu, so a match proves that the service really switched user.
    // Nobody signed in gives an empty string.
    QString signedInUser() const { return session.userContext().userId.value_or(QString()); }

    std::unique_ptr<PosUserMenuModel> menu;
    int logouts = 0;
    int closes = 0;
};

TEST_F(PosUserMenuTest, SwitchesToAManagerWithPinFromTheTiles) {
    EXPECT_EQ(menu->titel(), QStringLiteral("Kassier"));
    EXPECT_EQ(menu->rolTekst(), QStringLiteral("Rol: Kassier"));
    menu->openUserPick();
    EXPECT_EQ(menu->panel(), PosUserMenuPanel::userPick);
    ASSERT_TRUE(settled());
    ASSERT_EQ(menu->users().size(), 2);

    // A tap starts work with several outcomes: PIN entry here, an error on the tiles for a
    // deactivated user, or the first-PIN dialog for a user without one. The panel is checked only
    // after the wait.
    menu->tapUser(QStringLiteral("user-manager"));
    ASSERT_TRUE(settled());
    ASSERT_EQ(menu->panel(), PosUserMenuPanel::pin);
    EXPECT_EQ(menu->pinTitel(), QStringLiteral("PIN voor gekozen gebruiker"));
    EXPECT_EQ(menu->gemaskeerd(), QStringLiteral("\u2022\u2022\u2022\u2022"));

    // The back arrow returns to the tiles without loading them again.
    menu->leavePin();
    EXPECT_EQ(menu->panel(), PosUserMenuPanel::userPick);
    EXPECT_EQ(menu->users().size(), 2);
    EXPECT_FALSE(menu->busy());

    menu->tapUser(QStringLiteral("user-manager"));
    ASSERT_TRUE(settled());
    keys("1234567890123"); // the thirteenth digit is ignored
    EXPECT_EQ(menu->pinBuffer(), QStringLiteral("123456789012"));
    // CLEAR empties the buffer, so BACKSPACE then meets an empty one and must do nothing. The four
    // digits after it have to give exactly "9999".
    menu->keypad(QStringLiteral("CLEAR"));
    menu->keypad(QStringLiteral("BACKSPACE"));
    keys("9999");
    menu->submitPin();
    // No event loop has run since submitPin, so the attempt is still pending when this key
    // arrives.
    keys("5"); // keys during the attempt change nothing
    ASSERT_TRUE(settled());
    EXPECT_EQ(menu->error(), QStringLiteral("Onjuiste PIN"));
    EXPECT_EQ(menu->pinBuffer(), QStringLiteral("9999")); // the digits stay for a correction
    // CLEAR removes the error as well as the digits. Without it, "1111" would be added behind the
    // "9999" that was kept.
    menu->keypad(QStringLiteral("CLEAR"));
    EXPECT_EQ(menu->error(), QString());
    keys("1111");
    menu->submitPin();
    ASSERT_TRUE(settled());
    EXPECT_EQ(signedInUser(), QStringLiteral("user-manager"));
    // One close request in total: the failed attempt above must not have closed the menu.
    EXPECT_EQ(closes, 1);
    // The new user brings the panel back to the menu.
    EXPECT_EQ(menu->panel(), PosUserMenuPanel::menu);
    EXPECT_EQ(menu->rolTekst(), QStringLiteral("Rol: Manager"));
}

TEST_F(PosUserMenuTest, ACodeAloneAndWhatTheServiceRefuses) {
    menu->openCodeEntry();
    EXPECT_EQ(menu->pinTitel(), QStringLiteral("Code invoeren"));
    menu->submitPin(); // nothing entered: the service asks for a PIN
    ASSERT_TRUE(settled());
    EXPECT_EQ(menu->error(), QStringLiteral("Voer een PIN in"));
    // Leaving PIN entry goes back to where it was opened from: the menu here, the tiles when a
    // user was tapped.
    menu->leavePin();
    EXPECT_EQ(menu->panel(), PosUserMenuPanel::menu);

    menu->openCodeEntry();
    // No user is chosen first, so the service has to find the account from the code alone.
    keys(kSupportCode);
    menu->submitPin();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(session.userContext().isSystemOwner);
    EXPECT_EQ(menu->rolTekst(), QStringLiteral("Rol: Owner Admin"));
    EXPECT_EQ(closes, 1);

    // A user who vanished after the list was shown.
    menu->openUserPick();
    ASSERT_TRUE(settled());
    // The list is already loaded, so the tile can still be tapped. The refusal has to come from a
    // new check at the tap, and the tiles stay open to show it.
    setActive(QStringLiteral("user-manager"), false);
    menu->tapUser(QStringLiteral("user-manager"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(menu->error(), QStringLiteral("Gebruiker niet gevonden"));
    EXPECT_EQ(menu->panel(), PosUserMenuPanel::userPick);
}

TEST_F(PosUserMenuTest, CodeOnlyModeHasNoUserChoiceAndSignOutGoesThroughTheScreen) {
    menu->setLoginMode(VenquilPosLoginMode::pinOnly);
    EXPECT_FALSE(menu->wisselZichtbaar());
    // Called directly, past the hidden button, to show that the model itself refuses the tiles in
    // this mode.
    menu->openUserPick();
    EXPECT_EQ(menu->panel(), PosUserMenuPanel::menu);

    menu->logout();
    ASSERT_TRUE(settled());
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(session.userContext().userId);
}

TEST_F(PosUserMenuTest, AManagerWithoutPinChoosesOneFromTheTile) {
    // An empty PIN leaves the manager without one, which sends the tap to the first-PIN dialog.
    setPin(QStringLiteral("user-manager"), QString());
    menu->openUserPick();
    ASSERT_TRUE(settled());
    menu->tapUser(QStringLiteral("user-manager"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->eerstePincode()->isOpen(); }, 5000));
    // Two rounds of the same code, 8642: the first chooses it and the second confirms it. After
    // that the manager is signed in without typing the PIN again in the menu.
    for (int step = 0; step < 2; ++step) {
        for (const char* k : {"8", "6", "4", "2"})
            menu->eerstePincode()->key(QString::fromLatin1(k));
        menu->eerstePincode()->verder();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 5000));
    EXPECT_EQ(signedInUser(), QStringLiteral("user-manager"));
}

TEST_F(PosUserMenuTest, TheRealPanelSwitchesUser) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    menu->setMaxWidth(420);
    QmlScreenHarness harness(QSize(520, 560));
    // The model property is required in the QML, so it must be supplied at load. The fixture owns
    // the model and outlives the local harness, so the bindings do not outlast it.
    ASSERT_TRUE(harness.loadInline(
        "import QtQuick\nimport Venquil.Theme\nimport Venquil.Controls\n"
        "Rectangle { id: root; color: Theme.canvas; required property PosUserMenuModel menuModel\n"
        "  PosUserMenuOverlay { x: 40; y: 20; viewModel: root.menuModel } }",
        {{QStringLiteral("menuModel"), QVariant::fromValue<QObject*>(menu.get())}}))
        << harness.errors().toStdString();
    EXPECT_EQ(harness.property(QStringLiteral("user-menu-role"), "text").toString(),
              QStringLiteral("Rol: Kassier"));
    harness.saveScreenshot(QStringLiteral("user-menu"));
    ASSERT_TRUE(harness.click(QStringLiteral("user-menu-user-pick")));
    ASSERT_TRUE(
        harness.waitFor([&] { return harness.isShown(QStringLiteral("user-menu-tile-user-manager")); }));
    harness.saveScreenshot(QStringLiteral("user-menu-kies-gebruiker"));
    ASSERT_TRUE(harness.click(QStringLiteral("user-menu-tile-user-manager")));
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown(QStringLiteral("user-menu-key-1")); }));
    // Four taps on the 1 key enter "1111", the manager's PIN that the model test above also uses.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(harness.click(QStringLiteral("user-menu-key-1")));
    EXPECT_EQ(harness.property(QStringLiteral("user-menu-pin-masked"), "text").toString(),
              QStringLiteral("\u2022\u2022\u2022\u2022"));
    harness.saveScreenshot(QStringLiteral("user-menu-pin"));
    ASSERT_TRUE(harness.click(QStringLiteral("user-menu-pin-submit")));
    ASSERT_TRUE(harness.waitFor([&] { return signedInUser() == QStringLiteral("user-manager"); }));
    EXPECT_TRUE(harness.waitFor([&] { return closes == 1; }));
    // The title changes through the session's signal, separately from the close request, so it
    // gets its own wait.
    EXPECT_TRUE(harness.waitFor([&] {
        return harness.property(QStringLiteral("user-menu-title"), "text").toString() ==
               QStringLiteral("Manager");
    }));
}

} // namespace pos_user_menu_test
