#pragma once

// A main register and extra registers of one location in one process, each built by the composition
// root over its own register database: the main register listens on 127.0.0.1 (port 0 at first, then
// pinned so a restart answers at the same address), the extra registers record what their LAN side
// passes through (realtime events, join snapshots, operator statuses).

#include "app/network/lan_register_fixture.h"

#include "core/commands/command_result.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/domain/masterdata_sync_entries.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/network/join/satellite_join_state.h"
#include "core/network/ui/hub_network_status_banner.h"
#include "core/repositories/journals/masterdata_changelog_repository.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/setup/network_setup_service.h"

#include <QDir>
#include <QFile>
#include <QFuture>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace venquil::testing {

inline const QDateTime kLanE2eSeededAt(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

struct LanE2eProductRows {
    schema::Product product;
    schema::ProductPrice price;
};

inline LanE2eProductRows lanE2eProductRows(const QString& id, const QString& name, qint64 cents,
                                           const QDateTime& at = kLanE2eSeededAt) {
    LanE2eProductRows rows;
    schema::Product& product = rows.product;
    product.id = id;
    product.tenantId = QStringLiteral("tenant-1");
    product.name = name;
    product.productType = QStringLiteral("standaard");
    product.isActive = true;
    product.version = 1;
    product.source = QStringLiteral("local");
    product.createdAt = product.updatedAt = at;

    schema::ProductPrice& price = rows.price;
    price.id = id + QStringLiteral("-prijs");
    price.tenantId = QStringLiteral("tenant-1");
    price.productId = id;
    price.priceType = QStringLiteral("default");
    price.priceCents = cents;
    price.isDefault = true;
    price.isActive = true;
    price.version = 1;
    price.source = QStringLiteral("local");
    price.createdAt = price.updatedAt = at;
    return rows;
}

inline void lanE2eAddProduct(AppDatabase& d, const QString& id, const QString& name, qint64 cents) {
    const LanE2eProductRows rows = lanE2eProductRows(id, name, cents);
    schema::productsTable().insert(d.connection(), rows.product);
    schema::productPricesTable().insert(d.connection(), rows.price);
}

// A product the main register stores and records in its changelog, as its own edit does.
inline void lanE2eRecordProduct(AppDatabase& d, const QString& id, const QString& name, qint64 cents) {
    const QDateTime at = QDateTime::currentDateTimeUtc();
    const LanE2eProductRows rows = lanE2eProductRows(id, name, cents, at);
    const auto change = [&](const QString& type, const QString& entityId, Json snapshot) {
        MasterdataChangeEvent event;
        event.entityType = type;
        event.entityId = entityId;
        event.version = 1;
        event.changedAt = at;
        event.sourceDeviceId = QStringLiteral("kassa-1");
        event.tenantId = QStringLiteral("tenant-1");
        event.snapshot = std::move(snapshot);
        return event;
    };
    MasterdataChangelogRepository changelog(d);
    d.connection().transaction([&] {
        schema::productsTable().insert(d.connection(), rows.product);
        schema::productPricesTable().insert(d.connection(), rows.price);
        changelog.appendApplied(change(QStringLiteral("product"), id, productSnapshot(rows.product)),
                                QString(), id + QStringLiteral("-log"));
        changelog.appendApplied(
            change(QStringLiteral("product_price"), rows.price.id, productPriceSnapshot(rows.price)),
            QString(), rows.price.id + QStringLiteral("-log"));
    });
}

// What the main register sells and who works there: two products with prices, a user and a floor table.
inline void lanE2eStockMainRegister(LanRegister& hub) {
    hub.db.run([](AppDatabase& d) {
        lanE2eAddProduct(d, QStringLiteral("p-koffie"), QStringLiteral("Koffie"), 280);
        lanE2eAddProduct(d, QStringLiteral("p-thee"), QStringLiteral("Thee"), 250);

        schema::LocalUser user;
        user.id = QStringLiteral("u-anna");
        user.tenantId = QStringLiteral("tenant-1");
        user.displayName = QStringLiteral("Anna");
        user.loginCode = QStringLiteral("anna");
        user.pinCode = QStringLiteral("1234");
        user.role = QStringLiteral("manager");
        user.permissionsJson = QStringLiteral("[]");
        user.isActive = true;
        user.createdAt = user.updatedAt = kLanE2eSeededAt;
        schema::localUsersTable().insert(d.connection(), user);

        schema::FloorTable table;
        table.id = QStringLiteral("tafel-5");
        table.tenantId = QStringLiteral("tenant-1");
        table.locationId = QStringLiteral("loc-1");
        table.name = QStringLiteral("Tafel 5");
        table.planShape = QStringLiteral("rect");
        table.isActive = true;
        table.version = 1;
        table.source = QStringLiteral("local");
        table.createdAt = table.updatedAt = kLanE2eSeededAt;
        schema::floorTablesTable().insert(d.connection(), table);
    });
}

inline quint16 lanE2eHubPort(LanRegister& hub) {
    HubNetworkRuntime* runtime = hub.notifier().runtime();
    return runtime && runtime->hubServer() ? runtime->hubServer()->port() : quint16(0);
}

// Stocks the main register, starts its hub and gives the port it listens on (0 when it does not run).
inline quint16 lanE2eStartMainRegister(LanRegister& hub) {
    lanE2eStockMainRegister(hub);
    hub.startAsHub();
    return lanE2eHubPort(hub);
}

// Runs `job` with the running hub's store on the hub database's worker and gives its result.
template <typename Job> auto lanE2eOnHubStore(LanRegister& hub, Job job) {
    std::shared_ptr<HubStateStore> store = hub.notifier().runtime()->hubStore();
    return hub.notifier()
        .runtime()
        ->hubDatabase()
        ->run([store, job](HubDatabase&) { return job(*store); })
        .result();
}

inline QString lanE2eUrl(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Every later start of this register's hub listens on `port` (the address its extra registers know).
inline void lanE2ePinHubPort(LanRegister& hub, quint16 port) {
    auto base = hub.notifier().options().customizeRuntimeInputs;
    hub.notifier().options().customizeRuntimeInputs = [base, port](HubNetworkRuntimeInputs& in) {
        if (base)
            base(in);
        in.hubListenPort = port;
    };
}

// The folder of the register's hub database.
inline QString lanE2eHubFolder(LanRegister& hub) {
    HubNetworkRuntimeInputs in;
    hub.notifier().options().customizeRuntimeInputs(in);
    return in.hubDocumentsFolder ? in.hubDocumentsFolder() : QString();
}

// Every later start of this register's hub uses the hub database in `folder`.
inline void lanE2eUseHubFolder(LanRegister& hub, const QString& folder) {
    auto base = hub.notifier().options().customizeRuntimeInputs;
    hub.notifier().options().customizeRuntimeInputs = [base, folder](HubNetworkRuntimeInputs& in) {
        if (base)
            base(in);
        in.hubDocumentsFolder = [folder] { return folder; };
    };
}

// Copies every file of `from` into `to` (a stopped hub's database).
inline void lanE2eCopyFiles(const QString& from, const QString& to) {
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), QDir(to).filePath(name))) << name.toStdString();
}

