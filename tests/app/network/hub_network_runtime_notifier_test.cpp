// The owner of the LAN runtime on a real register database: serialised starts, kept callbacks, the composed
// realtime handler, settings replacement through the command bus, recovery, and the values derived from the
// runtime; hubs listen on 127.0.0.1 port 0, satellites talk to a real hub on loopback.

#include "app/network/lan_register_fixture.h"

#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/domain/catalogue/tax_rate_entry.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "services/hub/venquil_hub_server.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/network/hub_recovery/hub_manager_recovery_service.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace hub_network_runtime_notifier_test {

using venquil::testing::HubTestServer;
using venquil::testing::LanRegister;
using venquil::testing::lanSettings;
using venquil::testing::lanSpin;
using venquil::testing::lanTaxRateEvent;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;

// Exercises the notifier that owns the LAN runtime: settings go in through the providers or
// applySettings(), a start builds a runtime from them, and stop() takes it away again. The tests
// then check what depends on that runtime, such as the hub store for master data, the print relay
// client, the receipt ports and the status on the providers. As a hub the register serves its own
// store; as a satellite it works through an HTTP client to another one. Starts, joins and
// broadcasts are asynchronous, so tasks are run to their end and events are polled for. Register
// numbers are read back from the database, to show what was really stored.
std::optional<qint64> deviceNumber(LanRegister& reg) {
    return reg.db.run([](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).getDeviceNumber(QStringLiteral("loc-1"));
    });
}

TEST(HubNetworkRuntimeNotifier, StartWithoutSettingsOrHolderDoesNothing) {
    LanRegister reg;
    // Having nothing to start is a normal outcome and not an error: the task succeeds and the
    // runtime stays null. The values derived from it must cope with that, so the checks below ask
    // for them without a runtime.
    EXPECT_TRUE(runToEnd(reg.notifier().startFromCurrentSettings()).ok());
    EXPECT_EQ(reg.notifier().runtime(), nullptr);
    EXPECT_EQ(reg.providers().uiStatus(), NetworkUiStatus::disabled);
    EXPECT_FALSE(reg.notifier().hubBlocksSharedResources());
    EXPECT_EQ(reg.notifier().hubTableOperationContext().mode, SharedOrderCoordinationMode::localOnly);
    EXPECT_FALSE(reg.notifier().venquilNetworkDiagnostics().has_value());

    // Settings, but no dependency holder yet.
    VenquilNetworkProviders providers;
    providers.setSettings(lanSettings(QStringLiteral("kassa-1"), VenquilDeviceRole::hub));
    MasterdataWiring masterdata(*reg.deps, providers);
    // The dependencies are fetched through a function, which may answer null. A start then ends
    // normally without a runtime, even though the settings ask for a hub.
    HubNetworkRuntimeNotifier orphan([]() -> PosShellDependencies* { return nullptr; }, providers,
                                     masterdata);
    EXPECT_TRUE(runToEnd(orphan.startFromCurrentSettings()).ok());
    EXPECT_EQ(orphan.runtime(), nullptr);
    EXPECT_EQ(orphan.networkSetupService(), nullptr);
}

