#include "support/hub_test_server.h"
#include "support/lan_load.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <memory>
#include <vector>

using namespace venquil;

namespace hub_server_limits_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestReply;
using venquil::testing::HubTestServer;

const QString kValidate = QStringLiteral("/hub/v1/pairing/validate");

QHostAddress loopback(int last) {
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

bool spinUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A raw connection from a loopback source address; collects what the hub sends.
struct Peer {
    explicit Peer(quint16 port, const QHostAddress& from) {
        socket.bind(from);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    QTcpSocket socket;
    QByteArray received;
};

// Opens `count` idle connections from the address and waits until the hub has taken or closed each.
std::vector<std::unique_ptr<Peer>> openIdle(HubTestServer& hub, int count, const QHostAddress& from) {
    std::vector<std::unique_ptr<Peer>> peers;
    // In rounds smaller than the kernel's listen queue, so each connection reaches the hub at once.
    for (int i = 0; i < count; ++i) {
        peers.push_back(std::make_unique<Peer>(hub.port(), from));
        if (i % 20 == 19 || i == count - 1) {
            EXPECT_TRUE(spinUntil([&] {
                return std::all_of(peers.begin(), peers.end(), [](const auto& peer) {
                    return peer->socket.state() == QAbstractSocket::ConnectedState || peer->closed();
                });
            }));
            HubTestServer::settle(std::chrono::milliseconds(100));
        }
    }
    return peers;
}

int stillOpen(const std::vector<std::unique_ptr<Peer>>& peers) {
    return static_cast<int>(std::count_if(peers.begin(), peers.end(), [](const auto& peer) {
        return peer->socket.state() == QAbstractSocket::ConnectedState;
    }));
}

TEST(HubServerLimits, TwoHundredIdleConnectionsFromOneAddressLeavePairedDevicesWorking) {
    HubTestServer::Config config;
    config.pingInterval = std::chrono::milliseconds(200);
    HubTestServer hub(config);
    const HubTestDevice tablet = hub.pairDevice(QStringLiteral("tablet-1"));
    ASSERT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &tablet).status, 200);

    const auto flood = openIdle(hub, 200, loopback(7));
    // Connections beyond the listen queue are taken (and closed) as the hub gets to them.
    EXPECT_TRUE(spinUntil([&] { return stillOpen(flood) == 8; }))
        << stillOpen(flood) << " open; eight per address";
    // Strangers from seven more addresses fill the strangers' total of 64.
    std::vector<std::vector<std::unique_ptr<Peer>>> others;
    for (int last = 20; last < 27; ++last)
        others.push_back(openIdle(hub, 8, loopback(last)));
    // The strangers' total is used up: a new address gets a connection in the place of the oldest idle
    // one of an address holding most.
    const auto late = openIdle(hub, 1, loopback(30));
    EXPECT_TRUE(spinUntil([&] { return stillOpen(flood) == 7; })) << stillOpen(flood);
    EXPECT_EQ(stillOpen(late), 1);
    EXPECT_EQ(hub.server().http()->openConnections(), 64);

    // The paired device's requests and its event stream have their own budgets.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &tablet).status, 200);
    const auto events = hub.openEvents(tablet);
    EXPECT_EQ(events->waitForHead(), 200);
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/orders/snapshot"), Json{{"orderId", "O1"}}, &tablet).status,
              200);
    EXPECT_TRUE(events->waitForEvent("hub.ping").has_value());
    EXPECT_EQ(stillOpen(flood), 7);
}

// A stranger holding every strangers' connection (8 from each of 8 addresses, asking the open health route
// as fast as it is answered) from before the main register restarts.
std::unique_ptr<venquil::testing::LanLoad> strangerOnEightAddresses(HubTestServer& hub) {
    auto load = std::make_unique<venquil::testing::LanLoad>(hub.port());
    for (int last = 2; last <= 9; ++last)
        load->addHealthStranger(last, 8);
    load->start();
    EXPECT_TRUE(spinUntil([&] { return hub.server().http()->openConnections() >= 64; }))
        << hub.server().http()->openConnections();
    return load;
}

