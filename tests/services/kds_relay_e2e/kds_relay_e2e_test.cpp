// A register's table booking reaches a kitchen display through the main register: the register's relay
// buffer POSTs to the real hub server, and the kitchen device reads the hub's event stream. While the kitchen
// screen is not listening nothing is lost; once it is, the waiting tickets arrive in storing order, once.

#include "core/json/peer_json.h"
#include "core/kitchen/hub_buffer/kds_hub_buffer.h"
#include "core/kitchen/intake/venquil_ticket_mapper.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/printing/kds_ticket_sender.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/printing/kds_ticket_envelope.h"
#include "core/use_cases/printing/order_ticket_test_support.h"
#include "core/use_cases/sales/tables/table_command_support.h"
#include "services/kds/buffered_kds_hub_postbus.h"
#include "services/kds/kds_hub_inbound_source.h"
#include "services/kds_service/kds_service_rig.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace venquil;

namespace kds_relay_e2e_test {

using namespace venquil::testing;
using venquil::kds_service_testing::KdsRig;

namespace {

// Deletion goes through the event loop because the coroutine can resume from inside the reply's
// own finished signal, where deleting the sender at once would pull the object away under Qt's
// signal code.
struct ReplyLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// One POST /hub/v1/kds/ticket as the paired register; only "delivered": true counts as delivered.
QCoro::Task<KdsHubAflevering> postToHub(QNetworkAccessManager* network, QUrl url, HubTestDevice device,
                                        QString schermKey, QString documentId, Json ticket) {
    // The network pointer is kept across the co_await, so the manager must outlive each POST still
    // under way; the other arguments are taken by value and live in the coroutine's frame.
    QNetworkRequest request(url);
    request.setRawHeader("content-type", "application/json");
    // A hub that accepts the request but never answers would leave the co_await below waiting.
    // After 5000 ms without progress Qt aborts the transfer and finished fires.
    request.setTransferTimeout(5000);
    const Json body{{"screenKey", schermKey}, {"documentId", documentId}, {"ticket", std::move(ticket)}};
    // The body is serialised once, and the same bytes go to the header function and to post().
    // Serialising twice, or changing the ticket in between, could give headers that do not belong
    // to the body sent.
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    for (const auto& [name, value] : hubDeviceHeaders(device, "POST", url.path(), bytes))
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply, ReplyLater> reply(network->post(request, bytes));
    // A signal that has already fired does not fire again, so awaiting finished on a reply that is
    // done would never resume.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finished;
    }
    // Without a status attribute no HTTP answer came in, for instance on a refused connection, and
    // the failure carries no code. Another status than 200 is passed on in the failure, so a 503
    // becomes mislukt(503).
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return KdsHubAflevering::mislukt();
    if (status.toInt() != 200)
        co_return KdsHubAflevering::mislukt(status.toInt());
    const Json answer = parsePeerJson(reply->readAll());
    // The type is checked before get<bool>(), which throws on a value of another type. An answer
    // with "delivered": "true" as text, with false, without the field or with no object at all
    // therefore ends in the plain failure below, and the ticket counts as not delivered.
    const auto delivered = answer.is_object() ? answer.find("delivered") : answer.end();
    if (delivered != answer.end() && delivered->is_boolean() && delivered->get<bool>())
        co_return KdsHubAflevering::gelukt();
    co_return KdsHubAflevering::mislukt();
}

// The kitchen device's side of the hub: its event stream, opened for one screen key, hands every
// "kds.ticket" payload to the listeners. Offline until comeOnline().
class HubStreamTicketFeed final : public KdsHubTicketFeed {
public:
    // Frames are collected by polling every 5 ms. The timer runs from construction, but pump()
    // returns at once as long as no stream has been opened, which is what keeps the feed offline.
    HubStreamTicketFeed(quint16 port, HubTestDevice device) : _port(port), _device(std::move(device)) {
        _pump.setInterval(5);
        QObject::connect(&_pump, &QTimer::timeout, [this] { pump(); });
        _pump.start();
    }

