// Copying the location's device-local preferences into the sales session: the pure rules (provider code,
// advertising images, screensaver choice) and the page's hydration against the real stores of the example
// shop, with the screensaver's idle timer.

#include "app/sales/sales_page_fixture.h"

#include "app/sales/page/pos_preference_hydration.h"
#include "app/sales/page/pos_shell_page_startup_hooks.h"
#include "core/domain/print_entries.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/settings/kiosk_screensaver_config.h"
#include "core/settings/klantdisplay_reclame_config.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "support/qstring_print.h"

#include <QTest>

namespace pos_preference_hydration_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// These rules need no register, database or page: each table pairs stored input with the result it
// must give, absent values included.
TEST(PosPreferenceHydrationRulesTest, ProviderCodesAndAdvertisingImages) {
    // Asked without saying whether this is the demonstration register. Surrounding spaces and
    // letter case are dropped, so " ccv_its " and "CCV_ITS" both give ccv_its, while mock_async is
    // refused and ends as manual, just like an empty or absent code.
    const std::vector<std::pair<std::optional<QString>, QString>> codes = {
        {QStringLiteral(" ccv_its "), "ccv_its"},
        {QStringLiteral("CCV_ITS"), "ccv_its"},
        {QStringLiteral("multisafepay_qr"), "multisafepay_qr"},
        {QStringLiteral("viva"), "viva"},
        {QStringLiteral("manual"), "manual"},
        {QStringLiteral("mock_async"), "manual"},
        {QStringLiteral(""), "manual"},
        {std::nullopt, "manual"},
    };
    for (const auto& [stored, expected] : codes)
        EXPECT_EQ(posElectronicProviderCode(stored), expected) << stored.value_or("(geen)").toStdString();

    // Without a chosen terminal only the demonstration register pays through the demonstration provider;
    // any other register records a payment on a separate terminal ("manual", confirmed by the operator).
    const struct {
        // The same stored code can give two results depending on the flag: mock_async stays
        // mock_async with demonstration true and becomes manual with false. A real choice such as
        // ccv_its ignores the flag.
        std::optional<QString> stored;
        bool demonstration;
        const char* expected;
    } defaults[] = {
        {std::nullopt, false, "manual"},
        {std::nullopt, true, "mock_async"},
        {QStringLiteral("mock_async"), false, "manual"},
        {QStringLiteral("mock_async"), true, "mock_async"},
        {QStringLiteral("manual"), true, "manual"},
        {QStringLiteral("ccv_its"), true, "ccv_its"},
        {QStringLiteral("ccv_its"), false, "ccv_its"},
    };
    for (const auto& row : defaults) {
        PresentationPrefsSnapshot stored;
        // Only the provider is filled in, so the other snapshot fields keep their defaults and
        // cannot influence the code being checked.
        stored.pinElectronicProvider = row.stored;
        EXPECT_EQ(posPinPrefsFromStored(stored, row.demonstration).electronicProviderCode,
                  QString::fromLatin1(row.expected))
            << row.stored.value_or("(geen)").toStdString() << " " << row.demonstration;
    }

    // Entries that are not strings are skipped one by one, so the 3 drops out and both file names
    // stay. Text that is no valid JSON, or "paths" holding something other than a list, gives an
    // empty list instead of an error.
    const std::vector<std::pair<std::optional<QString>, QStringList>> images = {
        {QStringLiteral(R"({"paths":["a.png",3,"b.jpg"]})"), {"a.png", "b.jpg"}},
        {QStringLiteral(R"({"paths":"a.png"})"), {}},
        {QStringLiteral("{kapot"), {}},
        {QStringLiteral(""), {}},
        {std::nullopt, {}},
    };
    for (const auto& [text, expected] : images)
        EXPECT_EQ(parseKlantdisplayReclameAfbeeldingenJson(text), expected);
}

class PosPreferenceHydrationTest : public ::testing::Test {
protected:
    // The repository is built on the database handed to the job and exists for that one call, so a
    // test must do all its writes inside the callback and not keep the reference.
    void store(const std::function<void(LocalPosPresentationPrefsRepository&)>& write) {
        reg.db.run([&write](AppDatabase& d) {
            LocalPosPresentationPrefsRepository prefs(d);
            write(prefs);
        });
    }

    // GoogleTest builds a new fixture object for each test, so preferences stored by one test are
    // not there in the next. Within one test they stay until they are overwritten.
    SalesRegister reg;
    const QString location = venquil::testing::kSalesLocation;
};

