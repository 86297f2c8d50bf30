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

QImage colouredImage(QRgb colour, QSize size = QSize(64, 36)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Answers at once: an image for the known addresses, a failure for the others.
class FakeSlideLoader : public KioskSlideImageLoader {
public:
    std::map<QString, QImage> images;
    QStringList asked;

    QFuture<QImage> load(const QUrl& url) override {
        asked.append(url.toString());
        QPromise<QImage> promise;
        promise.start();
        const auto found = images.find(url.toString());
        if (found == images.end())
            promise.setException(std::make_exception_ptr(std::runtime_error("niet gevonden")));
        else
            promise.addResult(found->second);
        promise.finish();
        return promise.future();
    }
};

class WithFakeLoader : public ::testing::Test {
protected:
    WithFakeLoader() { KioskScreensaverModel::setSharedLoader(loader); }
    ~WithFakeLoader() override { KioskScreensaverModel::setSharedLoader(nullptr); }
    std::shared_ptr<FakeSlideLoader> loader = std::make_shared<FakeSlideLoader>();
};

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
    EXPECT_EQ(kioskSlideIntervalMs(0), 1000);
    EXPECT_EQ(kioskSlideIntervalMs(-3), 1000);
    EXPECT_EQ(kioskSlideIndexWithin(2, 3), 2);
    EXPECT_EQ(kioskSlideIndexWithin(2, 2), 0);
    EXPECT_EQ(kioskSlideIndexWithin(0, 0), 0);

    QTemporaryDir app;
    QTemporaryDir elsewhere;
    QDir(app.path()).mkpath("assets/slides");
    QFile(QDir(app.path()).filePath("assets/slides/a.png")).open(QIODevice::WriteOnly);
    QFile(QDir(elsewhere.path()).filePath("b.png")).open(QIODevice::WriteOnly);
    const QStringList folders{app.path()};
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
    model.setConfig(configWith(2, 0));
    EXPECT_EQ(model.index(), 0);
    EXPECT_TRUE(model.slideTimerActive());
    model.nextSlide();
    model.setConfig(configWith(2, 0)); // nothing that matters changed: the index stays
    EXPECT_EQ(model.index(), 1);
    model.setConfig(configWith(1, 0));
    EXPECT_EQ(model.index(), 0);
    EXPECT_FALSE(model.slideTimerActive());

    QSignalSpy dismissed(&model, &KioskScreensaverModel::dismissRequested);
    model.dismiss();
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(WithFakeLoader, ASlideWithoutItsImageShowsTheBrandingInItsPlace) {
    loader->images["https://cdn.example.test/slide-0.png"] = colouredImage(0xFFCC3333);
    KioskScreensaverModel model;
    model.setConfig(configWith(2, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.imagesRevision() == 2; }, 2000));
    EXPECT_TRUE(model.slideReady(0));
    EXPECT_FALSE(model.slideReady(1));
    EXPECT_FALSE(model.slideReady(7));
    EXPECT_EQ(loader->asked.size(), 2);
}

// Serves one fixed HTTP answer to every connection on a loopback port.
class OneAnswerServer {
public:
    explicit OneAnswerServer(QByteArray answer) : _answer(std::move(answer)) {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write(_answer);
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

QByteArray pngBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    colouredImage(0xFF3366CC).save(&buffer, "PNG");
    return bytes;
}

// The image of a finished load; a failed load throws its error.
QImage awaitImage(QFuture<QImage> future) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10'000));
    return future.result();
}

TEST(DefaultKioskSlideImageLoader, LoadsOverHttpWithinTheLimitAndRefusesOtherAddresses) {
    const QByteArray png = pngBytes();
    OneAnswerServer good("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                         QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png);
    OneAnswerServer huge("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                         QByteArray::number(DefaultKioskSlideImageLoader::kMaxBytes + 1) +
                         "\r\nConnection: close\r\n\r\n" + png);
    DefaultKioskSlideImageLoader loader;

    const QImage image = awaitImage(loader.load(good.url()));
    EXPECT_EQ(image.size(), QSize(64, 36));

    EXPECT_THROW(awaitImage(loader.load(huge.url())), std::exception);
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath("slide.png");
    colouredImage(0xFF000000).save(outside);
    EXPECT_THROW(awaitImage(loader.load(QUrl::fromLocalFile(outside))), std::exception);
    EXPECT_THROW(awaitImage(loader.load(QUrl("ftp://127.0.0.1/slide.png"))), std::exception);
}

class ScreensaverScreenTest : public WithFakeLoader {
protected:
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
    ASSERT_TRUE(load(harness, QStringLiteral("{}"), kioskScreensaverHint(true)))
        << harness.errors().toStdString();
    EXPECT_TRUE(harness.isShown("kiosk-branding"));
    EXPECT_EQ(harness.property("kiosk-screensaver-hint", "text").toString(), "Tik om te bestellen");
    const QQuickItem* hint = harness.find("kiosk-screensaver-hint");
    EXPECT_NEAR(hint->mapToScene(QPointF(0, hint->height())).y(), 600 - 48, 0.5);
    QTest::qWait(1300); // let the hint pulse in for the picture
    harness.saveScreenshot(QStringLiteral("kiosk_screensaver_branding"));
    ASSERT_TRUE(harness.click("kiosk-screensaver-tap"));
    EXPECT_EQ(harness.root()->property("dismissals").toInt(), 1);
}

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
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown("kiosk-slide-image-0"); }));
    EXPECT_FALSE(harness.isShown("kiosk-branding"));
    EXPECT_EQ(harness.property("kiosk-screensaver-hint", "text").toString(),
              "Raak het scherm aan om verder te gaan");
    QTest::qWait(1300);
    harness.saveScreenshot(QStringLiteral("kiosk_screensaver_slide"));

    auto* model = harness.find("overlay")->property("screensaverModel").value<KioskScreensaverModel*>();
    ASSERT_NE(model, nullptr);
    model->nextSlide();
    // The failed slide cross-fades in as the branding screen.
    ASSERT_TRUE(harness.waitFor([&] { return !harness.isShown("kiosk-slide-0"); }, 3000));
    EXPECT_TRUE(harness.isShown("kiosk-slide-1"));
    EXPECT_FALSE(harness.isShown("kiosk-slide-image-1"));
    harness.saveScreenshot(QStringLiteral("kiosk_screensaver_failed_slide"));
}

} // namespace kiosk_screensaver_test
