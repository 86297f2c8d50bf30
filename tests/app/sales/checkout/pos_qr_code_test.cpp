// The QR code of a payment link: encoded, drawn as the overlay draws it and read back by a real decoder
// (zbar); and the overlay's waiting view showing the code, or the link as text when it gives none.

#include "app/sales/checkout/pos_qr_code.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>

#include <gtest/gtest.h>
#include <zbar.h>

namespace pos_qr_code_test {

using namespace venquil;
using venquil::testing::QmlScreenHarness;
using namespace zbar; // the decoder's C API, declared in a namespace for C++

// Every QR code text zbar finds in the image.
QStringList decodeQrCodes(const QImage& picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    // zbar takes the rows without the padding QImage may add to them.
    QByteArray pixels;
    pixels.reserve(qsizetype(gray.width()) * gray.height());
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(gray.constScanLine(y)), gray.width());

    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList texts;
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol;
             symbol = zbar_symbol_next(symbol)) {
            if (zbar_symbol_get_type(symbol) == ZBAR_QRCODE)
                texts.append(QString::fromUtf8(zbar_symbol_get_data(symbol),
                                               qsizetype(zbar_symbol_get_data_length(symbol))));
        }
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return texts;
}

QImage drawn(const PosQrModules& modules, int side) {
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::red); // whatever the drawing does not cover stays visible
    QPainter painter(&picture);
    paintPosQrCode(painter, modules, QRectF(0, 0, side, side));
    painter.end();
    return picture;
}

// Whether every pixel of the image's outer ring `width` wide is white.
bool ringIsWhite(const QImage& picture, int width) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool inRing =
                x < width || y < width || x >= picture.width() - width || y >= picture.height() - width;
            if (inRing && picture.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

TEST(PosQrCode, PaymentLinksReadBackAsThemselves) {
    const QString longLink =
        QStringLiteral("https://pay.example/ideal/checkout?order=20261216-0042&amount=1250"
                       "&currency=EUR&return=https%3A%2F%2Fshop.example%2Fbedankt&token=") +
        QString(160, QLatin1Char('x'));
    const QString links[] = {
        QStringLiteral("https://pay.example/ideal/abc123"),
        QStringLiteral("HTTPS://PAY.EXAMPLE/1234567890"),
        longLink,
    };
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        const PosQrModules modules = posQrModules(link);
        ASSERT_FALSE(modules.isEmpty());
        // Versions 1 to 40: 21 to 177 modules in steps of 4.
        EXPECT_GE(modules.size, 21);
        EXPECT_LE(modules.size, 177);
        EXPECT_EQ((modules.size - 21) % 4, 0);
        ASSERT_EQ(modules.dark.size(), std::size_t(modules.size * modules.size));

        // Eight pixels a module: the quiet zone of four modules is a white ring of 32 pixels.
        const int side = (modules.size + 2 * kPosQrQuietZoneModules) * 8;
        const QImage large = drawn(modules, side);
        EXPECT_TRUE(ringIsWhite(large, kPosQrQuietZoneModules * 8));
        EXPECT_EQ(decodeQrCodes(large), QStringList{link});

        // In the overlay's 220 pixels, each module a whole number of pixels: black and white only.
        const QImage card = drawn(modules, 220);
        bool twoTones = true;
        for (int y = 0; y < card.height() && twoTones; ++y)
            for (int x = 0; x < card.width() && twoTones; ++x)
                twoTones = card.pixel(x, y) == qRgb(0, 0, 0) || card.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_TRUE(twoTones);
        EXPECT_EQ(decodeQrCodes(card), QStringList{link});
    }
}

TEST(PosQrCode, LowErrorCorrectionKeepsTheSymbolSmall) {
    // 17 bytes are the most the smallest symbol holds at level L (14 at level M).
    EXPECT_EQ(posQrModules(QStringLiteral("https://pay.nl/ab")).size, 21);
    EXPECT_EQ(posQrModules(QStringLiteral("https://pay.nl/abc")).size, 25);
}

