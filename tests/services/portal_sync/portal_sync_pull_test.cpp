// The portal sync's cycle and pull against the fake portal on loopback: the fixed order of the cycle, the
// first full download and its outcome, pending sections, the retry cap with its failure acknowledgement,
// and the sections held back while a local change waits for the portal.

#include "core/database/app_database.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/repositories/money/gift_card_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_image_download.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/fake_portal.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace portal_sync_pull_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::FakePortal;
using venquil::testing::TempAppDatabase;

namespace {

// Under this tenant the service makes its calls; the demonstration test passes another one and
// expects none.
const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");

// The sections this register does not pull yet: never fetched, so every full download names them.
const QStringList kNotPulledYet = {};

// Takes the service's own order, so the expected list follows a change in pullOrder(). These names
// use underscores, as in tax_rates, while the export paths use hyphens, as in tax-rates.
QStringList allSections() {
    QStringList names;
    for (const QString& section : PortalSyncService::pullOrder())
        names.push_back(section);
    return names;
}

// Combines a temporary database with a fake portal and records the two signals of the service. A
// test sets the portal's answers, runs cycles by hand, and then compares the requests and
// acknowledgements the portal saw with the recorded signals and the stored rows.
class PortalSyncPullTest : public ::testing::Test {
protected:
    std::unique_ptr<PortalSyncService> service(std::chrono::milliseconds interval = std::chrono::hours(1),
                                               const QString& tenant = kTenant) {
        auto sync = std::make_unique<PortalSyncService>(
            std::make_unique<CustomerApiClient>(portal.baseUrl(), "device-1", tenant), db.database(),
            std::make_unique<GiftCardRepository>(db.database()), "loc-1", tenant, interval,
            [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
        // Both handlers append, so the vectors keep the order and number of emissions across
        // cycles. They capture the fixture, which outlives a service held in a test's local
        // variable.
        QObject::connect(sync.get(), &PortalSyncService::syncCompleted,
                         [this](const QStringList& sections) { completed.push_back(sections); });
        QObject::connect(sync.get(), &PortalSyncService::volledigeDownload,
                         [this](const VolledigeDownloadUitkomst& outcome) { outcomes.push_back(outcome); });
        return sync;
    }

    // Runs the first cycle, the full download, and forgets what it sent.
    void firstCycle(PortalSyncService& sync) {
        // The first answered cycle downloads every section whatever is pending, so tests about
        // pending sections must get past it first. Clearing afterwards lets their counts start at
        // zero, but the downloaded rows stay, including two tax rates that later expectations
        // count on.
        QCoro::waitFor(sync.runCycle());
        portal.api().clearRequests();
        completed.clear();
        outcomes.clear();
    }

    // Sorted by id because SQL promises no row order without it, and a test reads the first
    // element.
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
    // A single section is pending, yet the first cycle must fetch all fourteen; the second cycle
    // shows what this setting does on its own.
    portal.setPendingExports({"kiosk_categories"});
    auto sync = service();
    QCoro::waitFor(sync->runCycle());

    EXPECT_EQ(portal.pendingKindsInOrder(), (QStringList{"imports", "exports"}));
    const QStringList pulled = {"tax-rates",      "revenue-groups",    "print-categories", "table-sections",
                                "tables",         "articles",          "modifier-links",   "roles",
                                "users",          "screen-categories", "prompts",          "kiosk-categories",
                                "receipt-config", "payment-methods"};
    EXPECT_EQ(portal.fetchedExports(), pulled);
    QStringList acked;
    for (const auto& ack : portal.acks()) {
        acked.push_back(ack.pathName);
        // An empty object reports success. A failed section is acknowledged with ok set to false
        // and an errorMessage instead.
        EXPECT_EQ(ack.body, "{}");
    }
    // One acknowledgement for each section, in the order of the fetches.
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
    // Fourteen from the full download plus the one pending section make fifteen.
    EXPECT_EQ(portal.fetchedExports().size(), 15);
    EXPECT_EQ(portal.fetchedExports().last(), "kiosk-categories");
    EXPECT_EQ(completed.back(), (QStringList{"kiosk_categories"}));
    // Still one outcome: a cycle that pulls just the pending sections does not report a full
    // download.
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(portal.pendingKindsInOrder(), (QStringList{"imports", "exports", "imports", "exports"}));
}

TEST_F(PortalSyncPullTest, APortalThatIsDownIsReportedUntilItAnswers) {
    portal.setDown(true);
    auto sync = service();
    QCoro::waitFor(sync->runCycle());
    QCoro::waitFor(sync->runCycle());
    // Until a full download has taken place, each unanswered cycle reports an outcome of its own,
    // so two cycles give two.
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].supportDetail(), "Portal niet bereikbaar (pending-exports gaf geen antwoord).");
    EXPECT_EQ(sync->laatsteVolledigeDownload(), outcomes[1]);
    EXPECT_TRUE(portal.fetchedExports().isEmpty());
    EXPECT_TRUE(completed.empty());

