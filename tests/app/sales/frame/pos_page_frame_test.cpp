/*
 * Covers the frame around the sales page: role label, compact bottom bar, notices, exit dialog,
 * user menu, sign-out and device type. The pure functions are checked with tables. The rest drives
 * a PosShellPageState built on a register's session and reads its flags, its last notice and its
 * signals, in some tests through a PosPageFrame attached with setPage. Feedback is delivered
 * through the event loop, so those tests must let events run before they look.
 */
#include "app/branding/venquil_semantic_colors.h"
#include "app/controls/login/pos_user_menu.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "app/sales/frame/pos_page_frame.h"
#include "app/sales/sales_page_fixture.h"
#include "core/navigation/venquil_navigation_target.h"
#include "support/qstring_print.h"

#include <QSignalSpy>

using namespace venquil;

namespace pos_page_frame_test {

using venquil::sales_page_fixture::SalesRegister;

// Builds a minimal signed-in user. The id and name are fixed because the label cases differ only
// in role and ownership.
VenquilUserContext user(VenquilUserRole role, bool owner = false) {
    VenquilUserContext context;
    context.userId = QStringLiteral("u-1");
    context.role = role;
    context.displayName = QStringLiteral("Sanne");
    context.isSystemOwner = owner;
    return context;
}

// The local role name is trimmed before use, and a name of blanks counts as none, so the third
// case falls back to Manager. Ownership wins even when a local name is present.
TEST(PosPageFrameTest, RoleLabelPrefersOwnerThenLocalRoleThenRole) {
    const struct {
        VenquilUserContext context;
        std::optional<QString> roleName;
        const char* expected;
    } cases[] = {
        {user(VenquilUserRole::cashier, true), QStringLiteral("Bediening"), "Owner Admin"},
        {user(VenquilUserRole::cashier), QStringLiteral("  Bediening "), "Bediening"},
        {user(VenquilUserRole::manager), QStringLiteral("   "), "Manager"},
        {user(VenquilUserRole::admin), std::nullopt, "Admin"},
        {user(VenquilUserRole::cashier), std::nullopt, "Kassier"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(posShellRoleLabel(c.context, c.roleName), QString::fromUtf8(c.expected));
}

TEST(PosPageFrameTest, CompactBottomBarOnlyOnTheTillInCompactMode) {
    using T = VenquilNavigationTarget;
    // All three arguments must agree: the leading flag unset, the till as target and the compact
    // mode. The checks below change one of them at a time.
    EXPECT_TRUE(posShowsCompactBottomBar(false, T::kassa, PosLayoutMode::compact));
    EXPECT_FALSE(posShowsCompactBottomBar(false, T::rapportage, PosLayoutMode::compact));
    EXPECT_FALSE(posShowsCompactBottomBar(true, T::kassa, PosLayoutMode::compact));
    for (const PosLayoutMode mode : {PosLayoutMode::standard, PosLayoutMode::wide, PosLayoutMode::portrait})
        EXPECT_FALSE(posShowsCompactBottomBar(false, T::kassa, mode));
}

TEST(PosPageFrameTest, CheckoutNeedsLinesAnOrderAndAnIdleSession) {
    PosReceiptLineView line;
    line.id = QStringLiteral("l-1");
    // A bill that can be checked out needs both parts, the order id and at least one line. The
    // cases below start from this state and take one thing away.
    const PosShellState withLines =
        PosShellState().copyWith({.activeOrderId = QStringLiteral("o-1"), .receiptLines = QList{line}});
    const struct {
        const char* name;
        PosShellState state;
        PosCompactBottomBarEnables expected;
    } cases[] = {
        {"empty bill", PosShellState(), {true, true, true, false}},
        {"bill with lines", withLines, {true, true, true, true}},
        {"command running", withLines.copyWith({.isBusy = true}), {false, true, false, false}},
        {"lines without an order",
         withLines.copyWith({.clearActiveOrderId = true}),
         {true, true, true, false}},
    };
    // The last flag of the expected set is checkout. It is true only in the case with lines, an
    // order and no running command. A running command also turns off the first and third, while
    // the second stays on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(posCompactBottomBarEnables(c.state), c.expected);
    }
}

TEST(PosPageFrameTest, NoticeColoursByKind) {
    // The error colours are compared with the light palette, so they follow a change there. The
    // warning background and the dark default colours are literal values and must be edited here
    // when they change.
    const PosNoticeColors error = posNoticeColors(QStringLiteral("error"), false);
    EXPECT_EQ(error.background, VenquilSemanticColors::light().danger);
    EXPECT_EQ(error.text, VenquilSemanticColors::light().onDanger);
    EXPECT_EQ(posNoticeColors(QStringLiteral("warning"), false).background, 0xFFEF6C00u);
    const PosNoticeColors plain = posNoticeColors(QStringLiteral("default"), true);
    EXPECT_EQ(plain.background, 0xFF1E293Bu); // the dark snack-bar background
    EXPECT_EQ(plain.text, 0xFFE2E8F0u);
}

// The session's feedback shows once per version, after the current event, as an error notice for
// errors; a new version with the same text shows again.
TEST(PosPageFrameTest, FeedbackShowsOncePerVersion) {
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    QSignalSpy notices(&page, &PosShellPageState::noticeChanged);

    const PosShellState first = PosShellState().copyWith(
        {.feedbackMessage = QStringLiteral("Bon geparkeerd."), .feedbackVersion = 1});
    // The call only queues the notice. Showing it at once would change the page while its state is
    // being rebuilt, so the count stays zero until the event loop has run.
    page._showFeedbackIfNeeded(first);
    EXPECT_EQ(notices.count(), 0); // not during the rebuild
    ASSERT_TRUE(reg.waitUntil([&] { return notices.count() == 1; }));
    ASSERT_TRUE(page.lastNotice());
    // Compares the whole notice, so a change in duration, kind or bottom margin fails here as well
    // as a change in the text.
    EXPECT_EQ(*page.lastNotice(), (PosPageNotice{QStringLiteral("Bon geparkeerd."), 1400,
                                                 QStringLiteral("default"), 112, QString(), false}));

    // Neither call may show anything: the first repeats version 1, the second has a new version
    // but no message. Running the events afterwards gives a wrongly queued notice the chance to
    // appear.
    page._showFeedbackIfNeeded(first);
    page._showFeedbackIfNeeded(PosShellState().copyWith({.feedbackVersion = 2}));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(), 1);

    // The text is the same as in version 1, so it is the higher version that makes it show again.
    // At 15 characters the error gets the minimum of 4000 ms.
    page._showFeedbackIfNeeded(first.copyWith({.feedbackMessage = QStringLiteral("Bon geparkeerd."),
                                               .feedbackKind = QStringLiteral("error"),
                                               .feedbackVersion = 3}));
    ASSERT_TRUE(reg.waitUntil([&] { return notices.count() == 2; }));
    EXPECT_EQ(page.lastNotice()->kind, QStringLiteral("error"));
    EXPECT_EQ(page.lastNotice()->durationMs, 4000);

    // The held-in-queue warning (96 characters) stays long enough to be read.
    const QString held =
        QStringLiteral("Bon staat in de wachtrij van de printer: de printer drukt hem af zodra "
                       "zijn wachtrij weer loopt.");
    // The duration follows from the length: 2000 + 96 x 60 = 7760 ms.
    page._showFeedbackIfNeeded(first.copyWith(
        {.feedbackMessage = held, .feedbackKind = QStringLiteral("warning"), .feedbackVersion = 4}));
    ASSERT_TRUE(reg.waitUntil([&] { return notices.count() == 3; }));
    EXPECT_EQ(*page.lastNotice(),
              (PosPageNotice{held, 7760, QStringLiteral("warning"), 112, QString(), false}));
}

// Plain feedback shows 1400 ms; an error or warning stays by its length, at least 4 s and at most 15 s.
TEST(PosPageFrameTest, ErrorsAndWarningsStayByTheirLength) {
    const struct {
        int length;
        const char* kind;
        int ms;
    } cases[] = {
        {90, "success", 1400}, {90, "default", 1400}, {10, "error", 4000},   {20, "warning", 4000},
        {90, "warning", 7400}, {150, "error", 11000}, {400, "error", 15000},
    };
    // The expected times for errors and warnings fit 2000 ms plus 60 ms per character, then held
    // within the limits. So 90 characters give 7400 and 150 give 11000, while 10 would give 2600
    // and is raised to 4000, and 400 would give 26000 and is cut to 15000.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.length));
        EXPECT_EQ(
            posFeedbackNoticeDurationMs(QString(c.length, QLatin1Char('x')), QString::fromLatin1(c.kind)),
            c.ms);
    }
    // Success has no look of its own and becomes the default kind; a warning keeps its kind.
    EXPECT_EQ(posFeedbackNoticeKind(QStringLiteral("success")), QStringLiteral("default"));
    EXPECT_EQ(posFeedbackNoticeKind(QStringLiteral("warning")), QStringLiteral("warning"));
}

