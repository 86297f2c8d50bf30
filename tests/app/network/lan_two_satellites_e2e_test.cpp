// A main register and two extra registers of one location on 127.0.0.1, each built by the composition
// root over its own register database: pairing with the code shown on the main register, the join with
// its master data, a table claimed on one extra register and its order seen on the other, a restart of the
// main register, an outage that degrades and then stops the shared work, and a second main register that
// is not trusted. The LAN status banner is checked for the states the extra register passed through.

#include "app/network/lan_e2e_fixture.h"

#include "core/hub/hub_state_store.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace lan_two_satellites_e2e_test {

using venquil::testing::lanE2eHubPort;
using venquil::testing::lanE2eOnHubStore;
using venquil::testing::lanE2ePairAndJoin;
using venquil::testing::lanE2ePinHubPort;
using venquil::testing::LanE2eSatellite;
using venquil::testing::lanE2eStartMainRegister;
using venquil::testing::lanE2eUrl;
using venquil::testing::LanRegister;
using venquil::testing::lanSpin;
using venquil::testing::lanTaxRateEvent;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;
using S = SatelliteJoinState;
using U = NetworkUiStatus;

// The main register with its master data, running the hub; later starts answer on the same port.
quint16 startMainRegister(LanRegister& hub) {
    const quint16 port = lanE2eStartMainRegister(hub);
    EXPECT_NE(port, 0);
    lanE2ePinHubPort(hub, port);
    return port;
}

void expectJoinedWithTheMainRegistersData(LanE2eSatellite& sat) {
    EXPECT_EQ(sat.join().state, S::runtimeReady);
    EXPECT_FALSE(sat.join().failureCode.has_value());
    EXPECT_TRUE(sat.join().wipedBeforeSync);
    EXPECT_EQ(sat.priceOf(QStringLiteral("p-koffie")), 280);
    EXPECT_EQ(sat.priceOf(QStringLiteral("p-thee")), 250);
    EXPECT_EQ(sat.rowsOf("local_users", QStringLiteral("u-anna")), 1);
    EXPECT_EQ(sat.rowsOf("tables", QStringLiteral("tafel-5")), 1);
    // Its own old catalogue is gone.
    EXPECT_EQ(sat.rowsOf("products", QStringLiteral("p-oud")), 0);
}

