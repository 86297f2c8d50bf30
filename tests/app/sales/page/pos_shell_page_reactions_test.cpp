/*
 * Checks which changes around the sales page set off which reaction, and in what order. The
 * deciding rules are first tested as plain functions of a previous and a next value. The other
 * tests register the reactions on a page whose steps are replaced by recorders, change a provider,
 * setting or sign-in, and compare the recorded step names. Reactions may run through the event
 * loop, so take() first lets it run and then hands over and clears the list. One test keeps the
 * real steps to prove that a reload reaches the store.
 */
#include "app/sales/sales_page_fixture.h"
#include "support/qstring_print.h"

#include "app/network/venquil_network_providers.h"
#include "app/online/online_wachter_melding_provider.h"
#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_shell_page_reactions.h"

#include <QElapsedTimer>

using namespace venquil;

namespace pos_shell_page_reactions_test {

using venquil::sales_page_fixture::SalesRegister;
using J = SatelliteJoinState;

// Finishes without suspending, so a reaction that awaits a recorded step goes straight on to its
// next one.
QCoro::Task<void> done() {
    co_return;
}

// A page over the example shop whose reactions record the steps they start instead of running them.
struct ReactingPage {
    // With real set, reload, grid refresh, parking and resuming keep the page's own
    // implementation. The price and kiosk steps below are replaced in both modes.
    explicit ReactingPage(bool real = false) : page(*reg.session, false) {
        PosShellPageState::ReactionParts& parts = page.reactionParts();
        if (!real) {
            parts.herlaadSessie = [this] { return note(QStringLiteral("herlaad")); };
            parts.ververstProductGrid = [this] { return note(QStringLiteral("grid")); };
            parts.parkeerVoorGebruikerswissel = [this](QString userId) {
                return note(QStringLiteral("parkeer:") + userId);
            };
            parts.hervatTafel = [this] { return note(QStringLiteral("hervat")); };
        }
        parts.syncPrijsWeergave = [this] { steps.append(QStringLiteral("prijs")); };
        parts.zorgKioskAangemeld = [this] { steps.append(QStringLiteral("kiosk")); };
        parts.kioskBedankt = [this](QString saleId) { steps.append(QStringLiteral("bedankt:") + saleId); };
    }
    // The online message provider is reached through a free function and not through the fixture,
    // so its message would outlive this page. Clearing it lets the next test start without one.
    ~ReactingPage() { onlineWachterMeldingProvider().setMelding(std::nullopt); }

    // The name is appended at the moment of the call, so the list shows the order in which steps
    // were started.
    QCoro::Task<void> note(QString step) {
        steps.append(step);
        return done();
    }
    VenquilNetworkProviders& network() { return *reg.deps->networkProviders; }
    // Runs for the full time even when no event is waiting, so short timers get a chance to fire.
    // The default of 30 ms stays well below the 200 ms reload delay.
    void settle(int ms = 30) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The steps since the last call.
    QStringList take() {
        settle();
        QStringList taken = steps;
        steps.clear();
        return taken;
    }

