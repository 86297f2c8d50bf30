// The portal sync's settings work against a fake customer API on a real register file: the settings
// pushes with what waits for the portal, the location settings apply, the terminal coupling and printer
// routing with their signature files, the price-level link and the customer display's adverts.

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/network_printer_routing.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/settings/klantdisplay_reclame_config.h"
#include "services/customer_api/customer_api_client.h"
#include "services/payments/ccv_its_config.h"
#include "services/portal_sync/portal_price_levels_port.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/portal_sync/portal_sync_settings_reporter.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace venquil;

namespace portal_sync_settings_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::RecordedRequest;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

namespace {

const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
// Ids in the form the portal gives its price lists. The register's own levels are named default
// and member, and the link replaces such a name by the portal's id.
const QString kPortalList = QStringLiteral("7a6b5c4d-3e2f-4a1b-9c8d-7e6f5a4b3c2d");
const QString kOtherList = QStringLiteral("1b2c3d4e-5f60-4718-a9b0-c1d2e3f4a5b6");

// A price-level holder pair as the sales screen has them, in memory.
class MemoryPriceLevels final : public PortalPriceLevelsPort {
public:
    std::vector<PortalPriceList> levels;
    std::optional<QString> defaultId;
    std::optional<QString> active;
    // Counts the calls of setFromSync, so a test can tell one applied arrival from two that end in
    // the same lists.
    int syncs = 0;

    std::vector<PortalPriceList> lists() const override { return levels; }
    // Falls back to the first level when no default is set or its id is not among the levels, for
    // example after a sync with a null defaultPriceListId. The result is empty only when there are
    // no levels.
    std::optional<PortalPriceList> defaultList() const override {
        for (const PortalPriceList& level : levels) {
            if (defaultId && level.id == *defaultId)
                return level;
        }
        return levels.empty() ? std::nullopt : std::optional<PortalPriceList>(levels.front());
    }
    // Replaces the levels as a whole and leaves active as it is. An active id that is gone from
    // the new lists is for the service to reset through resetToDefault, which the tests check by
    // looking at active.
    void setFromSync(const std::optional<QString>& id, const std::vector<PortalPriceList>& lists) override {
        levels = lists;
        defaultId = id;
        ++syncs;
    }
    std::optional<QString> activePriceListId() const override { return active; }
    void resetToDefault() override { active.reset(); }
};

// The eight signature bytes of a PNG followed by filler. It is no image that can be shown; the
// tests look at the names and the presence of the stored files.
QByteArray pngBytes() {
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, 'x');
}

// The support folder and the register file live as long as the test, the services do not. A second
// service in the same test therefore finds the signature files and the pending values the first
// one left, which is how a restart is played.
class PortalSyncSettingsTest : public ::testing::Test {
protected:
    // The diagnostics log is shared by the whole process, so lines of an earlier test could
    // otherwise satisfy logged().
    PortalSyncSettingsTest() { PilotDiag::clearForTests(); }

    std::unique_ptr<PortalSyncService> service(const QString& tenant = kTenant) {
        auto sync = std::make_unique<PortalSyncService>(
            std::make_unique<CustomerApiClient>(api.baseUrl(), "device-1", tenant), db.database(),
            std::make_unique<GiftCardRepository>(db.database()), "loc-1", tenant, std::chrono::hours(1),
            [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });
        // The signature files of the terminal coupling and the printer routing land in the support
        // folder, the advert images in a folder under the documents folder. Both are set before
        // the service is handed out, so no apply in these tests runs without them.
        sync->setApplicationSupportFolder(support.path());
        sync->setDocumentsFolder(db.folder());
        return sync;
    }

    std::vector<RecordedRequest> requestsTo(const QString& method, const QString& pathPrefix) const {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : api.requests()) {
            if (request.method == method && request.path.startsWith(pathPrefix))
                found.push_back(request);
        }
        return found;
    }
    static Json body(const RecordedRequest& request) { return Json::parse(request.body.toStdString()); }

    // No value means the key is not stored. The tests use that to check that an emptied pending
    // set removes its key and does not leave an empty object behind.
    std::optional<QString> kv(const char* key) {
        return db.run(
            [key](AppDatabase& d) { return PosLocalKvRepository(d).getString(QString::fromLatin1(key)); });
    }
    PresentationPrefsSnapshot prefs() {
        return db.run(
            [](AppDatabase& d) { return LocalPosPresentationPrefsRepository(d).loadForLocation("loc-1"); });
    }
    std::optional<PrintRoutingSettingEntry> routing() {
        return db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    }
    bool logged(const QString& text) const {
        for (const PilotDiagEntry& entry : PilotDiag::recent()) {
            if (entry.message.contains(text))
                return true;
        }
        return false;
    }
    // Replaces what the route answers from now on.
    void answer(const QString& method, const QString& path, int status, const QByteArray& body,
                const QByteArray& type = "application/json") {
        // Captures by value, because the handler answers later requests, when the arguments of
        // this call are gone.
        api.respondWith(method, path, [=](const RecordedRequest&) {
            return CannedResponse{status, body, type};
        });
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The check says
    // that the task ended without an exception, not that the settings were taken: a value the
    // service refuses is logged there and passes here too.
    void apply(PortalSyncService& sync, const Json& settings) {
        ASSERT_TRUE(runToEnd(sync._applyLocationSettings(settings)).ok());
    }

    TempAppDatabase db;
    FakeCustomerApi api;
    QTemporaryDir support;
};

} // namespace

// ==== Settings pushes ====

TEST_F(PortalSyncSettingsTest, ThePresentationPushSendsTheGivenKeysOnlyOncePushesAreAllowed) {
    answer("POST", PortalSyncService::kPosSettingsPath, 200, "{}");
    auto sync = service();
    // The field is filled and the portal would accept it, so the missing request is due to the
    // permission. The push is dropped and not kept: once pushes are allowed two posts follow, not
    // three.
    PosPresentationPush cash;
    cash.kasbeheerModus = QStringLiteral("verplicht");
    runToEnd(sync->pushPosPresentationSettings(cash));
    EXPECT_TRUE(api.requests().empty());

    sync->setMasterdataPushEnabled(true);
    runToEnd(sync->pushPosPresentationSettings(PosPresentationPush{}));
    EXPECT_TRUE(api.requests().empty());
    runToEnd(sync->pushPosPresentationSettings(cash));
    PosPresentationPush display;
    display.bestelwijzen = QStringLiteral("take_away,eat_in");
    // false is a filled value and goes out; the fields left unset are absent from the body.
    display.klantdisplayReclameAan = false;
    runToEnd(sync->pushPosPresentationSettings(display));

    const auto posts = requestsTo("POST", PortalSyncService::kPosSettingsPath);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].body, R"({"kasbeheerModus":"verplicht"})");
    EXPECT_EQ(posts[0].header("x-location-id"), "loc-1");
    EXPECT_EQ(posts[1].body, R"({"bestelwijzen":"take_away,eat_in","klantdisplayReclameAan":false})");
    EXPECT_TRUE(sync->pendingLocationSettings().empty());
    EXPECT_EQ(kv(PortalSyncService::kPendingLocationSettingsKey), std::nullopt);
}

