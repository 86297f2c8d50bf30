/*
 * Checks how a register keeps its product availability in step with its own database, the portal
 * and a main register. The first tests use the sales session's own VoorraadStanden; the later ones
 * build one in StockHarness, with timers fired by hand, a fixed clock and a fake portal over HTTP.
 * Data runs from a stored row to the in-memory map and from there in a push, or from a pull back
 * into the rows and the map. A test sets the portal's next answer in the harness first, then calls
 * volg() to begin following, and later forces further rounds with stemAf() or a timer.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "core/audit/audit_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/stock/voorraad_naar_hoofdkassa.h"
#include "core/use_cases/stock/voorraad_stand.h"
#include "services/customer_api/customer_api_client.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/portal_sync/product_availability_cloud_service.h"
#include "services/runtime/task_outcome.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"

#include <QSignalSpy>
#include <QTest>

namespace voorraad_standen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// Runs the report to its end on the test's event loop. nullopt means it succeeded; otherwise the
// value is the message for the user.
std::optional<QString> report(VoorraadStanden& standen, const char* productId,
                              ProductAvailabilityStatus status, std::optional<qint64> count = std::nullopt) {
    return QCoro::waitFor(standen.meld(QString::fromLatin1(productId), status, count));
}

TEST(VoorraadStandenTest, ReportsLoadAndFollowTheStore) {
    SalesRegister reg;
    VoorraadStanden& standen = reg.session->voorraadStanden();
    // Selling a sold-out product anyway is on by default, so the false stored further down is a
    // real change.
    EXPECT_TRUE(standen.tochVerkopen()); // nothing stored yet

    EXPECT_EQ(report(standen, "prod-cola", ProductAvailabilityStatus::soldOut), std::nullopt);
    EXPECT_EQ(report(standen, "prod-friet", ProductAvailabilityStatus::low, 3), std::nullopt);
    EXPECT_EQ(standen.statusVan(QStringLiteral("prod-cola")), ProductAvailabilityStatus::soldOut);
    EXPECT_EQ(standen.aantalVan(QStringLiteral("prod-friet")), std::optional<qint64>(3));
    // A product without an entry reads as in stock, which is why the map holds two entries here
    // and not three.
    EXPECT_EQ(standen.statusVan(QStringLiteral("prod-sinas")), ProductAvailabilityStatus::inStock);
    EXPECT_EQ(standen.standen().size(), 2);

    // Back in stock: the entry goes.
    EXPECT_EQ(report(standen, "prod-cola", ProductAvailabilityStatus::inStock), std::nullopt);
    EXPECT_FALSE(standen.standen().contains(QStringLiteral("prod-cola")));

    // Once followed, a change written elsewhere (a takeover from the main register) reloads the map, and the
    // stored sell-anyway flag is read.
    standen.volg();
    // Writes past VoorraadStanden, straight through the repository, so the map can learn of the
    // change only by following the database. waitForFinished() ends the write first; the reload
    // comes later, while waitUntil runs the event loop.
    reg.deps->database
        .run([&](AppDatabase& d) {
            reg.deps->productAvailability->setStatus(reg.deps->tenantId, reg.deps->locationId,
                                                     QStringLiteral("prod-sinas"),
                                                     ProductAvailabilityStatus::soldOut);
            neemTochVerkopenOver(d, reg.deps->locationId, false);
        })
        .waitForFinished();
    EXPECT_TRUE(reg.waitUntil([&] {
        return standen.statusVan(QStringLiteral("prod-sinas")) == ProductAvailabilityStatus::soldOut &&
               !standen.tochVerkopen();
    }));
}

TEST(VoorraadStandenTest, AFailedReportAnswersItsMessageAndKeepsTheMap) {
    SalesRegister reg;
    VoorraadStanden& standen = reg.session->voorraadStanden();
    ASSERT_EQ(report(standen, "prod-cola", ProductAvailabilityStatus::soldOut), std::nullopt);
    // Without its table both the next write and the next reload fail, which gives the two error
    // paths one cause.
    reg.deps->database.run([](AppDatabase& d) { d.connection().execute("DROP TABLE product_availability"); })
        .waitForFinished();

    const std::optional<QString> failure = report(standen, "prod-friet", ProductAvailabilityStatus::low, 2);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->isEmpty());
    // The reload finds no table to read. It must leave the earlier entries in place, because an
    // emptied map would show the sold-out product as in stock.
    QCoro::waitFor(standen.laadOpnieuw());
    EXPECT_EQ(standen.statusVan(QStringLiteral("prod-cola")), ProductAvailabilityStatus::soldOut);
}

// ---- reconciliation with the portal and the main register ----

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using S = ProductAvailabilityStatus;

// The tenant the portal client is built with. The harness's local rows are stored under
// reg.deps->tenantId instead, so the two must not be swapped.
const QString& cloudTenant() {
    static const QString value = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
    return value;
}
// Taken from the service's own constant, so the fake's route and the path the service asks for
// cannot drift apart.
const QString& pullPath() {
    static const QString value = QString::fromLatin1(ProductAvailabilityCloudService::kPullPath);
    return value;
}
const QString& pushPath() {
    static const QString value = QString::fromLatin1(ProductAvailabilityCloudService::kPushPath);
    return value;
}

// A timer the test fires by hand.
class StapTimer final : public VoorraadTimer {
public:
    // Starting again replaces the earlier plan and callback, and counts once more in starts, even
    // when the timer was still active.
    void start(std::chrono::milliseconds gegeven, bool herhalen, std::function<void()> onTimeout) override {
        interval = gegeven;
        repeating = herhalen;
        active = true;
        ++starts;
        _onTimeout = std::move(onTimeout);
    }
    void stop() override { active = false; }
    // Does nothing on a stopped timer, as a real one would. A one-shot timer turns inactive before
    // its callback runs, so a callback that starts it again leaves it active.
    void fire() {
        if (!active)
            return;
        active = repeating;
        // Runs a copy, because the callback may call start(), which would replace _onTimeout while
        // it is still executing.
        const std::function<void()> run = _onTimeout;
        run();
    }
    std::chrono::milliseconds interval{0};
    bool repeating = false;
    bool active = false;
    // Lets a test show that nothing was ever planned, which active alone cannot tell.
    int starts = 0;

private:
    std::function<void()> _onTimeout;
};

// Keeps the milliseconds, which the test of the whole-second comparison needs.
QString iso(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QByteArray pullAnswer(const Json& items) {
    return QByteArray::fromStdString(Json{{"items", items}}.dump());
}

// Without a count the key is still present, with a JSON null as its value.
Json portalItem(const char* productId, const char* status, const QDateTime& at, Json count = nullptr,
                const char* by = "Tom") {
    return Json{{"productId", productId},
                {"status", status},
                {"remainingCount", count},
                {"updatedByName", by},
                {"updatedAt", iso(at).toStdString()}};
}

// The product ids of a push body, in order, with their status.
std::vector<std::string> pushed(const venquil::testing::RecordedRequest& request) {
    std::vector<std::string> out;
    const Json body = Json::parse(request.body.toStdString());
    // A body without items marks the test as failed but still answers an empty list, so the
    // caller's comparison runs too. An item reads as "p-cola:sold_out".
    if (!body.contains("items"))
        ADD_FAILURE() << "push without items: " << request.body.toStdString();
    for (const Json& item : body.value("items", Json::array()))
        out.push_back(item["productId"].get<std::string>() + ":" + item["status"].get<std::string>());
    return out;
}

// The stock state over the example shop's register, with its own timers, clock, user and portal.
struct StockHarness {
    // The clock stands five seconds after the real time at construction, so a row written with
    // zet() right away is normally older than clock.nowUtc().
    explicit StockHarness(QDateTime now = QDateTime::currentDateTimeUtc().addSecs(5)) : clock(now) {
        VoorraadStandenOpties opties;
        opties.clock = &clock;
        opties.gebruiker = [] {
            VenquilUserContext user;
            user.userId = QStringLiteral("user-anna");
            user.displayName = QStringLiteral("Anna");
            return user;
        };
        // VoorraadStanden owns the timers; the harness keeps only raw pointers to fire them. The
        // order of creation matters, since afstemTimer() and pushTimer() find them by index.
        opties.maakTimer = [this] {
            auto timer = std::make_unique<StapTimer>();
            timers.push_back(timer.get());
            return std::unique_ptr<VoorraadTimer>(std::move(timer));
        };
        opties.cloud = [this] {
            return std::make_unique<ProductAvailabilityCloudService>(
                std::make_unique<CustomerApiClient>(portal.baseUrl(), QStringLiteral("device-1"),
                                                    cloudTenant()),
                reg.deps->locationId);
        };
        // Read at the moment of the call, so a test can set hubClient after construction. While it
        // is null the reconciliation goes to the portal.
        opties.hoofdkassa = [this]() -> std::shared_ptr<VenquilHubHttpClient> { return hubClient; };
        // The status and body are read for each request, so assigning pullStatus or pullBody
        // changes the next answer without registering the route again.
        portal.respondWith("GET", pullPath(), [this](const venquil::testing::RecordedRequest&) {
            return CannedResponse{pullStatus, pullBody};
        });
        portal.respondWith("POST", pushPath(), [this](const venquil::testing::RecordedRequest&) {
            return CannedResponse{pushStatus, QByteArray("{}")};
        });
        // Made before standen, which is handed a reference to it.
        tochVerkopen = std::make_unique<VoorraadTochVerkopen>(*reg.deps);
        standen = std::make_unique<VoorraadStanden>(*reg.deps, *tochVerkopen, std::move(opties));
    }
    ~StockHarness() {
        // Goes first, while the register, clock and portal it works with still exist. The pointers
        // in timers must not be used after this.
        standen.reset();
        // Pushes started without waiting end before the portal goes.
        reg.waitUntil([] { return false; }, 100);
    }

    StapTimer& afstemTimer() { return *timers.at(0); }
    StapTimer& pushTimer() { return *timers.at(1); }

    // Stores a row directly, without meld(), as a change from elsewhere would. The returned entry
    // carries the stored time and version, from which tests derive the portal's times.
    ProductAvailabilityEntry zet(const char* productId, S status,
                                 std::optional<qint64> count = std::nullopt) {
        return reg.deps->database
            .run([&](AppDatabase&) {
                AvailabilityChange change;
                change.remainingCount = count;
                return reg.deps->productAvailability->setStatus(
                    reg.deps->tenantId, reg.deps->locationId, QString::fromLatin1(productId), status, change);
            })
            .result();
    }
    // Reads the stored row and not the map, so a test can tell the two apart. nullopt means there
    // is no row.
    std::optional<ProductAvailabilityEntry> lokaal(const char* productId) {
        return reg.deps->database
            .run([&](AppDatabase&) {
                return reg.deps->productAvailability->findByProduct(reg.deps->tenantId, reg.deps->locationId,
                                                                    QString::fromLatin1(productId));
            })
            .result();
    }
    size_t pushes() const { return portal.requestsTo(pushPath()).size(); }
    // One reconciliation that pulls; a call while the previous one still finishes is skipped, so it
    // tries again until the earlier one is done.
    bool stemAf() {
        // The call returning does not prove that a pull took place, so the portal's request count
        // decides. The answer's status plays no part: a refused pull counts as well.
        const int before = int(portal.requestsTo(pullPath()).size());
        // Fifty attempts with 20 ms between them allow at least a second for the earlier round to
        // end.
        for (int attempt = 0; attempt < 50; ++attempt) {
            auto running = standen->stemAfMetCloud();
            QCoro::waitFor(std::move(running));
            if (int(portal.requestsTo(pullPath()).size()) > before)
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    // Members are destroyed in reverse order, so the register outlives the portal, the clock and
    // everything built on them.
    SalesRegister reg;
    FixedClock clock;
    FakeCustomerApi portal;
    int pullStatus = 200;
    QByteArray pullBody = pullAnswer(Json::array());
    int pushStatus = 200;
    std::shared_ptr<VenquilHubHttpClient> hubClient;
    std::vector<StapTimer*> timers;
    std::unique_ptr<VoorraadTochVerkopen> tochVerkopen;
    std::unique_ptr<VoorraadStanden> standen;
};

TEST(VoorraadStandenCloudTest, TheNewerSideWinsInWholeSecondsAndLocalDeviationsArePushed) {
    StockHarness h;
    const ProductAvailabilityEntry cola = h.zet("p-cola", S::low, 4);
    const ProductAvailabilityEntry bier = h.zet("p-bier", S::soldOut);
    const ProductAvailabilityEntry wijn = h.zet("p-wijn", S::low, 2);
    // Cuts the stored time to its whole second. A row of 12:00:00.400 gives 12:00:00.000: adding 1
    // s gives a newer second, so the portal wins, while adding 999 ms gives 12:00:00.999, later
    // than the row but in the same second, so the local row stays.
    const QDateTime colaSecond = QDateTime::fromSecsSinceEpoch(cola.updatedAt.toSecsSinceEpoch(), Qt::UTC);
    const QDateTime bierSecond = QDateTime::fromSecsSinceEpoch(bier.updatedAt.toSecsSinceEpoch(), Qt::UTC);
    h.pullBody = (pullAnswer(Json::array({
        // One second newer: the portal's state replaces the local one.
        portalItem("p-cola", "sold_out", colaSecond.addSecs(1), 0),
        // The same second (later within it): nothing stored, the local version known.
        portalItem("p-bier", "low", bierSecond.addMSecs(999), 7),
        // Not here yet: created with the portal's count, name and time.
        portalItem("p-thee", "low", colaSecond.addSecs(-60), 3, "Sanne"),
        // In stock and unknown here: nothing to store.
        portalItem("p-sap", "in_stock", colaSecond),
    })));
    h.pushStatus = 200;

    // Following also starts the first reconciliation, so no timer has to be fired for the pull and
    // the push that follows it.
    h.standen->volg();
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.standen->afgestemd() && h.pushes() == 1; }));
    EXPECT_EQ(h.afstemTimer().interval, std::chrono::milliseconds(60'000));
    EXPECT_TRUE(h.afstemTimer().repeating);

    const auto storedCola = h.lokaal("p-cola");
    ASSERT_TRUE(storedCola);
    EXPECT_EQ(storedCola->status, S::soldOut);
    EXPECT_EQ(storedCola->remainingCount, std::optional<qint64>(0));
    EXPECT_EQ(storedCola->updatedByName, std::optional<QString>("Tom"));
    EXPECT_EQ(storedCola->updatedAt, colaSecond.addSecs(1));
    EXPECT_EQ(h.lokaal("p-bier")->status, S::soldOut);
    // Nothing was stored for this product, yet its local version counts as known to the portal.
    // That keeps it out of the push below.
    EXPECT_EQ(h.standen->cloudVersies().value("p-bier"), bier.version);
    EXPECT_EQ(h.lokaal("p-thee")->remainingCount, std::optional<qint64>(3));
    EXPECT_FALSE(h.lokaal("p-sap"));
    // Only the deviation the portal did not list went out; its version is now the portal's.
    EXPECT_EQ(pushed(h.portal.requestsTo(pushPath()).at(0)), std::vector<std::string>{"p-wijn:low"});
    EXPECT_EQ(h.standen->cloudVersies().value("p-wijn"), wijn.version);
    // Cola, bier, wijn and thee. The map follows the stored rows a little later, hence the wait.
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.standen->standen().size() == 4; }));
    EXPECT_FALSE(h.standen->standen().contains("p-sap"));

    // A portal in stock newer than the local row removes it.
    h.pullBody = (pullAnswer(Json::array({portalItem("p-wijn", "in_stock", wijn.updatedAt.addSecs(3))})));
    ASSERT_TRUE(h.stemAf());
    EXPECT_FALSE(h.lokaal("p-wijn"));
    EXPECT_FALSE(h.standen->standen().contains("p-wijn"));
    // The known version goes together with the row, so no stale number stays behind for a product
    // that is back in stock.
    EXPECT_FALSE(h.standen->cloudVersies().contains("p-wijn"));
}

TEST(VoorraadStandenCloudTest, NothingIsPushedBeforeTheFirstPullAndABurstGoesAsOnePush) {
    StockHarness h;
    // The pull is refused, so the register cannot know what the portal already has and must hold
    // back its own changes.
    h.pullStatus = 503;
    h.pullBody = (pullAnswer(Json::array()));
    h.pushStatus = 200;

    h.standen->volg();
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.portal.requestsTo(pullPath()).size() == 1; }));
    h.zet("p-cola", S::soldOut);
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.standen->standen().contains("p-cola"); }));
    // The condition never holds, so this just runs the event loop for 100 ms, in which a push
    // planned too early would show up.
    h.reg.waitUntil([] { return false; }, 100);
    EXPECT_FALSE(h.standen->afgestemd());
    EXPECT_EQ(h.pushTimer().starts, 0);
    EXPECT_EQ(h.pushes(), 0u);

    // The first successful pull sends what the portal lacks.
    h.pullStatus = 200;
    ASSERT_TRUE(h.stemAf());
    ASSERT_TRUE(h.standen->afgestemd());
    ASSERT_EQ(h.pushes(), 1u);
    EXPECT_EQ(pushed(h.portal.requestsTo(pushPath()).at(0)), std::vector<std::string>{"p-cola:sold_out"});

    // A burst of changes plans one push 2 s after the last change.
    h.zet("p-bier", S::soldOut);
    h.zet("p-wijn", S::low, 3);
    h.zet("p-bier", S::low, 1);
    // Waits for the last write to reach the map before looking at the timer; firing earlier could
    // send bier as sold out.
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.standen->statusVan("p-bier") == S::low; }));
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.pushTimer().active; }));
    EXPECT_EQ(h.pushTimer().interval, std::chrono::milliseconds(2000));
    EXPECT_FALSE(h.pushTimer().repeating);
    EXPECT_EQ(h.pushes(), 1u);
    h.pushTimer().fire();
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.pushes() == 2; }));
    std::vector<std::string> second = pushed(h.portal.requestsTo(pushPath()).at(1));
    // The order of products within a push is not fixed, so the test sorts before comparing.
    std::sort(second.begin(), second.end());
    EXPECT_EQ(second, (std::vector<std::string>{"p-bier:low", "p-wijn:low"}));
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.standen->cloudVersies().contains("p-bier"); }));
}

TEST(VoorraadStandenCloudTest, AnInStockReportWhosePushFailedIsNotUndoneByAnOlderPull) {
    StockHarness h;
    const ProductAvailabilityEntry cola = h.zet("p-cola", S::soldOut);
    const QDateTime soldOutAt = cola.updatedAt;
    // Same time on both sides, so the first round neither stores nor pushes anything.
    h.pullBody = (pullAnswer(Json::array({portalItem("p-cola", "sold_out", soldOutAt)})));
    h.pushStatus = 500;
    h.standen->volg();
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.standen->afgestemd(); }));

    // Back in stock here; the portal refuses the push.
    EXPECT_EQ(QCoro::waitFor(h.standen->meld("p-cola", S::inStock)), std::nullopt);
    // The report pushes by itself: the test fires no timer for it.
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.pushes() == 1; }));
    EXPECT_EQ(pushed(h.portal.requestsTo(pushPath()).at(0)), std::vector<std::string>{"p-cola:in_stock"});
    // Gives the refused push time to end before the next round begins.
    h.reg.waitUntil([] { return false; }, 100);

    // The portal still says sold out, from before the report: the product stays in stock and the report
    // goes again.
    ASSERT_TRUE(h.stemAf());
    EXPECT_FALSE(h.lokaal("p-cola"));
    EXPECT_EQ(h.standen->statusVan("p-cola"), S::inStock);
    ASSERT_EQ(h.pushes(), 2u);
    EXPECT_EQ(pushed(h.portal.requestsTo(pushPath()).at(1)), std::vector<std::string>{"p-cola:in_stock"});

    // Accepted now; a later sold-out on the portal (after the report) wins again.
    h.pushStatus = 200;
    ASSERT_TRUE(h.stemAf());
    EXPECT_FALSE(h.lokaal("p-cola"));
    const size_t afterAccepted = h.pushes();
    // With an empty list from the portal, a report still remembered would be sent again here.
    h.pullBody = (pullAnswer(Json::array()));
    ASSERT_TRUE(h.stemAf());
    EXPECT_EQ(h.pushes(), afterAccepted); // the mark is gone: nothing left to send
    // Five seconds past the fixed clock, so later than the report, and the portal wins again.
    h.pullBody = (pullAnswer(Json::array({portalItem("p-cola", "sold_out", h.clock.nowUtc().addSecs(5))})));
    ASSERT_TRUE(h.stemAf());
    EXPECT_EQ(h.lokaal("p-cola")->status, S::soldOut);
}

TEST(VoorraadStandenCloudTest, ReportsAndTheResetRunAsAuditedCommandsAndReachThePortal) {
    StockHarness h;
    h.pullBody = (pullAnswer(Json::array()));
    h.pushStatus = 200;
    EXPECT_TRUE(h.tochVerkopen->waarde()); // nothing stored
    h.standen->volg();
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.standen->afgestemd(); }));
    EXPECT_TRUE(h.tochVerkopen->waarde());

    // A count is optional for low, as the wijn report below shows, but a given one must be above
    // zero. The refused report sends nothing, so three pushes are expected and not four.
    EXPECT_EQ(QCoro::waitFor(h.standen->meld("p-cola", S::low, 0)),
              std::optional<QString>("Vul in hoeveel er nog zijn (meer dan nul)."));
    EXPECT_EQ(QCoro::waitFor(h.standen->meld("p-cola", S::low, 4)), std::nullopt);
    EXPECT_EQ(h.standen->aantalVan("p-cola"), std::optional<qint64>(4));
    EXPECT_EQ(h.lokaal("p-cola")->updatedByName, std::optional<QString>("Anna"));
    EXPECT_EQ(QCoro::waitFor(h.standen->meld("p-bier", S::soldOut)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(h.standen->meld("p-wijn", S::low)), std::nullopt);
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.pushes() == 3; }));
    // One push per product; pushes of different products may reach the portal in any order.
    std::vector<std::string> reports;
    for (size_t i = 0; i < 3; ++i) {
        const std::vector<std::string> one = pushed(h.portal.requestsTo(pushPath()).at(i));
        reports.insert(reports.end(), one.begin(), one.end());
    }
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"p-bier:sold_out", "p-cola:low", "p-wijn:low"}));
    // The audit event names the user by id, whereas the row above holds the display name. The
    // refused report left no event of this kind.
    const auto events = h.reg.db.run([](AppDatabase& d) { return venquil::testing::auditEventsOf(d); });
    const auto reported = std::count_if(events.begin(), events.end(), [](const auto& e) {
        return e.type == "product_availability.reported" && e.actorId == std::optional<QString>("user-anna");
    });
    EXPECT_EQ(reported, 3);

    // Answers how many products were put back. Unlike the separate reports, the reset reaches the
    // portal as one push with all three products.
    EXPECT_EQ(QCoro::waitFor(h.standen->allesOpVoorraad()), std::optional<int>(3));
    EXPECT_TRUE(h.standen->standen().isEmpty());
    ASSERT_TRUE(h.reg.waitUntil([&] { return h.pushes() == 4; }));
    std::vector<std::string> reset = pushed(h.portal.requestsTo(pushPath()).at(3));
    std::sort(reset.begin(), reset.end());
    EXPECT_EQ(reset, (std::vector<std::string>{"p-bier:in_stock", "p-cola:in_stock", "p-wijn:in_stock"}));

    // After dispose nothing changes any more, and no timer runs.
    h.standen->dispose();
    EXPECT_FALSE(h.afstemTimer().active);
    // The row is still stored; only the map no longer follows it.
    h.zet("p-cola", S::soldOut);
    h.reg.waitUntil([] { return false; }, 150);
    EXPECT_TRUE(h.standen->standen().isEmpty());
}

TEST(VoorraadStandenCloudTest, AnExtraRegisterCopiesTheMainRegisterAndNeverAsksThePortal) {
    StockHarness h;
    FakeCustomerApi mainRegister;
    // The main register's list uses the same item form as the portal's, with the sell-anyway flag
    // beside it.
    mainRegister.respondJson(
        "GET", QStringLiteral("/hub/v1/stock/availability"), 200,
        QByteArray::fromStdString(Json{
            {"items", Json::array({portalItem("p-cola", "low", h.clock.nowUtc().addSecs(-30), 2, "Kees"),
                                   portalItem("p-bier", "sold_out", h.clock.nowUtc().addSecs(-20))})},
            {"uitverkochtTochVerkopen",
             false}}.dump()));
    // Setting the client after the harness is built is enough, since it is fetched at each use.
    // From here on the main register takes the portal's place.
    h.hubClient = std::make_shared<VenquilHubHttpClient>(mainRegister.baseUrl(), QStringLiteral("device-1"),
                                                         h.reg.deps->locationId, h.reg.deps->tenantId);
    h.reg.deps->voorraadNaarHoofdkassa->setIsSatelliet([] { return true; });
    // The main register's list is taken as a whole, so a local row missing from it is removed.
    // With the portal such a row would be pushed instead.
    h.zet("p-wijn", S::soldOut); // not on the main register's list: goes

    h.standen->volg();
    ASSERT_TRUE(h.reg.waitUntil([&] {
        return h.standen->standen().size() == 2 &&
               h.standen->aantalVan("p-cola") == std::optional<qint64>(2) &&
               h.standen->statusVan("p-bier") == S::soldOut && !h.tochVerkopen->waarde();
    }));
    EXPECT_FALSE(h.lokaal("p-wijn"));
    EXPECT_EQ(h.lokaal("p-cola")->updatedByName, std::optional<QString>("Kees"));
    EXPECT_EQ(mainRegister.requestsTo(QStringLiteral("/hub/v1/stock/availability")).size(), 1u);
    // A report here is stored and relayed, never sent to the portal.
    EXPECT_EQ(QCoro::waitFor(h.standen->meld("p-cola", S::soldOut)), std::nullopt);
    // The repeating timer asks the main register again, giving the second request. It stays active
    // after firing.
    h.afstemTimer().fire();
    ASSERT_TRUE(h.reg.waitUntil(
        [&] { return mainRegister.requestsTo(QStringLiteral("/hub/v1/stock/availability")).size() == 2; }));
    h.reg.waitUntil([] { return false; }, 100);
    // Checked after another 100 ms of event loop, so that a late request to the portal would still
    // be caught.
    EXPECT_TRUE(h.portal.requests().empty());
}

} // namespace voorraad_standen_test