TEST(PosPageFrameTest, FeedbackOfAPageThatWentAwayIsDropped) {
    SalesRegister reg;
    auto page = std::make_unique<PosShellPageState>(*reg.session, false);
    page->_showFeedbackIfNeeded(
        PosShellState().copyWith({.feedbackMessage = QStringLiteral("Later"), .feedbackVersion = 7}));
    // The page must go before the events run, so that its queued feedback is still waiting when it
    // is destroyed. The test passes by getting through the next line without touching the dead
    // page.
    page.reset();
    QCoreApplication::processEvents(); // nothing left to run
    SUCCEED();
}

TEST(PosPageFrameTest, ExitAsksAndOnlyTheConfirmationEnds) {
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    QSignalSpy exits(&page, &PosShellPageState::exitRequested);

    // An open dialog counts as one modal layer. Both answers must take it off again, or the page
    // would go on believing that something lies over it.
    page._handleExit();
    EXPECT_TRUE(page.exitDialogOpen());
    EXPECT_EQ(page.modalDepth(), 1);
    page._answerExitDialog(false);
    EXPECT_FALSE(page.exitDialogOpen());
    EXPECT_EQ(page.modalDepth(), 0);
    EXPECT_EQ(exits.count(), 0);

    page._handleExit();
    page._answerExitDialog(true);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(page.modalDepth(), 0);

    // On a kiosk the login gate's exit needs a signed-in staff member.
    page._exitFromLoginGate(true);
    EXPECT_FALSE(page.exitDialogOpen());
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    page._exitFromLoginGate(false);
    EXPECT_TRUE(page.exitDialogOpen());
}

