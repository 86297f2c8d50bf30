// The kitchen display service on a real register database: a main screen seeds its engine from the
// kitchen tables, takes tickets over its TCP listener and through the main register, stores what the
// engine records, keeps going without a listener, and captures what it cannot read; an extra screen has
// no engine; starts and stops are guarded.

#include "kds_service_rig.h"

#include "core/database/sql/connection.h"
#include "core/kitchen/intake/venquil_ticket_mapper.h"
#include "core/kitchen/kds_screen_controller.h"
#include "core/kitchen/kitchen_engine.h"
#include "services/kds/kds_hub_inbound_source.h"
#include "services/kds/kds_tcp_inbound_source.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_service_test {

using namespace venquil::kds_service_testing;

// Builds the smallest order worth storing: one line whose id follows from the order's, so
// "ko-stored" gets "ko-stored-l1". The line must carry the id of its order, and the times lie a
// minute back, as for an order made before the start.
KitchenOrder storedOrder(const QString& id) {
    KitchenLine line;
    line.kitchenLineId = id + QStringLiteral("-l1");
    line.kitchenOrderId = id;
    line.productName = QStringLiteral("Friet");
    line.createdAt = QDateTime::currentDateTime().addSecs(-60);
    line.updatedAt = line.createdAt;
    KitchenOrder order;
    order.kitchenOrderId = id;
    order.sourceRef = QStringLiteral("T1");
    order.sourceSystem = KitchenSourceSystem::venquil;
    order.lines = {line};
    order.createdAt = line.createdAt;
    order.updatedAt = line.createdAt;
    return order;
}

TEST(KdsServiceTest, MainScreenSeedsFromTheStoreAndTakesATicketOverTcp) {
    KdsRig rig;
    // The order is stored before the start, because the engine fills itself from the tables only
    // while starting. It is the one order counted in the log line below.
    rig.db.run([](AppDatabase& d) { KitchenRepository(d).persistOrder(storedOrder("ko-stored")); });
    ASSERT_EQ(rig.start(), "");
    ASSERT_TRUE(rig.service->isStarted());
    ASSERT_TRUE(rig.service->hasEngine());
    EXPECT_TRUE(rig.service->engine().order("ko-stored").has_value());
    EXPECT_EQ(rig.service->engine().actor(), "kds-main");
    EXPECT_TRUE(rig.service->isListening());
    EXPECT_EQ(rig.service->listenerError(), std::nullopt);
    EXPECT_TRUE(rig.logged("[KitchenEngine] Gestart (1 orders hersteld)"));

    // The port is known only after the start, since the rig asks for any free one.
    ASSERT_TRUE(sendPayload(rig.service->listeningPort(), envelope("doc-1")));
    const QString orderId = VenquilTicketMapper::kitchenOrderIdFor("doc-1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.service->engine().order(orderId).has_value(); }));
    // One order came from the store and one over TCP, and the controller must show both.
    EXPECT_EQ(rig.service->controller().allOrders().size(), 2u);

    // What the engine records reaches the store, with the device as actor.
    const auto lineId = rig.service->engine().order(orderId)->lines.at(0).kitchenLineId;
    rig.service->controller().readyLine(orderId, lineId);
    // The engine has already changed by now, but the row is written separately, so the database is
    // polled. The actor is part of the query, so an event under another name would not count.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return rig.db.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM kitchen_events WHERE event_type = 'lineReady' "
                                     "AND actor_ref = 'kds-main'")
                .value_or(0);
        }) == 1;
    }));
    // The restart below depends on this row. Stopping before it is stored would leave it unclear
    // whether the order was lost or not yet written.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return rig.db.run([&](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM kitchen_orders WHERE kitchen_order_id = ?",
                                     orderId)
                .value_or(0);
        }) == 1;
    }));

    // A restart keeps what the engine had stored.
    rig.stop();
    // The engine is gone after a stop, so the order found after the second start can only come
    // from the database.
    EXPECT_FALSE(rig.service->hasEngine());
    ASSERT_EQ(rig.start(), "");
    EXPECT_TRUE(rig.service->engine().order(orderId).has_value());
}

