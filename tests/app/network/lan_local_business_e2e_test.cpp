// Two registers of a business without a portal, each set up with the first-start form and so with a
// business of its own, on 127.0.0.1: the second pairs with the first one's code, takes its business and a
// register number of its own, joins, starts again under the new identity and sells; the sale reaches the
// main register's cash journal under that number.

#include "app/boot/device_registration.h"
#include "app/boot/onboarding_view_model.h"
#include "app/controls/login/pos_login_gate.h"
#include "app/network/lan_e2e_fixture.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/database/schema/outbox_tables.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "services/settings/venquil_settings_providers.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "services/sync/sync_event_outbox_processor.h"
#include "support/command_fixtures.h"
#include "support/generic_rows.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace lan_local_business_e2e_test {

using venquil::testing::LanRegister;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;

const QString kMainTenant = QStringLiteral("lokaal-hoofd");
const QString kMainLocation = QStringLiteral("lokaal-hoofd-vestiging-1");
const QString kOwnTenant = QStringLiteral("lokaal-nieuw");
const QString kOwnLocation = QStringLiteral("lokaal-nieuw-vestiging-1");

std::optional<qint64> deviceNumber(LanRegister& reg, const QString& locationId) {
    return reg.db.run([locationId](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).getDeviceNumber(locationId);
    });
}

