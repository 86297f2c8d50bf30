/*
 * Runs a signage hub on loopback and checks how it serves bundles and media when several callers
 * ask at once. PendingGet sends a request and collects the answer through the event loop, while
 * ReaderGate blocks the reader thread so that a build stays pending for as long as a test needs.
 * The usual order is to close the gate, send requests, wait until waitingFor counts them, act,
 * then release and compare answers and build counts. The last two tests need no gate: one sends a
 * large clip to three callers, the other cuts a design that exceeds its limit.
 */
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/http/lan_http_server.h"
#include "services/signage/signage_design_store.h"
#include "services/signage/signage_http_service.h"
#include "support/hub_test_server.h"
#include "support/loopback_wait.h"
#include "support/qstring_print.h"
#include "support/sales_fixtures.h"
#include "support/signage_test_hub.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

namespace signage_bundle_load_test {

using namespace venquil;
using namespace venquil::testing;

constexpr int kWaitMs = 10'000;

// One GET on a connection of its own, read as it arrives; the server closes after the answer.
class PendingGet {
public:
    PendingGet(quint16 port, const QString& target) {
        QObject::connect(&_socket, &QTcpSocket::readyRead, [this] { _raw += _socket.readAll(); });
        // Bytes that came in with the close are read here, before done() turns true, so a finished
        // answer is complete.
        QObject::connect(&_socket, &QTcpSocket::disconnected, [this] {
            _raw += _socket.readAll();
            _ended = true;
        });
        _socket.connectToHost(QHostAddress::LocalHost, port);
        // The socket is still connecting; Qt buffers the request and sends it once the connection
        // stands.
        _socket.write("GET " + target.toUtf8() + " HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n\r\n");
    }

    bool done() const { return _ended; }
    bool nothingYet() const { return _raw.isEmpty(); }
    // abort() drops the connection at once, without first sending what is still buffered, like a
    // TV that is switched off.
    void leave() { _socket.abort(); }
    // In "HTTP/1.1 200 OK" the code starts at index 9. An answer that has not arrived yet gives 0.
    int status() const { return _raw.mid(9, 3).toInt(); }
    // The name must be given in lower case, as only the received line is lowered. The value keeps
    // its own case, and trimmed() also removes the carriage return that splitting on the newline
    // leaves behind.
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : _raw.left(_raw.indexOf("\r\n\r\n")).split('\n'))
            if (line.toLower().startsWith(name + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
    QByteArray body() const { return _raw.mid(_raw.indexOf("\r\n\r\n") + 4); }
    // A body that is not JSON gives a discarded value instead of an exception from the parser.
    Json json() const { return Json::parse(body().toStdString(), nullptr, false); }

private:
    QTcpSocket _socket;
    QByteArray _raw;
    bool _ended = false;
};

// Holds the reader's one thread, as a long build does, until released.
class ReaderGate {
public:
    explicit ReaderGate(AppDatabase& reader) {
        // The job holds its own copy of the shared future, so it does not refer to the gate's
        // members while it waits.
        _held = reader.run([opened = _opened](AppDatabase&) { opened.wait(); });
    }
    // A failed ASSERT leaves the test early; the destructor then still frees the reader thread
    // before the fixture is torn down.
    ~ReaderGate() { release(); }
    void release() {
        // Tests release by hand and the destructor does so again. A second set_value on the same
        // promise would throw.
        if (_released)
            return;
        _released = true;
        _open.set_value();
        settled(_held);
    }

private:
    std::promise<void> _open;
    // Must stay below _open, which has to exist before its future can be taken.
    std::shared_future<void> _opened = _open.get_future().share();
    QFuture<void> _held;
    bool _released = false;
};

class SignageBundleLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seeding job is waited for, so that the rows are in place before a test sends its
        // first request.
        signage.hub->registerDatabase()
            .run([](AppDatabase& d) {
                seedProduct(d, sampleProduct(QStringLiteral("p1"), QStringLiteral("Koffie")));
                seedPrice(d, samplePrice(QStringLiteral("price-p1"), QStringLiteral("p1"),
                                         QStringLiteral("default"), 275, true));
            })
            .waitForFinished();
        // Screen 1 shows product p1, so its bundle carries a price from the database, 275 cents at
        // first. Screen 2 has no slides and serves as the other screen.
        signage.store->save(SignageDesign::fromJson(Json::parse(
            R"({"screens":[{"number":1,"name":"Bar","slides":[{"id":"s1","type":"product_list",
                "source":{"kind":"custom","productIds":["p1"]}}]},{"number":2,"name":"Terras"}]})")));
    }

    quint16 port() { return signage.hub->port(); }
    SignageHttpService::BuildCounts counts() { return signage.service->buildCounts(); }
    std::unique_ptr<PendingGet> get(const QString& target) {
        return std::make_unique<PendingGet>(port(), target);
    }
    static bool allDone(const std::vector<std::unique_ptr<PendingGet>>& gets) {
        return std::all_of(gets.begin(), gets.end(), [](const auto& get) { return get->done(); });
    }

    SignageTestHub signage;
};

