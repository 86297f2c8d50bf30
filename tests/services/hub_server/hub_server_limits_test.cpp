#include "support/hub_test_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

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

// The resident memory of this process (the hub runs in it), in bytes.
qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return 0;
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
    const auto late = openIdle(hub, 1, loopback(30));
    EXPECT_TRUE(spinUntil([&] { return stillOpen(late) == 0; })) << "the strangers' total is used up";

    // The paired device's requests and its event stream have their own budgets.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/devices"), &tablet).status, 200);
    const auto events = hub.openEvents(tablet);
    EXPECT_EQ(events->waitForHead(), 200);
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/orders/snapshot"), Json{{"orderId", "O1"}}, &tablet).status,
              200);
    EXPECT_TRUE(events->waitForEvent("hub.ping").has_value());
    EXPECT_EQ(stillOpen(flood), 8);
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
    const qint64 before = residentBytes();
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
    const qint64 after = residentBytes();
    for (const auto& sender : senders)
        EXPECT_TRUE(sender->received.startsWith("HTTP/1.1 413 "))
            << sender->received.left(200).constData() << " state " << sender->socket.state() << " "
            << sender->socket.errorString().toStdString();
    EXPECT_LT(after - before, 20 * 1024 * 1024);
    EXPECT_EQ(hub.get(QStringLiteral("/hub/v1/health")).status, 200);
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
