// The portal sync's cycle and pull against the fake portal on loopback: the fixed order of the cycle, the
// first full download and its outcome, pending sections, the retry cap with its failure acknowledgement,
// and the sections held back while a local change waits for the portal.

#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/repositories/gift_card_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_portal.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace portal_sync_pull_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakePortal;
using venquil::testing::TempAppDatabase;

namespace {

const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");

// The sections this register does not pull yet: never fetched, so every full download names them.
const QStringList kNotPulledYet = {"articles",          "modifier_links", "roles",         "users",
                                   "screen_categories", "prompts",        "receipt_config"};

QStringList allSections() {
    QStringList names;
    for (const QString& section : PortalSyncService::pullOrder())
        names.push_back(section);
    return names;
}

class PortalSyncPullTest : public ::testing::Test {
protected:
    std::unique_ptr<PortalSyncService> service(std::chrono::milliseconds interval = std::chrono::hours(1),
                                               const QString& tenant = kTenant) {
        auto sync = std::make_unique<PortalSyncService>(
            std::make_unique<CustomerApiClient>(portal.baseUrl(), "device-1", tenant), db.database(),
            std::make_unique<GiftCardRepository>(db.database()), "loc-1", tenant, interval,
            [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
        QObject::connect(sync.get(), &PortalSyncService::syncCompleted,
                         [this](const QStringList& sections) { completed.push_back(sections); });
        QObject::connect(sync.get(), &PortalSyncService::volledigeDownload,
                         [this](const VolledigeDownloadUitkomst& outcome) { outcomes.push_back(outcome); });
        return sync;
    }

    // Runs the first cycle, the full download, and forgets what it sent.
    void firstCycle(PortalSyncService& sync) {
        QCoro::waitFor(sync.runCycle());
        portal.api().clearRequests();
        completed.clear();
        outcomes.clear();
    }

    std::vector<schema::TaxRate> taxRates() {
        return db.run(
            [](AppDatabase& d) { return schema::taxRatesTable().select(d.connection(), "ORDER BY id"); });
    }

    TempAppDatabase db;
    FakePortal portal;
    std::vector<QStringList> completed;
    std::vector<VolledigeDownloadUitkomst> outcomes;
};

} // namespace

TEST_F(PortalSyncPullTest, TheFirstAnsweredCycleDownloadsEverySectionInTheFixedOrder) {
    portal.setPendingExports({"kiosk_categories"});
    auto sync = service();
    QCoro::waitFor(sync->runCycle());

    EXPECT_EQ(portal.pendingKindsInOrder(), (QStringList{"imports", "exports"}));
    const QStringList pulled = {"tax-rates", "revenue-groups",   "print-categories", "table-sections",
                                "tables",    "kiosk-categories", "payment-methods"};
    EXPECT_EQ(portal.fetchedExports(), pulled);
    QStringList acked;
    for (const auto& ack : portal.acks()) {
        acked.push_back(ack.pathName);
        EXPECT_EQ(ack.body, "{}");
    }
    EXPECT_EQ(acked, pulled);
    EXPECT_EQ(completed, (std::vector<QStringList>{allSections()}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].bereikt);
    EXPECT_EQ(outcomes[0].nietOpgehaald, kNotPulledYet);
    EXPECT_EQ(sync->laatsteVolledigeDownload(), outcomes[0]);
    EXPECT_EQ(taxRates().size(), 2u);
    EXPECT_EQ(taxRates()[0].source, "cloud");

    // The next cycle pulls what is pending only.
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(portal.fetchedExports().size(), 8);
    EXPECT_EQ(portal.fetchedExports().last(), "kiosk-categories");
    EXPECT_EQ(completed.back(), (QStringList{"kiosk_categories"}));
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(portal.pendingKindsInOrder(), (QStringList{"imports", "exports", "imports", "exports"}));
}

TEST_F(PortalSyncPullTest, APortalThatIsDownIsReportedUntilItAnswers) {
    portal.setDown(true);
    auto sync = service();
    QCoro::waitFor(sync->runCycle());
    QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].supportDetail(), "Portal niet bereikbaar (pending-exports gaf geen antwoord).");
    EXPECT_EQ(sync->laatsteVolledigeDownload(), outcomes[1]);
    EXPECT_TRUE(portal.fetchedExports().isEmpty());
    EXPECT_TRUE(completed.empty());

