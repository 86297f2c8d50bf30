/*
 * Runs a whole update with real processes and folders: it packs a new program folder, serves it
 * from a fake server and lets the installer download it and start the updater. The first test
 * follows the swap until the new program has started and the leftovers are gone; the second checks
 * that a package without the executable stops before anything changes. The updater works outside
 * the test process, so its results are read from files, by polling up to a deadline.
 */
#include "core/export/checkpoint_zip.h"
#include "platform/process_runner.h"
#include "services/update/windows_update_installer.h"
#include "support/fake_update_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;
using namespace venquil::testing;

namespace update_install_e2e_test {

namespace {

const QString kExecutable = QStringLiteral("venquil_update_helper");

// A failed ASSERT leaves only this helper, not the test that called it; the macro also requires
// the function to return void.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that is missing or cannot be opened reads as empty, so a comparison with expected text
// fails instead of crashing.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder with the helper as its executable and a version file.
void makeProgramFolder(const QString& folder, const QByteArray& version) {
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString exe = QDir(folder).filePath(kExecutable);
    // QFile::copy does not overwrite, so the folder must not hold this executable yet.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VENQUIL_UPDATE_HELPER), exe));
    // The owner needs the execute permission to be able to start the copy.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    writeFile(QDir(folder).filePath(QStringLiteral("versie.txt")), version);
}

} // namespace

TEST(UpdateInstallEndToEnd, SwapsTheFoldersAndRestarts) {
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString program = dir.filePath(QStringLiteral("Venquil"));
    makeProgramFolder(program, "oud");
    // The two folders differ only in versie.txt, so its text tells which of them is in place.
    makeProgramFolder(dir.filePath(QStringLiteral("bouw/Venquil")), "nieuw");
    // The digest and size of the packed file go into the artifact below, so they describe exactly
    // the bytes the server sends.
    const ZipFileDigest zip = packFolderAndHash(dir.filePath(QStringLiteral("bouw/Venquil")),
                                                dir.filePath(QStringLiteral("pakket.zip")));
    FakeUpdateServer server;
    server.publishPackage(CannedResponse{200, readFile(dir.filePath(QStringLiteral("pakket.zip")))});

    // The updater child finds the package and writes its log in the temporary folder.
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // Child processes inherit the environment as it is when they start, so this must come before
    // the installer launches the updater.
    qputenv("TMPDIR", QFile::encodeName(temp));

    // A separate process plays the running program, because the updater waits for a pid to end and
    // the test itself has to live on.
    QProcess oldProgram;
    oldProgram.start(QStringLiteral(VENQUIL_UPDATE_HELPER), {QStringLiteral("--oud-programma=1200")});
    ASSERT_TRUE(oldProgram.waitForStarted(5000));
    const qint64 oldPid = oldProgram.processId();

    UpdateInstallerEnvironment environment;
    environment.temporaryFolder = temp;
    environment.programFolder = program;
    environment.executableName = kExecutable;
    environment.processId = oldPid;
    environment.starter = &platform::DetachedStarter::system();
    bool quit = false;
    // Only notes the request to quit; really quitting would end the test before the swap can be
    // watched.
    environment.quit = [&quit] { quit = true; };
    std::vector<UpdateInstallProgress> progress;
    const TaskOutcome<void> installed = runToEnd(
        WindowsUpdateInstaller(environment)
            .downloadAndInstall({server.packageUrl(), zip.sha256, zip.bytes},
                                [&progress](const UpdateInstallProgress& p) { progress.push_back(p); }));
    // The ASSERT below leaves the test at once on failure, so the old program first gets up to
    // five seconds to end by itself.
    if (!installed)
        oldProgram.waitForFinished(5000);
    ASSERT_TRUE(installed) << installed.errorMessage().toStdString();
    EXPECT_TRUE(quit);
    ASSERT_FALSE(progress.empty());
    // The final step has no measurable share, so its fraction is empty.
    EXPECT_EQ(progress.back(),
              (UpdateInstallProgress{std::nullopt, QStringLiteral("Installeren en herstarten…")}));
    // Nothing in the program folder changed while the old program runs.
    EXPECT_EQ(readFile(QDir(program).filePath(QStringLiteral("versie.txt"))), "oud");

    // This file appears in the program folder once the restarted program runs, which makes it the
    // sign that the swap is over.
    const QString started = QDir(program).filePath(QStringLiteral("gestart.txt"));
    QDeadlineTimer deadline(30000);
    // Waits in steps of 100 ms for at most 30 seconds; qWait keeps the event loop running
    // meanwhile.
    while (!QFile::exists(started) && !deadline.hasExpired())
        QTest::qWait(100);
    oldProgram.waitForFinished(5000);
    qputenv("TMPDIR", oldTemp);
    // On failure the updater's log is printed, since its errors do not reach the test in any other
    // way.
    ASSERT_TRUE(QFile::exists(started))
        << readFile(QDir(temp).filePath(QStringLiteral("venquil_update.log"))).toStdString();
    EXPECT_EQ(readFile(started), "nieuw");
    // The updater cleans up after itself.
    deadline.setRemainingTime(10000);
    // Cleaning up may go on after the restart, so the previous folder and the package get up to
    // ten seconds to disappear.
    while ((QFile::exists(program + QStringLiteral(".vorige")) ||
            QFile::exists(QDir(temp).filePath(QStringLiteral("venquil_update.zip")))) &&
           !deadline.hasExpired())
        QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(program + QStringLiteral(".vorige")));
    EXPECT_FALSE(QFile::exists(QDir(temp).filePath(QStringLiteral("venquil_update.zip"))));
    const QString log =
        QString::fromUtf8(readFile(QDir(temp).filePath(QStringLiteral("venquil_update.log"))));
    // The pid in the log proves that the updater waited for the process given in the environment,
    // not for the test.
    EXPECT_TRUE(log.contains(QStringLiteral("updater start; wacht op pid %1").arg(oldPid)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("gewisseld ok")));
    EXPECT_TRUE(log.contains(QStringLiteral("herstart gestart")));
}

