/*
 * Exercises an order ticket service that first sends tickets to kitchen screens and then stores
 * the printed tickets. A recording sender and a recording relay stand in for the network, and the
 * fixture runs the service on a temporary database, so a test can compare what was sent with what
 * was stored. The recorders live as long as the fixture, so a test that runs several cases has to
 * clear them in between. The tests cover routing by print category, which lines count, how
 * failures on the screen side leave printing alone, and which lines are reported as handed on.
 */
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"

#include "core/printing/kds_ticket_sender.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/printing/kds_ticket_envelope.h"
#include "order_ticket_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace venquil::kds_forwarding_order_ticket_service_test {
namespace {

using namespace venquil::testing;

// One accepted send, with the envelope already parsed. The document count is read during the send
// itself, which is how a test can prove that forwarding comes before storing.
struct SentTicket {
    QString host;
    qint64 port = 0;
    Json envelope;
    std::size_t documentsStoredBefore = 0;
};

// A kitchen screen link that records what it is asked to send; hosts in `failing` refuse.
class RecordingSender : public KdsTicketSender {
public:
    // Not owned, and read on each accepted send, so it must point at the open database before the
    // service runs; the tests set it inside their db.run callbacks.
    AppDatabase* database = nullptr;
    QStringList failing;
    std::vector<SentTicket> sent;

    // An empty optional means the send succeeded, a text is the error. A refused host returns
    // before anything is recorded, so `sent` holds accepted tickets only.
    std::optional<QString> send(const QString& host, qint64 port, const QByteArray& bytes) override {
        if (failing.contains(host))
            return QStringLiteral("kds.send_failed: Connection refused");
        // The bytes must stop at the closing brace of the JSON object, with no newline or other
        // terminator behind it.
        EXPECT_TRUE(bytes.endsWith('}'));
        sent.push_back({host, port, Json::parse(bytes.toStdString()),
                        PrintDocumentRepository(*database).listLatest(100).size()});
        return std::nullopt;
    }
};

class RecordingPostbus : public KdsHubPostbus {
public:
    std::vector<std::pair<QString, Json>> sent; // screen key, ticket

    // Accepts every ticket, so a line sent through the relay counts as taken in these tests.
    bool verstuur(const QString&, const QString& screenKey, const Json& ticket) override {
        sent.emplace_back(screenKey, ticket);
        return true;
    }
};

// The key fills the first two fields. A screen reached through the hub is given an empty host in
// the tests below, since no direct connection is made to it.
KdsScherm screen(const QString& key, const QString& host, bool viaHub = false) {
    return {key, key, host, 9100, viaHub};
}

class KdsForwardingTest : public ::testing::Test {
protected:
    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("doc")};
    RecordingSender sender;
    RecordingPostbus postbus;

    OrderTicketCall call(std::vector<OrderLineEntry> lines,
                         const QString& trigger = QStringLiteral("table_reorder")) {
        OrderTicketCall c;
        c.metadata = ticketMetadata();
        c.order = ticketOrder();
        // Only rg-food has a print target. The drinks and off groups have just a print category,
        // so their lines can be routed to a screen but have no printer, and any other group has
        // neither.
        c.policy.revenueGroupTargets = {{"rg-food", "t-kitchen"}};
        c.policy.revenueGroupPrintCategories = {
            {"rg-food", "cat-food"}, {"rg-drinks", "cat-drinks"}, {"rg-off", "cat-off"}};
        // These print settings are filled in on purpose: the forwarded ticket must leave out the
        // margin and article style and turn prices off, and checks for that would say little if
        // the call never set them.
        c.policy.orderTicketArticleStyle = QStringLiteral("normaal");
        c.policy.kpTopMarginLines = 2;
        c.policy.werkbonToonPrijzen = true;
        c.saleId = QStringLiteral("sale-1");
        c.trigger = trigger;
        c.regelsOverride = std::move(lines);
        return c;
    }

    // Runs the call; the stored documents' ids, or the routing error's message.
    std::pair<QStringList, std::optional<QString>>
    run(const OrderTicketCall& c, KdsForwardConfigLoader loader,
        const std::vector<PrintCategoryEntry>& categories = {}) {
        return db.run([&](AppDatabase& d) {
            sender.database = &d;
            seedCategories(d, categories);
            // Built anew for each run, while the id source, sender and relay are shared by all
            // runs of one test.
            KdsForwardingOrderTicketService service(d, ids, loader, sender, &postbus);
            try {
                return std::make_pair(service.createOrderTickets(static_cast<const OrderTicketRequest&>(c)),
                                      std::optional<QString>());
            } catch (const OrderTicketRoutingException& e) {
                // Only a routing error is turned into a value. Any other exception leaves run()
                // and fails the test, so a loader error that escaped the service would be noticed.
                return std::make_pair(QStringList(), std::optional(e.issue().message));
            }
        });
    }
};