TEST(LanTwoExtraRegisters, PairJoinShareATableAndSurviveARestartOfTheMainRegister) {
    LanRegister hub(QStringLiteral("kassa-1"));
    const quint16 port = startMainRegister(hub);
    ASSERT_NE(port, 0);

    LanE2eSatellite a(QStringLiteral("kassa-2"));
    LanE2eSatellite b(QStringLiteral("kassa-3"));
    // Extra register A sold something of its own before it joined.
    a.reg.db.run([](AppDatabase& d) {
        venquil::testing::lanE2eAddProduct(d, QStringLiteral("p-oud"), QStringLiteral("Oud"), 100);
    });
    // Whether the old catalogue was still there when the fetch began.
    std::optional<qint64> oldRowsWhileFetching;
    a.reg.providers().joinNotifier().addListener([&](const SatelliteJoinSnapshot& snapshot) {
        if (!oldRowsWhileFetching && snapshot.state == S::bootstrapSyncing &&
            snapshot.detail == "Gegevens worden opgehaald")
            oldRowsWhileFetching = a.rowsOf("products", QStringLiteral("p-oud"));
    });

    // --- pairing with the code and the join ---
    lanE2ePairAndJoin(a, hub, port);
    expectJoinedWithTheMainRegistersData(a);
    EXPECT_EQ(oldRowsWhileFetching, 1);
    EXPECT_EQ(a.reg.storedSettings().role, VenquilDeviceRole::satellite);
    EXPECT_EQ(a.reg.storedSettings().hubEndpoint, lanE2eUrl(port));
    lanE2ePairAndJoin(b, hub, port);
    expectJoinedWithTheMainRegistersData(b);

    ASSERT_TRUE(lanWaitUntil([&] { return a.status() == U::hubConnected && b.status() == U::hubConnected; }));
    for (LanE2eSatellite* sat : {&a, &b}) {
        EXPECT_TRUE(sat->passedThrough(S::bootstrapSyncing));
        // The banner: progress while the data comes in, nothing once ready.
        const auto progress = std::find_if(sat->banners.begin(), sat->banners.end(), [](const auto& m) {
            return m.kind == HubBannerKind::progress && m.text == "Gegevens worden opgehaald";
        });
        ASSERT_NE(progress, sat->banners.end());
        EXPECT_EQ(progress->colorRole, HubBannerColorRole::info);
        EXPECT_TRUE(progress->showsSpinner);
        EXPECT_EQ(sat->banner(), HubNetworkStatusBannerModel{});
        EXPECT_EQ(sat->runtime()->coordinationMode(), SharedOrderCoordinationMode::hubValidated);
    }

    // --- A claims the table and pushes its order; B sees it and cannot claim the table ---
    EXPECT_EQ(a.claimTable(QStringLiteral("tafel-5")), std::nullopt);
    const Json order{
        {"orderId", "order-a-1"},
        {"tableId", "tafel-5"},
        {"locationId", "loc-1"},
        {"orderNumber", 12},
        {"lines", Json::array({Json{{"productId", "p-koffie"}, {"quantity", 2}, {"unitPriceCents", 280}}})}};
    const TaskOutcome<SnapshotPushResultaat> pushed =
        runToEnd(a.runtime()->httpClient()->pushOrderSnapshot(order));
    ASSERT_TRUE(pushed.ok());
    EXPECT_EQ(pushed.value(), SnapshotPushResultaat::aangenomen);
    ASSERT_TRUE(lanWaitUntil([&] { return b.eventsOfType(QStringLiteral("order.snapshot.updated")) == 1; }));
    const auto seen = std::find_if(b.events.begin(), b.events.end(), [](const HubEventEnvelope& e) {
        return e.eventType == QLatin1String("order.snapshot.updated");
    });
    EXPECT_EQ(seen->payload.value("orderId", std::string()), "order-a-1");
    EXPECT_EQ(seen->payload.value("tableId", std::string()), "tafel-5");
    EXPECT_EQ(seen->payload.value("sourceDeviceId", std::string()), "kassa-2");
    EXPECT_EQ(seen->payload["lines"], order["lines"]);

    const std::optional<ValidationIssue> refused = b.claimTable(QStringLiteral("tafel-5"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->reasonCode, "network.locked_by_other_device");
    EXPECT_EQ(refused->message, LanHubResourceLockGate::kTableInUseText());
    // The lock stays A's.
    const QString owner = lanE2eOnHubStore(hub, [](HubStateStore& store) {
        const auto lock = store.activeLock(QStringLiteral("table"), QStringLiteral("tafel-5"));
        return lock ? lock->lockedByDeviceId : QString();
    });
    EXPECT_EQ(owner, "kassa-2");

    // --- the main register restarts on the same folder and port ---
    ASSERT_TRUE(runToEnd(hub.notifier().stop()).ok());
    ASSERT_TRUE(lanWaitUntil([&] { return a.status() != U::hubConnected && b.status() != U::hubConnected; }));
    // A product recorded on the main register while the extra registers could not hear it.
    hub.db.run([](AppDatabase& d) {
        venquil::testing::lanE2eRecordProduct(d, QStringLiteral("p-cola"), QStringLiteral("Cola"), 300);
    });
    lanSpin(250); // longer than the extra registers' degrade debounce
    ASSERT_TRUE(runToEnd(hub.notifier().startFromCurrentSettings()).ok());
    ASSERT_EQ(lanE2eHubPort(hub), port);

    for (LanE2eSatellite* sat : {&a, &b}) {
        EXPECT_TRUE(lanWaitUntil([&] { return sat->status() == U::hubConnected; }))
            << sat->reg.deviceId.toStdString() << " status " << int(sat->status());
        // The resync brings in what changed while the hub was away.
        EXPECT_TRUE(lanWaitUntil([&] { return sat->priceOf(QStringLiteral("p-cola")) == 300; }))
            << sat->reg.deviceId.toStdString();
        EXPECT_TRUE(lanWaitUntil([&] { return sat->join().state == S::runtimeReady; }));
        EXPECT_EQ(sat->priceOf(QStringLiteral("p-koffie")), 280);
        EXPECT_GT(sat->runtime()->telemetry().reconnectCount, 0);
    }

    // A change after the restart reaches each extra register once; no event came twice.
    hub.broadcast(lanTaxRateEvent(QStringLiteral("tax-9"), QStringLiteral("Negen"), 1, QString()));
    for (LanE2eSatellite* sat : {&a, &b}) {
        EXPECT_TRUE(lanWaitUntil([&] { return sat->reg.taxRateName(QStringLiteral("tax-9")).has_value(); }));
        lanSpin(50);
        EXPECT_EQ(sat->eventsOfType(QStringLiteral("masterdata.tax_rate.updated")), 1);
        EXPECT_EQ(sat->repeatedEventIds(), QStringList{}) << sat->reg.deviceId.toStdString();
        EXPECT_EQ(sat->eventsOfType(QStringLiteral("order.snapshot.updated")), 1);
    }
}

TEST(LanTwoExtraRegisters, AnOutageDegradesThenStopsSharedWorkAndAnUnpairedHubIsNeverTrusted) {
    LanRegister hub(QStringLiteral("kassa-1"));
    const quint16 port = startMainRegister(hub);
    ASSERT_NE(port, 0);
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    lanE2ePairAndJoin(sat, hub, port);
    ASSERT_TRUE(lanWaitUntil([&] { return sat.status() == U::hubConnected; }));
    ASSERT_EQ(sat.join().state, S::runtimeReady);
    HubNetworkRuntime* runtime = sat.runtime();
    ASSERT_NE(runtime, nullptr);

    // --- the main register stops answering ---
    // The event stream waits long before it tries again, so only the health checks move the status.
    sat.sseBackoffMs->store(60'000);
    ASSERT_TRUE(runToEnd(hub.notifier().stop()).ok());
    ASSERT_TRUE(lanWaitUntil([&] { return sat.status() == U::reconnecting; }));
    // The first failed check degrades the link, the second (the threshold) stops the shared work.
    TaskOutcome<bool> checked = runToEnd(runtime->checkHealthNow());
    ASSERT_TRUE(checked.ok());
    EXPECT_FALSE(checked.value());
    EXPECT_EQ(runtime->healthFailures(), 1);
    EXPECT_FALSE(runtime->inEmergency());
    EXPECT_EQ(runtime->connectionState(), NetworkConnectionState::degraded);
    EXPECT_EQ(sat.status(), U::degraded);
    // A lasting outage degrades the joined register too; the banner then shows the status.
    ASSERT_TRUE(lanWaitUntil([&] { return sat.join().state == S::degraded; }));
    EXPECT_EQ(sat.join().detail, "Hoofdkassa offline — opnieuw verbinden");
    const HubNetworkStatusBannerModel degraded = sat.banner();
    EXPECT_EQ(degraded.kind, HubBannerKind::status);
    EXPECT_EQ(degraded.status, U::degraded);
    EXPECT_EQ(degraded.colorRole, HubBannerColorRole::warning);
    EXPECT_EQ(degraded.label, "TRAAG");
    EXPECT_EQ(degraded.text,
              "Verbinding instabiel — Verbinding met hoofdkassa is instabiel. Gedeelde functies "
              "kunnen vertraagd zijn.");
    EXPECT_EQ(degraded.hints, QStringList{QStringLiteral("Controleer of de hoofdkassa aan staat en beide "
                                                         "kassa\u2019s op hetzelfde netwerk zitten.")});
    ASSERT_EQ(degraded.buttons.size(), 2u);
    EXPECT_EQ(degraded.buttons[0].text, "Opnieuw verbinden");
    EXPECT_EQ(degraded.buttons[1].text, "Deze kassa hoofdkassa maken");

    sat.statusBanners.clear();
    checked = runToEnd(runtime->checkHealthNow());
    ASSERT_TRUE(checked.ok());
    EXPECT_FALSE(checked.value());
    EXPECT_EQ(runtime->healthFailures(), 2);
    EXPECT_TRUE(runtime->inEmergency());
    EXPECT_EQ(runtime->emergencyMessage(), QStringLiteral("Hoofdkassa niet bereikbaar"));
    EXPECT_TRUE(sat.sawStatus(U::emergencyMode));
    // The stopped stream settles the status on reconnecting; the emergency flag stays.
    EXPECT_TRUE(lanWaitUntil([&] { return sat.status() == U::reconnecting; }));
    EXPECT_TRUE(runtime->inEmergency());
    EXPECT_EQ(runtime->coordinationMode(), SharedOrderCoordinationMode::localOnly);
    EXPECT_EQ(sat.join().state, S::emergencyMode);
    EXPECT_EQ(sat.join().failureCode, "health.emergencyMode");
    const auto emergency =
        std::find_if(sat.statusBanners.begin(), sat.statusBanners.end(),
                     [](const HubNetworkStatusBannerModel& m) { return m.status == U::emergencyMode; });
    ASSERT_NE(emergency, sat.statusBanners.end());
    EXPECT_EQ(emergency->kind, HubBannerKind::status);
    EXPECT_EQ(emergency->colorRole, HubBannerColorRole::danger);
    EXPECT_EQ(emergency->label, "NOOD");
    EXPECT_EQ(emergency->text, "Noodmodus actief. Verkopen kan doorgaan.");
    EXPECT_EQ(emergency->hints, QStringList{QStringLiteral(
                                    "Gedeelde tafels en geparkeerde bonnen zijn beperkt tot deze kassa.")});

    // --- it answers again ---
    sat.sseBackoffMs->store(20);
    ASSERT_TRUE(runToEnd(hub.notifier().startFromCurrentSettings()).ok());
    checked = runToEnd(runtime->checkHealthNow());
    ASSERT_TRUE(checked.ok());
    EXPECT_TRUE(checked.value());
    EXPECT_EQ(runtime->healthFailures(), 0);
    EXPECT_TRUE(lanWaitUntil([&] { return sat.status() == U::hubConnected && !runtime->inEmergency(); }));
    EXPECT_TRUE(lanWaitUntil([&] { return sat.join().state == S::runtimeReady; }));
    EXPECT_EQ(runtime->coordinationMode(), SharedOrderCoordinationMode::hubValidated);
    EXPECT_EQ(sat.banner(), HubNetworkStatusBannerModel{});

    // --- a main register that never paired this one answers at its address ---
    ASSERT_TRUE(runToEnd(hub.notifier().stop()).ok());
    LanRegister other(QStringLiteral("kassa-9"));
    lanE2ePinHubPort(other, port);
    other.startAsHub();
    ASSERT_EQ(lanE2eHubPort(other), port);
    checked = runToEnd(runtime->checkHealthNow());
    ASSERT_TRUE(checked.ok());
    EXPECT_FALSE(checked.value());
    EXPECT_TRUE(runtime->inEmergency());
    EXPECT_EQ(runtime->telemetry().splitBrainWarning, std::optional<bool>(true));
    EXPECT_EQ(runtime->knownHubIdentity().hubDeviceId, QStringLiteral("kassa-1"));
    EXPECT_NE(sat.status(), U::hubConnected);
    EXPECT_EQ(runtime->coordinationMode(), SharedOrderCoordinationMode::localOnly);
    const std::size_t eventsBefore = sat.events.size();
    for (int i = 0; i < 5; ++i) {
        other.broadcast(
            lanTaxRateEvent(QStringLiteral("tax-vreemd"), QStringLiteral("Vreemd"), 1 + i, QString()));
        other.broadcast(QStringLiteral("table.claimed"),
                        Json{{"tableId", "tafel-5"}, {"deviceId", "kassa-9"}});
        lanSpin(60);
    }
    EXPECT_EQ(sat.events.size(), eventsBefore);
    EXPECT_FALSE(sat.reg.taxRateName(QStringLiteral("tax-vreemd")).has_value());
    EXPECT_NE(sat.status(), U::hubConnected);
    EXPECT_EQ(sat.reg.storedSettings().pairedHubDeviceId, "kassa-1");
}

// Event types the register received from position `from` on.
QStringList eventTypesFrom(const LanE2eSatellite& sat, std::size_t from) {
    QStringList types;
    for (std::size_t i = from; i < sat.events.size(); ++i)
        types << sat.events[i].eventType;
    return types;
}

// A change the register that runs the copy announces under its own id.
HubEventEnvelope copiedHubTaxRate(qint64 version) {
    HubEventEnvelope envelope =
        lanTaxRateEvent(QStringLiteral("tax-kopie"), QStringLiteral("Kopie"), version, QString());
    envelope.sourceDeviceId = QStringLiteral("kassa-9");
    return envelope;
}

// A register that runs a copy of the main register's hub files under its own id knows this register's
// secret, so the event stream opens; nothing it sends may be taken, also not before a health check has
// seen its hub device id.
TEST(LanTwoExtraRegisters, AMainRegisterCopiedOntoAnotherRegisterIsNeverTrusted) {
    LanRegister hub(QStringLiteral("kassa-1"));
    const quint16 port = startMainRegister(hub);
    ASSERT_NE(port, 0);
    LanE2eSatellite sat(QStringLiteral("kassa-2"));
    lanE2ePairAndJoin(sat, hub, port);
    ASSERT_TRUE(lanWaitUntil([&] { return sat.status() == U::hubConnected; }));
    HubNetworkRuntime* runtime = sat.runtime();
    ASSERT_NE(runtime, nullptr);

    ASSERT_TRUE(runToEnd(hub.notifier().stop()).ok());
    QTemporaryDir copy;
    venquil::testing::lanE2eCopyFiles(venquil::testing::lanE2eHubFolder(hub), copy.path());
    LanRegister other(QStringLiteral("kassa-9"));
    lanE2ePinHubPort(other, port);
    venquil::testing::lanE2eUseHubFolder(other, copy.path());
    other.startAsHub();
    ASSERT_EQ(lanE2eHubPort(other), port);

    // The stream reconnects on its own; the copy broadcasts before the next health check.
    const std::size_t eventsBefore = sat.events.size();
    for (int i = 0; i < 6; ++i) {
        other.broadcast(copiedHubTaxRate(1 + i));
        lanSpin(50);
    }
    EXPECT_TRUE(sat.events.size() == eventsBefore)
        << eventTypesFrom(sat, eventsBefore).join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(sat.reg.taxRateName(QStringLiteral("tax-kopie")).has_value());
    EXPECT_NE(sat.status(), U::hubConnected);

    // The health check sees another hub device id: not trusted, and still nothing is taken.
    const TaskOutcome<bool> checked = runToEnd(runtime->checkHealthNow());
    ASSERT_TRUE(checked.ok());
    EXPECT_FALSE(checked.value());
    EXPECT_EQ(runtime->telemetry().splitBrainWarning, std::optional<bool>(true));
    EXPECT_EQ(runtime->coordinationMode(), SharedOrderCoordinationMode::localOnly);
    other.broadcast(copiedHubTaxRate(20));
    lanSpin(100);
    EXPECT_TRUE(sat.events.size() == eventsBefore)
        << eventTypesFrom(sat, eventsBefore).join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(sat.reg.taxRateName(QStringLiteral("tax-kopie")).has_value());
}

} // namespace lan_two_satellites_e2e_test