TEST(HubNetworkRuntimeNotifier, TwoQuickStartsLeaveOneRuntimeAndTheSecondStopsTheFirst) {
    LanRegister reg;
    reg.providers().setSettings(lanSettings(reg.deviceId, VenquilDeviceRole::hub));
    // Records the runtime pointer at each runtimeChanged signal, so the order of starts and stops
    // can be read afterwards.
    std::vector<HubNetworkRuntime*> states;
    QObject::connect(&reg.notifier(), &HubNetworkRuntimeNotifier::runtimeChanged, &reg.notifier(),
                     [&] { states.push_back(reg.notifier().runtime()); });
    EXPECT_FALSE(reg.masterdata().resolveHubStore().has_value());

    // Both starts are called before either is run to its end, so the second arrives while the
    // first may still be busy. They must be handled one after the other and not build two runtimes
    // side by side.
    auto first = reg.notifier().startFromCurrentSettings();
    auto second = reg.notifier().startFromCurrentSettings();
    EXPECT_TRUE(runToEnd(std::move(first)).ok());
    const TaskOutcome<void> secondDone = runToEnd(std::move(second));
    EXPECT_TRUE(secondDone.ok()) << secondDone.errorMessage().toStdString();

    // Three signals: the first runtime, null when it is stopped, and the second runtime. A fourth
    // would mean an extra start or stop.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_NE(states[0], nullptr);
    EXPECT_EQ(states[1], nullptr); // the second start stopped the first runtime
    EXPECT_NE(states[2], nullptr);
    HubNetworkRuntime* runtime = reg.notifier().runtime();
    ASSERT_EQ(runtime, states[2]);
    ASSERT_NE(runtime->hubServer(), nullptr);
    EXPECT_TRUE(runtime->hubServer()->isListening());
    EXPECT_EQ(reg.providers().uiStatus(), runtime->uiStatus());
    EXPECT_TRUE(reg.notifier().hubWiring().isHubWired());
    // The distribution service broadcasts through the running hub only.
    ASSERT_TRUE(reg.masterdata().resolveHubStore().has_value());
    // Compares the addresses: the master data wiring must use the very store the running hub works
    // on, not a second one.
    EXPECT_EQ(reg.masterdata().resolveHubStore()->store, runtime->hubStore().get());
    // The main register prints itself and ships its outbox to the cloud.
    EXPECT_EQ(reg.deps->hubPrintRelayBinding->hubClient(), nullptr);
    EXPECT_TRUE(reg.notifier().hubReceiptPorts().isMainRegister());

    // After the stop the store must no longer resolve, just as it did not before the first start.
    EXPECT_TRUE(runToEnd(reg.notifier().stop()).ok());
    EXPECT_EQ(reg.notifier().runtime(), nullptr);
    EXPECT_FALSE(reg.masterdata().resolveHubStore().has_value());
}

TEST(HubNetworkRuntimeNotifier, RealtimeEventsReachTheScreenThenTheHolderThenTheMasterdataDispatcher) {
    LanRegister reg;
    std::vector<QString> screenEvents;
    int hubConnectedCalls = 0;
    HubNetworkRuntimeCallbacks callbacks;
    // Records the event first and throws afterwards, so each event is counted and each call fails.
    // The exception must stay with this callback and not cut off the receivers that come after it.
    callbacks.onRealtimeEvent = [&](const HubEventEnvelope& envelope) {
        screenEvents.push_back(envelope.eventType);
        throw std::runtime_error("scherm kapot");
    };
    callbacks.onHubConnected = [&] { ++hubConnectedCalls; };
    reg.startAsHub(std::move(callbacks));
    // A second start without callbacks keeps the screen's.
    hubConnectedCalls = 0;
    // The counter has just gone back to zero and this start is given no callbacks, so a new count
    // shows that the ones passed to startAsHub() are still in use.
    ASSERT_TRUE(runToEnd(reg.notifier().startFromCurrentSettings()).ok());
    EXPECT_TRUE(lanWaitUntil([&] { return hubConnectedCalls > 0; }))
        << "status " << int(reg.providers().uiStatus());

    // The screen's callback throws; the change still reaches the dispatcher and is applied.
    reg.broadcast(
        lanTaxRateEvent(QStringLiteral("tax-9"), QStringLiteral("Negen"), 1, QStringLiteral("evt-tax-9")));
    EXPECT_TRUE(lanWaitUntil([&] { return reg.taxRateName(QStringLiteral("tax-9")).has_value(); }));
    EXPECT_EQ(reg.taxRateName(QStringLiteral("tax-9")), QStringLiteral("Negen"));
    // The tick goes up once for the one applied change; 1 also shows that the event was not
    // applied twice.
    EXPECT_TRUE(lanWaitUntil([&] { return reg.providers().masterdataApplyTick() == 1; }));
    ASSERT_FALSE(screenEvents.empty());
    EXPECT_EQ(screenEvents.back(), QStringLiteral("masterdata.tax_rate.updated"));

    // A register number for another device changes nothing here.
    reg.broadcast(QStringLiteral("device.slot_assigned"),
                  Json{{"deviceId", "kassa-7"}, {"slotNumber", 7}, {"deviceLabel", "Kassa 7"}});
    // Seeing the event on the screen proves that it arrived. The short spin after it leaves time
    // for a wrong write, because there is nothing to wait for when nothing should happen.
    EXPECT_TRUE(lanWaitUntil([&] { return screenEvents.back() == QStringLiteral("device.slot_assigned"); }));
    lanSpin(50);
    EXPECT_EQ(deviceNumber(reg), std::nullopt);
    EXPECT_EQ(reg.deps->deviceLabel, QStringLiteral("Kassa"));

    // For this device: label and number taken over.
    reg.broadcast(QStringLiteral("device.slot_assigned"),
                  Json{{"deviceId", "kassa-1"}, {"slotNumber", 3}, {"deviceLabel", "  Kassa 3 "}});
    // The number is polled from the database. The label, sent as "  Kassa 3 ", is taken over
    // without its spaces.
    EXPECT_TRUE(lanWaitUntil([&] { return deviceNumber(reg) == 3; }));
    EXPECT_EQ(reg.deps->deviceLabel, QStringLiteral("Kassa 3"));
    EXPECT_EQ(screenEvents.back(), QStringLiteral("device.slot_assigned"));
}