    // An export without answer is named; after the full download a portal that is down is silent.
    portal.setDown(false);
    // No value means that this one export gives no answer while the rest of the portal works.
    portal.setExport("tax-rates", std::nullopt);
    QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[2].nietOpgehaald, QStringList{"tax_rates"} + kNotPulledYet);
    EXPECT_EQ(outcomes[2].supportDetail(), "Niet opgehaald: tax_rates");
    // Fourteen sections less the unanswered one: a section that was not received is not
    // acknowledged.
    EXPECT_EQ(portal.acks().size(), 13u);
    portal.setDown(true);
    QCoro::waitFor(sync->runCycle());
    // The download counts as done even with tax_rates missing, so this unanswered cycle adds no
    // fourth outcome.
    EXPECT_EQ(outcomes.size(), 3u);

    // Asked again: the next answered cycle downloads everything again.
    portal.setDown(false);
    portal.setExport("tax-rates", R"({"taxRates":[{"id":"t","name":"Nul","rateBps":0}]})");
    QCoro::waitFor(sync->haalAllesOpnieuwOp());
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[3].nietOpgehaald, kNotPulledYet);
    // One row, not three: the portal's two standard rates were never fetched in this test, because
    // that export had no answer the first time.
    EXPECT_EQ(taxRates().size(), 1u);
}

TEST_F(PortalSyncPullTest, PendingSectionsAreAppliedOnceInTheFixedOrderAndEveryNameIsSent) {
    auto sync = service();
    firstCycle(*sync);
    // The list is out of order, names kiosk_categories twice and holds a section the register does
    // not know.
    portal.setPendingExports({"kiosk_categories", "tax_rates", "kiosk_categories", "onbekend", "users"});
    QCoro::waitFor(sync->runCycle());
    // Fetches follow the fixed order, not the order of the list, with the duplicate and the
    // unknown name left out.
    EXPECT_EQ(portal.fetchedExports(), (QStringList{"tax-rates", "users", "kiosk-categories"}));
    // The signal keeps the order in which the names first appear, drops the repeat, and still
    // passes on the unknown name.
    EXPECT_EQ(completed, (std::vector<QStringList>{{"kiosk_categories", "tax_rates", "onbekend", "users"}}));

    // Nothing pending: nothing sent. A malformed list: nothing applied or sent.
    completed.clear();
    portal.setPendingExports({});
    QCoro::waitFor(sync->runCycle());
    // One bad entry rejects the whole list. The valid tax_rates in front of it is not fetched, so
    // the fetch count below stays at the three of the first cycle.
    portal.setExport("pending-exports", R"({"pendingExports":[{"section":"tax_rates"},{"section":3}]})");
    QCoro::waitFor(sync->runCycle());
    portal.setExport("pending-exports", R"({"pendingExports":[{"section":"tax_rates"},"x"]})");
    QCoro::waitFor(sync->runCycle());
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(portal.fetchedExports().size(), 3);
}

