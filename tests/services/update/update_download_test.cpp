/*
 * Tests the download step of the installer by itself, without unpacking or installing. A helper
 * runs one download into a fresh temporary folder and returns a snapshot of the outcome, the
 * progress reports and the file; the tests then compare these with what the fake server was told
 * to send. The first test covers good downloads with and without a known size, the second the
 * error text of each failure.
 */
#include "services/update/windows_update_installer.h"
#include "support/fake_update_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace venquil;
using namespace venquil::testing;

namespace update_download_test {

namespace {

// The pattern repeats every 251 bytes, which does not line up with buffer sizes that are powers of
// two, so a lost or swapped block shows up in a comparison. For example, index 9 gives 279 % 251 =
// 28.
QByteArray packageBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31) % 251);
    return bytes;
}

// Holds copies, because the temporary folder and the file in it are gone once the helper returns.
struct Download {
    TaskOutcome<void> outcome;
    std::vector<UpdateInstallProgress> progress;
    QByteArray written;
    // Tells a missing file from an empty one; `written` is empty for both.
    bool fileExists = false;
};

Download download(const UpdateArtifact& artifact, int stallMs = 60000) {
    QTemporaryDir dir;
    UpdateInstallerEnvironment environment;
    environment.temporaryFolder = dir.path();
    environment.stallTimeoutMs = stallMs;
    const WindowsUpdateInstaller installer(environment);
    // The success outcome only fills the field until the real one is assigned below.
    Download result{TaskOutcome<void>::success(), {}, {}, false};
    const QString file = dir.filePath(QStringLiteral("venquil_update.zip"));
    // The callback writes into the local result, which is sound because runToEnd gives the outcome
    // before the result is returned.
    result.outcome = runToEnd(installer._downloadNaarBestand(
        artifact, file, [&result](const UpdateInstallProgress& p) { result.progress.push_back(p); }));
    QFile written(file);
    result.fileExists = written.exists();
    if (written.open(QIODevice::ReadOnly))
        result.written = written.readAll();
    return result;
}

} // namespace

TEST(UpdateDownload, StreamsIntoTheFileWithProgressAndDigest) {
    FakeUpdateServer server;
    const QByteArray bytes = packageBytes(300000);
    server.publishPackage(CannedResponse{200, bytes});
    // The manifest's digest in upper case matches.
    const Download withLength =
        download({server.packageUrl(), FakeUpdateServer::sha256Of(bytes).toUpper(), std::nullopt});
    EXPECT_TRUE(withLength.outcome) << withLength.outcome.errorMessage().toStdString();
    EXPECT_EQ(withLength.written, bytes);
    ASSERT_FALSE(withLength.progress.empty());
    // The server announces a Content-Length here, so each report must carry a fraction.
    for (const UpdateInstallProgress& p : withLength.progress) {
        EXPECT_EQ(p.text, QStringLiteral("Downloaden…"));
        ASSERT_TRUE(p.fraction);
    }
    // The last report comes after the final byte: 300000 / 300000 = 1.0.
    EXPECT_DOUBLE_EQ(*withLength.progress.back().fraction, 1.0);

    FakeUpdateServer lengthless;
    CannedResponse noLength{200, bytes};
    noLength.noContentLength = true;
    lengthless.publishPackage(noLength);
    const Download without =
        download({lengthless.packageUrl(), FakeUpdateServer::sha256Of(bytes), std::nullopt});
    EXPECT_TRUE(without.outcome) << without.outcome.errorMessage().toStdString();
    EXPECT_EQ(without.written, bytes);
    ASSERT_FALSE(without.progress.empty());
    // With neither a Content-Length nor a declared size there is no total to divide by, so the
    // fraction stays empty.
    for (const UpdateInstallProgress& p : without.progress)
        EXPECT_FALSE(p.fraction);

    // Without a length from the server, the declared size is the total.
    const Download declared = download({lengthless.packageUrl(), FakeUpdateServer::sha256Of(bytes), 600000});
    EXPECT_TRUE(declared.outcome);
    // 300000 received of 600000 declared gives 0.5. Receiving less than the declared size is no
    // error as long as the digest matches.
    EXPECT_DOUBLE_EQ(*declared.progress.back().fraction, 0.5);
}

TEST(UpdateDownload, FailuresGiveTheirTexts) {
    FakeUpdateServer server;
    const QByteArray bytes = packageBytes(50000);
    server.publishPackage(CannedResponse{200, bytes});
    const QString damaged = QStringLiteral("Controle mislukt: het bestand is beschadigd.");

    const Download mismatch =
        download({server.packageUrl(), FakeUpdateServer::sha256Of("other"), std::nullopt});
    EXPECT_EQ(mismatch.outcome.errorMessage(), damaged);
    EXPECT_TRUE(mismatch.fileExists); // the damaged file stays until the next attempt

    // An empty digest counts as a mismatch; it does not switch the check off.
    const Download noDigest = download({server.packageUrl(), QString(), std::nullopt});
    EXPECT_EQ(noDigest.outcome.errorMessage(), damaged);

    // 50000 bytes arrive where 1000 were declared. The digest is right, so only the size can cause
    // this failure.
    const Download tooLarge = download({server.packageUrl(), FakeUpdateServer::sha256Of(bytes), 1000});
    EXPECT_EQ(tooLarge.outcome.errorMessage(),
              QStringLiteral("Download mislukt: het bestand is groter dan aangekondigd."));

    // Nothing is published on this server, so it answers 404, and the error page must not leave a
    // file behind.
    FakeUpdateServer missing;
    const Download notFound =
        download({missing.packageUrl(), FakeUpdateServer::sha256Of(bytes), std::nullopt});
    EXPECT_EQ(notFound.outcome.errorMessage(), QStringLiteral("Download mislukt (HTTP 404)."));
    EXPECT_FALSE(notFound.fileExists);

    FakeUpdateServer stalling;
    CannedResponse stall{200, bytes};
    stall.stallAfterBytes = 1000;
    stalling.publishPackage(stall);
    // The server sends 1000 of 50000 bytes and then keeps the connection open, so the download has
    // to end through the stall limit of 400 ms.
    const Download stalled =
        download({stalling.packageUrl(), FakeUpdateServer::sha256Of(bytes), std::nullopt}, 400);
    EXPECT_TRUE(stalled.outcome.errorMessage().startsWith(
        QStringLiteral("Download mislukt: geen gegevens ontvangen")))
        << stalled.outcome.errorMessage().toStdString();

    // The text must name the https rule, so the address is turned down before the meaningless
    // digest could matter.
    const Download plain =
        download({QStringLiteral("http://downloads.example.nl/p.zip"), QStringLiteral("ab"), std::nullopt});
    EXPECT_EQ(plain.outcome.errorMessage(),
              QStringLiteral("Download mislukt: alleen beveiligde (https) downloads zijn toegestaan."));
}

} // namespace update_download_test
