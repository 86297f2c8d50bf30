/*
 * Runs the settings setters against a temporary database, a recording portal and an in-memory
 * routing store. After a call the tests compare up to three places: the value the providers hold,
 * the stored column or record, and what the portal was told. startUp() connects the providers to
 * the stores and the portal, and setUserContext() decides whether a guarded setter may go on.
 * Calls go through run(), which waits for the task and hands back its exception, if any.
 */
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "settings_fakes.h"
#include "support/temp_database.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_settings_mutation_service_test {

using namespace venquil::testing;

namespace {

// startUp() gives this id to the providers and column() looks the row up by it, so both must use
// the same value.
const QString kLocation = QStringLiteral("loc-1");

VenquilUserContext user(VenquilUserRole role) {
    VenquilUserContext context;
    context.userId = QStringLiteral("user-5");
    context.role = role;
    return context;
}

class SettingsMutationTest : public ::testing::Test {
protected:
    // Start-up has run: the holder exists with a database, a portal connection and a routing store.
    void startUp() {
        // The null is the role source. Without one, the role in the user context decides alone: a
        // manager may change settings, a cashier may not.
        providers.setShellDependencies(
            SettingsShellDependencies{&db.database(), kLocation, nullptr, routing, portal});
    }
    // The result is true when the task failed, so ASSERT_FALSE(run(...)) reads as "this setter
    // succeeded".
    Caught run(QCoro::Task<void> task) { return QCoro::waitFor(catching(std::move(task))); }
    // The column name is pasted into the SQL because a parameter can't stand for an identifier, so
    // pass only fixed names; the location is bound normally. A NULL column comes back as an empty
    // optional, which the tests on cleared values rely on.
    template <typename T> std::optional<T> column(const char* name) {
        return db.run([name](AppDatabase& d) {
            return d.connection().queryScalar<T>(
                std::string("SELECT ") + name + " FROM local_pos_presentation_prefs WHERE location_id = ?",
                kLocation);
        });
    }
    // Counts the rows of every location, so zero means nothing was written under another id
    // either.
    qint64 prefsRows() {
        return db.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM local_pos_presentation_prefs")
                .value_or(0);
        });
    }

    // Order matters, as members are built from top to bottom and destroyed in reverse: the
    // database outlives the providers that receive its address, and the providers exist before the
    // service that is constructed from them.
    TempAppDatabase db;
    VenquilSettingsProviders providers;
    VenquilSettingsMutationService service{providers};
    std::shared_ptr<FakePortalReporter> portal = std::make_shared<FakePortalReporter>();
    std::shared_ptr<InMemoryPrintRoutingStore> routing = std::make_shared<InMemoryPrintRoutingStore>();
};

} // namespace

// The allowed range is 0 to 120: 150 becomes 120, -5 becomes 0 and 30 stays. The clamped number
// must reach both the held value and the column, or the two would differ after a restart.
TEST_F(SettingsMutationTest, ResultSecondsAreClampedAndNeedNoPermission) {
    startUp(); // nobody signed in
    struct Case {
        int given;
        qint64 stored;
    };
    for (const auto& c : std::vector<Case>{{150, 120}, {-5, 0}, {30, 30}}) {
        ASSERT_FALSE(run(service.setKlantendisplayResultaatSeconden(c.given)));
        EXPECT_EQ(providers.klantendisplayResultaatSeconden(), c.stored);
        EXPECT_EQ(column<qint64>("klantendisplay_resultaat_seconden"), c.stored);
    }
}

TEST_F(SettingsMutationTest, GuardedSetterRefusesAndChangesNothing) {
    startUp();
    providers.setUserContext(user(VenquilUserRole::cashier));
    // Taken after sign-in, so the comparison below covers just the refused call.
    const auto before = providers.localSystemSettings();
    const auto caught = run(service.setBuzzerMode(VenquilBuzzerMode::everyOrder));
    ASSERT_TRUE(caught);
    EXPECT_THROW(std::rethrow_exception(caught.error), SettingsPermissionException);
    EXPECT_EQ(caught.message(),
              QStringLiteral("permission.denied: user \"user-5\" cannot change system settings."));
    EXPECT_EQ(providers.localSystemSettings(), before);
    EXPECT_EQ(prefsRows(), 0);
    EXPECT_TRUE(portal->pushes.empty());

    // Signed out: the resolver clears the flag, the message names "unknown".
    providers.setUserContext(VenquilUserContext::signedOut());
    EXPECT_EQ(run(service.setPosLoginMode(VenquilPosLoginMode::pinOnly)).message(),
              QStringLiteral("permission.denied: user \"unknown\" cannot change system settings."));
}

// The cashier may not change these settings, yet no exception comes back. That shows the order
// inside the setter: the value is checked first, and an unknown one ends the call before
// permission is looked at.
TEST_F(SettingsMutationTest, TicketStyleOutsideTheAllowedValuesIsIgnoredEvenWithoutPermission) {
    startUp();
    providers.setUserContext(user(VenquilUserRole::cashier));
    EXPECT_FALSE(run(service.setOrderTicketHighlightStyle(QStringLiteral("paars"))));
    EXPECT_FALSE(run(service.setOrderTicketArticleStyle(QStringLiteral("klein"))));
    EXPECT_FALSE(routing->stored());
    EXPECT_FALSE(providers.localSystemSettings().orderTicketHighlightStyle);
}