    // An export without answer is named; after the full download a portal that is down is silent.
    portal.setDown(false);
    portal.setExport("tax-rates", std::nullopt);
    QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[2].nietOpgehaald, QStringList{"tax_rates"} + kNotPulledYet);
    EXPECT_TRUE(outcomes[2].supportDetail().startsWith("Niet opgehaald: tax_rates, articles, "));
    EXPECT_EQ(portal.acks().size(), 6u);
    portal.setDown(true);
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(outcomes.size(), 3u);

    // Asked again: the next answered cycle downloads everything again.
    portal.setDown(false);
    portal.setExport("tax-rates", R"({"taxRates":[{"id":"t","name":"Nul","rateBps":0}]})");
    QCoro::waitFor(sync->haalAllesOpnieuwOp());
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[3].nietOpgehaald, kNotPulledYet);
    EXPECT_EQ(taxRates().size(), 1u);
}

TEST_F(PortalSyncPullTest, PendingSectionsAreAppliedOnceInTheFixedOrderAndEveryNameIsSent) {
    auto sync = service();
    firstCycle(*sync);
    portal.setPendingExports({"kiosk_categories", "tax_rates", "kiosk_categories", "onbekend", "users"});
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(portal.fetchedExports(), (QStringList{"tax-rates", "kiosk-categories"}));
    EXPECT_EQ(completed, (std::vector<QStringList>{{"kiosk_categories", "tax_rates", "onbekend", "users"}}));

    // Nothing pending: nothing sent. A malformed list: nothing applied or sent.
    completed.clear();
    portal.setPendingExports({});
    QCoro::waitFor(sync->runCycle());
    portal.setExport("pending-exports", R"({"pendingExports":[{"section":"tax_rates"},{"section":3}]})");
    QCoro::waitFor(sync->runCycle());
    portal.setExport("pending-exports", R"({"pendingExports":[{"section":"tax_rates"},"x"]})");
    QCoro::waitFor(sync->runCycle());
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(portal.fetchedExports().size(), 2);
}

TEST_F(PortalSyncPullTest, ThreeFailuresAreAcknowledgedAsFailedAndAFailedAckIsSentAgainFirst) {
    auto sync = service();
    firstCycle(*sync);
    portal.setExport("tax-rates", R"({"taxRates":[{"id":"a","name":"A","rateBps":1},)"
                                  R"({"id":"b","name":"B","rateBps":1,"recordNr":"7"}]})");
    portal.setPendingExports({"tax_rates"});
    QCoro::waitFor(sync->runCycle());
    QCoro::waitFor(sync->runCycle());
    EXPECT_TRUE(portal.acks().empty());
    portal.setAckStatus(500);
    QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(portal.acks().size(), 1u);
    const Json failAck = Json::parse(portal.acks()[0].body.toStdString());
    EXPECT_EQ(failAck["ok"], false);
    EXPECT_EQ(failAck["errorMessage"], "section=tax_rates id=b key=recordNr expected=integer");
    // The first row was rolled back with the bad one: only the full download's two rates are there.
    EXPECT_EQ(taxRates().size(), 2u);

    // Not delivered: the next cycle sends it again and does not apply.
    portal.setAckStatus(200);
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(portal.fetchedExports().size(), 3);
    ASSERT_EQ(portal.acks().size(), 2u);
    EXPECT_EQ(portal.acks()[1].body, portal.acks()[0].body);
    EXPECT_EQ(completed.size(), 4u);

    // Delivered: counting starts again from one; a long error text is cut to 500 characters.
    const std::string longId(600, 'k');
    portal.setExport("tax-rates",
                     QByteArray::fromStdString(R"({"taxRates":[{"id":")" + longId + R"(","rateBps":1}]})"));
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(portal.acks().size(), 3u);
    const Json cut = Json::parse(portal.acks()[2].body.toStdString());
    EXPECT_EQ(cut["errorMessage"].get<std::string>().size(), 500u);
    EXPECT_EQ(cut["errorMessage"].get<std::string>().rfind("section=tax_rates id=kkk", 0), 0u);
}

