// The sales page's start-up: the chain's order and failure handling with stand-in steps, the first-frame
// work and the portal callbacks, dispose, the app lifecycle, the barcode wedge (its burst rule and real key
// events sent to a window) and the price-list choice.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/portal_settings_last_sync.h"
#include "app/sales/page/pos_barcode_wedge.h"
#include "app/sales/page/pos_shell_page_startup_hooks.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"

#include <QCoroTimer>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <stdexcept>

namespace pos_shell_page_startup_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::FakeCustomerApi;
using Hooks = PosShellPageState::StartupHooks;

// Client and service in portal() both take the tenant from here, so the two cannot differ. The
// value is built on the first call and lives until the program ends, which makes returning a
// reference valid.
const QString& kStartupPortalTenant() {
    static const QString value = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
    return value;
}

// ---- The burst rule ----

struct WedgeKey {
    QString text; // "\n" for Enter
    qint64 gapMs; // since the previous key
};

// `scans` stays empty when the keys must not form a scan. `bufferAfter` is what the buffer holds
// after the last key: nothing once Enter has come, scan or not, and the typed text while Enter is
// still awaited.
struct WedgeCase {
    const char* name;
    std::vector<WedgeKey> keys;
    std::vector<QString> scans; // in order
    QString bufferAfter;
};

// The gap before Enter is separate because Enter has to arrive in time as well: a fast burst with
// a late Enter is no scan. The first digit gets `gapMs` too, but no earlier key exists to measure
// it from.
std::vector<WedgeKey> burst(const QString& digits, qint64 gapMs, qint64 enterGapMs) {
    std::vector<WedgeKey> keys;
    for (const QChar digit : digits)
        keys.push_back({QString(digit), gapMs});
    keys.push_back({QStringLiteral("\n"), enterGapMs});
    return keys;
}

TEST(PosBarcodeWedgeTest, BurstsOfThreeOrMoreFastCharactersEndedByEnterAreScans) {
    // The 300 ms before "3" is over the limit of 250 ms, so "12" is dropped and the burst starts
    // again at "3". Then "4", "5" and Enter follow at 10 ms each, which gives the scan "345" and
    // not "12345".
    std::vector<WedgeKey> restarted = {{"1", 0}, {"2", 10}, {"3", 300}, {"4", 10}, {"5", 10}, {"\n", 10}};
    // The cases pin both limits from both sides: 250 ms continues a burst and 251 ms breaks it,
    // three characters are a scan and two are not.
    const std::vector<WedgeCase> cases = {
        {"thirteen fast digits", burst("8712345678906", 40, 40), {"8712345678906"}, ""},
        {"exactly 250 ms still continues", burst("123", 250, 250), {"123"}, ""},
        {"251 ms before Enter", burst("8712345678906", 40, 251), {}, ""},
        {"two characters", burst("12", 10, 10), {}, ""},
        {"a slow key starts a new burst", restarted, {"345"}, ""},
        {"Enter alone", {{"\n", 0}}, {}, ""},
        {"no Enter yet", {{"a", 0}, {"b", 5}}, {}, "ab"},
    };
    for (const WedgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Left-over text without a previous key time. No case expects "oud" in a scan or in the
        // buffer, so the first key has to clear it, also when that key is Enter.
        QString buffer = QStringLiteral("oud");
        std::optional<qint64> last;
        qint64 now = 1'000'000'000;
        std::vector<QString> scans;
        for (const WedgeKey& key : c.keys) {
            // Gaps are in milliseconds and the wedge's clock is in microseconds: a gap of 250
            // moves `now` by 250,000.
            now += key.gapMs * 1000;
            const bool enter = key.text == QLatin1String("\n");
            const PosBarcodeWedgeStep step =
                posBarcodeWedgeKeyDown(buffer, last, enter, enter ? QString() : key.text, now);
            // A key is held back exactly when it completes a scan. Characters, and an Enter that
            // ends no scan, must still reach whatever has the focus.
            EXPECT_EQ(step.consumed, step.scan.has_value());
            if (step.scan)
                scans.push_back(*step.scan);
        }
        EXPECT_EQ(scans, c.scans);
        EXPECT_EQ(buffer, c.bufferAfter);
    }
}