TEST_F(PosPreferenceHydrationTest, TheScreensaverFollowsTheDeviceTypeAndAStoredConfigurationWins) {
    struct Case {
        const char* deviceType;
        const char* config; // none stored when empty
        bool timerRuns;
        int inactivitySeconds;
    };
    // With nothing stored the device type picks the delay: 900 seconds on a pos, 60 on a kiosk. A
    // stored delay wins on both. In the fifth case the delay is 60 although the device is a pos,
    // because a stored configuration without that key takes 60 and not the 900. A kiosk runs its
    // timer even with "enabled" false.
    const std::vector<Case> cases = {
        {"pos", "", true, 900},
        {"kiosk", "", true, 60},
        {"pos", R"({"inactivitySeconds":120})", true, 120},
        {"kiosk", R"({"inactivitySeconds":120})", true, 120},
        {"pos", R"({"enabled":false})", false, 60},
        {"kiosk", R"({"enabled":false,"inactivitySeconds":30})", true, 30},
    };
    // The cases share one register and its database, so each one writes both the device type and
    // the configuration; otherwise the configuration of the case before it would still be in
    // force. The page is new in each round, so no timer carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deviceType) + " " + c.config);
        // An empty stored text counts as none.
        store([&c, this](LocalPosPresentationPrefsRepository& prefs) {
            prefs.upsertDeviceType(location, QString::fromLatin1(c.deviceType));
            prefs.upsertScreensaverConfig(location, QString::fromLatin1(c.config));
        });
        PosShellPageState page(*reg.session, false);
        // Blocks until the hydration task has ended, so the checks below see its result and not
        // the page's starting values.
        QCoro::waitFor(page._hydrateLocalPosPresentationPrefsFromDrift());
        EXPECT_EQ(reg.session->settings().localDeviceSettings().deviceType, c.deviceType);
        EXPECT_EQ(page.kioskIdleTimerActive(), c.timerRuns);
        EXPECT_EQ(page.screensaverConfig().inactivitySeconds, c.inactivitySeconds);
        // The period is compared only where a timer runs, in milliseconds: 900 seconds must give
        // 900000. The switched-off case has a delay in its configuration but no timer to compare.
        if (c.timerRuns) {
            EXPECT_EQ(page.kioskIdleTimerIntervalMs(), c.inactivitySeconds * 1000);
        }
    }
}

