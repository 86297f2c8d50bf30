#pragma once

// A main register and an extra register of one location on 127.0.0.1, each built by the composition root
// over its own register database, for the operations the main register runs for the other registers. The
// tenant, location and device ids are UUIDs: the sync outbox ships nothing else, and these tests ship it.
// The extra register pairs with the code and joins as in the other end-to-end tests; its outbox is shipped
// by the test itself, without waiting for the scheduler.

#include "app/network/lan_e2e_fixture.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/sync/sync_event_outbox_processor.h"

#include <vector>

namespace venquil::testing {

inline const QString kLanOpsTenant = QStringLiteral("6f1c2b3a-4d5e-4c8e-9d3a-0b7d5a342f0e");
inline const QString kLanOpsLocation = QStringLiteral("3a4d5e6f-1c2b-4e8c-8d3a-5a342f0e0b7d");
inline const QString kLanOpsMainId = QStringLiteral("11111111-1111-4111-8111-111111111111");
inline const QString kLanOpsExtraId = QStringLiteral("22222222-2222-4222-8222-222222222222");

// LanRegister of the UUID tenant and location.
class LanOpsRegister : public LanRegister {
public:
    explicit LanOpsRegister(const QString& id) : LanRegister(id, kLanOpsLocation, kLanOpsTenant) {}

    // One run of the sync outbox, waits of failed rows included.
    void shipOutbox() {
        const TaskOutcome<void> shipped = runToEnd(deps->syncOutboxProcessor->runOnce(true));
        EXPECT_TRUE(shipped.ok()) << shipped.errorMessage().toStdString();
    }

    // The number of this register's outbox rows of a type (any status).
    qint64 outboxRows(const QString& eventType) {
        return db.run([eventType](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM sync_event_outbox WHERE event_type = ?", eventType)
                .value_or(0);
        });
    }
    // The sync status of this register's outbox rows of a type, oldest first.
    QStringList outboxStatuses(const QString& eventType) {
        return db.run([eventType](AppDatabase& d) {
            sql::Statement st = d.connection().prepare(
                "SELECT sync_status FROM sync_event_outbox WHERE event_type = ? ORDER BY occurred_at, id");
            st.bind(1, eventType);
            QStringList statuses;
            while (st.step())
                statuses << st.readText(0);
            return statuses;
        });
    }
};

// The extra register, with the LAN events it received.
struct LanOpsSatellite {
    explicit LanOpsSatellite(const QString& id = kLanOpsExtraId) : reg(id) {
        HubNetworkRuntimeCallbacks callbacks;
        callbacks.onRealtimeEvent = [this](const HubEventEnvelope& e) { events.push_back(e); };
        EXPECT_TRUE(runToEnd(reg.notifier().startFromCurrentSettings(std::move(callbacks))).ok());
    }

    HubNetworkRuntime* runtime() { return reg.notifier().runtime(); }
    // The client of the main register while the runtime runs.
    VenquilHubHttpClient* hub() {
        HubNetworkRuntime* r = runtime();
        return r && r->httpClient() ? r->httpClient().get() : nullptr;
    }
    LanOpsRegister reg;
    std::vector<HubEventEnvelope> events;
};

inline std::optional<ProductAvailabilityEntry> lanOpsStockOf(LanOpsRegister& reg, const QString& productId) {
    return reg.db.run([&reg, productId](AppDatabase&) {
        return reg.deps->productAvailability->findByProduct(kLanOpsTenant, kLanOpsLocation, productId);
    });
}

// Status and remaining count as "status/count", "in_stock" for no deviation.
inline QString lanOpsStockText(LanOpsRegister& reg, const QString& productId) {
    const std::optional<ProductAvailabilityEntry> entry = lanOpsStockOf(reg, productId);
    if (!entry || entry->status == ProductAvailabilityStatus::inStock)
        return QStringLiteral("in_stock");
    const QString status = QString::fromLatin1(
        EnumNames<ProductAvailabilityStatus>::storage[static_cast<int>(entry->status)].data());
    return entry->remainingCount ? status + QLatin1Char('/') + QString::number(*entry->remainingCount)
                                 : status;
}

// Pairs the extra register with the running main register's code and joins it; true once it runs.
inline bool lanOpsPairAndJoin(LanOpsRegister& main, LanOpsSatellite& extra) {
    const quint16 port = lanE2eHubPort(main);
    EXPECT_NE(port, 0);
    NetworkSetupService* setup = extra.reg.notifier().networkSetupService();
    EXPECT_NE(setup, nullptr);
    if (port == 0 || setup == nullptr)
        return false;
    HubDiscoverResult found;
    found.baseUrl = lanE2eUrl(port);
    const TaskOutcome<SatellitePairResult> paired =
        runToEnd(setup->connectSatelliteWithCode(found, lanE2ePairingCode(main)));
    EXPECT_TRUE(paired.ok() && !paired->error && paired->settings) << paired.errorMessage().toStdString();
    if (!paired.ok() || !paired->settings)
        return false;
    const TaskOutcome<void> applied = runToEnd(extra.reg.notifier().applySettings(*paired->settings));
    EXPECT_TRUE(applied.ok()) << applied.errorMessage().toStdString();
    const bool joined = lanWaitUntil([&extra] {
        return extra.reg.providers().uiStatus() == NetworkUiStatus::hubConnected && extra.hub() != nullptr &&
               extra.reg.providers().joinNotifier().snapshot().state == SatelliteJoinState::runtimeReady;
    });
    EXPECT_TRUE(joined);
    return joined;
}

// The main register running the hub and the extra register paired with its code and joined.
struct LanOpsLocation {
    LanOpsLocation() : main(kLanOpsMainId) {
        // Enough master data for the extra register's join to complete.
        lanE2eStockMainRegister(main);
        main.startAsHub();
        joined = lanOpsPairAndJoin(main, extra);
    }

    LanOpsRegister main;
    LanOpsSatellite extra;
    bool joined = false;
};

} // namespace venquil::testing