// ---- The page ----

class PosShellPageStartupTest : public ::testing::Test {
protected:
    // Every chain step and outside call recorded in `calls`; `failing` throws instead.
    Hooks recordingHooks() {
        Hooks hooks;
        // Builds an asynchronous step. The label is recorded before the step waits or throws, so a
        // failing step is itself in `calls`; the expected lists count on that.
        const auto step = [this](const char* name) -> Hooks::Step {
            const QString label = QString::fromLatin1(name);
            return [this, label]() -> QCoro::Task<void> {
                calls.push_back(label);
                // Just the step named in `waiting` suspends. The others finish without going back
                // to the event loop, so the chain can run through them inside onFirstFrame().
                if (label == waiting)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
                if (label == failing)
                    throw std::runtime_error("mislukt");
            };
        };
        // The synchronous counterpart of `step`: the exception leaves the call directly and is not
        // carried by a task, so the chain must catch both kinds.
        const auto call = [this](const char* name) -> Hooks::Call {
            const QString label = QString::fromLatin1(name);
            return [this, label] {
                calls.push_back(label);
                if (label == failing)
                    throw std::runtime_error("mislukt");
            };
        };
        hooks.hydratePrefs = step("prefs");
        hooks.hydrateNetworkSettings = step("netwerk");
        hooks.startHubNetworkRuntime = step("lan");
        hooks.koppelKdsPostbus = call("kds");
        hooks.volgKeukenbonnenDieWachten = call("keukenbonnen");
        hooks.startKassaTelling = call("telling");
        hooks.herpubliceerEigenTafelbonnen = call("tafelbonnen");
        hooks.hydratePriceLevels = call("prijslijsten");
        hooks.hydratePriceContext = call("prijscontext");
        hooks.initializeController = step("initialize");
        hooks.resumeActiveTable = step("tafel");
        hooks.recoverCardTerminal = step("pin");
        // Work beside the chain goes into `frameCalls`, so that its timing cannot disturb the
        // order compared in `calls`.
        hooks.maybeOpenPendingNetworkSetup = [this] { frameCalls.push_back("netwerkSetup"); };
        hooks.registerReactions = [this] { frameCalls.push_back("reacties"); };
        hooks.startupUpdatePrompt = [this] { frameCalls.push_back("update"); };
        hooks.handleBackAction = [this] { frameCalls.push_back("terug"); };
        // Short enough for a test, yet different, so that "update" at 20 ms comes before "terug"
        // at 30 ms in the expected order.
        hooks.updatePromptDelay = std::chrono::milliseconds(20);
        hooks.backActionDelay = std::chrono::milliseconds(30);
        hooks.verwerkVolledigeDownload = [this](const VolledigeDownloadUitkomst& outcome) {
            downloads.push_back(outcome);
        };
        hooks.disposeStep = [this](const QString& name) { disposed.push_back(name); };
        return hooks;
    }