    // Answers the status of the stream's head.
    int comeOnline(const QByteArray& screenKey) {
        // A new stream has its own frame list, so the read position goes back to 0 with it. Both
        // are set before waitForHead(), so that any pump during that wait starts at the new
        // stream's first frame.
        _stream = std::make_unique<HubTestEventStream>(_port, _device, "kdsScreenKey=" + screenKey);
        _handled = 0;
        return _stream->waitForHead();
    }

    int listen(Handler handler) override {
        // Tokens count up from 1 and are not handed out again after cancel(), so an old token
        // cannot remove a later listener.
        _handlers[++_lastToken] = std::move(handler);
        return _lastToken;
    }
    void cancel(int token) override { _handlers.erase(token); }

    // The document ids of the payloads handed on, in the order they came.
    const QStringList& documentIds() const { return _documentIds; }

private:
    void pump() {
        if (!_stream)
            return;
        // The size is read again on each turn, so frames that come in while a handler runs are
        // taken along. The position moves on before the handlers are called; a pump started from
        // within a handler then continues with the next frame instead of delivering this one
        // twice. The frame is copied because the list may grow meanwhile.
        while (_handled < _stream->frames().size()) {
            const HubTestFrame frame = _stream->frames()[_handled++];
            if (frame.event != "kds.ticket")
                continue;
            const Json envelope = frame.envelope();
            if (!envelope.is_object() || !envelope.contains("payload"))
                continue;
            const Json& payload = envelope.at("payload");
            // The id is noted before the handlers run and also when nobody listens, so
            // documentIds() shows what came off the stream, not what the kitchen accepted. A
            // payload without an id adds an empty entry.
            _documentIds << QString::fromStdString(payload.value("documentId", std::string()));
            // Looping over a copy lets a handler call listen() or cancel() without upsetting the
            // iteration. A listener cancelled halfway still gets the current payload; one added
            // halfway starts with the next.
            const auto handlers = _handlers;
            for (const auto& [token, handler] : handlers)
                handler(payload);
        }
    }

    quint16 _port;
    HubTestDevice _device;
    std::unique_ptr<HubTestEventStream> _stream;
    std::size_t _handled = 0;
    QTimer _pump;
    std::map<int, Handler> _handlers;
    int _lastToken = 0;
    QStringList _documentIds;
};

// The register has only a screen through the main register; a direct send is a fault.
class NoDirectScreen : public KdsTicketSender {
public:
    std::optional<QString> send(const QString& host, qint64, const QByteArray&) override {
        ADD_FAILURE() << "direct send to " << host.toStdString();
        return QStringLiteral("kds.send_failed");
    }
};

OrderTicketPrintPolicy kitchenPolicy() {
    OrderTicketPrintPolicy policy;
    policy.revenueGroupTargets = {{"rg-food", "t-kitchen"}};
    policy.orderTicketArticleStyle = QStringLiteral("normaal");
    policy.printOrderTicketsOnTableBooking = true;
    return policy;
}

// bookTable() stores the line as it is given, so it has to carry the id of the order seeded there.
OrderLineEntry lineOf(const QString& orderId, const QString& id, const QString& name, double quantity) {
    OrderLineEntry line = productLine(id, name, quantity);
    line.orderId = orderId;
    return line;
}

// Members are built from top to bottom and destroyed in reverse. The postbus is constructed with
// registerDb and buffer and must stay below them, and its deliverer uses network, which therefore
// stands at the top. The feed goes before the kitchen that listens to it, hence the detach in
// TearDown.
class KdsRelayEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps a proxy configured on the machine from being used for these loopback requests.
        network.setProxy(QNetworkProxy::NoProxy);
        const HubTestDevice kassa = hub.pairDevice(QStringLiteral("kassa-2"), QStringLiteral("Terras"));
        keuken = hub.pairDevice(QStringLiteral("kds-1"), QStringLiteral("Keuken"));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/hub/v1/kds/ticket").arg(hub.port()));
        // url and kassa are captured by value because they are locals of SetUp, while the postbus
        // calls this long afterwards. The counter goes up before the request is made, so posts
        // counts attempts, failed ones included.
        postbus.setBezorger([this, url, kassa](QString schermKey, QString documentId, Json ticket) {
            ++posts;
            return postToHub(&network, url, kassa, std::move(schermKey), std::move(documentId),
                             std::move(ticket));
        });

