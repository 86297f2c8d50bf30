/*
 * Checks how the settings providers derive permissions, the role name and location settings from
 * the signed-in user, a role source and stored values. Without a role source the role and the
 * owner flag decide at once. With one, the answer arrives through a coroutine and basic cashier
 * rights apply until then, so tests run the event loop before they read the result. A separate
 * test covers the merge of stored presentation modes into the current settings.
 */
#include "core/settings/presentation_modes_merge.h"
#include "services/settings/local_role_permission_source.h"
#include "services/settings/venquil_settings_providers.h"
#include "settings_fakes.h"
#include "support/temp_database.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace venquil_settings_providers_test {

using namespace venquil::testing;

namespace {

// An absent roleKey and an empty one are different inputs: the default is nullopt, while the test
// on empty role keys passes QString().
VenquilUserContext signedIn(VenquilUserRole role, bool systemOwner = false,
                            std::optional<QString> roleKey = std::nullopt) {
    VenquilUserContext context;
    context.userId = QStringLiteral("user-1");
    context.role = role;
    context.displayName = QStringLiteral("Sanne");
    context.isSystemOwner = systemOwner;
    context.roleKey = std::move(roleKey);
    return context;
}

// Lets queued coroutine continuations run.
void settle() {
    // The second pass handles events that the first one queued. This is enough for sources that
    // answer without real waiting; a source that reads a database needs a loop on the changed
    // signal instead.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// The third row has the cashier role with the owner flag and still gets everything, so the flag
// outranks the role. No event loop is run, because without a role source the result is there
// directly after setUserContext().
TEST(VenquilSettingsProvidersTest, PermissionsFollowTheRoleBeforeStartUp) {
    struct Case {
        VenquilUserContext context;
        PermissionSettings expected;
    };
    const std::vector<Case> cases = {
        {signedIn(VenquilUserRole::manager), PermissionSettings::full()},
        {signedIn(VenquilUserRole::cashier), PermissionSettings::basicCashier()},
        {signedIn(VenquilUserRole::cashier, true), PermissionSettings::full()},
        {signedIn(VenquilUserRole::admin), PermissionSettings::full()},
    };
    for (const auto& c : cases) {
        VenquilSettingsProviders providers;
        providers.setUserContext(c.context);
        EXPECT_EQ(providers.permissionOverride(), c.expected);
    }
}

TEST(VenquilSettingsProvidersTest, WithRoleStoreTheRoleDecidesAndIsFetchedAgainOnChanges) {
    auto roles = std::make_shared<FakeRolePermissionSource>();
    // Cashier rights with the settings flag raised differ from the full() a manager gets without a
    // role source, so finding exactly this set proves that the source's answer was used.
    roles->permissions = PermissionSettings::basicCashier();
    roles->permissions.canChangeSettings = true;
    roles->names.insert(QStringLiteral("manager"), QStringLiteral("Bedrijfsleider"));

    VenquilSettingsProviders providers;
    QSignalSpy changed(&providers, &VenquilSettingsProviders::changed);
    providers.setShellDependencies(
        SettingsShellDependencies{nullptr, QStringLiteral("loc-1"), roles, nullptr, nullptr});
    providers.setUserContext(signedIn(VenquilUserRole::manager, false, QStringLiteral("manager")));
    settle();
    EXPECT_EQ(providers.permissionOverride(), roles->permissions);
    EXPECT_TRUE(providers.settings().permissions.canChangeSettings);
    EXPECT_EQ(providers.rolNaam(), QStringLiteral("Bedrijfsleider"));
    EXPECT_GT(changed.count(), 0);
    // Kept as a baseline rather than a fixed number, since connecting the source and signing in
    // may each cause a fetch.
    const auto fetches = roles->contexts.size();

    // New master data: the role's codes may have changed.
    roles->permissions.canChangeSettings = false;
    providers.setMasterdataApplyTick(1);
    settle();
    EXPECT_EQ(roles->contexts.size(), fetches + 1);
    EXPECT_FALSE(providers.settings().permissions.canChangeSettings);

    // A system owner gets everything without asking the store.
    providers.setUserContext(signedIn(VenquilUserRole::cashier, true));
    // Events are run first so that a fetch started by mistake would already be in the count
    // checked below.
    settle();
    EXPECT_EQ(providers.permissionOverride(), PermissionSettings::full());
    EXPECT_EQ(roles->contexts.size(), fetches + 1);
}

// The key is present but empty. The source must not be asked at all, as an empty key can't name a
// role, and the name stays absent.
TEST(VenquilSettingsProvidersTest, EmptyRoleKeyGivesNoRoleNameWithoutAsking) {
    auto roles = std::make_shared<FakeRolePermissionSource>();
    VenquilSettingsProviders providers;
    providers.setShellDependencies(
        SettingsShellDependencies{nullptr, QStringLiteral("loc-1"), roles, nullptr, nullptr});
    providers.setUserContext(signedIn(VenquilUserRole::cashier, false, QString()));
    settle();
    EXPECT_FALSE(providers.rolNaam());
    EXPECT_TRUE(roles->roleKeys.empty());
}

// Nothing is connected and nobody is signed in, so each getter falls back by itself. The ticket
// styles here equal those a new print routing record gets in the mutation service tests, so a
// changed default has to be changed in both places.
TEST(VenquilSettingsProvidersTest, LocationKeysWithoutValuesGiveTheirDefaults) {
    VenquilSettingsProviders providers;
    EXPECT_EQ(providers.posLoginMode(), VenquilPosLoginMode::userSelectThenPinOptional);
    EXPECT_EQ(providers.posProductScreenCategoryMode(), VenquilPosProductScreenCategoryMode::omzetgroepen);
    EXPECT_EQ(providers.posProductTileVisualMode(), VenquilPosProductTileVisualMode::colorOnly);
    EXPECT_EQ(providers.posTableViewMode(), VenquilPosTableViewMode::tegels);
    EXPECT_EQ(providers.posTableTileFields(), defaultPosTableTileFields());
    EXPECT_EQ(providers.buzzerMode(), VenquilBuzzerMode::off);
    EXPECT_EQ(providers.buzzerInputMode(), VenquilBuzzerInputMode::number);
    EXPECT_TRUE(providers.buzzerRoleKeys().isEmpty());
    EXPECT_FALSE(providers.tafelNaamVragen());
    EXPECT_EQ(providers.printerRoutingMode(), QStringLiteral("per_groep"));
    EXPECT_FALSE(providers.werkbonToonPrijzen());
    EXPECT_EQ(providers.orderTicketHighlightStyle(), QStringLiteral("geen"));
    EXPECT_EQ(providers.orderTicketArticleStyle(), QStringLiteral("dubbel_breed_dubbel_hoog_vet"));
    EXPECT_EQ(providers.kpTopMarginLines(), 0);
    EXPECT_TRUE(providers.quickCashEnabled());
    EXPECT_FALSE(providers.isDarkTheme());
    EXPECT_EQ(providers.klantendisplayResultaatSeconden(), 10);
    EXPECT_TRUE(providers.klantdisplayReclameAan());
    EXPECT_EQ(providers.pinIntegrationPrefs().electronicProviderCode, QStringLiteral("manual"));
}

TEST(MergePersistedPresentationModesTest, PresentValuesReplaceAndLoginModeIsKept) {
    SystemLocationSettingsPatch current;
    current.posLoginMode = VenquilPosLoginMode::pinOnly;
    current.buzzerMode = VenquilBuzzerMode::everyOrder;
    current.kpTopMarginLines = 3;
    // With nothing stored, the merge returns the current settings untouched.
    EXPECT_EQ(mergePersistedPresentationModes(current, {}), current);

    PersistedPresentationModes persisted;
    // off is a real stored value, so it replaces everyOrder; only an absent field keeps the
    // current one, as the margin of 3 shows below. The login mode is carried over from the current
    // settings.
    persisted.buzzerMode = VenquilBuzzerMode::off;
    persisted.persistedDagStartUur = 5;
    persisted.persistedWerkbonToonPrijzen = true;
    persisted.persistedKasbeheerModus = VenquilKasbeheerModus::verplicht;
    const auto merged = mergePersistedPresentationModes(current, persisted);
    EXPECT_EQ(merged.posLoginMode, VenquilPosLoginMode::pinOnly);
    EXPECT_EQ(merged.buzzerMode, VenquilBuzzerMode::off);
    EXPECT_EQ(merged.kpTopMarginLines, 3);
    EXPECT_EQ(merged.dagStartUur, 5);
    EXPECT_EQ(merged.werkbonToonPrijzen, true);
    EXPECT_EQ(merged.kasbeheerModus, VenquilKasbeheerModus::verplicht);
}

namespace {
// Fails each permission fetch, to show which rights remain when the role source can't answer.
class FailingRolePermissionSource : public RolePermissionSource {
public:
    QCoro::Task<PermissionSettings> resolveSettings(VenquilUserContext) override {
        throw std::runtime_error("database is locked");
        // Never reached, but needed: co_return is what makes this function a coroutine. Without it
        // the exception would leave the call directly instead of being held in the task until it
        // is awaited.
        co_return PermissionSettings::full();
    }
    QCoro::Task<std::optional<QString>> rolNaam(QString) override { co_return std::nullopt; }
};
} // namespace

TEST(VenquilSettingsProvidersTest, PermissionsFailClosedWhileLoadingAndOnAFailedFetch) {
    // Declared before the providers so that it is destroyed after them; they and the role source
    // both refer to its database.
    TempAppDatabase temp;
    VenquilSettingsProviders providers;
    providers.setShellDependencies(SettingsShellDependencies{
        &temp.database(), QStringLiteral("loc-1"),
        std::make_shared<LocalRolePermissionSource>(temp.database()), nullptr, nullptr});
    QSignalSpy changed(&providers, &VenquilSettingsProviders::changed);
    changed.clear();
    providers.setUserContext(signedIn(VenquilUserRole::manager, false, QStringLiteral("manager")));
    // Read before the event loop has run, so the database answer can't have been applied yet. Even
    // a manager has cashier rights in this gap.
    EXPECT_EQ(providers.permissionOverride(), PermissionSettings::basicCashier()) << "still loading";
    // Waits at most 50 times 20 ms, about one second, and stops as soon as the permissions differ
    // from the cashier set. A wait that times out is harmless, as the condition is checked again.
    for (int i = 0; i < 50 && providers.permissionOverride() == PermissionSettings::basicCashier(); ++i)
        changed.wait(20);
    EXPECT_TRUE(providers.permissionOverride()->canManageUsers)
        << "the built-in manager role decides once read";

    VenquilSettingsProviders failing;
    failing.setShellDependencies(SettingsShellDependencies{
        nullptr, QStringLiteral("loc-1"), std::make_shared<FailingRolePermissionSource>(), nullptr, nullptr});
    failing.setUserContext(signedIn(VenquilUserRole::manager, false, QStringLiteral("manager")));
    settle();
    // A manager would get full() if there were no role source. Once one is connected, a failed
    // fetch does not fall back to the role but leaves the cashier rights in place.
    EXPECT_EQ(failing.permissionOverride(), PermissionSettings::basicCashier());
}

TEST(VenquilSettingsProvidersTest, GuardedPermissionFollowsTheResolvedFlagsAndTheRole) {
    auto roles = std::make_shared<FakeRolePermissionSource>();
    roles->permissions = PermissionSettings::basicCashier();
    VenquilSettingsProviders providers;
    providers.setShellDependencies(
        SettingsShellDependencies{nullptr, QStringLiteral("loc-1"), roles, nullptr, nullptr});
    providers.setUserContext(signedIn(VenquilUserRole::manager, false, QStringLiteral("manager")));
    settle();
    // The source gives this manager the cashier flags. A refund is still allowed, a Z report is
    // not, and nullopt, meaning no permission is required, always passes.
    EXPECT_TRUE(providers.canAccess(VenquilPermission::refund));
    EXPECT_FALSE(providers.canAccess(VenquilPermission::runZReport));
    EXPECT_TRUE(providers.canAccess(std::nullopt));
    providers.setUserContext(signedIn(VenquilUserRole::admin));
    // Checked without running the event loop: an admin passes right away, although the connected
    // source would still answer with cashier flags.
    EXPECT_TRUE(providers.canAccess(VenquilPermission::runZReport));
}

} // namespace venquil_settings_providers_test