TEST(KdsServiceTest, StartsAndStopsAreGuardedAndNothingIsReachableBeforeAStart) {
    KdsRig rig;
    EXPECT_THROW(rig.service->controller(), KdsServiceNotStarted);
    // Written out instead of using EXPECT_THROW because the text of the error is checked as well.
    try {
        rig.service->engine();
        FAIL() << "engine before start";
    } catch (const KdsServiceNotStarted& error) {
        EXPECT_STREQ(error.what(), "KdsService niet gestart");
    }
    rig.stop(); // nothing to stop
    ASSERT_EQ(rig.start(), "");
    // The address serves to recognise the engine after the second start. It may not be used once
    // the service has stopped.
    KitchenEngine* engine = &rig.service->engine();
    // A start on a running service succeeds and changes nothing: the engine stays the same object
    // and the other device id is not taken over.
    ASSERT_EQ(rig.start(QStringLiteral("ander")), "");
    EXPECT_EQ(&rig.service->engine(), engine);
    EXPECT_EQ(engine->actor(), "kds-main");
    rig.stop();
    EXPECT_THROW(rig.service->controller(), KdsServiceNotStarted);
}

TEST(KdsServiceTest, ClientRoleWithABlankHostIsAMainScreen) {
    KdsRig rig;
    KdsSettingsUpdate update;
    update.screenRole = QStringLiteral("client");
    // A host of spaces only counts as no host at all. The client role then has nothing to connect
    // to, and the service starts as a main screen with an engine and a TCP source.
    update.screenHost = QStringLiteral("   ");
    rig.saveSettings(update);
    ASSERT_EQ(rig.start(), "");
    EXPECT_TRUE(rig.service->hasEngine());
    EXPECT_NE(rig.service->tcpSource(), nullptr);
    EXPECT_EQ(rig.service->screenClient(), nullptr);
}

TEST(KdsServiceTest, ExtraScreenHasNoEngineButAController) {
    KdsRig rig;
    KdsSettingsUpdate update;
    update.screenRole = QStringLiteral("client");
    // The spaces around the address must be gone by the time it is used, as both the client's host
    // and the log line show.
    update.screenHost = QStringLiteral(" 127.0.0.1 ");
    update.screenHostPort = 9;
    rig.saveSettings(update);
    // The start succeeds without a link key and without waiting for a main screen. The missing key
    // is only reported in the log.
    ASSERT_EQ(rig.start(QStringLiteral("kds-extra")), "");
    // An extra screen is started and still has no engine, so this error does not always mean that
    // the service is stopped. Code that must work on both kinds of screen has to go through the
    // controller.
    EXPECT_THROW(rig.service->engine(), KdsServiceNotStarted);
    EXPECT_NO_THROW(rig.service->controller());
    EXPECT_EQ(rig.service->tcpSource(), nullptr);
    ASSERT_NE(rig.service->screenClient(), nullptr);
    EXPECT_EQ(rig.service->screenClient()->host(), "127.0.0.1");
    EXPECT_TRUE(rig.logged("[KdsService] Extra-scherm-modus: verbinden met 127.0.0.1:9"));
    EXPECT_TRUE(rig.logged("Geen koppelsleutel ingesteld"));
}

TEST(KdsServiceTest, WithoutItsPortTheMainScreenStillTakesRelayedTickets) {
    QTcpServer taken;
    // The test itself occupies a port first, and then hands that same number to the service so
    // that its listener is bound to fail.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    KdsServiceOptions options;
    options.listenPortOverride = taken.serverPort();
    // Retrying every 20 milliseconds gives the listener many chances within the five seconds it is
    // given below.
    options.listenerRetryInterval = std::chrono::milliseconds(20);
    KdsRig rig(nullptr, options);
    ASSERT_EQ(rig.start(), "");
    // A listener that cannot open does not make the start fail. The start gives no failure text,
    // and the reason is found in listenerError and the log.
    ASSERT_TRUE(rig.service->listenerError().has_value());
    EXPECT_FALSE(rig.service->isListening());
    EXPECT_TRUE(rig.logged("[KdsService] Listener kon niet starten: "));

    const Json payload = Json::parse(R"({"screenKey": "", "documentId": "relay-1",
        "ticket": {"orderId": "o9", "trigger": "table_booking", "lines": [{"id": "l9", "name": "Stoofvlees",
        "quantity": 1}]}})");
    // This path needs no socket, and the order is in the engine as soon as the call returns, so
    // there is nothing to wait for.
    EXPECT_TRUE(rig.service->hubInboundSource()->neemAan(payload));
    EXPECT_TRUE(rig.service->engine().order(VenquilTicketMapper::kitchenOrderIdFor("relay-1")).has_value());

    // Once the other program lets go of the port, the screen listens without a restart.
    const quint16 port = taken.serverPort();
    taken.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.service->isListening(); }, 5000));
    // A successful retry must also clear the earlier error, or the screen would go on reporting a
    // problem that is over.
    EXPECT_EQ(rig.service->listenerError(), std::nullopt);
    EXPECT_EQ(rig.service->listeningPort(), port);
    EXPECT_TRUE(rig.logged(
        QStringLiteral("[KdsService] Listener gestart op poort %1 na een nieuwe poging").arg(port)));
}