        KdsSettingsUpdate settings;
        // The same "k1" returns in the forwarding config, in documentIdOf() and in comeOnline();
        // change them together.
        settings.kdsScreenKey = QStringLiteral("k1");
        kitchen.saveSettings(settings);
        // A failed ASSERT here returns from SetUp and gtest skips the test body, but TearDown
        // still runs, possibly without an inbound source.
        ASSERT_EQ(kitchen.start(), "");
        ASSERT_NE(kitchen.service->hubInboundSource(), nullptr);
        feed = std::make_unique<HubStreamTicketFeed>(hub.port(), keuken);
        // Attached but still offline: the kitchen listens to the feed, while the hub sees no
        // stream until comeOnline().
        kitchen.service->hubInboundSource()->attach(*feed);
    }
    void TearDown() override {
        if (kitchen.service->hubInboundSource())
            kitchen.service->hubInboundSource()->detach();
    }

    // Books the order's lines to the table as the table commands do; the ticket ids stored.
    QStringList bookTable(const QString& orderId, const QString& tableName,
                          const std::vector<OrderLineEntry>& lines) {
        // The order and its lines are stored before the tickets are made. Each booking gets a
        // fresh service, but ids, buffer and postbus are shared, so successive bookings end up in
        // one queue.
        return registerDb.run([&](AppDatabase& d) {
            seedOrder(d, ticketOrder(orderId));
            for (const auto& line : lines)
                OrderLineRepository(d).create(line);
            KdsForwardingOrderTicketService service(d, ids, forwarding, direct, &postbus);
            TableBookingTicket ticket;
            ticket.order = ticketOrder(orderId);
            ticket.tableName = tableName;
            return createTableBookingTickets(d, service, kitchenPolicy(), ticketMetadata(), ticket);
        });
    }
    // The id is recomputed from its parts instead of read back, which works only while the same
    // order, screen key and ticket time give the same id.
    static QString documentIdOf(const QString& orderId) {
        return kdsForwardDocumentId(orderId, QStringLiteral("table_booking"), QStringLiteral("k1"),
                                    ticketTime());
    }
    // Empty until the ticket has reached the kitchen engine, so tests can poll on has_value().
    std::optional<KitchenOrder> kitchenOrderOf(const QString& orderId) const {
        return kitchen.service->engine().order(VenquilTicketMapper::kitchenOrderIdFor(documentIdOf(orderId)));
    }

    QNetworkAccessManager network;
    HubTestServer hub;
    HubTestDevice keuken;
    // The sending register.
    TempAppDatabase registerDb;
    SequenceIdSource ids{QStringLiteral("doc")};
    NoDirectScreen direct;
    KdsForwardConfigLoader forwarding = [] {
        return KdsForwardConfig{true, QString(), 9100, {{"k1", "Keuken", QString(), 9100, true}}};
    };
    KdsHubBuffer buffer{registerDb.database()};
    BufferedKdsHubPostbus postbus{registerDb.database(), buffer, std::chrono::milliseconds(40)};
    int posts = 0;
    // The kitchen device, started as main screen.
    KdsRig kitchen;
    std::unique_ptr<HubStreamTicketFeed> feed;
};

} // namespace

