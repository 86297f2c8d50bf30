#pragma once

// A register as the composition root builds it, over a real register database, with its LAN runtime's owner
// set up for loopback: a hub listens on 127.0.0.1 port 0 with its database in a temporary folder, a
// satellite probes no LAN address, the device secret lives in a key store of a temporary folder, and the
// periodic work runs only when a test asks for it.

#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/masterdata_wiring.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/masterdata/masterdata_change_event_codec.h"
#include "core/repositories/device/local_network_settings_repository.h"
#include "core/runtime/clock.h"
#include "platform/secure_key_store.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/print_event_publisher.h"
#include "support/lan_test_pings.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace venquil::testing {

inline bool lanWaitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

inline void lanSpin(int ms) {
    lanWaitUntil([] { return false; }, ms);
}

inline VenquilNetworkSettings lanSettings(const QString& deviceId, VenquilDeviceRole role,
                                          bool enabled = true, std::optional<QString> endpoint = std::nullopt,
                                          qint64 second = 0) {
    VenquilNetworkSettings settings;
    settings.deviceId = deviceId;
    settings.role = role;
    settings.networkEnabled = enabled;
    settings.hubEndpoint = std::move(endpoint);
    settings.updatedAt = QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC).addSecs(second);
    return settings;
}

// A tax rate change of the main register as it travels the LAN.
inline HubEventEnvelope lanTaxRateEvent(const QString& id, const QString& name, qint64 version,
                                        const QString& eventId) {
    const char* at = "2026-03-02T10:00:00.000Z";
    MasterdataChangeEvent change;
    change.entityType = QStringLiteral("tax_rate");
    change.entityId = id;
    change.version = version;
    change.changedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    change.changedBy = QStringLiteral("user-1");
    change.source = MasterdataChangeSource::hub;
    change.sourceDeviceId = QStringLiteral("hub-main");
    change.tenantId = QStringLiteral("tenant-1");
    change.snapshot =
        Json{{"id", id},         {"tenantId", "tenant-1"}, {"name", name},    {"rateBps", 900},
             {"isActive", true}, {"version", version},     {"createdAt", at}, {"updatedAt", at}};
    return MasterdataChangeEventCodec::toEnvelope(change, eventId,
                                                  MasterdataEventTypes::updated(change.entityType));
}

// A register's LAN runtime owner set up for loopback: a hub listens on 127.0.0.1 port 0 with its database in
// `hubFolder`, a satellite probes no LAN address, the device secret lives in `keys`, and the periodic work
// runs only when a test asks for it.
inline void lanUseLoopback(HubNetworkRuntimeNotifierOptions& o, platform::SecureKeyStore& keys,
                           const QString& hubFolder) {
    o.secureKeyStore = &keys;
    o.hubCallTimeout = std::chrono::milliseconds(2000);
    o.discoveryAddresses = [] { return QStringList{}; };
    o.signageFolder = QDir(hubFolder).filePath(QStringLiteral("signage"));
    o.joinIntervals.retry = std::chrono::hours(1);
    o.joinIntervals.discoveryFast = std::chrono::milliseconds(50);
    o.joinIntervals.discoverySlow = std::chrono::milliseconds(50);
    o.customizeRuntimeInputs = [hubFolder](HubNetworkRuntimeInputs& in) {
        in.hubDocumentsFolder = [hubFolder] { return hubFolder; };
        in.hubBindAddress = QHostAddress::LocalHost;
        in.hubListenPort = 0;
        lanWithoutPings(in);
        in.lanInterfaces = [] {
            return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{});
        };
        in.healthPolicy.checkInterval = std::chrono::hours(1);
        in.intervals.recoveryProbe = std::chrono::hours(1);
        in.intervals.watchdogCheck = std::chrono::hours(1);
        in.intervals.firstHealthBound = std::chrono::seconds(3);
        in.sseOptions.backoffForAttempt = [](int) { return 20; };
        in.sseOptions.minReconnectGap = std::chrono::milliseconds(0);
        in.sseOptions.connectTimeout = std::chrono::milliseconds(1000);
        in.discoveryAddresses = [] { return QStringList{}; };
        in.discoveryPerHostTimeout = std::chrono::milliseconds(50);
    };
}

