// The portal sync against a fake customer API: the contact with the portal at the start of a cycle, the
// sections it asks for, the debounced pushes of local changes and the printer configuration backup.

#include "core/database/app_database.h"
#include "core/repositories/money/gift_card_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace portal_sync_service_test {

using venquil::testing::FakeCustomerApi;
using venquil::testing::TempAppDatabase;

namespace {

const QString kPortalTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");

// The section pushes are replaced by routines that note their name, so the tests see which
// sections run and in what order without looking at post bodies. The address listing gives one
// fixed address.
class PortalSyncServiceTest : public ::testing::Test {
protected:
    std::unique_ptr<PortalSyncService> service(const QString& tenant = kPortalTenant) {
        auto sync = std::make_unique<PortalSyncService>(
            std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", tenant), db.database(),
            std::make_unique<GiftCardRepository>(db.database()), "loc-1", tenant, std::chrono::hours(1), [] {
                return std::optional<std::vector<LanAdresKandidaat>>(
                    std::vector<LanAdresKandidaat>{LanAdresKandidaat{"10.0.0.5", "Ethernet"}});
            });
        // kiosk_categories gets a routine although no push of it is expected: when it is asked for
        // and does not run, the push order has left it out. articles gets none and covers the
        // other reason for skipping.
        for (const char* section : {"tax_rates", "users", "payment_methods", "prompts", "kiosk_categories"}) {
            const QString name = QString::fromLatin1(section);
            sync->registerSectionPush(name, [this, name]() -> QCoro::Task<bool> {
                // Noted before the throw, so a failing section still shows that it was reached.
                pushed.push_back(name);
                if (name == failingSection)
                    throw std::runtime_error("database weg");
                co_return true;
            });
        }
        return sync;
    }

    TempAppDatabase db;
    FakeCustomerApi api;
    std::vector<QString> pushed;
    QString failingSection;
};

} // namespace

TEST_F(PortalSyncServiceTest, ACyclePushesTheAskedSectionsInPushOrderAndRemembersTheSettingsHash) {
    // The portal names the sections in another order than they run in: it asks payment_methods,
    // users, tax_rates, and tax_rates, users, payment_methods are pushed. Both cycles get this one
    // answer, which is why the expected list holds the three twice.
    api.respondJson(
        "GET", PortalSyncService::kPendingImportsPath, 200,
        R"({"settingsHash":"abc","pendingImports":[{"section":"payment_methods"},{"section":"users"},)"
        R"({"section":"kiosk_categories"},{"section":"articles"},{"section":"tax_rates"}]})");
    // users stands in the middle of the run, so payment_methods after it shows that the exception
    // did not end the cycle. Both cycles still count as completed.
    failingSection = "users";
    auto sync = service();
    QCoro::waitFor(sync->runCycle());
    QCoro::waitFor(sync->runCycle());

    // A failing section does not stop the others; sections without routine and outside the order are skipped.
    EXPECT_EQ(pushed, (std::vector<QString>{"tax_rates", "users", "payment_methods", "tax_rates", "users",
                                            "payment_methods"}));
    std::vector<venquil::testing::RecordedRequest> asked;
    for (const auto& request : api.requests()) {
        if (request.path == PortalSyncService::kPendingImportsPath)
            asked.push_back(request);
    }
    ASSERT_EQ(asked.size(), 2u);
    const auto& first = asked[0];
    EXPECT_EQ(first.header("x-location-id"), "loc-1");
    EXPECT_EQ(first.header("x-device-local-ip"), "10.0.0.5");
    EXPECT_FALSE(first.headers.contains("x-settings-hash"));
    EXPECT_EQ(asked[1].header("x-settings-hash"), "abc");
    EXPECT_EQ(sync->completedCycles(), 2);
    EXPECT_TRUE(sync->lastPortalContactAt().has_value());
}

TEST_F(PortalSyncServiceTest, WithoutCloudTenantNothingIsAskedOrSent) {
    // tenant-1 is not a cloud tenant, so no request leaves the register. The cycle still runs to
    // its end and is counted, while the contact time stays unset because no portal answered.
    auto sync = service(QStringLiteral("tenant-1"));
    QCoro::waitFor(sync->runCycle());
    EXPECT_TRUE(api.requests().empty());
    EXPECT_EQ(sync->completedCycles(), 1);
    EXPECT_FALSE(sync->lastPortalContactAt().has_value());
    EXPECT_EQ(QCoro::waitFor(sync->fetchPrinterConfigBackup()), std::nullopt);
}

