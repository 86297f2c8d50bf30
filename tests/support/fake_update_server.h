#pragma once

// A stand-in for the update file server: the customer-API fake on 127.0.0.1 serving the manifest and the
// package under fixed paths, with the package's SHA-256 at hand.

#include "support/fake_customer_api.h"

#include <QCryptographicHash>

namespace venquil::testing {

class FakeUpdateServer : public FakeCustomerApi {
public:
    static constexpr const char* kManifestPath = "/update-manifest.json";
    static constexpr const char* kPackagePath = "/venquil-windows.zip";

    QString manifestUrl() const { return baseUrl() + QString::fromLatin1(kManifestPath); }
    QString packageUrl() const { return baseUrl() + QString::fromLatin1(kPackagePath); }

    // The manifest every later request gets (a new publish replaces the previous one).
    void publishManifest(const QByteArray& json, int status = 200) {
        const CannedResponse response{status, json};
        respondWith(QStringLiteral("GET"), QString::fromLatin1(kManifestPath),
                    [response](const RecordedRequest&) { return response; });
    }
    // `response.body` is the package; status and the transfer options as in CannedResponse.
    void publishPackage(CannedResponse response) {
        response.contentType = "application/zip";
        respondWith(QStringLiteral("GET"), QString::fromLatin1(kPackagePath),
                    [response](const RecordedRequest&) { return response; });
    }
    static QString sha256Of(const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
};

} // namespace venquil::testing