TEST_F(PortalSyncSettingsTest, TheFiveLocationSettingsUpdatesSendExactBodies) {
    answer("PUT", PortalSyncService::kLocationSettingsPath, 200, "{}");
    auto sync = service();
    // Reached through the settings' port, as the settings page does.
    PortalSyncSettingsReporter reporter(*sync);
    // These calls leave no task to wait on, so the test waits until six requests have arrived:
    // five kinds of update, with the ticket style sent once with one style and once with both.
    reporter.updatePresentationModes(VenquilPosProductScreenCategoryMode::manualGridLayout, 5, "loc-1",
                                     VenquilPosProductTileVisualMode::colorAndImage);
    reporter.updateWerkbonToonPrijzen(5, "loc-1", true);
    reporter.updateOrderTicketStyle(5, "loc-1", std::nullopt, QStringLiteral("rood"));
    reporter.updateOrderTicketStyle(5, "loc-1", QStringLiteral("normaal"), QStringLiteral("geen"));
    reporter.updateKpTopMarginLines(5, 3, "loc-1");
    reporter.updatePrinterRoutingMode(5, "loc-1", QStringLiteral("per_artikel"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return requestsTo("PUT", PortalSyncService::kLocationSettingsPath).size() == 6; }, 5000));
    const auto puts = requestsTo("PUT", PortalSyncService::kLocationSettingsPath);
    // The six requests may arrive in another order than they were made, so the bodies are compared
    // as a set. The text of each has to match exactly, including the order of its keys.
    std::set<QByteArray> bodies;
    for (const auto& put : puts)
        bodies.insert(put.body);
    EXPECT_EQ(
        bodies,
        (std::set<QByteArray>{
            R"({"locationId":"loc-1","dagStartUur":5,"posScreenCategoryMode":"manualGridLayout","posTileVisualMode":"colorAndImage"})",
            R"({"locationId":"loc-1","dagStartUur":5,"werkbonToonPrijzen":true})",
            R"({"locationId":"loc-1","dagStartUur":5,"orderTicketHighlightStyle":"rood"})",
            R"({"locationId":"loc-1","dagStartUur":5,"orderTicketArticleStyle":"normaal","orderTicketHighlightStyle":"geen"})",
            R"({"locationId":"loc-1","dagStartUur":5,"kpTopMarginLines":3})",
            R"({"locationId":"loc-1","dagStartUur":5,"printerRoutingMode":"per_artikel"})",
        }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync->pendingLocationSettings().empty(); }, 2000));
}

TEST_F(PortalSyncSettingsTest, AGroupPrintCategoryWaitsForThePortalAcrossARestartWithOnlyItsLastValue) {
    const QString path = QString::fromLatin1(PortalSyncService::kRevenueGroupsPath) + "rg-1/print-category";
    const QString cleared =
        QString::fromLatin1(PortalSyncService::kRevenueGroupsPath) + "rg-2/print-category";
    answer("PATCH", path, 503, "{}");
    answer("PATCH", cleared, 503, "{}");
    {
        auto sync = service();
        // Three refused changes leave two entries: for rg-1 pc-b replaces pc-a, and rg-2 keeps an
        // entry without a value. Clearing a category is a change too and has to be told apart from
        // no change, so it is stored as null.
        runToEnd(sync->updateRevenueGroupPrintCategory("rg-1", QStringLiteral("pc-a")));
        runToEnd(sync->updateRevenueGroupPrintCategory("rg-1", QStringLiteral("pc-b")));
        runToEnd(sync->updateRevenueGroupPrintCategory("rg-2", std::nullopt));
        EXPECT_EQ(sync->pendingGroupPrintCategories(),
                  (PendingGroupPrintCategories{{"rg-1", QStringLiteral("pc-b")}, {"rg-2", std::nullopt}}));
        EXPECT_EQ(kv(PortalSyncService::kPendingGroupPrintCategoryKey),
                  std::optional<QString>(R"({"rg-1":"pc-b","rg-2":null})"));
    }
    db.reopen();
    api.clearRequests();
    answer("PATCH", path, 200, "{}");
    answer("PATCH", cleared, 200, "{}");
    answer("GET", PortalSyncService::kPendingImportsPath, 200, "{}");
    auto sync = service();
    // The waiting changes go out before the pending-imports request, so the portal's answer can
    // already take them into account. The assert on three requests covers both PATCHes and that
    // GET before the first two are read by index.
    runToEnd(sync->runCycle());
    ASSERT_GE(api.requests().size(), 3u);
    EXPECT_EQ(api.requests()[0].method, "PATCH");
    EXPECT_EQ(api.requests()[0].path, path);
    EXPECT_EQ(api.requests()[0].body, R"({"printCategoryId":"pc-b"})");
    EXPECT_EQ(api.requests()[1].path, cleared);
    EXPECT_EQ(api.requests()[1].body, R"({"printCategoryId":null})");
    EXPECT_TRUE(sync->pendingGroupPrintCategories().empty());
    EXPECT_EQ(kv(PortalSyncService::kPendingGroupPrintCategoryKey), std::nullopt);
}

