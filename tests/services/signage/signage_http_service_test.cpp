#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "services/signage/signage_cut_notes.h"
#include "services/signage/signage_design_store.h"
#include "services/signage/signage_http_service.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/signage_test_hub.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace signage_http_service_test {

using namespace venquil;
using namespace venquil::testing;

TEST(SignageHttpRules, ScreenNumbersAndContentTypes) {
    const std::pair<const char*, qint64> numbers[] = {
        {"s007", 7}, {"abc", 1}, {"2x", 2}, {"", 1}, {"99999999999999999999", 1}, {"s12", 12}};
    for (const auto& [text, number] : numbers)
        EXPECT_EQ(SignageHttpService::screenNumberFrom(QString::fromLatin1(text)), number) << text;
    const std::pair<const char*, const char*> types[] = {{"a.JS", "application/javascript; charset=utf-8"},
                                                         {"x/y.jpeg", "image/jpeg"},
                                                         {"f.woff2", "font/woff2"},
                                                         {"noextension", "application/octet-stream"},
                                                         {"a.exe", "application/octet-stream"}};
    for (const auto& [name, type] : types)
        EXPECT_EQ(SignageHttpService::mimeFor(QString::fromLatin1(name)), QByteArray(type)) << name;
}

TEST(SignageHttpRules, MediaRanges) {
    using Kind = SignageHttpService::MediaRange::Kind;
    struct Case {
        const char* header;
        Kind kind;
        qint64 first = 0;
        qint64 last = 0;
    };
    const Case cases[] = {{"", Kind::whole},
                          {"bytes=0-3", Kind::part, 0, 3},
                          {"bytes=4-", Kind::part, 4, 9},
                          {"bytes=-3", Kind::part, 7, 9},
                          {"bytes=-50", Kind::part, 0, 9},
                          {"BYTES= 2-400 ", Kind::part, 2, 9},
                          {"bytes=10-", Kind::unsatisfiable},
                          {"bytes=12-20", Kind::unsatisfiable},
                          {"bytes=-0", Kind::unsatisfiable},
                          {"bytes=0-1,4-5", Kind::whole},
                          {"bytes=5-2", Kind::whole},
                          {"bytes=x-", Kind::whole},
                          {"bytes=-", Kind::whole},
                          {"bytes=+1-2", Kind::whole},
                          {"items=0-3", Kind::whole},
                          {"bytes=99999999999999999999-", Kind::whole}};
    for (const Case& c : cases) {
        const auto range = SignageHttpService::mediaRangeOf(QString::fromLatin1(c.header), 10);
        EXPECT_EQ(range.kind, c.kind) << c.header;
        if (c.kind == Kind::part) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.last, c.last) << c.header;
        }
    }
    EXPECT_EQ(SignageHttpService::mediaRangeOf(QStringLiteral("bytes=0-"), 0).kind, Kind::unsatisfiable);
}

class SignageHttpServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        signage.hub->registerDatabase()
            .run([](AppDatabase& d) {
                seedProduct(d, sampleProduct(QStringLiteral("p1"), QStringLiteral("Cola")));
                seedPrice(d, samplePrice(QStringLiteral("price-p1"), QStringLiteral("p1"),
                                         QStringLiteral("default"), 275, true));
            })
            .waitForFinished();
        signage.store->save(SignageDesign::fromJson(Json::parse(
            R"({"screens":[{"number":1,"name":"Bar","orientation":"portrait","slides":[{"id":"s1","type":"product_list",
                "source":{"kind":"custom","productIds":["p1"]}}]},{"number":2,"name":"Terras"}]})")));
    }

    SignageTestHub signage;
};