TEST_F(PortalSyncPullTest, ASectionWithALocalChangeWaitingIsHeldBackAlsoAfterARestart) {
    {
        auto sync = service();
        firstCycle(*sync);
        sync->setMasterdataPushEnabled(true);
        QCoro::waitFor(sync->addPendingSectionPush("tax_rates"));
        QCoro::waitFor(sync->addPendingSectionPush("tables"));
        EXPECT_TRUE(QCoro::waitFor(sync->isSectionPushPending("tax_rates")));
    }
    db.reopen();
    portal.api().clearRequests();
    portal.setPendingExports({"tax_rates", "kiosk_categories"});
    portal.setExport("tax-rates", R"({"taxRates":[{"id":"t","name":"Nul","rateBps":0}]})");
    auto sync = service();
    sync->setMasterdataPushEnabled(true);
    QCoro::waitFor(sync->runCycle()); // the full download of this run
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].nietOpgehaald.first(), "tax_rates");
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(portal.fetchedExports(),
              (QStringList{"revenue-groups", "print-categories", "table-sections", "kiosk-categories",
                           "payment-methods", "kiosk-categories"}));
    for (const auto& ack : portal.acks())
        EXPECT_NE(ack.pathName, "tax-rates");
    EXPECT_EQ(taxRates().size(), 2u);

    // Without push permission a debounced section is pulled again; removed from the set it is pulled anyway.
    sync->setMasterdataPushEnabled(false);
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(portal.fetchedExports().count("tax-rates"), 1);
    sync->setMasterdataPushEnabled(true);
    QCoro::waitFor(sync->removePendingSectionPush("tax_rates"));
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(portal.fetchedExports().count("tax-rates"), 2);
    EXPECT_TRUE(QCoro::waitFor(sync->isSectionPushPending("tables")));
    EXPECT_EQ(taxRates().size(), 3u);
}

TEST_F(PortalSyncPullTest, ACycleLongerThanTheIntervalTurnsTicksIntoNothing) {
    // The pending-imports answer takes about a second, the interval is 100 ms.
    CannedResponse slow{200, QByteArray(40, ' ') + "{}"};
    slow.dripIntervalMs = 25;
    portal.api().respond("GET", PortalSyncService::kPendingImportsPath, slow);
    auto sync = service(std::chrono::milliseconds(100));
    int importsAtFirstEnd = -1;
    QObject::connect(sync.get(), &PortalSyncService::cycleCompleted, [&] {
        if (importsAtFirstEnd < 0)
            importsAtFirstEnd = static_cast<int>(portal.pendingKindsInOrder().count("imports"));
    });
    sync->start();
    sync->start(); // no second timer; its cycle is skipped while the first runs
    EXPECT_TRUE(sync->isCycleRunning());

    // Asked for everything again while a cycle runs: returns at once.
    auto again = sync->haalAllesOpnieuwOp();
    EXPECT_TRUE(again.isReady());
    // Ends between two cycles, so no request is in flight when the service goes.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sync->completedCycles() >= 2 && !sync->isCycleRunning(); }, 15000));
    EXPECT_EQ(importsAtFirstEnd, 1);
    EXPECT_EQ(portal.pendingKindsInOrder().mid(0, 4),
              (QStringList{"imports", "exports", "imports", "exports"}));
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(PortalSyncPullTest, ADemonstrationRegisterMakesNoCalls) {
    auto sync = service(std::chrono::hours(1), QStringLiteral("lokaal-demo"));
    QCoro::waitFor(sync->runCycle());
    QCoro::waitFor(sync->haalAllesOpnieuwOp());
    EXPECT_TRUE(portal.api().requests().empty());
    EXPECT_TRUE(completed.empty());
}

} // namespace portal_sync_pull_test
