/*
 * Checks the conversion of images to an ESC/POS raster block: an 8-byte header followed by rows of
 * packed dots. The tests cover the exact bytes, input that yields no block, scaling to the paper
 * width and row limit, and the choice between black and white for a pixel.
 */
#include "core/printing/escpos_raster.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace venquil::escpos_raster_test {
namespace {

QImage whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(255, 255, 255, 255));
    return image;
}

// Header numbers are stored low byte first. The casts matter where char is signed: 480 rows are
// stored as E0 01, which gives 224 + 256, but a signed E0 would count as -32.
int headerValue(const QByteArray& block, int offset) {
    return static_cast<unsigned char>(block.at(offset)) +
           256 * static_cast<unsigned char>(block.at(offset + 1));
}

TEST(EscPosRasterTest, EncodesRowsAsGsVZeroFromPngFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 10 × 2: row 0 black at x = 0, 7, 8 and 9; row 1 black at x = 1 only.
    QImage image = whiteImage(10, 2);
    for (int x : {0, 7, 8, 9})
        image.setPixel(x, 0, qRgba(0, 0, 0, 255));
    image.setPixel(1, 1, qRgba(0, 0, 0, 255));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(image.save(path, "PNG"));

    // The spaces around the path must be trimmed before the file is opened.
    const auto block = buildEscPosRasterFromImageFile(QStringLiteral("  ") + path + QStringLiteral(" "), 576);
    ASSERT_TRUE(block);
    // The header gives 2 bytes per row and 2 rows. The leftmost dot is the highest bit: x = 0 and
    // 7 give 81, x = 8 and 9 give C0 in the second byte, and x = 1 gives 40. The explicit length
    // of 12 is needed because the data contains zero bytes.
    const QByteArray expected("\x1D\x76\x30\x00"
                              "\x02\x00\x02\x00"
                              "\x81\xC0"
                              "\x40\x00",
                              12);
    EXPECT_EQ(*block, expected);
}

// Input that cannot be used gives an empty result and no exception, whether the path, the content
// or the width is at fault.
TEST(EscPosRasterTest, GivesNoneForUnusableInput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString valid = dir.filePath(QStringLiteral("valid.png"));
    ASSERT_TRUE(whiteImage(16, 4).save(valid, "PNG"));
    const QString garbage = dir.filePath(QStringLiteral("garbage.png"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image at all");
    }
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    struct Case {
        const char* name;
        QString path;
        int maxWidth;
    };
    const std::vector<Case> cases = {
        {"blank path", QStringLiteral("   "), 576},
        {"missing file", dir.filePath(QStringLiteral("missing.png")), 576},
        {"a folder", dir.path(), 576},
        {"undecodable content", garbage, 576},
        {"empty file", empty, 576},
        {"maximum width of 7 dots", valid, 7},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(buildEscPosRasterFromImageFile(c.path, c.maxWidth)) << c.name;
    // The same file works at 8 dots, so the width of 7 above is what caused the refusal: less than
    // one full byte per row.
    EXPECT_TRUE(buildEscPosRasterFromImageFile(valid, 8));
    EXPECT_FALSE(buildEscPosRasterFromImage(QImage(), 576));
}

TEST(EscPosRasterTest, ScalesToTheWidthAndRowLimits) {
    struct Case {
        const char* name;
        int width;
        int height;
        int maxWidth;
        int bytesPerRow;
        int rows;
    };
    // Bytes per row are rounded up, so 100 dots take 13 bytes. Width is limited first, then
    // height: 1000 × 2000 becomes 384 × 768, and then 240 × 480, which is 30 bytes per row. Narrow
    // images are not enlarged.
    const std::vector<Case> cases = {
        {"fits: kept as it is", 100, 50, 576, 13, 50},
        {"wider than the paper: scaled to its width", 1152, 100, 576, 72, 50},
        {"tall after width scaling: scaled to 480 rows", 1000, 2000, 384, 30, 480},
        {"tall but narrow", 16, 960, 576, 1, 480},
        {"exactly the paper width", 384, 10, 384, 48, 10},
    };
    for (const auto& c : cases) {
        const auto block = buildEscPosRasterFromImage(whiteImage(c.width, c.height), c.maxWidth);
        ASSERT_TRUE(block) << c.name;
        EXPECT_EQ(headerValue(*block, 4), c.bytesPerRow) << c.name;
        EXPECT_EQ(headerValue(*block, 6), c.rows) << c.name;
        EXPECT_EQ(block->size(), 8 + c.bytesPerRow * c.rows) << c.name;
    }
}

TEST(EscPosRasterTest, BlackOnlyWhenOpaqueEnoughAndDarkEnough) {
    struct Case {
        const char* name;
        QRgb pixel;
        bool black;
    };
    // Both limits are strict: alpha must be above 128 and luminance below 128. With weights 0.299,
    // 0.587 and 0.114, the colour (4, 210, 31) comes to exactly 128 and stays white, while pure
    // red is about 76 and pure green about 150.
    const std::vector<Case> cases = {
        {"opaque black", qRgba(0, 0, 0, 255), true},
        {"opaque white", qRgba(255, 255, 255, 255), false},
        {"fully transparent black", qRgba(0, 0, 0, 0), false},
        {"alpha exactly 128", qRgba(0, 0, 0, 128), false},
        {"alpha 129", qRgba(0, 0, 0, 129), true},
        {"luminance exactly 128", qRgba(4, 210, 31, 255), false},
        {"luminance just below 128", qRgba(127, 127, 127, 255), true},
        {"pure red is dark", qRgba(255, 0, 0, 255), true},
        {"pure green is light", qRgba(0, 255, 0, 255), false},
    };
    for (const auto& c : cases) {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, c.pixel);
        const auto block = buildEscPosRasterFromImage(image, 8);
        ASSERT_TRUE(block) << c.name;
        // One dot still takes a whole byte after the 8 header bytes. It sits in the highest bit,
        // and the seven padding bits must stay zero, so a black dot gives 80.
        ASSERT_EQ(block->size(), 9) << c.name;
        EXPECT_EQ(static_cast<unsigned char>(block->at(8)), c.black ? 0x80 : 0x00) << c.name;
    }
}

} // namespace
} // namespace venquil::escpos_raster_test