TEST_F(PortalSyncServiceTest, LocalChangesArePushedOnceAfterTheLastChangeAndOnlyWhenAllowed) {
    auto sync = service();
    sync->pushSectionForEntity("prompt_group");
    QTest::qWait(2300);
    EXPECT_TRUE(pushed.empty()); // pushes not allowed yet

    sync->setMasterdataPushEnabled(true);
    sync->pushSectionForEntity("prompt_group");
    QTest::qWait(500);
    sync->pushSectionForEntity("prompt_option");
    sync->pushSectionForEntity("onbekend_type");
    sync->pushSectionForEntity("print_category");
    QTest::qWait(1000);
    // Now 1500 ms after the first change and 1000 ms after the last. The push is due two seconds
    // after the last, so about 2500 ms after the first, and covers both prompt_group and
    // prompt_option, which share the prompts section.
    EXPECT_TRUE(pushed.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pushed.empty(); }, 3000));
    QTest::qWait(300);
    EXPECT_EQ(pushed, (std::vector<QString>{"prompts"}));

    EXPECT_TRUE(QCoro::waitFor(sync->pushSectionForEntityNu("pos_user")));
    failingSection = "users";
    // The routine throws here; the caller gets false and not the exception.
    EXPECT_FALSE(QCoro::waitFor(sync->pushSectionForEntityNu("user")));
    EXPECT_FALSE(QCoro::waitFor(sync->pushSectionForEntityNu("table")));
}

TEST_F(PortalSyncServiceTest, PrinterConfigBackupIsTheStoredTextOnly) {
    auto sync = service();
    // The three answers are used in this order, one per fetch. The first holds JSON as text: one
    // level of escaping goes and the rest is returned as it is. The second is blank and the third
    // has a text but status 500; both count as no backup.
    api.respondJson("GET", PortalSyncService::kPrinterConfigPath, 200,
                    R"({"printerConfigJson":"{\"version\":2}"})");
    api.respondJson("GET", PortalSyncService::kPrinterConfigPath, 200, R"({"printerConfigJson":"  "})");
    api.respondJson("GET", PortalSyncService::kPrinterConfigPath, 500, R"({"printerConfigJson":"x"})");
    EXPECT_EQ(QCoro::waitFor(sync->fetchPrinterConfigBackup()), std::optional<QString>(R"({"version":2})"));
    EXPECT_EQ(QCoro::waitFor(sync->fetchPrinterConfigBackup()), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(sync->fetchPrinterConfigBackup()), std::nullopt);
}

TEST_F(PortalSyncServiceTest, LocationSettingsCacheTheNamesAndCallThePageCallbacks) {
    // Three cycles take the three answers in turn. In the first, the empty locationName is handed
    // on as no name and not as an empty text.
    api.respondJson("GET", PortalSyncService::kPendingImportsPath, 200,
                    R"({"locationSettings":{"locationId":"loc-1","companyName":"Café De Poort",)"
                    R"("locationName":"","hoofdkassaOpFiliaal":true}})");
    // Without a location id the names are not taken; a non-boolean flag counts as false.
    api.respondJson("GET", PortalSyncService::kPendingImportsPath, 200,
                    R"({"locationSettings":{"companyName":"Ander BV","hoofdkassaOpFiliaal":"true"}})");
    api.respondJson("GET", PortalSyncService::kPendingImportsPath, 503, R"({})");
    auto sync = service();
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> infos;
    int applied = 0;
    int checked = 0;
    sync->onLocationInfo = [&](std::optional<QString> company, std::optional<QString> location) {
        infos.emplace_back(company, location);
    };
    sync->onLocationSettingsApplied = [&] { ++applied; };
    sync->onPendingImportsChecked = [&] {
        ++checked;
        // The contact time has to be set before this callback runs, so that a page reading it from
        // here finds a value.
        EXPECT_TRUE(sync->lastPortalContactAt().has_value());
    };
    EXPECT_FALSE(sync->hoofdkassaOpFiliaal());

    QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, std::optional<QString>("Café De Poort"));
    EXPECT_EQ(infos[0].second, std::nullopt);
    EXPECT_EQ(sync->companyName(), std::optional<QString>("Café De Poort"));
    EXPECT_EQ(sync->locationName(), std::nullopt);
    EXPECT_TRUE(sync->hoofdkassaOpFiliaal());
    EXPECT_EQ(std::make_pair(applied, checked), std::make_pair(1, 1));

    QCoro::waitFor(sync->runCycle());
    // The second object has no location id: the name callback stays at one call and the cached
    // company stays. The object is still applied, so the flag falls back to false and both
    // counters go on to 2.
    EXPECT_EQ(infos.size(), 1u);
    EXPECT_EQ(sync->companyName(), std::optional<QString>("Café De Poort"));
    EXPECT_FALSE(sync->hoofdkassaOpFiliaal());
    EXPECT_EQ(std::make_pair(applied, checked), std::make_pair(2, 2));

    QCoro::waitFor(sync->runCycle()); // no answer: nothing is called
    EXPECT_EQ(std::make_pair(applied, checked), std::make_pair(2, 2));
}

} // namespace portal_sync_service_test
