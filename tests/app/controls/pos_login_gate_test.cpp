// The login gate over the sign-in service on a register with the example data: what the list area shows,
// sign-in by tile, PIN, code alone and first PIN, the service's refusals, and the real screen driven
// through its keypad.

#include "app/controls/login/eerste_pincode_dialog.h"
#include "app/controls/login/pos_login_gate.h"
#include "app/pos_shell/auth_test_support.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <stdexcept>

using namespace venquil;

namespace pos_login_gate_test {

using namespace venquil::auth_test_support;
using venquil::testing::QmlScreenHarness;

// The key rules are tested without a gate: one digit 0 to 9 is appended while there is room,
// BACKSPACE and CLEAR edit, and another key leaves the PIN as it was.
TEST(PosLoginGateRules, PinKeysAppendDigitsUpToTheLimit) {
    struct Case {
        const char* pin;
        const char* key;
        int max;
        const char* expected;
    };
    // "45" is refused as a whole even though both characters are digits. The Arabic-Indic three
    // counts as a digit in Unicode, so a check with QChar::isDigit() alone would let it in.
    const Case cases[] = {
        {"", "7", 12, "7"},
        {"12", "3", 12, "123"},
        {"12345678", "9", 8, "12345678"},
        {"123", "BACKSPACE", 12, "12"},
        {"", "BACKSPACE", 12, ""},
        {"123", "CLEAR", 12, ""},
        {"12", "X", 12, "12"},
        {"12", "a", 12, "12"},
        {"12", "45", 12, "12"},
        {"12", "\u0663", 12, "12"}, // an Arabic-Indic three is no key of ours
    };
    // The strings go through fromUtf8() because one key lies outside ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(posPinNaToets(QString::fromUtf8(c.pin), QString::fromUtf8(c.key), c.max),
                  QString::fromUtf8(c.expected))
            << c.pin << " + " << c.key;
    // Eleven digits plus one reach the limit of twelve exactly, and the thirteenth digit below is
    // dropped.
    EXPECT_EQ(posPinNaToets(QStringLiteral("12345678901"), QStringLiteral("2"), kPosPinFieldMaxDigits),
              QStringLiteral("123456789012"));
    EXPECT_EQ(posPinNaToets(QStringLiteral("123456789012"), QStringLiteral("3"), kPosPinFieldMaxDigits),
              QStringLiteral("123456789012"));
    // One dot per digit, so the display tells the length of the PIN but not its content.
    EXPECT_EQ(posPinStippen(QStringLiteral("1234")), QStringLiteral("\u25CF\u25CF\u25CF\u25CF"));
    EXPECT_EQ(posPinStippen(QString()), QString());
}