TEST_F(SettingsMutationTest, TopMarginIsClampedStoredSetAndReported) {
    startUp();
    providers.setUserContext(user(VenquilUserRole::manager));
    // 12 is above the maximum of 10. The record, the held value and the portal must all get the
    // clamped 10, never the 12 that was passed.
    ASSERT_FALSE(run(service.setKpTopMarginLines(12)));
    const auto record = routing->stored();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kpTopMarginLines, 10);
    // A new record gets the defaults besides the one field.
    EXPECT_EQ(record->id, QStringLiteral("default"));
    EXPECT_FALSE(record->printOrderTicketsOnParkedOrders);
    EXPECT_TRUE(record->printOrderTicketsOnTableBooking);
    EXPECT_EQ(record->orderTicketArticleStyle, QStringLiteral("dubbel_breed_dubbel_hoog_vet"));
    EXPECT_EQ(record->orderTicketHighlightStyle, QStringLiteral("geen"));
    EXPECT_FALSE(record->werkbonToonPrijzen);
    EXPECT_FALSE(record->printerRoutingMode);
    EXPECT_EQ(providers.kpTopMarginLines(), 10);
    ASSERT_EQ(portal->calls.size(), 1u);
    // The numbers are the start hour of the day, 0 here, and then the clamped line count.
    EXPECT_EQ(portal->calls[0], QStringLiteral("updateKpTopMarginLines 0 10 loc-1"));

    // A second setter keeps the first one's field.
    ASSERT_FALSE(run(service.setOrderTicketHighlightStyle(QStringLiteral("rood"))));
    EXPECT_EQ(routing->stored()->kpTopMarginLines, 10);
    EXPECT_EQ(routing->stored()->orderTicketHighlightStyle, QStringLiteral("rood"));
    // The article shows as "-" because only the highlight was set, although the stored record does
    // hold a default article style.
    EXPECT_EQ(portal->calls.back(), QStringLiteral("updateOrderTicketStyle 0 loc-1 - rood"));
}

// The two setters differ here. The buzzer mode changes in memory, while the werkbon setter ends
// without an error and leaves its value unset. The fixture's routing store stays empty because it
// was never handed to the providers.
TEST_F(SettingsMutationTest, BeforeStartUpOnlyMemoryChanges) {
    providers.setUserContext(user(VenquilUserRole::manager));
    ASSERT_FALSE(run(service.setBuzzerMode(VenquilBuzzerMode::everyOrder)));
    EXPECT_EQ(providers.buzzerMode(), VenquilBuzzerMode::everyOrder);
    ASSERT_FALSE(run(service.setWerkbonToonPrijzen(true)));
    EXPECT_FALSE(providers.localSystemSettings().werkbonToonPrijzen);
    EXPECT_EQ(prefsRows(), 0);
    EXPECT_FALSE(routing->stored());
}

TEST_F(SettingsMutationTest, LoginModeIsKeptOnTheDeviceAndNotReported) {
    startUp();
    providers.setUserContext(user(VenquilUserRole::manager));
    ASSERT_FALSE(run(service.setPosLoginMode(VenquilPosLoginMode::pinOnly)));
    EXPECT_EQ(providers.posLoginMode(), VenquilPosLoginMode::pinOnly);
    // This mode lives in the device's key-value table under its own key, which is why the
    // preferences table has no row afterwards and the portal hears nothing.
    EXPECT_EQ(db.run([](AppDatabase& d) { return PosLocalKvRepository(d).getString("pos_login_mode"); }),
              QStringLiteral("pinOnly"));
    EXPECT_EQ(prefsRows(), 0);
    EXPECT_TRUE(portal->calls.empty());
    EXPECT_TRUE(portal->pushes.empty());
}

TEST_F(SettingsMutationTest, CashModeIsGuardedThenStoredSetAndReported) {
    startUp();
    providers.setUserContext(user(VenquilUserRole::cashier));
    EXPECT_THROW(std::rethrow_exception(run(service.setKasbeheerModus(VenquilKasbeheerModus::uit)).error),
                 SettingsPermissionException);
    EXPECT_EQ(prefsRows(), 0);
    EXPECT_FALSE(providers.localSystemSettings().kasbeheerModus);

    // The same service now accepts the call, so permission is looked up at each call and not fixed
    // when the service is built.
    providers.setUserContext(user(VenquilUserRole::manager));
    ASSERT_FALSE(run(service.setKasbeheerModus(VenquilKasbeheerModus::verplicht)));
    EXPECT_EQ(column<QString>("kasbeheer_modus"), QStringLiteral("verplicht"));
    EXPECT_EQ(providers.localSystemSettings().kasbeheerModus, VenquilKasbeheerModus::verplicht);
    // Comparing the whole struct also shows that no other field was filled: a push for this
    // setting carries the cash mode alone.
    PosPresentationPush expected;
    expected.kasbeheerModus = QStringLiteral("verplicht");
    ASSERT_EQ(portal->pushes.size(), 1u);
    EXPECT_EQ(portal->pushes[0], expected);
}

