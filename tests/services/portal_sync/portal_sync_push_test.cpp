// The push side of the portal sync against the fake portal on loopback, on a real register file: the
// pending-imports request's headers, the sections the portal asks for posted as stored, the debounced and
// immediate pushes of local changes, and the pending set that keeps a refused push (and holds back its
// pull) until the portal accepts it, also across a restart.

#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/portal_sync/pushed_catalogue_sections.h"
#include "core/portal_sync/pushed_reference_sections.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/runtime/clock.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_portal.h"
#include "support/portal_push_seed.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace portal_sync_push_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakePortal;
using venquil::testing::RecordedRequest;
using venquil::testing::TempAppDatabase;

namespace {

const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");

// The services are built inside the tests, so a test can end one and start another on the same
// register file. The fixture outlives them, which they need: the address listing they are given
// reads a member of this fixture.
class PortalSyncPushTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.run([](AppDatabase& d) { venquil::testing::seedPortalPushRows(d); });
    }

    std::unique_ptr<PortalSyncService> service() {
        auto sync = std::make_unique<PortalSyncService>(
            std::make_unique<CustomerApiClient>(portal.baseUrl(), "device-1", kTenant), db.database(),
            std::make_unique<GiftCardRepository>(db.database()), "loc-1", kTenant, std::chrono::hours(1),
            [this]() -> std::optional<std::vector<LanAdresKandidaat>> {
                // An unset list stands for a listing that failed, an empty one for a device
                // without addresses. The service treats the two apart. The member is read at the
                // moment of the call, so a test can change it between two cycles.
                if (!addresses)
                    return std::nullopt;
                std::vector<LanAdresKandidaat> candidates;
                for (const QString& address : *addresses)
                    candidates.push_back(LanAdresKandidaat{address, QStringLiteral("Ethernet")});
                return candidates;
            });
        // The five minutes between two address listings follow this clock, so a test steps over
        // them without waiting. The two seconds of a debounced push and the eight of an immediate
        // one do not; those tests wait in real time.
        sync->setClock(clock);
        return sync;
    }

    std::vector<RecordedRequest> pendingImportsRequests() {
        std::vector<RecordedRequest> asked;
        for (const RecordedRequest& request : portal.api().requests()) {
            if (request.path == PortalSyncService::kPendingImportsPath)
                asked.push_back(request);
        }
        return asked;
    }

    // Refused pushes are in this list too, as the portal records a post whatever status it
    // answers. The names are those of the URL, such as tax-rates, while the pending set uses the
    // section name tax_rates.
    QStringList importedPaths() const {
        QStringList paths;
        for (const FakePortal::Import& pushed : portal.imports())
            paths.push_back(pushed.pathName);
        return paths;
    }

    bool pending(PortalSyncService& sync, const char* section) {
        return QCoro::waitFor(sync.isSectionPushPending(QString::fromLatin1(section)));
    }

    TempAppDatabase db;
    FakePortal portal;
    FixedClock clock{QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    std::optional<QStringList> addresses = QStringList{};
};

} // namespace

TEST_F(PortalSyncPushTest, ThePendingImportsRequestCarriesLayoutLocationHashAndLanAddress) {
    addresses = QStringList{"169.254.3.4", "10.1.2.3"};
    auto sync = service();
    // The hash in this answer reaches the service after the first request has gone, so request 0
    // has no x-settings-hash and request 1 is the first to carry hash-1.
    portal.setPendingImportsAnswer(R"({"settingsHash":"hash-1"})");
    QCoro::waitFor(sync->runCycle());
    sync->setLayoutMode(QStringLiteral("wide"));
    portal.setPendingImportsAnswer(R"({"settingsHash":null})");
    QCoro::waitFor(sync->runCycle());
    QCoro::waitFor(sync->runCycle());

    const auto asked = pendingImportsRequests();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_FALSE(asked[0].headers.contains("x-layout-mode"));
    EXPECT_FALSE(asked[0].headers.contains("x-settings-hash"));
    for (const RecordedRequest& request : asked) {
        EXPECT_EQ(request.header("x-location-id"), "loc-1");
        EXPECT_EQ(request.header("x-device-local-ip"), "10.1.2.3");
    }
    EXPECT_EQ(asked[1].header("x-layout-mode"), "wide");
    // A null or missing hash keeps the one received before.
    EXPECT_EQ(asked[1].header("x-settings-hash"), "hash-1");
    EXPECT_EQ(asked[2].header("x-settings-hash"), "hash-1");

    // After five minutes the addresses are listed again; a failed listing keeps the address found before.
    clock.advanceSeconds(5 * 60);
    addresses = std::nullopt;
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(pendingImportsRequests().back().header("x-device-local-ip"), "10.1.2.3");
    // The clock is not moved again before this cycle, yet the new list is used: a failed listing
    // does not start another five minutes, so the next cycle lists again. With nothing better in
    // the list, the link-local address is sent after all.
    addresses = QStringList{"169.254.3.4"};
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(pendingImportsRequests().back().header("x-device-local-ip"), "169.254.3.4");
}