TEST(PosLoginGateRules, HeadingsFollowKioskAndLoginMode) {
    EXPECT_EQ(posLoginGateKop(true), QStringLiteral("Bestelzuil starten"));
    EXPECT_EQ(posLoginGateKop(false), QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    // In kiosk mode the subheading is the same for both login modes; the mode matters only on an
    // ordinary register.
    for (auto mode : {VenquilPosLoginMode::pinOnly, VenquilPosLoginMode::userSelectThenPinOptional})
        EXPECT_EQ(posLoginGateSubkop(true, mode),
                  QStringLiteral("Meld je als medewerker aan; daarna bestellen gasten zelf op dit scherm."));
    EXPECT_EQ(posLoginGateSubkop(false, VenquilPosLoginMode::pinOnly),
              QStringLiteral("Kies een gebruiker en voer je PIN in."));
    EXPECT_EQ(posLoginGateSubkop(false, VenquilPosLoginMode::userSelectThenPinOptional),
              QStringLiteral("Kies een gebruiker om te starten. Gebruikers met PIN krijgen een keypad."));
}

TEST(PosLoginGateRules, TilesAreAtMost220Wide) {
    // The gap between tiles is 12. A width of 220 holds one full tile. At 221 one tile would be
    // too wide, so there are two columns of (221 - 12) / 2 = 104.5.
    EXPECT_EQ(posLoginGateKolommen(220), 1);
    EXPECT_DOUBLE_EQ(posLoginGateTegelBreedte(220), 220);
    EXPECT_EQ(posLoginGateKolommen(221), 2);
    EXPECT_DOUBLE_EQ(posLoginGateTegelBreedte(221), 104.5);
    EXPECT_EQ(posLoginGateKolommen(1232), 6); // 5 × 220 + 4 × 12 = 1148 does not fill it
    // Six columns with five gaps give (1232 - 60) / 6, about 195.3 each, which stays under the
    // maximum.
    EXPECT_LE(posLoginGateTegelBreedte(1232), 220);
    // There is at least one column, even before the layout has a width, so a division by the
    // number of columns cannot divide by zero. A negative width gives a tile width of 0.
    EXPECT_EQ(posLoginGateKolommen(0), 1);
    EXPECT_DOUBLE_EQ(posLoginGateTegelBreedte(-5), 0);
}

// Joins a gate to the sign-in service and the session of the base fixture. The tests act on the
// gate, wait with settled() and then read both the gate and the session, because the signed-in
// user is recorded in the session.
class PosLoginGateTest : public AuthTestBase {
protected:
    PosLoginGateTest() { gate = std::make_unique<PosLoginGateModel>(PosSignInPort::of(*auth), session); }

    // Runs the event loop until the gate has no work left, for at most five seconds. It returns at
    // once when the gate is idle already, so it also fits after calls that start nothing.
    bool settled() {
        return QTest::qWaitFor([this] { return !gate->busy(); }, 5000);
    }
    void loaded() {
        gate->start();
        // An ASSERT needs a function returning void and leaves only that function, so a failure
        // here ends loaded() and is reported for the calling test.
        ASSERT_TRUE(settled());
    }
    // Sends the digits one by one, as the keypad does; a longer string would be refused as a key.
    void typePin(const char* digits) {
        for (const char* d = digits; *d; ++d)
            gate->pinKey(QString(QLatin1Char(*d)));
    }
    // Empty while nobody is signed in, which lets a test compare it with a user id directly.
    QString signedInUser() const { return session.userContext().userId.value_or(QString()); }

    // As a member of the derived class the gate is destroyed before anything the base fixture
    // owns.
    std::unique_ptr<PosLoginGateModel> gate;
};

// Follows one gate through a refusal, a cancel, a sign-in, a sign-out and a sign-in by another
// user, so each step also shows that the step before it left nothing behind.
TEST_F(PosLoginGateTest, ListsTheUsersThenSignsInACashierAtOnceAndAManagerWithPin) {
    EXPECT_TRUE(gate->shown());
    EXPECT_EQ(gate->lijstWeergave(), QStringLiteral("loading")); // the first frame
    loaded();
    ASSERT_EQ(gate->lijstWeergave(), QStringLiteral("users"));
    ASSERT_EQ(gate->users().size(), 2);
    const QVariantMap first = gate->users().front().toMap();
    EXPECT_EQ(first.value(QStringLiteral("displayName")).toString(), QStringLiteral("Kassier"));

    // The manager needs the PIN; a wrong one is refused and the list stays.
    gate->tapUser(QStringLiteral("user-manager"));
    // A tap first starts work with the service; whether a PIN dialog is needed is known only once
    // that has ended.
    ASSERT_TRUE(settled());
    ASSERT_TRUE(gate->pinDialogOpen());
    EXPECT_EQ(gate->pinTitel(), QStringLiteral("PIN voor Manager"));
    // Signing in is not allowed while the PIN is empty.
    EXPECT_FALSE(gate->aanmeldenMag());
    typePin("9999");
    EXPECT_EQ(gate->pinStippen(), QStringLiteral("\u25CF\u25CF\u25CF\u25CF"));
    gate->submitPin();
    EXPECT_FALSE(gate->pinDialogOpen()); // the entered text is never kept
    ASSERT_TRUE(settled());
    EXPECT_EQ(gate->error(), QStringLiteral("Onjuiste PIN"));
    EXPECT_TRUE(gate->shown());

    // "Annuleren" leaves the gate enabled, without error.
    gate->tapUser(QStringLiteral("user-manager"));
    ASSERT_TRUE(settled());
    // These two digits must be gone after the cancel. If they stayed, the next entry would be
    // "111111" and the sign-in below would fail.
    typePin("11");
    gate->cancelPin();
    EXPECT_FALSE(gate->pinDialogOpen());
    EXPECT_FALSE(gate->busy());
    EXPECT_EQ(gate->error(), QString());

    gate->tapUser(QStringLiteral("user-manager"));
    ASSERT_TRUE(settled());
    typePin("1111");
    gate->submitPin();
    ASSERT_TRUE(settled());
    EXPECT_EQ(signedInUser(), QStringLiteral("user-manager"));
    EXPECT_FALSE(gate->shown());

    // A sign-out brings the gate back with a freshly read list: the new user is on it.
    insertUser("user-new", "", "cashier");
    auth->logout();
    // The gate is back as soon as logout() returns; the new list comes later, hence the wait
    // before the users are counted.
    EXPECT_TRUE(gate->shown());
    ASSERT_TRUE(settled());
    EXPECT_EQ(gate->users().size(), 3);

    // The decided rule of the service holds for the gate too: a cashier tile signs in without a dialog.
    gate->tapUser(QStringLiteral("user-new"));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(gate->pinDialogOpen());
    EXPECT_EQ(signedInUser(), QStringLiteral("user-new"));
    EXPECT_FALSE(gate->shown());
}

// Goes through the answers the service can give besides a plain wrong PIN: a code that fits two
// users, a user who is gone, and the wait after too many attempts.
TEST_F(PosLoginGateTest, ACodeAloneAndTheServicesRefusals) {
    loaded();
    gate->openCodeDialog();
    EXPECT_EQ(gate->pinTitel(), QStringLiteral("Code invoeren"));
    // The empty submit leaves the dialog open, which is why typePin() below can go on without
    // opening it again.
    gate->submitPin(); // nothing entered: no attempt
    EXPECT_TRUE(gate->pinDialogOpen());
    EXPECT_FALSE(gate->busy());

    // The manager has 1111 as well, so that code alone no longer points to one user.
    insertUser("user-twin", "1111", "manager");
    typePin("1111");
    gate->submitPin();
    ASSERT_TRUE(settled());
    EXPECT_EQ(gate->error(), QStringLiteral("PIN niet uniek; kies een gebruiker"));

    // A user removed after the list was shown: the tile reloads the list.
    setActive(QStringLiteral("user-twin"), false);
    gate->reload();
    ASSERT_TRUE(settled());
    ASSERT_EQ(gate->users().size(), 2);
    // This user is switched off without a reload, so the gate still has a tile for someone the
    // service no longer accepts.
    setActive(QStringLiteral("user-cashier"), false);
    gate->tapUser(QStringLiteral("user-cashier"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(gate->error(), QStringLiteral("De lijst met gebruikers is bijgewerkt. Kies opnieuw."));
    // The manager is the one user left, after the twin and the cashier have both been made
    // inactive.
    EXPECT_EQ(gate->users().size(), 1);

    // After five wrong PINs the gate shows the wait, also for the right one.
    for (int i = 0; i < 5; ++i) {
        // submitPin() closes the dialog each time, so every attempt opens it anew.
        gate->openCodeDialog();
        typePin("9876");
        gate->submitPin();
        ASSERT_TRUE(settled());
    }
    gate->openCodeDialog();
    // 1111 belongs to one active user again, so the refusal comes from the wait and not from the
    // code.
    typePin("1111");
    gate->submitPin();
    ASSERT_TRUE(settled());
    EXPECT_EQ(gate->error(),
              QStringLiteral("Te veel onjuiste pogingen. Probeer het over 30 seconden opnieuw."));
    EXPECT_TRUE(gate->shown());

    // The support code opens the owner session, which hides the gate like any sign-in.
    clock.advanceSeconds(30);
    // The test clock has moved on by the 30 seconds named in the message; no real time passes.
    gate->openCodeDialog();
    typePin(kSupportCode);
    gate->submitPin();
    ASSERT_TRUE(settled());
    // The owner is recognised by this flag on the session, not by a user id from the list.
    EXPECT_TRUE(session.userContext().isSystemOwner);
    EXPECT_FALSE(gate->shown());
}

// A refused PIN is said to the one who typed it: the next user who asks for the code dialog, or a sign-in
// that leaves the gate, no longer sees it.
TEST_F(PosLoginGateTest, ARefusedPinIsNotShownToTheNextUser) {
    loaded();
    // The error is asserted inside the helper, so the checks after it cannot pass merely because
    // no error was ever set.
    const auto refuse = [this] {
        gate->openCodeDialog();
        typePin("9999");
        gate->submitPin();
        ASSERT_TRUE(settled());
        ASSERT_EQ(gate->error(), QStringLiteral("Onjuiste PIN"));
    };
    refuse();
    gate->openCodeDialog();
    EXPECT_EQ(gate->error(), QString());
    // Cancelling must not bring the old message back.
    gate->cancelPin();
    EXPECT_EQ(gate->error(), QString());

    refuse();
    // This sign-in does not use the gate's dialog, so the gate has to clear its message when the
    // session changes and not only in its own sign-in path.
    ASSERT_EQ(pin("2222"), VenquilLoginResult(VenquilLoginOk{}));
    EXPECT_FALSE(gate->shown());
    EXPECT_EQ(gate->error(), QString());
}

TEST_F(PosLoginGateTest, CodeOnlyModeShowsNoTiles) {
    // The mode is set before the list is read, so the gate has no moment with tiles.
    gate->setLoginMode(VenquilPosLoginMode::pinOnly);
    loaded();
    EXPECT_EQ(gate->lijstWeergave(), QStringLiteral("none"));
    // The screen has no tiles in this mode, but the call itself must be refused too: no work
    // starts and nobody is signed in.
    gate->tapUser(QStringLiteral("user-cashier"));
    EXPECT_FALSE(gate->busy());
    EXPECT_FALSE(session.userContext().userId);
}

// Three outcomes of a read are kept apart: a list without users is "empty", a read that throws is
// "failed", and a failure after a good read leaves the view at "users".
TEST_F(PosLoginGateTest, AnEmptyOrUnreadableListOffersReload) {
    // Making all users inactive in the database gives an empty list while the read itself
    // succeeds.
    db.run([](AppDatabase& d) { d.connection().execute("UPDATE local_users SET is_active = 0"); });
    loaded();
    EXPECT_EQ(gate->lijstWeergave(), QStringLiteral("empty"));
    db.run([](AppDatabase& d) { d.connection().execute("UPDATE local_users SET is_active = 1"); });
    gate->reload();
    ASSERT_TRUE(settled());
    EXPECT_EQ(gate->lijstWeergave(), QStringLiteral("users"));

    bool failing = true;
    PosSignInPort port = PosSignInPort::of(*auth);
    // The original function is copied out first. The replacement calls the copy; calling
    // port.listUsers there would make it call itself without end.
    auto real = port.listUsers;
    // The lambda has no co_await or co_return, so it is an ordinary function and not a coroutine.
    // The exception leaves the call itself and is not stored in a task, and the gate has to cope
    // with that too.
    port.listUsers = [&failing, real]() -> QCoro::Task<std::vector<VenquilSelectableUser>> {
        if (failing)
            throw std::runtime_error("database is locked");
        return real();
    };
    PosLoginGateModel broken(port, session);
    broken.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !broken.busy(); }, 5000));
    EXPECT_EQ(broken.lijstWeergave(), QStringLiteral("failed"));
    EXPECT_EQ(broken.error(), QStringLiteral("Gebruikers laden mislukt"));
    // The lambda holds a reference to this flag, so the existing gate sees the change without a
    // new port.
    failing = false;
    broken.reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !broken.busy(); }, 5000));
    EXPECT_EQ(broken.lijstWeergave(), QStringLiteral("users"));
    // A failed reload after a successful one keeps the tiles and shows the error above them.
    failing = true;
    broken.reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !broken.busy(); }, 5000));
    EXPECT_EQ(broken.lijstWeergave(), QStringLiteral("users"));
    EXPECT_EQ(broken.error(), QStringLiteral("Gebruikers laden mislukt"));
}

