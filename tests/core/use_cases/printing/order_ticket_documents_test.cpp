/*
 * Creates order tickets in temporary databases and reads the stored documents back, to check which
 * lines reach which print target and what the payload holds. Most tests build a call with callFor,
 * which passes the lines along as an override, while the filter test clears that override and
 * reads seeded lines. createOrderTickets returns document ids, and storedTickets turns these into
 * payload, document and journal row for the checks. The routing table uses a fresh database per
 * case, because it also counts the stored documents. The quantity test needs no database, since it
 * only computes changed lines.
 */
#include "core/use_cases/printing/order_ticket_documents.h"

#include "core/repositories/printing/print_document_enqueue.h"
#include "core/runtime/id_source.h"
#include "order_ticket_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace venquil::order_ticket_documents_test {
namespace {

using namespace venquil::testing;

// One row of the routing table. The rows are filled by position, so a new field in the middle
// shifts the values of each row. When error is set, expected is not looked at; when both are
// empty, the call must return without a document and without an exception.
struct RoutingCase {
    const char* name;
    QString mode;
    // One target per revenue group, used by "none" and, where no category target applies, by
    // "per_groep". In "per_artikel" it has no effect: the case with t-ignored proves that.
    std::map<QString, QString> revenueGroupTargets;
    // One category can name several targets, and its lines are then printed on each of them.
    std::map<QString, QStringList> printCategoryTargets;
    // The link between a line and its print category: the line has a revenue group, and this map
    // gives the category for it. Without an entry here the category targets cannot apply.
    std::map<QString, QString> revenueGroupPrintCategories;
    // Role key to one target. A role that maps to an empty text, like p3 in the table, gives no
    // target.
    std::map<QString, QString> printerRoleTargets;
    // Receives lines for which no other target is found, so with a catch-all those lines neither
    // raise nor get lost.
    std::optional<QString> catchAll;
    std::vector<OrderLineEntry> lines;
    std::vector<PrintCategoryEntry> categories;
    std::vector<ProductPrintRoutingEntry> productRouting;
    // Decides what happens to a line without a target. When false, a top-level line without a
    // target or a child without its parent raises; when true, such lines are left out, which can
    // leave no document at all.
    bool skipUntargeted;
    // Target id to the ids of its lines, in document order; empty when no document is made.
    std::vector<std::pair<QString, QStringList>> expected;
    std::optional<QString> error; // the routing error message, when one is raised
};

// The roles are stored as given, with their order and repeats, so that the service has to remove
// duplicates itself.
ProductPrintRoutingEntry routing(const QString& productId, std::optional<QString> categoryId,
                                 QStringList roles) {
    return {productId, std::move(categoryId), ticketTime(), std::move(roles)};
}

class OrderTicketDocumentsTest : public ::testing::Test {
protected:
    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("doc")};

    // The order, metadata and trigger are fixed here, so tests change only the fields they are
    // about.
    OrderTicketCall callFor(const OrderTicketPrintPolicy& policy, std::vector<OrderLineEntry> lines) {
        OrderTicketCall call;
        call.metadata = ticketMetadata();
        call.order = ticketOrder();
        call.policy = policy;
        call.trigger = QStringLiteral("table_booking");
        // The override is set even when the list is empty. A test that wants the lines stored with
        // the order has to reset it afterwards.
        call.regelsOverride = std::move(lines);
        return call;
    }
};