TEST_F(PortalSyncPushTest, WithoutAnyAddressTheLanHeaderIsLeftOut) {
    addresses = std::nullopt;
    auto sync = service();
    QCoro::waitFor(sync->runCycle());
    addresses = QStringList{};
    clock.advanceSeconds(10 * 60);
    QCoro::waitFor(sync->runCycle());
    for (const RecordedRequest& request : pendingImportsRequests())
        EXPECT_FALSE(request.headers.contains("x-device-local-ip"));
}

TEST_F(PortalSyncPushTest, AskedSectionsArePostedInPushOrderExactlyAsStored) {
    // Maps the URL name of a section to the reader that builds its body. A section added to the
    // push order needs an entry here too, or the lookup of its stored body further down fails.
    const std::map<QString, std::function<QByteArray(AppDatabase&)>> bodies = {
        {"tax-rates", &pushedTaxRatesBody},
        {"revenue-groups", &pushedRevenueGroupsBody},
        {"print-categories", &pushedPrintCategoriesBody},
        {"tables", &pushedTablesBody},
        {"articles", &pushedArticlesBody},
        {"modifier-links", &pushedModifierLinksBody},
        {"table-sections", &pushedTableSectionsBody},
        {"users", &pushedUsersBody},
        {"screen-categories", &pushedScreenCategoriesBody},
        {"prompts", &pushedPromptsBody},
        {"roles", &pushedRolesBody},
        {"receipt-config", [](AppDatabase& d) { return pushedReceiptConfigBody(d, "loc-1", kTenant); }},
        {"payment-methods", &pushedPaymentMethodsBody},
    };
    // What the register file holds before the cycle, whose pull step changes it afterwards.
    std::map<QString, std::string> stored;
    for (const auto& [pathName, read] : bodies)
        stored[pathName] = db.run([read = read](AppDatabase& d) { return read(d); }).toStdString();

    portal.setImportStatus(200);
    QStringList asked = {"kiosk_categories", "onbekend"};
    // Prepending turns the push order round: for an order of a, b the portal asks b, a,
    // kiosk_categories, onbekend. Posts that come out as a, b can then only follow the service's
    // own order and not that of the request.
    for (const QString& section : PortalSyncService::pushOrder())
        asked.prepend(section);
    portal.setPendingImports(asked);
    auto sync = service();
    QCoro::waitFor(sync->runCycle());

    QStringList expectedPaths;
    for (const QString& section : PortalSyncService::pushOrder())
        expectedPaths.push_back(PortalSyncService::exportPathName(section));
    EXPECT_EQ(importedPaths(), expectedPaths); // never the kiosk categories, nothing unknown
    for (const FakePortal::Import& pushed : portal.imports()) {
        // The assert comes before the lookup, because operator[] on the map would add an empty
        // text for an unknown name and compare the body with that.
        ASSERT_TRUE(stored.count(pushed.pathName)) << pushed.pathName.toStdString();
        EXPECT_EQ(pushed.body.toStdString(), stored[pushed.pathName]) << pushed.pathName.toStdString();
    }
    // Thirteen is the number of readers above. The assert also covers index 11 below, the post of
    // the receipt config, whose headerLinesJson is a list stored as text inside the JSON.
    ASSERT_EQ(portal.imports().size(), 13u);
    EXPECT_EQ(portal.imports()[11].headers.value("x-location-id"), "loc-1");
    EXPECT_EQ(Json::parse(portal.imports()[11].body.toStdString())["headerLinesJson"],
              R"(["Café De Poort","Dorpsstraat 1"])");
}

TEST_F(PortalSyncPushTest, AskingOnlyForKioskCategoriesPushesNothing) {
    portal.setImportStatus(200);
    portal.setPendingImports({"kiosk_categories"});
    auto sync = service();
    sync->setMasterdataPushEnabled(true);
    QCoro::waitFor(sync->runCycle());
    EXPECT_TRUE(portal.imports().empty());
}