// A reload is tried in three states: after an empty list, during a first read, and with users
// already on the screen. Only the last one must start nothing.
TEST_F(PosLoginGateTest, AListThatCameTooEarlyIsReadAgainWhenUsersMayHaveChanged) {
    // As at a first start: the gate lists before the sales session created the operators.
    db.run([](AppDatabase& d) { d.connection().execute("UPDATE local_users SET is_active = 0"); });
    loaded();
    EXPECT_EQ(gate->lijstWeergave(), QStringLiteral("empty"));
    db.run([](AppDatabase& d) { d.connection().execute("UPDATE local_users SET is_active = 1"); });
    gate->usersMayHaveChanged();
    ASSERT_TRUE(settled());
    EXPECT_EQ(gate->lijstWeergave(), QStringLiteral("users"));

    // A change while the first list is being read: read again once it ends. The change is stored before it
    // is announced, as the session does; the first read may or may not have ended by then.
    PosLoginGateModel early(PosSignInPort::of(*auth), session);
    db.run([](AppDatabase& d) { d.connection().execute("UPDATE local_users SET is_active = 0"); });
    early.start();
    db.run([](AppDatabase& d) { d.connection().execute("UPDATE local_users SET is_active = 1"); });
    early.usersMayHaveChanged();
    // Waits for the view and not for busy() to end: the gate may be idle for a moment between the
    // first read and the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return early.lijstWeergave() == QStringLiteral("users"); }, 5000));

    // A list with users is left as it is.
    const int before = static_cast<int>(gate->users().size());
    gate->usersMayHaveChanged();
    // Checked straight after the call, without running the event loop, so a read that had just
    // started would still show as busy.
    EXPECT_FALSE(gate->busy());
    EXPECT_EQ(gate->users().size(), before);
}