TEST(KdsServiceTest, UnreadablePayloadsAreCapturedAndLogged) {
    KdsRig rig;
    ASSERT_EQ(rig.start(), "");
    // Forty control bytes are neither JSON nor a readable text ticket, so no source can take them.
    ASSERT_TRUE(sendPayload(rig.service->listeningPort(), QByteArray(40, '\x01')));
    const QDir captures(QDir(rig.captureFolder.path()).filePath(QStringLiteral("kds_captures")));
    // One such payload leaves two files, and the wait is for both, so the names below are not read
    // too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captures.entryList(QDir::Files).size() == 2; }));
    // Sorting by name fixes the positions: "onherkend_" comes before "raw_", whichever file was
    // written first.
    const QStringList files = captures.entryList(QDir::Files, QDir::Name);
    EXPECT_TRUE(files[0].startsWith("onherkend_"));
    EXPECT_TRUE(files[1].startsWith("raw_"));
    EXPECT_TRUE(rig.logged("[KdsService] Onherkende payload bewaard: " + captures.filePath(files[0])));
    EXPECT_TRUE(rig.service->engine().allOrders().empty());
}

// A till's text ticket while the printer source is off: captured as raw, not stored, counted for its
// address and told through ticketDropped; taken tickets are counted too.
TEST(KdsServiceTest, ADroppedTicketIsCountedAndTold) {
    KdsRig rig;
    ASSERT_EQ(rig.start(), "");
    // The spy must be connected before anything is sent, since it records only the signals that
    // come after it.
    QSignalSpy dropped(rig.service.get(), &KdsService::ticketDropped);
    ASSERT_TRUE(sendPayload(rig.service->listeningPort(), envelope("doc-1")));
    // The sources are switched on the running service, without a restart. The first ticket was
    // sent before this and must still end up as an order.
    rig.service->applySourceToggles(true, false);
    ASSERT_TRUE(sendPayload(rig.service->listeningPort(), "Tafel 4\r\n2 Soep\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropped.size() == 1; }));
    EXPECT_EQ(dropped.front().at(0).toString(), "127.0.0.1");
    EXPECT_TRUE(dropped.front().at(1).toBool());
    EXPECT_TRUE(rig.logged("[KdsInbound] ESC/POS-tekstbon van 127.0.0.1:"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.service->engine().allOrders().size() == 1; }));
    const std::vector<KitchenSenderCount> senders = rig.service->sendersLastDay();
    // Counts are kept per address and kind, so one address gives two entries. The envelope has 1
    // received and 0 dropped, the text ticket 1 received and 1 dropped: a dropped ticket counts as
    // received too.
    ASSERT_EQ(senders.size(), 2u);
    for (const KitchenSenderCount& sender : senders) {
        EXPECT_EQ(sender.address, "127.0.0.1");
        EXPECT_EQ(sender.lastDay, 1);
        EXPECT_EQ(sender.droppedLastDay, sender.kind == KitchenPayloadKind::escposText ? 1 : 0);
    }
    const QDir captures(QDir(rig.captureFolder.path()).filePath(QStringLiteral("kds_captures")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !captures.entryList(QDir::Files).isEmpty(); }));
    const QStringList files = captures.entryList(QDir::Files, QDir::Name);
    // Unlike an unreadable payload, this ticket was recognised and then dropped, so it leaves the
    // raw file and no "onherkend_" one.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("raw_"));
}