TEST_F(PortalSyncPushTest, ChangesArePushedOnceTwoSecondsAfterTheLastAndOnlyWhenAllowed) {
    portal.setImportStatus(200);
    auto sync = service();
    sync->pushSectionForEntity("prompt_group");
    QTest::qWait(2300);
    EXPECT_TRUE(portal.imports().empty()); // pushes are not allowed
    EXPECT_FALSE(pending(*sync, "prompts"));

    sync->setMasterdataPushEnabled(true);
    QElapsedTimer sinceLast;
    // A change restarts the two seconds, and sinceLast restarts with it. The changes are 400 ms
    // apart, so a push counted from the first one would come about 1200 ms after the last; the
    // lower bound of 1900 ms rules that out and leaves 100 ms for timer tolerance.
    for (int i = 0; i < 3; ++i) {
        sync->pushSectionForEntity("prompt_group");
        sinceLast.start();
        QTest::qWait(400);
    }
    sync->pushSectionForEntity("table");
    sync->pushSectionForEntity("print_category");
    EXPECT_TRUE(pending(*sync, "prompts"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal.imports().empty(); }, 4000));
    const qint64 waited = sinceLast.elapsed();
    EXPECT_GE(waited, 1900);
    EXPECT_LE(waited, 3500);
    QTest::qWait(500);
    EXPECT_EQ(importedPaths(), QStringList{"prompts"});
    // The portal has recorded the post before the register has handled its answer, so the mark
    // goes a little later and has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pending(*sync, "prompts"); }, 2000)); // accepted
}

TEST_F(PortalSyncPushTest, AnImmediatePushAnswersWithinEightSeconds) {
    portal.setImportStatus(200);
    auto sync = service();
    EXPECT_FALSE(QCoro::waitFor(sync->pushSectionForEntityNu("user"))); // pushes not allowed
    EXPECT_TRUE(portal.imports().empty());

    sync->setMasterdataPushEnabled(true);
    // True means the portal has accepted the push. The same call gives false when pushes are not
    // allowed, when the type has no such push, as with table below, and when no answer comes in
    // time.
    EXPECT_TRUE(QCoro::waitFor(sync->pushSectionForEntityNu("user")));
    EXPECT_EQ(importedPaths(), QStringList{"users"});
    EXPECT_FALSE(pending(*sync, "users"));
    EXPECT_FALSE(QCoro::waitFor(sync->pushSectionForEntityNu("table")));

    portal.setImportHang(true);
    QElapsedTimer waiting;
    waiting.start();
    // pos_user leads to the same users section as user. The portal holds its answer back, so the
    // call ends at its own limit; the bound of 7500 ms leaves the timers some room.
    EXPECT_FALSE(QCoro::waitFor(sync->pushSectionForEntityNu("pos_user")));
    EXPECT_GE(waiting.elapsed(), 7500);
    EXPECT_TRUE(pending(*sync, "users")); // the next cycle sends it again

    // The portal drops the hanging push and answers again: the next push clears the section.
    portal.setImportHang(false);
    portal.api().closeConnections();
    EXPECT_TRUE(QCoro::waitFor(sync->pushSectionForEntityNu("pos_user")));
    EXPECT_FALSE(pending(*sync, "users"));
}

TEST_F(PortalSyncPushTest, ARefusedPushStaysPendingAcrossARestartAndHoldsBackItsPull) {
    portal.setImportStatus(503);
    portal.setPendingExports({"tax_rates"});
    // The row t-portal comes from the portal's export and is not in the seeded file, so finding it
    // in the table shows that the pull was applied.
    portal.setExport("tax-rates", R"({"taxRates":[{"id":"t-portal","name":"Portaal","rateBps":0}]})");
    {
        // This service has to end before the file is reopened, as it works on that database. What
        // the second service knows of the refused push can then only come from the file.
        auto sync = service();
        sync->setMasterdataPushEnabled(true);
        sync->pushSectionForEntity("tax_rate");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !portal.imports().empty(); }, 4000));
        QTest::qWait(200);
        EXPECT_TRUE(pending(*sync, "tax_rates"));
    }
    db.reopen();
    portal.api().clearRequests();
    const auto portalRate = [this] {
        return db.run([](AppDatabase& d) {
            return schema::taxRatesTable().selectOne(d.connection(), "WHERE id = ?",
                                                     QStringLiteral("t-portal"));
        });
    };

    auto sync = service();
    sync->setMasterdataPushEnabled(true);
    QCoro::waitFor(sync->runCycle());                     // the full download, without the held-back section
    EXPECT_EQ(importedPaths(), QStringList{"tax-rates"}); // sent again, refused again
    EXPECT_FALSE(portalRate().has_value());
    // The portal still offers its tax_rates here, and the refused push still goes first. Pulling
    // them now would put the portal's rows over a local change it has not taken yet.
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(importedPaths(), (QStringList{"tax-rates", "tax-rates"}));
    EXPECT_FALSE(portal.fetchedExports().contains("tax-rates"));
    EXPECT_TRUE(pending(*sync, "tax_rates"));

    portal.setImportStatus(200);
    QCoro::waitFor(sync->runCycle()); // accepted in step 2, so step 3 applies the portal's rows
    EXPECT_EQ(importedPaths().size(), 3);
    EXPECT_FALSE(pending(*sync, "tax_rates"));
    EXPECT_TRUE(portal.fetchedExports().contains("tax-rates"));
    EXPECT_TRUE(portalRate().has_value());
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(importedPaths().size(), 3); // nothing pending any more
}

