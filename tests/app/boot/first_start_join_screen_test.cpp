// The first-start form of a fresh register over the real composition root, with a main register on
// loopback: "Koppelen aan een hoofdkassa" opens the network setup wizard's search, which finds the main
// register; a wrong code is refused and a cancel returns to the form with nothing stored; the right code
// joins, the register takes the main register's business and number and reaches its sign-in with the main
// register's users, and only theirs. A register with sales of its own is not offered the choice.

#include "app/boot/boot_shell_holder.h"
#include "app/boot/device_registration.h"
#include "app/boot/loopback_boot.h"
#include "app/boot/onboarding_view_model.h"
#include "app/boot/venquil_bootstrap.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/lan_e2e_fixture.h"
#include "app/online/online_new_orders_provider.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "platform/secure_key_store.h"
#include "services/network/hub_client/hub_sse_client.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_health_policy.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/printing/print_event_publisher.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace first_start_join_screen_test {

using namespace venquil;
using namespace venquil::testing;
using venquil::testing::QmlScreenHarness;

const QUrl kBootView(QStringLiteral("qrc:/qt/qml/Venquil/Boot/BootView.qml"));

class FirstStartJoinScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        // The main register sells coffee and tea; Anna works there.
        port = lanE2eStartMainRegister(main);
        ASSERT_NE(port, 0);
    }

    // `programPace`: the LAN's timers, retries and time-outs as in the program (still only on loopback).
    void startBoot(bool programPace = false) {
        VenquilBootstrapOptions options = loopbackBootOptions(keys, hubDir.path(), port);
        if (programPace)
            options.holderFactory = [loopback = options.holderFactory](
                                        AppDatabase& d, const QString& deviceId,
                                        const std::optional<QString>& label, const QString& locationId,
                                        const QString& tenantId, PrintEventPublisher& events) {
                std::unique_ptr<BootShellHolder> holder =
                    loopback(d, deviceId, label, locationId, tenantId, events);
                HubNetworkRuntimeNotifierOptions& lan = holder->dependencies()->hubNetworkRuntime->options();
                lan.joinIntervals = decltype(lan.joinIntervals){};
                lan.customizeRuntimeInputs = [tuned =
                                                  lan.customizeRuntimeInputs](HubNetworkRuntimeInputs& in) {
                    tuned(in);
                    in.healthPolicy = HubHealthPolicy{};
                    in.intervals = HubRuntimeIntervals{};
                    const HubSseClientOptions program;
                    in.sseOptions.backoffForAttempt = program.backoffForAttempt;
                    in.sseOptions.minReconnectGap = program.minReconnectGap;
                    in.sseOptions.connectTimeout = program.connectTimeout;
                };
                return holder;
            };
        bootstrap = std::make_unique<VenquilBootstrap>(database.database(), printEvents, registrations,
                                                       std::move(options));
        QCoro::waitFor(bootstrap->bootstrap());
        ASSERT_TRUE(
            screen.load(kBootView, {{QStringLiteral("bootstrap"), QVariant::fromValue(bootstrap.get())},
                                    {QStringLiteral("endProcessOnExit"), false}}))
            << screen.errors().toStdString();
    }

    void TearDown() override {
        if (bootstrap)
            stopLoopbackBoot(*bootstrap, screen);
    }

    // With VENQUIL_SCREENSHOTS set: the screen as it is, wide and narrow.
    void shootWideAndNarrow(const QString& name) {
        screen.saveScreenshot(name + QStringLiteral("-breed"));
        screen.view().resize(QSize(400, 860));
        QTest::qWait(100);
        screen.saveScreenshot(name + QStringLiteral("-smal"));
        screen.view().resize(QSize(1280, 800));
        QTest::qWait(100);
    }

    // Types digits on the keypad of the open code prompt and confirms.
    void typeCode(const QString& digits, const QString& screenshot = QString()) {
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("num-input-dialog")); }));
        if (!screenshot.isEmpty())
            shootWideAndNarrow(screenshot);
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("num-input-") + digit));
        ASSERT_TRUE(screen.click(QStringLiteral("num-input-confirm")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("num-input-dialog")) == nullptr; }));
    }

    void openSearchAndFind() {
        ASSERT_TRUE(screen.click(QStringLiteral("onboarding-koppelen")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-gevonden-0")); }, 10000))
            << screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
    }

    // What a join leaves: the stored registration, the device secret and the LAN role of the install.
    bool nothingStored() {
        const DeviceRegistration stored = registrations.load();
        const QString device = stored.deviceCode.value_or(QString());
        const VenquilNetworkSettings lan = database.run(
            [device](AppDatabase& d) { return NetworkSettingsRepository(d).loadForDevice(device); });
        return !stored.onboardingCompleted && !stored.tenantId && !HubDeviceSecretStore(keys).read() &&
               lan.role != VenquilDeviceRole::satellite;
    }

    LanRegister main{QStringLiteral("hub-main")};
    quint16 port = 0;
    venquil::testing::TempAppDatabase database;
    QTemporaryDir keyDir;
    QTemporaryDir hubDir;
    platform::FileSecureKeyStore keys{keyDir.path()};
    SecureDeviceRegistrationStore registrations{keys};
    PrintEventPublisher printEvents;
    std::unique_ptr<VenquilBootstrap> bootstrap;
    QmlScreenHarness screen{QSize(1280, 800)};
};

TEST_F(FirstStartJoinScreenTest, AFreshRegisterJoinsTheMainRegisterAndReachesItsSignIn) {
    startBoot();
    ASSERT_EQ(bootstrap->phase(), QStringLiteral("onboarding"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("onboarding-koppelen")); }));
    EXPECT_EQ(screen.property(QStringLiteral("onboarding-koppelen"), "text").toString(),
              QStringLiteral("Koppelen aan een hoofdkassa"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("onboarding-demo")));
    shootWideAndNarrow(QStringLiteral("onboarding-koppelen"));

    // The search finds the main register; its pairing window is closed, so the code is asked. A wrong one
    // is refused on the step, and a cancel returns to the form with nothing stored.
    openSearchAndFind();
    shootWideAndNarrow(QStringLiteral("onboarding-koppelen-zoeken"));
    const QString code = lanE2ePairingCode(main);
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-gevonden-0")));
    typeCode(code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000"),
             QStringLiteral("onboarding-koppelen-code"));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("netwerk-setup-fout"), "text",
                                       QStringLiteral("Onjuiste koppelcode."), 10000));
    // The main register answered: no hint about the network beside its refusal.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-gevonden-0")); }));
    screen.settle();
    EXPECT_FALSE(screen.isShown(QStringLiteral("netwerk-setup-fout-hint")));
    shootWideAndNarrow(QStringLiteral("onboarding-koppelen-onjuist"));
    EXPECT_TRUE(nothingStored());
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-zoeken-annuleren")));
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.find(QStringLiteral("netwerk-setup-stap-zoeken")) == nullptr ||
               !screen.isShown(QStringLiteral("netwerk-setup-stap-zoeken"));
    }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("onboarding-koppelen")));
    EXPECT_EQ(bootstrap->phase(), QStringLiteral("onboarding"));
    EXPECT_TRUE(nothingStored());

    // Again, with the right code: joined, then on to the sales page's sign-in as an extra register.
    openSearchAndFind();
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-gevonden-0")));
    typeCode(lanE2ePairingCode(main));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-klaar-sluiten")); }, 15000))
        << screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
    EXPECT_EQ(screen.property(QStringLiteral("netwerk-setup-klaar-tekst"), "text").toString(),
              QStringLiteral("Verbonden met hoofdkassa."));
    shootWideAndNarrow(QStringLiteral("onboarding-koppelen-klaar"));
    const DeviceRegistration stored = registrations.load();
    ASSERT_TRUE(stored.onboardingCompleted);
    EXPECT_EQ(stored.tenantId, QStringLiteral("tenant-1"));
    EXPECT_EQ(stored.locationId, QStringLiteral("loc-1"));
    EXPECT_EQ(stored.deviceId, stored.deviceCode);
    ASSERT_TRUE(stored.kassanummer);
    EXPECT_EQ(stored.deviceLabel, QStringLiteral("Kassa %1").arg(*stored.kassanummer));
    EXPECT_TRUE(HubDeviceSecretStore(keys).read());
    const QString device = *stored.deviceId;
    EXPECT_TRUE(
        lanE2eOnHubStore(main, [device](HubStateStore& store) { return store.isDeviceRegistered(device); }));
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-klaar-sluiten")));

    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-login-gate")); }, 15000))
        << bootstrap->failureText().toStdString() << screen.errors().toStdString();
    ASSERT_EQ(bootstrap->phase(), QStringLiteral("shell"));
    PosShellDependencies* deps = bootstrap->holder()->dependencies();
    ASSERT_NE(deps, nullptr);
    EXPECT_EQ(deps->tenantId, QStringLiteral("tenant-1"));
    EXPECT_EQ(deps->locationId, QStringLiteral("loc-1"));
    EXPECT_EQ(deps->deviceId, device);
    const VenquilNetworkSettings lan =
        database.run([device](AppDatabase& d) { return NetworkSettingsRepository(d).loadForDevice(device); });
    EXPECT_EQ(lan.role, VenquilDeviceRole::satellite);
    EXPECT_EQ(lan.hubEndpoint, lanE2eUrl(port));
    EXPECT_EQ(database.run([](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).getDeviceNumber(QStringLiteral("loc-1"));
    }),
              std::optional<qint64>(*stored.kassanummer));
    // The join brings the main register's users to the sign-in.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-login-user-u-anna")); }, 15000))
        << screen.errors().toStdString();
    // Only theirs: the "Manager" and "Kassier" this register's own start made are gone.
    ASSERT_TRUE(screen.waitFor([&] {
        return !screen.isShown(QStringLiteral("pos-login-user-user-cashier")) &&
               !screen.isShown(QStringLiteral("pos-login-user-user-manager"));
    }));
    EXPECT_EQ(database.run([](AppDatabase& d) {
        return d.connection().queryScalar<QString>("SELECT group_concat(id) FROM local_users");
    }),
              std::optional<QString>(QStringLiteral("u-anna")));
    // The join's checklist ends with "Start kassa", which leaves the sign-in.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("satellite-checklist-start")); }, 45000));
    shootWideAndNarrow(QStringLiteral("onboarding-koppelen-checklist"));
    ASSERT_TRUE(screen.click(QStringLiteral("satellite-checklist-start")));
    ASSERT_TRUE(
        screen.waitFor([&] { return !screen.isShown(QStringLiteral("satellite-startup-checklist")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("pos-login-user-u-anna")));
    shootWideAndNarrow(QStringLiteral("onboarding-koppelen-aanmelden"));
}

// An extra register just joined (on its "Start kassa" screen) whose main register went (ended, its port
// closed) still closes within seconds, with the LAN at the program's pace: as the program's window closes
// it, the screens first, then the application.
TEST_F(FirstStartJoinScreenTest, AnExtraRegisterWhoseMainRegisterWentClosesWithinSeconds) {
    startBoot(true);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("onboarding-koppelen")); }));
    openSearchAndFind();
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-gevonden-0")));
    typeCode(lanE2ePairingCode(main));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("netwerk-setup-klaar-sluiten")); }, 15000))
        << screen.property(QStringLiteral("netwerk-setup-fout"), "text").toString().toStdString();
    ASSERT_TRUE(screen.click(QStringLiteral("netwerk-setup-klaar-sluiten")));
    // Joined: the main register's users are on the sign-in (under the "Start kassa" checklist, where this
    // process has not pressed it before).
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("pos-login-user-u-anna")); }, 15000))
        << bootstrap->failureText().toStdString() << screen.errors().toStdString();

    main.deps.reset();
    // The extra register notices: its event stream and health checks find no main register.
    QTest::qWait(3000);

    QElapsedTimer closing;
    closing.start();
    screen.view().setSource(QUrl());
    bootstrap.reset();
    EXPECT_LT(closing.elapsed(), 5000);
}

TEST_F(FirstStartJoinScreenTest, ARegisterWithSalesOfItsOwnIsNotOfferedTheJoin) {
    database.run([](AppDatabase& d) {
        venquil::testing::seedOrder(
            d, venquil::testing::sampleOrder(QStringLiteral("order-1"), std::nullopt, std::nullopt));
    });
    startBoot();
    ASSERT_EQ(bootstrap->phase(), QStringLiteral("onboarding"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("onboarding-demo")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("onboarding-koppelen")));
    EXPECT_FALSE(bootstrap->onboarding()->joinAvailable());
}

} // namespace first_start_join_screen_test