TEST_F(OrderTicketDocumentsTest, RoutesLinesToTargetsPerMode) {
    const auto burger = productLine("l1", "Burger");
    const auto cola = withRevenueGroup(productLine("l2", "Cola"), QStringLiteral("rg-drinks"));
    // Options follow the target of their parent line. In the table they appear on each ticket that
    // holds l1, and alone they cannot be placed.
    const auto sauce = childLine("c1", "l1", "Saus");
    const auto bacon = childLine("c2", "l1", "Bacon");
    // Two traces. In the first row l1 has group rg-food, which leads to cat-food and so to
    // t-kitchen and t-grill, and both options go along to both tickets. In the "per_artikel" row
    // the roles p2, p1, p2, p3 give t-two and t-one: the second p2 adds nothing and p3 has an
    // empty target. Targets stand in order of first appearance, so cola before burger puts t-bar
    // ahead of t-kitchen.
    const std::vector<RoutingCase> cases = {
        {"per_groep: a category naming two printers gives both the line and its options",
         "per_groep",
         {},
         {{"cat-food", {"t-kitchen", "t-grill"}}},
         {{"rg-food", "cat-food"}},
         {},
         std::nullopt,
         {burger, sauce, bacon},
         {printCategory("cat-food", "Keuken", 1)},
         {},
         false,
         {{"t-kitchen", {"l1", "c1", "c2"}}, {"t-grill", {"l1", "c1", "c2"}}},
         std::nullopt},
        {"per_groep: without category targets the revenue group target, else the catch-all",
         "per_groep",
         {{"rg-drinks", "t-bar"}},
         {},
         {},
         {},
         QStringLiteral("t-catch"),
         {burger, cola},
         {},
         {},
         false,
         {{"t-catch", {"l1"}}, {"t-bar", {"l2"}}},
         std::nullopt},
        {"none: revenue group targets, targets in order of first appearance",
         "none",
         {{"rg-food", "t-kitchen"}, {"rg-drinks", "t-bar"}},
         {},
         {},
         {},
         std::nullopt,
         {cola, burger, sauce},
         {},
         {},
         false,
         {{"t-bar", {"l2"}}, {"t-kitchen", {"l1", "c1"}}},
         std::nullopt},
        {"none: untargeted lines skipped",
         "none",
         {},
         {},
         {},
         {},
         std::nullopt,
         {burger, sauce},
         {},
         {},
         true,
         {},
         std::nullopt},
        {"none: untargeted top-level line raises",
         "none",
         {},
         {},
         {},
         {},
         std::nullopt,
         {burger, sauce},
         {},
         {},
         false,
         {},
         QStringLiteral("No print target configured for revenueGroupId rg-food.")},
        {"none: a line without revenue group names null",
         "none",
         {},
         {},
         {},
         {},
         std::nullopt,
         {withRevenueGroup(burger, std::nullopt)},
         {},
         {},
         false,
         {},
         QStringLiteral("No print target configured for revenueGroupId null.")},
        {"none: a child whose parent is absent raises",
         "none",
         {{"rg-food", "t-kitchen"}},
         {},
         {},
         {},
         std::nullopt,
         {sauce},
         {},
         {},
         false,
         {},
         QStringLiteral("No parent target found for child line c1.")},
        {"none: a child whose parent is absent is skipped",
         "none",
         {{"rg-food", "t-kitchen"}},
         {},
         {},
         {},
         std::nullopt,
         {cola, sauce},
         {},
         {},
         true,
         {},
         std::nullopt},
        {"per_artikel: role keys through the role targets, each target once",
         "per_artikel",
         {{"rg-food", "t-ignored"}},
         {},
         {},
         {{"p1", "t-one"}, {"p2", "t-two"}, {"p3", ""}},
         std::nullopt,
         {burger, sauce},
         {},
         {routing("p-l1", std::nullopt, {"p2", "p1", "p2", "p3"})},
         false,
         {{"t-two", {"l1", "c1"}}, {"t-one", {"l1", "c1"}}},
         std::nullopt},
        {"per_artikel: unmapped roles and missing rows go to the catch-all",
         "per_artikel",
         {},
         {},
         {},
         {{"p1", "t-one"}},
         QStringLiteral("t-catch"),
         {burger, cola},
         {},
         {routing("p-l1", std::nullopt, {"p5"})},
         false,
         {{"t-catch", {"l1", "l2"}}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A database per case keeps storedCount exact; in the shared fixture database the
        // documents of earlier cases would be counted too.
        TempAppDatabase local;
        OrderTicketPrintPolicy policy;
        policy.printerRoutingMode = c.mode;
        policy.revenueGroupTargets = c.revenueGroupTargets;
        policy.printCategoryTargets = c.printCategoryTargets;
        policy.revenueGroupPrintCategories = c.revenueGroupPrintCategories;
        policy.printerRoleTargets = c.printerRoleTargets;
        policy.catchAllTargetId = c.catchAll;
        OrderTicketCall call = callFor(policy, c.lines);
        call.skipUntargetedLines = c.skipUntargeted;
        const auto outcome = local.run([&](AppDatabase& d) {
            // Categories and product routing are read from the database, so they must be there
            // before the tickets are made.
            seedCategories(d, c.categories);
            for (const auto& row : c.productRouting)
                ProductPrintRoutingRepository(d).upsert(row);
            OrderTicketPrintDocumentService service(d, ids);
            std::optional<ValidationIssue> issue;
            QStringList documents;
            // Caught inside the run, so the same run can still count the documents. A count of 0
            // then shows that the routing error left nothing behind.
            try {
                documents = service.createOrderTickets(call);
            } catch (const OrderTicketRoutingException& e) {
                issue = e.issue();
            }
            // The limit of 50 is far above the two documents a case makes at most, so the size is
            // the true count.
            return std::make_tuple(documents, issue, PrintDocumentRepository(d).listLatest(50).size(),
                                   storedTickets(d, documents));
        });
        const auto& [documents, issue, storedCount, tickets] = outcome;
        if (c.error) {
            ASSERT_TRUE(issue.has_value());
            EXPECT_EQ(issue->reasonCode, QStringLiteral("print.order_ticket_target_missing"));
            EXPECT_EQ(issue->message, *c.error);
            EXPECT_EQ(storedCount, 0u);
            continue;
        }
        ASSERT_FALSE(issue.has_value());
        // Must stop the test on a difference, because the loop below uses the same index in both
        // lists.
        ASSERT_EQ(tickets.size(), c.expected.size());
        EXPECT_EQ(storedCount, c.expected.size());
        // Compared by position, so the order of the targets and of the lines within each ticket
        // counts as well as the contents.
        for (std::size_t i = 0; i < tickets.size(); ++i) {
            EXPECT_EQ(tickets[i].payload.at("targetId").get<QString>(), c.expected[i].first);
            EXPECT_EQ(lineIdsOf(tickets[i].payload), c.expected[i].second);
        }
    }
}

TEST_F(OrderTicketDocumentsTest, StoresThePayloadWithItsKeysInOrderAndAPendingJournalRow) {
    OrderTicketPrintPolicy policy;
    policy.revenueGroupTargets = {{"rg-food", "t-kitchen"}};
    // The margin and the two styles give the first three keys of the payload. The next test leaves
    // them at their defaults, and there the keys are absent.
    policy.kpTopMarginLines = 3;
    policy.orderTicketArticleStyle = QStringLiteral("normaal");
    policy.orderTicketHighlightStyle = QStringLiteral("rood");
    policy.werkbonToonPrijzen = true;
    policy.revenueGroupPrintCategories = {{"rg-food", "cat-food"}};
    auto burger = productLine("l1", "Burger", 2.5);
    burger.reasonText = QStringLiteral("zonder ui");
    burger.unitPriceCents = 333; // 2.5 x 333 = 832.5 rounds away from zero
    OrderTicketCall call = callFor(policy, {burger, childLine("c1", "l1", "Bacon")});
    call.order.tableId = QStringLiteral("table-7");
    call.order.customerName = QStringLiteral("Jansen");
    call.deviceLabel = QStringLiteral("Kassa 1");
    call.operatorDisplayName = QStringLiteral("Anna");
    // "0" is text with content and must not be taken for a missing number; both keys have to
    // appear in the payload.
    call.tableNumber = QStringLiteral("0");
    call.orderNumber = QStringLiteral("0");
    call.pagerNumber = QStringLiteral("12");
    call.saleId = QStringLiteral("sale-1");
    call.onlineKop = Json{{"soort", "afhalen"}};
    const auto tickets = db.run([&](AppDatabase& d) {
        seedCategories(d, {printCategory("cat-food", "Keuken", 1)});
        // Answers only for order-1, so take_away in the payload shows that the service asked with
        // the id of the order itself.
        OrderTicketPrintDocumentService service(d, ids, [](const QString& orderId) -> std::optional<QString> {
            return orderId == QStringLiteral("order-1") ? std::optional(QStringLiteral("take_away"))
                                                        : std::nullopt;
        });
        return storedTickets(d, service.createOrderTickets(call));
    });
    ASSERT_EQ(tickets.size(), 1u);
    const auto& ticket = tickets[0];
    // The order of the keys is part of the check: the payload is stored and hashed as text, so the
    // same values in another order would give another hash.
    EXPECT_EQ(keysOf(ticket.payload), (QStringList{"topMarginLines",
                                                   "articleStyle",
                                                   "highlightStyle",
                                                   "orderId",
                                                   "saleId",
                                                   "tableId",
                                                   "tableNumber",
                                                   "orderNumber",
                                                   "pagerNumber",
                                                   "deviceLabel",
                                                   "operatorDisplayName",
                                                   "customerName",
                                                   "orderType",
                                                   "salesChannel",
                                                   "serviceMode",
                                                   "serviceModeChosen",
                                                   "status",
                                                   "trigger",
                                                   "targetId",
                                                   "online",
                                                   "createdAt",
                                                   "showPrices",
                                                   "lines"}));
    EXPECT_EQ(ticket.payload.at("tableNumber"), "0");
    EXPECT_EQ(ticket.payload.at("serviceMode"), "take_away");
    // The payload keeps the milliseconds of the ticket time, .250, while the document row further
    // down holds whole seconds.
    EXPECT_EQ(ticket.payload.at("createdAt"), "2026-03-14T11:30:05.250Z");
    const Json& line = ticket.payload.at("lines").at(0);
    EXPECT_EQ(keysOf(line), (QStringList{"id", "parentOrderLineId", "productId", "name", "lineType",
                                         "quantity", "unitPriceCents", "totalCents", "grossTotalCents",
                                         "reasonText", "revenueGroupId", "appliedProductPriceId",
                                         "appliedPriceType", "isWeightLine", "printCategoryName"}));
    EXPECT_EQ(line.at("grossTotalCents"), 833);
    EXPECT_EQ(line.at("printCategoryName"), "Keuken");
    // The category name is written on the top-level line only; the option below it goes without
    // the key.
    EXPECT_FALSE(ticket.payload.at("lines").at(1).contains("printCategoryName"));

    EXPECT_EQ(ticket.document.type, QStringLiteral("order_ticket"));
    EXPECT_EQ(ticket.document.referenceId, QStringLiteral("order-1"));
    // The stored time is 11:30:05 without the 250 ms, so comparing it with ticketTime() directly
    // would fail.
    EXPECT_EQ(ticket.document.createdAt, ticketTime().addMSecs(-250));
    // Writing the parsed payload again must give the stored text exactly, which shows that reading
    // it back has not changed key order or number format.
    EXPECT_EQ(ticket.document.payloadJson, jsonText(ticket.payload));
    EXPECT_EQ(ticket.journal.status, QStringLiteral("pending"));
    EXPECT_EQ(ticket.journal.attempts, 0);
    // The journal hash is taken over the stored payload text, so it has to be computed from the
    // same string that is saved.
    EXPECT_EQ(ticket.journal.hash, printPayloadHash(ticket.document.payloadJson));
}

TEST_F(OrderTicketDocumentsTest, LeavesOutDefaultsAndEmptyOptionalValues) {
    OrderTicketPrintPolicy policy;
    policy.revenueGroupTargets = {{"rg-food", "t-kitchen"}};
    OrderTicketCall call = callFor(policy, {productLine("l1", "Burger")});
    call.order.salesChannel = QStringLiteral("webshop");
    // The address is set on the order but has no key in the payload, as the list below shows.
    call.order.deliveryAddress = QStringLiteral("Dorpsstraat 1");
    // Values that are given but empty, here two texts and an object, count as not given and leave
    // out their keys.
    call.pagerNumber = QString();
    call.saleId = QString();
    call.onlineKop = Json::object();
    const auto tickets = db.run([&](AppDatabase& d) {
        // The lookup returns a mode without looking at the order id. For this webshop order it
        // becomes "online_eat_in", and serviceModeChosen is left out, unlike in the test above.
        OrderTicketPrintDocumentService service(
            d, ids, [](const QString&) { return std::optional(QStringLiteral("eat_in")); });
        return storedTickets(d, service.createOrderTickets(call));
    });
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(keysOf(tickets[0].payload),
              (QStringList{"orderId", "tableId", "orderType", "salesChannel", "serviceMode", "status",
                           "trigger", "targetId", "createdAt", "showPrices", "lines"}));
    // The operator's choice wins; webshop orders carry it only inside the prefixed mode.
    EXPECT_EQ(tickets[0].payload.at("serviceMode"), "online_eat_in");
    // A missing table is written as null instead of being left out, so a reader finds tableId in
    // this payload too.
    EXPECT_TRUE(tickets[0].payload.at("tableId").is_null());
}

TEST_F(OrderTicketDocumentsTest, OrdersLinesByCategoryAndDropsDepositsUnderALine) {
    OrderTicketPrintPolicy policy;
    // The four groups share one target, so there is a single ticket and only the order of its
    // lines can differ.
    policy.revenueGroupTargets = {
        {"rg-food", "t-kitchen"}, {"rg-soup", "t-kitchen"}, {"rg-off", "t-kitchen"}, {"rg-tap", "t-kitchen"}};
    policy.revenueGroupPrintCategories = {
        {"rg-food", "cat-abc"}, {"rg-soup", "cat-abc"}, {"rg-off", "cat-off"}, {"rg-tap", "cat-tap"}};
    // The entry order differs from the expected one on purpose. l4 and l5 change places because
    // Friet sorts before Soep, while Wijn and Bier stay as entered although Bier would come first
    // by name. The deposit d1 under l5 disappears; d2 is a deposit without a parent and stays.
    const std::vector<OrderLineEntry> lines = {
        withRevenueGroup(productLine("l1", "Wijn"), QStringLiteral("rg-tap")),
        withRevenueGroup(productLine("l2", "Bier"), QStringLiteral("rg-tap")),
        withRevenueGroup(productLine("l3", "Uitgezet"), QStringLiteral("rg-off")),
        productLine("l4", "Soep"),
        withRevenueGroup(productLine("l5", "Friet"), QStringLiteral("rg-soup")),
        childLine("d1", "l5", "Statiegeld", QStringLiteral("deposit")),
        withRevenueGroup(
            [] {
                // A loose deposit without a product. Its group leads to the Bar category, yet it
                // ends among the lines without a category, after l3.
                auto deposit = productLine("d2", "Statiegeld los");
                deposit.lineType = QStringLiteral("deposit");
                deposit.productId.reset();
                return deposit;
            }(),
            QStringLiteral("rg-tap")),
    };
    const auto tickets = db.run([&](AppDatabase& d) {
        // Category Uit has the lowest position, 0, but is disabled. If it still counted, l3 would
        // be printed first instead of near the end.
        seedCategories(d, {printCategory("cat-abc", "Keuken", 1, true, QStringLiteral("article_number")),
                           printCategory("cat-tap", "Bar", 2), printCategory("cat-off", "Uit", 0, false)});
        OrderTicketPrintDocumentService service(d, ids);
        return storedTickets(d, service.createOrderTickets(callFor(policy, lines)));
    });
    ASSERT_EQ(tickets.size(), 1u);
    // Keuken by name, then Bar in entry order, then the lines without (enabled) category in entry order.
    EXPECT_EQ(lineIdsOf(tickets[0].payload), (QStringList{"l5", "l4", "l1", "l2", "l3", "d2"}));
    // Index 4 is l3: a disabled category gives no name on the line either.
    EXPECT_FALSE(tickets[0].payload.at("lines").at(4).contains("printCategoryName"));
}

TEST_F(OrderTicketDocumentsTest, FiltersStoredLinesByChosenTopLevelIds) {
    OrderTicketPrintPolicy policy;
    policy.revenueGroupTargets = {{"rg-food", "t-kitchen"}};
    // Friet has quantity 0 to show that such a line is not filtered out.
    const std::vector<OrderLineEntry> stored = {productLine("l1", "Burger"), childLine("c1", "l1", "Bacon"),
                                                productLine("l2", "Friet", 0)};
    struct Case {
        const char* name;
        // Without a set there is no filter. With a set, only ids of top-level lines select
        // something, and their options come along.
        std::optional<QSet<QString>> ids;
        QStringList expected;
    };
    // In the first case the lines come back as l1, l2, c1, although they were seeded as l1, c1,
    // l2: stored top-level lines are read before the options.
    const std::vector<Case> cases = {
        {"all lines, a quantity of 0 included", std::nullopt, {"l1", "l2", "c1"}},
        {"a chosen line brings its children", QSet<QString>{"l1"}, {"l1", "c1"}},
        {"an option line alone chooses nothing", QSet<QString>{"c1"}, {}},
    };
    // Seeded once for the three cases. The tickets of earlier cases stay in this database, which
    // does no harm because storedTickets is given only the ids that the current call returned.
    db.run([&](AppDatabase& d) { seedLines(d, stored); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderTicketCall call = callFor(policy, {});
        // callFor has set an empty override. Without this reset the call would use that empty list
        // and not the seeded lines.
        call.regelsOverride.reset();
        call.alleenRegelIds = c.ids;
        const auto tickets = db.run([&](AppDatabase& d) {
            OrderTicketPrintDocumentService service(d, ids);
            return storedTickets(d, service.createOrderTickets(call));
        });
        // A choice without any top-level line gives no document, rather than a ticket without
        // lines.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(tickets.empty());
            continue;
        }
        ASSERT_EQ(tickets.size(), 1u);
        EXPECT_EQ(lineIdsOf(tickets[0].payload), c.expected);
    }
}

TEST_F(OrderTicketDocumentsTest, QuantityChangeLinesScaleQuantityAndTotal) {
    // Two burgers for 700 cents make 350 each. The weight flag and the booked stock are set only
    // to see them cleared in the result.
    auto burger = productLine("l1", "Burger", 2);
    burger.totalCents = 700;
    burger.isWeightLine = true;
    burger.stockBookedQty = 2;
    auto option = childLine("c1", "l1", "Bacon");
    option.quantity = 2;
    option.totalCents = 100;
    const std::vector<OrderLineEntry> lines = {burger, option, productLine("l2", "Friet")};
    // The map holds the quantity to take off per top-level line. Taking 1 of 2 is a factor of a
    // half, and the option follows with the same factor: quantity 2 becomes -1 and 100 cents
    // become -50. An entry of 0.0 gives no line, so l2 is absent and the two results are l1 and
    // c1.
    const auto removed =
        OrderTicketPrintDocumentService::annuleringsRegels(lines, {{"l1", 1.0}, {"l2", 0.0}});
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].quantity, -1.0);
    EXPECT_EQ(removed[0].totalCents, -350);
    // A changed line is no longer a weight line and has no booked stock, even though the source
    // line had both.
    EXPECT_FALSE(removed[0].isWeightLine);
    EXPECT_EQ(removed[0].stockBookedQty, 0);
    EXPECT_EQ(removed[1].id, QStringLiteral("c1"));
    EXPECT_EQ(removed[1].quantity, -1.0);
    EXPECT_EQ(removed[1].totalCents, -50);
    // The last argument is the sign: 1 keeps the quantity positive, where the cancellation above
    // comes out negative. Three times 350 cents makes 1050. Lines that the map does not name are
    // left out.
    const auto added = OrderTicketPrintDocumentService::regelsMetAantal(lines, {{"l2", 3.0}}, 1);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].quantity, 3.0);
    EXPECT_EQ(added[0].totalCents, 1050);
}

