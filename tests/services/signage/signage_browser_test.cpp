// The signage player in a real browser: headless Chromium loads the player from a hub on loopback at TV
// sizes, with the automatic design and with a portal design, and an in-page checker
// (browser/signage_check.js) reports text off the screen or cut off, rows never shown, two slides at once,
// videos not drawn as video or not playing, and notices not centred. Chromium runs on virtual time, so a
// minute of slides takes a second or two. With VENQUIL_SCREENSHOTS set, each case also leaves a screenshot
// of every slide there.

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/qt_json.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "services/signage/signage_cut_notes.h"
#include "services/signage/signage_design_store.h"
#include "services/signage/signage_http_service.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/signage_test_hub.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace signage_browser_test {

using namespace venquil;
using namespace venquil::testing;

// The browser: $VENQUIL_CHROMIUM, else chromium on the PATH.
QString chromiumPath() {
    const QString configured = qEnvironmentVariable("VENQUIL_CHROMIUM");
    if (!configured.isEmpty())
        return configured;
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// A file of the checker (browser/); empty when there is none.
QByteArray checkFile(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")))
        return {};
    QFile file(QDir(QStringLiteral(VENQUIL_SIGNAGE_CHECK_DIR)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Product {
    const char* name;
    qint64 cents;
    const char* description = nullptr;
    QStringList allergens = {};
    bool soldOut = false;
};

struct Category {
    const char* id;
    const char* name;
    std::vector<Product> products;
};

// A café's menu: long Dutch names, descriptions, allergens and a sold-out mark; five screen categories, so
// the automatic design takes the first four.
const std::vector<Category>& menu() {
    static const std::vector<Category> categories = {
        {"cat-koffie",
         "Koffie/Thee",
         {{"Koffie", 310},
          {"Espresso", 290},
          {"Dubbele espresso", 390},
          {"Cappuccino", 360, nullptr, {"melk"}},
          {"Latte macchiato", 395, nullptr, {"melk"}},
          {"Flat white", 410, nullptr, {"melk"}, true},
          {"Koffie verkeerd", 380, nullptr, {"melk"}},
          {"Verse muntthee met honing", 375},
          {"Verse gemberthee met citroen", 375},
          {"Warme chocolademelk met slagroom", 425, nullptr, {"melk"}},
          {"Chai latte", 420, nullptr, {"melk"}},
          {"Thee (diverse smaken)", 295},
          {"Irish coffee", 795, nullptr, {"melk"}},
          {"IJskoffie met vanille-ijs", 545, nullptr, {"melk", "ei"}}}},
        {"cat-lunch",
         "Lunch",
         {{"Uitsmijter ham/kaas", 1250, "Drie eieren op boerenbrood", {"ei", "gluten", "melk"}},
          {"Uitsmijter spek", 1175, "Drie eieren met krokant spek", {"ei", "gluten"}},
          {"Tosti ham/kaas", 695, "Met tomatenketchup", {"gluten", "melk"}},
          {"Tosti Hawaï", 750, "Ham, kaas en ananas", {"gluten", "melk"}},
          {"Clubsandwich kip", 1375, "Kip, bacon, ei, sla en tomaat", {"ei", "gluten", "mosterd"}},
          {"Broodje kroket", 745, "Twee rundvleeskroketten met mosterd", {"gluten", "mosterd"}},
          {"Soep van de dag", 695, "Met brood en kruidenboter", {"gluten", "selderij", "melk"}},
          {"Salade geitenkaas met honing en walnoten", 1450, "Lauwwarm", {"melk", "noten"}},
          {"Carpaccio", 1395, "Pijnboompitten, Parmezaan en truffelmayonaise", {"ei", "melk"}},
          {"Broodje gezond", 850, "Ham, kaas, ei, komkommer en tomaat", {"ei", "gluten", "melk"}},
          {"Broodje hete kip", 925, "Met paprika en ui", {"gluten", "selderij"}},
          {"Broodje carpaccio", 1095, "Rucola en Parmezaan", {"gluten", "melk"}},
          {"Pannenkoek naturel", 795, "Met poedersuiker", {"ei", "gluten", "melk"}},
          {"Pannenkoek spek en kaas", 1050, nullptr, {"ei", "gluten", "melk"}},
          {"Wrap falafel", 975, "Hummus en granaatappel", {"gluten", "sesam"}},
          {"Bowl zalm", 1595, "Sushirijst, edamame en sojadressing", {"vis", "soja", "sesam"}},
          {"Kipsaté met friet", 1650, "Pindasaus, atjar en kroepoek", {"pinda", "soja"}},
          {"Vegaburger", 1495, "Met friet en salade", {"gluten", "soja"}},
          {"Kaassoufflé", 350, nullptr, {"gluten", "melk"}},
          {"Frikandel speciaal", 450, "Mayonaise, curry en ui", {"ei", "mosterd"}}}},
        {"cat-snacks",
         "Snacks",
         {{"Bitterballen (8 stuks)", 745, nullptr, {"gluten", "selderij"}},
          {"Nacho's met kaas en jalapeños", 925, nullptr, {"melk"}},
          {"Portie kaas", 650, nullptr, {"melk"}},
          {"Portie worst", 650, nullptr, {"mosterd"}},
          {"Vlammetjes (10 stuks)", 795, nullptr, {"gluten", "soja"}, true},
          {"Bittergarnituur (16 stuks)", 1450, nullptr, {"gluten", "melk", "selderij"}},
          {"Calamaris met knoflooksaus", 875, nullptr, {"weekdieren", "gluten", "ei"}},
          {"Loempiaatjes", 695, nullptr, {"gluten", "soja"}},
          {"Olijven en brood", 595, nullptr, {"gluten"}},
          {"Friet met mayonaise", 450, nullptr, {"ei"}}}},
        {"cat-bier",
         "Bier",
         {{"Pils van de tap", 350, nullptr, {"gluten"}},
          {"Speciaalbier van de maand", 595, nullptr, {"gluten"}},
          {"Witbier", 475, nullptr, {"gluten"}},
          {"Alcoholvrij bier", 395, nullptr, {"gluten"}},
          {"Radler 0.0", 395, nullptr, {"gluten"}},
          {"Tripel", 575, nullptr, {"gluten"}},
          {"Cola Zero 25cl", 295}}},
        {"cat-wijn", "Wijn", {{"Huiswijn wit", 450}, {"Huiswijn rood", 450}}}};
    return categories;
}

QString productId(const Category& category, std::size_t index) {
    return QString::fromLatin1(category.id) + QLatin1Char('-') + QString::number(index);
}

void seedMenu(AppDatabase& d) {
    UuidIdSource ids;
    SystemClock clock;
    ProductAvailabilityRepository availability(d, ids, clock);
    ProductAllergenRepository allergens(d);
    qint64 sort = 0;
    for (const Category& category : menu()) {
        schema::ScreenCategory row;
        row.id = QString::fromLatin1(category.id);
        row.tenantId = kSalesTenant;
        row.name = QString::fromUtf8(category.name);
        row.sortOrder = sort++;
        row.isActive = true;
        row.createdAt = row.updatedAt = salesCommandTime();
        schema::screenCategoriesTable().insert(d.connection(), row);
        for (std::size_t i = 0; i < category.products.size(); ++i) {
            const Product& p = category.products[i];
            ProductEntry product = sampleProduct(productId(category, i), QString::fromUtf8(p.name));
            if (p.description)
                product.descriptionShort = QString::fromUtf8(p.description);
            seedProduct(d, product);
            seedPrice(d, samplePrice(product.id + QStringLiteral("-prijs"), product.id,
                                     QStringLiteral("default"), p.cents, true));
            if (!p.allergens.isEmpty())
                allergens.saveCodesForProduct(p.allergens, product.id, kSalesTenant);
            if (p.soldOut)
                availability.setStatus(kSalesTenant, kSalesLocation, product.id,
                                       ProductAvailabilityStatus::soldOut);
            schema::ProductScreenCategoryLink link;
            link.productId = product.id;
            link.categoryId = row.id;
            link.sortOrder = static_cast<qint64>(i);
            link.createdAt = salesCommandTime();
            schema::productScreenCategoryLinksTable().insert(d.connection(), link);
        }
    }
}

// A design as the portal sends it: a one-column list of 20 rows, a video, a three-column grid, a promotion
// with a picture and a canvas with free text and a product list.
Json portalDesign() {
    Json lunchIds = Json::array();
    for (std::size_t i = 0; i < 20; ++i)
        lunchIds.push_back(productId(menu()[1], i).toStdString());
    Json design = Json::parse(R"({"updatedAt":"2026-03-01T10:00:00Z","screens":[{"number":1,"name":"Bar",
        "orientation":"portrait","slides":[
        {"id":"lunchkaart","type":"product_list","durationMs":12000,"title":"Lunchkaart",
         "subtitle":"Dagelijks van 11:00 tot 16:00","columns":1,"showAllergens":true,"showDescription":true,
         "maxItems":24,"source":{"kind":"custom"}},
        {"id":"film","type":"media","mediaId":"clip","durationMs":6000},
        {"id":"koffie","type":"product_grid","durationMs":8000,"columns":3,"showAllergens":true,
         "source":{"kind":"screen_category","id":"cat-koffie"}},
        {"id":"borrel","type":"promo","durationMs":6000,"title":"Vrijdagmiddagborrel",
         "text":"Bittergarnituur en een biertje van de tap","priceCents":1250,"mediaId":"borrel"},
        {"id":"vandaag","type":"canvas","durationMs":8000,"elements":[
          {"kind":"text","text":"Vandaag: verse erwtensoep met roggebrood en spek","x":55,"y":6,"width":40},
          {"kind":"product_list","source":{"kind":"screen_category","id":"cat-snacks"},"maxItems":6,
           "showAllergens":true,"x":4,"y":30,"width":56,"height":64},
          {"kind":"text","text":"Keuken open tot 21:30","x":64,"y":82}]}]}]})");
    design["screens"][0]["slides"][0]["source"]["productIds"] = lunchIds;
    return design;
}

// What the checker reported after one run of the browser.
struct CheckReport {
    QString failure; // the browser did not run or left no report
    bool complete = false;
    QStringList problems;
    QStringList notices;
    QStringList slidesSeen;
    Json facts = Json::object(); // what the checker's probes and measurements found
};

QStringList texts(const Json& array) {
    QStringList list;
    if (array.is_array())
        for (const Json& value : array)
            list.append(value.is_string() ? QString::fromStdString(value.get<std::string>())
                                          : QString::fromStdString(value.dump()));
    return list;
}

class SignageBrowserTest : public ::testing::Test {
protected:
    int playerBundles = 0;
    std::function<void(int)> beforePlayerBundle;
    // Answers 503 to the player's requests it returns true for, as a hub short of connections does; it gets
    // the request and how many requests for that path came before.
    std::function<bool(const LanHttpRequest&, int)> refuse;
    QMap<QString, int> requestsByPath;
    // A bundle served instead of the built one (what any hub may send).
    std::optional<Json> servedBundle;
    SignageTestHub signage{[this](LanHttpRouter& router, SignageHttpService& service) {
        const auto open = LanHttpAccess::open;
        // The checker's page and script, read from the source tree.
        router.add(
            QStringLiteral("GET"), QStringLiteral("/signage-check/<name>"),
            [](LanHttpRequest requestArgument) -> QCoro::Task<LanHttpResponse> {
                const LanHttpRequest request = requestArgument;
                const QString name = request.param(QStringLiteral("name"));
                LanHttpResponse response;
                response.body = checkFile(name);
                response.contentType = SignageHttpService::mimeFor(name);
                co_return response;
            },
            open);
        // Answered after the time it names (real time): holds the checker page's load.
        router.add(
            QStringLiteral("GET"), QStringLiteral("/signage-check-hold"),
            [](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                const qint64 ms = request.queryValue(QStringLiteral("ms")).value_or(QString()).toLongLong();
                if (request.leaveLine)
                    request.leaveLine(); // the player's requests go on meanwhile
                co_await QCoro::sleepFor(std::chrono::milliseconds(std::clamp<qint64>(ms, 0, 60000)));
                co_return LanHttpResponse::plain(404, "Niet gevonden");
            },
            open);
        // The service's routes behind a gate: it counts the player's requests (the checker's bundle
        // requests carry "check"), lets a case act before a bundle is answered, refuses what the case
        // refuses and serves the case's own bundle.
        LanHttpRouter inner;
        service.registerRoutes(inner);
        for (const LanHttpRouter::Route& route : inner.routes()) {
            const bool isBundle = route.pattern == QStringLiteral("/signage/v1/bundle");
            router.add(
                route.method, route.pattern,
                [this, isBundle,
                 handler = route.handler](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                    const bool checker = isBundle && request.queryValue(QStringLiteral("check")).has_value();
                    if (!checker) {
                        const int before = requestsByPath[request.path]++;
                        if (refuse && refuse(request, before))
                            return gateAnswer(LanHttpResponse::plain(503, "Bezet"));
                        if (isBundle && beforePlayerBundle)
                            beforePlayerBundle(++playerBundles);
                    }
                    if (isBundle && servedBundle) {
                        const bool same =
                            request.queryValue(QStringLiteral("v")) ==
                            QString::fromStdString((*servedBundle)["bundleVersion"].get<std::string>());
                        LanHttpResponse response =
                            same ? LanHttpResponse() : LanHttpResponse::json(200, *servedBundle);
                        if (same)
                            response.status = 304;
                        return gateAnswer(std::move(response));
                    }
                    return handler(std::move(request));
                },
                route.access);
        }
    }};

    static QCoro::Task<LanHttpResponse> gateAnswer(LanHttpResponse response) { co_return response; }
    std::shared_ptr<SignageDesignStore>& store = signage.store;
    std::unique_ptr<HubTestServer>& hub = signage.hub;

    void SetUp() override {
        chromium = chromiumPath();
        ASSERT_FALSE(chromium.isEmpty())
            << "Chromium is missing: scripts/install-deps.sh installs it, VENQUIL_CHROMIUM names another";
        hub->registerDatabase().run([](AppDatabase& d) { seedMenu(d); }).waitForFinished();
        QDir().mkpath(store->mediaDirectory());
        const QDir media(store->mediaDirectory());
        // Stored as the design pull stores them: the media id and the extension of the download's address.
        writeFile(media.filePath(QStringLiteral("clip.webm")),
                  checkFile(QStringLiteral("clip.webm"))); // a second of video
        writeFile(media.filePath(QStringLiteral("borrel.png")),
                  *SignageHttpService::shippedAsset(QStringLiteral("assets/allergens/gluten.png")));
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The browser's arguments for a window of the size; the page of the checker at that size.
    // Without `virtualTime` the browser plays budgetMs of real time: a request that is never answered holds
    // virtual time still.
    QStringList browserArguments(const QTemporaryDir& profile, int width, int height, qint64 budgetMs,
                                 bool virtualTime = true) const {
        QStringList arguments = {QStringLiteral("--headless"),
                                 QStringLiteral("--disable-gpu"),
                                 QStringLiteral("--disable-quic"),
                                 QStringLiteral("--no-first-run"),
                                 QStringLiteral("--disable-background-networking"),
                                 QStringLiteral("--disable-component-update"),
                                 QStringLiteral("--disable-sync"),
                                 QStringLiteral("--disable-extensions"),
                                 QStringLiteral("--disable-dev-shm-usage"),
                                 QStringLiteral("--hide-scrollbars"),
                                 QStringLiteral("--mute-audio"),
                                 QStringLiteral("--user-data-dir=") + profile.path(),
                                 QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                                 virtualTime ? QStringLiteral("--virtual-time-budget=%1").arg(budgetMs)
                                             : QStringLiteral("--timeout=%1").arg(budgetMs)};
        if (geteuid() == 0)
            arguments.append(QStringLiteral("--no-sandbox")); // Chromium refuses to sandbox as root
        return arguments;
    }

    // The checker's page at the size; `query` adds to its query ("s=2", "skip=a,b").
    QString checkPage(int width, int height, const QString& query = {}) const {
        QString page = QStringLiteral("http://127.0.0.1:%1/signage-check/signage_check.html?w=%2&h=%3")
                           .arg(hub->port())
                           .arg(width)
                           .arg(height);
        static const QRegularExpression screenParameter(QStringLiteral("(^|&)s="));
        if (!query.contains(screenParameter))
            page += QStringLiteral("&s=1");
        return query.isEmpty() ? page : page + QLatin1Char('&') + query;
    }

    // Runs the browser to its end while the hub answers on this event loop; its standard output.
    std::optional<QByteArray> runBrowser(const QStringList& arguments, QString& failure) {
        QTemporaryDir home;
        QProcess browser;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Nothing of the browser's lands in the user's home.
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path());
        browser.setProcessEnvironment(environment);
        QEventLoop loop;
        QObject::connect(&browser, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&browser, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::chrono::seconds(90), &loop, &QEventLoop::quit);
        browser.start(chromium, arguments);
        if (!browser.waitForStarted(10000)) {
            failure = QStringLiteral("Chromium did not start: ") + browser.errorString();
            return std::nullopt;
        }
        loop.exec();
        if (browser.state() != QProcess::NotRunning) {
            browser.kill();
            browser.waitForFinished(5000);
            failure = QStringLiteral("Chromium did not finish in 90 s");
            return std::nullopt;
        }
        const QByteArray out = browser.readAllStandardOutput();
        if (browser.exitStatus() != QProcess::NormalExit || browser.exitCode() != 0) {
            failure = QStringLiteral("Chromium ended with %1: %2")
                          .arg(browser.exitCode())
                          .arg(QString::fromLocal8Bit(browser.readAllStandardError().right(2000)));
            return std::nullopt;
        }
        return out;
    }

    // Plays the player for budgetMs of virtual time at the size and gives the checker's report.
    CheckReport check(int width, int height, qint64 budgetMs, const QString& query = {},
                      bool virtualTime = true) {
        CheckReport report;
        QTemporaryDir profile;
        QStringList arguments = browserArguments(profile, width, height, budgetMs, virtualTime);
        arguments << QStringLiteral("--dump-dom") << checkPage(width, height, query);
        const std::optional<QByteArray> dom = runBrowser(arguments, report.failure);
        if (!dom)
            return report;
        static const QRegularExpression result(QStringLiteral("id=\"signage-check-result\">([^<]*)</pre>"));
        const QRegularExpressionMatch found = result.match(QString::fromUtf8(*dom));
        const QByteArray encoded = found.hasMatch() ? found.captured(1).toUtf8() : QByteArray();
        const Json json = Json::parse(QUrl::fromPercentEncoding(encoded).toStdString(), nullptr, false);
        if (!json.is_object()) {
            report.failure = QStringLiteral("the checker left no report");
            return report;
        }
        report.complete = json.value("complete", false);
        report.problems = texts(json.value("problems", Json::array()));
        report.notices = texts(json.value("notices", Json::array()));
        report.slidesSeen = texts(json.value("slidesSeen", Json::array()));
        report.facts = json.value("facts", Json::object());
        return report;
    }

    // The DOM of a page of the hub (`path`) after budgetMs of virtual time; with VENQUIL_SCREENSHOTS set also
    // <name>.png of it.
    std::optional<QByteArray> hubPage(const QString& path, int width, int height, qint64 budgetMs,
                                      const QString& name, QString& failure) {
        const QString url = QStringLiteral("http://127.0.0.1:%1%2").arg(hub->port()).arg(path);
        QTemporaryDir profile;
        QStringList arguments = browserArguments(profile, width, height, budgetMs);
        arguments << QStringLiteral("--dump-dom") << url;
        std::optional<QByteArray> dom = runBrowser(arguments, failure);
        const QString folder = qEnvironmentVariable("VENQUIL_SCREENSHOTS");
        if (dom && !folder.isEmpty()) {
            QDir().mkpath(folder);
            QTemporaryDir shotProfile;
            QStringList shot = browserArguments(shotProfile, width, height, budgetMs);
            shot << QStringLiteral("--screenshot=") + QDir(folder).filePath(name + QStringLiteral(".png"))
                 << url;
            QString shotFailure;
            EXPECT_TRUE(runBrowser(shot, shotFailure)) << shotFailure.toStdString();
        }
        return dom;
    }

    // With VENQUIL_SCREENSHOTS set: <name>-<n>.png of the screen at each of the moments (virtual ms), each
    // browser run after `before`.
    void screenshots(const QString& name, int width, int height, const std::vector<qint64>& moments,
                     const std::function<void()>& before = {}, const QString& query = {}) {
        const QString folder = qEnvironmentVariable("VENQUIL_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        for (std::size_t i = 0; i < moments.size(); ++i) {
            if (before)
                before();
            QTemporaryDir profile;
            const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(i + 1));
            QStringList arguments = browserArguments(profile, width, height, moments[i]);
            arguments << QStringLiteral("--screenshot=") + path << checkPage(width, height, query);
            QString failure;
            EXPECT_TRUE(runBrowser(arguments, failure)) << failure.toStdString();
        }
    }

    QString chromium;
};