TEST_F(PortalSyncPushTest, PendingSectionsOfOwnServicesAreRetriedWhateverThePushPermission) {
    // The permission for pushes is not given in this test, so what is sent depends on the section:
    // users belongs to the debounced ones and needs it, tables is pushed by a service of its own
    // and does not.
    auto sync = service();
    QCoro::waitFor(sync->addPendingSectionPush("tables"));
    QCoro::waitFor(sync->addPendingSectionPush("users"));
    QCoro::waitFor(sync->runCycle());
    // Pushes are not allowed: the debounced section waits, the table section is sent (and refused).
    EXPECT_EQ(importedPaths(), QStringList{"tables"});
    EXPECT_TRUE(pending(*sync, "users"));

    // Location settings that leave pushes off make the portal the master: the debounced section leaves.
    portal.setPendingImportsAnswer(R"({"locationSettings":{"locationId":"loc-1"}})");
    portal.setImportStatus(200);
    QCoro::waitFor(sync->runCycle());
    EXPECT_FALSE(pending(*sync, "users"));
    EXPECT_FALSE(pending(*sync, "tables"));
    EXPECT_EQ(importedPaths(), (QStringList{"tables", "tables"}));
}

TEST_F(PortalSyncPushTest, AChangeDuringAnAcceptedPushStaysPending) {
    auto sync = service();
    sync->setMasterdataPushEnabled(true);
    // Counts the posts and sets the moment of the second change: while the first post waits for
    // its answer. The body of that post was read before the change, so its 200 says nothing about
    // the change and the mark has to stay.
    int answered = 0;
    portal.api().respondWith("POST", QString::fromLatin1(PortalSyncService::kImportPath) + "users",
                             [&](const RecordedRequest&) {
                                 // The first push is answered after another change of the users.
                                 if (answered++ == 0)
                                     sync->pushSectionForEntity("user");
                                 return CannedResponse{200, "{}"};
                             });
    EXPECT_TRUE(QCoro::waitFor(sync->pushSectionForEntityNu("user")));
    EXPECT_TRUE(pending(*sync, "users"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 4000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pending(*sync, "users"); }, 2000));
}

TEST_F(PortalSyncPushTest, AMarkAddedWhileItsSectionPushRunsStaysPending) {
    auto sync = service();
    QCoro::waitFor(sync->addPendingSectionPush("tables"));
    // While the section push is on its way, a push of the tables tab is refused and marks the section
    // again: the accepted section push may lack that change.
    std::vector<QCoro::Task<void>> marks;
    int answered = 0;
    portal.api().respondWith("POST", QString::fromLatin1(PortalSyncService::kImportPath) + "tables",
                             [&](const RecordedRequest&) {
                                 // The handler cannot await the task it starts, so marks holds it.
                                 // The second post adds no mark, which lets the second cycle clear
                                 // the section.
                                 if (answered++ == 0)
                                     marks.push_back(sync->addPendingSectionPush("tables"));
                                 return CannedResponse{200, "{}"};
                             });
    QCoro::waitFor(sync->runCycle());
    ASSERT_EQ(answered, 1);
    EXPECT_TRUE(pending(*sync, "tables"));
    // The next cycle sends it again, and with nothing marked meanwhile the mark goes.
    QCoro::waitFor(sync->runCycle());
    EXPECT_EQ(answered, 2);
    EXPECT_FALSE(pending(*sync, "tables"));
}

} // namespace portal_sync_push_test