TEST_F(PortalSyncSettingsTest, ANewerGroupPrintCategorySetDuringARequestStaysPending) {
    const QString path = QString::fromLatin1(PortalSyncService::kRevenueGroupsPath) + "rg-1/print-category";
    auto sync = service();
    int patches = 0;
    api.respondWith("PATCH", path, [&](const RecordedRequest&) {
        if (++patches == 1) {
            // The operator changes the group again while the first change is on its way.
            [[maybe_unused]] auto again =
                sync->updateRevenueGroupPrintCategory("rg-1", QStringLiteral("pc-new"));
            return CannedResponse{200, "{}"};
        }
        // The second change is refused, so it can be seen waiting. If the acceptance of pc-old
        // removed the entry of rg-1 whatever its value, pc-new would be lost here.
        return CannedResponse{503, "{}"};
    });
    runToEnd(sync->updateRevenueGroupPrintCategory("rg-1", QStringLiteral("pc-old")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return patches == 2; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(sync->pendingGroupPrintCategories(),
              (PendingGroupPrintCategories{{"rg-1", QStringLiteral("pc-new")}}));
    EXPECT_EQ(kv(PortalSyncService::kPendingGroupPrintCategoryKey),
              std::optional<QString>(R"({"rg-1":"pc-new"})"));
}

TEST_F(PortalSyncSettingsTest, ARefusedMarginIsNotUndoneByTheNextLocationSettingsAndIsSentAgain) {
    answer("PUT", PortalSyncService::kLocationSettingsPath, 503, "{}");
    answer("GET", PortalSyncService::kPendingImportsPath, 200,
           R"({"locationSettings":{"locationId":"loc-1","kpTopMarginLines":2}})");
    auto sync = service();
    runToEnd(sync->updateKpTopMarginLines(6, 7, "loc-1"));
    // The pending part holds just the refused key. The hour 6 is kept as well, since the retry
    // below sends dagStartUur 6 again.
    EXPECT_EQ(sync->pendingLocationSettings().put, (Json{{"kpTopMarginLines", 7}}));

    // In this cycle the retry is refused too, and the portal's object says 2. The waiting 7 is
    // laid over it and stored; taking the 2 would undo what the operator has just set.
    runToEnd(sync->runCycle());
    ASSERT_TRUE(routing().has_value());
    EXPECT_EQ(routing()->kpTopMarginLines, 7);
    const auto retried = requestsTo("PUT", PortalSyncService::kLocationSettingsPath);
    ASSERT_EQ(retried.size(), 2u);
    EXPECT_EQ(retried[1].body, R"({"locationId":"loc-1","dagStartUur":6,"kpTopMarginLines":7})");

    answer("PUT", PortalSyncService::kLocationSettingsPath, 200, "{}");
    runToEnd(sync->runCycle());
    EXPECT_TRUE(sync->pendingLocationSettings().empty());
    EXPECT_EQ(kv(PortalSyncService::kPendingLocationSettingsKey), std::nullopt);
    // Accepted: the portal's value counts again.
    runToEnd(sync->runCycle());
    EXPECT_EQ(routing()->kpTopMarginLines, 2);
}

// ==== Location settings ====

TEST_F(PortalSyncSettingsTest, TheRoutingStepFollowsThePortalWithThePendingGroupChangesLaidOver) {
    answer("PATCH", "/customer/v1/catalog/revenue-groups/rg-1/print-category", 503, "{}");
    answer("PATCH", "/customer/v1/catalog/revenue-groups/rg-2/print-category", 503, "{}");
    auto sync = service();
    // Both changes are refused, so they wait while the settings below arrive. The portal still has
    // pc-1 and pc-2 for these groups, and the pending values win: rg-1 becomes pc-9, rg-2 drops
    // out of the map because its pending value is empty, and rg-3 keeps the portal's pc-3.
    runToEnd(sync->updateRevenueGroupPrintCategory("rg-1", QStringLiteral("pc-9")));
    runToEnd(sync->updateRevenueGroupPrintCategory("rg-2", std::nullopt));
    apply(*sync,
          Json{{"masterdataPushEnabled", true},
               {"revenueGroupPrintCategoryIds", {{"rg-1", "pc-1"}, {"rg-2", "pc-2"}, {"rg-3", "pc-3"}}},
               {"printerRoleLabels", {{"p1", "Keuken"}}},
               {"kpTopMarginLines", 4.9},
               {"orderTicketHighlightStyle", "rood"},
               {"werkbonToonPrijzen", true}});
    EXPECT_TRUE(sync->masterdataPushEnabled());
    auto stored = routing();
    ASSERT_TRUE(stored.has_value());
    // No routing mode was sent, so per_groep is stored. In the same way the missing article style
    // gets a default, and the margin 4.9 is cut to 4, not rounded to 5.
    EXPECT_EQ(stored->printerRoutingMode, std::optional<QString>("per_groep"));
    EXPECT_EQ(stored->revenueGroupPrintCategoryJson,
              std::optional<QString>(R"({"rg-1":"pc-9","rg-3":"pc-3"})"));
    EXPECT_EQ(stored->printerRoleLabelsJson, std::optional<QString>(R"({"p1":"Keuken"})"));
    EXPECT_EQ(stored->kpTopMarginLines, 4);
    EXPECT_EQ(stored->orderTicketHighlightStyle, "rood");
    EXPECT_EQ(stored->orderTicketArticleStyle, "dubbel_breed_dubbel_hoog_vet");
    EXPECT_TRUE(stored->werkbonToonPrijzen);

    // Without the push flag, routing mode or margin: pushes off, "per_groep", the stored margin stays.
    apply(*sync, Json{{"printerRoutingMode", "per_artikel"}, {"printerRoleLabels", "geen object"}});
    EXPECT_FALSE(sync->masterdataPushEnabled());
    stored = routing();
    EXPECT_EQ(stored->printerRoutingMode, std::optional<QString>("per_artikel"));
    // An object without a category map counts as an empty map, over which the waiting rg-1 is laid
    // again: rg-3 is gone. Role labels that are no object are handled otherwise, and the stored
    // ones stay.
    EXPECT_EQ(stored->revenueGroupPrintCategoryJson, std::optional<QString>(R"({"rg-1":"pc-9"})"));
    EXPECT_EQ(stored->printerRoleLabelsJson, std::optional<QString>(R"({"p1":"Keuken"})"));
    EXPECT_EQ(stored->kpTopMarginLines, 4);
}

TEST_F(PortalSyncSettingsTest, AValueOfTheWrongTypeStopsTheApplyAfterThePushFlag) {
    auto sync = service();
    int applied = 0;
    int forwarded = 0;
    sync->onLocationSettingsApplied = [&] { ++applied; };
    sync->onLocationSettingsForward = [&](const Json&) { ++forwarded; };
    struct Case {
        const char* name;
        Json settings;
    };
    // 1e30 is a number but does not fit an integer margin, so it has to be refused before it is
    // converted. The other two have the wrong JSON type.
    const std::vector<Case> cases = {
        {"margin as text", Json{{"masterdataPushEnabled", true}, {"kpTopMarginLines", "3"}}},
        {"margin out of range", Json{{"masterdataPushEnabled", true}, {"kpTopMarginLines", 1e30}}},
        {"routing mode as number", Json{{"masterdataPushEnabled", true}, {"printerRoutingMode", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PilotDiag::clearForTests();
        // Set back to false, so the true after the apply can only come from this object. The flag
        // is taken before the other values are checked, and it stays when one of them stops the
        // rest.
        sync->setMasterdataPushEnabled(false);
        apply(*sync, c.settings);
        EXPECT_TRUE(sync->masterdataPushEnabled());
        EXPECT_FALSE(routing().has_value());
        EXPECT_TRUE(logged("portal_sync.location_settings failed: "));
    }
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(forwarded, 0);
    EXPECT_EQ(sync->lastForwardedLocationSettingsJson(), std::nullopt);
}

TEST_F(PortalSyncSettingsTest, ThePresentationAndBuzzerRulesOfTheLocation) {
    auto sync = service();
    // Stored beforehand so the applies below have something to keep or change: a mode other than
    // off, an input mode other than number, and two role keys.
    db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository prefs(d);
        prefs.upsertBuzzerSettings("loc-1", VenquilBuzzerInputMode::text, VenquilBuzzerMode::everyOrder,
                                   QStringList{"p1", "p2"});
    });
    // Cash mode, ordering modes and invoice details need one of the five presentation keys.
    apply(*sync, Json{{"locationId", "loc-1"},
                      {"kasbeheerModus", "verplicht"},
                      {"bestelwijzen", "take_away"},
                      {"factuurgegevens", {{"kvk", "123"}}}});
    // The cash mode sent is one the service knows, and still nothing is stored, because the object
    // carries none of the presentation keys. The next apply has buzzerInputMode, and there the
    // cash mode is taken.
    EXPECT_EQ(prefs().kasbeheerModus, std::nullopt);
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadFactuurgegevensJson("loc-1");
    }),
              std::nullopt);

    // Of the buzzer keys only the input mode: the mode turns "off", the role keys stay.
    apply(*sync,
          Json{{"locationId", "loc-1"}, {"buzzerInputMode", "number"}, {"kasbeheerModus", " Optioneel "}});
    PresentationPrefsSnapshot stored = prefs();
    EXPECT_EQ(stored.buzzerMode, VenquilBuzzerMode::off);
    EXPECT_EQ(stored.buzzerInputMode, VenquilBuzzerInputMode::number);
    EXPECT_EQ(stored.buzzerRoleKeys, (QStringList{"p1", "p2"}));
    // The text sent was " Optioneel ": spaces around it and a capital do not matter for the cash
    // mode, while the screen category mode in the next apply has to match to the letter.
    EXPECT_EQ(stored.kasbeheerModus, VenquilKasbeheerModus::optioneel);

    // A mode name in other letters is ignored; the stored one (none: "omzetgroepen") is written back.
    apply(*sync, Json{{"locationId", "loc-1"},
                      {"posScreenCategoryMode", "OMZETGROEPEN"},
                      {"posTileVisualMode", "imageOnly"},
                      {"buzzerRoleKeys", " p3 , ,p4"},
                      {"tafelNaamVragen", true},
                      {"factuurgegevens", "geen object"},
                      {"uitverkochtTochVerkopen", true}});
    stored = prefs();
    EXPECT_EQ(stored.categoryMode, VenquilPosProductScreenCategoryMode::omzetgroepen);
    EXPECT_EQ(stored.tileVisualMode, VenquilPosProductTileVisualMode::imageOnly);
    EXPECT_EQ(stored.buzzerRoleKeys, (QStringList{"p3", "p4"}));
    EXPECT_EQ(stored.tafelNaamVragen, true);
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadUitverkochtTochVerkopen("loc-1");
    }),
              std::optional<bool>(true));

    apply(*sync, Json{{"locationId", "loc-1"}, {"posScreenCategoryMode", "eigenSchermcategorieen"}});
    stored = prefs();
    EXPECT_EQ(stored.categoryMode, VenquilPosProductScreenCategoryMode::eigenSchermcategorieen);
    EXPECT_EQ(stored.tileVisualMode, VenquilPosProductTileVisualMode::imageOnly);
}