    // Makes a service that talks to the fake server and uses the register's own database. The
    // caller must put it in `reg.deps->portalSync` before a page binds, or the page has no service
    // to attach its callbacks to. The last argument returns a filled optional with an empty list,
    // which is not the same as returning nullopt.
    std::unique_ptr<PortalSyncService> portal() {
        return std::make_unique<PortalSyncService>(
            std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", kStartupPortalTenant()),
            reg.db.database(), std::make_unique<GiftCardRepository>(reg.db.database()),
            venquil::testing::kSalesLocation, kStartupPortalTenant(), std::chrono::hours(1),
            [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
    }

    // Declared first and so destroyed last of these members. Pages made in a test body are gone
    // before any of them, which keeps the `this` captured by the hooks valid for as long as a page
    // can call them.
    SalesRegister reg;
    FakeCustomerApi api;
    std::vector<QString> calls;
    std::vector<QString> frameCalls;
    std::vector<QString> disposed;
    std::vector<VolledigeDownloadUitkomst> downloads;
    // Label of the step that throws. Empty matches no label, so by default nothing fails;
    // `waiting` works the same way.
    QString failing;
    QString waiting;
};

TEST_F(PosShellPageStartupTest, TheChainRunsInOrderAndEachStepFailsAsItMay) {
    const std::vector<QString> all = {"prefs",        "netwerk",    "lan",         "kds",
                                      "keukenbonnen", "telling",    "tafelbonnen", "prijslijsten",
                                      "prijscontext", "initialize", "tafel",       "pin"};
    // Filters the full list and keeps its order, so each case names just the steps that must be
    // left out.
    const auto without = [&all](std::initializer_list<const char*> skipped) {
        std::vector<QString> expected;
        for (const QString& step : all) {
            if (std::none_of(skipped.begin(), skipped.end(), [&](const char* s) { return step == s; }))
                expected.push_back(step);
        }
        return expected;
    };
    struct Case {
        QString failing;
        std::vector<QString> expected;
    };
    // A failure takes along the steps that depend on it and no more. When "lan" fails, the four
    // hub steps after it are skipped, but "prijslijsten" and the rest still run: 8 of the 12
    // labels. When "initialize" fails, "tafel" and "pin" drop out and 10 remain. Failing
    // preferences, network settings or price steps stop nothing.
    const std::vector<Case> cases = {
        {"", all},
        {"prefs", all},
        {"netwerk", all},
        {"lan", without({"kds", "keukenbonnen", "telling", "tafelbonnen"})},
        {"kds", without({"keukenbonnen", "telling", "tafelbonnen"})},
        {"telling", without({"tafelbonnen"})},
        {"tafelbonnen", all},
        {"prijslijsten", all},
        {"prijscontext", all},
        {"initialize", without({"tafel", "pin"})},
        {"tafel", without({"pin"})},
        {"pin", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing.toStdString());
        calls.clear();
        failing = c.failing;
        // A new page per case, because a page does its first-frame work once. The hooks must be
        // set before onFirstFrame(), which starts the chain at once.
        PosShellPageState page(*reg.session, true);
        page.setStartupHooks(recordingHooks());
        page.onFirstFrame();
        ASSERT_TRUE(reg.waitUntil([&] { return calls.size() >= c.expected.size(); }, 2000));
        // The wait above ends as soon as enough labels are there. This extra time lets a step that
        // should have been skipped still show up, so that the exact comparison can catch it.
        QTest::qWait(20);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(PosShellPageStartupTest, TheRealChainLoadsTheSalesSession) {
    reg.signIn();
    // Chosen before the start to show that the choice does not survive it: after the chain no
    // price list is active.
    reg.session->priceContext().setPriceListId(QStringLiteral("terras"));
    PosShellPageState page(*reg.session, true);
    // Hooks that are not filled in leave the page's own steps in place, so apart from the LAN
    // start this runs the real chain.
    Hooks hooks;
    // The LAN stays off here; its start has tests of its own.
    hooks.startHubNetworkRuntime = []() -> QCoro::Task<void> { co_return; };
    page.setStartupHooks(hooks);
    // The example shop runs as the demonstration register (the boot marks it from its registration):
    // without a chosen terminal it keeps the demonstration provider.
    reg.deps->demonstrationRegister = true;
    page.onFirstFrame();
    // The price context is handled before the controller is initialised, so once products are
    // there the checks below see a settled price context.
    ASSERT_TRUE(reg.waitUntil([&] { return !reg.controller().state().products().isEmpty(); }));
    EXPECT_EQ(reg.session->priceContext().activePriceListId(), std::nullopt);
    EXPECT_EQ(reg.session->settings().pinIntegrationPrefs().electronicProviderCode,
              std::optional<QString>("mock_async"));
    EXPECT_TRUE(page.kioskIdleTimerActive());
    EXPECT_EQ(page.screensaverConfig().inactivitySeconds, 900);
}

TEST_F(PosShellPageStartupTest, FirstFrameWorkRunsOnceAndItsTimersOnlyWhileThePageLives) {
    {
        PosShellPageState page(*reg.session, true);
        page.setStartupHooks(recordingHooks());
        page.onFirstFrame();
        // The second call must do nothing. Otherwise "prefs" would be counted twice and
        // `frameCalls` would hold more than four entries.
        page.onFirstFrame();
        ASSERT_TRUE(reg.waitUntil([&] { return frameCalls.size() >= 4; }, 2000));
        // Longer than the 20 ms delay and as long as the 30 ms one, so that timers started by a
        // second run would have time to fire.
        QTest::qWait(30);
        EXPECT_EQ(frameCalls, (std::vector<QString>{"netwerkSetup", "reacties", "update", "terug"}));
        EXPECT_EQ(std::count(calls.begin(), calls.end(), QStringLiteral("prefs")), 1);
    }
    frameCalls.clear();
    {
        PosShellPageState page(*reg.session, true);
        page.setStartupHooks(recordingHooks());
        page.onFirstFrame();
    }
    // Past both delays. The two calls made during onFirstFrame() itself remain, while "update" and
    // "terug" must have gone with the page.
    QTest::qWait(60);
    EXPECT_EQ(frameCalls, (std::vector<QString>{"netwerkSetup", "reacties"}));
}

TEST_F(PosShellPageStartupTest, DisposingWhileTheChainWaitsStopsIt) {
    waiting = "netwerk";
    auto page = std::make_unique<PosShellPageState>(*reg.session, true);
    page->setStartupHooks(recordingHooks());
    page->onFirstFrame();
    // Checked without waiting: the chain runs inside onFirstFrame() up to the first step that
    // suspends, here "netwerk".
    ASSERT_EQ(calls, (std::vector<QString>{"prefs", "netwerk"}));
    page.reset();
    // Well over the 50 ms that "netwerk" sleeps. Had the chain gone on after the page was
    // destroyed, "lan" would be recorded by now.
    QTest::qWait(120);
    EXPECT_EQ(calls, (std::vector<QString>{"prefs", "netwerk"}));
}

TEST_F(PosShellPageStartupTest, DisposeReleasesWhatThePageStartedAndLeavesANewerPagesStockCheck) {
    // Must be there before the pages bind, as both attach to this one service.
    reg.deps->portalSync = portal();
    auto older = std::make_unique<PosShellPageState>(*reg.session, true);
    older->setStartupHooks(recordingHooks());
    older->_bindFrame();
    auto newer = std::make_unique<PosShellPageState>(*reg.session, true);
    newer->setStartupHooks(recordingHooks());
    // Binding second makes the newer page the owner of the stock check on the shared service. The
    // older page must then leave it alone when it goes.
    newer->_bindFrame();
    newer->onFirstFrame();
    newer->_startKioskIdleTimer();
    ASSERT_TRUE(newer->kioskIdleTimerActive());

    older.reset();
    // Destroying the page runs its dispose. There is no "voorraadCheck" here because that
    // registration now belongs to the newer page, which does release it below as its first step.
    EXPECT_EQ(disposed, (std::vector<QString>{"toetsen", "levenscyclus", "timers", "portal"}));
    disposed.clear();
    newer->dispose();
    EXPECT_EQ(disposed,
              (std::vector<QString>{"voorraadCheck", "toetsen", "levenscyclus", "timers", "portal"}));
    EXPECT_FALSE(newer->kioskIdleTimerActive());
    EXPECT_FALSE(newer->isAlive());
    // A repeated dispose adds no steps, so the count stays at the five from the first. The
    // destructor relies on this too, since it comes after an explicit dispose.
    newer->dispose(); // once
    EXPECT_EQ(disposed.size(), 5u);
}

TEST_F(PosShellPageStartupTest, EveryResumeAfterTheFirstPauseRecoversTheLan) {
    int recoveries = 0;
    PosShellPageState page(*reg.session, true);
    Hooks hooks;
    hooks.recoverAfterAppLifecycle = [&recoveries] { ++recoveries; };
    page.setStartupHooks(hooks);
    page.didChangeAppLifecycleState(Qt::ApplicationActive);
    // Losing the focus is not a pause: going inactive and back leaves the count at 0. Hidden and
    // suspended do count as pauses, so the two returns below bring it to 2.
    page.didChangeAppLifecycleState(Qt::ApplicationInactive);
    page.didChangeAppLifecycleState(Qt::ApplicationActive);
    EXPECT_EQ(recoveries, 0);
    page.didChangeAppLifecycleState(Qt::ApplicationHidden);
    EXPECT_TRUE(page.wasPaused());
    page.didChangeAppLifecycleState(Qt::ApplicationActive);
    page.didChangeAppLifecycleState(Qt::ApplicationSuspended);
    page.didChangeAppLifecycleState(Qt::ApplicationActive);
    EXPECT_EQ(recoveries, 2);
}

TEST_F(PosShellPageStartupTest, PortalCallbacksWriteTheSharedStatesWhileThePageLives) {
    // These states are shared by the whole process and keep their value between tests, so they are
    // emptied first.
    locationInfoProvider().setValue(LocationInfo{});
    portalSettingsLastSyncProvider().setValue(std::nullopt);
    // Answered in this order by the cycles below.
    api.respondJson("GET", PortalSyncService::kPendingImportsPath, 200,
                    R"({"locationSettings":{"locationId":"loc","companyName":"Café De Poort",)"
                    R"("locationName":"Centrum"}})");
    api.respondJson("GET", PortalSyncService::kPendingImportsPath, 200,
                    R"({"locationSettings":{"locationId":"loc","companyName":"Nieuw BV"}})");
    // Meant for the sync after the page is gone. "Weg BV" must never appear in the shared state.
    api.respondJson("GET", PortalSyncService::kPendingImportsPath, 200,
                    R"({"locationSettings":{"locationId":"loc","companyName":"Weg BV"}})");
    api.respondJson("GET", PortalSyncService::kPendingExportsPath, 200, R"({"pendingExports":[]})");
    reg.deps->portalSync = portal();
    PortalSyncService& sync = *reg.deps->portalSync;
    // Names, contact and the download all happened before the page exists.
    QCoro::waitFor(sync.runCycle());
    ASSERT_TRUE(sync.laatsteVolledigeDownload());

    auto page = std::make_unique<PosShellPageState>(*reg.session, true);
    Hooks hooks = recordingHooks();
    // The chain loads no preferences here, so the change in autoReceiptPrint further down has to
    // come from the later apply of location settings.
    hooks.hydratePrefs = []() -> QCoro::Task<void> { co_return; };
    page->setStartupHooks(hooks);
    page->onFirstFrame();
    // No new cycle has run since the page was made, so the page must have picked up what the
    // service already knew while binding.
    EXPECT_EQ(locationInfoProvider().value(),
              (LocationInfo{QStringLiteral("Café De Poort"), QStringLiteral("Centrum")}));
    EXPECT_EQ(portalSettingsLastSyncProvider().value(), sync.lastPortalContactAt());
    // The portal answered; this fake has no exports, so every section is named as not fetched.
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_TRUE(downloads[0].bereikt);
    EXPECT_EQ(downloads[0].nietOpgehaald.size(), 14);

    // A later apply of location settings hydrates the preferences again.
    reg.db.run([](AppDatabase& d) {
        // Written straight to the database, behind the session's back. The session sees it only
        // after it loads the preferences again, which makes it a marker for that.
        LocalPosPresentationPrefsRepository(d).upsertAutoReceiptPrint(venquil::testing::kSalesLocation, true);
    });
    QCoro::waitFor(sync.haalAllesOpnieuwOp());
    // The second answer has no `locationName`. The info is replaced as a whole, so "Centrum"
    // disappears and is not kept from the first answer.
    EXPECT_EQ(locationInfoProvider().value(), (LocationInfo{QStringLiteral("Nieuw BV"), std::nullopt}));
    EXPECT_EQ(downloads.size(), 2u);
    ASSERT_TRUE(reg.waitUntil([&] { return reg.session->settings().autoReceiptPrint(); }, 2000));

    // The service outlives the page, and this sync still takes in the third answer. The name and
    // the number of downloads must stay as they were, because the callbacks no longer act for a
    // page that is gone.
    page.reset();
    QCoro::waitFor(sync.haalAllesOpnieuwOp());
    EXPECT_EQ(locationInfoProvider().value(), (LocationInfo{QStringLiteral("Nieuw BV"), std::nullopt}));
    EXPECT_EQ(downloads.size(), 2u);
}

TEST_F(PosShellPageStartupTest, ThePortalsCustomerScreenSettingsAndOrderingModesReachThePage) {
    // The screensaver configuration is itself JSON inside a JSON string, hence the escaped quotes;
    // it has to be parsed a second time.
    api.respondJson("GET", PortalSyncService::kLocationSettingsPath, 200,
                    R"({"klantdisplayReclameAan":false,)"
                    R"("kioskScreensaverConfigJson":"{\"enabled\":true,\"inactivitySeconds\":90}"})");
    reg.deps->portalSync = portal();
    reg.deps->portalSync->setDocumentsFolder(reg.db.folder());
    PortalSyncService& sync = *reg.deps->portalSync;
    // Ordering modes that came before the page wait for it.
    QCoro::waitFor(
        sync._applyLocationSettings(Json{{"locationId", venquil::testing::kSalesLocation.toStdString()},
                                         {"tafelNaamVragen", false},
                                         {"bestelwijzen", "take_away"}}));
    auto page = std::make_unique<PosShellPageState>(*reg.session, true);
    Hooks hooks = recordingHooks();
    hooks.hydratePrefs = []() -> QCoro::Task<void> { co_return; };
    page->setStartupHooks(hooks);
    page->onFirstFrame();
    ASSERT_TRUE(reg.waitUntil(
        [&] { return reg.session->controller().bestelwijzeInstelling().wijzen == QStringList{"take_away"}; },
        3000));

    // Loading the preferences fetches the portal's switch and screensaver and reads them back.
    ASSERT_TRUE(reg.session->settings().klantdisplayReclameAan());
    QCoro::waitFor(page->_hydrateLocalPosPresentationPrefsFromDrift());
    // The fetched values may arrive after the load itself has finished, so both are waited for.
    ASSERT_TRUE(reg.waitUntil([&] { return !reg.session->settings().klantdisplayReclameAan(); }, 3000));
    ASSERT_TRUE(reg.waitUntil([&] { return page->screensaverConfig().inactivitySeconds == 90; }, 3000));
    // The page goes before the service, so that its dispose still finds the service it was bound
    // to.
    page.reset();
    reg.deps->portalSync.reset();
}

// ---- The wedge through real key events ----

class PosShellPageWedgeTest : public PosShellPageStartupTest {
protected:
    // An operator and an initialised controller are needed, since a scan without an operator ends
    // at the guard. The clock is the test's own, so the gaps between keys do not depend on how
    // fast the test runs.
    void SetUp() override {
        reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, true);
        Hooks hooks;
        hooks.nowUs = [this] { return nowUs; };
        page->setStartupHooks(hooks);
    }

    // Sends one key-down to the window (`gapMs` after the previous one); true when it was consumed.
    bool press(int key, const QString& text, qint64 gapMs = 20,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The clock moves before the key is sent, so `gapMs` is the time since the previous press.
        nowUs += gapMs * 1000;
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        const int before = window.received;
        QCoreApplication::sendEvent(&window, &event);
        // sendEvent() delivers before it returns. If the window's count has not changed, something
        // ahead of the window took the key.
        return window.received == before;
    }
    // Returns whether the closing Enter was consumed; the results for the digits are dropped.
    // `code` may hold digits only, because the key is computed from the digit's value: '8' gives
    // Key_0 + 8, which is Key_8.
    bool scan(const QString& code, int enterKey = Qt::Key_Return) {
        for (const QChar c : code)
            press(Qt::Key_0 + c.digitValue(), QString(c));
        return press(enterKey, QStringLiteral("\r"), 20,
                     enterKey == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }

    // Counts key presses and does not pass them to QWindow. Releases are not counted, so press()
    // works for key-downs alone.
    struct CountingWindow : QWindow {
        void keyPressEvent(QKeyEvent*) override { ++received; }
        int received = 0;
    };
    CountingWindow window;
    qint64 nowUs = 5'000'000;
    // Declared last and so destroyed first, while the window and the clock that its hook reads
    // still exist.
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(PosShellPageWedgeTest, AScanSearchesOnceAndConsumesTheEnter) {
    EXPECT_TRUE(scan(QStringLiteral("8712345678906")));
    EXPECT_TRUE(page->scanBuffer().isEmpty());
    EXPECT_TRUE(reg.waitUntil([&] { return reg.controller().state().searchQuery() == "8712345678906"; }));

    // The keypad's Enter too; a key release or auto-repeat changes nothing.
    EXPECT_TRUE(scan(QStringLiteral("4006381"), Qt::Key_Enter));
    EXPECT_TRUE(reg.waitUntil([&] { return reg.controller().state().searchQuery() == "4006381"; }));
    // Leaves "1" in the buffer. The release and the repeat of "2" that follow would make it "12"
    // if either counted as typing.
    press(Qt::Key_1, "1");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, "2");
    QCoreApplication::sendEvent(&window, &release);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2", true);
    QCoreApplication::sendEvent(&window, &repeat);
    EXPECT_EQ(page->scanBuffer(), "1");

    // After dispose the handler is gone.
    page->dispose();
    EXPECT_FALSE(scan(QStringLiteral("8712345678906")));
}

TEST_F(PosShellPageWedgeTest, ScansAreIgnoredOverDialogsSearchFocusAndOtherTargets) {
    struct Case {
        const char* name;
        std::function<void(PosShellPageState&)> set;
        std::function<void(PosShellPageState&)> reset;
    };
    const std::vector<Case> cases = {
        {"dialog", [](PosShellPageState& p) { p.pushModal(); }, [](PosShellPageState& p) { p.popModal(); }},
        {"search field", [](PosShellPageState& p) { p.setSearchHasFocus(true); },
         [](PosShellPageState& p) { p.setSearchHasFocus(false); }},
        {"back office",
         [](PosShellPageState& p) { p.setNavigationTarget(VenquilNavigationTarget::rapportage); },
         [](PosShellPageState& p) { p.setNavigationTarget(VenquilNavigationTarget::kassa); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full second since the last key starts a new burst, so nothing of the previous case
        // joins in. "12" is then in the buffer at the moment the page stops accepting scans.
        press(Qt::Key_1, "1", 1000);
        press(Qt::Key_2, "2");
        c.set(*page);
        // The Enter goes through to the window and the "12" typed earlier is dropped as well, so
        // no remainder can join a scan after the dialog closes.
        EXPECT_FALSE(scan(QStringLiteral("871234")));
        EXPECT_TRUE(page->scanBuffer().isEmpty());
        c.reset(*page);
    }
    // A search would start asynchronously, so one wrongly started by the cases above gets time to
    // show.
    QTest::qWait(20);
    EXPECT_TRUE(reg.controller().state().searchQuery().isEmpty());
}

TEST_F(PosShellPageWedgeTest, WithoutOperatorTheEnterIsConsumedAndOnlyTheGuardSpeaks) {
    reg.signOut();
    // The burst still counts as a scan, so its Enter is held back from the window even though the
    // guard stops the search.
    EXPECT_TRUE(scan(QStringLiteral("8712345678906")));
    ASSERT_TRUE(page->lastNotice());
    EXPECT_EQ(page->lastNotice()->text, "Meld een gebruiker aan om Venquil te gebruiken.");
    QTest::qWait(20);
    EXPECT_TRUE(reg.controller().state().searchQuery().isEmpty());
    // Too short or too slow: passed on.
    EXPECT_FALSE(scan(QStringLiteral("12")));
}

// ---- Price list ----

TEST_F(PosShellPageStartupTest, APriceListIsAppliedOnlyWithAnOperatorAndClosesThePanel) {
    PosShellPageState page(*reg.session, false);
    page.setActionsPanelOpen(true);
    // Refused without an operator: no price list becomes active, the panel stays open for another
    // try and a notice tells why.
    QCoro::waitFor(page._applyPriceList(QStringLiteral("terras")));
    EXPECT_EQ(reg.session->priceContext().activePriceListId(), std::nullopt);
    EXPECT_TRUE(page.actionsPanelOpen());
    ASSERT_TRUE(page.lastNotice());

    reg.signIn();
    reg.initialize();
    QCoro::waitFor(page._applyPriceList(QStringLiteral("terras")));
    EXPECT_EQ(reg.session->priceContext().activePriceListId(), std::optional<QString>("terras"));
    EXPECT_FALSE(page.actionsPanelOpen());
}

// ---- Card-terminal recovery ----

// A card payment the last run left in progress, on a register without a configured terminal: the recovery at
// the start of the program hands it over for a manual check, and the page tells the operator so.
TEST(PosShellPageCardRecovery, WhatTheProgramStartSettledIsShownOnce) {
    // The attempt is stored through the constructor's callback, so that it is already in the
    // database when the register starts and its recovery looks for unfinished payments.
    SalesRegister reg(QStringLiteral("device-1"), [](AppDatabase& d) {
        PaymentAttemptEntry entry;
        entry.id = QStringLiteral("pa-interrupted");
        entry.orderId = QStringLiteral("o-interrupted");
        entry.amountCents = 1250;
        entry.currency = QStringLiteral("EUR");
        entry.method = QStringLiteral("card");
        entry.paymentMethodId = QStringLiteral("pin");
        entry.provider = QStringLiteral("ccv_its");
        entry.status = QStringLiteral("in_progress");
        entry.idempotencyKey = QStringLiteral("key-pa-interrupted");
        entry.createdAt = entry.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-120);
        PaymentAttemptRepository(d).create(entry);
    });
    PosShellPageState page(*reg.session, false);
    // Called directly and not through onFirstFrame(), so no other start-up step can leave the
    // notice checked below.
    QCoro::waitFor(page._recoverCardTerminal());
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.lastNotice()->text,
              QStringLiteral("PIN herstel: 1 betaling vereist handmatige controle — controleer pinautomaat"));
    EXPECT_EQ(page.lastNotice()->kind, QStringLiteral("warning"));
    const auto stored = reg.db.run([](AppDatabase& d) {
        return PaymentAttemptRepository(d).findById(QStringLiteral("pa-interrupted"));
    });
    ASSERT_TRUE(stored);
    // The stored row must have changed too: the notice alone would not prove that the payment was
    // really handed over.
    EXPECT_EQ(stored->status, QStringLiteral("requires_reconciliation"));

    // Taken over once: a later page has nothing to tell.
    PosShellPageState later(*reg.session, false);
    QCoro::waitFor(later._recoverCardTerminal());
    EXPECT_FALSE(later.lastNotice());
}

} // namespace pos_shell_page_startup_test