TEST(HubNetworkRuntimeNotifier, AnAssignedSlotWritesTheRegisterNumberOnlyWhenItDiffers) {
    LanRegister reg;
    // The cases run in this order on one register, so the number carries over from case to case:
    // none, 3, 3, 3, 3, 4. Moving a case changes what the later ones expect.
    struct Case {
        const char* name;
        Json payload;
        bool written;
        std::optional<qint64> number;
    };
    // A slot sent as the text "4" is not converted and the stored 3 stays. The last case sends 4
    // as a number and is written.
    const std::vector<Case> cases = {
        {"another device", Json{{"deviceId", "kassa-7"}, {"slotNumber", 5}}, false, std::nullopt},
        {"first number", Json{{"deviceId", "kassa-1"}, {"slotNumber", 3}}, true, 3},
        {"same number again", Json{{"deviceId", "kassa-1"}, {"slotNumber", 3}}, false, 3},
        {"number as text", Json{{"deviceId", "kassa-1"}, {"slotNumber", "4"}}, false, 3},
        {"not an object", Json::array({1, 2}), false, 3},
        {"new number", Json{{"deviceId", "kassa-1"}, {"slotNumber", 4}}, true, 4},
    };
    for (const Case& c : cases) {
        // Called directly, without an event. A payload that is unusable or meant for another
        // device is not an error: the task succeeds and returns false, and true means that the
        // number was written.
        const TaskOutcome<bool> written = runToEnd(reg.notifier().applyAssignedSlot(c.payload));
        ASSERT_TRUE(written.ok()) << c.name;
        EXPECT_EQ(written.value(), c.written) << c.name;
        EXPECT_EQ(deviceNumber(reg), c.number) << c.name;
    }
}

TEST(HubNetworkRuntimeNotifier, ApplySettingsInTheHubRoleStoresRestartsAndMarksTheJoinReady) {
    LanRegister reg;
    const VenquilNetworkSettings hub =
        lanSettings(reg.deviceId, VenquilDeviceRole::hub, true, std::nullopt, 5);
    ASSERT_TRUE(runToEnd(reg.notifier().applySettings(hub)).ok());

    // The settings must have changed in two places: in the providers, which the running program
    // reads, and in the database, which the next lines check.
    EXPECT_EQ(reg.providers().settings(), hub);
    const VenquilNetworkSettings stored = reg.storedSettings();
    EXPECT_EQ(stored.role, VenquilDeviceRole::hub);
    EXPECT_TRUE(stored.networkEnabled);
    ASSERT_NE(reg.notifier().runtime(), nullptr);
    EXPECT_NE(reg.notifier().runtime()->hubServer(), nullptr);
    EXPECT_EQ(reg.providers().joinNotifier().snapshot().state, SatelliteJoinState::runtimeReady);
    // The command ran with its fixed id and left its audit event.
    const QString commandId =
        QStringLiteral("network-settings-replace-") + QString::number(hub.updatedAt.toMSecsSinceEpoch());
    // The command id is derived from updatedAt in milliseconds, so the same settings always give
    // the same id. Exactly one successful execution is expected under it.
    const qint64 executions = reg.db.run([commandId](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>(
                "SELECT COUNT(*) FROM command_executions WHERE command_id = ? AND status = 'success'",
                commandId)
            .value_or(0);
    });
    EXPECT_EQ(executions, 1);
    // The main register may write master data; the satellite test below expects the opposite.
    EXPECT_TRUE(reg.deps->masterdataGuard->canWrite());

    // An incompatible protocol is refused with the operator's text; settings and runtime stay.
    HubNetworkRuntime* running = reg.notifier().runtime();
    // The refused settings differ in role and address as well as in protocol version, so a partly
    // applied change would show in the checks that follow.
    VenquilNetworkSettings newer = lanSettings(reg.deviceId, VenquilDeviceRole::satellite, true,
                                               QStringLiteral("http://127.0.0.1:1"), 9);
    newer.hubProtocolVersion = QStringLiteral("2.0.0");
    const TaskOutcome<void> refused = runToEnd(reg.notifier().applySettings(newer));
    ASSERT_FALSE(refused.ok());
    // The type of the error survives the task, so a caller can tell this refusal from other
    // failures and show its text.
    EXPECT_TRUE(refused.holds<HubNetworkStateError>());
    EXPECT_EQ(refused.errorMessage(),
              QStringLiteral("Netwerkversie komt niet overeen. Werk beide kassa\u2019s bij."));
    // The same pointer, still listening: the refusal has to come before the old runtime is
    // stopped, otherwise a rejected change would leave the register without its hub.
    EXPECT_EQ(reg.notifier().runtime(), running);
    EXPECT_TRUE(running->hubServer()->isListening());
    EXPECT_EQ(reg.providers().settings(), hub);
    EXPECT_EQ(reg.storedSettings().role, VenquilDeviceRole::hub);
}

