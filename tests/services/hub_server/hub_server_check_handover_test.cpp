// The hand-over of a request's signature check between the hub's LAN thread and the hub worker, under
// load: keep-alive connections from paired devices' addresses loop the health route with made-up and valid
// signatures while the worker ends each check as fast as it can (a made-up device's key is a look-up
// that finds nothing). Every request gets its one answer and the hub lives on.

#include "support/hub_test_server.h"

#include <QHostAddress>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace venquil::hub_server_check_handover_test {

namespace {

using venquil::testing::hubDeviceHeaders;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;

// What one flooding connection saw.
struct FloodTally {
    std::atomic<int> answered = 0;
    std::atomic<int> wrong = 0; // an answer that is not the health route's 200
    std::atomic<int> lost = 0;  // the connection ended without an answer
};

// A blocking socket from `source` (a 127.0.0.x address) to the hub; -1 when it cannot connect.
int connectFrom(const char* source, quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in hub{};
    hub.sin_family = AF_INET;
    hub.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &hub.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&hub), sizeof hub) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads one answer with a content-length; its status, or 0 when the connection ended first.
int readAnswer(int fd, std::string& buffer) {
    for (;;) {
        const std::size_t headEnd = buffer.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::size_t at = buffer.find("content-length: ");
            const std::size_t length = at < headEnd ? std::stoul(buffer.substr(at + 16)) : 0;
            if (buffer.size() >= headEnd + 4 + length) {
                const int status = std::stoi(buffer.substr(9, 3));
                buffer.erase(0, headEnd + 4 + length);
                return status;
            }
        }
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return 0;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string signedGet(const char* target, const HubTestDevice& device) {
    std::string request = std::string("GET ") + target + " HTTP/1.1\r\nhost: hub\r\n";
    for (const auto& [name, value] : hubDeviceHeaders(device, "GET", QString::fromLatin1(target)))
        request += name.toStdString() + ": " + value.toStdString() + "\r\n";
    return request + "\r\n";
}

// Loops the health route on one keep-alive connection until `stop`; every fourth request is signed by
// `paired`, the others by a made-up device with a made-up key. Opens a new connection when one ends.
void flood(const char* source, quint16 port, const HubTestDevice& paired, int index,
           const std::atomic<bool>& stop, FloodTally& tally) {
    const HubTestDevice madeUp{QStringLiteral("geen-kassa-%1").arg(index),
                               QStringLiteral("verzonnen-sleutel")};
    int fd = -1;
    std::string buffer;
    for (int round = 0; !stop.load(); ++round) {
        if (fd < 0) {
            fd = connectFrom(source, port);
            buffer.clear();
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
        }
        const std::string request = signedGet("/hub/v1/health", round % 4 == 0 ? paired : madeUp);
        const int status =
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())
                ? readAnswer(fd, buffer)
                : 0;
        if (status == 0) {
            ++tally.lost;
            ::close(fd);
            fd = -1;
            continue;
        }
        ++tally.answered;
        if (status != 200)
            ++tally.wrong;
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace

TEST(HubServerCheckHandover, ChecksThatTheWorkerEndsAtOnceComeBackOnceEachUnderAFlood) {
    // Several hubs side by side, each with its own LAN thread and hub worker: more hand-overs at once.
    constexpr int kHubs = 3;
    constexpr int kDevices = 4;
    constexpr int kConnectionsPerDevice = 6;
    constexpr int kFloodMs = 8000;
    const std::vector<std::string> addresses = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    std::vector<std::unique_ptr<HubTestServer>> hubs;
    std::vector<std::vector<HubTestDevice>> devices(kHubs);
    for (int h = 0; h < kHubs; ++h) {
        hubs.push_back(std::make_unique<HubTestServer>());
        for (int i = 0; i < kDevices; ++i)
            devices[h].push_back(hubs[h]->pairDevice(QStringLiteral("kassa-%1").arg(i + 2)));
    }

    std::atomic<bool> stop = false;
    std::atomic<int> ended = 0;
    const int connections = kHubs * kDevices * kConnectionsPerDevice;
    std::vector<FloodTally> tallies(connections);
    std::vector<std::thread> senders;
    for (int i = 0; i < connections; ++i) {
        const int h = i % kHubs;
        const int d = (i / kHubs) % kDevices;
        senders.emplace_back([&, i, port = hubs[h]->port(), device = devices[h][d], source = addresses[d]] {
            flood(source.c_str(), port, device, i, stop, tallies[i]);
            ++ended;
        });
    }
    // The hubs' event loop runs meanwhile, as the main register's does, also while the last answers come.
    QTest::qWait(kFloodMs);
    stop = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == connections; }, 10'000));
    for (std::thread& sender : senders)
        sender.join();

    int answered = 0;
    for (const FloodTally& tally : tallies) {
        answered += tally.answered;
        EXPECT_EQ(tally.wrong, 0);
        EXPECT_EQ(tally.lost, 0);
    }
    EXPECT_GT(answered, 1000);
    std::printf("%d answers in %d ms\n", answered, kFloodMs);
    // Each hub still serves a paired device's signed request.
    for (int h = 0; h < kHubs; ++h)
        EXPECT_EQ(hubs[h]->get(QStringLiteral("/hub/v1/health"), &devices[h][0]).status, 200);
}

} // namespace venquil::hub_server_check_handover_test