TEST(LanLocalBusiness, AFreshRegisterTakesTheMainRegistersBusinessGetsANumberJoinsAndSells) {
    // The main register: the example shop of its own business, register number 1.
    LanRegister main(QStringLiteral("kassa-hoofd"), kMainLocation, kMainTenant);
    main.db.run([](AppDatabase& d) {
        venquil::testing::Bus bus(d);
        ProvisionDemoDataCommand command{venquil::testing::metadataFor(QStringLiteral("demo")), kMainTenant,
                                         kMainLocation};
        ProvisionDemoDataCommandExecutor executor(d);
        ASSERT_TRUE(bus.handler.run(command, executor, {.runInTransaction = true}).isSuccess());
        DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, kMainLocation);
    });
    main.startAsHub();
    const quint16 port = venquil::testing::lanE2eHubPort(main);
    ASSERT_NE(port, 0);

    // The new register as the first-start form left it: its own business, its manager, register number 7.
    LanRegister extra(QStringLiteral("kassa-nieuw"), kOwnLocation, kOwnTenant);
    SecureDeviceRegistrationStore registrations(extra.keys);
    DeviceRegistration registration;
    registration.tenantId = kOwnTenant;
    registration.locationId = kOwnLocation;
    registration.deviceId = extra.deviceId;
    registration.kassanummer = 7;
    registration.companyName = QStringLiteral("Eigen zaak");
    registration.onboardingCompleted = true;
    registrations.save(registration);
    extra.deps->updateRegistration = [&registrations](const RegistrationChange& change) {
        applyRegistrationChange(registrations, change);
    };
    ASSERT_TRUE(
        runToEnd(provisionFirstManager(extra.db.database(), kOwnTenant, kOwnLocation, extra.deviceId)).ok());
    extra.db.run(
        [](AppDatabase& d) { DeviceReceiptSequenceRepository(d).configureDeviceNumber(7, kOwnLocation); });
    ASSERT_TRUE(runToEnd(extra.notifier().startFromCurrentSettings()).ok());

    // Pairing with the code: the main register's business, and the lowest number nobody holds.
    NetworkSetupService* setup = extra.notifier().networkSetupService();
    ASSERT_NE(setup, nullptr);
    HubDiscoverResult found;
    found.baseUrl = venquil::testing::lanE2eUrl(port);
    found.tenantDisplayName = QStringLiteral("Brasserie Noord");
    const TaskOutcome<SatellitePairResult> paired =
        runToEnd(setup->connectSatelliteWithCode(found, venquil::testing::lanE2ePairingCode(main)));
    ASSERT_TRUE(paired.ok()) << paired.errorMessage().toStdString();
    ASSERT_TRUE(paired->settings) << paired->error.value_or(QString()).toStdString();
    ASSERT_TRUE(paired->business);
    EXPECT_EQ(paired->business->tenantId, kMainTenant);
    EXPECT_EQ(paired->business->locationId, kMainLocation);
    EXPECT_EQ(paired->business->companyName, QStringLiteral("Brasserie Noord"));
    EXPECT_EQ(paired->kassanummer, 2);

    // Taken before the join, which then passes the identity checks and brings the main register's data.
    extra.notifier().adoptBusiness(*paired->business);
    const TaskOutcome<void> applied = runToEnd(extra.notifier().applySettings(*paired->settings));
    ASSERT_TRUE(applied.ok()) << applied.errorMessage().toStdString();
    EXPECT_EQ(extra.providers().joinNotifier().snapshot().state, SatelliteJoinState::runtimeReady)
        << extra.providers().joinNotifier().snapshot().failureCode.value_or(QString()).toStdString();
    // The number the main register announced on the event stream is this register's from now on.
    ASSERT_TRUE(lanWaitUntil([&] { return deviceNumber(extra, kMainLocation) == 2; }));
    const DeviceRegistration stored = registrations.load();
    EXPECT_EQ(stored.tenantId, kMainTenant);
    EXPECT_EQ(stored.locationId, kMainLocation);
    EXPECT_EQ(stored.companyName, QStringLiteral("Brasserie Noord"));
    EXPECT_EQ(stored.kassanummer, 2);

    // The program starts again from the stored registration and sells as the example shop's manager.
    ASSERT_TRUE(runToEnd(extra.notifier().stop()).ok());
    extra.restartAs(*stored.tenantId, *stored.locationId);
    extra.providers().setSettings(extra.storedSettings());
    ASSERT_TRUE(runToEnd(extra.notifier().startFromCurrentSettings()).ok());
    ASSERT_TRUE(lanWaitUntil([&] {
        return extra.providers().uiStatus() == NetworkUiStatus::hubConnected &&
               extra.providers().joinNotifier().snapshot().state == SatelliteJoinState::runtimeReady;
    }));
    PosShellReaders readers;
    readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
    readers.actorDisplayName = [] { return QStringLiteral("Manager"); };
    readers.usesMainRegister = [] { return true; };
    HubNetworkRuntimeNotifier* notifier = &extra.notifier();
    readers.hubHttpClient = [notifier]() -> std::shared_ptr<VenquilHubHttpClient> {
        return notifier->runtime() ? notifier->runtime()->httpClient() : nullptr;
    };
    PosShellController sales(*extra.deps, true, readers);
    sales.setHubReceiptPorts(extra.notifier().hubReceiptPorts());
    sales.setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    QCoro::waitFor(sales.initialize());
    ASSERT_FALSE(sales.state().products().isEmpty());
    QCoro::waitFor(sales.addProduct(sales.state().products().front(), PosAddProductOptions{}));
    ASSERT_EQ(sales.state().errorMessage(), std::nullopt);
    QCoro::waitFor(sales.openCheckout());
    sales.applyQuickCashAmount();
    QCoro::waitFor(sales.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
    ASSERT_EQ(sales.state().errorMessage(), std::nullopt);
    QCoro::waitFor(sales.finishCheckoutResult());

    // The main register's cash journal lists the sale of register 2.
    const auto receipts = [&] {
        return venquil::testing::lanE2eOnHubStore(
            main, [](HubStateStore& store) { return store.listSaleReceipts(50); });
    };
    ASSERT_TRUE(lanWaitUntil([&] { return !receipts().empty(); }, 8000));
    const Json receipt = receipts().front();
    EXPECT_EQ(receipt.value("sourceDeviceId", std::string()), "kassa-nieuw") << receipt.dump();
    EXPECT_EQ(receipt.value("deviceNumber", 0), 2) << receipt.dump();

    // The extra register's events reach the main register, which keeps them (its return search reads the
    // sales there), although their ids are the business's own and no UUIDs; nothing waits for a cloud.
    const auto outbox = [](LanRegister& reg) {
        return reg.db.run([](AppDatabase& d) {
            return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY occurred_at, rowid");
        });
    };
    QCoro::waitFor(extra.deps->saleFinalizedScheduler->nu(true));
    const std::vector<SyncEventOutboxData> sent = outbox(extra);
    ASSERT_FALSE(sent.empty());
    for (const SyncEventOutboxData& row : sent)
        EXPECT_EQ(row.syncStatus, "synced")
            << row.eventType.toStdString() << " " << row.lastError.value_or(QString()).toStdString();
    ASSERT_TRUE(lanWaitUntil([&] {
        const std::vector<SyncEventOutboxData> kept = outbox(main);
        return std::any_of(kept.begin(), kept.end(), [](const SyncEventOutboxData& row) {
            return row.eventType == QLatin1String("sale.finalized") &&
                   row.deviceId == QLatin1String("kassa-nieuw");
        });
    }));
    EXPECT_FALSE(main.deps->syncOutboxProcessor->hasDestination());
}

