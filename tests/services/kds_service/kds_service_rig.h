/*
 * Wraps a KdsService and its surroundings in one object and turns its coroutines into blocking
 * calls, so tests read as plain steps. Building a rig does not start the service: a test first
 * stores settings or orders if it needs them, then calls start. Tickets made by envelope go in
 * over a real socket through sendPayload, and results are read back from the service, its log or
 * the database. The destructor stops the service while the database and folders still exist.
 */
#pragma once

// A kitchen display service on a real register database in a temporary folder, listening on 127.0.0.1 at
// a free port, with its link key and captures in temporary folders; and a few helpers to drive it.

#include "core/database/app_database.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "platform/secure_key_store.h"
#include "services/kds/kds_service.h"
#include "services/runtime/task_outcome.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace venquil::kds_service_testing {

inline constexpr auto kTenant = "5b0c6f2e-1d3a-4c8b-9e7f-2a4b6c8d0e1f";
inline constexpr auto kLocation = "8e2d4c6b-0a1f-4e3d-b5c7-9d1e3f5a7b9c";

struct KdsRig {
    // The order of these members matters. The key store needs the path of its folder, and the
    // service, declared last, is destroyed before the database and key store it uses.
    testing::TempAppDatabase db;
    QTemporaryDir keyFolder;
    platform::FileSecureKeyStore keys{keyFolder.path()};
    QTemporaryDir captureFolder;
    std::unique_ptr<KdsService> service;

    explicit KdsRig(CustomerApiClient* customerApi = nullptr, KdsServiceOptions options = {},
                    const QString& deviceId = QStringLiteral("kds-main")) {
        options.listenAddress = QHostAddress(QHostAddress::LocalHost);
        // Port 0 lets the system pick a free port, so tests must ask the service for
        // listeningPort. A port given by the caller is kept, which lets a test aim at one that is
        // taken.
        if (!options.listenPortOverride)
            options.listenPortOverride = 0;
        options.captureFolder = QDir(captureFolder.path()).filePath(QStringLiteral("kds_captures"));
        // The options hold a pointer to a member of this rig, so the rig must stay where it was
        // built.
        options.linkKeyStore = &keys;
        service =
            std::make_unique<KdsService>(db.database(), customerApi, deviceId, QString::fromLatin1(kLocation),
                                         nullptr, QString::fromLatin1(kTenant), options);
    }
    ~KdsRig() {
        if (service)
            stop();
    }

    void saveSettings(const KdsSettingsUpdate& update) {
        db.run([update](AppDatabase& d) { KitchenRepository(d).saveSettings(update); });
    }
    // Starts and gives the failure text, empty when it started.
    QString start(const QString& deviceId = QStringLiteral("kds-main")) {
        // The lambda and the outcome it awaits stay alive because waitFor blocks until the
        // coroutine ends. A failed start becomes text instead of an exception.
        auto starting = [&]() -> QCoro::Task<QString> {
            auto run = asOutcome(service->start(deviceId));
            const TaskOutcome<void> outcome = co_await run;
            co_return outcome ? QString() : outcome.errorMessage();
        };
        return QCoro::waitFor(starting());
    }
    void stop() { QCoro::waitFor(service->stop()); }
    bool logged(const QString& part) const {
        for (const auto& line : service->logLines()) {
            if (line.contains(part))
                return true;
        }
        return false;
    }
};

// Sends the bytes as one connection to 127.0.0.1:port and closes it.
inline bool sendPayload(quint16 port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(3000))
        return false;
    socket.write(bytes);
    socket.flush();
    socket.waitForBytesWritten(3000);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(3000);
    return true;
}

// The document id is used three times: "doc-1" gives order "o-doc-1" and line "l-doc-1". Both
// values go into the JSON unescaped, so they must hold no quotes or backslashes.
inline QByteArray envelope(const QString& documentId, const QString& lineName = QStringLiteral("Soep")) {
    return QStringLiteral(R"({"venquil_kds":1,"kind":"order_ticket","document_id":"%1",)"
                          R"("ticket":{"orderId":"o-%1","tableNumber":"4","trigger":"table_booking",)"
                          R"("lines":[{"id":"l-%1","name":"%2","quantity":1}]}})")
        .arg(documentId, lineName)
        .toUtf8();
}

} // namespace venquil::kds_service_testing