TEST_F(PortalSyncSettingsTest, OrderingModesWaitForTheirHandlerAndOnlyTheLastIsKept) {
    auto sync = service();
    // tafelNaamVragen is there because the ordering modes are taken only beside a presentation
    // key. No handler is set yet, so the texts wait, and the second takes the place of the first.
    apply(*sync, Json{{"locationId", "loc-1"}, {"tafelNaamVragen", false}, {"bestelwijzen", "eat_in"}});
    apply(*sync,
          Json{{"locationId", "loc-1"}, {"tafelNaamVragen", false}, {"bestelwijzen", "take_away,eat_in"}});
    std::vector<QString> handed;
    // Setting the handler hands over the waiting text at once, within this call. From then on an
    // apply passes its text straight to the handler.
    sync->setBestelwijzenHandler([&](const QString& text) { handed.push_back(text); });
    EXPECT_EQ(handed, (std::vector<QString>{"take_away,eat_in"}));
    apply(*sync, Json{{"locationId", "loc-1"}, {"tafelNaamVragen", false}, {"bestelwijzen", "delivery"}});
    EXPECT_EQ(handed, (std::vector<QString>{"take_away,eat_in", "delivery"}));
}

TEST_F(PortalSyncSettingsTest, TheNamesAreCachedAndAnObjectIsForwardedOncePerChange) {
    auto sync = service();
    std::vector<Json> forwarded;
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> infos;
    sync->onLocationSettingsForward = [&](const Json& settings) { forwarded.push_back(settings); };
    sync->onLocationInfo = [&](std::optional<QString> company, std::optional<QString> location) {
        infos.emplace_back(company, location);
    };
    const Json named{{"locationId", "loc-1"}, {"companyName", "De Poort BV"}, {"locationName", "Centrum"}};
    // The same object twice is forwarded once but calls onLocationInfo both times, so three
    // applies give two forwards and three infos. A receiver of the names must accept repeats.
    apply(*sync, named);
    apply(*sync, named);
    // An empty company name clears the cached one and is handed on as no value. A missing location
    // id works differently: it leaves the cached names alone.
    apply(*sync, Json{{"locationId", "loc-1"}, {"companyName", ""}, {"locationName", "Haven"}});
    EXPECT_EQ(forwarded.size(), 2u);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[2], std::make_pair(std::optional<QString>(), std::optional<QString>("Haven")));
    const PresentationPrefsSnapshot stored = prefs();
    EXPECT_EQ(stored.cachedCompanyName, std::nullopt);
    EXPECT_EQ(stored.cachedLocationName, std::optional<QString>("Haven"));
    EXPECT_EQ(sync->companyName(), std::nullopt);
}

