// The kiosk screensaver: reading its configuration, the slide cycling and its bounds, which image
// addresses may be loaded (with the size limit, over loopback), and the overlay on screen.

#include "app/controls/kiosk_screensaver.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QBuffer>
#include <QDir>
#include <QPromise>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace kiosk_screensaver_test {

using venquil::testing::QmlScreenHarness;

// A plain filled image. The default of 64 by 36 is what the HTTP test expects back after loading.
QImage colouredImage(QRgb colour, QSize size = QSize(64, 36)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Answers at once: an image for the known addresses, a failure for the others.
class FakeSlideLoader : public KioskSlideImageLoader {
public:
    // Keyed by the full address text. Fill it before the model gets its configuration, because an
    // address that is absent at the moment of loading fails.
    std::map<QString, QImage> images;
    // Every requested address in order, failed ones included, so a test can count the loads.
    QStringList asked;

    // The future is already finished when it is returned. A failure travels inside it as an
    // exception and is not thrown from load() itself.
    QFuture<QImage> load(const QUrl& url) override {
        asked.append(url.toString());
        QPromise<QImage> promise;
        promise.start();
        const auto found = images.find(url.toString());
        if (found == images.end())
            promise.setException(std::make_exception_ptr(std::runtime_error("niet gevonden")));
        else
            promise.addResult(found->second);
        // Needed for both outcomes: a promise destroyed without finish() cancels its future.
        promise.finish();
        return promise.future();
    }
};

// Puts the fake in place for the models that a test creates. The loader member is initialised
// before the constructor body runs, although it is declared below it, so it can be handed over
// there.
class WithFakeLoader : public ::testing::Test {
protected:
    WithFakeLoader() { KioskScreensaverModel::setSharedLoader(loader); }
    // The loader is shared by all models, so it is withdrawn here; otherwise the next test would
    // inherit this fake and its images.
    ~WithFakeLoader() override { KioskScreensaverModel::setSharedLoader(nullptr); }
    std::shared_ptr<FakeSlideLoader> loader = std::make_shared<FakeSlideLoader>();
};

// Makes slide-0 up to slide-(n-1); zero slides gives an empty list. The fake knows none of these
// addresses unless a test adds them, which is enough for tests of the index and the timer.
KioskScreensaverConfig configWith(int slides, int durationSeconds) {
    KioskScreensaverConfig config;
    config.slideDurationSeconds = durationSeconds;
    for (int i = 0; i < slides; ++i)
        config.items.append(
            {QStringLiteral("image"), QStringLiteral("https://cdn.example.test/slide-%1.png").arg(i)});
    return config;
}

TEST(KioskScreensaverRules, HintBoundsAndAllowedAddresses) {
    EXPECT_EQ(kioskScreensaverHint(true), "Tik om te bestellen");
    EXPECT_EQ(kioskScreensaverHint(false), "Raak het scherm aan om verder te gaan");
    EXPECT_EQ(kioskSlideIntervalMs(5), 5000);
    // One second is the lower bound, for zero and for negative durations alike.
    EXPECT_EQ(kioskSlideIntervalMs(0), 1000);
    EXPECT_EQ(kioskSlideIntervalMs(-3), 1000);
    EXPECT_EQ(kioskSlideIndexWithin(2, 3), 2);
    // An index past the end goes back to the first slide, not to the last one: 2 of 2 becomes 0.
    // An empty list gives 0 as well.
    EXPECT_EQ(kioskSlideIndexWithin(2, 2), 0);
    EXPECT_EQ(kioskSlideIndexWithin(0, 0), 0);

    QTemporaryDir app;
    QTemporaryDir elsewhere;
    QDir(app.path()).mkpath("assets/slides");
    // An empty file will do, because the rule looks at the address and at whether the file exists,
    // not at its content.
    QFile(QDir(app.path()).filePath("assets/slides/a.png")).open(QIODevice::WriteOnly);
    QFile(QDir(elsewhere.path()).filePath("b.png")).open(QIODevice::WriteOnly);
    const QStringList folders{app.path()};
    // Web addresses need http or https and a host. Local files must exist inside one of the given
    // folders and be written as a file address, so the bare relative path is refused although that
    // file exists. The last row starts with the allowed folder but climbs out of it with "..", so
    // the path has to be resolved before it is compared.
    const std::pair<QString, bool> cases[] = {
        {"http://192.0.2.1/slide.png", true},
        {"https://cdn.example.test/slide.png", true},
        {"ftp://cdn.example.test/slide.png", false},
        {"data:image/png;base64,AAAA", false},
        {"qrc:/slide.png", false},
        {"assets/slides/a.png", false},
        {"https://", false},
        {QUrl::fromLocalFile(app.path() + "/assets/slides/a.png").toString(), true},
        {QUrl::fromLocalFile(app.path() + "/assets/slides/missing.png").toString(), false},
        {QUrl::fromLocalFile(elsewhere.path() + "/b.png").toString(), false},
        {QUrl::fromLocalFile(app.path() + "/../" + QFileInfo(elsewhere.path()).fileName() + "/b.png")
             .toString(),
         false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(kioskSlideUrlAllowed(QUrl(url), folders), allowed) << url.toStdString();
}

// The ticks are played by calling nextSlide(), which keeps the test free of real waiting. A new
// configuration may arrive at any moment, so the index has to stay valid after each one.
TEST_F(WithFakeLoader, CyclesThroughTheSlidesOnlyWithTwoOrMore) {
    KioskScreensaverModel model;
    model.setConfig(configWith(0, 5));
    EXPECT_TRUE(model.brandingOnly());
    EXPECT_FALSE(model.slideTimerActive());

    model.setConfig(configWith(1, 5));
    EXPECT_FALSE(model.slideTimerActive());

    model.setConfig(configWith(3, 5));
    ASSERT_TRUE(model.slideTimerActive());
    EXPECT_EQ(model.slideTimerIntervalMs(), 5000);
    // Starts with the slide that shows before any tick; three ticks over three slides then end at
    // 0 again.
    QList<int> shown{model.index()};
    for (int tick = 0; tick < 3; ++tick) {
        model.nextSlide();
        shown.append(model.index());
    }
    EXPECT_EQ(shown, QList<int>({0, 1, 2, 0}));

    // A duration of zero still waits a second.
    model.setConfig(configWith(3, 0));
    EXPECT_EQ(model.slideTimerIntervalMs(), 1000);

    // Fewer items while the last slide shows: back to a slide that exists; with one item the show stops.
    model.nextSlide();
    model.nextSlide();
    ASSERT_EQ(model.index(), 2);
    // Index 2 does not exist among two slides, so it falls back to 0, and the timer keeps running
    // because two are enough to cycle.
    model.setConfig(configWith(2, 0));
    EXPECT_EQ(model.index(), 0);
    EXPECT_TRUE(model.slideTimerActive());
    model.nextSlide();
    // Setting an equal configuration must not restart the show, or a repeated update would keep it
    // on the first slide.
    model.setConfig(configWith(2, 0)); // nothing that matters changed: the index stays
    EXPECT_EQ(model.index(), 1);
    // The index was 1 and only slide 0 is left.
    model.setConfig(configWith(1, 0));
    EXPECT_EQ(model.index(), 0);
    EXPECT_FALSE(model.slideTimerActive());

    // dismiss() asks by signal; closing the overlay is left to whoever listens.
    QSignalSpy dismissed(&model, &KioskScreensaverModel::dismissRequested);
    model.dismiss();
    EXPECT_EQ(dismissed.count(), 1);
}

// The hint's pulse and the branding's breath: ease in and out, up in half a period and down in the other,
// for about a minute; then the branding stands sharp and at its size and the hint at full strength.
TEST(KioskScreensaverRules, PulsesRiseAndFallWithEasingForAMinute) {
    // With a half period of 1200 ms, 300 ms is a quarter of the way up: 2 * 0.25 * 0.25 = 0.125.
    // At 900 ms it is 1 - 0.125 = 0.875. At 1800 ms the value is halfway down, at 3000 ms halfway
    // up in the next period, and a time before the start gives 0.
    const std::pair<qint64, double> hint[] = {{0, 0},      {300, 0.125}, {600, 0.5},  {900, 0.875}, {1200, 1},
                                              {1800, 0.5}, {2400, 0},    {3000, 0.5}, {-5, 0}};
    for (const auto& [ms, value] : hint) {
        EXPECT_NEAR(kioskPulseAt(ms, kKioskHintHalfPeriodMs), value, 1e-9) << ms;
        EXPECT_NEAR(kioskHintOpacityAt(ms), value, 1e-9) << ms;
    }
    // The branding breathes more slowly: its top comes at 2600 ms, so 1300 ms is halfway up.
    EXPECT_NEAR(kioskBrandingPhaseAt(2600), 1, 1e-9);
    EXPECT_NEAR(kioskBrandingPhaseAt(1300), 0.5, 1e-9);
    // A half period of zero gives 0 and does not divide by it.
    EXPECT_EQ(kioskPulseAt(500, 0), 0);

    // About a minute, and each ends where it stays: no jump.
    EXPECT_GE(kKioskPulsesEndMs, 60'000);
    EXPECT_LE(kKioskPulsesEndMs, 65'000);
    // The two stop at opposite ends of the curve, the branding at its bottom and the hint at its
    // top. Changing a half period or an end time without the other would make the last step jump.
    EXPECT_NEAR(kioskBrandingPhaseAt(kKioskBrandingEndMs - 1), 0, 1e-5);
    EXPECT_NEAR(kioskHintOpacityAt(kKioskHintEndMs - 1), 1, 1e-5);
    // Compared exactly, unlike the values on the curve: once the pulses are over, these are fixed
    // end values however late it is.
    for (const qint64 ms : {kKioskPulsesEndMs, kKioskPulsesEndMs + 1300, 10 * kKioskPulsesEndMs}) {
        EXPECT_EQ(kioskBrandingPhaseAt(ms), 0) << ms;
        EXPECT_EQ(kioskHintOpacityAt(ms), 1) << ms;
    }

    // The pulses step ten times a second from when the overlay comes up until their end or a tap.
    KioskScreensaverModel model;
    EXPECT_FALSE(model.pulsing());
    model.setOnScreen(true);
    EXPECT_TRUE(model.pulsing());
    EXPECT_EQ(model.pulseStepIntervalMs(), 100);
    QSignalSpy steps(&model, &KioskScreensaverModel::hintOpacityChanged);
    QSignalSpy breaths(&model, &KioskScreensaverModel::brandingPhaseChanged);
    // The one real wait here: it shows that the model's own timer makes steps. After this the time
    // is given by hand.
    EXPECT_TRUE(steps.wait(1000));
    // The argument is the time since the start, not an addition to it. At 1200 ms the hint is at
    // its top, while the branding is at 1200 / 2600 of its rise, about 0.426.
    model.stepPulses(1200);
    EXPECT_EQ(model.hintOpacity(), 1);
    EXPECT_NEAR(model.brandingPhase(), kioskPulseAt(1200, kKioskBrandingHalfPeriodMs), 1e-9);
    model.stepPulses(kKioskPulsesEndMs);
    EXPECT_FALSE(model.pulsing());
    EXPECT_EQ(model.brandingPhase(), 0);
    EXPECT_EQ(model.hintOpacity(), 1);
    // A value that stays is not signalled again.
    const qsizetype hintSteps = steps.count();
    const qsizetype breathSteps = breaths.count();
    model.stepPulses(kKioskPulsesEndMs + 100);
    EXPECT_EQ(steps.count(), hintSteps);
    EXPECT_EQ(breaths.count(), breathSteps);

    // Coming up again restarts the pulses from zero, even though they had run to their end.
    model.setOnScreen(false);
    model.setOnScreen(true);
    EXPECT_TRUE(model.pulsing());
    EXPECT_EQ(model.hintOpacity(), 0);
    // A tap ends the pulses early, without waiting for the overlay to go off screen.
    model.dismiss();
    EXPECT_FALSE(model.pulsing());
}

TEST_F(WithFakeLoader, ASlideWithoutItsImageShowsTheBrandingInItsPlace) {
    loader->images["https://cdn.example.test/slide-0.png"] = colouredImage(0xFFCC3333);
    KioskScreensaverModel model;
    model.setConfig(configWith(2, 5));
    // The revision also rises for a load that failed, so 2 means that both slides have their
    // outcome. Waiting for slideReady(1) would never end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.imagesRevision() == 2; }, 2000));
    EXPECT_TRUE(model.slideReady(0));
    EXPECT_FALSE(model.slideReady(1));
    // An index outside the list is simply not ready.
    EXPECT_FALSE(model.slideReady(7));
    EXPECT_EQ(loader->asked.size(), 2);
}

// Serves one fixed HTTP answer to every connection on a loopback port.
class OneAnswerServer {
public:
    // Port 0 lets the system choose a free port, which url() reads back, so several servers can
    // run side by side. The handler captures this, so the object must stay where it was made.
    explicit OneAnswerServer(QByteArray answer) : _answer(std::move(answer)) {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, hence the loop.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request is read and dropped, since the answer is the same for whatever
                    // was asked.
                    socket->readAll();
                    socket->write(_answer);
                    // Closes after the written bytes have gone out, so the answer is not cut off.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/slide.png").arg(_server.serverPort()));
    }

private:
    QByteArray _answer;
    QTcpServer _server;
};

// Encodes in memory, so the HTTP answers need no file on disk and their length is known for the
// header.
QByteArray pngBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    colouredImage(0xFF3366CC).save(&buffer, "PNG");
    return bytes;
}

// The image of a finished load; a failed load throws its error.
QImage awaitImage(QFuture<QImage> future) {
    // Waiting this way keeps the event loop running. The server lives in the same thread as the
    // test and could not answer if this blocked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10'000));
    // Rethrows an exception stored in the future, which is what the EXPECT_THROW checks rely on.
    return future.result();
}

TEST(DefaultKioskSlideImageLoader, LoadsOverHttpWithinTheLimitAndRefusesOtherAddresses) {
    const QByteArray png = pngBytes();
    OneAnswerServer good("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                         QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png);
    // Announces one byte more than the limit but carries the same small PNG, so the limit can be
    // tested without sending that much data.
    OneAnswerServer huge("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                         QByteArray::number(DefaultKioskSlideImageLoader::kMaxBytes + 1) +
                         "\r\nConnection: close\r\n\r\n" + png);
    DefaultKioskSlideImageLoader loader;

    const QImage image = awaitImage(loader.load(good.url()));
    EXPECT_EQ(image.size(), QSize(64, 36));

    EXPECT_THROW(awaitImage(loader.load(huge.url())), std::exception);
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath("slide.png");
    // A proper image, so the load is refused for its place and not for its content.
    colouredImage(0xFF000000).save(outside);
    EXPECT_THROW(awaitImage(loader.load(QUrl::fromLocalFile(outside))), std::exception);
    EXPECT_THROW(awaitImage(loader.load(QUrl("ftp://127.0.0.1/slide.png"))), std::exception);
}

class ScreensaverScreenTest : public WithFakeLoader {
protected:
    // The configuration and the hint go in as initial properties of the root, and the overlay
    // binds to them. The root also counts the dismissals, which a test reads back through
    // harness.root().
    bool load(QmlScreenHarness& harness, const QString& json, const QString& hint) {
        return harness.loadInline(
            "import QtQuick\nimport Venquil.Controls\n"
            "Item { property string json; property string hint; property int dismissals: 0\n"
            "  KioskScreensaverOverlay { objectName: \"overlay\"; anchors.fill: parent;"
            " configJson: json; hintText: hint; onDismiss: parent.dismissals++ } }",
            {{"json", json}, {"hint", hint}});
    }
};

TEST_F(ScreensaverScreenTest, ShowsTheBrandingWithoutSlidesAndATapDismisses) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(1024, 600));
    // An empty object has no items, which must give the branding and not an empty screen.
    ASSERT_TRUE(load(harness, QStringLiteral("{}"), kioskScreensaverHint(true)))
        << harness.errors().toStdString();
    EXPECT_TRUE(harness.isShown("kiosk-branding"));
    EXPECT_EQ(harness.property("kiosk-screensaver-hint", "text").toString(), "Tik om te bestellen");
    const QQuickItem* hint = harness.find("kiosk-screensaver-hint");
    // The bottom of the hint lies 48 above the lower edge, at 552 on this screen of 600 high.
    EXPECT_NEAR(hint->mapToScene(QPointF(0, hint->height())).y(), 600 - 48, 0.5);
    // The hint reaches its top at 1200 ms, so after 1300 ms it is almost at full strength.
    QTest::qWait(1300); // let the hint pulse in for the picture
    harness.saveScreenshot(QStringLiteral("kiosk_screensaver_branding"));
    ASSERT_TRUE(harness.click("kiosk-screensaver-tap"));
    EXPECT_EQ(harness.root()->property("dismissals").toInt(), 1);
}

// A register sits on its screensaver for hours: the branding screen and a slide with the pulsing hint draw
// about ten frames a second (the pulse's steps), never a frame for every refresh of the screen, and none
// once the pulses ended.
TEST_F(ScreensaverScreenTest, DrawsAtTheRateOfItsPulseOnly) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // The image must be known before load(), as the overlay asks for it when it gets its
    // configuration.
    loader->images["https://cdn.example.test/a.png"] = colouredImage(0xFF2E7D32, QSize(160, 90));
    // Neither case has a slide timer, as that needs two slides; the pulses are what should cause
    // frames here.
    const std::pair<const char*, QString> cases[] = {
        {"branding", QStringLiteral("{}")},
        {"one slide", QStringLiteral(R"({"items": [{"url": "https://cdn.example.test/a.png"}]})")},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        QmlScreenHarness harness(QSize(1280, 720));
        ASSERT_TRUE(load(harness, json, kioskScreensaverHint(false))) << harness.errors().toStdString();
        // Frames for building the page and showing the image must be over before the count starts.
        harness.settle();
        // Three seconds allow 3 * 14 = 42 frames and require at least 3 * 2 = 6. Drawing at 60 a
        // second would give 180.
        constexpr int kMs = 3000;
        const int frames = harness.framesDrawnDuring(kMs);
        // Ten steps a second, with room for a slow machine's late frames; every-frame drawing gives 60.
        EXPECT_LE(frames, kMs / 1000 * 14) << frames << " frames in " << kMs << " ms";
        // The pulse still moves.
        EXPECT_GE(frames, kMs / 1000 * 2) << frames << " frames in " << kMs << " ms";

        // A minute on: the screen stands still and draws nothing.
        auto* model = harness.find("overlay")->property("screensaverModel").value<KioskScreensaverModel*>();
        ASSERT_NE(model, nullptr);
        // Jumps to the end of the pulses instead of waiting a minute for it.
        model->stepPulses(kKioskPulsesEndMs);
        EXPECT_FALSE(model->pulsing());
        // The jump itself still has to be drawn, so that frame is let through before counting down
        // to exactly zero.
        harness.settle();
        EXPECT_EQ(harness.framesDrawnDuring(1000), 0);
        // Read from the item and not the model: the hint must stay readable once nothing moves any
        // more.
        EXPECT_NEAR(harness.property("kiosk-screensaver-hint-pulse", "opacity").toDouble(), 1, 1e-9);
    }
}

// The second address is unknown to the fake, so its load fails while the first one succeeds.
TEST_F(ScreensaverScreenTest, ShowsTheSlideImagesAndTheBrandingForOneThatFailed) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    loader->images["https://cdn.example.test/a.png"] = colouredImage(0xFF2E7D32, QSize(160, 90));
    QmlScreenHarness harness(QSize(1024, 600));
    ASSERT_TRUE(load(
        harness,
        QStringLiteral(R"({"slideDurationSeconds": 5, "items": [{"url": "https://cdn.example.test/a.png"},)"
                       R"( {"url": "https://cdn.example.test/kapot.png"}]})"),
        kioskScreensaverHint(false)))
        << harness.errors().toStdString();
    // Loading finishes through the event loop, so the image may appear a little later than the
    // overlay.
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown("kiosk-slide-image-0"); }));
    EXPECT_FALSE(harness.isShown("kiosk-branding"));
    EXPECT_EQ(harness.property("kiosk-screensaver-hint", "text").toString(),
              "Raak het scherm aan om verder te gaan");
    QTest::qWait(1300);
    harness.saveScreenshot(QStringLiteral("kiosk_screensaver_slide"));

    auto* model = harness.find("overlay")->property("screensaverModel").value<KioskScreensaverModel*>();
    ASSERT_NE(model, nullptr);
    // Moves on by hand instead of waiting the five seconds of the slide timer.
    model->nextSlide();
    // The failed slide cross-fades in as the branding screen.
    ASSERT_TRUE(harness.waitFor([&] { return !harness.isShown("kiosk-slide-0"); }, 3000));
    // The slide itself still takes its turn; what is missing is the image inside it.
    EXPECT_TRUE(harness.isShown("kiosk-slide-1"));
    EXPECT_FALSE(harness.isShown("kiosk-slide-image-1"));
    harness.saveScreenshot(QStringLiteral("kiosk_screensaver_failed_slide"));
}

} // namespace kiosk_screensaver_test