class LanRegister {
public:
    // Tenant and location ids that are no UUIDs keep the register's outbox from shipping anything.
    // With a customer API address the register has a portal sync (which, without a cloud tenant, sends
    // nothing).
    explicit LanRegister(QString deviceId = QStringLiteral("kassa-1"),
                         const QString& locationId = QStringLiteral("loc-1"),
                         const QString& tenantId = QStringLiteral("tenant-1"),
                         QString customerApiBaseUrl = {})
        : deviceId(std::move(deviceId)), customerApiBaseUrl(std::move(customerApiBaseUrl)),
          keys(_keyDir.path()) {
        build(locationId, tenantId);
    }
    // The dependency holder's end stops a running runtime itself.

    // A restart of the program under this identity: a new composition root over the same database, key
    // store and hub folder (the LAN is not started).
    void restartAs(const QString& tenantId, const QString& locationId) {
        deps.reset();
        build(locationId, tenantId);
    }

    void build(const QString& locationId, const QString& tenantId) {
        PosShellRootOptions options;
        options.customerApiBaseUrl = customerApiBaseUrl;
        options.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), this->deviceId, QStringLiteral("Kassa"), locationId,
                                          tenantId, publisher, options);
        lanUseLoopback(notifier().options(), keys, _hubDir.path());
    }

    HubNetworkRuntimeNotifier& notifier() { return *deps->hubNetworkRuntime; }
    VenquilNetworkProviders& providers() { return *deps->networkProviders; }
    MasterdataWiring& masterdata() { return *deps->masterdata; }

    // Starts the LAN in the hub role; fails the test when it does not run.
    void startAsHub(HubNetworkRuntimeCallbacks callbacks = {}) {
        providers().setSettings(lanSettings(deviceId, VenquilDeviceRole::hub));
        const TaskOutcome<void> started = runToEnd(notifier().startFromCurrentSettings(std::move(callbacks)));
        ASSERT_TRUE(started.ok()) << started.errorMessage().toStdString();
        ASSERT_NE(notifier().runtime(), nullptr);
    }

    // Broadcasts an event from the running hub's store (the hub hands it to its own runtime as well).
    void broadcast(HubEventEnvelope envelope) {
        std::shared_ptr<HubStateStore> store = notifier().runtime()->hubStore();
        notifier()
            .runtime()
            ->hubDatabase()
            ->run([store, envelope](HubDatabase&) mutable {
                if (envelope.eventId.isEmpty())
                    envelope.eventId = store->nextEventId();
                store->broadcastEvent(envelope);
            })
            .waitForFinished();
    }
    void broadcast(const QString& type, const Json& payload) {
        HubEventEnvelope envelope;
        envelope.eventType = type;
        envelope.protocolVersion = QStringLiteral("1.0.0");
        envelope.sourceDeviceId = QStringLiteral("hub-main");
        envelope.occurredAt = QDateTime::currentDateTimeUtc();
        envelope.payload = payload;
        broadcast(envelope);
    }

    VenquilNetworkSettings storedSettings() {
        return db.run(
            [id = deviceId](AppDatabase& d) { return NetworkSettingsRepository(d).loadForDevice(id); });
    }
    std::optional<QString> taxRateName(const QString& id) {
        return db.run([id](AppDatabase& d) {
            return d.connection().queryScalar<QString>("SELECT name FROM tax_rates WHERE id = ?", id);
        });
    }

    QString deviceId;
    QString customerApiBaseUrl;
    TempAppDatabase db;
    PrintEventPublisher publisher;

private:
    QTemporaryDir _keyDir;
    QTemporaryDir _hubDir;

public:
    platform::FileSecureKeyStore keys;
    std::unique_ptr<PosShellDependencies> deps;
};

} // namespace venquil::testing