// Hydrates the page twice in full, with a read of the terminal preferences alone in between, and
// checks after each what changed and what had to stay.
TEST_F(PosPreferenceHydrationTest, StoredValuesReachTheSettingsAndAbsentOnesKeepTheirs) {
    store([this](LocalPosPresentationPrefsRepository& prefs) {
        prefs.upsertBuzzerSettings(location, VenquilBuzzerInputMode::text, VenquilBuzzerMode::everyOrder,
                                   QStringList{"p1", "p2"});
        prefs.upsertTafelNaamVragen(location, true);
        prefs.upsertAutoReceiptPrint(location, true);
        prefs.upsertKlantendisplayResultaatSeconden(location, 25);
        prefs.upsertKlantdisplayReclameConfig(location, QStringLiteral(R"({"paths":["reclame/1.png"]})"));
        VenquilPinIntegrationPrefs pin;
        // Stored untidily on purpose: hydration has to pass it through the provider rule, so the
        // settings must end up with "ccv_its".
        pin.electronicProviderCode = QStringLiteral(" CCV_ITS ");
        pin.vivaTerminalId = QStringLiteral("viva-7");
        pin.paymentMethodProviderOverrides = ProviderOverrideMap{{"pm-pin", "viva"}};
        prefs.upsertPresentationModes(location, VenquilPosProductScreenCategoryMode::eigenSchermcategorieen,
                                      VenquilPosProductTileVisualMode::colorAndImage,
                                      PinColumnWrites::storeAll(pin));
    });
    // The advertising switch sits in the key-value store and not in the presentation preferences,
    // so hydration has to gather from both.
    reg.db.run([](AppDatabase& d) { PosLocalKvRepository(d).setBool("klantdisplay_reclame_aan", false); });
    VenquilSettingsProviders& settings = reg.session->settings();
    // Starts from the current settings and changes two fields, so the rest is handed back as it
    // was. The values 4 and "per_artikel" serve as markers: hydration without stored routing must
    // not touch them.
    SystemLocationSettingsPatch before = settings.localSystemSettings();
    before.kpTopMarginLines = 4;
    before.printerRoutingMode = QStringLiteral("per_artikel");
    settings.setLocalSystemSettings(before);

    PosShellPageState page(*reg.session, false);
    QCoro::waitFor(page._hydrateLocalPosPresentationPrefsFromDrift());
    // The images are waited for separately, so the check does not depend on their being there the
    // moment the hydration task ends.
    ASSERT_TRUE(reg.waitUntil([&] { return !settings.klantdisplayReclameAfbeeldingen().isEmpty(); }));

    EXPECT_EQ(settings.buzzerMode(), VenquilBuzzerMode::everyOrder);
    EXPECT_EQ(settings.buzzerInputMode(), VenquilBuzzerInputMode::text);
    EXPECT_EQ(settings.buzzerRoleKeys(), (QStringList{"p1", "p2"}));
    EXPECT_TRUE(settings.tafelNaamVragen());
    EXPECT_EQ(settings.posProductScreenCategoryMode(),
              VenquilPosProductScreenCategoryMode::eigenSchermcategorieen);
    // No print routing stored: the print values stay.
    EXPECT_EQ(settings.kpTopMarginLines(), 4);
    EXPECT_EQ(settings.printerRoutingMode(), "per_artikel");
    EXPECT_TRUE(settings.autoReceiptPrint());
    EXPECT_EQ(settings.klantendisplayResultaatSeconden(), 25);
    EXPECT_FALSE(settings.klantdisplayReclameAan());
    EXPECT_EQ(settings.klantdisplayReclameAfbeeldingen(), (QStringList{"reclame/1.png"}));
    EXPECT_EQ(settings.pinIntegrationPrefs().electronicProviderCode, std::optional<QString>("ccv_its"));
    EXPECT_EQ(settings.pinIntegrationPrefs().vivaTerminalId, std::optional<QString>("viva-7"));
    EXPECT_EQ(settings.pinIntegrationPrefs().paymentMethodProviderOverrides,
              (std::optional<ProviderOverrideMap>(ProviderOverrideMap{{"pm-pin", "viva"}})));

    // A stored routing entry brings its print values; the terminal alone is read again on its own.
    reg.db.run([](AppDatabase& d) {
        PrintRoutingSettingEntry entry;
        // Stored under the repository's default id, with no location given; this is the entry the
        // second full hydration picks up.
        entry.id = PrintRoutingSettingsRepository::kDefaultId();
        entry.kpTopMarginLines = 2;
        entry.printerRoutingMode = QStringLiteral("per_groep");
        PrintRoutingSettingsRepository(d).upsert(entry);
    });
    store([this](LocalPosPresentationPrefsRepository& prefs) {
        VenquilPinIntegrationPrefs pin;
        // Only the provider is set here. Storing all pin columns also writes the absent ones,
        // which clears the earlier "viva-7"; the check for no terminal id below relies on that.
        pin.electronicProviderCode = QStringLiteral("onbekend");
        prefs.upsertPresentationModes(location, VenquilPosProductScreenCategoryMode::omzetgroepen,
                                      VenquilPosProductTileVisualMode::colorOnly,
                                      PinColumnWrites::storeAll(pin));
    });
    // The example shop runs as the demonstration register (the boot marks it from its registration): an
    // unknown code falls back to its demonstration provider (any other register gets "manual").
    reg.deps->demonstrationRegister = true;
    // Reads the terminal preferences alone. The database now holds omzetgroepen as category mode,
    // yet the settings must still show the earlier mode afterwards.
    QCoro::waitFor(page._rehydratePinPrefsFromDrift());
    EXPECT_EQ(settings.pinIntegrationPrefs().electronicProviderCode, std::optional<QString>("mock_async"));
    EXPECT_EQ(settings.pinIntegrationPrefs().vivaTerminalId, std::nullopt);
    EXPECT_EQ(settings.posProductScreenCategoryMode(),
              VenquilPosProductScreenCategoryMode::eigenSchermcategorieen);
    // Only the full hydration brings in the routing entry: the top margin goes from 4 to 2 and the
    // routing mode from "per_artikel" to "per_groep".
    QCoro::waitFor(page._hydrateLocalPosPresentationPrefsFromDrift());
    EXPECT_EQ(settings.kpTopMarginLines(), 2);
    EXPECT_EQ(settings.printerRoutingMode(), "per_groep");
}