TEST_F(SignageHttpServiceTest, RedirectPlayerPageAndPlayerFiles) {
    for (const char* path : {"/signage", "/signage/"}) {
        const HubTestReply redirect = signage.hub->get(QString::fromLatin1(path));
        EXPECT_EQ(redirect.status, 302) << path;
        EXPECT_EQ(redirect.headers.value("location"), "/signage/s1");
        EXPECT_TRUE(redirect.body.isEmpty());
    }
    const HubTestReply page = signage.hub->get(QStringLiteral("/signage/s007"));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(page.headers.value("cache-control"), "no-cache");
    EXPECT_TRUE(page.body.contains("data-screen=\"7\""));
    EXPECT_FALSE(page.body.contains("__SIGNAGE_SCREEN__"));
    EXPECT_TRUE(page.body.contains("<html lang=\"nl\" translate=\"no\">")); // a kiosk offers no translation
    EXPECT_EQ(signage.hub->request("HEAD", QStringLiteral("/signage/s1")).status, 200);

    const HubTestReply script = signage.hub->get(QStringLiteral("/signage/app/player.js"));
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.contentType, "application/javascript; charset=utf-8");
    EXPECT_EQ(script.headers.value("cache-control"), "no-cache");
    for (const char* bad :
         {"/signage/app/%2e%2e/x", "/signage/app/..%2F..%2Fetc", "/signage/app/a%5Cb.js",
          "/signage/app/C:%2Fwindows", "/signage/app/%2Fetc%2Fpasswd", "/signage/app/nope.css",
          "/signage/v1/allergens/%2e%2e%2fx.svg", "/signage/v1/allergens/onbekend.svg",
          "/signage/v1/media/%2e%2e", "/signage/v1/media/onbekend"}) {
        const HubTestReply refused = signage.hub->get(QString::fromLatin1(bad));
        EXPECT_EQ(refused.status, 404) << bad;
        EXPECT_EQ(refused.body, "Niet gevonden") << bad;
    }
    // Only reading: a request with a body is refused.
    EXPECT_EQ(signage.hub->request("GET", QStringLiteral("/signage/s1"), "{}").status, 413);
}