KdsForwardConfigLoader configOf(KdsForwardConfig config) {
    // The configuration is captured by value, because the loader is called after the argument of
    // configOf is gone.
    return [config] { return config; };
}

TEST_F(KdsForwardingTest, ForwardsToTheSingleHostScreenBeforeStoringTheTickets) {
    // With an empty screen list the single host is used, as screen k1. The blanks around the host
    // name must be trimmed before it reaches the sender.
    const auto result = run(call({productLine("l1", "Burger"), childLine("c1", "l1", "Bacon")}),
                            configOf({true, QStringLiteral(" kds.local "), 9100, {}}));
    ASSERT_EQ(sender.sent.size(), 1u);
    const SentTicket& sent = sender.sent[0];
    EXPECT_EQ(sent.host, QStringLiteral("kds.local"));
    EXPECT_EQ(sent.port, 9100);
    EXPECT_EQ(sent.documentsStoredBefore, 0u);
    // The list comparison includes the order of the keys, so moving a field in the envelope breaks
    // this test.
    EXPECT_EQ(keysOf(sent.envelope), (QStringList{"venquil_kds", "kind", "document_id", "ticket"}));
    EXPECT_EQ(sent.envelope.at("venquil_kds"), 1);
    EXPECT_EQ(sent.envelope.at("kind"), "order_ticket");
    // The id follows from the order, trigger, screen key and ticket time alone; it is not drawn
    // from the id source.
    EXPECT_EQ(sent.envelope.at("document_id").get<QString>(),
              kdsForwardDocumentId(QStringLiteral("order-1"), QStringLiteral("table_reorder"),
                                   QStringLiteral("k1"), ticketTime()));
    const Json& ticket = sent.envelope.at("ticket");
    EXPECT_EQ(ticket.at("targetId"), "k1");
    EXPECT_EQ(ticket.at("showPrices"), false);
    for (const char* key : {"topMarginLines", "articleStyle", "highlightStyle", "saleId"})
        EXPECT_FALSE(ticket.contains(key)) << key;
    EXPECT_EQ(lineIdsOf(ticket), (QStringList{"l1", "c1"}));
    // The printed ticket follows as usual.
    ASSERT_EQ(result.first.size(), 1u);
}