TEST_F(PosLoginGateTest, AManagerWithoutPinSignsInOnlyByChoosingOne) {
    // An empty string takes the PIN away, which sends this manager to the dialog for a first PIN
    // instead of the usual one.
    setPin(QStringLiteral("user-manager"), QString());
    loaded();
    // The gate owns this dialog model, so the reference is good only as long as the gate lives.
    EerstePincodeDialoogModel& dialoog = *gate->eerstePincode();

    // "Later" signs nobody in.
    gate->tapUser(QStringLiteral("user-manager"));
    // The wait is on the dialog itself, since its opening is what the tap should lead to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialoog.isOpen(); }, 5000));
    EXPECT_EQ(dialoog.titel(), QStringLiteral("Kies een pincode voor Manager"));
    dialoog.later();
    EXPECT_FALSE(session.userContext().userId);

    // A PIN taken by someone else is refused with the service's text, then a free one signs in.
    gate->tapUser(QStringLiteral("user-manager"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialoog.isOpen(); }, 5000));
    // "2222", "Volgende", "2222", "Opslaan".
    for (const char* k : {"2", "2", "2", "2"})
        dialoog.key(QString::fromLatin1(k));
    dialoog.verder();
    for (const char* k : {"2", "2", "2", "2"})
        dialoog.key(QString::fromLatin1(k));
    dialoog.verder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoog.saving(); }, 5000));
    EXPECT_EQ(dialoog.error(), QStringLiteral("Deze pincode is al in gebruik. Kies een andere."));
    // After the refusal the dialog is back at its first step, so another PIN again has to be
    // entered twice.
    EXPECT_FALSE(dialoog.tweedeStap());
    EXPECT_FALSE(session.userContext().userId);

    // Both rounds type the same five digits, so the repeat matches and the second verder() saves
    // and signs in.
    for (int step = 0; step < 2; ++step) {
        for (const char* k : {"2", "4", "6", "8", "0"})
            dialoog.key(QString::fromLatin1(k));
        dialoog.verder();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoog.isOpen(); }, 5000));
    EXPECT_EQ(signedInUser(), QStringLiteral("user-manager"));
    EXPECT_FALSE(gate->shown());
    auth->logout();
    // Signing in again with 24680 proves that the PIN was stored and did not merely open this one
    // session.
    EXPECT_EQ(pin("24680"), VenquilLoginResult(VenquilLoginOk{}));
}