TEST_F(SignageHttpServiceTest, BundlesWithVersionCheckMediaAndIcons) {
    const HubTestReply first = signage.hub->get(QStringLiteral("/signage/v1/bundle?s=3"));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(first.headers.value("cache-control"), "no-store");
    const Json bundle = first.json();
    EXPECT_EQ(bundle.at("screen").dump(), R"({"number":3,"name":"Scherm 3","orientation":"portrait"})");
    EXPECT_EQ(bundle.at("slides")[0].at("items")[0].at("priceCents"), 275);
    EXPECT_EQ(signage.hub->get(QStringLiteral("/signage/v1/bundle?s=abc")).json().at("screen").at("name"),
              "Bar");
    EXPECT_EQ(signage.hub->get(QStringLiteral("/signage/v1/bundle?s=2x")).json().at("screen").at("name"),
              "Terras");
    EXPECT_EQ(signage.hub->get(QStringLiteral("/signage/v1/bundle")).json().at("screen").at("number"), 1);

    const QString version = QString::fromStdString(bundle.at("bundleVersion").get<std::string>());
    // Nothing is kept: every request reads again, the same content under the same version.
    std::set<std::string> builtAt = {bundle.at("generatedAt").get<std::string>()};
    for (int i = 0; i < 2; ++i) {
        QTest::qWait(5);
        const Json again = signage.hub->get(QStringLiteral("/signage/v1/bundle?s=3")).json();
        EXPECT_EQ(again.at("bundleVersion"), bundle.at("bundleVersion"));
        builtAt.insert(again.at("generatedAt").get<std::string>());
    }
    EXPECT_EQ(builtAt.size(), 3u);
    const HubTestReply same = signage.hub->get(QStringLiteral("/signage/v1/bundle?s=3&v=") + version);
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.isEmpty());
    EXPECT_EQ(same.headers.value("cache-control"), "no-store");
    signage.hub->registerDatabase()
        .run([](AppDatabase& d) {
            ProductPriceEntry price = *ProductPriceRepository(d).findById(QStringLiteral("price-p1"));
            price.priceCents = 295;
            ProductPriceRepository(d).update(price);
        })
        .waitForFinished();
    const HubTestReply changed = signage.hub->get(QStringLiteral("/signage/v1/bundle?s=3&v=") + version);
    ASSERT_EQ(changed.status, 200);
    EXPECT_NE(changed.json().at("bundleVersion").get<std::string>(), version.toStdString());

    // A design saved anew is served at once.
    signage.store->save(SignageDesign::fromJson(Json::parse(R"({"screens":[{"number":1,"name":"Toog"}]})")));
    EXPECT_EQ(signage.hub->get(QStringLiteral("/signage/v1/bundle?s=1")).json().at("screen").at("name"),
              "Toog");

    QDir().mkpath(signage.store->mediaDirectory());
    QFile file(QDir(signage.store->mediaDirectory()).filePath(QStringLiteral("abc.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PNGDATA");
    file.close();
    const HubTestReply media = signage.hub->get(QStringLiteral("/signage/v1/media/abc"));
    EXPECT_EQ(media.status, 200);
    EXPECT_EQ(media.contentType, "image/png");
    EXPECT_EQ(media.headers.value("content-length"), "7");
    EXPECT_EQ(media.headers.value("cache-control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(media.body, "PNGDATA");
    EXPECT_EQ(media.headers.value("accept-ranges"), "bytes");
    // One range of a file is served on its own; a range past its end is refused with the file's size.
    const HubTestReply part = signage.hub->request("GET", QStringLiteral("/signage/v1/media/abc"), {},
                                                   nullptr, {{"range", "bytes=2-4"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "GDA");
    EXPECT_EQ(part.headers.value("content-range"), "bytes 2-4/7");
    EXPECT_EQ(part.headers.value("content-length"), "3");
    EXPECT_EQ(part.contentType, "image/png");
    const HubTestReply tail = signage.hub->request("GET", QStringLiteral("/signage/v1/media/abc"), {},
                                                   nullptr, {{"range", "bytes=-2"}});
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, "TA");
    const HubTestReply past = signage.hub->request("GET", QStringLiteral("/signage/v1/media/abc"), {},
                                                   nullptr, {{"range", "bytes=7-"}});
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.headers.value("content-range"), "bytes */7");

    const HubTestReply icon = signage.hub->get(QStringLiteral("/signage/v1/allergens/gluten.svg"));
    EXPECT_EQ(icon.status, 200);
    EXPECT_EQ(icon.contentType, "image/svg+xml");
    EXPECT_EQ(icon.headers.value("cache-control"), "public, max-age=86400");
}

// A player that could not fit a slide's rows in its time says so. The players are not paired, so a note is a
// hint: only for a product slide of a bundle the hub served to that screen of the design, only from an
// address that polls that screen, and only when it agrees with what the hub knows of the slide (its
// products, its time, the pages that time allows). Notes are kept per address: a false note never hides a
// true one, and one address may write a bounded number a minute.
class SignageCutNotesTest : public SignageHttpServiceTest {
protected:
    void SetUp() override {
        SignageHttpServiceTest::SetUp();
        signage.hub->registerDatabase()
            .run([](AppDatabase& d) {
                for (int i = 2; i <= 12; ++i) {
                    const QString id = QStringLiteral("p%1").arg(i);
                    seedProduct(d, sampleProduct(id, QStringLiteral("Fris %1").arg(i)));
                    seedPrice(d, samplePrice(QStringLiteral("price-") + id, id, QStringLiteral("default"),
                                             250, true));
                }
            })
            .waitForFinished();
        signage.store->save(
            SignageDesign::fromJson(Json::parse(R"({"screens":[{"number":1,"name":"Bar","slides":[
            {"id":"dranken","type":"product_list","durationMs":6000,"title":"Dranken","source":{"kind":"custom",
             "productIds":["p1","p2","p3","p4","p5","p6","p7","p8","p9","p10","p11","p12"]}},
            {"id":"actie","type":"promo","title":"Actie"}]}]})")));
    }

    // A request from a loopback address of its own, as a TV or a stranger on the LAN sends it.
    int from(const char* address, const QString& target) {
        return signage.hub
            ->request("GET", target, {}, nullptr, {}, QHostAddress(QString::fromLatin1(address)))
            .status;
    }
    int poll(const char* address, qint64 screen = 1) {
        return from(address, QStringLiteral("/signage/v1/bundle?s=%1").arg(screen));
    }
    int note(const char* address, const QString& query) {
        return from(address, QStringLiteral("/signage/v1/note?") + query);
    }
    static QStringList noteLines() {
        QStringList logged;
        for (const PilotDiagEntry& entry : PilotDiag::recent())
            if (entry.message.startsWith(QStringLiteral("[signage] dia ")))
                logged.append(entry.message);
        return logged;
    }

    const QString truth = QStringLiteral("s=1&slide=dranken&pages=2&fits=1&rows=8&of=12&ms=6000");
};

TEST_F(SignageCutNotesTest, NotesAreHintsOfTheTvsThatPollTheirScreen) {
    for (const char* address : {"127.0.0.20", "127.0.0.21", "127.0.0.66", "127.0.0.77"})
        ASSERT_EQ(poll(address), 200) << address;
    ASSERT_EQ(poll("127.0.0.30", 2), 200); // a screen the design lacks: the first screen's slides
    PilotDiag::clearForTests();
    struct Case {
        const char* what;
        const char* address;
        const char* query;
        int status;
    };
    // Strangers' notes first: none is kept.
    const Case falseNotes[] = {
        {"too many pages and rows", "127.0.0.66", "s=1&slide=dranken&pages=99&fits=1&rows=60&of=120&ms=6000",
         204},
        {"another time", "127.0.0.66", "s=1&slide=dranken&pages=2&fits=4&rows=8&of=12&ms=20000", 204},
        {"all rows shown", "127.0.0.66", "s=1&slide=dranken&pages=2&fits=1&rows=12&of=12&ms=6000", 204},
        {"pages that fit in the time", "127.0.0.66", "s=1&slide=dranken&pages=1&fits=1&rows=8&of=12&ms=6000",
         204},
        {"an address that does not poll", "127.0.0.90",
         "s=1&slide=dranken&pages=2&fits=1&rows=8&of=12&ms=6000", 204},
        {"a slide no bundle holds", "127.0.0.66", "s=1&slide=spoof-list&pages=99&fits=1&rows=1&of=12&ms=6000",
         404},
        {"a promotion", "127.0.0.66", "s=1&slide=actie&pages=2&fits=1&rows=1&of=12&ms=6000", 404},
        {"a screen the design lacks", "127.0.0.30", "s=2&slide=dranken&pages=2&fits=1&rows=8&of=12&ms=6000",
         404},
        {"malformed", "127.0.0.66", "s=1&slide=dranken&pages=-1&fits=1", 400},
    };
    for (const Case& c : falseNotes)
        EXPECT_EQ(note(c.address, QString::fromLatin1(c.query)), c.status) << c.what;
    EXPECT_TRUE(signage.service->cuts().current().empty());
    // The stranger's note that agrees with the bundle but says 1 row: kept beside the TVs' own, not over
    // them.
    EXPECT_EQ(note("127.0.0.66", QStringLiteral("s=1&slide=dranken&pages=12&fits=1&rows=1&of=12&ms=6000")),
              204);
    EXPECT_EQ(note("127.0.0.20", truth), 204);
    EXPECT_EQ(note("127.0.0.20", truth), 204); // a repeat is no new count
    EXPECT_EQ(note("127.0.0.21", truth), 204);
    // One line a minute, the counts after it folded into the next.
    EXPECT_EQ(noteLines(), QStringList{QStringLiteral(
                               "[signage] dia dranken op scherm 1 toont 1 van 12 artikelen: 12 pagina's "
                               "passen niet in 6 s (er passen er 1; gemeld door 127.0.0.66)")});
    const std::vector<SignageCut> cuts = signage.service->cuts().current();
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(std::tie(cuts[0].screen, cuts[0].slideTitle, cuts[0].shown, cuts[0].of, cuts[0].players),
              std::make_tuple(qint64(1), QStringLiteral("Dranken"), qint64(1), qint64(12), 1));
    EXPECT_EQ(std::tie(cuts[1].shown, cuts[1].players), std::make_tuple(qint64(8), 2));

    // An address over its notes a minute is refused; the others are not.
    int refused = 0;
    for (int i = 0; i < SignageCutNotes::kNotesPerMinute + 5; ++i)
        refused += note("127.0.0.77", truth) == 429;
    EXPECT_GE(refused, 5);
    EXPECT_EQ(note("127.0.0.21", truth), 204);

    // A slide whose products or time change drops its notes.
    signage.store->save(SignageDesign::fromJson(Json::parse(R"({"screens":[{"number":1,"name":"Bar","slides":[
        {"id":"dranken","type":"product_list","durationMs":12000,"title":"Dranken","source":{"kind":"custom",
         "productIds":["p1","p2","p3"]}}]}]})")));
    ASSERT_EQ(poll("127.0.0.20"), 200);
    EXPECT_TRUE(signage.service->cuts().current().empty());
}