TEST(PosQrCode, NoCodeForAnEmptyOrOverlongText) {
    EXPECT_TRUE(posQrModules(QString()).isEmpty());
    // The largest symbol holds 2953 bytes at level L.
    EXPECT_FALSE(posQrModules(QString(2953, QLatin1Char('a'))).isEmpty());
    EXPECT_TRUE(posQrModules(QString(2954, QLatin1Char('a'))).isEmpty());

    // Without a code the drawing is white only.
    const QImage blank = drawn(PosQrModules{}, 64);
    EXPECT_TRUE(ringIsWhite(blank, 32));

    PosQrCode item;
    EXPECT_FALSE(item.encoded());
    item.setText(QStringLiteral("https://pay.example/abc"));
    EXPECT_TRUE(item.encoded());
    item.setText(QString(3000, QLatin1Char('a')));
    EXPECT_FALSE(item.encoded());
}

TEST(PosQrCodeScreen, TheWaitingViewShowsAReadableCodeOfTheLink) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness screen(QSize(980, 700));
    ASSERT_TRUE(screen.loadInline("import QtQuick\nimport Venquil.Sales\n"
                                  "ElectronicPaymentOverlay { phase: \"waiting\"; amountCents: 1250;"
                                  " canCancel: true }\n"))
        << screen.errors().toStdString();
    // The lines of the QR variant, once the cross-fade from the terminal's lines has ended.
    const auto shotOfTheQrVariant = [&screen](const QString& name) {
        EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-headline"), "text").toString(),
                  QStringLiteral("Scan de QR-code met uw bank-app"));
        EXPECT_TRUE(screen.waitForProperty(QStringLiteral("electronic-payment-message"), "text",
                                           QStringLiteral("iDEAL, Bancontact of een andere bank-app")));
        EXPECT_TRUE(screen.waitForProperty(QStringLiteral("electronic-payment-message"), "opacity", 1.0));
        screen.settle();
        screen.saveScreenshot(name);
    };

    // A link too long for any code: the card shows it as text.
    const QString overlong = QStringLiteral("https://pay.example/") + QString(3000, QLatin1Char('q'));
    screen.root()->setProperty("qrUrl", overlong);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("electronic-payment-qr")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("electronic-payment-qr-code")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("electronic-payment-qr-link")));
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-qr-link"), "text").toString(), overlong);
    shotOfTheQrVariant(QStringLiteral("qr-waiting-overlong-link"));

    // A payment link: the code of the trimmed link, the text hidden.
    const QString link = QStringLiteral("https://pay.example/ideal/tr_7Hq2kP9xZ?amount=12.50");
    screen.root()->setProperty("qrUrl", QStringLiteral("  ") + link + QStringLiteral(" "));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("electronic-payment-qr-code")); }));
    EXPECT_FALSE(screen.isShown(QStringLiteral("electronic-payment-qr-link")));
    EXPECT_EQ(screen.property(QStringLiteral("electronic-payment-qr-code"), "text").toString(), link);
    EXPECT_DOUBLE_EQ(screen.property(QStringLiteral("electronic-payment-qr-code"), "width").toDouble(), 220);
    EXPECT_DOUBLE_EQ(screen.property(QStringLiteral("electronic-payment-qr-code"), "height").toDouble(), 220);
    shotOfTheQrVariant(QStringLiteral("qr-waiting-link"));

    // What the window shows of the code reads back as the link.
    const QImage window = screen.view().grabWindow();
    if (window.isNull())
        GTEST_SKIP() << "the platform gives no window image";
    QQuickItem* code = screen.find(QStringLiteral("electronic-payment-qr-code"));
    ASSERT_NE(code, nullptr);
    const qreal ratio = window.devicePixelRatio();
    const QRectF area = code->mapRectToScene(QRectF(0, 0, code->width(), code->height()));
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toRect();
    EXPECT_EQ(decodeQrCodes(window.copy(pixels)), QStringList{link});
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_qr_code_test