TEST_F(PosPreferenceHydrationTest, TheIdleTimerShowsTheScreensaverNeverOverADialogAndATouchHidesIt) {
    PosShellPageState page(*reg.session, false);
    // A delay of zero lets the timer run out almost at once, so the test need not wait for a real
    // period. The configuration is given to the page directly, without the database.
    page._updateKioskScreensaverConfig(QStringLiteral(R"({"inactivitySeconds":0})"));
    page.pushModal();
    page._startKioskIdleTimer();
    // Long enough for the zero delay to pass several times. With the dialog open the screensaver
    // must stay away and the timer must start over, or it would never come once the dialog closes.
    QTest::qWait(30);
    EXPECT_FALSE(page.screensaverVisible());
    EXPECT_TRUE(page.kioskIdleTimerActive()); // waits another period
    page.popModal();
    ASSERT_TRUE(reg.waitUntil([&] { return page.screensaverVisible(); }, 1000));
    // The timer rests while the screensaver is showing; dismissing it is what starts the next
    // period.
    EXPECT_FALSE(page.kioskIdleTimerActive());

    // A new configuration leaves a running timer's period alone.
    page._updateKioskScreensaverConfig(QStringLiteral(R"({"inactivitySeconds":300})"));
    // Dismissing starts a new timer, and that one takes the latest configuration: 300 seconds, so
    // 300000 ms.
    page._dismissScreensaver();
    EXPECT_FALSE(page.screensaverVisible());
    EXPECT_TRUE(page.kioskIdleTimerActive());
    EXPECT_EQ(page.kioskIdleTimerIntervalMs(), 300'000);
    page._updateKioskScreensaverConfig(QStringLiteral(R"({"inactivitySeconds":120})"));
    // The configuration already says 120 seconds, but the running period stays at 300000 ms. The
    // new delay would count from the next start of the timer.
    EXPECT_EQ(page.kioskIdleTimerIntervalMs(), 300'000);
    EXPECT_EQ(page.screensaverConfig().inactivitySeconds, 120);
}

// A new delay saved in the settings ("Verschijnt na (minuten)") counts on the running page at once, from the
// save on, without a restart; switched off, no screensaver comes.
TEST_F(PosPreferenceHydrationTest, ASavedScreensaverDelayAppliesAtOnce) {
    reg.signIn();
    // The permission may arrive after the sign-in call has returned, so the first save waits for
    // it.
    ASSERT_TRUE(
        reg.waitUntil([&] { return reg.session->settings().settings().permissions.canChangeSettings; }));
    PosShellPageState page(*reg.session, false);
    VenquilSettingsMutationService& settings = reg.session->settingsMutation();
    // The save's error text, empty when it was stored.
    const auto save = [&settings](const KioskScreensaverConfig& saved) -> QCoro::Task<QString> {
        auto saving = asOutcome(settings.setScreensaverConfig(saved.toJson()));
        // A failed save arrives as a value instead of an exception, so its message can be compared
        // and shows up in the test output.
        const TaskOutcome<void> stored = co_await saving;
        co_return stored ? QString() : stored.errorMessage();
    };
    KioskScreensaverConfig config;
    config.enabled = true;
    // The delay goes down and then up, so both a shorter and a longer one must replace the running
    // period. For 5 minutes that is 300 seconds and 300000 ms. The test itself never starts the
    // timer or hydrates the page: the save alone has to do it.
    for (const int minutes : {5, 1, 60}) {
        SCOPED_TRACE(minutes);
        config.inactivitySeconds = minutes * 60;
        ASSERT_EQ(QCoro::waitFor(save(config)), QString());
        EXPECT_TRUE(page.kioskIdleTimerActive());
        EXPECT_EQ(page.kioskIdleTimerIntervalMs(), minutes * 60'000);
        EXPECT_EQ(page.screensaverConfig().inactivitySeconds, minutes * 60);
    }
    // The delay of 3600 seconds from the last round is still in the configuration, so it is the
    // switch alone that must stop the running timer.
    config.enabled = false;
    ASSERT_EQ(QCoro::waitFor(save(config)), QString());
    EXPECT_FALSE(page.kioskIdleTimerActive());
    EXPECT_FALSE(page.screensaverVisible());
}

} // namespace pos_preference_hydration_test