// A source that holds more products than a slide's maximum lets in: the products left out are counted for
// the register's signage settings, per screen and slide, whether the design's maxItems or the register's
// own bound of products a source stops them; a slide that holds all its products says nothing.
TEST_F(SignageCutNotesTest, ProductsBeyondASlidesMaximumAreCounted) {
    signage.hub->registerDatabase()
        .run([](AppDatabase& d) {
            for (int i = 0; i < 201; ++i) {
                const QString id = QStringLiteral("veel-%1").arg(i);
                seedProduct(d, sampleProduct(id, QStringLiteral("Artikel %1").arg(i + 1)));
                seedPrice(
                    d, samplePrice(id + QStringLiteral("-prijs"), id, QStringLiteral("default"), 300, true));
            }
        })
        .waitForFinished();
    Json all = Json::array();
    for (int i = 0; i < 201; ++i)
        all.push_back("veel-" + std::to_string(i));
    Json design = Json::parse(R"({"screens":[{"number":1,"name":"Bar","slides":[
        {"id":"alles","type":"product_list","title":"Alles","maxItems":500,"source":{"kind":"custom"}},
        {"id":"kort","type":"product_list","title":"Kort","maxItems":200,"source":{"kind":"custom"}},
        {"id":"twaalf","type":"product_list","maxItems":12,"source":{"kind":"custom"}},
        {"id":"dranken","type":"product_list","title":"Dranken","maxItems":12,"source":{"kind":"custom",
         "productIds":["p1","p2","p3"]}}]},{"number":2,"name":"Terras","slides":[
        {"id":"terras","type":"product_list","title":"Terras","maxItems":195,"source":{"kind":"custom"}}]}]})");
    for (int slide : {0, 1, 2})
        design["screens"][0]["slides"][slide]["source"]["productIds"] = all;
    design["screens"][1]["slides"][0]["source"]["productIds"] = all;
    signage.store->save(SignageDesign::fromJson(design));
    ASSERT_EQ(poll("127.0.0.20"), 200);
    ASSERT_EQ(poll("127.0.0.21", 2), 200);
    struct Over {
        qint64 screen;
        const char* slide;
        const char* title;
        qint64 left;
        qint64 maximum;
    };
    const Over expected[] = {{1, "alles", "Alles", 1, 200},
                             {1, "kort", "Kort", 1, 200},
                             {1, "twaalf", "", 189, 12},
                             {2, "terras", "Terras", 6, 195}};
    const std::vector<SignageOverMaximum> over = signage.service->cuts().overMaximum();
    ASSERT_EQ(over.size(), std::size(expected));
    for (std::size_t i = 0; i < over.size(); ++i)
        EXPECT_EQ(
            std::tie(over[i].screen, over[i].slideId, over[i].slideTitle, over[i].left, over[i].maximum),
            std::make_tuple(expected[i].screen, QString::fromLatin1(expected[i].slide),
                            QString::fromLatin1(expected[i].title), expected[i].left, expected[i].maximum))
            << expected[i].slide;
    // A design that lets every product in says nothing any more.
    design["screens"][1]["slides"][0]["maxItems"] = 200;
    design["screens"][1]["slides"][0]["source"]["productIds"] = Json::array({"veel-0", "veel-1"});
    signage.store->save(SignageDesign::fromJson(design));
    ASSERT_EQ(poll("127.0.0.21", 2), 200);
    for (const SignageOverMaximum& left : signage.service->cuts().overMaximum())
        EXPECT_NE(left.screen, 2) << left.slideId.toStdString();
}

