#include "core/update/update_package.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

using namespace venquil;

namespace update_swap_test {

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeZip(const QString& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

struct Swap {
    QTemporaryDir root;
    UpdateSwapPlan plan;
    std::vector<QString> started;
    std::vector<QString> renames;
    std::function<bool(const QString&, const QString&)> failRename = [](const QString&, const QString&) {
        return false;
    };

    Swap() {
        const QDir dir(root.path());
        plan.programFolder = dir.filePath(QStringLiteral("Venquil"));
        plan.stagedFolder = dir.filePath(QStringLiteral("Venquil.nieuw/Venquil"));
        plan.executableName = QStringLiteral("Venquil.exe");
        plan.packagePath = dir.filePath(QStringLiteral("venquil_update.zip"));
        plan.logPath = dir.filePath(QStringLiteral("venquil_update.log"));
        plan.waitForPid = 4242;
        writeFile(QDir(plan.programFolder).filePath(QStringLiteral("versie.txt")), "oud");
        writeFile(QDir(plan.stagedFolder).filePath(QStringLiteral("versie.txt")), "nieuw");
        writeFile(plan.packagePath, "zip");
    }

    UpdateSwapSystem system() {
        UpdateSwapSystem s = UpdateSwapSystem::real();
        s.processRunning = [](qint64) { return false; };
        s.sleep = [](int) {};
        s.rename = [this](const QString& from, const QString& to, QString* error) {
            renames.push_back(QFileInfo(from).fileName() + QStringLiteral(" -> ") + QFileInfo(to).fileName());
            if (failRename(from, to)) {
                *error = QStringLiteral("in gebruik");
                return false;
            }
            return QDir().rename(from, to);
        };
        s.start = [this](const QString& program, const QString&, QString*) {
            started.push_back(program);
            return true;
        };
        return s;
    }
};

} // namespace

TEST(UpdateSwap, SwapsAndRestarts) {
    Swap swap;
    EXPECT_EQ(runUpdateSwap(swap.plan, swap.system()), 0);
    EXPECT_EQ(readFile(QDir(swap.plan.programFolder).filePath(QStringLiteral("versie.txt"))), "nieuw");
    EXPECT_FALSE(QFile::exists(swap.plan.programFolder + QStringLiteral(".vorige")));
    EXPECT_FALSE(QFile::exists(swap.plan.programFolder + QStringLiteral(".nieuw")));
    EXPECT_FALSE(QFile::exists(swap.plan.packagePath));
    EXPECT_EQ(swap.started,
              std::vector<QString>{QDir(swap.plan.programFolder).filePath(QStringLiteral("Venquil.exe"))});
    const QString log = QString::fromUtf8(readFile(swap.plan.logPath));
    for (const char* line :
         {"updater start; wacht op pid 4242", "gewisseld ok", "bestanden vrijgegeven", "herstart gestart"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
}

TEST(UpdateSwap, FailingSecondRenameLeavesTheOldFolder) {
    Swap swap;
    swap.failRename = [](const QString& from, const QString&) {
        return from.endsWith(QLatin1String(".nieuw/Venquil"));
    };
    EXPECT_EQ(runUpdateSwap(swap.plan, swap.system()), 1);
    EXPECT_EQ(readFile(QDir(swap.plan.programFolder).filePath(QStringLiteral("versie.txt"))), "oud");
    EXPECT_FALSE(QFile::exists(swap.plan.programFolder + QStringLiteral(".vorige")));
    EXPECT_EQ(swap.renames.size(), 18u); // six tries of aside, new in place, undo
    const QString log = QString::fromUtf8(readFile(swap.plan.logPath));
    EXPECT_TRUE(log.contains(QStringLiteral("wisselen poging 0 mislukt: in gebruik")));
    EXPECT_TRUE(log.contains(QStringLiteral("wisselen poging 5 mislukt: in gebruik")));
    EXPECT_TRUE(log.contains(QStringLiteral("wisselen FAALT na retries")));
    // The old program is started again.
    EXPECT_EQ(swap.started.size(), 1u);
}

TEST(UpdatePackage, UnpacksAndRefusesUnsafeNames) {
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString good = dir.filePath(QStringLiteral("goed.zip"));
    writeZip(good, {{"Venquil/Venquil.exe", "exe"}, {"Venquil/data/app.dat", "data"}});
    const QString staging = dir.filePath(QStringLiteral("Venquil.nieuw"));
    unpackUpdatePackage(good, staging, 1000);
    EXPECT_EQ(readFile(QDir(staging).filePath(QStringLiteral("Venquil/data/app.dat"))), "data");
    EXPECT_EQ(stagedProgramFolder(staging, QStringLiteral("Venquil.exe")),
              QDir(staging).filePath(QStringLiteral("Venquil")));
    EXPECT_EQ(stagedProgramFolder(staging, QStringLiteral("Other.exe")), QString());
    EXPECT_THROW(unpackUpdatePackage(good, staging, 5), std::runtime_error);

    for (const char* bad : {"../buiten.txt", "/etc/x", "C:/Windows/x.dll", "Venquil/../../x"}) {
        SCOPED_TRACE(bad);
        const QString path = dir.filePath(QStringLiteral("slecht.zip"));
        writeZip(path, {{"Venquil.exe", "exe"}, {bad, "x"}});
        EXPECT_THROW(unpackUpdatePackage(path, staging, 1000), std::runtime_error);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("buiten.txt"))));
    writeFile(dir.filePath(QStringLiteral("geen.zip")), "geen zip");
    EXPECT_THROW(unpackUpdatePackage(dir.filePath(QStringLiteral("geen.zip")), staging, 1000),
                 std::runtime_error);
}

} // namespace update_swap_test