TEST_F(OrderTicketDocumentsTest, AdditionAndCancellationWrappersSkipUntargetedLines) {
    OrderTicketPrintPolicy policy;
    policy.revenueGroupTargets = {{"rg-food", "t-kitchen"}};
    // Cola has no revenue group and so no target. With createOrderTickets and its skip flag off
    // this line would raise, as the routing table shows; both wrappers drop it and still print the
    // burger.
    const std::vector<OrderLineEntry> lines = {productLine("l1", "Burger"),
                                               withRevenueGroup(productLine("l2", "Cola"), std::nullopt)};
    const auto result = db.run([&](AppDatabase& d) {
        OrderTicketPrintDocumentService service(d, ids);
        const auto meta = ticketMetadata();
        const auto order = ticketOrder();
        // An empty list of additions must give no document id at all.
        const QStringList none = service.createBijboekingTickets(std::nullopt, meta, std::nullopt, order,
                                                                 std::nullopt, policy, {});
        const QStringList added = service.createBijboekingTickets(
            std::nullopt, meta, std::nullopt, order, std::nullopt, policy, lines, QStringLiteral("5"));
        // The argument after the lines differs between the two wrappers: an addition takes the
        // table number there, a cancellation the online header object.
        const QStringList cancelled =
            service.createAnnuleringTickets(std::nullopt, meta, std::nullopt, order, std::nullopt, policy,
                                            lines, Json{{"soort", "bezorgen"}});
        // The tickets are read back inside the run, because storedTickets needs the open database.
        return std::make_tuple(none, storedTickets(d, added), storedTickets(d, cancelled));
    });
    const auto& [none, added, cancelled] = result;
    EXPECT_TRUE(none.isEmpty());
    ASSERT_EQ(added.size(), 1u);
    // The trigger is set by the wrapper and not by the caller; it is what tells an addition from a
    // cancellation in the payload.
    EXPECT_EQ(added[0].payload.at("trigger"), "bijboeking");
    EXPECT_EQ(added[0].payload.at("tableNumber"), "5");
    EXPECT_EQ(lineIdsOf(added[0].payload), QStringList{"l1"});
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].payload.at("trigger"), "annulering");
    EXPECT_EQ(cancelled[0].payload.at("online").at("soort"), "bezorgen");
}

} // namespace
} // namespace venquil::order_ticket_documents_test