// A stranger who asks for the bundles of 71 screens the design lacks and sends agreeing notes from 16 new
// addresses hides nothing: the TVs' true notes stay listed, with the TVs that report them.
TEST_F(SignageCutNotesTest, OtherScreensAndNewAddressesNeverPushOutTheTvsNotes) {
    const char* const tvs[] = {"127.0.0.20", "127.0.0.21", "127.0.0.22", "127.0.0.23"};
    for (const char* tv : tvs) {
        ASSERT_EQ(poll(tv), 200);
        ASSERT_EQ(note(tv, truth), 204);
    }
    for (int screen = 100; screen <= 170; ++screen)
        ASSERT_EQ(poll("127.0.0.66", screen), 200) << screen;
    for (int i = 0; i < 16; ++i) {
        const QByteArray address = "127.0.1." + QByteArray::number(i + 1);
        EXPECT_EQ(poll(address.constData()), 200);
        EXPECT_EQ(note(address.constData(),
                       QStringLiteral("s=1&slide=dranken&pages=12&fits=1&rows=1&of=12&ms=6000")),
                  204);
    }
    const std::vector<SignageCut> cuts = signage.service->cuts().current();
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(std::tie(cuts[1].screen, cuts[1].shown, cuts[1].of, cuts[1].players),
              std::make_tuple(qint64(1), qint64(8), qint64(12), 4));
    EXPECT_EQ(std::tie(cuts[0].shown, cuts[0].players), std::make_tuple(qint64(1), 16));
    for (const SignageCut& cut : cuts)
        EXPECT_EQ(cut.screen, 1);
}

