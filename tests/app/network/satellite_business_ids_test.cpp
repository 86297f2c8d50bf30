// An extra register whose own location id differs from its main register's joins it on loopback: the join
// hands the business's ids to the id translation, which stores them, and the register's fiscal chain runs
// on from its own ids into the business's as one chain that verifies, also after a restart.

#include "app/network/lan_register_fixture.h"

#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satelliet_id_vertaling.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace satellite_business_ids_test {

using venquil::testing::HubTestServer;
using venquil::testing::LanRegister;
using venquil::testing::lanSettings;
using venquil::testing::runToEnd;

const QString kOwnLocation = QStringLiteral("loc-kassa-2");

FiscalJournalEntry bookEntry(LanRegister& reg, int second) {
    FiscalJournalService* journal = reg.deps->fiscalJournal.get();
    const QString device = reg.deviceId;
    const QString tenant = reg.deps->tenantId;
    const QString location = reg.deps->locationId;
    return reg.db.run([=](AppDatabase&) {
        return journal->appendEventEntry(std::nullopt,
                                         QDateTime(QDate(2026, 3, 2), QTime(10, 0, second), Qt::UTC), device,
                                         QStringLiteral("table_opened"), location, Json::object(),
                                         QStringLiteral("table-%1").arg(second), tenant);
    });
}

TEST(SatelliteBusinessIds, TheFiscalChainOfAnExtraRegisterStaysOneChainAcrossItsJoin) {
    HubTestServer hub;
    LanRegister reg(QStringLiteral("kassa-2"), kOwnLocation, QStringLiteral("tenant-1"));
    ASSERT_TRUE(reg.deps->satelliteIds);
    reg.deps->satelliteIds->gereed().waitForFinished();

    const FiscalJournalEntry first = bookEntry(reg, 1);
    const FiscalJournalEntry second = bookEntry(reg, 2);
    EXPECT_EQ(first.locationId, kOwnLocation);
    EXPECT_EQ(second.previousHash, first.entryHash);

    const venquil::testing::HubTestDevice paired = hub.pairDevice(reg.deviceId);
    HubDeviceSecretStore(reg.keys).write(paired.secret);
    VenquilNetworkSettings satellite = lanSettings(reg.deviceId, VenquilDeviceRole::satellite, true,
                                                   QStringLiteral("http://127.0.0.1:%1").arg(hub.port()), 1);
    satellite.pairedHubDeviceId = QStringLiteral("hub-main");
    ASSERT_TRUE(runToEnd(reg.notifier().applySettings(satellite)).ok());

    // The join gave the main register's ids, and they are stored for the next start.
    EXPECT_EQ(reg.deps->satelliteIds->zaakIds(),
              (TranslatedIds{QStringLiteral("tenant-1"), QStringLiteral("loc-1")}));
    EXPECT_TRUE(venquil::testing::lanWaitUntil([&] {
        return reg.db.run([](AppDatabase& d) {
            return PosLocalKvRepository(d).getString(QString::fromLatin1(SatellietIdVertaling::kLocationKey));
        }) == std::optional<QString>(QStringLiteral("loc-1"));
    }));
    ASSERT_TRUE(runToEnd(reg.notifier().stop()).ok());

    const FiscalJournalEntry third = bookEntry(reg, 3);
    EXPECT_EQ(third.locationId, QStringLiteral("loc-1"));
    EXPECT_EQ(third.tenantId, QStringLiteral("tenant-1"));
    EXPECT_EQ(third.sequenceNo, 3);
    EXPECT_EQ(third.previousHash, second.entryHash);
    EXPECT_EQ(third.chainId, first.chainId);

    // A new start of the register: its translation reads the stored ids before anything is booked.
    SatellietIdVertaling restarted(reg.db.database(), QStringLiteral("tenant-1"), kOwnLocation);
    restarted.gereed().waitForFinished();
    const FiscalJournalEntry fourth = reg.db.run([&](AppDatabase& d) {
        return FiscalJournalService(d, &restarted)
            .appendEventEntry(std::nullopt, QDateTime(QDate(2026, 3, 2), QTime(10, 0, 4), Qt::UTC),
                              reg.deviceId, QStringLiteral("table_opened"), kOwnLocation, Json::object(),
                              QStringLiteral("table-4"), QStringLiteral("tenant-1"));
    });
    EXPECT_EQ(fourth.sequenceNo, 4);
    EXPECT_EQ(fourth.locationId, QStringLiteral("loc-1"));
    EXPECT_EQ(fourth.previousHash, third.entryHash);

    const FiscalKetenUitslag checked = reg.db.run([&](AppDatabase&) {
        return reg.deps->fiscalJournal->controleerKetenVoorApparaat(reg.deviceId, kOwnLocation,
                                                                    QStringLiteral("tenant-1"));
    });
    EXPECT_TRUE(checked.sluit());
    EXPECT_EQ(checked.aantalBoekingen, 4);
}

} // namespace satellite_business_ids_test