TEST_F(KdsForwardingTest, RoutesLinesToScreensByTheirPrintCategory) {
    const auto drinks = [](const char* id, const char* name) {
        return withRevenueGroup(productLine(id, name), QStringLiteral("rg-drinks"));
    };
    const auto off = withRevenueGroup(productLine("l9", "Uit"), QStringLiteral("rg-off"));
    const auto noCategory = withRevenueGroup(productLine("l8", "Los"), QStringLiteral("rg-none"));
    struct Case {
        const char* name;
        std::vector<PrintCategoryEntry> categories;
        std::vector<OrderLineEntry> lines;
        std::vector<std::pair<QString, QStringList>> expected; // screen key, line ids
    };
    // In the first case only cat-food names a screen, so k2 gets the burger with its child line,
    // the cola goes nowhere and k1 receives no ticket at all. In the second, Bar sorts before
    // Keuken, yet the burger stays first because the lines keep the order's sequence. In the last,
    // l9 has a disabled category and l8 has none, which leaves l2 for k1.
    const std::vector<Case> cases = {
        {"a category naming the second screen",
         {printCategory("cat-food", "Keuken", 1, true, QStringLiteral("tap_order"), {"k2"})},
         {drinks("l2", "Cola"), productLine("l1", "Burger"), childLine("c1", "l1", "Bacon")},
         {{"k2", {"l1", "c1"}}}},
        {"no category names a screen: every screen gets all lines, in order of the order",
         {printCategory("cat-drinks", "Bar", 0), printCategory("cat-food", "Keuken", 1)},
         {productLine("l1", "Burger"), drinks("l2", "Cola")},
         {{"k1", {"l1", "l2"}}, {"k2", {"l1", "l2"}}}},
        {"no category names a screen: a line without print category stays off the screens, as it stays "
         "off the kitchen printer",
         {printCategory("cat-food", "Keuken", 1)},
         {drinks("l2", "Cola"), productLine("l1", "Burger"), childLine("c1", "l1", "Bacon"), noCategory},
         {{"k1", {"l1", "c1"}}, {"k2", {"l1", "c1"}}}},
        {"lines without (enabled) category reach no screen; a disabled category still routes",
         {printCategory("cat-off", "Uit", 0, false, QStringLiteral("tap_order"), {"k1"}),
          printCategory("cat-drinks", "Bar", 1, true, QStringLiteral("tap_order"), {"k1"})},
         {off, noCategory, drinks("l2", "Cola")},
         {{"k1", {"l2"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sender.sent.clear();
        // The cases share one database, so the categories of the previous case are marked deleted
        // first. Otherwise cat-food from the first case would keep naming k2 and change the
        // routing of the later ones.
        db.run([&](AppDatabase& d) {
            sender.database = &d;
            PrintCategoryRepository repo(d);
            for (const auto& category : repo.listActive()) {
                auto deleted = category;
                deleted.deletedAt = ticketTime();
                repo.upsert(deleted);
            }
        });
        run(call(c.lines),
            configOf({true, QString(), 9100, {screen("k1", "10.0.0.1"), screen("k2", "10.0.0.2")}}),
            c.categories);
        // Must stop the test on a mismatch, because the loop below indexes `sent` by the expected
        // count. Tickets are expected in the order in which the screens are configured.
        ASSERT_EQ(sender.sent.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Json& ticket = sender.sent[i].envelope.at("ticket");
            EXPECT_EQ(ticket.at("targetId").get<QString>(), c.expected[i].first);
            EXPECT_EQ(lineIdsOf(ticket), c.expected[i].second);
        }
    }
}

TEST_F(KdsForwardingTest, CountsOnlyTopLevelLinesThatMeanKitchenWork) {
    // Has quantity -1 like the returned product that does count, so its line type is what rules it
    // out.
    const auto option = [] {
        auto line = productLine("o1", "Saus", -1);
        line.lineType = QStringLiteral("option");
        return line;
    }();
    struct Case {
        const char* name;
        OrderLineEntry line;
        QString trigger;
        bool counts;
    };
    // Under an annulering the quantity must be negative: -1 counts, 1 does not. Under the other
    // triggers here both 2 and -1 count and 0 does not.
    const std::vector<Case> cases = {
        {"a cancellation", productLine("l1", "Burger", -1), QStringLiteral("annulering"), true},
        {"a positive line under a cancellation", productLine("l1", "Burger", 1), QStringLiteral("annulering"),
         false},
        {"an addition", productLine("l1", "Burger", 2), QStringLiteral("bijboeking"), true},
        {"quantity 0", productLine("l1", "Burger", 0), QStringLiteral("direct_sale"), false},
        {"a returned product", productLine("l1", "Burger", -1), QStringLiteral("direct_sale"), true},
        {"an option line alone", option, QStringLiteral("direct_sale"), false},
        {"a child line", childLine("c1", "l1", "Bacon"), QStringLiteral("direct_sale"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KdsForwardingOrderTicketService::telt(c.line, c.trigger), c.counts) << c.name;

    // Nothing that counts: no screen is bothered.
    run(call({productLine("l1", "Burger", 0)}), configOf({true, QStringLiteral("kds"), 9100, {}}));
    EXPECT_TRUE(sender.sent.empty());
}

TEST_F(KdsForwardingTest, ForwardingErrorsNeverStopThePrintedTickets) {
    const auto lines = std::vector<OrderLineEntry>{productLine("l1", "Burger")};
    struct Case {
        const char* name;
        KdsForwardConfigLoader loader;
        QStringList failing;
        QStringList directHosts; // hosts that received a ticket
        QStringList hubScreens;
    };
    // In the first case k1 is served, k2 refuses, and then neither k3 nor the hub screen k4 is
    // tried: one failed direct send also ends the relay part. Each case still expects one printed
    // ticket.
    const std::vector<Case> cases = {
        {"a failed direct send ends the forwarding",
         configOf({true,
                   QString(),
                   9100,
                   {screen("k1", "10.0.0.1"), screen("k2", "10.0.0.2"), screen("k3", "10.0.0.3"),
                    screen("k4", QString(), true)}}),
         {"10.0.0.2"},
         {"10.0.0.1"},
         {}},
        {"screens through the main register go to the postbus",
         configOf({true, QString(), 9100, {screen("k4", QString(), true), screen("k1", "10.0.0.1")}}),
         {},
         {"10.0.0.1"},
         {"k4"}},
        {"a failing loader turns forwarding off",
         []() -> KdsForwardConfig { throw std::runtime_error("db"); },
         {},
         {},
         {}},
        {"a disabled configuration forwards nothing",
         configOf({false, QStringLiteral("kds"), 9100, {}}),
         {},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sender.sent.clear();
        sender.failing = c.failing;
        postbus.sent.clear();
        const auto result = run(call(lines), c.loader);
        QStringList hosts;
        for (const auto& sent : sender.sent)
            hosts << sent.host;
        EXPECT_EQ(hosts, c.directHosts);
        QStringList hubKeys;
        for (const auto& [key, ticket] : postbus.sent)
            hubKeys << key;
        EXPECT_EQ(hubKeys, c.hubScreens);
        EXPECT_EQ(result.first.size(), 1u);
    }
}

TEST_F(KdsForwardingTest, RoutingErrorGivesNoTicketsOnlyWhenScreensAreInUse) {
    auto c = call({withRevenueGroup(productLine("l1", "Burger"), QStringLiteral("rg-unknown"))},
                  QStringLiteral("table_booking"));
    // The group has no print target, so printing raises a routing error. With a screen in use that
    // error is swallowed: the ticket has gone to the screen and the result is an empty list.
    const auto withScreens = run(c, configOf({true, QStringLiteral("kds"), 9100, {}}));
    EXPECT_TRUE(withScreens.first.isEmpty());
    EXPECT_FALSE(withScreens.second.has_value());
    EXPECT_EQ(sender.sent.size(), 1u);

    // Enabled, but with neither a host nor screens, counts as no screens in use, so the routing
    // error reaches the caller.
    const auto withoutScreens = run(c, configOf({true, QString(), 9100, {}}));
    EXPECT_EQ(withoutScreens.second,
              QStringLiteral("No print target configured for revenueGroupId rg-unknown."));
}

// A line counts as handed on once a kitchen screen, the main register's relay or a printed ticket took it.
TEST_F(KdsForwardingTest, TheHandOffNamesTheLinesThatReachedAScreenOrAPrintedTicket) {
    const auto handOff = [&](const OrderTicketCall& c, KdsForwardConfig config) {
        return db.run([&](AppDatabase& d) {
            sender.database = &d;
            // Because cat-drinks names k1, the screen gets drinks only; the burger, whose category
            // names no screen, is left to the printer.
            seedCategories(
                d, {printCategory("cat-food", "Keuken", 1),
                    printCategory("cat-drinks", "Bar", 0, true, QStringLiteral("tap_order"), {"k1"})});
            KdsForwardingOrderTicketService service(d, ids, configOf(config), sender, &postbus);
            return service.handOffOrderTickets(static_cast<const OrderTicketRequest&>(c));
        });
    };
    auto c = call({productLine("l1", "Burger"), childLine("c1", "l1", "Bacon"),
                   withRevenueGroup(productLine("l2", "Cola"), QStringLiteral("rg-drinks")),
                   withRevenueGroup(productLine("l3", "Los"), QStringLiteral("rg-none"))});
    // Neither l2 nor l3 has a print target. With this flag they are left off the printed ticket
    // instead of raising a routing error, so the burger can still print.
    c.skipUntargetedLines = true;

    // The burger prints in the kitchen, the cola goes to screen k1, the loose line reaches nobody.
    const OrderTicketHandOff reached = handOff(c, {true, QString(), 9100, {screen("k1", "10.0.0.1")}});
    EXPECT_EQ(reached.documentIds.size(), 1);
    // The child line c1 is not reported, although its parent l1 is; l3 is missing because no
    // screen or printer took it.
    EXPECT_EQ(reached.lineIds, (QSet<QString>{"l1", "l2"}));
    // A screen that refuses: only the printed burger counts; through the main register the relay takes it.
    sender.failing = {QStringLiteral("10.0.0.1")};
    EXPECT_EQ(handOff(c, {true, QString(), 9100, {screen("k1", "10.0.0.1")}}).lineIds, (QSet<QString>{"l1"}));
    // The refusing host is still set here, but a hub screen bypasses the direct sender, so l2
    // counts again.
    EXPECT_EQ(handOff(c, {true, QString(), 9100, {screen("k1", QString(), true)}}).lineIds,
              (QSet<QString>{"l1", "l2"}));
}

TEST_F(KdsForwardingTest, WrappersReachTheForwarding) {
    const auto result = db.run([&](AppDatabase& d) {
        sender.database = &d;
        KdsForwardingOrderTicketService service(d, ids, configOf({true, QStringLiteral("kds"), 9100, {}}),
                                                sender, nullptr);
        // Supplies only metadata, order and policy. Its trigger is not passed on, so the
        // "annulering" in the envelope must come from the wrapper.
        const auto base = call({});
        // Cancelling 1.0 of the 2 burgers gives a line with quantity -1. The sign matters: under
        // this trigger a positive line would not count and nothing would be sent to the screen.
        const auto lines = OrderTicketPrintDocumentService::annuleringsRegels(
            {productLine("l1", "Burger", 2)}, {{"l1", 1.0}});
        return service.createAnnuleringTickets(std::nullopt, base.metadata, std::nullopt, base.order,
                                               std::nullopt, base.policy, lines);
    });
    EXPECT_EQ(result.size(), 1);
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].envelope.at("ticket").at("trigger"), "annulering");
    EXPECT_EQ(sender.sent[0].envelope.at("ticket").at("lines").at(0).at("quantity"), -1.0);
}

} // namespace
} // namespace venquil::kds_forwarding_order_ticket_service_test