// A note lives while its address polls the screen; a screen's places go to new addresses only when one
// stops polling; a design without the screen forgets it; the log gets one line a minute for new counts.
TEST(SignageCutNotesRules, NotesLiveWhileTheirTvPollsAndTheLogIsBounded) {
    using Clock = SignageCutNotes::Clock;
    SignageCutNotes notes;
    const std::set<qint64> design = {1};
    notes.bundleBuilt(1, design, {{QStringLiteral("lijst"), {}, 12, 6000, true}});
    notes.bundleBuilt(9, design, {{QStringLiteral("lijst"), {}, 12, 6000, true}}); // not the design's
    const Clock::time_point start = Clock::now();
    const auto tell = [&](const QString& address, qint64 rows, Clock::time_point at, qint64 screen = 1) {
        return notes.note(
            {screen, QStringLiteral("lijst"), address, (12 + rows - 1) / rows, 1, rows, 12, 6000}, at);
    };
    EXPECT_EQ(tell(QStringLiteral("10.0.0.5"), 8, start), SignageCutNotes::Outcome::notPolling);
    notes.polled(9, QStringLiteral("10.0.0.5"), start);
    EXPECT_EQ(tell(QStringLiteral("10.0.0.5"), 8, start, 9), SignageCutNotes::Outcome::unknownSlide);
    notes.polled(1, QStringLiteral("10.0.0.5"), start);
    EXPECT_EQ(tell(QStringLiteral("10.0.0.5"), 8, start), SignageCutNotes::Outcome::kept);
    // Polling on, the note lives until it is no longer repeated; a TV that stops polling takes it along.
    notes.polled(1, QStringLiteral("10.0.0.5"), start + std::chrono::minutes(1));
    EXPECT_EQ(notes.current(start + std::chrono::minutes(2)).size(), 1u);
    EXPECT_TRUE(notes.current(start + std::chrono::minutes(1) + SignageCutNotes::kPollGrace).empty());

    // A full screen takes no new address while its pollers poll; one that stopped makes room.
    const Clock::time_point later = start + std::chrono::minutes(10);
    for (std::size_t i = 0; i < SignageCutNotes::kPollersPerScreen; ++i)
        notes.polled(1, QStringLiteral("10.0.1.%1").arg(i), later);
    notes.polled(1, QStringLiteral("10.0.9.9"), later);
    EXPECT_EQ(tell(QStringLiteral("10.0.9.9"), 8, later), SignageCutNotes::Outcome::notPolling);
    EXPECT_EQ(tell(QStringLiteral("10.0.1.0"), 8, later), SignageCutNotes::Outcome::kept);
    const Clock::time_point after = later + SignageCutNotes::kPollGrace;
    for (std::size_t i = 1; i < SignageCutNotes::kPollersPerScreen; ++i)
        notes.polled(1, QStringLiteral("10.0.1.%1").arg(i), after);
    notes.polled(1, QStringLiteral("10.0.9.9"), after);
    EXPECT_EQ(tell(QStringLiteral("10.0.9.9"), 6, after), SignageCutNotes::Outcome::kept);
    const std::vector<SignageCut> now = notes.current(after);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(std::tie(now[0].shown, now[0].players), std::make_tuple(qint64(6), 1));

    // Changing counts from many addresses: one line a minute, the rest counted in the next line.
    PilotDiag::clearForTests();
    const Clock::time_point flood = after + std::chrono::minutes(5);
    for (std::size_t i = 1; i < 41; ++i) {
        notes.polled(1, QStringLiteral("10.0.1.%1").arg(i), flood);
        EXPECT_EQ(tell(QStringLiteral("10.0.1.%1").arg(i), 1 + static_cast<qint64>(i % 6), flood),
                  SignageCutNotes::Outcome::kept);
    }
    notes.polled(1, QStringLiteral("10.0.1.1"), flood + std::chrono::minutes(1));
    EXPECT_EQ(tell(QStringLiteral("10.0.1.1"), 3, flood + std::chrono::minutes(1)),
              SignageCutNotes::Outcome::kept);
    QStringList logged;
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        if (entry.message.startsWith(QStringLiteral("[signage] dia ")))
            logged.append(entry.message);
    ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged[1].endsWith(QStringLiteral("; nog 39 nieuwe tellingen sinds de vorige regel")))
        << logged[1].toStdString();

    // A design without the screen forgets its notes.
    notes.bundleBuilt(2, {2}, {});
    EXPECT_TRUE(notes.current(flood).empty());
}