TEST_F(PortalSyncPullTest, ThreeFailuresAreAcknowledgedAsFailedAndAFailedAckIsSentAgainFirst) {
    auto sync = service();
    firstCycle(*sync);
    // Row a is valid and row b carries recordNr as text, so the failure comes after a row that
    // could already have been written.
    portal.setExport("tax-rates", R"({"taxRates":[{"id":"a","name":"A","rateBps":1},)"
                                  R"({"id":"b","name":"B","rateBps":1,"recordNr":"7"}]})");
    portal.setPendingExports({"tax_rates"});
    QCoro::waitFor(sync->runCycle());
    QCoro::waitFor(sync->runCycle());
    // Two failures stay below the cap of three, so the portal hears nothing yet.
    EXPECT_TRUE(portal.acks().empty());
    // The portal now refuses the acknowledgement itself, which leaves it undelivered after the
    // third failure.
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
    // Three tries gave three fetches. The fourth cycle sent the kept acknowledgement and did not
    // ask for the export again.
    EXPECT_EQ(portal.fetchedExports().size(), 3);
    ASSERT_EQ(portal.acks().size(), 2u);
    EXPECT_EQ(portal.acks()[1].body, portal.acks()[0].body);
    // The signal also fires for cycles in which the section failed, and for the one that only
    // resent the acknowledgement: three plus one.
    EXPECT_EQ(completed.size(), 4u);

    // Delivered: counting starts again from one; a long error text is cut to 500 characters.
    const std::string longId(600, 'k');
    portal.setExport("tax-rates",
                     QByteArray::fromStdString(R"({"taxRates":[{"id":")" + longId + R"(","rateBps":1}]})"));
    // It takes three new failures to reach the cap again, since the delivered acknowledgement
    // cleared the old count.
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(portal.acks().size(), 3u);
    const Json cut = Json::parse(portal.acks()[2].body.toStdString());
    // The id alone has 600 characters, so the full text is certain to pass the limit and the cut
    // must fall inside the id.
    EXPECT_EQ(cut["errorMessage"].get<std::string>().size(), 500u);
    // Searching backwards from position 0 can match at the start alone, so this is a test for a
    // prefix.
    EXPECT_EQ(cut["errorMessage"].get<std::string>().rfind("section=tax_rates id=kkk", 0), 0u);
}

