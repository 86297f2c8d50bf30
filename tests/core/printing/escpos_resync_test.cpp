#include "core/printing/escpos_resync.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace escpos_resync_test {

using namespace venquil;

// ESC @ (0-2), "AB" (2-4), a raster of 2 × 3 bytes (4-18), GS V 66 16 (18-22), a CODE128 barcode of three
// characters (22-29).
QByteArray job() {
    QByteArray bytes("\x1B@AB", 4);
    bytes.append(QByteArray("\x1D\x76\x30\x00\x02\x00\x03\x00", 8));
    bytes.append(QByteArray(6, '\x55'));
    bytes.append(QByteArray("\x1D\x56\x42\x10", 4));
    bytes.append(QByteArray("\x1D\x6B\x49\x03XYZ", 7));
    return bytes;
}

TEST(EscPosResyncTest, TheFillerEndsTheCommandOfEveryCutInTheRange) {
    const struct {
        qint64 min;
        qint64 max;
        qint64 filler;
    } cases[] = {
        {0, 0, 0},   // nothing arrived
        {2, 2, 0},   // between commands
        {3, 3, 0},   // after text
        {1, 1, 1},   // inside ESC @
        {5, 5, 13},  // inside the raster's header
        {12, 12, 6}, // inside its picture data
        {17, 17, 1}, // one byte of it left
        {18, 18, 0}, // just after it
        {20, 20, 2}, // inside the cut
        {24, 24, 5}, // inside the barcode
        {29, 29, 0}, // the whole job
        {12, 20, 6}, // the earliest cut in the raster needs the most
        {0, 29, 13}, // anywhere: the raster from its first byte
        {20, 12, 2}, // a range upside down counts from its start
    };
    for (const auto& c : cases)
        EXPECT_EQ(escPosFillerToEndCutCommand(job(), c.min, c.max), c.filler) << c.min << ".." << c.max;
}

} // namespace escpos_resync_test