// The screen's own TV polled for an hour, then was off for ten minutes while 64 strangers polled like TVs
// and told a false count: its place and its note are kept, the strangers' count does not replace it, one
// stranger found no place, and the TV's note is answered again when it is back. After a restart (a new
// store over the same file) the TV's note is listed at once and the TV keeps its place over the strangers.
TEST(SignageCutNotesRules, ATvThatPlayedLongKeepsItsPlaceAndItsNoteOverStrangersAlsoAfterARestart) {
    using Clock = SignageCutNotes::Clock;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("cut-notes.json"));
    const Clock::time_point start = Clock::now();
    const QString tv = QStringLiteral("10.0.0.5");
    const auto stranger = [](int i) { return QStringLiteral("10.0.7.%1").arg(i); };
    const auto tell = [](SignageCutNotes& notes, const QString& address, qint64 rows, Clock::time_point at) {
        return notes.note({1, QStringLiteral("alles"), address, (20 + rows - 1) / rows, 1, rows, 20, 6000},
                          at);
    };
    const auto only = [](const std::vector<SignageCut>& cuts) {
        return cuts.size() == 1 ? std::make_tuple(cuts[0].shown, cuts[0].players)
                                : std::make_tuple(qint64(-1), 0);
    };
    {
        SignageCutNotes notes;
        notes.keepIn(file, start);
        notes.bundleBuilt(1, {1}, {{QStringLiteral("alles"), QStringLiteral("Alles"), 20, 6000, true}});
        Clock::time_point at = start;
        for (; at < start + std::chrono::hours(1); at += std::chrono::seconds(30)) {
            notes.polled(1, tv, at);
            if (at - start < std::chrono::seconds(30) ||
                (at - start) % std::chrono::minutes(10) == Clock::duration(0)) {
                EXPECT_NE(tell(notes, tv, 12, at), SignageCutNotes::Outcome::notPolling);
            }
        }
        // Off; the strangers poll every 15 s for ten minutes and tell one product of twenty.
        const Clock::time_point off = at;
        for (; at < off + std::chrono::minutes(10); at += std::chrono::seconds(15))
            for (int i = 0; i < 64; ++i) {
                notes.polled(1, stranger(i), at);
                tell(notes, stranger(i), 1, at);
            }
        EXPECT_EQ(only(notes.current(at)), std::make_tuple(qint64(12), 1));
        EXPECT_EQ(tell(notes, stranger(63), 1, at), SignageCutNotes::Outcome::notPolling) << "no place left";
        // Back on: its note is taken again.
        notes.polled(1, tv, at);
        EXPECT_EQ(tell(notes, tv, 12, at), SignageCutNotes::Outcome::repeated);
        EXPECT_EQ(only(notes.current(at)), std::make_tuple(qint64(12), 1));
    }
    SignageCutNotes restarted;
    const Clock::time_point later = start + std::chrono::minutes(75);
    restarted.keepIn(file, later);
    EXPECT_EQ(only(restarted.current(later)), std::make_tuple(qint64(12), 1)) << "listed before any bundle";
    for (int i = 0; i < 64; ++i)
        restarted.polled(1, stranger(100 + i), later);
    restarted.polled(1, tv, later);
    EXPECT_EQ(tell(restarted, tv, 12, later), SignageCutNotes::Outcome::repeated);
    EXPECT_EQ(tell(restarted, stranger(163), 1, later), SignageCutNotes::Outcome::notPolling);
    EXPECT_EQ(only(restarted.current(later)), std::make_tuple(qint64(12), 1));
}

} // namespace signage_http_service_test