// The real screen: list, tile, keypad, sign-in; the three looks of the gate as screenshots.
class PosLoginGateScreenTest : public PosLoginGateTest {
protected:
    // Shows the overlay on the fixture's own gate, so a test can tap the screen and read the model
    // side by side. The model is passed as an initial property because a required QML property
    // must have its value when the object is created.
    bool show(QmlScreenHarness& harness) {
        return harness.loadInline(
            "import QtQuick\nimport Venquil.Controls\n"
            "Item { id: root; required property PosLoginGateModel gateModel\n"
            "  PosLoginGateOverlay { anchors.fill: parent; viewModel: root.gateModel } }",
            {{QStringLiteral("gateModel"), QVariant::fromValue<QObject*>(gate.get())}});
    }
    // Key names are the prefix, a hyphen and the digit, such as "pin-login-1". The prefix selects
    // the dialog, so the same helper serves the sign-in dialog and the first PIN.
    bool tapKeys(QmlScreenHarness& harness, const QString& prefix, const char* digits) {
        for (const char* d = digits; *d; ++d)
            if (!harness.click(prefix + QLatin1Char('-') + QLatin1Char(*d)))
                return false;
        return true;
    }
};

TEST_F(PosLoginGateScreenTest, APinTypedOnTheKeypadSignsTheManagerIn) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness;
    ASSERT_TRUE(show(harness)) << harness.errors().toStdString();
    // The test does not start the gate itself: showing the overlay sets off the reading of the
    // list, and the tile appears once that is done.
    ASSERT_TRUE(
        harness.waitFor([&] { return harness.isShown(QStringLiteral("pos-login-user-user-manager")); }));
    EXPECT_EQ(harness.property(QStringLiteral("pos-login-heading"), "text").toString(),
              QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    harness.saveScreenshot(QStringLiteral("login-gate-naam-en-code"));

    ASSERT_TRUE(harness.click(QStringLiteral("pos-login-user-user-manager")));
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown(QStringLiteral("pin-login-1")); }));
    EXPECT_FALSE(harness.property(QStringLiteral("pos-login-pin-submit"), "enabled").toBool());
    // 1112, Backspace and 1 make 1111, so the sign-in succeeds only if the correction on the
    // keypad works.
    ASSERT_TRUE(tapKeys(harness, QStringLiteral("pin-login"), "1112"));
    ASSERT_TRUE(harness.click(QStringLiteral("pin-login-backspace")));
    ASSERT_TRUE(tapKeys(harness, QStringLiteral("pin-login"), "1"));
    EXPECT_EQ(harness.property(QStringLiteral("pos-login-pin-display"), "text").toString(),
              QStringLiteral("\u25CF\u25CF\u25CF\u25CF"));
    harness.saveScreenshot(QStringLiteral("login-gate-pin-dialoog"));
    ASSERT_TRUE(harness.click(QStringLiteral("pos-login-pin-submit")));
    // The service answers later than the click, so the test waits for the session and then for the
    // gate to disappear.
    ASSERT_TRUE(harness.waitFor([&] { return signedInUser() == QStringLiteral("user-manager"); }));
    EXPECT_TRUE(harness.waitFor([&] { return !harness.isShown(QStringLiteral("pos-login-gate")); }));
}