TEST(HubServerLimits, AfterARestartAPairedDeviceGetsInBesideAStrangerHoldingTheCaps) {
    QTemporaryDir folder;
    HubTestServer::Config config;
    config.hubFolder = folder.path();
    auto hub = std::make_unique<HubTestServer>(config);
    const HubTestDevice kassa = hub->pairDevice(QStringLiteral("kassa-2"));
    ASSERT_EQ(hub->request("GET", QStringLiteral("/hub/v1/devices"), {}, &kassa, {}, loopback(20)).status,
              200);
    // The address it proved itself from is kept with its record.
    ASSERT_TRUE(spinUntil([&] {
        return hub->hub([](HubStateStore& store) { return store.provenDeviceAddresses(); }) ==
               std::vector<QString>{QStringLiteral("127.0.0.20")};
    }));
    hub->hub([](HubStateStore& store) { store.flushPersistence(); });
    hub.reset();

    hub = std::make_unique<HubTestServer>(config);
    EXPECT_TRUE(hub->server().http()->isProvenAddress(QStringLiteral("127.0.0.20")));
    const auto load = strangerOnEightAddresses(*hub);
    // Every signed claim on a fresh connection is served.
    for (int i = 0; i < 10; ++i) {
        const QString target = QStringLiteral("/hub/v1/tables/T%1/claim").arg(i);
        const Json body{{"sourceDeviceId", "kassa-2"}, {"orderId", "O1"}};
        const HubTestReply reply =
            hub->request("POST", target, QByteArray::fromStdString(body.dump()), &kassa, {}, loopback(20));
        EXPECT_EQ(reply.status, 200) << i << " " << reply.body.constData();
        EXPECT_EQ(reply.json()["granted"], true) << reply.body.constData();
    }
    load->stop();
}

// With the strangers' connections all held from eight addresses, a new register pairs and every TV switched
// on gets its bundle, each on a fresh connection from an address of its own.
TEST(HubServerLimits, BesideAStrangerOnEightAddressesANewRegisterPairsAndEveryTvGetsItsBundle) {
    HubTestServer::Config config;
    config.extraRoutes = [](LanHttpRouter& router) {
        router.add(
            QStringLiteral("GET"), QStringLiteral("/signage/v1/bundle"),
            [](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
                co_return LanHttpResponse::json(200, Json{{"bundleVersion", "v1"}});
            },
            LanHttpAccess::open);
    };
    HubTestServer hub(config);
    const auto load = strangerOnEightAddresses(hub);

    QElapsedTimer took;
    took.start();
    const Json body{{"code", hub.pairingCode()}, {"sourceDeviceId", "kassa-3"}};
    const HubTestReply paired =
        hub.request("POST", kValidate, QByteArray::fromStdString(body.dump()), nullptr, {}, loopback(30));
    const qint64 pairMs = took.elapsed();
    EXPECT_EQ(paired.json()["granted"], true) << paired.status << " " << paired.body.constData();

    took.restart();
    qint64 slowestTvMs = 0;
    for (int tv = 0; tv < 24; ++tv) {
        QElapsedTimer one;
        one.start();
        const HubTestReply bundle =
            hub.request("GET", QStringLiteral("/signage/v1/bundle?s=1"), {}, nullptr, {}, loopback(40 + tv));
        slowestTvMs = std::max(slowestTvMs, one.elapsed());
        EXPECT_EQ(bundle.status, 200) << tv << " " << bundle.body.constData();
    }
    load->stop();
    std::printf("pairing %lld ms, slowest of 24 TVs %lld ms, stranger's health answers %d\n",
                static_cast<long long>(pairMs), static_cast<long long>(slowestTvMs), load->health().requests);
}

TEST(HubServerLimits, AConnectionMustFinishItsHeadInTimeHoweverSlowlyItKeepsSending) {
    HubTestServer::Config config;
    config.headTimeout = std::chrono::milliseconds(400);
    HubTestServer hub(config);
    Peer silent(hub.port(), loopback(9));
    Peer trickle(hub.port(), loopback(9));
    ASSERT_TRUE(spinUntil([&] { return trickle.socket.state() == QAbstractSocket::ConnectedState; }));
    trickle.socket.write("GET /hub/v1/health HTTP/1.1\r\n");
    QTimer drip;
    int sent = 0;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        trickle.socket.write("x-a: b\r\n");
        ++sent;
    });
    drip.start(40);
    ASSERT_TRUE(spinUntil([&] { return trickle.closed() && silent.closed(); }));
    drip.stop();
    EXPECT_TRUE(trickle.received.startsWith("HTTP/1.1 408 ")) << trickle.received.constData();
    EXPECT_TRUE(silent.received.startsWith("HTTP/1.1 408 ")) << silent.received.constData();
    EXPECT_GT(sent, 5) << "it kept sending past the deadline";
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/health")).status, 200);
}