TEST_F(PortalSyncSettingsTest, SwitchingPushesOffTakesTheDebouncedSectionsOutOfThePendingSet) {
    auto sync = service();
    apply(*sync, Json{{"masterdataPushEnabled", true}});
    // The three are marked while pushes are allowed. Switching off makes the portal the master for
    // prompts and users, whose marks go; tables is pushed by its own service without that
    // permission and keeps its mark.
    for (const char* section : {"prompts", "users", "tables"})
        runToEnd(sync->addPendingSectionPush(QString::fromLatin1(section)));
    apply(*sync, Json{{"masterdataPushEnabled", false}});
    EXPECT_FALSE(runToEnd(sync->isSectionPushPending("prompts")).value());
    EXPECT_FALSE(runToEnd(sync->isSectionPushPending("users")).value());
    EXPECT_TRUE(runToEnd(sync->isSectionPushPending("tables")).value());
}

TEST_F(PortalSyncSettingsTest, FromTheMainRegisterTheOwnLocationIsWrittenWithoutHardwareOrForwarding) {
    auto sync = service();
    int forwarded = 0;
    int coupled = 0;
    sync->onLocationSettingsForward = [&](const Json&) { ++forwarded; };
    sync->onPinCouplingChanged = [&] { ++coupled; };
    const Json printers = Json::parse(
        R"({"v":2,"printers":[{"id":"p1","label":"Bar","host":"10.0.0.9","port":9100}],"receiptPrinterId":"p1"})");
    // The object names another location, loc-hoofdkassa, while prefs() reads loc-1: what the main
    // register passes on is stored under this register's own location. Terminal and printers
    // belong to the device and are left out, although the object holds both.
    runToEnd(sync->applyLocationSettingsVanHub(Json{{"locationId", "loc-hoofdkassa"},
                                                    {"tafelNaamVragen", true},
                                                    {"pinCouplingType", "ccv"},
                                                    {"assignedCcvTerminalIp", "192.168.1.50"},
                                                    {"printerRouting", printers}}));
    EXPECT_EQ(prefs().tafelNaamVragen, true);
    EXPECT_EQ(prefs().pinElectronicProvider, std::nullopt);
    EXPECT_EQ(routing()->extendedRoutingJson, std::nullopt);
    EXPECT_EQ(forwarded, 0);
    EXPECT_EQ(coupled, 0);
    // No signature is written either. One written here would make the portal's own settings with
    // the same coupling look already applied.
    EXPECT_FALSE(QFile::exists(QDir(support.path()).filePath(PortalSyncService::kCouplingSigFileName)));
}

// ==== Terminal coupling and printer routing ====

TEST_F(PortalSyncSettingsTest, ACouplingIsStoredOncePerPortalStateAlsoAfterARestart) {
    int coupled = 0;
    const Json ccv{
        {"locationId", "loc-1"}, {"pinCouplingType", "ccv"}, {"assignedCcvTerminalIp", "192.168.1.50"}};
    {
        auto sync = service();
        sync->onPinCouplingChanged = [&] { ++coupled; };
        // Of the terminal's settings only the address is sent. The ports, the work station id and
        // the refund switch in the stored config are defaults.
        apply(*sync, ccv);
        const PresentationPrefsSnapshot stored = prefs();
        EXPECT_EQ(stored.pinElectronicProvider, std::optional<QString>("ccv_its"));
        EXPECT_EQ(
            stored.pinCcvItsConfigJson,
            std::optional<QString>(R"({"terminalIp":"192.168.1.50","payPort":4100,"adminPort":4101,)"
                                   R"("workStationId":"POS-001","posListenPort":4102,"adminDevicePort":4103,)"
                                   R"("refundEnabled":false})"));
        EXPECT_EQ(coupled, 1);
        // Stands for someone choosing another provider on the device. The same portal object then
        // has to leave it alone: the coupling is applied when the portal's state changes, not
        // whenever it arrives.
        db.run([](AppDatabase& d) {
            LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
                "loc-1", VenquilPosProductScreenCategoryMode::omzetgroepen,
                VenquilPosProductTileVisualMode::colorOnly,
                PinColumnWrites{.electronicProvider = QStringLiteral("multisafepay")});
        });
        apply(*sync, ccv);
        EXPECT_EQ(coupled, 1);
    }
    // A new service with the same support folder. The signature file tells it that this coupling
    // was applied before, so the device's choice survives the restart too.
    auto sync = service();
    sync->onPinCouplingChanged = [&] { ++coupled; };
    apply(*sync, ccv);
    EXPECT_EQ(coupled, 1);
    EXPECT_EQ(prefs().pinElectronicProvider, std::optional<QString>("multisafepay")); // set on the device

    // A coupling type the service does not know is stored as manual. With ccv and msp_pin this
    // makes three changed states, hence the three calls at the end.
    apply(*sync, Json{{"locationId", "loc-1"}, {"pinCouplingType", "zelfgemaakt"}});
    EXPECT_EQ(prefs().pinElectronicProvider, std::optional<QString>("manual"));
    apply(
        *sync,
        Json{{"locationId", "loc-1"}, {"pinCouplingType", "msp_pin"}, {"assignedPinTerminalLabel", "Toog"}});
    EXPECT_EQ(prefs().pinElectronicProvider, std::optional<QString>("multisafepay"));
    EXPECT_EQ(prefs().pinMspTerminalLabel, std::optional<QString>("Toog"));
    EXPECT_EQ(coupled, 3);
}

TEST_F(PortalSyncSettingsTest, APortWithAFractionIsSignedAsSentAndStoredWhole) {
    auto sync = service();
    apply(*sync, Json{{"locationId", "loc-1"},
                      {"pinCouplingType", "ccv"},
                      {"assignedCcvTerminalIp", "10.1.1.1"},
                      {"assignedCcvPayPort", 4100.5},
                      {"assignedCcvAdminPort", 4200}});
    QFile signature(QDir(support.path()).filePath(PortalSyncService::kCouplingSigFileName));
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly));
    // The signature joins the values as the portal sent them, with an empty place for one it left
    // out, here after ccv. The port stays 4100.5 in it while the config gets 4100. Signing the cut
    // value would make the same object look changed at its next arrival and apply the coupling
    // again.
    EXPECT_EQ(signature.readAll(), "loc-1|ccv||10.1.1.1|4100.5|4200");
    const auto ccv = CcvItsConfig::tryParseJsonString(prefs().pinCcvItsConfigJson);
    ASSERT_TRUE(ccv.has_value());
    EXPECT_EQ(ccv->payPort, 4100);
    EXPECT_EQ(ccv->adminPort, 4200);

    // A port outside 1-65535 ends the apply with its debug line and writes no signature.
    int applied = 0;
    sync->onLocationSettingsApplied = [&] { ++applied; };
    apply(*sync, Json{{"locationId", "loc-1"},
                      {"pinCouplingType", "ccv"},
                      {"assignedCcvTerminalIp", "10.1.1.2"},
                      {"assignedCcvPayPort", 70000}});
    EXPECT_TRUE(logged("portal_sync.location_settings failed: "));
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(CcvItsConfig::tryParseJsonString(prefs().pinCcvItsConfigJson)->terminalIp, "10.1.1.1");
}