TEST(PosPageFrameTest, MenuButtonUserMenuAndDrawerLock) {
    SalesRegister reg;
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    PosPageFrame frame;
    // The frame reads everything from the page, so it has to be attached before the page is driven
    // and the frame is queried.
    frame.setPage(&page);

    // No operator is signed in yet, so the menu button answers with a notice of 1800 ms, longer
    // than the 1400 ms of plain feedback.
    page._openDrawerFromMenu();
    EXPECT_FALSE(page.drawerOpen());
    EXPECT_EQ(page.lastNotice()->durationMs, 1800);

    reg.signIn();
    page._openDrawerFromMenu();
    EXPECT_TRUE(page.drawerOpen());
    // However the drawer closes, the support tools lock again.
    page.setDrawerOpen(false);
    EXPECT_FALSE(reg.session->supportOwnerAdmin().adminToolsUnlocked());

    QSignalSpy focus(&page, &PosShellPageState::focusReleaseRequested);
    page._openUserMenu();
    EXPECT_TRUE(page.userMenuOpen());
    EXPECT_EQ(focus.count(), 1);
    ASSERT_NE(frame.userMenu(), nullptr);
    // The expected text is built from the session with the label function tested above, so it
    // stays right whatever role name the register's user has.
    EXPECT_EQ(frame.userMenu()->rolTekst(),
              QStringLiteral("Rol: ") + posShellRoleLabel(reg.session->settings().userContext(),
                                                          reg.session->settings().rolNaam()));
    // Closing the menu is not a sign-out, so the operator must still be there.
    frame.closeUserMenu();
    EXPECT_FALSE(page.userMenuOpen());
    EXPECT_TRUE(page.operatorPresent());
}