TEST_F(KdsRelayEndToEndTest, TicketsWaitWhileTheKitchenScreenIsOfflineAndArriveOnceInOrderWhenItIsBack) {
    // The kitchen screen does not listen: the hub answers "not delivered" and the tickets stay stored.
    EXPECT_EQ(bookTable("order-1", "4", {lineOf("order-1", "l1", "Burger", 2)}).size(), 1);
    // Both conditions are needed: one POST has been tried, and the ticket is still stored after
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts >= 1 && postbus.wachtend() == 1; }));
    EXPECT_EQ(bookTable("order-2", "7", {lineOf("order-2", "l2", "Soep", 1)}).size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return postbus.wachtend() == 2; }));
    // Retries keep failing while nobody listens.
    const int before = posts;
    // Retries run on a timer, so the count is a lower bound; an exact number would depend on the
    // speed of the machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts >= before + 2; }));
    EXPECT_EQ(postbus.wachtend(), 2);
    EXPECT_TRUE(postbus.isRetryScheduled());
    EXPECT_TRUE(kitchen.service->engine().allOrders().empty());
    const auto waiting = registerDb.run([&](AppDatabase&) { return buffer.lijst(); });
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].documentId, documentIdOf("order-1"));
    EXPECT_EQ(waiting[1].documentId, documentIdOf("order-2"));

    // The kitchen screen comes up: the next retry delivers both, oldest first.
    ASSERT_EQ(feed->comeOnline("k1"), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return postbus.wachtend() == 0; }));
    // The POST's answer and the event stream are separate connections: the buffer can be empty
    // before the feed has read the frame. Waiting for the last ticket covers the first one too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return kitchenOrderOf("order-2").has_value(); }));
    EXPECT_FALSE(postbus.isRetryScheduled());
    const QStringList arrived = feed->documentIds();
    ASSERT_GE(arrived.size(), 2);
    // Only the tail is compared. With three ids, mid(1) gives the last two, which must be order-1
    // and then order-2.
    EXPECT_EQ(arrived.mid(arrived.size() - 2),
              (QStringList{documentIdOf("order-1"), documentIdOf("order-2")}));

    const std::optional<KitchenOrder> first = kitchenOrderOf("order-1");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->tableRef, QStringLiteral("4"));
    ASSERT_EQ(first->lines.size(), 1u);
    EXPECT_EQ(first->lines[0].productName, QStringLiteral("Burger"));
    EXPECT_EQ(first->lines[0].quantity, 2);
    EXPECT_EQ(kitchenOrderOf("order-2")->tableRef, QStringLiteral("7"));

    // A ticket while the screen listens goes straight through, with one POST.
    const int postsBefore = posts;
    EXPECT_EQ(bookTable("order-3", "9", {lineOf("order-3", "l3", "Friet", 1)}).size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kitchenOrderOf("order-3").has_value(); }));
    // Since posts counts attempts, one more means the first try succeeded and no retry followed.
    EXPECT_EQ(posts, postsBefore + 1);
    EXPECT_EQ(postbus.wachtend(), 0);

    // Every order is in the kitchen engine exactly once.
    HubTestServer::settle(std::chrono::milliseconds(150));
    QStringList kitchenIds;
    for (const KitchenOrder& order : kitchen.service->engine().allOrders())
        kitchenIds << order.kitchenOrderId;
    // Both lists are sorted because only the content matters here; a missing, extra or doubled
    // order still makes them differ.
    kitchenIds.sort();
    QStringList expected;
    for (const char* orderId : {"order-1", "order-2", "order-3"})
        expected << VenquilTicketMapper::kitchenOrderIdFor(documentIdOf(QString::fromLatin1(orderId)));
    expected.sort();
    EXPECT_EQ(kitchenIds, expected);
    EXPECT_TRUE(registerDb.run([&](AppDatabase&) { return buffer.lijst(); }).empty());
}

} // namespace kds_relay_e2e_test