TEST_F(PortalSyncSettingsTest, ThePortalsPrintersReplaceTheDevicesButItsCategoryMapStays) {
    answer("PUT", PortalSyncService::kPrinterConfigPath, 200, "{}");
    db.run([](AppDatabase& d) {
        PrintRoutingSettingEntry entry;
        entry.id = "default";
        entry.kpTopMarginLines = 2;
        entry.orderTicketArticleStyle = "normaal";
        entry.orderTicketHighlightStyle = "geen";
        entry.updatedAt = QDateTime::currentDateTimeUtc();
        // The device's own routing: an old printer and a category map that points to it. The
        // portal's object below brings another printer and a map of its own, so the result shows
        // from which side a part comes.
        entry.extendedRoutingJson =
            R"({"v":2,"printers":[{"id":"old","label":"Oud","host":"10.0.0.1","port":9100}],"printCategoryToPrinterIds":{"pc-keuken":["old"]}})";
        PrintRoutingSettingsRepository(d).upsert(entry);
    });
    auto sync = service();
    int changed = 0;
    sync->onPrinterRoutingChanged = [&] { ++changed; };
    const Json portal = Json::parse(
        R"({"v":2,"printers":[{"id":"p1","label":"Bar","host":"10.0.0.9","port":9100}],"receiptPrinterId":"p1",)"
        R"("printCategoryToPrinterIds":{"pc-bar":["p1"]}})");
    apply(*sync, Json{{"printerRouting", portal}});
    const auto stored = NetworkPrinterRoutingConfigV2::decode(*routing()->extendedRoutingJson);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->printers.size(), 1u);
    EXPECT_EQ(stored->printers[0].id, "p1");
    EXPECT_EQ(stored->receiptPrinterId, std::optional<QString>("p1"));
    // The printers and the receipt printer are the portal's, the category map is the device's:
    // pc-keuken is still there and the portal's pc-bar is not taken. The margin in the same row is
    // untouched.
    ASSERT_EQ(stored->printCategoryToPrinterIds.size(), 1u);
    EXPECT_EQ(stored->printCategoryToPrinterIds[0].first, "pc-keuken");
    EXPECT_EQ(routing()->kpTopMarginLines, 2);
    EXPECT_EQ(changed, 1);
    const auto targets = db.run([](AppDatabase& d) { return PrintTargetRepository(d).listAll(); });
    EXPECT_FALSE(targets.empty());
    // The backup goes out on its own after the apply, so it has to be waited for. It carries the
    // merged config as stored, as text inside JSON, and not the object the portal sent.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !requestsTo("PUT", PortalSyncService::kPrinterConfigPath).empty(); }, 3000));
    const auto backup = requestsTo("PUT", PortalSyncService::kPrinterConfigPath)[0];
    EXPECT_EQ(body(backup), (Json{{"extendedRoutingJson", stored->encode().toStdString()}}));
    // The register has taken the portal's answer (a request still open when the service goes never ends).
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged("[Printers] portal-back-up opgeslagen"); }, 5000));

    // The same state again changes nothing; printers set on the device meanwhile stay.
    apply(*sync, Json{{"printerRouting", portal}});
    EXPECT_EQ(changed, 1);

    // Not a version 2 routing: nothing changes and it is tried again with the next object.
    const Json invalid{{"v", 1}, {"printers", Json::array()}};
    // Applied twice, as an invalid object writes no signature and is looked at again when it
    // returns. The signature file must still hold the valid routing, so that one coming back
    // counts as unchanged.
    apply(*sync, Json{{"printerRouting", invalid}});
    apply(*sync, Json{{"printerRouting", invalid}});
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(logged("portal_sync.printer_routing invalid"));
    QFile signature(QDir(support.path()).filePath(PortalSyncService::kPrinterSigFileName));
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(signature.readAll()), jsonText(portal));
}

TEST_F(PortalSyncSettingsTest, TheBackupStoresTheGivenTextAndNothingForAnEmptyOne) {
    answer("PUT", PortalSyncService::kPrinterConfigPath, 200, "{}");
    auto sync = service();
    // An empty text sends nothing, so this call cannot replace the backup the portal holds by an
    // empty one.
    runToEnd(sync->pushPrinterConfigBackup(QString()));
    EXPECT_TRUE(api.requests().empty());
    runToEnd(sync->pushPrinterConfigBackup(QStringLiteral(R"({"v":2,"printers":[]})")));
    ASSERT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(api.requests()[0].method, "PUT");
    EXPECT_EQ(api.requests()[0].body, R"({"extendedRoutingJson":"{\"v\":2,\"printers\":[]}"})");
}

// ==== Price levels ====

namespace {

// The version 3 and the source cloud differ from what a re-key leaves, version 4 and source local,
// so a changed row stands out. A row without a list id belongs to a level of the register itself,
// told by its price type.
schema::ProductPrice levelPrice(const QString& id, const QString& productId, std::optional<QString> list,
                                const QString& type, qint64 cents) {
    schema::ProductPrice price;
    price.id = id;
    price.tenantId = kTenant;
    price.productId = productId;
    price.priceListId = std::move(list);
    price.priceType = type;
    price.priceCents = cents;
    price.isActive = true;
    price.version = 3;
    price.source = QStringLiteral("cloud");
    price.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    price.updatedAt = price.createdAt;
    return price;
}

} // namespace