// The six-digit code the main register's manager sees on its screen.
inline QString lanE2ePairingCode(HubNetworkRuntimeNotifier& hub) {
    HubNetworkRuntime* runtime = hub.runtime();
    std::shared_ptr<HubStateStore> store = runtime->hubStore();
    return runtime->hubDatabase()
        ->run([store](HubDatabase&) {
            // As the main register's screen does: after a code paired a device, the next one is drawn.
            if (!store->currentPairingOffer(QDateTime::currentDateTimeUtc()) && store->hubDeviceId)
                store->ensurePairingOffer(*store->hubDeviceId);
            const std::optional<HubPairingOffer> offer =
                store->currentPairingOffer(QDateTime::currentDateTimeUtc());
            return offer ? offer->code : QString();
        })
        .result();
}

inline QString lanE2ePairingCode(LanRegister& hub) {
    return lanE2ePairingCode(hub.notifier());
}

// Runs `job` on the register's database worker, as a command would, while the event loop keeps running.
template <typename Job> auto lanE2eOnWorker(LanRegister& reg, Job job) {
    auto future = reg.db.database().run([job = std::move(job)](AppDatabase&) { return job(); });
    lanWaitUntil([&] { return future.isFinished(); }, 8000);
    EXPECT_TRUE(future.isFinished());
    return future.result();
}

// An extra register with what it saw recorded.
struct LanE2eSatellite {
    explicit LanE2eSatellite(const QString& deviceId, const QString& customerApiBaseUrl = QString())
        : sseBackoffMs(std::make_shared<std::atomic<int>>(20)),
          reg(deviceId, QStringLiteral("loc-1"), QStringLiteral("tenant-1"), customerApiBaseUrl) {
        HubNetworkRuntimeNotifierOptions& o = reg.notifier().options();
        // A ready register counts as degraded soon after losing the hub; the health checks count from
        // the first failure (no start-up grace), as the test drives them.
        o.joinIntervals.degrade = std::chrono::milliseconds(100);
        auto base = o.customizeRuntimeInputs;
        o.customizeRuntimeInputs = [base, backoff = sseBackoffMs](HubNetworkRuntimeInputs& in) {
            base(in);
            in.healthPolicy.startupGrace = std::chrono::milliseconds(0);
            in.sseOptions.backoffForAttempt = [backoff](int) { return backoff->load(); };
        };
        reg.providers().joinNotifier().addListener([this](const SatelliteJoinSnapshot& snapshot) {
            joinStates.push_back(snapshot);
            banners.push_back(bannerFor(snapshot));
        });
        QObject::connect(&reg.providers(), &VenquilNetworkProviders::uiStatusChanged, &reg.providers(),
                         [this](NetworkUiStatus, NetworkUiStatus next) {
                             statuses.push_back(next);
                             statusBanners.push_back(banner());
                         });
        // The screen's callbacks, kept for every later start.
        HubNetworkRuntimeCallbacks callbacks;
        callbacks.onRealtimeEvent = [this](const HubEventEnvelope& envelope) { events.push_back(envelope); };
        EXPECT_TRUE(runToEnd(reg.notifier().startFromCurrentSettings(std::move(callbacks))).ok());
    }