// The moments a little after each slide came on screen, for slides of these durations played once.
std::vector<qint64> slideMoments(const std::vector<qint64>& durations) {
    std::vector<qint64> moments;
    qint64 start = 300; // the first bundle's arrival
    for (const qint64 duration : durations) {
        moments.push_back(start + 2500);
        start += duration + 400; // and the fade between slides
    }
    return moments;
}

qint64 budgetFor(const std::vector<qint64>& durations) {
    qint64 total = 3000;
    for (const qint64 duration : durations)
        total += duration + 1000; // and the fade, and the next slide's preparation
    return total;
}

struct Screen {
    const char* name;
    int width;
    int height;
};

const Screen kScreens[] = {{"landscape", 1920, 1080}, {"portrait", 1080, 1920}, {"between", 1366, 1024}};

void expectClean(const CheckReport& report, const QString& what) {
    ASSERT_TRUE(report.failure.isEmpty()) << what.toStdString() << ": " << report.failure.toStdString();
    EXPECT_TRUE(report.problems.isEmpty())
        << what.toStdString() << ":\n  " << report.problems.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(report.complete) << what.toStdString() << ": slides seen "
                                 << report.slidesSeen.join(QStringLiteral(", ")).toStdString();
}

// The cases run as three suites, each a test entry (and a process) of its own, so that each stays well inside
// the time one entry may take on two cores.
class SignageRecoveryBrowserTest : public SignageBrowserTest {};
class SignageBoardBrowserTest : public SignageBrowserTest {};