    SalesRegister reg;
    PosShellPageState page;
    QStringList steps;
};

TEST(PosPageReactionRules, WhenEachReactionFires) {
    // No previous state counts as a change, so a page that first sees the join when it is already
    // ready still reloads. Ready after ready does not fire.
    EXPECT_TRUE(pageJoinBecameReady(std::nullopt, J::runtimeReady));
    EXPECT_TRUE(pageJoinBecameReady(J::bootstrapApplying, J::runtimeReady));
    EXPECT_FALSE(pageJoinBecameReady(J::runtimeReady, J::runtimeReady));
    EXPECT_FALSE(pageJoinBecameReady(J::paired, J::degraded));

    // Only a rise from a known value fires. From 2 to 1 is a drop, and with no previous value the
    // 1 merely becomes the starting point.
    for (const auto& [previous, next, fires] : std::vector<std::tuple<std::optional<int>, int, bool>>{
             {0, 1, true}, {1, 1, false}, {2, 1, false}, {std::nullopt, 1, false}})
        EXPECT_EQ(pageZClosedTickRaised(previous, next), fires) << next;

    // The number identifies a message, not its text: other words under number 1 are not new, while
    // the same words under number 2 are.
    const OnlineWachterMelding a{QStringLiteral("Bestelling 12 geaccepteerd"), 1};
    const OnlineWachterMelding sameNumber{QStringLiteral("Andere tekst"), 1};
    const OnlineWachterMelding b{QStringLiteral("Bestelling 12 geaccepteerd"), 2};
    EXPECT_TRUE(pageOnlineMeldingIsNew(std::nullopt, a));
    EXPECT_FALSE(pageOnlineMeldingIsNew(a, sameNumber));
    EXPECT_TRUE(pageOnlineMeldingIsNew(a, b));
    EXPECT_FALSE(pageOnlineMeldingIsNew(a, std::nullopt));

    VenquilUserContext anna;
    anna.userId = QStringLiteral("anna");
    VenquilUserContext bert = anna;
    bert.userId = QStringLiteral("bert");
    // A system owner without a user id still counts as somebody signed in, so going from nobody to
    // owner is a switch.
    VenquilUserContext owner = VenquilUserContext::signedOut();
    owner.isSystemOwner = true;
    const VenquilUserContext nobody = VenquilUserContext::signedOut();
    // An unknown previous user is not the same as nobody: the first observation is no switch,
    // whereas a known signed-out state followed by anna is.
    EXPECT_FALSE(pageUserSwitched(std::nullopt, anna));
    EXPECT_TRUE(pageUserSwitched(nobody, anna));
    EXPECT_TRUE(pageUserSwitched(anna, bert));
    EXPECT_TRUE(pageUserSwitched(nobody, owner));
    EXPECT_FALSE(pageUserSwitched(anna, anna));
    EXPECT_TRUE(pageNobodySignedIn(nobody));
    EXPECT_FALSE(pageNobodySignedIn(owner));
    EXPECT_FALSE(pageNobodySignedIn(anna));
}

TEST(PosPageReactions, MessagesOfOtherRegistersShowOncePerChange) {
    ReactingPage fixture;
    fixture.page._registerReactions();
    fixture.page._registerReactions(); // a second registration adds nothing

    fixture.network().raiseSatelliteCloseoutZClosedTick();
    fixture.settle();
    ASSERT_TRUE(fixture.page.lastNotice());
    EXPECT_EQ(fixture.page.lastNotice()->text, pageZClosedMessage());
    EXPECT_EQ(fixture.page.lastNotice()->durationMs, 6000);
    int version = fixture.page.noticeVersion();
    fixture.network().raiseSatelliteCloseoutZClosedTick();
    fixture.settle();
    // Exactly one more, which also shows that the second registration did not leave a duplicate
    // listener behind.
    EXPECT_EQ(fixture.page.noticeVersion(), version + 1);

    struct Case {
        std::optional<OnlineWachterMelding> melding;
        bool shown;
    };
    // The order matters, since each message is judged against the one before. Number 1 shows,
    // number 1 with other text does not, clearing shows nothing, and number 2 shows again.
    const std::vector<Case> cases = {
        {OnlineWachterMelding{QStringLiteral("Online bestelling 7 geaccepteerd"), 1}, true},
        {OnlineWachterMelding{QStringLiteral("Andere tekst"), 1}, false},
        {std::nullopt, false},
        {OnlineWachterMelding{QStringLiteral("Online bestelling 7 geannuleerd"), 2}, true},
    };
    for (const Case& c : cases) {
        version = fixture.page.noticeVersion();
        onlineWachterMeldingProvider().setMelding(c.melding);
        fixture.settle();
        EXPECT_EQ(fixture.page.noticeVersion(), version + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(fixture.page.lastNotice()->text, c.melding->tekst);
        }
    }
    // Messages are notices and nothing more: none of them may have started a reload, grid refresh
    // or other recorded step.
    EXPECT_TRUE(fixture.take().isEmpty());
}

TEST(PosPageReactions, MasterDataTicksReloadOnce200MsAfterTheLast) {
    ReactingPage fixture;
    fixture.page._registerReactions();
    fixture.network().raiseMasterdataApplyTick();
    // Half the delay passes before the second tick. At the check below about 220 ms have gone by
    // since the first tick but only 120 since the second, so an empty list proves that the second
    // tick restarted the wait.
    fixture.settle(100);
    fixture.network().raiseMasterdataApplyTick();
    QElapsedTimer sinceLast;
    sinceLast.start();
    fixture.settle(120);
    EXPECT_TRUE(fixture.steps.isEmpty());
    ASSERT_TRUE(fixture.reg.waitUntil([&] { return !fixture.steps.isEmpty(); }, 2000));
    EXPECT_GE(sinceLast.elapsed(), 180); // the timer is coarse: within 5 % of its 200 ms
    EXPECT_EQ(fixture.take(), QStringList{QStringLiteral("herlaad")});
    // Longer than the full delay, so a reload still pending from the first tick would show up
    // here.
    fixture.settle(300);
    EXPECT_TRUE(fixture.steps.isEmpty());
}

TEST(PosPageReactions, JoinGridAndPriceChanges) {
    ReactingPage fixture;
    fixture.page._registerReactions();
    SatelliteJoinNotifier& join = fixture.network().joinNotifier();

    struct Step {
        const char* name;
        std::function<void()> change;
        QStringList expected;
    };
    VenquilSettingsProviders& settings = fixture.reg.session->settings();
    // Starts from the current local settings and changes one field, so that a recorded step can be
    // put down to that field alone. The category helper below works the same way.
    const auto tileMode = [&settings](VenquilPosProductTileVisualMode mode) {
        SystemLocationSettingsPatch patch = settings.localSystemSettings();
        patch.posProductTileVisualMode = mode;
        settings.setLocalSystemSettings(patch);
    };
    const auto categoryMode = [&settings](VenquilPosProductScreenCategoryMode mode) {
        SystemLocationSettingsPatch patch = settings.localSystemSettings();
        patch.posProductScreenCategoryMode = mode;
        settings.setLocalSystemSettings(patch);
    };
    // One running scenario, not separate cases: each step starts from the state the previous one
    // left. "still ready" and the "same" steps repeat a value to show that setting it again does
    // nothing, and "degraded and back" shows that a lost connection earns one new reload on
    // return.
    const std::vector<Step> steps = {
        {"joining",
         [&] {
             join.transitionTo(J::paired);
             join.transitionTo(J::bootstrapSyncing);
             join.transitionTo(J::bootstrapApplying);
         },
         {}},
        {"ready", [&] { join.transitionTo(J::runtimeReady); }, {"herlaad"}},
        {"still ready", [&] { join.transitionTo(J::runtimeReady); }, {}},
        {"degraded and back",
         [&] {
             join.transitionTo(J::degraded);
             join.transitionTo(J::runtimeReady);
         },
         {"herlaad"}},
        {"tile mode", [&] { tileMode(VenquilPosProductTileVisualMode::imageOnly); }, {"grid"}},
        {"same tile mode", [&] { tileMode(VenquilPosProductTileVisualMode::imageOnly); }, {}},
        {"category mode",
         [&] { categoryMode(VenquilPosProductScreenCategoryMode::manualGridLayout); },
         {"grid"}},
        {"same category mode",
         [&] { categoryMode(VenquilPosProductScreenCategoryMode::manualGridLayout); },
         {}},
        {"price list",
         [&] { fixture.reg.session->priceContext().setPriceListId(QStringLiteral("terras")); },
         {"prijs"}},
    };
    for (const Step& step : steps) {
        step.change();
        // The whole list is compared, so an extra step fails as surely as a missing one.
        EXPECT_EQ(fixture.take(), step.expected) << step.name;
    }
}

TEST(PosPageReactions, AUserSwitchParksTheOutgoingWorkThenReloadsAndResumes) {
    ReactingPage fixture;
    // Registered while nobody is signed in, so the sign-in below is seen as a switch from nobody.
    fixture.page._registerReactions();
    fixture.reg.signIn();
    const QString manager = fixture.reg.session->settings().userContext().userId.value_or(QString());
    ASSERT_FALSE(manager.isEmpty());
    // There is no outgoing user yet, hence no parking step before the reload.
    EXPECT_EQ(fixture.take(), (QStringList{"herlaad", "hervat"}));

    fixture.reg.signIn(venquil::sales_page_fixture::kCashierPin);
    const QString cashier = fixture.reg.session->settings().userContext().userId.value_or(QString());
    // Parking carries the id of the user who leaves, not the one who arrives, and comes first so
    // that the outgoing work is put away before the reload.
    EXPECT_EQ(fixture.take(), (QStringList{"parkeer:" + manager, "herlaad", "hervat"}));

    // Signing out reloads too, after parking; the page also looks after the kiosk sign-in.
    fixture.reg.signOut();
    // The kiosk step is checked by itself and then taken out, because its place among the others
    // is not fixed. What remains must be in strict order.
    const QStringList out = fixture.take();
    EXPECT_EQ(out.filter("kiosk"), QStringList{"kiosk"});
    QStringList sequence = out;
    sequence.removeAll(QStringLiteral("kiosk"));
    EXPECT_EQ(sequence, (QStringList{"parkeer:" + cashier, "herlaad", "hervat"}));
}

TEST(PosPageReactions, TheRealReloadAfterMasterDataPicksUpTheStore) {
    ReactingPage fixture(true);
    fixture.reg.signIn();
    fixture.reg.initialize();
    const qsizetype before = fixture.reg.controller().state().products().size();
    // Set before the reactions are registered; it shortens the wait and leaves the reload itself
    // real.
    fixture.page.reactionParts().masterdataDebounceMs = 10;
    fixture.page._registerReactions();
    const QString gone = fixture.reg.controller().state().products().front().id;
    // Written straight to the database, so the controller keeps its old list until something
    // reloads it. One product fewer on screen therefore proves that the tick did so.
    fixture.reg.db.run([gone](AppDatabase& d) {
        d.connection().execute("UPDATE products SET is_active = 0 WHERE id = ?", gone);
    });
    fixture.network().raiseMasterdataApplyTick();
    EXPECT_TRUE(fixture.reg.waitUntil(
        [&] { return fixture.reg.controller().state().products().size() == before - 1; }, 5000));
}

TEST(PosPageReactions, AKioskSignsInAfterTheEventAndAtMostOncePer10Seconds) {
    ReactingPage fixture;
    VenquilSettingsProviders& settings = fixture.reg.session->settings();
    DeviceSettingsPatch device = settings.localDeviceSettings();
    device.deviceType = QStringLiteral("kiosk");
    settings.setLocalDeviceSettings(device);
    ASSERT_EQ(settings.settings().device.deviceType, QStringLiteral("kiosk"));
    // Shortened so the test can outlast the guard. The two take() calls below use about 60 ms
    // together, which keeps the second one inside the 150 ms.
    fixture.page.reactionParts().kioskGuardMs = 150;

    fixture.page._registerReactions();
    EXPECT_TRUE(fixture.steps.isEmpty()); // after the current event
    EXPECT_EQ(fixture.take(), QStringList{"kiosk"});
    // Changes within the guard schedule nothing; past it, nobody signed in yet: tried again.
    fixture.reg.session->priceContext().setPriceListId(QStringLiteral("terras"));
    EXPECT_EQ(fixture.take().filter("kiosk"), QStringList());
    EXPECT_TRUE(fixture.reg.waitUntil([&] { return fixture.steps.contains("kiosk"); }, 2000));
}

TEST(PosPageReactions, AKioskThanksOncePerPaidOrder) {
    // The same two sales run on a kiosk and on an ordinary register, so the device type is the one
    // difference that can explain the thanks.
    for (const bool kiosk : {true, false}) {
        ReactingPage fixture;
        if (kiosk) {
            VenquilSettingsProviders& settings = fixture.reg.session->settings();
            DeviceSettingsPatch device = settings.localDeviceSettings();
            device.deviceType = QStringLiteral("kiosk");
            settings.setLocalDeviceSettings(device);
        }
        fixture.reg.signIn();
        fixture.reg.initialize();
        // Registered after sign-in and start-up, so the steps recorded from here on belong to the
        // sales.
        fixture.page._registerReactions();
        PosShellController& c = fixture.reg.controller();
        // Each stage is awaited because the next one builds on its state. An empty result means no
        // receipt was made, and the caller stops there with the controller's error.
        const auto sell = [&] {
            QCoro::waitFor(c.addProduct(c.state().products().front()));
            QCoro::waitFor(c.openCheckout());
            QCoro::waitFor(c.startCheckoutPayment());
            QCoro::waitFor(c.finalizeCheckout());
            return c.state().lastReceiptSaleId().value_or(QString());
        };
        const QString first = sell();
        ASSERT_FALSE(first.isEmpty()) << c.state().errorMessage().value_or(QString()).toStdString();
        const QString second = sell();
        ASSERT_FALSE(second.isEmpty());
        // Other steps may be recorded along the way, so only the thanks are kept. Their ids must
        // match both sales in order, which rules out a repeat for the first when the second is
        // paid.
        const QStringList thanks = fixture.take().filter("bedankt");
        if (kiosk)
            EXPECT_EQ(thanks, (QStringList{"bedankt:" + first, "bedankt:" + second}));
        else
            EXPECT_TRUE(thanks.isEmpty());
    }
}

} // namespace pos_shell_page_reactions_test
