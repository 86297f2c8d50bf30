#pragma once

// The public root certificates the register trusts on top of the system's, added at every engine start.

#include <QByteArray>
#include <QString>

#include <vector>

namespace venquil::app {

struct RootCertificate {
    QString name; // subject name, e.g. "ISRG Root X1"
    QByteArray pem;
};

// GTS Root R1, GTS Root R4, ISRG Root X1, ISRG Root X2, DigiCert Global Root G2, GlobalSign Root CA.
const std::vector<RootCertificate>& rootCertificates();

// Adds each certificate to the default TLS configuration, one after another. One that cannot be added
// (not one readable PEM certificate) is logged as "Root-certificaat <name> niet toegevoegd: <reason>" and
// skipped. Returns how many were added (or already trusted). Never fails.
int addRootCertificates(const std::vector<RootCertificate>& certificates);

// The six certificates above.
int voegWindowsRootCertificatenToe();

} // namespace venquil::app