TEST_F(PortalSyncSettingsTest, AMemberLevelWithPricesIsReKeyedToThePortalsPriceList) {
    db.run([](AppDatabase& d) {
        auto& c = d.connection();
        // One row of each kind: pr-1 has a member price without a list and is to be re-keyed, the
        // prod-2 row already has the portal's list, and pr-3 is the default price. Of the three,
        // pr-1 alone is sent with the link.
        schema::productPricesTable().insert(c, levelPrice("pr-1", "prod-1", std::nullopt, "member", 450));
        schema::productPricesTable().insert(
            c, levelPrice("prod-2-pl-" + kPortalList, "prod-2", kPortalList, "custom", 300));
        schema::ProductPrice base = levelPrice("pr-3", "prod-1", std::nullopt, "default", 500);
        base.isDefault = true;
        schema::productPricesTable().insert(c, base);
    });
    // Next to the good entries stand two to be passed over: a kassaId that is a number and a price
    // list with an empty id. The sortOrder 1.7 is cut to 1, as the levels show afterwards.
    const QString linkAnswer =
        QStringLiteral(
            R"({"ok":true,"renamesApplied":false,"lists":[{"kassaId":"member","id":"%1"},{"kassaId":5,"id":"x"}],)"
            R"("priceLists":[{"id":"%1","name":"Leden","sortOrder":1.7},{"id":"","name":"leeg"}],"defaultPriceListId":null})")
            .arg(kPortalList);
    answer("POST", PortalSyncService::kPriceListsPath, 200, linkAnswer.toUtf8());
    auto sync = service();
    auto levels = std::make_shared<MemoryPriceLevels>();
    levels->levels = {{"default", "Normaal", 0}, {"member", "Leden / Speciale avond", 1}};
    levels->active = QStringLiteral("member");
    sync->wirePriceNotifiers(levels);

    EXPECT_TRUE(runToEnd(sync->koppelPrijsniveaus()).value());
    const auto posts = requestsTo("POST", PortalSyncService::kPriceListsPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].header("x-location-id"), "loc-1");
    EXPECT_EQ(posts[0].body, R"({"lists":[{"kassaId":"default","name":"Normaal","isDefault":true},)"
                             R"({"kassaId":"member","name":"Leden / Speciale avond","isDefault":false}],)"
                             R"("prices":[{"productId":"prod-1","kassaId":"member","priceCents":450}]})");
    const auto rows = db.run([](AppDatabase& d) {
        return schema::productPricesTable().select(d.connection(), "ORDER BY \"id\"");
    });
    // Still three rows: the re-key replaces pr-1 by a row whose id is built from product and list,
    // in the form the prod-2 row already has. Adding the new row without removing the old would
    // leave four.
    ASSERT_EQ(rows.size(), 3u);
    const auto rekeyed = std::find_if(rows.begin(), rows.end(),
                                      [](const auto& r) { return r.id == "prod-1-pl-" + kPortalList; });
    ASSERT_NE(rekeyed, rows.end());
    EXPECT_EQ(rekeyed->priceType, "custom");
    EXPECT_EQ(rekeyed->priceListId, std::optional<QString>(kPortalList));
    EXPECT_EQ(rekeyed->version, 4);
    EXPECT_EQ(rekeyed->source, "local");
    EXPECT_EQ(rekeyed->priceCents, 450);
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r.id == "pr-1"; }));
    EXPECT_FALSE(sync->priceLevelRenamesApplied());
    EXPECT_EQ(levels->levels, (std::vector<PortalPriceList>{{kPortalList, "Leden", 1}}));
    EXPECT_EQ(levels->active, std::nullopt); // "member" is no longer a list

    // Now portal-keyed: the next link sends no prices, and the active list that is still there stays.
    levels->active = kPortalList;
    EXPECT_TRUE(runToEnd(sync->koppelPrijsniveaus()).value());
    const auto second = requestsTo("POST", PortalSyncService::kPriceListsPath);
    EXPECT_FALSE(body(second.back()).contains("prices"));
    EXPECT_EQ(levels->active, std::optional<QString>(kPortalList));
}

TEST_F(PortalSyncSettingsTest,
       ARefusedLinkClearsTheRetryAndAnUnansweredOneIsRetriedByThePendingImportsCheck) {
    auto sync = service();
    auto levels = std::make_shared<MemoryPriceLevels>();
    levels->levels = {{"default", "Normaal", 0}};
    // Asked before a link is sent; with false, further down, no request is made. Without this
    // callback a link is sent as well, as the test before this one shows.
    sync->priceLevelLinkAllowed = [] { return std::optional<bool>(true); };
    sync->wirePriceNotifiers(levels);

    answer("POST", PortalSyncService::kPriceListsPath, 500, "{}");
    EXPECT_FALSE(runToEnd(sync->koppelPrijsniveaus()).value());
    EXPECT_TRUE(sync->priceLevelLinkRetryPending());
    // 201 is an answer, but not the 200 of an accepted link, so the link fails even with ok true
    // in the body. It counts as a refusal and clears the retry, which the 500 before it had set.
    answer("POST", PortalSyncService::kPriceListsPath, 201, R"({"ok":true})");
    EXPECT_FALSE(runToEnd(sync->koppelPrijsniveaus()).value());
    EXPECT_FALSE(sync->priceLevelLinkRetryPending());

    // A server error is retried by the next pending-imports check that brings no location settings.
    answer("POST", PortalSyncService::kPriceListsPath, 503, "{}");
    EXPECT_FALSE(runToEnd(sync->koppelPrijsniveaus()).value());
    EXPECT_TRUE(sync->priceLevelLinkRetryPending());
    answer("POST", PortalSyncService::kPriceListsPath, 200,
           QStringLiteral(R"({"ok":true,"lists":[],"priceLists":[{"id":"%1","name":"Happy hour"}]})")
               .arg(kOtherList)
               .toUtf8());
    answer("GET", PortalSyncService::kPendingImportsPath, 200, "{}");
    runToEnd(sync->runCycle());
    EXPECT_FALSE(sync->priceLevelLinkRetryPending());
    // The four posts are those answered with 500, 201, 503 and 200; the last was sent by the cycle
    // itself. A list without a sortOrder gets 0.
    EXPECT_EQ(requestsTo("POST", PortalSyncService::kPriceListsPath).size(), 4u);
    EXPECT_EQ(levels->levels, (std::vector<PortalPriceList>{{kOtherList, "Happy hour", 0}}));

    // Not allowed: nothing is sent.
    sync->priceLevelLinkAllowed = [] { return std::optional<bool>(false); };
    EXPECT_FALSE(runToEnd(sync->koppelPrijsniveaus()).value());
    EXPECT_EQ(requestsTo("POST", PortalSyncService::kPriceListsPath).size(), 4u);
}