TEST_F(SignageBundleLoadTest, TheRegistersOwnWorkGoesOnWhileABundleIsBeingBuilt) {
    // The gate has to close before the request goes out, or the build could be over before the
    // sale starts.
    ReaderGate gate(signage.service->reader());
    const auto tv = get(QStringLiteral("/signage/v1/bundle?s=1"));
    // Only once the service counts the caller is a build really pending; without this wait,
    // nothingYet() below could hold merely because the request had not arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return signage.service->waitingFor(1) == 1; }, kWaitMs));

    // A sale's job on the register's worker ends while the build still waits for the reader.
    QFuture<void> sale = signage.hub->registerDatabase().run([](AppDatabase& d) {
        ProductPriceEntry price = *ProductPriceRepository(d).findById(QStringLiteral("price-p1"));
        price.priceCents = 295;
        ProductPriceRepository(d).update(price);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sale.isFinished(); }, kWaitMs));
    EXPECT_TRUE(tv->nothingYet());

    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tv->done(); }, kWaitMs));
    ASSERT_EQ(tv->status(), 200);
    // The reader sees what the register committed.
    EXPECT_EQ(tv->json().at("slides")[0].at("items")[0].at("priceCents"), 295);
}

TEST_F(SignageBundleLoadTest, RequestsForAScreenDuringItsBuildShareThatBuild) {
    const HubTestReply first = signage.hub->get(QStringLiteral("/signage/v1/bundle?s=1"));
    ASSERT_EQ(first.status, 200);
    const QString version = QString::fromStdString(first.json().at("bundleVersion").get<std::string>());
    // Taken after the first answer, so the differences below cover only the four requests held at
    // the gate.
    const SignageHttpService::BuildCounts before = counts();

    // Three TVs of screen 1 and one of screen 2 at once: the hub handles four requests of callers that are
    // not paired at a time.
    ReaderGate gate(signage.service->reader());
    std::vector<std::unique_ptr<PendingGet>> bar;
    // Only the first caller sends the version it already has, so one build has to yield both a 304
    // and full answers.
    for (int i = 0; i < 3; ++i)
        bar.push_back(get(i < 1 ? QStringLiteral("/signage/v1/bundle?s=1&v=") + version
                                : QStringLiteral("/signage/v1/bundle?s=1")));
    const auto terras = get(QStringLiteral("/signage/v1/bundle?s=2"));
    // All four must be waiting before the release; a late one could miss the build it is meant to
    // share.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return signage.service->waitingFor(1) == 3 && signage.service->waitingFor(2) == 1; }, kWaitMs));
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return allDone(bar) && terras->done(); }, kWaitMs));

    // Each caller's own version check over the one build.
    EXPECT_EQ(bar[0]->status(), 304);
    EXPECT_TRUE(bar[0]->body().isEmpty());
    ASSERT_EQ(bar[1]->status(), 200);
    ASSERT_EQ(bar[2]->status(), 200);
    EXPECT_EQ(bar[1]->json().at("bundleVersion").get<std::string>(), version.toStdString());
    EXPECT_EQ(bar[1]->body(), bar[2]->body()); // the same build, to its "generatedAt"
    EXPECT_EQ(terras->json().at("screen").at("name"), "Terras");

    const SignageHttpService::BuildCounts after = counts();
    EXPECT_EQ(after.started - before.started, 2); // one per screen
    // Three callers for screen 1 make one start and two joins; the single caller for screen 2
    // joins nobody.
    EXPECT_EQ(after.joined - before.joined, 2);
    EXPECT_EQ(after.built - before.built, 2);
}

