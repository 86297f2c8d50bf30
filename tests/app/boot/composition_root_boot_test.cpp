/*
 * Boots a VenquilBootstrap on a temporary database, with only the registration store faked, and
 * follows the seeded values to the holder's dependencies and the global providers. Seeding comes
 * first because the boot reads it, and the last check stands after the block because the
 * bootstrap's destruction is part of the test.
 */
#include "app/boot/venquil_bootstrap.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "boot_fakes.h"
#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "services/printing/print_event_publisher.h"
#include "support/temp_database.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace venquil;

namespace composition_root_boot_test {

using namespace venquil::boot_testing;
using venquil::testing::TempAppDatabase;

// The boot over the real composition root: the holder is built once, filled and published, and withdrawn
// again when the boot goes.
TEST(CompositionRootBootTest, TheRealHolderIsBuiltFilledAndPublished) {
    TempAppDatabase db;
    // The location must be the one the boot ends up on, as the registration below names none. The
    // 90 and false written here come back on the holder as {false, 90, nullopt}.
    db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertGiftCardsSettings(QStringLiteral("loc-1"), std::nullopt,
                                                                       90, false);
    });
    PrintEventPublisher printEvents;
    FakeRegistrationStore registrations;
    registrations.registration.onboardingCompleted = true;
    registrations.registration.deviceId = QStringLiteral("device-3");
    registrations.registration.companyName = QStringLiteral("Brasserie Noord");
    {
        VenquilBootstrapOptions options;
        options.customerApiBaseUrl = std::nullopt; // no portal sync, nothing leaves the machine
        VenquilBootstrap bootstrap(db.database(), printEvents, registrations, std::move(options));
        QCoro::waitFor(bootstrap.bootstrap());
        // Work started by the boot may still run after its task ends; waiting for it keeps the
        // checks from depending on timing.
        QCoro::waitFor(bootstrap.waitForBackgroundWork());

        ASSERT_EQ(bootstrap.phase(), QStringLiteral("shell")) << bootstrap.failureText().toStdString();
        PosShellDependencies* holder = bootstrap.holder()->dependencies();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->tenantId, QStringLiteral("tenant-1"));
        EXPECT_EQ(holder->locationId, QStringLiteral("loc-1"));
        EXPECT_EQ(holder->deviceId, QStringLiteral("device-3"));
        EXPECT_EQ(holder->portalSync, nullptr);
        EXPECT_EQ(holder->giftCardSettings, (LocationGiftCardSettings{false, 90, std::nullopt}));
        ASSERT_TRUE(posShellDependenciesProvider().isProvided());
        // Compares addresses: the provider must hand out the holder's own object, not an equal
        // copy.
        EXPECT_EQ(&posShellDependenciesProvider().read(), holder);
        EXPECT_EQ(locationInfoProvider().value().companyName, QStringLiteral("Brasserie Noord"));
    }
    // `holder` went with the bootstrap, so only the provider is asked here.
    EXPECT_FALSE(posShellDependenciesProvider().isProvided());
}

} // namespace composition_root_boot_test