TEST(HubServerLimits, SixtyBodiesOfFourMegabytesToAnOpenRouteAreRefusedUnread) {
    HubTestServer hub;
    const QByteArray chunk(64 * 1024, ' ');
    constexpr qint64 length = 4 * 1024 * 1024 - 1024;
    std::vector<std::unique_ptr<Peer>> senders;
    std::vector<qint64> written(60, 0);
    for (int i = 0; i < 60; ++i) {
        senders.push_back(std::make_unique<Peer>(hub.port(), loopback(40 + i / 8)));
        QTcpSocket& socket = senders.back()->socket;
        QObject::connect(&socket, &QTcpSocket::connected, [&socket] {
            socket.write("POST /hub/v1/pairing/validate HTTP/1.1\r\nhost: 127.0.0.1\r\n"
                         "content-type: application/json\r\ncontent-length: " +
                         QByteArray::number(length) + "\r\n\r\n{\"code\":\"");
        });
        // The body goes out as fast as the hub takes it, one piece at a time.
        QObject::connect(&socket, &QTcpSocket::bytesWritten, [&socket, &chunk, &written, i] {
            if (socket.bytesToWrite() == 0 && written[i] < length) {
                written[i] += chunk.size();
                socket.write(chunk);
            }
        });
    }
    ASSERT_TRUE(spinUntil([&] {
        return std::all_of(senders.begin(), senders.end(), [](const auto& peer) {
            return peer->closed() || peer->received.contains("\r\n\r\n");
        });
    }));
    for (const auto& sender : senders)
        EXPECT_TRUE(sender->received.startsWith("HTTP/1.1 413 "))
            << sender->received.left(200).constData() << " state " << sender->socket.state() << " "
            << sender->socket.errorString().toStdString();
    // What the server held of all those bodies at once: their heads and what came before the refusal.
    EXPECT_LT(hub.server().http()->peakBufferedBytes(), 60 * 64 * 1024);
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/health")).status, 200);
}

TEST(HubServerLimits, UnprovenConnectionsFromAPairedAddressAreStrangersAndTheOthersStayAnswered) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    // Kassa A is known at 127.0.0.2; 128 connections from there that prove nothing.
    ASSERT_EQ(hub.request("GET", QStringLiteral("/hub/v1/devices"), {}, &a, {}, loopback(2)).status, 200);
    const auto flood = openIdle(hub, 128, loopback(2));
    EXPECT_TRUE(spinUntil([&] { return stillOpen(flood) == 8; })) << stillOpen(flood) << " open";
    EXPECT_EQ(hub.server().http()->trustedConnections(), 0);
    // Kassa B from its own address gets every answer and its event stream.
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ(hub.request("GET", QStringLiteral("/hub/v1/health"), {}, &b, {}, loopback(3)).status, 200)
            << i;
    const auto events = hub.openEvents(b);
    EXPECT_EQ(events->waitForHead(), 200);
    EXPECT_EQ(stillOpen(flood), 8);
}