TEST_F(SignageBundleLoadTest, ABuildWhoseCallersAllLeftStops) {
    const SignageHttpService::BuildCounts before = counts();
    ReaderGate gate(signage.service->reader());
    std::vector<std::unique_ptr<PendingGet>> tvs;
    tvs.push_back(get(QStringLiteral("/signage/v1/bundle?s=1")));
    tvs.push_back(get(QStringLiteral("/signage/v1/bundle?s=1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return signage.service->waitingFor(1) == 2; }, kWaitMs));
    for (const auto& tv : tvs)
        tv->leave();
    const LanHttpServer& http = *signage.hub->server().http();
    // The server must have noticed both departures before the reader is freed, or the build could
    // run on for callers it still counts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.openConnections() == 0; }, kWaitMs));

    gate.release();
    // Two callers left, but they shared one build, so one cancellation is counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counts().cancelled - before.cancelled == 1; }, kWaitMs));
    EXPECT_EQ(counts().built, before.built);

    // The next caller gets a build of its own.
    const HubTestReply next = signage.hub->get(QStringLiteral("/signage/v1/bundle?s=1"));
    EXPECT_EQ(next.status, 200);
    // Two starts, the abandoned build and the new one, against a single finished build.
    EXPECT_EQ(counts().started - before.started, 2);
    EXPECT_EQ(counts().built - before.built, 1);
}

TEST_F(SignageBundleLoadTest, MediaGoOutInChunksWhateverTheirSize) {
    constexpr qsizetype kSize = 8 * 1024 * 1024;
    QByteArray clip(kSize, Qt::Uninitialized);
    // The pattern repeats every 251 bytes, which does not divide a power of two, so misplaced
    // chunks show up. At offset 65536, for example, the remainder is 25 and the byte is 175, where
    // offset 0 has 0.
    for (qsizetype i = 0; i < kSize; ++i)
        clip[i] = static_cast<char>(i * 7 % 251);
    QDir().mkpath(signage.store->mediaDirectory());
    QFile file(QDir(signage.store->mediaDirectory()).filePath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(clip), kSize);
    file.close();

    std::vector<std::unique_ptr<PendingGet>> tvs;
    for (int i = 0; i < 3; ++i)
        tvs.push_back(get(QStringLiteral("/signage/v1/media/clip")));
    // Three clips of 8 MiB make 24 MiB over loopback, hence 40 seconds instead of 10.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allDone(tvs); }, 4 * kWaitMs));
    for (const auto& tv : tvs) {
        EXPECT_EQ(tv->status(), 200);
        EXPECT_EQ(tv->header("content-type"), "video/mp4");
        EXPECT_EQ(tv->header("content-length"), QByteArray::number(kSize));
        EXPECT_EQ(tv->header("cache-control"), "public, max-age=31536000, immutable");
        // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of bytes.
        EXPECT_TRUE(tv->body() == clip);
    }
    const HubTestReply head = signage.hub->request("HEAD", QStringLiteral("/signage/v1/media/clip"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers.value("content-length"), QByteArray::number(kSize));
    EXPECT_TRUE(head.body.isEmpty());

    // No answer held the file whole: what waited to be sent stayed within a few chunks.
    EXPECT_LT(signage.hub->server().http()->peakAnswerBacklog(), 512 * 1024);
}

TEST(SignageBundleBounds, ADesignOverALimitIsCutAndLoggedOnce) {
    SignageTestHub signage({}, SignageBundleLimits{.slides = 1});
    signage.hub->registerDatabase()
        .run([](AppDatabase&) {})
        .waitForFinished(); // the register opened its file
    signage.store->save(SignageDesign::fromJson(Json::parse(
        R"({"screens":[{"number":1,"slides":[{"id":"a","type":"promo"},{"id":"b","type":"promo"},
            {"id":"c","type":"promo"}]}]})")));
    // The log is shared by the whole process; clearing it after the setup leaves only what the two
    // polls add.
    PilotDiag::clearForTests();
    // The second poll meets the same design that is over its limit, and must be cut again without
    // a second log entry.
    for (int poll = 0; poll < 2; ++poll) {
        const HubTestReply reply = signage.hub->get(QStringLiteral("/signage/v1/bundle?s=1"));
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.json().at("slides").size(), 1u);
    }
    int logged = 0;
    // Each comparison adds 0 or 1. The whole text is matched, so a change in its wording or in
    // either number makes the count 0.
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        logged +=
            entry.message ==
            QStringLiteral("[signage] bundel voor scherm 1 begrensd: ten hoogste 1 dia's per scherm (het "
                           "ontwerp heeft er 3)");
    EXPECT_EQ(logged, 1);
}

} // namespace signage_bundle_load_test