TEST(HubNetworkRuntimeNotifier, ApplySettingsInTheSatelliteRoleReturnsAfterTheJoinRun) {
    HubTestServer hub;
    LanRegister reg(QStringLiteral("kassa-2"));
    // The pairing comes before applySettings(), because the join run uses the secret from the
    // register's key store to talk to the hub.
    const venquil::testing::HubTestDevice paired = hub.pairDevice(reg.deviceId);
    HubDeviceSecretStore(reg.keys).write(paired.secret);

    VenquilNetworkSettings satellite = lanSettings(reg.deviceId, VenquilDeviceRole::satellite, true,
                                                   QStringLiteral("http://127.0.0.1:%1").arg(hub.port()), 1);
    // This is the id the hub goes by in this test; the events broadcast below name it as their
    // source.
    satellite.pairedHubDeviceId = QStringLiteral("hub-main");
    ASSERT_TRUE(runToEnd(reg.notifier().applySettings(satellite)).ok());

    // applySettings() returns only when the join run has ended, so nothing is in flight any more.
    // A retry may still be scheduled, as checked below, and stop() has to cancel it.
    EXPECT_FALSE(reg.notifier().joinRun().joinInFlight());
    EXPECT_NE(reg.providers().joinNotifier().snapshot().state, SatelliteJoinState::demo);
    EXPECT_TRUE(reg.notifier().joinRun().retryScheduled());
    EXPECT_EQ(reg.storedSettings().role, VenquilDeviceRole::satellite);
    // An extra register is a replica and reaches the main register through the runtime's client.
    EXPECT_FALSE(reg.deps->masterdataGuard->canWrite());
    HubNetworkRuntime* runtime = reg.notifier().runtime();
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(runtime->httpClient(), nullptr);
    // The result is a function that looks up the client at the moment it is called. A caller can
    // therefore keep it across a stop, where a stored client pointer would refer to a runtime that
    // is gone.
    const ViaHoofdkassa via = reg.notifier().viaHoofdkassa();
    ASSERT_TRUE(via);
    EXPECT_EQ(via(), runtime->httpClient());
    // The print relay and the function above must give the same client as the runtime. On a main
    // register the relay has none.
    EXPECT_EQ(reg.deps->hubPrintRelayBinding->hubClient(), runtime->httpClient());
    EXPECT_FALSE(reg.notifier().hubReceiptPorts().isMainRegister());
    EXPECT_NE(reg.notifier().hubReceiptPorts().client(), nullptr);
    EXPECT_FALSE(reg.masterdata().resolveHubStore().has_value());
    EXPECT_NE(reg.notifier().klantFactuurNaarHoofdkassa(), nullptr);
    EXPECT_NE(reg.notifier().hubManagerRecoveryService(), nullptr);
    // The list comes from the main register, so finding this register's own id in it shows that
    // the request went to the hub and back.
    const TaskOutcome<std::vector<HubRegisteredDevice>> devices =
        runToEnd(reg.notifier().hubRegisteredDevices());
    ASSERT_TRUE(devices.ok());
    EXPECT_TRUE(std::any_of(devices->begin(), devices->end(),
                            [&](const HubRegisteredDevice& d) { return d.deviceId == reg.deviceId; }));

    // The main register's stock state reaches the take-over on an extra register, its location settings
    // the portal's take-over, and every event the screen.
    std::vector<Json> stockItems;
    std::vector<Json> locationSettings;
    std::vector<QString> screenEvents;
    // The arguments are taken by value because this is a coroutine: they are kept in its frame,
    // while references could outlive what they refer to. The checks inside confirm that the
    // register's own location and tenant are passed along.
    reg.notifier().options().takeOverStockLevels = [&](Json items, QString locationId,
                                                       QString tenantId) -> QCoro::Task<void> {
        EXPECT_EQ(locationId, QStringLiteral("loc-1"));
        EXPECT_EQ(tenantId, QStringLiteral("tenant-1"));
        stockItems.push_back(std::move(items));
        co_return;
    };
    reg.notifier().options().applyLocationSettingsFromHub = [&](const Json& settings) {
        locationSettings.push_back(settings);
    };
    HubNetworkRuntimeCallbacks callbacks;
    callbacks.onRealtimeEvent = [&](const HubEventEnvelope& envelope) {
        screenEvents.push_back(envelope.eventType);
    };
    // Starts again to hand over the new callbacks, then waits for the connected status before
    // anything is broadcast.
    ASSERT_TRUE(runToEnd(reg.notifier().startFromCurrentSettings(std::move(callbacks))).ok());
    ASSERT_TRUE(lanWaitUntil([&] { return reg.providers().uiStatus() == NetworkUiStatus::hubConnected; }));
    // Builds and sends the envelope inside the hub's own access to its store. Each call takes a
    // new event id, so a repeated broadcast counts as a new event and not as a duplicate.
    const auto broadcast = [&](const QString& type, const Json& payload) {
        hub.hub([&](HubStateStore& store) {
            HubEventEnvelope envelope;
            envelope.eventId = store.nextEventId();
            envelope.protocolVersion = QStringLiteral("1.0.0");
            envelope.sourceDeviceId = QStringLiteral("hub-main");
            envelope.eventType = type;
            envelope.occurredAt = hub.clock.nowUtc();
            envelope.payload = payload;
            store.broadcastEvent(envelope);
        });
    };
    const Json items = Json::array({Json{{"productId", "p-1"}, {"status", "uitverkocht"}}});
    // The event is sent again on each round until one has arrived, so the test does not depend on
    // the first one getting through. More than one may arrive, which is why only the front item is
    // compared.
    EXPECT_TRUE(lanWaitUntil([&] {
        if (stockItems.empty())
            broadcast(QStringLiteral("stock.availability.state"), Json{{"items", items}});
        HubTestServer::settle(std::chrono::milliseconds(20));
        return !stockItems.empty();
    }));
    EXPECT_EQ(stockItems.front(), items);
    // Sent just once: the stock event has already shown that events get through.
    broadcast(QStringLiteral("location.settings.updated"), Json{{"bonFooter", "Tot ziens"}});
    EXPECT_TRUE(lanWaitUntil([&] { return !locationSettings.empty(); }));
    EXPECT_EQ(locationSettings.front(), (Json{{"bonFooter", "Tot ziens"}}));
    // Searches the whole list instead of looking at the last event, since a repeated stock event
    // can still come in after this one.
    EXPECT_NE(
        std::find(screenEvents.begin(), screenEvents.end(), QStringLiteral("location.settings.updated")),
        screenEvents.end());

    // Stopped, the function stays but gives none.
    ASSERT_TRUE(runToEnd(reg.notifier().stop()).ok());
    // via was obtained before the stop and is called again here on purpose.
    EXPECT_EQ(via(), nullptr);
    // A retry left on the schedule would start a join for a runtime that no longer exists.
    EXPECT_FALSE(reg.notifier().joinRun().retryScheduled());
    EXPECT_EQ(reg.notifier().hubManagerRecoveryService(), nullptr);
}