TEST(UpdateInstallEndToEnd, PackageWithoutTheExecutableIsNotStarted) {
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString program = dir.filePath(QStringLiteral("Venquil"));
    makeProgramFolder(program, "oud");
    QDir().mkpath(dir.filePath(QStringLiteral("bouw/Venquil")));
    // The package is a valid zip with a matching digest; all it lacks is the executable, so the
    // download succeeds and the failure comes after it.
    writeFile(dir.filePath(QStringLiteral("bouw/Venquil/leesmij.txt")), "geen programma");
    const ZipFileDigest zip = packFolderAndHash(dir.filePath(QStringLiteral("bouw/Venquil")),
                                                dir.filePath(QStringLiteral("pakket.zip")));
    FakeUpdateServer server;
    server.publishPackage(CannedResponse{200, readFile(dir.filePath(QStringLiteral("pakket.zip")))});
    UpdateInstallerEnvironment environment;
    environment.temporaryFolder = root.path();
    environment.programFolder = program;
    environment.executableName = kExecutable;
    environment.processId = 1;
    environment.starter = &platform::DetachedStarter::system();
    bool quit = false;
    environment.quit = [&quit] { quit = true; };
    // The size and the progress callback are left out here; the installer has to work without
    // both.
    const TaskOutcome<void> installed =
        runToEnd(WindowsUpdateInstaller(environment)
                     .downloadAndInstall({server.packageUrl(), zip.sha256, std::nullopt}, {}));
    EXPECT_EQ(installed.errorMessage(), QStringLiteral("Het updatepakket bevat geen venquil_update_helper."));
    // The program must stay open when an install fails, as nothing would start it again.
    EXPECT_FALSE(quit);
    EXPECT_EQ(readFile(QDir(program).filePath(QStringLiteral("versie.txt"))), "oud");
}

} // namespace update_install_e2e_test