// A small, the usual and a large register screen: tiles, buttons and the PIN dialog stay inside the window.
TEST_F(PosLoginGateScreenTest, TheGateAndItsPinDialogFitSmallUsualAndLargeScreens) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // A new harness is made for each size, while the same gate is shown three times. No sign-in
    // takes place, so the gate is still there in the next round.
    for (const QSize size : {QSize(800, 600), QSize(1280, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        QmlScreenHarness harness(size);
        ASSERT_TRUE(show(harness)) << harness.errors().toStdString();
        ASSERT_TRUE(
            harness.waitFor([&] { return harness.isShown(QStringLiteral("pos-login-user-user-manager")); }));
        // Tells whether an item lies wholly inside the window. A missing item counts as outside,
        // so a wrong name fails the test and does not pass it.
        const auto inside = [&](const QString& name) {
            QQuickItem* item = harness.find(name);
            if (item == nullptr)
                return false;
            // The item's own rectangle is mapped to the scene, because x and y are relative to the
            // parent and would say nothing about the window.
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return box.left() >= 0 && box.top() >= 0 && box.right() <= size.width() &&
                   box.bottom() <= size.height();
        };
        EXPECT_TRUE(inside(QStringLiteral("pos-login-heading")));
        EXPECT_TRUE(inside(QStringLiteral("pos-login-user-user-manager")));
        // The size becomes part of the name, for example "800x600", so the screenshots do not
        // overwrite one another.
        const QString suffix = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        harness.saveScreenshot(QStringLiteral("login-gate-") + suffix);
        ASSERT_TRUE(harness.click(QStringLiteral("pos-login-user-user-manager")));
        ASSERT_TRUE(harness.waitFor([&] { return harness.isShown(QStringLiteral("pin-login-1")); }));
        EXPECT_TRUE(inside(QStringLiteral("pin-login-clear")));
        EXPECT_TRUE(inside(QStringLiteral("pos-login-pin-submit")));
        harness.saveScreenshot(QStringLiteral("login-gate-pin-") + suffix);
    }
}

TEST_F(PosLoginGateScreenTest, TheFirstPinIsChosenOnTheKeypadAndSignsIn) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    setPin(QStringLiteral("user-manager"), QString());
    QmlScreenHarness harness;
    ASSERT_TRUE(show(harness)) << harness.errors().toStdString();
    ASSERT_TRUE(
        harness.waitFor([&] { return harness.isShown(QStringLiteral("pos-login-user-user-manager")); }));
    ASSERT_TRUE(harness.click(QStringLiteral("pos-login-user-user-manager")));
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown(QStringLiteral("eerste-pincode-5")); }));
    // Three digits are one too few: the step button stays disabled until the fourth.
    ASSERT_TRUE(tapKeys(harness, QStringLiteral("eerste-pincode"), "123"));
    EXPECT_FALSE(harness.property(QStringLiteral("eerste-pincode-verder"), "enabled").toBool());
    ASSERT_TRUE(tapKeys(harness, QStringLiteral("eerste-pincode"), "4"));
    harness.saveScreenshot(QStringLiteral("eerste-pincode-stap-1"));
    ASSERT_TRUE(harness.click(QStringLiteral("eerste-pincode-verder")));
    EXPECT_EQ(harness.property(QStringLiteral("eerste-pincode-titel"), "text").toString(),
              QStringLiteral("Herhaal de pincode"));
    // The first entry was 1234, so this repeat differs in its last digit.
    ASSERT_TRUE(tapKeys(harness, QStringLiteral("eerste-pincode"), "1235"));
    ASSERT_TRUE(harness.click(QStringLiteral("eerste-pincode-verder")));
    EXPECT_EQ(harness.property(QStringLiteral("eerste-pincode-fout"), "text").toString(),
              QStringLiteral("De pincodes zijn niet gelijk. Kies er opnieuw een."));
    harness.saveScreenshot(QStringLiteral("eerste-pincode-niet-gelijk"));
    // The mismatch threw away both entries. The new PIN therefore takes two full rounds, one to
    // choose it and one to repeat it.
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(tapKeys(harness, QStringLiteral("eerste-pincode"), "97531"));
        ASSERT_TRUE(harness.click(QStringLiteral("eerste-pincode-verder")));
    }
    ASSERT_TRUE(harness.waitFor([&] { return signedInUser() == QStringLiteral("user-manager"); }));
    EXPECT_TRUE(harness.waitFor([&] { return !harness.isShown(QStringLiteral("eerste-pincode-dialoog")); }));
}

