#include "core/diagnostics/data_folder_log.h"
#include "core/diagnostics/pilot_diag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;

namespace data_folder_log_test {

QString contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class DataFolderLog : public ::testing::Test {
protected:
    void TearDown() override { closeDataFolderLog(); }
    QTemporaryDir folder;
};

// What the program writes to its debug output lands in "venquil.log" in the data folder, each line after its
// UTC time, appended to what an earlier run wrote.
TEST_F(DataFolderLog, TheDebugLinesGoToTheLogInTheDataFolder) {
    ASSERT_TRUE(openDataFolderLog(folder.path()));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("venquil.log"));
    EXPECT_EQ(dataFolderLogPath(), path);
    ::testing::internal::CaptureStderr();
    vlog(QStringLiteral("[test] eerste regel"));
    closeDataFolderLog();
    vlog(QStringLiteral("[test] niet in het bestand"));
    ASSERT_TRUE(openDataFolderLog(folder.path()));
    vlog(QStringLiteral("[test] tweede regel"));
    ::testing::internal::GetCapturedStderr();
    const QStringList lines = contentsOf(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << contentsOf(path).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Z [test] eerste regel"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Z [test] tweede regel"))) << lines[1].toStdString();
    EXPECT_TRUE(QDateTime::fromString(lines[0].section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs).isValid());
}

// A full log becomes "venquil.log.1" (the one before it goes) and a new one starts: the data folder holds at
// most twice the bound.
TEST_F(DataFolderLog, AFullLogMovesAsideAndANewOneStarts) {
    ASSERT_TRUE(openDataFolderLog(folder.path(), 200));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("venquil.log"));
    for (int i = 0; i < 20; ++i)
        appendToDataFolderLog(QStringLiteral("[test] regel %1 ").arg(i, 2, 10, QLatin1Char('0')) +
                              QString(40, QLatin1Char('x')));
    EXPECT_LE(QFile(path).size(), 200);
    EXPECT_LE(QFile(path + QStringLiteral(".1")).size(), 200);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".2")));
    EXPECT_TRUE(contentsOf(path).contains(QStringLiteral("regel 19")));
    EXPECT_FALSE(contentsOf(path + QStringLiteral(".1")).contains(QStringLiteral("regel 00")));
}

} // namespace data_folder_log_test
