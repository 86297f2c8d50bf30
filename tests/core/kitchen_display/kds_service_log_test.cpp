// The kitchen display's log (bounded, trimmed to the newest lines) and its capture folder (newest 100).

#include "core/kitchen/display/kds_service_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_service_log_test {

TEST(KdsLogBufferTest, LinesCarryTheTimeOfDayAndTheNewestHundredRemainAfterTheLimit) {
    KdsLogBuffer log;
    // The time is passed in, which keeps the expected text fixed, and append returns the line
    // exactly as it is stored.
    EXPECT_EQ(log.append(QStringLiteral("[KdsService] start"), QTime(7, 5, 9)),
              "07:05:09 [KdsService] start");
    for (int i = 2; i <= 200; ++i)
        log.append(QString::number(i), QTime(8, 0));
    // The start line plus 2 to 200 makes exactly 200 lines, which are all kept. One more cuts the
    // log to 100 in one go, leaving 102 to 201.
    EXPECT_EQ(log.lines().size(), 200);
    log.append(QStringLiteral("201"), QTime(8, 0));
    ASSERT_EQ(log.lines().size(), 100);
    EXPECT_EQ(log.lines().front(), "08:00:00 102");
    EXPECT_EQ(log.lines().back(), "08:00:00 201");
}

TEST(KdsCaptureTest, KeepsTheNewestHundredFilesAndNeverOverwrites) {
    QTemporaryDir dir;
    // Neither folder of this path exists yet, so the first capture has to create both.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("support/kds_captures"));
    const QString first = saveKdsCapture(folder, "eerste", QStringLiteral("raw"), 1000);
    EXPECT_EQ(QFileInfo(first).fileName(), "raw_1000.bin");
    // The label and time stamp equal those of the first capture, so the second must get another
    // file name and leave the first content alone.
    const QString same = saveKdsCapture(folder, "tweede", QStringLiteral("raw"), 1000);
    EXPECT_NE(same, first);
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "eerste");

    for (int i = 0; i < 100; ++i)
        saveKdsCapture(folder, QByteArray::number(i), QStringLiteral("onherkend"), 2000 + i);
    const QStringList left = QDir(folder).entryList(QDir::Files);
    // Of the 102 captures written, the two oldest are gone, both with stamp 1000. The limit counts
    // all labels together.
    EXPECT_EQ(left.size(), 100);
    EXPECT_FALSE(left.contains("raw_1000.bin"));
    EXPECT_TRUE(left.contains("onherkend_2099.bin"));
}

} // namespace kds_service_log_test