// Everything the program logs while a test types; a PIN typed on the keyboard must never be in it.
QStringList gLogged;
// Qt takes the message handler as a plain function pointer, which cannot capture anything, so the
// lines go into a global list.
void keepLogLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    gLogged << message;
}

// The physical keyboard in both PIN dialogs of the gate: digits and Backspace, letters never reach the PIN,
// Enter signs in or takes the next step, Escape cancels the sign-in dialog; the typed digits appear as dots
// only and are never logged.
TEST_F(PosLoginGateScreenTest, PinsTypedOnThePhysicalKeyboardSignInAndAreNeverShownOrLogged) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness;
    ASSERT_TRUE(show(harness)) << harness.errors().toStdString();
    // Keys are sent to the window, which passes them to the item with focus. This tests that the
    // dialog has the focus as well as how it handles the keys.
    QQuickView* window = &harness.view();
    ASSERT_TRUE(
        harness.waitFor([&] { return harness.isShown(QStringLiteral("pos-login-user-user-manager")); }));
    // The list is global and keeps its lines between tests, so it is emptied before the handler is
    // set.
    gLogged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);

    // Escape leaves the dialog without a sign-in attempt.
    ASSERT_TRUE(harness.click(QStringLiteral("pos-login-user-user-manager")));
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown(QStringLiteral("pin-login-1")); }));
    harness.typeKeys("11");
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(harness.waitFor([&] { return !harness.isShown(QStringLiteral("pin-login-1")); }));
    // No error and no work in progress show that Escape did not submit the two digits.
    EXPECT_EQ(gate->error(), QString());
    EXPECT_FALSE(gate->busy());

    // Enter on an empty entry does nothing; letters change nothing; 1111 with a correction signs in.
    ASSERT_TRUE(harness.click(QStringLiteral("pos-login-user-user-manager")));
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown(QStringLiteral("pin-login-1")); }));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(harness.isShown(QStringLiteral("pin-login-1")));
    // The letters drop out and leave 1119. Backspace makes that 111, and the 1 from the number pad
    // completes 1111.
    harness.typeKeys("1a1b19");
    QTest::keyClick(window, Qt::Key_Backspace);
    // Keys of the number pad carry this modifier, so a check that accepts only keys without
    // modifiers would miss them.
    QTest::keyClick(window, '1', Qt::KeypadModifier);
    EXPECT_EQ(harness.property(QStringLiteral("pos-login-pin-display"), "text").toString(),
              QStringLiteral("\u25CF\u25CF\u25CF\u25CF"));
    harness.saveScreenshot(QStringLiteral("login-gate-pin-toetsenbord"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(harness.waitFor([&] { return signedInUser() == QStringLiteral("user-manager"); }));

    // The first PIN: Enter below four digits does nothing; the step button by touch keeps the keyboard.
    auth->logout();
    // The PIN is removed after the sign-out, so that the next tap leads to the dialog for a first
    // PIN.
    setPin(QStringLiteral("user-manager"), QString());
    ASSERT_TRUE(
        harness.waitFor([&] { return harness.isShown(QStringLiteral("pos-login-user-user-manager")); }));
    ASSERT_TRUE(harness.click(QStringLiteral("pos-login-user-user-manager")));
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown(QStringLiteral("eerste-pincode-5")); }));
    harness.typeKeys("246");
    QTest::keyClick(window, Qt::Key_Return);
    // The unchanged title shows that the dialog is still at its first step after Enter with three
    // digits.
    EXPECT_EQ(harness.property(QStringLiteral("eerste-pincode-titel"), "text").toString(),
              QStringLiteral("Kies een pincode voor Manager"));
    // The x is ignored and the 8 makes it 2468. The 246 from before must still be there, so the
    // refused Enter did not clear the entry.
    harness.typeKeys("x8");
    EXPECT_EQ(harness.property(QStringLiteral("eerste-pincode-display"), "text").toString(),
              QStringLiteral("\u25CF\u25CF\u25CF\u25CF"));
    harness.saveScreenshot(QStringLiteral("eerste-pincode-toetsenbord"));
    // A click can move the focus to the button. The keys typed below arrive only if the dialog
    // keeps or takes back the keyboard.
    ASSERT_TRUE(harness.click(QStringLiteral("eerste-pincode-verder")));
    EXPECT_EQ(harness.property(QStringLiteral("eerste-pincode-titel"), "text").toString(),
              QStringLiteral("Herhaal de pincode"));
    // Escape is not the dialog's; a held key repeats; a key-up alone types nothing.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(harness.isShown(QStringLiteral("eerste-pincode-5")));
    harness.typeKeys("24");
    // The last argument marks the event as an automatic repeat. The 6 comes in through this event
    // alone, so the PIN would be one digit short if repeats were dropped.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"), true);
    QCoreApplication::sendEvent(window, &repeat);
    // If key releases were typed as well, this 7 would turn the repeat into 24678 and it would no
    // longer match 2468.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    // sendEvent() delivers at once and does not take ownership, which is why the events can live
    // on the stack.
    QCoreApplication::sendEvent(window, &up);
    QTest::keyClick(window, '8');
    // Qt has two codes: Key_Enter for the number pad and Key_Return for the main key. Both must
    // work, and the main one was used above.
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(harness.waitFor([&] { return signedInUser() == QStringLiteral("user-manager"); }));
    EXPECT_TRUE(harness.waitFor([&] { return !harness.isShown(QStringLiteral("eerste-pincode-5")); }));
    auth->logout();
    EXPECT_EQ(pin("2468"), VenquilLoginResult(VenquilLoginOk{}));

    // The former handler goes back before the lines are checked, so messages from the checks are
    // not collected too.
    qInstallMessageHandler(previous);
    for (const QString& line : std::as_const(gLogged)) {
        // Both PINs typed in this test are looked for in every line that was kept.
        EXPECT_FALSE(line.contains(QStringLiteral("1111"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("2468"))) << line.toStdString();
    }
}

