// A hub that stops while a request's job still runs on the hub worker: the route's handler ends when its
// server goes, reads nothing of it, and the caller's connection just closes (no answer is built from a
// freed server).
#include "support/hub_test_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>

using namespace venquil;

namespace hub_server_lifetime_test {

using venquil::testing::HubTestServer;

bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(HubServerLifetime, AServerThatGoesWhileTheHealthRouteWaitsForTheHubWorkerAnswersNothing) {
    HubTestServer hub;
    // The health job asks the store for the order mode: that call waits here until the server is gone.
    std::atomic<bool> entered = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    hub.hub([&entered, released](HubStateStore& store) {
        store.bestelwijzeVoorExtraKassas = [&entered, released]() -> std::optional<bool> {
            entered = true;
            released.wait();
            return std::nullopt;
        };
    });
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, hub.port());
    socket.write("GET /hub/v1/health HTTP/1.1\r\nHost: hub\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return entered.load(); }));
    // The job ends now, but its handler resumes only from the event loop, after the server went.
    release.set_value();
    hub.dropServer();
    // The job ended; its handler found its server gone and ended too.
    ASSERT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(received.startsWith("HTTP/1.1 200")) << received.toStdString();
    hub.hub([](HubStateStore& store) { store.bestelwijzeVoorExtraKassas = nullptr; });
}

} // namespace hub_server_lifetime_test