TEST(HubNetworkRuntimeNotifier, AHubStartBackfillsRecordsWithoutAChangelogEntry) {
    LanRegister reg;
    // The tax rate is written with the repository alone, which leaves a record that the changelog
    // does not know yet.
    reg.db.run([](AppDatabase& d) {
        TaxRateEntry rate;
        rate.id = QStringLiteral("tax-1");
        rate.tenantId = QStringLiteral("tenant-1");
        rate.name = QStringLiteral("Laag");
        rate.rateBps = 900;
        rate.isActive = true;
        rate.version = 2;
        rate.createdAt = rate.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        TaxRateRepository(d).create(rate);
    });
    reg.providers().setSettings(lanSettings(reg.deviceId, VenquilDeviceRole::hub));
    ASSERT_TRUE(runToEnd(reg.notifier().startFromCurrentSettings()).ok());
    // The entry can only come from the start of the hub, as nothing else has touched the record
    // since; the source "system" sets it apart from a change made by a user.
    const auto entry = reg.db.run([](AppDatabase& d) {
        return MasterdataChangelogRepository(d).latestFor(QStringLiteral("tax-1"),
                                                          QStringLiteral("tax_rate"));
    });
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->source, QStringLiteral("system"));
}

TEST(HubNetworkRuntimeNotifier, RecoverWithoutRuntimeStartsOneAndReconnectKeepsIt) {
    LanRegister reg;
    reg.providers().setSettings(lanSettings(reg.deviceId, VenquilDeviceRole::hub));
    // With settings but no runtime, recovery amounts to a normal start.
    ASSERT_TRUE(runToEnd(reg.notifier().recoverAfterAppLifecycle()).ok());
    HubNetworkRuntime* runtime = reg.notifier().runtime();
    ASSERT_NE(runtime, nullptr);

    // With a runtime in place, recovery must keep it. The pointer is compared because a
    // replacement could look the same from its status alone.
    ASSERT_TRUE(runToEnd(reg.notifier().recoverAfterAppLifecycle()).ok());
    EXPECT_EQ(reg.notifier().runtime(), runtime);
    EXPECT_EQ(reg.providers().telemetry(), runtime->telemetry());
    // A reconnect renews the connection inside the same runtime, so a runtime pointer held
    // elsewhere stays valid.
    ASSERT_TRUE(runToEnd(reg.notifier().reconnect()).ok());
    EXPECT_EQ(reg.notifier().runtime(), runtime);
    EXPECT_EQ(reg.providers().uiStatus(), runtime->uiStatus());
    // The reconnect built a new hub store: the main register's hooks are set on it again.
    const std::shared_ptr<HubStateStore> store = runtime->hubStore();
    ASSERT_NE(store, nullptr);
    // The hook is read in a job on the hub database, and result() waits for the answer. The
    // captured shared pointer keeps the store alive until the job is done.
    EXPECT_TRUE(runtime->hubDatabase()
                    ->run([store](HubDatabase&) { return static_cast<bool>(store->bestelwijzenLijst); })
                    .result());

    // The main register lists itself among its devices and acts on its own store for recovery.
    const TaskOutcome<std::vector<HubRegisteredDevice>> devices =
        runToEnd(reg.notifier().hubRegisteredDevices());
    ASSERT_TRUE(devices.ok());
    // Asserted before front() is used, which is undefined on an empty list.
    ASSERT_FALSE(devices->empty());
    // The main register comes first in its own list, marked as the hub.
    EXPECT_TRUE(devices->front().isHub);
    EXPECT_NE(reg.notifier().hubManagerRecoveryService(), nullptr);
    const std::optional<NetworkDiagnosticsSnapshot> diagnostics = reg.notifier().venquilNetworkDiagnostics();
    ASSERT_TRUE(diagnostics.has_value());
    EXPECT_TRUE(diagnostics->networkEnabled);
    EXPECT_TRUE(diagnostics->lastHubConnectionAt.has_value());

    // The payload repeats the state in plain JSON: role and switch from the settings, connection
    // state from the runtime. No adopted hub context is expected, as this register is the hub
    // itself.
    const Json support = reg.notifier().lanRuntimeSupportPayload();
    EXPECT_EQ(support["settings"]["deviceRole"], "hub");
    EXPECT_EQ(support["settings"]["networkEnabled"], true);
    EXPECT_EQ(support["connection"]["state"], "connected");
    EXPECT_EQ(support["connection"]["uiStatus"], "hubConnected");
    EXPECT_TRUE(support["adoptedHubContext"].is_null());
}

} // namespace hub_network_runtime_notifier_test