TEST_F(PortalSyncPullTest, ASectionWithALocalChangeWaitingIsHeldBackAlsoAfterARestart) {
    {
        // The inner block ends the first service before the database is reopened. What the second
        // service knows about waiting sections can therefore come from the database alone.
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
    // A new service has not downloaded anything yet, so its first cycle is a full download again,
    // even though the database already holds the rows.
    QCoro::waitFor(sync->runCycle()); // the full download of this run
    ASSERT_EQ(outcomes.size(), 1u);
    // A section held back is reported as not fetched. Here tax_rates comes first because it leads
    // the pull order.
    EXPECT_EQ(outcomes[0].nietOpgehaald.first(), "tax_rates");
    QCoro::waitFor(sync->runCycle());
    // The full download gives fourteen sections less tax_rates and tables, so twelve. The last
    // kiosk-categories comes from the second cycle, in which tax_rates is pending too but still
    // held back.
    EXPECT_EQ(portal.fetchedExports(),
              (QStringList{"revenue-groups", "print-categories", "table-sections", "articles",
                           "modifier-links", "roles", "users", "screen-categories", "prompts",
                           "kiosk-categories", "receipt-config", "payment-methods", "kiosk-categories"}));
    // Acknowledging a section that was held back would tell the portal that the register has data
    // it never took.
    for (const auto& ack : portal.acks())
        EXPECT_NE(ack.pathName, "tax-rates");
    // These are the two rates from before the restart; the portal's new rate t has not come in.
    EXPECT_EQ(taxRates().size(), 2u);

    // Without push permission a debounced section is pulled again; removed from the set it is pulled anyway.
    sync->setMasterdataPushEnabled(false);
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(portal.fetchedExports().count("tax-rates"), 1);
    sync->setMasterdataPushEnabled(true);
    // Push permission is on again here, so the fetch that follows comes from the removal and not
    // from a missing permission.
    QCoro::waitFor(sync->removePendingSectionPush("tax_rates"));
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(portal.fetchedExports().count("tax-rates"), 2);
    // Taking tax_rates out of the set must leave the other waiting section in it.
    EXPECT_TRUE(QCoro::waitFor(sync->isSectionPushPending("tables")));
    // Rate t joined the two existing rows: a pull adds and updates, and does not delete rows that
    // the answer leaves out.
    EXPECT_EQ(taxRates().size(), 3u);
}

TEST_F(PortalSyncPullTest, ACycleLongerThanTheIntervalTurnsTicksIntoNothing) {
    // The pending-imports answer takes about a second, the interval is 100 ms.
    CannedResponse slow{200, QByteArray(40, ' ') + "{}"};
    // The body has 42 bytes; at 25 ms each that is about 1050 ms, or some ten intervals. Leading
    // spaces are allowed in JSON, so the answer still parses as an empty object.
    slow.dripIntervalMs = 25;
    portal.api().respond("GET", PortalSyncService::kPendingImportsPath, slow);
    auto sync = service(std::chrono::milliseconds(100));
    // Minus one means that no cycle has ended yet, so the handler takes its count at the first end
    // and ignores later ones.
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
    // The task is finished without being waited for, so the call did not join the running cycle.
    EXPECT_TRUE(again.isReady());
    // Ends between two cycles, so no request is in flight when the service goes.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sync->completedCycles() >= 2 && !sync->isCycleRunning(); }, 15000));
    // Around ten ticks passed during the first cycle. Had any of them started a cycle of its own,
    // more than one imports request would be counted here.
    EXPECT_EQ(importsAtFirstEnd, 1);
    // Complete pairs show that the second cycle began after the first had finished its requests.
    EXPECT_EQ(portal.pendingKindsInOrder().mid(0, 4),
              (QStringList{"imports", "exports", "imports", "exports"}));
    // The request made during the running cycle was dropped, not queued: two or more cycles still
    // gave one full download.
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(PortalSyncPullTest, ADemonstrationRegisterMakesNoCalls) {
    auto sync = service(std::chrono::hours(1), QStringLiteral("lokaal-demo"));
    // Both entry points are tried, the normal cycle and the request to fetch everything again.
    // Each must finish without even asking for the pending lists.
    QCoro::waitFor(sync->runCycle());
    QCoro::waitFor(sync->haalAllesOpnieuwOp());
    EXPECT_TRUE(portal.api().requests().empty());
    EXPECT_TRUE(completed.empty());
}

TEST_F(PortalSyncPullTest, AMalformedUsersRowPutsNoPinOrCodeInTheFailureAcknowledgement) {
    auto sync = service();
    firstCycle(*sync);
    // The second user's pinCode is a number where text is required, which makes the row fail at a
    // field whose value must stay private.
    portal.setExport("users", R"({"users":[{"id":"u1","displayName":"Anna","pinCode":"4321","loginCode":"AN"},
                                           {"id":"u2","displayName":"Bram","pinCode":8765,"loginCode":"BR77"}]})");
    portal.setPendingExports({"users"});
    // Three failing cycles reach the cap, and the third one sends the acknowledgement under test.
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(portal.acks().size(), 1u);
    const QByteArray body = portal.acks()[0].body;
    // The message names the section, row, field and expected type, which is enough to find the
    // mistake without repeating the value.
    EXPECT_EQ(Json::parse(body.toStdString())["errorMessage"],
              "section=users id=u2 key=pinCode expected=text");
    for (const char* secret : {"4321", "8765", "BR77", "\"AN\""})
        EXPECT_FALSE(body.contains(secret)) << secret;
}