TEST(PosPageFrameTest, SignOutIsRefusedWhileATableIsActive) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    ASSERT_FALSE(reg.controller().state().tables().isEmpty());
    // An active table is what blocks the sign-out, so the test first makes sure that tables exist
    // and that one was really opened.
    QCoro::waitFor(reg.controller().openTable(reg.controller().state().tables().front().id));
    ASSERT_TRUE(reg.controller().state().activeTableId().has_value());

    page.setUserMenuOpen(true);
    // The sign-out is a coroutine and is waited for to its end. The menu closes even though the
    // sign-out is refused, so the notice is not hidden behind it.
    QCoro::waitFor(page._signOutFromUserMenu());
    EXPECT_FALSE(page.userMenuOpen());
    EXPECT_TRUE(page.operatorPresent());
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(
        page.lastNotice()->text,
        QStringLiteral("Er is nog een actieve tafel. Sluit de tafel of werk de bon af voordat u afmeldt."));
    EXPECT_EQ(page.lastNotice()->bottomMargin, 16);
}

TEST(PosPageFrameTest, SignOutWithAnEmptyBillSignsOut) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    // With no table active and no lines on the bill nothing holds the sign-out back, and no
    // question is asked.
    QCoro::waitFor(page._signOutFromUserMenu());
    EXPECT_FALSE(page.operatorPresent());
}

TEST(PosPageFrameTest, DeviceTypeAndLayersFollowTheSession) {
    SalesRegister reg;
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    PosPageFrame frame;
    frame.setPage(&page);
    EXPECT_FALSE(frame.isKds());
    EXPECT_FALSE(frame.isKiosk());
    // The default screensaver configuration is on, so an ordinary register has it too.
    EXPECT_TRUE(frame.screensaverApplies());
    EXPECT_EQ(frame.screensaverHint(), QStringLiteral("Raak het scherm aan om verder te gaan"));
    EXPECT_FALSE(frame.searchResultsVisible());

    // The spy starts after the page is attached, so it counts only what the device settings cause.
    // One change of settings may signal more than once, so the test asks for at least one.
    QSignalSpy changes(&frame, &PosPageFrame::changed);
    reg.session->settings().setLocalDeviceSettings(DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
    EXPECT_GT(changes.count(), 0);
    EXPECT_TRUE(frame.isKiosk());
    EXPECT_EQ(frame.screensaverHint(), QStringLiteral("Tik om te bestellen"));
    // The login gate has to follow the same change, because its kiosk mode is read separately from
    // the frame's own flag.
    EXPECT_TRUE(frame.loginGate()->kioskMode());
    reg.session->settings().setLocalDeviceSettings(DeviceSettingsPatch{}.copyWith(QStringLiteral("kds")));
    EXPECT_TRUE(frame.isKds());
}

TEST(PosPageFrameTest, SatelliteChecklistClosesForTheProcess) {
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    // Expects that nothing earlier in this process has closed the checklist. The closing below
    // outlives its page, so a later test in the same process that needs the checklist open would
    // fail.
    EXPECT_TRUE(page.toonSatellietChecklist());
    page._closeSatellietChecklist();
    EXPECT_FALSE(page.toonSatellietChecklist());
    // A second page on the same session starts with the checklist closed, which shows that the
    // choice is not kept in the page object.
    PosShellPageState later(*reg.session, false);
    EXPECT_FALSE(later.toonSatellietChecklist());
}

} // namespace pos_page_frame_test