TEST_F(SignageBrowserTest, AutomaticDesignFitsEveryScreenWithEveryRow) {
    const std::vector<qint64> durations(4, 12000);
    for (const Screen& screen : kScreens) {
        const QString what = QStringLiteral("automatic design, ") + QString::fromLatin1(screen.name);
        const CheckReport report = check(screen.width, screen.height, budgetFor(durations));
        expectClean(report, what);
        EXPECT_EQ(report.slidesSeen.mid(0, 4),
                  (QStringList{QStringLiteral("auto-cat-koffie"), QStringLiteral("auto-cat-lunch"),
                               QStringLiteral("auto-cat-snacks"), QStringLiteral("auto-cat-bier")}))
            << what.toStdString();
        screenshots(QStringLiteral("signage-auto-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, slideMoments(durations));
    }
}

TEST_F(SignageBrowserTest, PortalDesignShowsTwentyRowsAVideoAndEverySlideAlone) {
    store->save(SignageDesign::fromJson(portalDesign()));
    const std::vector<qint64> durations = {12000, 6000, 8000, 6000, 8000};
    for (const Screen& screen : kScreens) {
        const QString what = QStringLiteral("portal design, ") + QString::fromLatin1(screen.name);
        // The list's pages share its 12 s; a little more time for the preparations.
        const CheckReport report = check(screen.width, screen.height, budgetFor(durations) + 8000);
        expectClean(report, what);
        std::vector<qint64> moments = slideMoments(durations);
        moments.push_back(moments.front() + 7000); // the list's second page, when it has one
        screenshots(QStringLiteral("signage-portal-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, moments);
    }
}

// A TV that starts while the design cannot be read says it is waiting and asks again; a design without
// slides says so in the middle of the screen.
TEST_F(SignageBrowserTest, WaitsVisiblyWhileTheBundleFailsThenSaysThereAreNoSlides) {
    const auto breakDesign = [this] {
        writeFile(store->designFile(), R"({"screens":5})"); // a value of the wrong kind: the bundle fails
        playerBundles = 0;
    };
    breakDesign();
    beforePlayerBundle = [this](int request) {
        if (request == 3)
            store->save(SignageDesign::fromJson(Json::parse(R"({"screens":[{"number":1,"name":"Bar"}]})")));
    };
    const CheckReport report = check(1920, 1080, 14000);
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(report.notices,
              (QStringList{QStringLiteral("Menu wordt geladen…"), QStringLiteral("Geen dia's om te tonen")}));
    EXPECT_EQ(playerBundles, 3);
    EXPECT_TRUE(report.slidesSeen.isEmpty());
    screenshots(QStringLiteral("signage-waiting"), 1080, 1920, {2000, 12000}, breakDesign);
}

// A design of one screen with these slides (JSON text of the slides array).
Json designOf(const char* slides, const char* branding = "{}") {
    return Json::parse(std::string(R"({"updatedAt":"2026-03-01T10:00:00Z","branding":)") + branding +
                       R"(,"screens":[{"number":1,"name":"Bar","slides":)" + slides + "}]}");
}

const char* const kLunchList = R"({"id":"lunch","type":"product_list","durationMs":12000,"title":"Lunch",
    "columns":1,"showAllergens":true,"showDescription":true,"source":{"kind":"screen_category","id":"cat-lunch"}})";

// Colours the browser cannot use leave the default ones, so the board stays light on dark.
TEST_F(SignageRecoveryBrowserTest, ColoursThatAreNotCssKeepTheDefaults) {
    store->save(SignageDesign::fromJson(designOf((std::string("[") + kLunchList + "]").c_str(),
                                                 R"j({"backgroundHex":"zwart","textHex":"#FFFFFFF",
                                                     "accentHex":"rgb(1,2)","mutedHex":"#12345"})j")));
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        const QString what = QStringLiteral("colours, ") + QString::fromLatin1(screen.name);
        const CheckReport report = check(screen.width, screen.height, 16000);
        ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
        EXPECT_TRUE(report.problems.isEmpty())
            << what.toStdString() << ":\n  " << report.problems.join(QStringLiteral("\n  ")).toStdString();
        screenshots(QStringLiteral("signage-colours-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, {3000});
    }
}

// A slide longer than a browser timer holds (2^31 ms) stays on screen: alone, and after a shorter one.
TEST_F(SignageRecoveryBrowserTest, SlidesLongerThanABrowserTimerStayOnScreen) {
    Json design = Json::parse(R"({"updatedAt":"2026-03-01T10:00:00Z","screens":[
        {"number":1,"slides":[{"id":"maand","type":"promo","durationMs":3000000000,"title":"Actie van de maand",
          "text":"Elke dag verse appeltaart","priceCents":450}]},
        {"number":2,"slides":[{"id":"kort","type":"promo","durationMs":4000,"title":"Koffie en taart","priceCents":650},
          {"id":"lang","type":"promo","durationMs":2147483648,"title":"Vandaag open tot 22:00"}]}]})");
    store->save(SignageDesign::fromJson(design));
    const CheckReport alone = check(1920, 1080, 12000, QStringLiteral("s=1"));
    ASSERT_TRUE(alone.failure.isEmpty()) << alone.failure.toStdString();
    EXPECT_TRUE(alone.problems.isEmpty()) << alone.problems.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(alone.slidesSeen, QStringList{QStringLiteral("maand")});
    const CheckReport after = check(1080, 1920, 14000, QStringLiteral("s=2"));
    ASSERT_TRUE(after.failure.isEmpty()) << after.failure.toStdString();
    EXPECT_TRUE(after.problems.isEmpty()) << after.problems.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(after.slidesSeen, (QStringList{QStringLiteral("kort"), QStringLiteral("lang")}));
    screenshots(QStringLiteral("signage-long-landscape"), 1920, 1080, {6000}, {}, QStringLiteral("s=1"));
    screenshots(QStringLiteral("signage-long-portrait"), 1080, 1920, {9000}, {}, QStringLiteral("s=2"));
}

// Screens that share one machine share the hub's connections: the hub refuses the first request for every
// media file and every allergen icon. The video still plays as a video and every allergen is named.
TEST_F(SignageRecoveryBrowserTest, RefusedMediaAndIconRequestsLoseNoVideoAndNoAllergen) {
    store->save(SignageDesign::fromJson(portalDesign()));
    refuse = [](const LanHttpRequest& request, int before) {
        return request.path.startsWith(QStringLiteral("/signage/v1/allergens/")) ||
               (request.path.startsWith(QStringLiteral("/signage/v1/media/")) && before == 0);
    };
    const std::vector<qint64> durations = {12000, 6000, 8000, 6000, 8000};
    const CheckReport report = check(1920, 1080, budgetFor(durations) + 3000);
    expectClean(report, QStringLiteral("refused media and icons"));
    EXPECT_EQ(requestsByPath.value(QStringLiteral("/signage/v1/allergens/melk.svg")), 0)
        << "the allergens come with the player";
    const std::vector<qint64> moments = {slideMoments(durations)[0], slideMoments(durations)[1] + 1500};
    screenshots(QStringLiteral("signage-refused-landscape"), 1920, 1080, moments,
                [this] { requestsByPath.clear(); });
    screenshots(QStringLiteral("signage-refused-portrait"), 1080, 1920, moments,
                [this] { requestsByPath.clear(); });
}

// TVs switched on together: the hub refuses the player's styles, script and first two bundles; the page
// asks again by itself and plays the board.
TEST_F(SignageRecoveryBrowserTest, APageWhoseScriptStylesOrBundleFailedRecoversByItself) {
    refuse = [](const LanHttpRequest& request, int before) {
        if (request.path == QStringLiteral("/signage/app/player.js") ||
            request.path == QStringLiteral("/signage/app/player.css"))
            return before == 0;
        return request.path == QStringLiteral("/signage/v1/bundle") && before < 2;
    };
    const std::vector<qint64> durations(4, 12000);
    const CheckReport report = check(1920, 1080, budgetFor(durations) + 12000);
    expectClean(report, QStringLiteral("refused page parts"));
    EXPECT_EQ(report.slidesSeen.value(0), QStringLiteral("auto-cat-koffie"));
    for (const Screen& screen : {kScreens[0], kScreens[1]})
        screenshots(QStringLiteral("signage-recovers-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, {12000}, [this] { requestsByPath.clear(); });
}

// What a browser asks of the hub besides the bundle: a known version is answered "304 Not Modified", one
// range of a media file "206" with its place in the file (so a long video can be sought), a range past the
// file's end "416".
TEST_F(SignageRecoveryBrowserTest, TheHubAnswersNotModifiedAndRangesOfMedia) {
    store->save(SignageDesign::fromJson(portalDesign()));
    const qint64 size = checkFile(QStringLiteral("clip.webm")).size();
    const QString sized = QStringLiteral("/%1").arg(size);
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        // Only the probes count here: the board plays for a few seconds.
        const CheckReport report = check(screen.width, screen.height, 6000, QStringLiteral("probe=http"));
        ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
        const Json& http = report.facts.value("http", Json::object());
        const auto field = [&http](const char* probe, const char* key) {
            const Json& found = http.value(probe, Json::object());
            const auto value = found.find(key);
            return value == found.end() ? std::string("-")
                   : value->is_string() ? value->get<std::string>()
                                        : value->dump();
        };
        EXPECT_EQ(field("known", "status"), "304") << http.dump();
        EXPECT_EQ(field("known", "statusText"), "Not Modified") << http.dump();
        EXPECT_EQ(field("whole", "status"), "200") << http.dump();
        EXPECT_EQ(field("whole", "accept"), "bytes") << http.dump();
        EXPECT_EQ(field("whole", "length"), std::to_string(size)) << http.dump();
        EXPECT_EQ(field("part", "status"), "206") << http.dump();
        EXPECT_EQ(field("part", "statusText"), "Partial Content") << http.dump();
        EXPECT_EQ(field("part", "range"), ("bytes 10-19" + sized).toStdString()) << http.dump();
        EXPECT_EQ(field("part", "length"), "10") << http.dump();
        EXPECT_EQ(field("tail", "range"),
                  QStringLiteral("bytes %1-%2%3").arg(size - 5).arg(size - 1).arg(sized).toStdString())
            << http.dump();
        EXPECT_EQ(field("past", "status"), "416") << http.dump();
        EXPECT_EQ(field("past", "range"), ("bytes */" + QString::number(size)).toStdString()) << http.dump();
        screenshots(QStringLiteral("signage-http-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, {slideMoments({12000, 6000})[1] + 1000}, {}, QStringLiteral("probe=http"));
    }
}

// A hub short of connections answers a TV with a page in the board's colours that says the menu is on its
// way, and that asks again by itself.
TEST_F(SignageRecoveryBrowserTest, ABusyHubSaysTheMenuIsOnItsWay) {
    // Eight downloads of a large file that their reader does not take in hold that address's share of the
    // hub: connections with an answer going out, which the hub never closes to make room (an idle one it
    // would).
    writeFile(QDir(store->mediaDirectory()).filePath(QStringLiteral("groot.webm")),
              QByteArray(64 << 20, 'x'));
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->setReadBufferSize(4096);
        held.back()->connectToHost(QHostAddress::LocalHost, hub->port());
        ASSERT_TRUE(held.back()->waitForConnected(5000));
        held.back()->write("GET /signage/v1/media/groot HTTP/1.1\r\nHost: hub\r\n\r\n");
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& socket : held)
                if (socket->bytesAvailable() == 0)
                    return false;
            return hub->server().http()->openConnections() == 8;
        },
        10000));
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        QString failure;
        const std::optional<QByteArray> dom =
            hubPage(QStringLiteral("/signage/s1"), screen.width, screen.height, 2000,
                    QStringLiteral("signage-busy-") + QString::fromLatin1(screen.name), failure);
        ASSERT_TRUE(dom) << failure.toStdString();
        EXPECT_TRUE(dom->contains("Menu wordt geladen\xE2\x80\xA6")) << dom->constData();
        EXPECT_TRUE(dom->contains("background:#101418")) << dom->constData();
        EXPECT_TRUE(dom->contains("http-equiv=\"refresh\" content=\"5\"")) << dom->constData();
    }
}