// Clearing looks different in each place. The column becomes NULL, while the push holds a present
// but empty text; leaving that field unset would make the push look as if the role keys weren't
// part of it.
TEST_F(SettingsMutationTest, EmptyBuzzerRoleKeysStoreNothingAndReportEmptyText) {
    startUp();
    providers.setUserContext(user(VenquilUserRole::manager));
    ASSERT_FALSE(run(service.setBuzzerRoleKeys({QStringLiteral("bar")})));
    EXPECT_EQ(column<QString>("buzzer_role_keys"), QStringLiteral("bar"));
    ASSERT_FALSE(run(service.setBuzzerRoleKeys({})));
    EXPECT_FALSE(column<QString>("buzzer_role_keys"));
    // The row exists and holds the default mode, so the NULL above is a cleared column and not a
    // missing row.
    EXPECT_EQ(column<QString>("buzzer_mode"), QStringLiteral("off"));
    ASSERT_EQ(portal->pushes.size(), 2u);
    PosPresentationPush expected;
    // Assigning QString() fills the optional with an empty text; it does not reset it.
    expected.buzzerRoleKeys = QString();
    EXPECT_EQ(portal->pushes[1], expected);
}

// Nobody is signed in, so switching the theme needs no permission. The first toggle starts from
// the default, light, and the second returns to it.
TEST_F(SettingsMutationTest, ToggleThemeFromLightStoresDark) {
    startUp();
    ASSERT_FALSE(run(service.toggleThemeMode()));
    EXPECT_TRUE(providers.isDarkTheme());
    EXPECT_EQ(column<QString>("ui_theme_mode"), QStringLiteral("dark"));
    ASSERT_FALSE(run(service.toggleThemeMode()));
    EXPECT_EQ(column<QString>("ui_theme_mode"), QStringLiteral("light"));
}

TEST_F(SettingsMutationTest, PinPrefsAreStoredAsHeldSoAClearedValueStaysCleared) {
    startUp();
    providers.setUserContext(user(VenquilUserRole::manager));
    auto prefs = providers.pinIntegrationPrefs().copyWith({.vivaTerminalId = QStringLiteral("viva-1")});
    ASSERT_FALSE(run(service.setPinIntegrationPrefs(prefs)));
    ASSERT_FALSE(
        run(service.setPaymentMethodProviderOverride(QStringLiteral("pm-1"), QStringLiteral("ccv"))));
    EXPECT_EQ(column<QString>("pin_viva_terminal_id"), QStringLiteral("viva-1"));
    EXPECT_TRUE(column<QString>("pin_payment_method_provider_map_json"));

    // nullopt removes the entry for this payment method. It was the only one, and an empty map is
    // stored as NULL rather than as empty JSON.
    ASSERT_FALSE(run(service.setPaymentMethodProviderOverride(QStringLiteral("pm-1"), std::nullopt)));
    // Starts from the prefs held now, not from the earlier local copy, which predates the override
    // calls. Clearing the terminal has its own flag in copyWith().
    ASSERT_FALSE(run(service.setPinIntegrationPrefs(
        providers.pinIntegrationPrefs().copyWith({.clearVivaTerminal = true}))));
    EXPECT_FALSE(column<QString>("pin_viva_terminal_id"));
    EXPECT_FALSE(column<QString>("pin_payment_method_provider_map_json"));
    EXPECT_EQ(column<QString>("pos_product_screen_category_mode"), QStringLiteral("omzetgroepen"));
    ASSERT_FALSE(portal->calls.empty());
    EXPECT_EQ(portal->calls.back(), QStringLiteral("updatePresentationModes omzetgroepen 0 loc-1 colorOnly"));
}

TEST_F(SettingsMutationTest, TileVisualModeIsStoredReportedAndPushed) {
    startUp();
    providers.setUserContext(user(VenquilUserRole::manager));
    ASSERT_FALSE(run(service.setPosTableViewMode(VenquilPosTableViewMode::plattegrond)));
    ASSERT_FALSE(run(service.setPosProductTileVisualMode(VenquilPosProductTileVisualMode::imageOnly)));
    EXPECT_EQ(column<QString>("pos_product_tile_visual_mode"), QStringLiteral("imageOnly"));
    EXPECT_EQ(column<QString>("pos_table_view_mode"), QStringLiteral("plattegrond"));
    EXPECT_EQ(portal->calls.back(), QStringLiteral("updatePresentationModes omzetgroepen 0 loc-1 imageOnly"));
    // One push per setter. The second carries the table view mode set just before as well as the
    // new tile mode, so changing the tile mode sends both fields.
    ASSERT_EQ(portal->pushes.size(), 2u);
    PosPresentationPush expected;
    expected.posTileVisualMode = QStringLiteral("imageOnly");
    expected.posTableViewMode = QStringLiteral("plattegrond");
    EXPECT_EQ(portal->pushes[1], expected);
}

} // namespace venquil_settings_mutation_service_test