TEST(KdsServiceTest, ChangingThePortRebuildsTheListenerAndStoresThePort) {
    KdsRig rig;
    ASSERT_EQ(rig.start(), "");
    // The new number goes into the settings, while the rig's port override is still among the
    // options. The test therefore asks for the actual port again and does not assume it is 9123.
    QCoro::waitFor(rig.service->changePort(9123));
    EXPECT_TRUE(rig.service->isListening());
    EXPECT_NE(rig.service->listeningPort(), 0);
    EXPECT_EQ(rig.db.run([](AppDatabase& d) { return KitchenRepository(d).loadSettings().listenPort; }),
              9123);
    // A ticket sent to the rebuilt listener must still reach the engine, which shows that the new
    // listener is connected to it as the old one was.
    ASSERT_TRUE(sendPayload(rig.service->listeningPort(), envelope("doc-after")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return rig.service->engine().order(VenquilTicketMapper::kitchenOrderIdFor("doc-after")).has_value();
    }));
}

TEST(KdsServiceTest, TheOrderDialogStoresItsRowsAsRulesAndTheSortKeysFollow) {
    KdsRig rig;
    KdsSettingsUpdate update;
    // With this source off, the settings loaded below give "icrtouch" as the till system, and that
    // value selects which groups the dialog lists.
    update.sourceVenquilEnabled = false;
    rig.saveSettings(update);
    // The groups are stored before the start, so the sort keys are there as soon as the service
    // runs. The first list holds the categories and the second the courses.
    rig.db.run([](AppDatabase& d) {
        KitchenRepository(d).saveIcrGegevens(
            QDateTime::currentDateTimeUtc(),
            QStringLiteral(R"([{"nummer":1,"naam":"Voor"},{"nummer":2,"naam":"Hoofd"}])"),
            QStringLiteral(R"([{"nummer":3,"naam":"Grill"}])"));
    });
    ASSERT_EQ(rig.start(), "");
    const KdsSettingsView view = QCoro::waitFor(rig.service->loadSettings());
    EXPECT_EQ(view.posSystem, "icrtouch");
    // The lookup ignores case, so "hoofd" finds "Hoofd". Without a rule its key is 1048576 plus
    // its place in the list, here 1, which sorts it behind groups that have a rule and a small
    // key.
    EXPECT_EQ(rig.service->groepVolgorde(QStringLiteral("hoofd")), 1048576 + 1);

    auto items = QCoro::waitFor(rig.service->indelingItems(view.posSystem, QStringLiteral("category")));
    ASSERT_EQ(items.size(), 2u);
    // Swapping the rows is what a user does in the dialog. The order of the list is the only thing
    // that changes, and it decides the sort order that gets stored.
    std::swap(items[0], items[1]);
    const auto saved =
        QCoro::waitFor(rig.service->bewaarIndeling(items, view.posSystem, QStringLiteral("category")));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].value, "Hoofd");
    // Saving gives each row the id of the rule it became, so the returned rows are the ones to go
    // on with.
    EXPECT_TRUE(saved[0].ruleId.has_value());
    // The keys change at once, without a restart: "Hoofd" goes from 1048577 to 0 and "Voor"
    // becomes 1.
    EXPECT_EQ(rig.service->groepVolgorde(QStringLiteral("Hoofd")), 0);
    EXPECT_EQ(rig.service->groepVolgorde(QStringLiteral("Voor")), 1);
    // Read from the database and not from the service, to show that the order was really stored:
    // one rule for each row, numbered from 0.
    const auto rules =
        rig.db.run([](AppDatabase& d) { return KitchenRepository(d).loadRoutingConfig().rules(); });
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].sortOrder, 0);
    EXPECT_EQ(rules[1].sortOrder, 1);

    // Courses are a list of their own, so saving the categories must leave "Grill" as it was.
    const auto courses = QCoro::waitFor(rig.service->indelingItems(view.posSystem, QStringLiteral("course")));
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0].kpNaam, QStringLiteral("Grill"));
}

} // namespace kds_service_test
