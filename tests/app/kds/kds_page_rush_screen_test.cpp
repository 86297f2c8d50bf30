// The kitchen display page offscreen over its real service and listener on 127.0.0.1, in a rush: 200 tills
// that each print a ticket at once, then a 1 000 000-byte ticket, then one more small ticket. Every ticket is
// shown, a card that is on the screen keeps its tiles when others come, and the big ticket is bounded. The
// time and memory figures are written to the test's output.

#include "core/kitchen/intake/kp_print_ticket.h"
#include "core/kitchen/kitchen_engine.h"
#include "kds_page_rig.h"
#include "support/qstring_print.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

using namespace venquil;

namespace kds_page_rush_screen_test {

using namespace venquil::kds_page_rig;
using venquil::testing::QmlScreenHarness;

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(VENQUIL_TEST_FIXTURES_DIR "/kds_tills/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The process's resident memory in kB (Linux), 0 elsewhere.
long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Tills that each write their ticket and close as soon as they are connected, all at once.
std::vector<std::unique_ptr<QTcpSocket>> sendAtOnce(quint16 port, const QByteArray& ticket, int tills) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < tills; ++i) {
        auto till = std::make_unique<QTcpSocket>();
        QTcpSocket* socket = till.get();
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, ticket] {
            socket->write(ticket);
            socket->disconnectFromHost();
        });
        socket->connectToHost(QHostAddress::LocalHost, port);
        sockets.push_back(std::move(till));
    }
    return sockets;
}

// The page at 1280 x 720 over a device of its own; `open` loads it and waits until it is ready.
struct RushPage {
    KdsDevice device;
    QmlScreenHarness screen{QSize(1280, 720)};

    ::testing::AssertionResult open() {
        if (!loadKdsPage(screen, device))
            return ::testing::AssertionFailure() << screen.errors().toStdString();
        if (!screen.waitFor([&] { return page() && page()->isReady(); }, 10000))
            return ::testing::AssertionFailure() << "the page did not get ready";
        return ::testing::AssertionSuccess();
    }
    KdsShellPageState* page() { return kdsPageState(screen); }
    std::size_t shown() { return page()->visibleOrders().size(); }
    quint16 port() { return static_cast<quint16>(device.service().listeningPort()); }
};

TEST(KdsPageRushScreen, EveryTicketOfARushIsShownAndALargeOneIsBounded) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    RushPage kds;
    ASSERT_TRUE(kds.open());
    const quint16 port = kds.port();
    ASSERT_NE(port, 0);

    // 200 tills at once.
    const long rssStart = residentKilobytes();
    QElapsedTimer clock;
    clock.start();
    auto rush = sendAtOnce(port, fixture("npm_bold_cp858.bin"), 200);
    // A liveness bound for two busy cores, no measure.
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown() == 200; }, 60'000))
        << kds.shown() << " of 200 shown";
    kds.screen.settle();
    const qint64 rushMs = clock.elapsed();
    const long rssRush = residentKilobytes();

    // A card on the screen keeps its tiles while another ticket comes and the clock ticks.
    QPointer<QQuickItem> tile;
    for (const KitchenOrder& order : kds.page()->visibleOrders()) {
        if (QQuickItem* item =
                kds.screen.find(QStringLiteral("kds-regel-") + order.lines.front().kitchenLineId)) {
            tile = item;
            break;
        }
    }
    ASSERT_TRUE(tile);
    clock.restart();
    rush = sendAtOnce(port, fixture("A_bold_plain_cp1252.bin"), 1);
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown() == 201; }, 30'000));
    const qint64 oneMoreMs = clock.elapsed();
    kds.screen.settle();
    const qint64 oneMoreSettledMs = clock.elapsed();
    QTest::qWait(1100);
    EXPECT_TRUE(tile) << "the tiles of a card on the screen were built again";

    // A 1 000 000-byte ticket: one order of at most 200 lines, and the log says so.
    QByteArray big = fixture("A_bold_plain_cp1252.bin");
    big.chop(5);
    for (int line = 1; big.size() < 1'000'000; ++line)
        big.append(QByteArray("1 Soep van de dag ") + QByteArray::number(line) + "\n");
    big.resize(1'000'000);
    clock.restart();
    rush = sendAtOnce(port, big, 1);
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown() == 202; }, 60'000));
    kds.screen.settle();
    const qint64 bigMs = clock.elapsed();
    std::size_t biggest = 0;
    for (const KitchenOrder& order : kds.page()->visibleOrders())
        biggest = std::max(biggest, order.lines.size());
    EXPECT_EQ(biggest, static_cast<std::size_t>(kKitchenTicketMaxLines));
    const QStringList log = kds.device.service().logLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
        return line.contains(QStringLiteral(" begrensd: "));
    }));

    // A small ticket after it costs what it cost before.
    clock.restart();
    rush = sendAtOnce(port, fixture("C_plain_utf8.txt"), 1);
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown() == 203; }, 30'000));
    const qint64 afterBigMs = clock.elapsed();
    const long rssEnd = residentKilobytes();

    std::cerr << "200 tills shown in " << rushMs << " ms, RSS " << rssStart << " -> " << rssRush << " kB ("
              << (rssRush - rssStart) / 200 << " kB a card); one more ticket at 200 cards " << oneMoreMs
              << " ms (settled " << oneMoreSettledMs << " ms); the 1 000 000-byte ticket " << bigMs
              << " ms; a small ticket after it " << afterBigMs << " ms; RSS at the end " << rssEnd << " kB\n";
    RecordProperty("rush_ms", static_cast<int>(rushMs));
    RecordProperty("one_more_at_200_ms", static_cast<int>(oneMoreSettledMs));
    RecordProperty("rss_kb_start", static_cast<int>(rssStart));
    RecordProperty("rss_kb_after_rush", static_cast<int>(rssRush));
    RecordProperty("big_ticket_ms", static_cast<int>(bigMs));
    RecordProperty("small_after_big_ms", static_cast<int>(afterBigMs));
    RecordProperty("rss_kb_end", static_cast<int>(rssEnd));
    kds.screen.saveScreenshot(QStringLiteral("kds_page_rush_203"));
    QTest::qWait(500);
}

// One more ticket at 50 open cards, for the figures beside the rush's 200.
TEST(KdsPageRushScreen, OneMoreTicketAtFiftyCards) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    RushPage kds;
    ASSERT_TRUE(kds.open());
    const quint16 port = kds.port();
    auto tills = sendAtOnce(port, fixture("npm_bold_cp858.bin"), 50);
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown() == 50; }, 60'000))
        << kds.shown() << " of 50 shown";
    kds.screen.settle();
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    tills = sendAtOnce(port, fixture("A_bold_plain_cp1252.bin"), 1);
    ASSERT_TRUE(kds.screen.waitFor([&] { return kds.shown() == 51; }, 30'000));
    const qint64 shownMs = clock.elapsed();
    kds.screen.settle();
    const qint64 settledMs = clock.elapsed();
    std::cerr << "one more ticket at 50 cards " << shownMs << " ms (settled " << settledMs << " ms)\n";
    RecordProperty("one_more_at_50_ms", static_cast<int>(settledMs));
}

} // namespace kds_page_rush_screen_test
