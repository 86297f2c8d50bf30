#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "services/signage/signage_design_store.h"
#include "services/signage/signage_http_service.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/signage_test_hub.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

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

// A player that could not fit a slide's rows in its time says so; the hub logs it once per screen and slide,
// and only for a slide of a bundle it served to that screen.
TEST_F(SignageHttpServiceTest, APlayersNoteOfACutSlideIsLoggedOnce) {
    ASSERT_EQ(signage.hub->get(QStringLiteral("/signage/v1/bundle?s=1")).status, 200);
    PilotDiag::clearForTests();
    const QString note =
        QStringLiteral("/signage/v1/note?s=1&slide=s1&pages=8&fits=4&rows=40&of=120&ms=20000");
    EXPECT_EQ(signage.hub->get(note).status, 204);
    EXPECT_EQ(signage.hub->get(note).status, 204);
    for (const char* refused : {"/signage/v1/note?s=2&slide=s1&pages=8&fits=4&rows=40&of=120&ms=20000",
                                "/signage/v1/note?s=1&slide=onbekend&pages=8&fits=4&rows=40&of=120&ms=20000"})
        EXPECT_EQ(signage.hub->get(QString::fromLatin1(refused)).status, 404) << refused;
    for (const char* malformed :
         {"/signage/v1/note?s=1&slide=s1", "/signage/v1/note?s=1&slide=s1&pages=-1&fits=4"
                                           "&rows=40&of=120&ms=20000"})
        EXPECT_EQ(signage.hub->get(QString::fromLatin1(malformed)).status, 400) << malformed;
    QStringList logged;
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        if (entry.message.startsWith(QStringLiteral("[signage] dia ")))
            logged.append(entry.message);
    EXPECT_EQ(logged, QStringList{QStringLiteral("[signage] dia s1 op scherm 1 toont 40 van 120 artikelen: 8 "
                                                 "pagina's passen niet in 20 s (er passen er 4)")});
}

} // namespace signage_http_service_test