TEST_F(PosLoginGateScreenTest, CodeOnlyAndKioskLooks) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Set before the overlay is shown, so the first frame is already without tiles.
    gate->setLoginMode(VenquilPosLoginMode::pinOnly);
    QmlScreenHarness harness;
    ASSERT_TRUE(show(harness)) << harness.errors().toStdString();
    // The list is read in this mode too, although it is not shown. Waiting for it makes the two
    // checks below meaningful: the tiles are absent by choice and not because they are still to
    // come.
    ASSERT_TRUE(harness.waitFor([&] { return !gate->busy() && gate->userList().has_value(); }));
    harness.settle();
    EXPECT_FALSE(harness.isShown(QStringLiteral("pos-login-users")));
    EXPECT_FALSE(harness.isShown(QStringLiteral("pos-login-loading")));
    EXPECT_EQ(harness.property(QStringLiteral("pos-login-subheading"), "text").toString(),
              QStringLiteral("Kies een gebruiker en voer je PIN in."));
    harness.saveScreenshot(QStringLiteral("login-gate-alleen-code"));

    ASSERT_TRUE(harness.click(QStringLiteral("pos-login-code-button")));
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown(QStringLiteral("pin-login-2")); }));
    // No user was chosen, so the code alone has to lead to the cashier.
    ASSERT_TRUE(tapKeys(harness, QStringLiteral("pin-login"), "2222"));
    ASSERT_TRUE(harness.click(QStringLiteral("pos-login-pin-submit")));
    ASSERT_TRUE(harness.waitFor([&] { return signedInUser() == QStringLiteral("user-cashier"); }));

    // Mode and kiosk are changed while the cashier is signed in and the gate is hidden. The
    // sign-out then brings the gate back with its tiles and the kiosk heading.
    gate->setLoginMode(VenquilPosLoginMode::userSelectThenPinOptional);
    gate->setKioskMode(true);
    auth->logout();
    ASSERT_TRUE(
        harness.waitFor([&] { return harness.isShown(QStringLiteral("pos-login-user-user-cashier")); }));
    EXPECT_EQ(harness.property(QStringLiteral("pos-login-heading"), "text").toString(),
              QStringLiteral("Bestelzuil starten"));
    harness.saveScreenshot(QStringLiteral("login-gate-kiosk"));
}

} // namespace pos_login_gate_test