TEST(HubServerLimits, SixtyBodiesOfFourMegabytesFromAPairedDeviceStayWithinTheRouteCapsAndTheTotal) {
    HubTestServer hub;
    const HubTestDevice tablet = hub.pairDevice(QStringLiteral("tablet-1"));
    const QByteArray chunk(64 * 1024, ' ');
    constexpr qint64 length = 4 * 1024 * 1024 - 1024;
    const QByteArray body(length, ' ');
    for (const QString& target :
         {QStringLiteral("/hub/v1/tables/T1/claim"), QStringLiteral("/hub/v1/orders/snapshot")}) {
        SCOPED_TRACE(target.toStdString());
        std::vector<std::unique_ptr<Peer>> senders;
        std::vector<qint64> written(60, 0);
        for (int i = 0; i < 60; ++i) {
            senders.push_back(std::make_unique<Peer>(hub.port(), loopback(60 + i / 8)));
            QTcpSocket& socket = senders.back()->socket;
            QByteArray head = "POST " + target.toUtf8() +
                              " HTTP/1.1\r\nhost: 127.0.0.1\r\n"
                              "content-type: application/json\r\ncontent-length: " +
                              QByteArray::number(length) + "\r\n";
            for (const auto& [name, value] : venquil::testing::hubDeviceHeaders(tablet, "POST", target, body))
                head += name + ": " + value + "\r\n";
            QObject::connect(&socket, &QTcpSocket::connected,
                             [&socket, head] { socket.write(head + "\r\n"); });
            QObject::connect(&socket, &QTcpSocket::bytesWritten, [&socket, &chunk, &written, i] {
                if (socket.bytesToWrite() == 0 && written[i] < length) {
                    written[i] += chunk.size();
                    socket.write(chunk);
                }
            });
        }
        ASSERT_TRUE(spinUntil(
            [&] {
                return std::all_of(senders.begin(), senders.end(), [](const auto& peer) {
                    return peer->closed() || peer->received.contains("\r\n\r\n");
                });
            },
            std::chrono::seconds(60)));
        // Read and handled (the blank body is no order: 400); every other one was refused unread.
        int read = 0;
        for (const auto& sender : senders)
            read += sender->received.startsWith("HTTP/1.1 400 ");
        // A claim takes no such body at all; record routes take a few at once.
        if (target.endsWith(QLatin1String("claim")))
            EXPECT_EQ(read, 0);
        else
            EXPECT_LE(read, VenquilHubServer::kBodyBytesInFlight / length);
        EXPECT_LE(hub.server().http()->peakBufferedBytes(),
                  VenquilHubServer::kBodyBytesInFlight + 60 * 64 * 1024);
    }
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/health"), &tablet).status, 200);
}

TEST(HubServerLimits, OnlyAPairedDeviceSendsALargeBodyAndBadBodiesGetInvalidJson) {
    HubTestServer hub;
    const HubTestDevice tablet = hub.pairDevice(QStringLiteral("tablet-1"));
    const HubTestDevice forged{tablet.id, QStringLiteral("not-the-secret")};
    // Over the pool threshold, so it is parsed off the event loop.
    const Json snapshot{{"orderId", "O1"}, {"note", std::string(200 * 1024, 'x')}};
    const QByteArray large = QByteArray::fromStdString(snapshot.dump());
    EXPECT_EQ(hub.request("POST", QStringLiteral("/hub/v1/orders/snapshot"), large, &tablet).status, 200);
    EXPECT_EQ(hub.request("POST", QStringLiteral("/hub/v1/orders/snapshot"), large, &forged).status, 413);
    EXPECT_EQ(hub.request("POST", kValidate, large).status, 413);
    const QByteArray small = QByteArray::fromStdString(Json{{"orderId", "O2"}}.dump());
    EXPECT_EQ(hub.request("POST", QStringLiteral("/hub/v1/orders/snapshot"), small, &forged).status, 403);

    struct Case {
        const char* what;
        QByteArray body;
        QByteArray charset; // a second content type naming it; none when empty
    };
    const std::vector<Case> cases{
        {"malformed", R"({"code": )", {}},
        {"too deep for an open route", QByteArray(10'000, '['), {}},
        {"too deep", QByteArray(100'000, '['), {}},
        {"another charset", "{\"code\":\"caf\xe9\"}", "iso-8859-1"},
        {"not UTF-8", "{\"code\":\"caf\xe9\"}", {}},
        {"an array", "[1,2]", {}},
        {"a text", R"("123456")", {}},
    };
    for (const Case& c : cases) {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!c.charset.isEmpty())
            headers.push_back({"content-type", "application/json; charset=" + c.charset});
        for (const HubTestDevice* caller : {static_cast<const HubTestDevice*>(nullptr), &tablet}) {
            if (!caller && c.body.size() > 16 * 1024)
                continue; // a stranger's large body is 413, above
            const QString path = caller ? QStringLiteral("/hub/v1/orders/snapshot") : kValidate;
            const HubTestReply reply = hub.request("POST", path, c.body, caller, headers);
            EXPECT_EQ(reply.status, 400) << c.what;
            EXPECT_EQ(reply.json(), (Json{{"error", "invalid_json"}})) << c.what;
        }
    }
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/orders/snapshots"), &tablet).json()["snapshots"].size(), 1u);
}

} // namespace hub_server_limits_test
