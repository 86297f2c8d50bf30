/*
 * Checks a sender that pushes ticket bytes over TCP to a kitchen screen and answers with an error
 * text, or nullopt on success. The sender is built on the test thread and send() is called from a
 * worker, while the test thread keeps its event loop turning. Calls made on the sender's own
 * thread are expected to be refused. cutNetworkWaits() ends a running send and stays in force for
 * the later ones on that sender.
 */
#include "services/printing/kds_ticket_sender.h"

#include "support/fake_escpos_printer.h"
#include "support/fake_kds_screen.h"
#include "support/loopback_wait.h"

#include <QHostAddress>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace venquil::kds_ticket_sender_test {
namespace {

using testing::FakeKdsScreen;

// Calls send() from a worker thread, as a database job does, while this thread runs the event loop.
std::optional<QString> sendFromWorker(TcpKdsTicketSender& sender, const QString& host, qint64 port,
                                      const QByteArray& bytes) {
    auto result = std::async(std::launch::async, [&] { return sender.send(host, port, bytes); });
    // Polling with a zero wait lets the event loop run between looks; calling get() straight away
    // would block this thread. After ten seconds the expectation fails, but get() still waits for
    // the worker.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    return result.get();
}

TEST(KdsTicketSenderTest, WritesTheBytesOnOneConnectionPerTicketAndCloses) {
    FakeKdsScreen screen;
    TcpKdsTicketSender sender;
    const QByteArray first = R"({"venquil_kds":1,"kind":"order_ticket"})";
    const QByteArray second(70000, 'x'); // more than one socket write
    EXPECT_EQ(sendFromWorker(sender, QStringLiteral("127.0.0.1"), screen.port(), first), std::nullopt);
    EXPECT_EQ(sendFromWorker(sender, QStringLiteral("127.0.0.1"), screen.port(), second), std::nullopt);
    // Asserted rather than expected, because the lines below index both entries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.received().size() == 2; }, 5000));
    EXPECT_EQ(screen.received()[0], first);
    EXPECT_EQ(screen.received()[1], second);
}

TEST(KdsTicketSenderTest, ReportsErrorsInsteadOfSending) {
    const quint16 closedPort = venquil::testing::closedLoopbackPort();
    TcpKdsTicketSender sender;
    struct Case {
        const char* name;
        qint64 port;
        QString expectedPrefix;
    };
    const std::vector<Case> cases = {
        {"refused connection", closedPort, QStringLiteral("kds.send_failed: ")},
        {"port out of range", 0, QStringLiteral("kds.invalid_port: ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = sendFromWorker(sender, QStringLiteral("127.0.0.1"), c.port, "{}");
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->startsWith(c.expectedPrefix)) << error->toStdString();
    }
    // On its own thread the sender refuses rather than block the event loop.
    const auto own = sender.send(QStringLiteral("127.0.0.1"), closedPort, "{}");
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(own->startsWith(QStringLiteral("kds.wrong_thread")));
}

// A close cuts a send that waits on a silent screen (its connect would wait 30 s) and refuses later ones.
TEST(KdsTicketSenderTest, ACutEndsASendUnderWayAndRefusesLaterOnes) {
    venquil::testing::FakeEscPosPrinter silent;
    silent.setMode(venquil::testing::FakeEscPosPrinter::Mode::stall);
    // Both limits of 30 s lie well beyond the 10 s wait below, so a result in time comes from the
    // cut and not from a time-out.
    TcpKdsTicketSender sender(std::chrono::seconds(30), std::chrono::seconds(30));
    auto result =
        std::async(std::launch::async, [&] { return sender.send(silent.host(), silent.port(), "{}"); });
    // Gives the worker 200 ms to get into its connect, so that the cut meets a send under way.
    QTest::qWait(200);
    sender.cutNetworkWaits();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_EQ(result.get(), std::optional<QString>(QStringLiteral("kds.send_failed: cut at close")));
    EXPECT_EQ(sendFromWorker(sender, silent.host(), silent.port(), "{}"),
              std::optional<QString>(QStringLiteral("kds.send_failed: cut at close")));
}

} // namespace
} // namespace venquil::kds_ticket_sender_test
