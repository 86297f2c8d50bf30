/*
 * Checks how the device's secrets are kept on disk and what the boot builds on them. The file
 * store is tested on real files in a temporary folder, down to permissions and inodes. On top of
 * it the registration store has to treat damaged text as no registration without losing that text.
 * The install code is tested with a fake store that counts writes, because it may be created only
 * once.
 */
#include "app/boot/device_registration.h"
#include "boot_fakes.h"
#include "core/diagnostics/pilot_diag.h"
#include "platform/secure_key_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace venquil;

namespace secure_key_store_test {

using venquil::boot_testing::FakeRegistrationStore;
using venquil::boot_testing::loggedLines;
using venquil::platform::FileSecureKeyStore;

namespace {

// st_mode also holds the file type, so the mask keeps just the permission bits: 0100600 becomes
// 0600. If stat fails the test is marked as failed and the zeroed struct gives 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

// A file that is rewritten keeps its inode, while one renamed over it brings its own. That is how
// the test tells the two apart.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

class SecureKeyStoreTest : public ::testing::Test {
protected:
    // The order of these three matters: folder is made from dir, and store from folder.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("data/secure_store"));
    FileSecureKeyStore store{folder};
};

} // namespace

TEST_F(SecureKeyStoreTest, WritesOwnerOnlyFilesThatAreReplacedWhole) {
    EXPECT_EQ(store.read(QStringLiteral("venquil_device_install_code_v1")), std::nullopt);

    store.write(QStringLiteral("venquil_device_install_code_v1"), QStringLiteral("eerste"));
    const QString path = store.filePath(QStringLiteral("venquil_device_install_code_v1"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
    const ino_t first = inodeOf(path);

    // The euro sign checks that text outside ASCII survives writing and reading.
    store.write(QStringLiteral("venquil_device_install_code_v1"), QStringLiteral("tweede €"));
    EXPECT_EQ(store.read(QStringLiteral("venquil_device_install_code_v1")), QStringLiteral("tweede €"));
    EXPECT_EQ(modeOf(path), 0600u);
    // A new file took the old one's place (rename), rather than the old one being rewritten in place.
    EXPECT_NE(inodeOf(path), first);
    // No temporary file stays behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{"venquil_device_install_code_v1"});

    store.remove(QStringLiteral("venquil_device_install_code_v1"));
    EXPECT_EQ(store.read(QStringLiteral("venquil_device_install_code_v1")), std::nullopt);
}

TEST_F(SecureKeyStoreTest, KeysNeverNameAPathOutsideTheFolder) {
    // Refused are an empty key, path separators of both kinds, a leading dot and spaces.
    // "../registratie" would end up as data/registratie, the file looked for at the end.
    for (const char* key : {"", "../registratie", "a/b", ".verborgen", "sleutel met spatie", "a\\b"}) {
        EXPECT_FALSE(FileSecureKeyStore::isValidKey(QString::fromUtf8(key))) << key;
        // write() has to refuse by itself, so that a caller who skips isValidKey() cannot leave
        // the folder either.
        EXPECT_THROW(store.write(QString::fromUtf8(key), QStringLiteral("x")), std::invalid_argument) << key;
    }
    EXPECT_TRUE(FileSecureKeyStore::isValidKey(QStringLiteral("venquil_device_registration_v1")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("data/registratie"))));
}

TEST_F(SecureKeyStoreTest, RegistrationRoundTripsAndADamagedOneCountsAsEmptyButIsKept) {
    SecureDeviceRegistrationStore registrations(store);
    EXPECT_EQ(registrations.load(), DeviceRegistration{});

    DeviceRegistration registration;
    registration.tenantId = QStringLiteral("3f2c1d9e-6b7a-4c58-9e21-0a4b5c6d7e8f");
    registration.locationId = QStringLiteral("loc-7");
    registration.deviceCode = QStringLiteral("code-1");
    registration.deviceLabel = QStringLiteral("Kassa 2");
    registration.kassanummer = 2;
    registration.companyName = QStringLiteral("Café De Hoek");
    registration.onboardingCompleted = true;
    registrations.save(registration);
    EXPECT_EQ(registrations.load(), registration);
    EXPECT_EQ(modeOf(store.filePath(QString::fromLatin1(SecureDeviceRegistrationStore::kRegistrationKey))),
              0600u);

    const QString path = store.filePath(QString::fromLatin1(SecureDeviceRegistrationStore::kRegistrationKey));
    // Text that breaks off, a list instead of an object, and three fields of the wrong type. One
    // wrong field makes the whole registration count as empty; no part of it is used.
    for (const char* damaged : {"{\"tenantId\": ", "[1, 2]", "{\"kassanummer\": \"twee\"}",
                                "{\"onboardingCompleted\": \"ja\"}", "{\"tenantId\": 12}"}) {
        // Cleared in each round, so that the single log line expected below belongs to this case.
        PilotDiag::clearForTests();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        EXPECT_EQ(registrations.load(), DeviceRegistration{}) << damaged;
        EXPECT_EQ(loggedLines(QStringLiteral("[registratie] opgeslagen registratie beschadigd")).size(), 1)
            << damaged;
        EXPECT_TRUE(QFile::exists(path)) << damaged;
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray(damaged));
    }

    // Registering again sets the damaged text aside instead of losing it.
    registrations.save(registration);
    EXPECT_EQ(registrations.load(), registration);
    // The last text of the loop above is the one still in the file when the new registration is
    // saved, so that is the one set aside.
    EXPECT_EQ(store.read(QString::fromLatin1(SecureDeviceRegistrationStore::kDamagedRegistrationKey)),
              QStringLiteral("{\"tenantId\": 12}"));
}

TEST(DeviceInstallCodeTest, CreatedOnceAsUuidV4) {
    FakeRegistrationStore store;
    const QString code = ensureDeviceInstallCode(store);
    const QUuid uuid(code);
    EXPECT_FALSE(uuid.isNull());
    EXPECT_EQ(uuid.version(), QUuid::Random);
    // QUuid also reads the form with braces, so the checks above would not notice them.
    EXPECT_FALSE(code.startsWith(QLatin1Char('{')));

    EXPECT_EQ(ensureDeviceInstallCode(store), code);
    EXPECT_EQ(store.installCodeWrites, 1);

    // An empty stored code is replaced once.
    store.installCode = QString();
    const QString replaced = ensureDeviceInstallCode(store);
    EXPECT_NE(replaced, code);
    EXPECT_EQ(ensureDeviceInstallCode(store), replaced);
    EXPECT_EQ(store.installCodeWrites, 2);
}

} // namespace secure_key_store_test
