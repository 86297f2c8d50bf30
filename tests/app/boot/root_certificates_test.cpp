/*
 * Adds the six root certificates to Qt's default TLS configuration and checks that a second run
 * adds no duplicates and that a damaged certificate is skipped with one log line.
 */
#include "app/entry/root_certificates.h"
#include "boot_fakes.h"

#include <QSslCertificate>
#include <QSslConfiguration>

#include <gtest/gtest.h>

using namespace venquil;

namespace root_certificates_test {

using namespace venquil::app;
using venquil::boot_testing::loggedLines;

TEST(RootCertificatesTest, TheSixAreTrustedAndABadOneCostsOnlyItself) {
    PilotDiag::clearForTests();
    const auto& six = rootCertificates();
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(voegWindowsRootCertificatenToe(), 6);
    // The default configuration belongs to the whole process, so the added certificates stay in
    // place after this test.
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const RootCertificate& root : six) {
        const auto parsed = QSslCertificate::fromData(root.pem, QSsl::Pem);
        ASSERT_EQ(parsed.size(), 1) << root.name.toStdString();
        EXPECT_EQ(parsed.front().subjectInfo(QSslCertificate::CommonName), QStringList{root.name});
        EXPECT_TRUE(trusted.contains(parsed.front())) << root.name.toStdString();
    }
    // Adding them again trusts nothing twice.
    voegWindowsRootCertificatenToe();
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates().size(), trusted.size());
    EXPECT_TRUE(loggedLines(QStringLiteral("Root-certificaat")).isEmpty());

    std::vector<RootCertificate> withBroken = six;
    withBroken[2].pem = "-----BEGIN CERTIFICATE-----\nkapot\n-----END CERTIFICATE-----\n";
    // The five intact ones were already present and are still counted: the result is the number of
    // usable certificates, not of newly added ones.
    EXPECT_EQ(addRootCertificates(withBroken), 5);
    EXPECT_EQ(loggedLines(QStringLiteral("Root-certificaat")),
              QStringList{"Root-certificaat ISRG Root X1 niet toegevoegd: geen geldig PEM-certificaat"});
}

} // namespace root_certificates_test