const char* const kBeerList = R"({"id":"bier","type":"product_list","durationMs":12000,"title":"Bier",
    "columns":1,"showAllergens":true,"source":{"kind":"screen_category","id":"cat-bier"}})";

// Media slides whose file is missing, broken, a picture cut off half-way or neither picture nor video, and
// slides without content, are skipped: the screen never shows bare background.
TEST_F(SignageBoardBrowserTest, SlidesWithNothingToShowAreSkipped) {
    const QDir media(store->mediaDirectory());
    writeFile(media.filePath(QStringLiteral("kapot.png")), "geen plaatje");
    writeFile(media.filePath(QStringLiteral("menu.txt")), "een tekst");
    // A picture cut off half-way (a download that stopped): its first lines would decode.
    const QByteArray picture =
        *SignageHttpService::shippedAsset(QStringLiteral("assets/allergens/gluten.png"));
    writeFile(media.filePath(QStringLiteral("afgekapt.png")), picture.left(picture.size() / 2));
    store->save(SignageDesign::fromJson(designOf((std::string("[") + kBeerList + R"(,
        {"id":"ontbreekt","type":"media","mediaId":"ontbreekt","durationMs":6000},
        {"id":"kapot","type":"media","mediaId":"kapot","durationMs":6000},
        {"id":"tekst","type":"media","mediaId":"menu","durationMs":6000},
        {"id":"afgekapt","type":"media","mediaId":"afgekapt","durationMs":6000},
        {"id":"leeg-promo","type":"promo","durationMs":6000},
        {"id":"leeg-media","type":"media","durationMs":6000},
        {"id":"leeg-canvas","type":"canvas","durationMs":6000},
        {"id":"film","type":"media","mediaId":"clip","durationMs":6000}])")
                                                     .c_str())));
    const QString skip =
        QStringLiteral("skip=ontbreekt,kapot,tekst,afgekapt,leeg-promo,leeg-media,leeg-canvas");
    const CheckReport report = check(1920, 1080, budgetFor({12000, 6000}) + 3000, skip);
    expectClean(report, QStringLiteral("slides with nothing to show"));
    for (const Screen& screen : {kScreens[0], kScreens[1]})
        screenshots(QStringLiteral("signage-skipped-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, {11000, 14500}, {}, skip);
}

// A board of one slide keeps it on screen without fading; new prices and sold-out marks show within
// seconds in the slide on screen, also in a slide of 115 days.
TEST_F(SignageBoardBrowserTest, OneSlideStaysAndNewPricesShowAtOnce) {
    Json design = designOf((std::string("[") + kBeerList + "]").c_str());
    Json longBeer = design["screens"][0];
    longBeer["number"] = 2;
    longBeer["slides"][0]["durationMs"] = 10000000000LL;
    design["screens"].push_back(longBeer);
    store->save(SignageDesign::fromJson(design));
    const CheckReport alone = check(1920, 1080, 30000);
    ASSERT_TRUE(alone.failure.isEmpty()) << alone.failure.toStdString();
    EXPECT_TRUE(alone.problems.isEmpty()) << alone.problems.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(alone.slidesSeen, QStringList{QStringLiteral("bier")});

    const QString pils = productId(menu()[3], 0), witbier = productId(menu()[3], 2);
    beforePlayerBundle = [this, pils, witbier](int request) {
        if (request != 2)
            return;
        hub->registerDatabase()
            .run([pils, witbier](AppDatabase& d) {
                d.connection().execute(
                    "UPDATE \"product_prices\" SET \"price_cents\" = 375 WHERE \"product_id\" = ?", pils);
                UuidIdSource ids;
                SystemClock clock;
                ProductAvailabilityRepository(d, ids, clock)
                    .setStatus(kSalesTenant, kSalesLocation, witbier, ProductAvailabilityStatus::soldOut);
            })
            .waitForFinished();
    };
    const CheckReport updated = check(1080, 1920, 45000, QStringLiteral("s=2"));
    ASSERT_TRUE(updated.failure.isEmpty()) << updated.failure.toStdString();
    EXPECT_TRUE(updated.problems.isEmpty()) << updated.problems.join(QStringLiteral("\n")).toStdString();
    EXPECT_GE(playerBundles, 2);
    screenshots(
        QStringLiteral("signage-updated-portrait"), 1080, 1920, {36000}, [this] { playerBundles = 0; },
        QStringLiteral("s=2"));
    screenshots(
        QStringLiteral("signage-updated-landscape"), 1920, 1080, {36000}, [this] { playerBundles = 0; },
        QStringLiteral("s=2"));
}

// A new design starts at its first slide, within seconds, whatever the old one had reached.
TEST_F(SignageBoardBrowserTest, ANewDesignStartsAtItsFirstSlide) {
    store->save(SignageDesign::fromJson(designOf(R"([
        {"id":"a1","type":"promo","durationMs":10000,"title":"Zomerkaart"},
        {"id":"a2","type":"promo","durationMs":10000,"title":"Terras open"}])")));
    beforePlayerBundle = [this](int request) {
        if (request == 2)
            store->save(SignageDesign::fromJson(designOf(R"([
                {"id":"b1","type":"promo","durationMs":5000,"title":"Winterkaart"},
                {"id":"b2","type":"promo","durationMs":5000,"title":"Stamppot"},
                {"id":"b3","type":"promo","durationMs":5000,"title":"Glühwein"}])")));
    };
    const CheckReport report = check(1920, 1080, 48000);
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join(QStringLiteral("\n")).toStdString();
    const QStringList fromB = report.slidesSeen.filter(QRegularExpression(QStringLiteral("^b")));
    EXPECT_EQ(fromB.value(0), QStringLiteral("b1"))
        << report.slidesSeen.join(QStringLiteral(", ")).toStdString();
    const qsizetype switchedAt = report.slidesSeen.indexOf(QStringLiteral("b1"));
    EXPECT_TRUE(switchedAt > 0 && report.slidesSeen.value(switchedAt - 1) == QStringLiteral("a1"))
        << "the new design waited for the next slide: "
        << report.slidesSeen.join(QStringLiteral(", ")).toStdString();
}

// What a design asks and the board shows: a promotion's subtitle and its picture right of the texts (the
// default) or under them, the products' own pictures (one that cannot be loaded is left out, its row stays:
// six of the seven beers have one),
// a grid as tiles with the picture above the name, the logo in the top right of each product and promotion
// slide, and a screen marked portrait turned a quarter on a TV that stands landscape.
TEST_F(SignageBoardBrowserTest, DesignFieldsShowAsTheDesignAsks) {
    hub->registerDatabase()
        .run([](AppDatabase& d) {
            d.connection().execute("UPDATE \"products\" SET \"image_url\" = '/signage/v1/media/borrel' "
                                   "WHERE \"id\" LIKE 'cat-bier-%'");
            d.connection().execute("UPDATE \"products\" SET \"image_url\" = '/signage/v1/media/ontbreekt' "
                                   "WHERE \"id\" = 'cat-bier-5'");
        })
        .waitForFinished();
    const char* const slides = R"([
        {"id":"borrel","type":"promo","durationMs":6000,"title":"Vrijdagborrel",
         "subtitle":"Elke vrijdag van 16:00 tot 19:00","text":"Bittergarnituur en een biertje van de tap",
         "priceCents":1250,"mediaId":"borrel"},
        {"id":"lijst","type":"product_list","durationMs":12000,"title":"Bier","columns":1,
         "source":{"kind":"screen_category","id":"cat-bier"}},
        {"id":"tegels","type":"product_grid","durationMs":12000,"title":"Bier","columns":3,
         "source":{"kind":"screen_category","id":"cat-bier"}},
        {"id":"onder","type":"promo","durationMs":6000,"title":"Appeltaart","subtitle":"Met slagroom",
         "priceCents":450,"mediaId":"borrel","imagePosition":"bottom"}])";
    Json design = designOf(slides, R"({"logoMediaId":"borrel"})");
    Json turned = design["screens"][0];
    turned["number"] = 2;
    turned["orientation"] = "portrait";
    design["screens"].push_back(turned);
    store->save(SignageDesign::fromJson(design));
    const std::vector<qint64> durations = {6000, 12000, 12000, 6000};
    struct Run {
        const Screen& screen;
        const char* query;
        bool turned;
    };
    // A TV hung the other way says so in its address: turned anticlockwise.
    for (const Run& run :
         {Run{kScreens[0], "s=1", false}, Run{kScreens[1], "s=1", false}, Run{kScreens[0], "s=2", true},
          Run{kScreens[1], "s=2", false}, Run{kScreens[0], "s=2&player=draai%3Dlinks", true}}) {
        const QString what = QStringLiteral("design fields, %1, %2")
                                 .arg(QString::fromLatin1(run.screen.name), QString::fromLatin1(run.query));
        const CheckReport report =
            check(run.screen.width, run.screen.height, budgetFor(durations), QString::fromLatin1(run.query));
        expectClean(report, what);
        const Json shown = report.facts.value("slides", Json::object());
        const auto fact = [&shown](const char* slide, const char* key) {
            const Json& facts = shown.value(slide, Json::object());
            return facts.contains(key) ? facts.at(key).dump() : std::string("-");
        };
        for (const char* slide : {"borrel", "onder"}) {
            EXPECT_EQ(fact(slide, "subtitle"), "true") << what.toStdString() << " " << shown.dump();
            EXPECT_EQ(fact(slide, "logo"), "true") << what.toStdString() << " " << shown.dump();
        }
        EXPECT_EQ(fact("borrel", "picture"), "\"right\"") << what.toStdString() << " " << shown.dump();
        EXPECT_EQ(fact("onder", "picture"), "\"bottom\"") << what.toStdString() << " " << shown.dump();
        for (const char* slide : {"lijst", "tegels"}) {
            EXPECT_EQ(fact(slide, "itemPictures"), "6") << what.toStdString() << " " << shown.dump();
            EXPECT_EQ(fact(slide, "logo"), "true") << what.toStdString() << " " << shown.dump();
            EXPECT_EQ(fact(slide, "turned"), run.turned ? "true" : "false") << what.toStdString();
            if (run.turned) {
                EXPECT_EQ(fact(slide, "turnedLeft"),
                          QString::fromLatin1(run.query).contains(QStringLiteral("links")) ? "true" : "false")
                    << what.toStdString();
            }
        }
        EXPECT_EQ(fact("lijst", "grid"), "false") << what.toStdString();
        EXPECT_EQ(fact("lijst", "pictureAboveName"), "false") << what.toStdString();
        EXPECT_EQ(fact("tegels", "grid"), "true") << what.toStdString();
        EXPECT_EQ(fact("tegels", "pictureAboveName"), "true") << what.toStdString();
        screenshots(QStringLiteral("signage-fields-%1-%2")
                        .arg(QString::fromLatin1(run.screen.name),
                             QString::fromLatin1(run.query).mid(2).replace(QStringLiteral("&player=draai%3D"),
                                                                           QStringLiteral("-"))),
                    run.screen.width, run.screen.height, slideMoments(durations), {},
                    QString::fromLatin1(run.query));
    }
}

// Each slide keeps its durationMs, also when its rows take pages: the pages share the time evenly, none
// turns just before the slide ends, and rows that would need more pages than the time allows (each page at
// least 5 s) are left out, which the hub's log says once.
TEST_F(SignageBoardBrowserTest, PagedSlidesKeepTheirTime) {
    store->save(SignageDesign::fromJson(designOf(R"([
        {"id":"lunch","type":"product_list","durationMs":20000,"title":"Lunch","columns":1,"showAllergens":true,
         "showDescription":true,"source":{"kind":"screen_category","id":"cat-lunch"}},
        {"id":"alles","type":"product_list","durationMs":10000,"title":"Alles","columns":1,"showAllergens":true,
         "maxItems":200,"source":{"kind":"screen_category"}},
        {"id":"pauze","type":"promo","durationMs":5000,"title":"Koffie en taart","priceCents":650}])")));
    const std::vector<qint64> durations = {20000, 10000, 5000, 20000, 10000, 5000};
    PilotDiag::clearForTests();
    qint64 lastCut = -1; // rows of "alles" the last TV showed
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        const QString what = QStringLiteral("paged slides, ") + QString::fromLatin1(screen.name);
        const CheckReport report = check(screen.width, screen.height, budgetFor(durations));
        expectClean(report, what);
        const Json cut = report.facts.value("cut", Json::object());
        lastCut = cut.value("alles", -1);
        EXPECT_TRUE(cut.contains("alles")) << what.toStdString() << " " << report.facts.dump();
        EXPECT_FALSE(cut.contains("lunch")) << what.toStdString() << " " << report.facts.dump();
        EXPECT_GE(report.facts.value("pageMs", Json::object()).value("lunch", Json::array()).size(), 2u)
            << what.toStdString() << " " << report.facts.dump();
        std::vector<qint64> moments = slideMoments({20000, 10000, 5000});
        moments.insert(moments.begin() + 1, moments[0] + 5000);  // the list's second page
        moments.insert(moments.begin() + 2, moments[0] + 10000); // and its third
        screenshots(QStringLiteral("signage-time-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, moments);
    }
    // Once for each TV's address and count, however often it plays; the hub shows the current count.
    QStringList logged;
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        if (entry.message.startsWith(QStringLiteral("[signage] dia alles op scherm 1 toont ")))
            logged.append(entry.message);
    EXPECT_FALSE(logged.isEmpty());
    EXPECT_EQ(QSet<QString>(logged.begin(), logged.end()).size(), logged.size())
        << logged.join('\n').toStdString();
    const std::vector<SignageCut> cuts = signage.service->cuts().current();
    ASSERT_EQ(cuts.size(), 1u); // the address's last count
    EXPECT_EQ(cuts[0].slideTitle, QStringLiteral("Alles"));
    EXPECT_EQ(cuts[0].shown, lastCut);
}

// A list of 200 products in three columns whose design allows all of them (maxItems 200) in 60 s shows every
// one: its pages (each at least 5 s) hold them all, and nothing is said to be left out.
TEST_F(SignageBoardBrowserTest, AListOfTwoHundredShowsEveryProductItsTimeAllows) {
    Json ids = Json::array();
    hub->registerDatabase()
        .run([](AppDatabase& d) {
            for (int i = 0; i < 200; ++i) {
                const QString id = QStringLiteral("veel-%1").arg(i);
                seedProduct(d, sampleProduct(id, QStringLiteral("Artikel %1").arg(i + 1)));
                seedPrice(d, samplePrice(id + QStringLiteral("-prijs"), id, QStringLiteral("default"),
                                         300 + i, true));
            }
        })
        .waitForFinished();
    for (int i = 0; i < 200; ++i)
        ids.push_back("veel-" + std::to_string(i));
    Json design = designOf(R"([
        {"id":"veel","type":"product_list","durationMs":60000,"title":"Alles","maxItems":200,"columns":3,
         "source":{"kind":"custom"}},
        {"id":"pauze","type":"promo","durationMs":5000,"title":"Koffie en taart","priceCents":650}])");
    design["screens"][0]["slides"][0]["source"]["productIds"] = ids;
    store->save(SignageDesign::fromJson(design));
    const CheckReport report = check(1920, 1080, budgetFor({60000, 5000}));
    expectClean(report, QStringLiteral("200 products in 60 s"));
    EXPECT_FALSE(report.facts.value("cut", Json::object()).contains("veel")) << report.facts.dump();
    const Json marks = report.facts.value("marks", Json::object()).value("veel", Json::array());
    EXPECT_GE(marks.size(), 6u) << report.facts.dump();
    EXPECT_TRUE(signage.service->cuts().current().empty());
    screenshots(QStringLiteral("signage-two-hundred"), 1920, 1080, {3000, 40000, 58000});
}

// A cut list with one tall row (a long name and description): each page shows as many rows as fit on it,
// so the tall row's page holds fewer and the others are not cut down to its count; the pages are evened
// only when that costs no row.
TEST_F(SignageBoardBrowserTest, ATallRowOfACutListCostsOnlyItsOwnPage) {
    Json ids = Json::array();
    hub->registerDatabase()
        .run([](AppDatabase& d) {
            for (int i = 0; i < 60; ++i) {
                const QString id = QStringLiteral("kaart-%1").arg(i);
                ProductEntry product = sampleProduct(id, QStringLiteral("Gerecht %1").arg(i + 1));
                if (i == 0) {
                    product.name =
                        QStringLiteral("Gestoofde runderwang van de boerderij met knolselderijpuree, "
                                       "geroosterde wortel en jus");
                    product.descriptionShort =
                        QStringLiteral("Zes uur gegaard in rode wijn met tijm en laurier, geserveerd met een "
                                       "romige puree, seizoensgroenten en een krokant uitje erbovenop");
                }
                seedProduct(d, product);
                seedPrice(d, samplePrice(id + QStringLiteral("-prijs"), id, QStringLiteral("default"),
                                         900 + i, true));
            }
        })
        .waitForFinished();
    for (int i = 0; i < 60; ++i)
        ids.push_back("kaart-" + std::to_string(i));
    Json design = designOf(R"([
        {"id":"kaart","type":"product_list","durationMs":10000,"title":"Grote kaart","maxItems":60,"columns":1,
         "showDescription":true,"source":{"kind":"custom"}},
        {"id":"pauze","type":"promo","durationMs":5000,"title":"Koffie en taart","priceCents":650}])");
    design["screens"][0]["slides"][0]["source"]["productIds"] = ids;
    store->save(SignageDesign::fromJson(design));
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        const QString what = QStringLiteral("tall row, ") + QString::fromLatin1(screen.name);
        const CheckReport report = check(screen.width, screen.height, budgetFor({10000, 5000, 10000, 5000}));
        expectClean(report, what);
        const qint64 shown = report.facts.value("cut", Json::object()).value("kaart", -1);
        const Json counts = report.facts.value("cutPageRows", Json::object()).value("kaart", Json::array());
        ASSERT_EQ(counts.size(), 2u) << what.toStdString() << " " << report.facts.dump();
        const qint64 first = counts[0].get<qint64>(), second = counts[1].get<qint64>();
        EXPECT_EQ(first + second, shown) << what.toStdString() << " " << report.facts.dump();
        // The tall row's page holds fewer; the other is as full as without it.
        EXPECT_LT(first, second) << what.toStdString() << " " << report.facts.dump();
        EXPECT_GT(shown, 2 * first) << what.toStdString() << " " << report.facts.dump();
        std::cout << "[tall row] " << screen.name << ": pages hold " << first << " and " << second << ", "
                  << shown << " of 60 shown\n";
        screenshots(QStringLiteral("signage-tall-row-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, {2000, 7000});
    }
}

// A board of one paged slide shows each page for the same time, round after round.
TEST_F(SignageBoardBrowserTest, AOneSlideBoardShowsItsPagesEvenly) {
    store->save(SignageDesign::fromJson(designOf(R"([
        {"id":"lunch","type":"product_list","durationMs":10000,"title":"Lunch","columns":1,"showAllergens":true,
         "showDescription":true,"source":{"kind":"screen_category","id":"cat-lunch"}}])")));
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        const QString what = QStringLiteral("one paged slide, ") + QString::fromLatin1(screen.name);
        const CheckReport report = check(screen.width, screen.height, 42000);
        ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
        EXPECT_TRUE(report.problems.isEmpty())
            << what.toStdString() << ":\n  " << report.problems.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_GE(report.facts.value("pageMs", Json::object()).value("lunch", Json::array()).size(), 5u)
            << what.toStdString() << " " << report.facts.dump();
        screenshots(QStringLiteral("signage-one-paged-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, {3000, 8000, 13000});
    }
}

// Names and prices read comfortably from 3 m on a 43-inch TV (a cap height of 16 arc minutes or more,
// allergens 12), and the automatic design fills the screen: one column where the names fit on one line.
TEST_F(SignageBrowserTest, AutomaticDesignReadsComfortablyAndFillsTheScreen) {
    const std::vector<qint64> durations(4, 12000);
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        const QString what = QStringLiteral("reading, ") + QString::fromLatin1(screen.name);
        const CheckReport report = check(screen.width, screen.height, budgetFor(durations));
        expectClean(report, what);
        if (!report.problems.isEmpty())
            ADD_FAILURE() << report.facts.dump();
        const Json reading = report.facts.value("reading", Json::object());
        EXPECT_GE(reading.value("names", 0.0), 16.0) << what.toStdString() << " " << reading.dump();
        EXPECT_GE(reading.value("marks", 0.0), 12.0) << what.toStdString() << " " << reading.dump();
        const Json slides = report.facts.value("slides", Json::object());
        for (const char* id : {"auto-cat-koffie", "auto-cat-lunch", "auto-cat-snacks", "auto-cat-bier"})
            EXPECT_GE(slides.value(id, Json::object()).value("fill", 0.0), 0.75)
                << what.toStdString() << " " << id << " " << slides.dump();
        // Its seven rows fit one column on a portrait screen; on a landscape one two, whose names still fit.
        const Json beer = slides.value("auto-cat-bier", Json::object());
        EXPECT_EQ(beer.value("columns", 0), screen.width < screen.height ? 1 : 2)
            << what.toStdString() << " " << beer.dump();
        EXPECT_EQ(beer.value("wrapped", -1), 0) << what.toStdString() << " " << beer.dump();
        std::vector<qint64> moments = slideMoments(durations);
        moments.insert(moments.begin() + 1, moments[0] + 6000); // the coffee's second page
        moments.insert(moments.begin() + 3, moments[2] + 6000); // the lunch's
        screenshots(QStringLiteral("signage-reading-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, moments);
    }
}

// A name's number stays with its unit on one line, and a list on pages says which page of how many.
TEST_F(SignageBoardBrowserTest, NumbersKeepTheirUnitsAndPagesAreMarked) {
    Json tiles = Json::array();
    const char* const names[] = {"Bitterballen 8 st",
                                 "Bitterballen groot 12 st",
                                 "Vlammetjes 10 st",
                                 "Kaasstengels 6 st",
                                 "Mini loempia's 12 st",
                                 "Cola Zero 25 cl",
                                 "Spa rood 25 cl",
                                 "Fanta 33 cl",
                                 "Huiswijn 0,75 l",
                                 "Tonic 20 cl",
                                 "Jus d'orange 25 cl",
                                 "Chocomel 25 cl",
                                 "Nootjes 150 g",
                                 "Kipnuggets 9 stuks",
                                 "Zoete aardappelfriet 300 g",
                                 "Appeltaart met slagroom 1 st"};
    int n = 0;
    for (const char* name : names)
        tiles.push_back({{"id", "t" + std::to_string(n)}, {"name", name}, {"priceCents", 250 + 25 * n++}});
    Json rows = Json::array();
    for (int i = 0; i < 40; ++i)
        rows.push_back({{"id", "r" + std::to_string(i)},
                        {"name", "Broodje van de dag " + std::to_string(i + 1)},
                        {"priceCents", 550 + i},
                        {"allergens", Json::array({"gluten", "melk"})}});
    Json bundle = {{"bundleVersion", "00000000000000aa"},
                   {"generatedAt", "2026-03-01T10:00:00Z"},
                   {"screen", {{"number", 1}, {"name", "Bar"}, {"orientation", "landscape"}}},
                   {"branding", Json::object()},
                   {"designGenerated", false}};
    bundle["slides"] = Json::array({{{"id", "tegels"},
                                     {"type", "product_grid"},
                                     {"durationMs", 6000},
                                     {"title", "Snacks en fris"},
                                     {"columns", 4},
                                     {"items", tiles}},
                                    {{"id", "broodjes"},
                                     {"type", "product_list"},
                                     {"durationMs", 20000},
                                     {"title", "Broodjes"},
                                     {"columns", 1},
                                     {"showAllergens", true},
                                     {"items", rows}}});
    servedBundle = bundle;
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        const QString what = QStringLiteral("units and page marks, ") + QString::fromLatin1(screen.name);
        const CheckReport report = check(screen.width, screen.height, budgetFor({6000, 20000}));
        expectClean(report, what);
        const Json marks = report.facts.value("marks", Json::object()).value("broodjes", Json::array());
        ASSERT_GE(marks.size(), 2u) << what.toStdString() << " " << report.facts.dump();
        const QString last = QString::fromStdString(marks.back().get<std::string>());
        EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("^[1-9][0-9]*/[2-9][0-9]*$"))))
            << last.toStdString();
        screenshots(QStringLiteral("signage-units-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, {2800, 9800, 15000});
    }
}

// A bundle as any hub may send it: a list of 10 000 items, a title of 5 100 characters, a promotion of
// € 1234567,89, a canvas text long enough to run into the list beside it and a grid of 1 000 columns
// with an allergen code the player does not know.
// Without `longList`, the same bundle without the list of 10 000 items.
Json bigBundle(bool longList) {
    Json items = Json::array();
    for (int i = 0; i < 10000; ++i)
        items.push_back({{"id", "p" + std::to_string(i)},
                         {"name", "Artikel " + std::to_string(i)},
                         {"priceCents", 100 + i}});
    Json few = Json::array();
    for (int i = 0; i < 12; ++i)
        few.push_back({{"id", "k" + std::to_string(i)},
                       {"name", "Broodje " + std::to_string(i)},
                       {"priceCents", 450 + i},
                       {"allergens", Json::array({"gluten", "xyz"})}});
    std::string title;
    while (title.size() < 5100)
        title += "Lunch van de chef ";
    std::string text;
    while (text.size() < 420)
        text += "Vandaag verse erwtensoep met roggebrood en spek. ";
    Json bundle = {{"bundleVersion", "0123456789abcdef"},
                   {"generatedAt", "2026-03-01T10:00:00Z"},
                   {"screen", {{"number", 1}, {"name", "Bar"}, {"orientation", "landscape"}}},
                   {"branding", Json::object()},
                   {"designGenerated", false}};
    Json slides = Json::array();
    slides.push_back({{"id", "titel"},
                      {"type", "product_list"},
                      {"durationMs", 8000},
                      {"title", title},
                      {"columns", 1},
                      {"items", Json(std::vector<Json>(few.begin(), few.begin() + 6))}});
    slides.push_back({{"id", "duur"},
                      {"type", "promo"},
                      {"durationMs", 6000},
                      {"title", "Kreeft"},
                      {"priceCents", 123456789}});
    slides.push_back(
        {{"id", "tekst"},
         {"type", "canvas"},
         {"durationMs", 8000},
         {"elements", Json::array({{{"kind", "text"}, {"text", text}, {"x", 55}, {"y", 6}, {"width", 40}},
                                   {{"kind", "product_list"},
                                    {"x", 4},
                                    {"y", 30},
                                    {"width", 56},
                                    {"height", 64},
                                    {"items", Json(std::vector<Json>(few.begin(), few.begin() + 4))}}})}});
    slides.push_back({{"id", "kolommen"},
                      {"type", "product_grid"},
                      {"durationMs", 8000},
                      {"columns", 1000},
                      {"showAllergens", true},
                      {"items", few}});
    if (longList)
        slides.push_back({{"id", "lang"},
                          {"type", "product_list"},
                          {"durationMs", 12000},
                          {"columns", 2},
                          {"items", items}});
    bundle["slides"] = slides;
    return bundle;
}

TEST_F(SignageBoardBrowserTest, LongListsAndBigTextsStayReadable) {
    for (const Screen& screen : {kScreens[0], kScreens[1]}) {
        const QString what = QStringLiteral("long lists and big texts, ") + QString::fromLatin1(screen.name);
        // The long list plays the rows of its first pages that fit in its 12 s: checked on the landscape
        // screen only, which keeps the case's time down; its portrait pages are in the screenshots.
        const bool landscape = screen.width > screen.height;
        servedBundle = bigBundle(landscape);
        const CheckReport report = check(screen.width, screen.height, landscape ? 110000 : 45000);
        expectClean(report, what);
        servedBundle = bigBundle(true);
        screenshots(QStringLiteral("signage-big-") + QString::fromLatin1(screen.name), screen.width,
                    screen.height, {3000, 11000, 17500, 26000, 36000, 44000});
    }
}

// Read from 3 m on a small HD screen too: rows of at least 3 vmin, allergens named.
TEST_F(SignageBoardBrowserTest, AutomaticDesignReadsFromThreeMetresOnASmallScreen) {
    const std::vector<qint64> durations(4, 12000);
    const CheckReport report = check(1280, 720, budgetFor(durations));
    expectClean(report, QStringLiteral("automatic design, 1280 x 720"));
    screenshots(QStringLiteral("signage-auto-hd"), 1280, 720, slideMoments(durations));
}

// A list whose time allows fewer pages than its products need fills those pages at the smallest size before
// it leaves a product out (the checker fails a slide that leaves rows out at a larger size): twelve drinks
// in 6 s, eight dishes with their descriptions and allergens in 6 s. Product pictures that do not decode
// whole (a 300-byte png, half a jpg, half a png) are left out of a grid as they are of a promotion; the
// rows stay.
TEST_F(SignageBoardBrowserTest, ListsShowEveryProductThatFitsAndNoCutPicture) {
    const QDir media(store->mediaDirectory());
    const QByteArray png = *SignageHttpService::shippedAsset(QStringLiteral("assets/allergens/gluten.png"));
    const QByteArray jpg = checkFile(QStringLiteral("foto.jpg"));
    ASSERT_FALSE(jpg.isEmpty());
    writeFile(media.filePath(QStringLiteral("heel.png")), png);
    writeFile(media.filePath(QStringLiteral("kort.png")), png.left(300));
    writeFile(media.filePath(QStringLiteral("half.png")), png.left(png.size() / 2));
    writeFile(media.filePath(QStringLiteral("half.jpg")), jpg.left(jpg.size() / 2));
    hub->registerDatabase()
        .run([](AppDatabase& d) {
            const char* const pictures[] = {"heel", "heel", "heel", "kort", "half", "kort", nullptr};
            for (int i = 0; i < 7; ++i)
                if (pictures[i])
                    d.connection().execute("UPDATE \"products\" SET \"image_url\" = ? WHERE \"id\" = ?",
                                           QStringLiteral("/signage/v1/media/") +
                                               QString::fromLatin1(pictures[i]),
                                           QStringLiteral("cat-bier-%1").arg(i));
            // The half jpg under its own name.
            d.connection().execute("UPDATE \"products\" SET \"image_url\" = '/signage/v1/media/half.jpg' "
                                   "WHERE \"id\" = 'cat-bier-5'");
        })
        .waitForFinished();
    Json drinks = Json::array(), dishes = Json::array();
    for (std::size_t i = 0; i < 12; ++i)
        drinks.push_back(productId(menu()[0], i).toStdString());
    for (std::size_t i = 0; i < 8; ++i)
        dishes.push_back(productId(menu()[1], i).toStdString());
    // With the logo beside a promotion's long title, which it never covers.
    Json design = designOf(R"([
        {"id":"drinks12-6s","type":"product_list","durationMs":6000,"title":"Dranken","columns":1,
         "source":{"kind":"custom"}},
        {"id":"lange-titel","type":"promo","durationMs":6000,"priceCents":1450,
         "title":"Vandaag en morgen: verse stamppot boerenkool met rookworst, jus en piccalilly"},
        {"id":"food8-6s","type":"product_list","durationMs":6000,"title":"Lunch","columns":1,
         "showAllergens":true,"showDescription":true,"source":{"kind":"custom"}},
        {"id":"plaatjes","type":"product_grid","durationMs":8000,"title":"Bier","columns":4,
         "source":{"kind":"screen_category","id":"cat-bier"}}])",
                           R"({"logoMediaId":"heel"})");
    design["screens"][0]["slides"][0]["source"]["productIds"] = drinks;
    design["screens"][0]["slides"][2]["source"]["productIds"] = dishes;
    store->save(SignageDesign::fromJson(design));
    const std::vector<qint64> durations = {6000, 6000, 6000, 8000};
    struct Run {
        Screen screen;
        int drinksShown; // at least; 12: all
    };
    // At 3.9 vmin (42 px on 1080 lines) a 1080-line landscape page holds 8 of the drinks.
    for (const Run& run : {Run{kScreens[0], 8}, Run{kScreens[1], 12}, Run{{"hd", 1280, 720}, 8}}) {
        const QString what = QStringLiteral("fitting lists, ") + QString::fromLatin1(run.screen.name);
        const CheckReport report = check(run.screen.width, run.screen.height, budgetFor(durations));
        expectClean(report, what);
        const Json cut = report.facts.value("cut", Json::object());
        EXPECT_GE(cut.value("drinks12-6s", 12), run.drinksShown) << what.toStdString() << " " << cut.dump();
        // A second column would show more of the one-column drinks: the hub hears it with the cut.
        if (cut.contains("drinks12-6s")) {
            const std::vector<SignageCut> told = signage.service->cuts().current();
            const auto drinks = std::find_if(told.begin(), told.end(), [](const SignageCut& c) {
                return c.slideId == QStringLiteral("drinks12-6s");
            });
            ASSERT_NE(drinks, told.end()) << what.toStdString();
            EXPECT_EQ(drinks->shown, cut.value("drinks12-6s", 0)) << what.toStdString();
            EXPECT_EQ(drinks->widerColumns, 2) << what.toStdString();
            EXPECT_GT(drinks->widerShown, drinks->shown) << what.toStdString();
        }
        EXPECT_EQ(report.facts.value("slides", Json::object())
                      .value("plaatjes", Json::object())
                      .value("itemPictures", -1),
                  3)
            << what.toStdString();
        screenshots(QStringLiteral("signage-fitting-") + QString::fromLatin1(run.screen.name),
                    run.screen.width, run.screen.height, slideMoments(durations));
    }
}

// A product picture on a host that accepts and never answers holds neither the slide before its list nor
// the list: each keeps its durationMs, the list's rows show without the picture. Real time: a request that is
// never answered holds the browser's virtual time still.
TEST_F(SignageRecoveryBrowserTest, AStalledPictureNeverHoldsASlide) {
    QTcpServer stalled;
    ASSERT_TRUE(stalled.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> held; // accepted, read, never answered (the server owns them)
    QObject::connect(&stalled, &QTcpServer::newConnection, &stalled, [&stalled, &held] {
        while (QTcpSocket* socket = stalled.nextPendingConnection())
            held.push_back(socket);
    });
    const quint16 port = stalled.serverPort();
    hub->registerDatabase()
        .run([port](AppDatabase& d) {
            d.connection().execute("UPDATE \"products\" SET \"image_url\" = 'http://127.0.0.1:' || ? || "
                                   "'/bier/' || \"id\" || '.png' WHERE \"id\" LIKE 'cat-bier-%'",
                                   QString::number(port));
        })
        .waitForFinished();
    store->save(SignageDesign::fromJson(designOf(R"([
        {"id":"actie","type":"promo","durationMs":6000,"title":"Vrijdagborrel","priceCents":1250},
        {"id":"stil","type":"product_list","durationMs":6000,"title":"Bier","columns":1,
         "source":{"kind":"screen_category","id":"cat-bier"}}])")));
    const CheckReport report = check(1920, 1080, 20000, QStringLiteral("hold=16000"), false);
    expectClean(report, QStringLiteral("stalled pictures"));
    EXPECT_GE(report.slidesSeen.size(), 3) << report.slidesSeen.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(held.empty()) << "the player asked the stalled host for its pictures";
    EXPECT_EQ(
        report.facts.value("slides", Json::object()).value("stil", Json::object()).value("itemPictures", -1),
        0);
}

} // namespace signage_browser_test