    HubNetworkRuntime* runtime() { return reg.notifier().runtime(); }
    NetworkUiStatus status() { return reg.providers().uiStatus(); }
    const SatelliteJoinSnapshot& join() { return reg.providers().joinNotifier().snapshot(); }

    // The banner a fresh screen draws now, for an operator who may manage the settings.
    HubNetworkStatusBannerModel bannerFor(const SatelliteJoinSnapshot& snapshot) {
        return decideHubNetworkStatusBanner(reg.providers().settings(), status(), snapshot, true,
                                            QDateTime::currentDateTimeUtc(), HubBannerDebounceState{})
            .model;
    }
    HubNetworkStatusBannerModel banner() { return bannerFor(join()); }

    int eventsOfType(const QString& type) const {
        return static_cast<int>(std::count_if(
            events.begin(), events.end(), [&](const HubEventEnvelope& e) { return e.eventType == type; }));
    }
    // Event ids that reached the register more than once.
    QStringList repeatedEventIds() const {
        std::map<QString, int> seen;
        QStringList repeated;
        for (const HubEventEnvelope& e : events) {
            if (++seen[e.eventId] == 2)
                repeated << e.eventId;
        }
        return repeated;
    }
    bool passedThrough(SatelliteJoinState state) const {
        return std::any_of(joinStates.begin(), joinStates.end(),
                           [&](const SatelliteJoinSnapshot& s) { return s.state == state; });
    }
    bool sawStatus(NetworkUiStatus status) const {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }

    std::optional<qint64> priceOf(const QString& productId) {
        return reg.db.run([productId](AppDatabase& d) {
            return d.connection().queryScalar<qint64>(
                "SELECT price_cents FROM product_prices WHERE product_id = ? AND deleted_at IS NULL",
                productId);
        });
    }
    qint64 rowsOf(const std::string& table, const QString& id) {
        return reg.db.run([table, id](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM " + table + " WHERE id = ?", id)
                .value_or(0);
        });
    }

    // Claims a table through the runtime's lock gate from the database worker.
    std::optional<ValidationIssue> claimTable(const QString& tableId) {
        std::shared_ptr<LanHubResourceLockGate> gate = runtime() ? runtime()->lockGate() : nullptr;
        EXPECT_TRUE(gate);
        if (!gate)
            return ValidationIssue{QStringLiteral("test.no_gate"), QString()};
        return lanE2eOnWorker(
            reg, [gate, tableId] { return gate->acquireTable(QStringLiteral("u-anna"), tableId); });
    }

    // The event stream's wait before each reconnect; a test lengthens it to keep the stream quiet.
    std::shared_ptr<std::atomic<int>> sseBackoffMs;
    LanRegister reg;
    std::vector<HubEventEnvelope> events;
    std::vector<SatelliteJoinSnapshot> joinStates;
    std::vector<NetworkUiStatus> statuses;
    // The banner at every change of the join state and of the LAN status.
    std::vector<HubNetworkStatusBannerModel> banners;
    std::vector<HubNetworkStatusBannerModel> statusBanners;
};

// Pairs the extra register with the code shown on the main register at `port` through the setup service,
// then applies the settings it gave (which joins).
// Pairs the extra register with the main register `hub` (device `hubDeviceId`) at `port` and joins it.
inline void lanE2ePairAndJoin(LanE2eSatellite& sat, HubNetworkRuntimeNotifier& hub,
                              const QString& hubDeviceId, quint16 port) {
    NetworkSetupService* setup = sat.reg.notifier().networkSetupService();
    ASSERT_NE(setup, nullptr);
    HubDiscoverResult found;
    found.baseUrl = lanE2eUrl(port);
    const TaskOutcome<SatellitePairResult> paired =
        runToEnd(setup->connectSatelliteWithCode(found, lanE2ePairingCode(hub)));
    ASSERT_TRUE(paired.ok()) << paired.errorMessage().toStdString();
    ASSERT_FALSE(paired->error.has_value()) << paired->error->toStdString();
    ASSERT_TRUE(paired->settings.has_value());
    EXPECT_EQ(paired->settings->role, VenquilDeviceRole::satellite);
    EXPECT_EQ(paired->settings->hubEndpoint, lanE2eUrl(port));
    EXPECT_EQ(paired->settings->pairedHubDeviceId, hubDeviceId);
    const TaskOutcome<void> applied = runToEnd(sat.reg.notifier().applySettings(*paired->settings));
    ASSERT_TRUE(applied.ok()) << applied.errorMessage().toStdString();
}

inline void lanE2ePairAndJoin(LanE2eSatellite& sat, LanRegister& hub, quint16 port) {
    lanE2ePairAndJoin(sat, hub.notifier(), hub.deviceId, port);
}

} // namespace venquil::testing