TEST_F(PortalSyncPullTest, TheReceiptConfigurationIsAskedForItsLocationAndItsLogosAreDownloadedSafely) {
    QTemporaryDir documents;
    // The eight signature bytes are followed by filler. That is enough here because the download
    // checks the signature and does not decode the picture. The length is given explicitly so that
    // exactly these bytes are taken.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');
    portal.api().respond("GET", "/files/header.png", CannedResponse{200, png, "image/png"});
    // The header logo lies on the portal's own address and the footer logo on another machine over
    // plain http, so one answer tries both the accepted and the refused case.
    portal.setExport("receipt-config",
                     R"({"headerLinesJson":"[\"Café De Poort\"]","footerLinesJson":null,
                                           "headerLogoUrl":")" +
                         portal.baseUrl().toUtf8() +
                         R"(/files/header.png","footerLogoUrl":"http://192.0.2.1/logo.png"})");
    auto sync = service();
    sync->setDocumentsFolder(documents.path());
    QCoro::waitFor(sync->runCycle());

    std::optional<QString> locationHeader;
    for (const auto& request : portal.api().requests())
        if (request.path.endsWith("/export/receipt-config"))
            locationHeader = request.header("x-location-id");
    EXPECT_EQ(locationHeader, std::optional<QString>("loc-1"));
    // Reads the row again at each use, so the checks after later downloads do not see an old copy.
    const auto config = [&] {
        return db.run([](AppDatabase& d) {
            return schema::localReceiptConfigTable().selectOne(d.connection(), "WHERE location_id = 'loc-1'");
        });
    };
    // The file name is built from the location id and the kind of logo, so a later download for
    // the same location aims at the same file. That is why the bad answers below have to be
    // checked against its old content.
    const QString headerFile = QDir(documents.path()).filePath("branding/loc-1_header_logo.png");
    ASSERT_TRUE(config().has_value());
    // The lines arrive as JSON text inside a JSON string and are stored as that text, not as a
    // parsed list.
    EXPECT_EQ(config()->headerLinesJson, std::optional<QString>(R"(["Café De Poort"])"));
    EXPECT_EQ(config()->source, "cloud");
    EXPECT_EQ(config()->headerLogoPath, std::optional<QString>(QDir::toNativeSeparators(headerFile)));
    // A plain-http address of another machine is refused before any connection: no path.
    EXPECT_EQ(config()->footerLogoPath, std::nullopt);
    QFile stored(headerFile);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), png);
    stored.close();

    // An answer without an image signature, or over 5 MiB, stores nothing and keeps the old file and path.
    for (const QByteArray& bad :
         {QByteArray("<html>geen logo</html>"), png + QByteArray(5 * 1024 * 1024, 'x')}) {
        // The second body starts with a valid signature and is 72 bytes over 5 MiB, so size is the
        // one reason to refuse it. The first is small and fails on its signature.
        portal.api().respond("GET", "/files/header.png", CannedResponse{200, bad, "image/png"});
        QCoro::waitFor(sync->haalAllesOpnieuwOp());
        EXPECT_EQ(config()->headerLogoPath, std::optional<QString>(QDir::toNativeSeparators(headerFile)));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), png);
        stored.close();
    }
    // Without addresses the paths are cleared (the files stay).
    portal.setExport("receipt-config", R"({"headerLinesJson":null})");
    QCoro::waitFor(sync->haalAllesOpnieuwOp());
    EXPECT_EQ(config()->headerLogoPath, std::nullopt);
    EXPECT_TRUE(QFile::exists(headerFile));
}

