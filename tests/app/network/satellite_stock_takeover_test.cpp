// An extra register takes over the main register's stock state, broadcast or fetched after the join, into
// its own store without reporting anything back, and keeps the sell-sold-out setting the main register has.

#include "app/network/satellite_stock_takeover.h"

#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/print_event_publisher.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace satellite_stock_takeover_test {

using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

namespace {

const QString kTakeoverTenant = QStringLiteral("5d2c1b0a-9f8e-4d7c-a6b5-4c3d2e1f0a9b");
const QString kTakeoverLocation = QStringLiteral("1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");

// An extra register: its own database and dependency holder, with the reporting stock store switched on.
class SatelliteStockTakeoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), QStringLiteral("device-2"), QStringLiteral("Terras"),
                                          kTakeoverLocation, kTakeoverTenant, publisher, options);
        deps->voorraadNaarHoofdkassa->setIsSatelliet([] { return true; });
        // Sold out here, by this register itself (reported, so the outbox has one event to begin with).
        db.run([this](AppDatabase&) {
            deps->voorraadNaarHoofdkassa->setStatus(kTakeoverTenant, kTakeoverLocation, "p-bier",
                                                    ProductAvailabilityStatus::soldOut);
        });
    }
    std::vector<ProductAvailabilityEntry> localList() {
        return db.run([this](AppDatabase&) {
            return deps->productAvailability->listAfwijkend(kTakeoverTenant, kTakeoverLocation);
        });
    }
    std::size_t outboxRows() {
        return db.run(
            [](AppDatabase& d) { return schema::syncEventOutboxTable().select(d.connection(), "").size(); });
    }
    std::optional<bool> sellSoldOut() {
        return db.run([](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d).loadUitverkochtTochVerkopen(kTakeoverLocation);
        });
    }

    TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
};

} // namespace

TEST_F(SatelliteStockTakeoverTest, BroadcastListReplacesTheLocalCopyWithoutReportingBack) {
    ASSERT_EQ(outboxRows(), 1u);
    const Json items =
        Json::parse(R"([{"productId":"p-cola","status":"low","remainingCount":2,"updatedByName":"Sanne",)"
                    R"("updatedAt":"2026-03-02T12:00:05.000Z"}])");
    const TaskOutcome<void> taken =
        runToEnd(neemVoorraadVanHoofdkassaOver(*deps, items, kTakeoverLocation, kTakeoverTenant));
    ASSERT_TRUE(taken.ok()) << taken.errorMessage().toStdString();

    const auto list = localList();
    ASSERT_EQ(list.size(), 1u); // p-bier, missing from the main register's list, is back in stock
    EXPECT_EQ(list[0].productId, "p-cola");
    EXPECT_EQ(list[0].remainingCount, 2);
    EXPECT_EQ(list[0].updatedAt, QDateTime(QDate(2026, 3, 2), QTime(12, 0, 5), Qt::UTC));
    EXPECT_EQ(outboxRows(), 1u);
}

TEST_F(SatelliteStockTakeoverTest, JoinAnswerTakesOverListAndSetting) {
    HubStockRecord record;
    record.items = Json::array();
    record.tochVerkopen = true;
    const TaskOutcome<void> taken = runToEnd(neemJoinVoorraadOver(*deps, record));
    ASSERT_TRUE(taken.ok()) << taken.errorMessage().toStdString();
    EXPECT_TRUE(localList().empty());
    EXPECT_EQ(sellSoldOut(), true);
    EXPECT_EQ(outboxRows(), 1u);

    // No list and no setting in the answer: both stay as they are.
    db.run([this](AppDatabase&) {
        deps->productAvailability->setStatus(kTakeoverTenant, kTakeoverLocation, "p-wijn",
                                             ProductAvailabilityStatus::soldOut);
    });
    const TaskOutcome<void> again = runToEnd(neemJoinVoorraadOver(*deps, HubStockRecord{}));
    ASSERT_TRUE(again.ok()) << again.errorMessage().toStdString();
    EXPECT_EQ(localList().size(), 1u);
    EXPECT_EQ(sellSoldOut(), true);
}

TEST_F(SatelliteStockTakeoverTest, ATakeOverStillQueuedWhenTheRegisterStopsEndsBeforeItsStoreGoes) {
    HubStockRecord record;
    record.items = Json::array();
    record.tochVerkopen = true;
    {
        // The take-over waits behind a held worker while the dependency holder goes; the worker goes on a
        // moment later, and the holder's end waits for it.
        venquil::testing::WorkerHold hold(db.database());
        auto taking = neemJoinVoorraadOver(*deps, record);
        QTimer::singleShot(100, [&hold] { hold.release(); });
        deps.reset();
    }
    EXPECT_EQ(sellSoldOut(), true);
}

// A fetch whose answer a broadcast list overtook (the main register read it before its change) keeps the
// broadcast list and takes only the setting; an answer asked for after that list is taken over whole.
TEST_F(SatelliteStockTakeoverTest, AFetchedAnswerOvertakenByABroadcastListLeavesThatList) {
    const std::uint64_t askedBefore = voorraadMerkVoorVragen(*deps);
    const Json broadcast = Json::parse(R"([{"productId":"p-koffie","status":"low","remainingCount":7}])");
    ASSERT_TRUE(
        runToEnd(neemVoorraadVanHoofdkassaOver(*deps, broadcast, kTakeoverLocation, kTakeoverTenant)).ok());
    const std::uint64_t askedAfter = voorraadMerkVoorVragen(*deps);
    EXPECT_NE(askedAfter, askedBefore);
    HubStockRecord older;
    older.items = Json::array();
    older.tochVerkopen = false;

    ASSERT_TRUE(
        runToEnd(neemJoinVoorraadOver(*deps, voorraadAntwoordNogNieuw(*deps, older, askedBefore))).ok());
    auto list = localList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].productId, "p-koffie");
    EXPECT_EQ(list[0].remainingCount, 7);
    EXPECT_EQ(sellSoldOut(), false);

    ASSERT_TRUE(
        runToEnd(neemJoinVoorraadOver(*deps, voorraadAntwoordNogNieuw(*deps, older, askedAfter))).ok());
    EXPECT_TRUE(localList().empty());
    EXPECT_EQ(outboxRows(), 1u);
}

} // namespace satellite_stock_takeover_test
