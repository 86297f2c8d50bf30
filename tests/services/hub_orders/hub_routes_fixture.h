#pragma once

// The order and lock route groups of the hub on a real LAN HTTP server on 127.0.0.1 (port 0), over a
// real hub database file with a fixed clock. A small guard stands in for the server's own: the caller is
// the "x-device-id" header when it names one of the paired test devices, and a body device id naming
// another device is refused, as the hub's guard does. Events the store sends are collected.

#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/hub/hub_pin_proof.h"
#include "core/hub/hub_state_fixture.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/settings/pin_hash.h"
#include "services/hub/hub_route_context.h"
#include "services/hub/hub_route_groups.h"
#include "services/network/http/lan_http_server.h"
#include "support/temp_database.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace venquil::testing {

struct HubRouteAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    Json json() const { return Json::parse(body.toStdString()); }
};

class HubRoutesFixture : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // Drops server, store and database without saving what is queued, then opens the file again.
    void restart() {
        stop();
        hubState.restart();
        start();
    }

    HubRouteAnswer call(const QByteArray& method, const QString& path, const QByteArray& device,
                        const QByteArray& body = {}) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server->port()).arg(path)));
        if (!device.isEmpty())
            request.setRawHeader("x-device-id", device);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = _network.sendCustomRequest(request, method, body);
        // An event loop of its own answers at once (QTest::qWaitFor sleeps between its rounds).
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        EXPECT_TRUE(reply->isFinished());
        HubRouteAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                              reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                              reply->readAll()};
        reply->deleteLater();
        return answer;
    }
    HubRouteAnswer post(const QString& path, const QByteArray& device, const Json& body) {
        return call("POST", path, device, QByteArray::fromStdString(body.dump()));
    }

    // `body` with the "pinProof" of `pin` as the PIN of `userId` for POST `path` from `device`, made as a
    // paired register makes it: a nonce from POST /hub/v1/pin/challenge, the key derived with the salt.
    Json withPinProof(const QString& path, const QByteArray& device, Json body, const QString& userId,
                      const QString& pin) {
        const Json challenge =
            post(QStringLiteral("/hub/v1/pin/challenge"), device, Json{{"userId", userId.toStdString()}})
                .json();
        const std::optional<PinHash> parameters = hubPinChallengeParameters(challenge);
        if (!parameters)
            return body;
        return withHubPinProof(std::move(body), pinProofKeyOf(derivePinKey(pin, *parameters)),
                               QString::fromStdString(challenge["nonce"].get<std::string>()),
                               QStringLiteral("POST"), path, QString::fromLatin1(device), userId);
    }

    // The events sent since the last call, oldest first.
    std::vector<HubEventEnvelope> takeEvents() {
        std::lock_guard lock(_eventsMutex);
        return std::exchange(_events, {});
    }
    std::vector<QString> takeEventTypes() {
        std::vector<QString> types;
        for (const auto& event : takeEvents())
            types.push_back(event.eventType);
        return types;
    }

    // A user of the register database, against whose PIN the hub checks manager acts.
    void addRegisterUser(const QString& userId, const QString& role, const QString& pin) {
        schema::LocalUser user;
        user.id = userId;
        user.tenantId = QStringLiteral("tenant-1");
        user.displayName = userId;
        user.loginCode = userId;
        user.pinCode = pin;
        user.role = role;
        user.permissionsJson = QStringLiteral("[]");
        user.isActive = true;
        user.createdAt = hubState.clock.nowUtc();
        user.updatedAt = user.createdAt;
        registerDatabase.run([user](AppDatabase& database) { LocalUserRepository(database).insert(user); });
    }

    // Runs `f(store)` as a hub database job.
    template <typename F> auto inStore(F f) {
        return hubState.hub([this, &f] { return f(hubState.store()); });
    }

    HubStateFixture hubState;
    TempAppDatabase registerDatabase;
    std::unique_ptr<HubRouteContext> context;
    std::set<QString> pairedDevices{QStringLiteral("kassa-a"), QStringLiteral("kassa-b"),
                                    QStringLiteral("kassa-manager")};
    // One line per request; kept out of the test output.
    std::vector<QString> serverLog;
    static constexpr const char* kLocation = "loc-1";

private:
    void start() {
        context = std::make_unique<HubRouteContext>(hubState.database(), hubState.store(),
                                                    registerDatabase.database(),
                                                    HubServerIdentity{QStringLiteral("tenant-1"),
                                                                      QString::fromLatin1(kLocation),
                                                                      QStringLiteral("hub-main"),
                                                                      QStringLiteral("Vestiging"),
                                                                      {},
                                                                      QStringLiteral("run-1")});
        hubState.hub([this] {
            HubStateStore& store = hubState.store();
            store.onEventBroadcast = [this](const HubEventEnvelope& event) {
                std::lock_guard lock(_eventsMutex);
                _events.push_back(event);
            };
            store.isManagerAllowed = [](const QString& userId, const QString& permission) {
                return userId == QStringLiteral("manager-1") &&
                       permission == HubStateStore::kManagerLockPermission();
            };
        });
        LanHttpRouter router;
        registerHubLockRoutes(router, *context);
        registerHubOrderRoutes(router, *context);
        registerHubPinChallengeRoute(router, *context);
        LanHttpServer::Options options;
        options.log = [this](const QString& line) { serverLog.push_back(line); };
        _server = std::make_unique<LanHttpServer>(std::move(router), options);
        _server->setGuard(
            [this](LanHttpRequest& request, LanHttpAccess) -> QCoro::Task<std::optional<LanHttpResponse>> {
                const QString device = request.header(QStringLiteral("x-device-id"));
                if (!pairedDevices.count(device))
                    co_return LanHttpResponse::json(403, Json{{"error", "device_not_paired"}});
                const Json body = Json::parse(request.body.toStdString(), nullptr, false);
                if (body.is_object()) {
                    for (const char* key : {"sourceDeviceId", "deviceId", "managerDeviceId"}) {
                        auto it = body.find(key);
                        if (it != body.end() && it->is_string() && !it->get<QString>().isEmpty() &&
                            it->get<QString>() != device)
                            co_return LanHttpResponse::json(403, Json{{"error", "device_mismatch"}});
                    }
                }
                request.caller = device;
                co_return std::nullopt;
            });
        ASSERT_EQ(_server->listen(QHostAddress::LocalHost, 0), std::nullopt);
        takeEvents();
    }
    void stop() {
        _server.reset();
        context.reset();
    }

    std::unique_ptr<LanHttpServer> _server;
    QNetworkAccessManager _network;
    std::mutex _eventsMutex;
    std::vector<HubEventEnvelope> _events;
};

} // namespace venquil::testing