TEST(PortalImageDownloadTest, RedirectsAreCheckedLikeTheFirstAddress) {
    FakeCustomerApi api;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(16, 'x');
    // Builds a 302 whose target may be a path on the same host or a full address; the cases below
    // use both forms.
    const auto redirect = [](const QByteArray& to) {
        CannedResponse moved{302, {}, "text/plain"};
        moved.headers = {{"Location", to}};
        return moved;
    };
    api.respond("GET", "/files/logo.png", CannedResponse{200, png, "image/png"});
    api.respond("GET", "/hop/own", redirect("/files/logo.png"));
    api.respond("GET", "/hop/private", redirect("https://192.168.1.10/logo.png"));
    api.respond("GET", "/hop/plain", redirect("http://cdn.example.com/logo.png"));
    api.respond("GET", "/hop/loop", redirect("/hop/loop"));
    QNetworkAccessManager network;
    PortalImageDownloadRules rules;
    // Plain http is accepted for this base address alone, and the fake API runs on it.
    rules.portalBase = QUrl(api.baseUrl());
    rules.timeout = std::chrono::milliseconds(5000);
    const auto fetch = [&](const char* path) {
        return QCoro::waitFor(downloadPortalImage(network, QUrl(api.baseUrl() + QLatin1String(path)), rules));
    };
    // A redirect within the portal's own address is followed.
    EXPECT_EQ(fetch("/hop/own"), std::optional<QByteArray>(png));
    // A redirect to a private address or to plain http elsewhere is refused without a request there; a
    // redirect loop ends after the allowed number of hops.
    EXPECT_EQ(fetch("/hop/private"), std::nullopt);
    EXPECT_EQ(fetch("/hop/plain"), std::nullopt);
    // Forgets the requests of the earlier cases, so the count below belongs to the loop alone.
    api.clearRequests();
    EXPECT_EQ(fetch("/hop/loop"), std::nullopt);
    // The first request plus each redirect that was followed. Taking the limit from the rules
    // keeps this correct if the default changes.
    EXPECT_EQ(api.requests().size(), static_cast<qsizetype>(rules.maxRedirects + 1));
}

TEST(PortalImageDownloadTest, AddressesAndSignatures) {
    // Scheme, host and port together form the portal's address: plain http is allowed on port 8123
    // and refused on 8124 of the same host.
    const QUrl portalBase(QStringLiteral("http://127.0.0.1:8123"));
    struct Case {
        const char* url;
        bool allowed;
    };
    // Https alone is not enough: loopback, private, link-local and unspecified addresses are
    // refused in IPv4 and IPv6, and so is a private IPv4 address written in its IPv6-mapped form.
    // A public address given as a number is accepted.
    const Case cases[] = {
        {"https://cdn.example.com/logo.png", true},
        {"http://127.0.0.1:8123/files/logo.png", true}, // the portal's own files
        {"http://cdn.example.com/logo.png", false},
        {"http://127.0.0.1:8124/logo.png", false},
        {"http://192.0.2.1/logo.png", false},
        {"https://127.0.0.1/logo.png", false},
        {"https://10.1.2.3/logo.png", false},
        {"https://172.20.0.1/logo.png", false},
        {"https://192.168.1.10/logo.png", false},
        {"https://169.254.169.254/latest", false},
        {"https://[::1]/logo.png", false},
        {"https://[fe80::1]/logo.png", false},
        {"https://[fd00::1]/logo.png", false},
        {"https://[::ffff:192.168.1.1]/logo.png", false},
        {"https://0.0.0.0/logo.png", false},
        {"https://93.184.216.34/logo.png", true},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portalImageAddressAllowed(QUrl(QString::fromLatin1(c.url)), portalBase), c.allowed)
            << c.url;

    EXPECT_TRUE(hasImageSignature(QByteArray("\x89PNG\r\n\x1a\nrest", 12)));
    EXPECT_TRUE(hasImageSignature(QByteArray("\xFF\xD8\xFF\xE0", 4)));
    EXPECT_TRUE(hasImageSignature("GIF89a..."));
    // The explicit length is needed because the four size bytes between RIFF and WEBP are zero
    // here and would otherwise end the string after four characters.
    EXPECT_TRUE(hasImageSignature(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)));
    EXPECT_TRUE(hasImageSignature("BM...."));
    // SVG is text and has no leading signature bytes, so it is refused even though browsers show
    // it as an image.
    EXPECT_FALSE(hasImageSignature("<svg/>"));
    EXPECT_FALSE(hasImageSignature(""));
}

} // namespace portal_sync_pull_test