TEST_F(PortalSyncSettingsTest, ALinkWithoutAnAnswerSetsTheRetry) {
    // Without a cloud tenant the client makes no request at all: no answer.
    auto sync = service(QStringLiteral("tenant-1"));
    auto levels = std::make_shared<MemoryPriceLevels>();
    levels->levels = {{"default", "Normaal", 0}};
    sync->wirePriceNotifiers(levels);
    EXPECT_FALSE(runToEnd(sync->koppelPrijsniveaus()).value());
    EXPECT_TRUE(sync->priceLevelLinkRetryPending());
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(PortalSyncSettingsTest, PriceListsBeforeTheSalesScreenWaitAndOnlyTheLastArrivalIsApplied) {
    // A link attempt is refused, so the levels checked below can only come from the location
    // settings.
    answer("POST", PortalSyncService::kPriceListsPath, 400, "{}");
    auto sync = service();
    apply(*sync, Json{{"priceLists", {{{"id", kPortalList}, {"name", "Eerste"}, {"sortOrder", 0}}}}});
    apply(*sync, Json{{"priceLists", {{{"id", kOtherList}, {"name", "Tweede"}, {"sortOrder", 2}}}},
                      {"defaultPriceListId", kOtherList}});
    auto levels = std::make_shared<MemoryPriceLevels>();
    levels->levels = {{"default", "Normaal", 0}};
    // This id is in the first arrival and not in the second. Its reset to no value shows that the
    // active list was checked against the arrival that was applied.
    levels->active = kPortalList;
    sync->wirePriceNotifiers(levels);
    // The waiting lists may be applied after wirePriceNotifiers has returned, so the test waits
    // for the first sync. The extra 200 ms further down would let the first arrival show up as a
    // second sync.
    ASSERT_TRUE(QTest::qWaitFor([&] { return levels->syncs == 1; }, 3000));
    EXPECT_EQ(levels->levels, (std::vector<PortalPriceList>{{kOtherList, "Tweede", 2}}));
    EXPECT_EQ(levels->defaultId, std::optional<QString>(kOtherList));
    EXPECT_EQ(levels->active, std::nullopt);
    QTest::qWait(200);
    EXPECT_EQ(levels->syncs, 1);
}

// ==== Adverts and screensaver ====

TEST_F(PortalSyncSettingsTest, AdvertImagesAreDownloadedInOrderAndAFailedOneIsLeftOut) {
    const QString base = api.baseUrl();
    // Four images for four rules. Spaces around the address are trimmed and .PNG becomes .png; the
    // second is answered with 404; .php is no image extension and the last has none, and both are
    // stored as .jpg.
    const QString list = QStringLiteral(R"([{"imageUrl":" %1/img/a.PNG "},{"imageUrl":"%1/img/missing.png"},)"
                                        R"({"imageUrl":"%1/img/c.php"},{"imageUrl":"%1/img/plain"}])")
                             .arg(base);
    Json settings{{"klantdisplayReclameConfigJson", list.toStdString()},
                  {"klantdisplayReclameAan", false},
                  {"kioskScreensaverConfigJson", "geen json"}};
    answer("GET", PortalSyncService::kLocationSettingsPath, 200, QByteArray::fromStdString(settings.dump()));
    for (const char* name : {"/img/a.PNG", "/img/c.php", "/img/plain"})
        answer("GET", name, 200, pngBytes(), "image/png");
    answer("GET", "/img/missing.png", 404, "", "text/plain");
    auto sync = service();
    runToEnd(sync->fetchAndApplyKlantdisplayReclameConfig("loc-1"));

    const QString folder = QDir(db.folder()).filePath(PortalSyncService::kAdvertFolderName);
    // The number in the name is the place in the portal's list, counted from 0, so the failed
    // image leaves a gap at 1 and the later ones do not move up.
    const QStringList expected = {folder + "/loc-1_0.png", folder + "/loc-1_2.jpg", folder + "/loc-1_3.jpg"};
    const auto stored = db.run([](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadKlantdisplayReclameConfig("loc-1");
    });
    EXPECT_EQ(parseKlantdisplayReclameAfbeeldingenJson(stored), expected);
    for (const QString& path : expected)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(kv(KlantdisplayReclameInstelling::kKey), std::optional<QString>("0"));

    runToEnd(sync->fetchAndApplyKioskScreensaverConfig("loc-1"));
    // The screensaver text is stored as it came, without a check that it is JSON.
    EXPECT_EQ(prefs().screensaverConfigJson, std::optional<QString>("geen json"));
}

TEST_F(PortalSyncSettingsTest, AnUnchangedOrUnansweredFetchKeepsWhatIsStored) {
    const QString list = QStringLiteral(R"([{"imageUrl":"%1/img/a.png"}])").arg(api.baseUrl());
    Json settings{{"klantdisplayReclameConfigJson", list.toStdString()},
                  {"klantdisplayReclameAan", "ja"},
                  {"kioskScreensaverConfigJson", R"({"enabled":true})"}};
    answer("GET", PortalSyncService::kLocationSettingsPath, 200, QByteArray::fromStdString(settings.dump()));
    answer("GET", "/img/a.png", 200, pngBytes(), "image/png");
    auto sync = service();
    runToEnd(sync->fetchAndApplyKlantdisplayReclameConfig("loc-1"));
    runToEnd(sync->fetchAndApplyKioskScreensaverConfig("loc-1"));
    EXPECT_EQ(kv(KlantdisplayReclameInstelling::kKey), std::nullopt); // a text leaves the switch
    const auto storedList = [&] {
        return db.run([](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d).loadKlantdisplayReclameConfig("loc-1");
        });
    };
    const auto first = storedList();
    ASSERT_TRUE(first.has_value());

    // The same list again: nothing downloaded, nothing stored.
    api.clearRequests();
    runToEnd(sync->fetchAndApplyKlantdisplayReclameConfig("loc-1"));
    EXPECT_EQ(requestsTo("GET", "/img/").size(), 0u);

    // No answer, or an empty screensaver text: what is stored stays.
    answer("GET", PortalSyncService::kLocationSettingsPath, 503, "{}");
    // A failed fetch and an answer without the list mean different things: the first leaves the
    // stored list as it is, the second, at the end of this test, clears it.
    runToEnd(sync->fetchAndApplyKlantdisplayReclameConfig("loc-1"));
    runToEnd(sync->fetchAndApplyKioskScreensaverConfig("loc-1"));
    EXPECT_EQ(storedList(), first);
    answer("GET", PortalSyncService::kLocationSettingsPath, 200, R"({"kioskScreensaverConfigJson":""})");
    runToEnd(sync->fetchAndApplyKioskScreensaverConfig("loc-1"));
    EXPECT_EQ(prefs().screensaverConfigJson, std::optional<QString>(R"({"enabled":true})"));

    // An answer without a list stores none.
    runToEnd(sync->fetchAndApplyKlantdisplayReclameConfig("loc-1"));
    EXPECT_EQ(storedList(), std::nullopt);
}

} // namespace portal_sync_settings_test