// The users a register shows on its sign-in, by id.
QStringList tileIds(const PosLoginGateModel& gate) {
    QStringList ids;
    for (const QVariant& tile : gate.users())
        ids << tile.toMap().value(QStringLiteral("id")).toString();
    ids.sort();
    return ids;
}

QStringList userIds(LanRegister& reg) {
    return reg.db.run([](AppDatabase& d) {
        QStringList ids;
        auto statement = d.connection().prepareCached("SELECT id FROM local_users ORDER BY id");
        while (statement->step())
            ids << statement->readText(0);
        return ids;
    });
}

TEST(LanLocalBusiness, AfterAJoinTheUsersAreExactlyTheMainRegistersAndTheSignInFollowsThem) {
    // The main register: Anna works there.
    LanRegister main(QStringLiteral("kassa-hoofd"));
    const quint16 port = venquil::testing::lanE2eStartMainRegister(main);
    ASSERT_NE(port, 0);

    // The extra register after its first start chose the join: the main register's business, and its own
    // session start made "Manager" and "Kassier" before the main register's users arrived. Kassier (no
    // PIN) is signed in and sold.
    LanRegister extra(QStringLiteral("kassa-extra"));
    PosShellSessionOptions options;
    options.priceListsFile = QString();
    options.wireLanReaders = false;
    PosShellSession session(*extra.deps, options);
    QCoro::waitFor(session.controller().initialize());
    ASSERT_EQ(userIds(extra), (QStringList{"user-cashier", "user-manager"}));
    PosLoginGateModel gate(PosSignInPort::of(session.auth()), session.settings());
    QObject::connect(&session, &PosShellSession::localUsersChanged, &gate, &PosLoginGateModel::usersChanged);
    gate.start();
    ASSERT_TRUE(lanWaitUntil([&] { return !gate.busy() && !gate.users().isEmpty(); }));
    EXPECT_EQ(tileIds(gate), (QStringList{"user-cashier", "user-manager"}));
    ASSERT_EQ(QCoro::waitFor(session.auth().loginAsUser(QStringLiteral("user-cashier"))),
              VenquilLoginResult(VenquilLoginOk{}));
    extra.db.run([](AppDatabase& d) {
        venquil::testing::insertGenericRow(d, QStringLiteral("sales"), QStringLiteral("verkoop-kassier"));
    });

    // Paired with the code, the settings stored as the first start stores them, then the program's start
    // joins (no wipe of the master data on this path).
    NetworkSetupService* setup = extra.notifier().networkSetupService();
    ASSERT_NE(setup, nullptr);
    HubDiscoverResult found;
    found.baseUrl = venquil::testing::lanE2eUrl(port);
    const TaskOutcome<SatellitePairResult> paired =
        runToEnd(setup->connectSatelliteWithCode(found, venquil::testing::lanE2ePairingCode(main)));
    ASSERT_TRUE(paired.ok()) << paired.errorMessage().toStdString();
    ASSERT_TRUE(paired->settings) << paired->error.value_or(QString()).toStdString();
    extra.db.run(
        [settings = *paired->settings](AppDatabase& d) { NetworkSettingsRepository(d).save(settings); });
    extra.providers().setSettings(*paired->settings);
    ASSERT_TRUE(runToEnd(extra.notifier().startFromCurrentSettings()).ok());
    ASSERT_TRUE(lanWaitUntil(
        [&] { return extra.providers().joinNotifier().snapshot().state == SatelliteJoinState::runtimeReady; },
        10000))
        << extra.providers().joinNotifier().snapshot().failureCode.value_or(QString()).toStdString();

    // Exactly the main register's users; Kassier's session ended, the sale stays; the sign-in lists Anna.
    EXPECT_EQ(userIds(extra), QStringList{"u-anna"});
    ASSERT_TRUE(lanWaitUntil([&] { return !session.settings().userContext().userId.has_value(); }));
    EXPECT_EQ(extra.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM sales").value_or(0);
    }),
              1);
    ASSERT_TRUE(lanWaitUntil([&] { return !gate.busy() && tileIds(gate) == QStringList{"u-anna"}; }))
        << tileIds(gate).join(',').toStdString();

    // A user the main register adds later reaches the sign-in without a reload by hand.
    ASSERT_TRUE(lanWaitUntil([&] { return extra.providers().uiStatus() == NetworkUiStatus::hubConnected; }));
    schema::LocalUser bea;
    bea.id = QStringLiteral("u-bea");
    bea.tenantId = QStringLiteral("tenant-1");
    bea.locationId = QStringLiteral("loc-1");
    bea.displayName = QStringLiteral("Bea");
    bea.loginCode = QStringLiteral("bea");
    bea.role = QStringLiteral("cashier");
    bea.permissionsJson = QStringLiteral("[]");
    bea.isActive = true;
    bea.createdAt = bea.updatedAt = venquil::testing::kLanE2eSeededAt;
    MasterdataChangeEvent change;
    change.entityType = QStringLiteral("user");
    change.entityId = bea.id;
    change.version = 1;
    change.changedAt = venquil::testing::kLanE2eSeededAt;
    change.source = MasterdataChangeSource::hub;
    change.sourceDeviceId = main.deviceId;
    change.tenantId = QStringLiteral("tenant-1");
    change.snapshot = localUserSnapshot(bea);
    main.broadcast(MasterdataChangeEventCodec::toEnvelope(change, QString(),
                                                          MasterdataEventTypes::updated(change.entityType)));
    ASSERT_TRUE(lanWaitUntil(
        [&] {
            return tileIds(gate) == (QStringList{"u-anna", "u-bea"});
        },
        8000))
        << tileIds(gate).join(',').toStdString();
}

// A user an earlier main register sent: its row and its changelog entry, as that join left them.
void holdUserOfAnEarlierJoin(LanRegister& reg, const QString& id, const QString& name) {
    reg.db.run([id, name](AppDatabase& d) {
        schema::LocalUser user;
        user.id = id;
        user.tenantId = QStringLiteral("tenant-oud");
        user.displayName = name;
        user.loginCode = id;
        user.role = QStringLiteral("manager");
        user.permissionsJson = QStringLiteral("[]");
        user.isActive = true;
        user.createdAt = user.updatedAt = venquil::testing::kLanE2eSeededAt;
        MasterdataChangeEvent change;
        change.entityType = QStringLiteral("user");
        change.entityId = id;
        change.version = 1;
        change.changedAt = venquil::testing::kLanE2eSeededAt;
        change.source = MasterdataChangeSource::hub;
        change.sourceDeviceId = QStringLiteral("kassa-oud");
        change.tenantId = user.tenantId;
        change.snapshot = localUserSnapshot(user);
        d.connection().transaction([&] {
            schema::localUsersTable().insert(d.connection(), user);
            MasterdataChangelogRepository(d).appendApplied(change, QString(), id + QStringLiteral("-log"));
        });
    });
}

TEST(LanLocalBusiness, ARegisterWithUsersOfAnEarlierJoinJoinsALargeMainRegisterInParity) {
    // The main register: 1 234 products with a price each, and one user.
    LanRegister main(QStringLiteral("kassa-hoofd"));
    venquil::testing::lanE2eStockMainRegister(main);
    main.db.run([](AppDatabase& d) {
        d.connection().transaction([&] {
            for (int i = 3; i <= 1234; ++i)
                venquil::testing::lanE2eAddProduct(d, QStringLiteral("p-%1").arg(i),
                                                   QStringLiteral("Artikel %1").arg(i), 100 + i);
        });
    });
    main.startAsHub();
    const quint16 port = venquil::testing::lanE2eHubPort(main);
    ASSERT_NE(port, 0);

    // Paired with the code, the settings stored as the first start stores them.
    LanRegister extra(QStringLiteral("kassa-extra"));
    NetworkSetupService* setup = extra.notifier().networkSetupService();
    ASSERT_NE(setup, nullptr);
    HubDiscoverResult found;
    found.baseUrl = venquil::testing::lanE2eUrl(port);
    const TaskOutcome<SatellitePairResult> paired =
        runToEnd(setup->connectSatelliteWithCode(found, venquil::testing::lanE2ePairingCode(main)));
    ASSERT_TRUE(paired.ok()) << paired.errorMessage().toStdString();
    ASSERT_TRUE(paired->settings) << paired->error.value_or(QString()).toStdString();
    extra.db.run(
        [settings = *paired->settings](AppDatabase& d) { NetworkSettingsRepository(d).save(settings); });

    // The program starts and joins without wiping first, while the register still holds two users of the
    // main register it joined before.
    ASSERT_TRUE(runToEnd(extra.notifier().stop()).ok());
    extra.restartAs(QStringLiteral("tenant-1"), QStringLiteral("loc-1"));
    holdUserOfAnEarlierJoin(extra, QStringLiteral("u-oud-1"), QStringLiteral("Oud 1"));
    holdUserOfAnEarlierJoin(extra, QStringLiteral("u-oud-2"), QStringLiteral("Oud 2"));
    extra.providers().setSettings(extra.storedSettings());
    ASSERT_TRUE(runToEnd(extra.notifier().startFromCurrentSettings()).ok());
    ASSERT_TRUE(lanWaitUntil(
        [&] {
            const SatelliteJoinState state = extra.providers().joinNotifier().snapshot().state;
            return state == SatelliteJoinState::runtimeReady || state == SatelliteJoinState::degraded;
        },
        30000));
    EXPECT_EQ(extra.providers().joinNotifier().snapshot().state, SatelliteJoinState::runtimeReady)
        << extra.providers().joinNotifier().snapshot().failureCode.value_or(QString()).toStdString();
    // Ready at the first parity gate: no wipe and second fetch were needed to get there.
    EXPECT_FALSE(extra.providers().joinNotifier().snapshot().hasCompletedStep(QStringLiteral("wipe")));
    EXPECT_FALSE(extra.providers().joinNotifier().snapshot().wipedBeforeSync);

    // Exactly the main register's user, every product, and a parity that agrees.
    EXPECT_EQ(userIds(extra), QStringList{"u-anna"});
    EXPECT_EQ(extra.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM products").value_or(0);
    }),
              1234);
    const MasterdataParitySnapshot parity =
        extra.db.run([](AppDatabase& d) { return MasterdataParityDiagnostics(d).compute(); });
    EXPECT_TRUE(parity.isCriticalInSync()) << parity.formatPilotSummary().toStdString();
    const MasterdataParityCounts* users = parity.find(QStringLiteral("user"));
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->runtime, 1);
    EXPECT_EQ(users->changelog, 1);
}

} // namespace lan_local_business_e2e_test
