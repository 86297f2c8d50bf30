/*
 * Checks the rules that carry an online order into the register: splitting a line into a base and
 * its options, planning the booking of a prepaid order, building the kitchen order, choosing the
 * sale lines to take back after a cancellation, and wording the message about it. The helpers
 * build lines and one order whose amounts add up; the planning tests start from a fresh copy,
 * change a few fields and compare the resulting plan. The split rule comes back in several tests,
 * because it decides whether options count as articles of their own. The rules receive their input
 * as arguments, so the tests share only constants.
 */
#include "core/domain/sales/sale_entries.h"
#include "core/online/online_booking_rules.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace venquil;

namespace online_booking_rules_test {

namespace {

// Without a product id the option stands for a plain remark or extra that has no article behind
// it. Several tests below rely on that default.
OnlineOrderLineOption option(const char* name, qint64 priceCents, std::optional<QString> productId = {}) {
    return {QString::fromUtf8(name), priceCents, std::move(productId)};
}

// The two base arguments are absent unless given, and a line without a base price does not split.
// The name is derived from the product id, so line("cola", ...) is called "Regel cola", which the
// expected values below use.
OnlineOrderLine line(const char* productId, qint64 quantity, qint64 unitPriceCents,
                     std::vector<OnlineOrderLineOption> options = {},
                     std::optional<qint64> baseUnitPriceCents = std::nullopt,
                     std::optional<QString> baseName = std::nullopt) {
    OnlineOrderLine l;
    l.productId = QString::fromUtf8(productId);
    l.name = QStringLiteral("Regel ") + l.productId;
    l.quantity = quantity;
    l.unitPriceCents = unitPriceCents;
    // Calculated once, at construction. A test that changes quantity or unitPriceCents afterwards
    // leaves this total at its old value.
    l.lineTotalCents = quantity * unitPriceCents;
    l.options = std::move(options);
    l.baseUnitPriceCents = baseUnitPriceCents;
    l.baseName = std::move(baseName);
    return l;
}

// Prepaid, two pizzas of 750, 250 delivery, 100 discount, 50 tip: 1700 paid.
OnlineOrderDetail prepaidOrder() {
    OnlineOrderDetail detail;
    detail.summary.id = QStringLiteral("online-1");
    detail.summary.paymentMode = QStringLiteral("online_prepaid");
    detail.summary.paymentStatus = QStringLiteral("paid");
    // 2 x 750 + 250 - 100 + 50 = 1700. A test that changes the fee, discount or tip has to change
    // this total too, unless a mismatch is what it wants.
    detail.summary.totalCents = 1700;
    detail.lines = {line("pizza", 2, 750)};
    detail.deliveryFeeCents = 250;
    detail.discountCents = 100;
    detail.tipCents = 50;
    return detail;
}

// The refusal cases depend on "ham" and "weg" not being in this set; adding either would turn
// their expected "onbekend_artikel" into something else.
const QSet<QString> kKnown{QStringLiteral("pizza"), QStringLiteral("kaas"), QStringLiteral("cola")};
// Kept as an optional so that a case can pass std::nullopt in its place, meaning that the register
// has no delivery product.
const std::optional<QString> kBezorg = QStringLiteral("bezorg");

} // namespace

TEST(OnlineBookingRulesTest, SplitsOnlyWhenBaseAndOptionsAddUpExactly) {
    const auto kaas = option("Extra kaas", 200, QStringLiteral("kaas"));
    // 1000 + 200 = 1200, exactly the unit price, so the line splits. The spaces around the base
    // name are there to show that it is trimmed.
    const auto split =
        splitsOnlineRegel(line("pizza", 1, 1200, {kaas}, 1000, QStringLiteral("  Margherita ")));
    ASSERT_TRUE(split);
    // The option comes back unchanged, including its product id; the split only takes the base
    // apart from it.
    EXPECT_EQ(*split, (OnlineRegelSplitsing{QStringLiteral("Margherita"), 1000, {kaas}}));

    // A blank base name keeps the line's own name.
    const auto blank = splitsOnlineRegel(line("pizza", 1, 1200, {kaas}, 1000, QStringLiteral("  ")));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->basisNaam, QStringLiteral("Regel pizza"));

    // Three ways not to split: 1000 + 250 is 1250 and not 1200; there is no base price to add to;
    // and there are no options, even though the base price alone equals the unit price.
    EXPECT_FALSE(splitsOnlineRegel(line("pizza", 1, 1200, {option("Extra kaas", 250)}, 1000)));
    EXPECT_FALSE(splitsOnlineRegel(line("pizza", 1, 1200, {kaas}, std::nullopt)));
    EXPECT_FALSE(splitsOnlineRegel(line("pizza", 1, 1000, {}, 1000)));
    // Prices that overflow never add up.
    const qint64 max = std::numeric_limits<qint64>::max();
    // 10 + max is already out of range at the first option. Signed overflow is undefined in C++,
    // so the rule has to notice it while adding and cannot simply compare the final sum with the
    // unit price.
    EXPECT_FALSE(splitsOnlineRegel(line("pizza", 1, 10, {option("a", max), option("b", max)}, 10)));
}

// The first line splits (1000 + 200 + 0 = 1200) and so does the third (1000 + 250 + 200 = 1450).
// The second does not, since 1500 + 300 is 1800 and not 1300, and its "ham" stays out of the
// result.
TEST(OnlineBookingRulesTest, OptionProductIdsComeFromSplittingLinesOnly) {
    const std::vector<OnlineOrderLine> lines{
        line("pizza", 1, 1200, {option("Kaas", 200, QStringLiteral("kaas")), option("Ui", 0)}, 1000),
        line("pizza", 1, 1300, {option("Ham", 300, QStringLiteral("ham"))}, 1500), // does not split
        line("pizza", 1, 1450,
             {option("Olijf", 250, QStringLiteral("olijf")), option("Kaas", 200, QStringLiteral("kaas"))},
             1000),
    };
    // "kaas" occurs on two lines but is listed once, and the option without a product id adds
    // nothing. The comparison is between lists, so the order of the ids counts as well.
    EXPECT_EQ(onlineOptieArtikelIds(lines), (QStringList{QStringLiteral("kaas"), QStringLiteral("olijf")}));
}

// Prepaid takes both fields together: an online payment that is still pending does not count, and
// neither does a paid order whose mode is pay on delivery.
TEST(OnlineBookingRulesTest, PrepaidAndServiceMode) {
    OnlineOrderSummary summary;
    summary.paymentMode = QStringLiteral("online_prepaid");
    summary.paymentStatus = QStringLiteral("paid");
    EXPECT_TRUE(isOnlineVooruitbetaald(summary));
    summary.paymentStatus = QStringLiteral("pending");
    EXPECT_FALSE(isOnlineVooruitbetaald(summary));
    summary.paymentMode = QStringLiteral("pay_on_delivery");
    summary.paymentStatus = QStringLiteral("paid");
    EXPECT_FALSE(isOnlineVooruitbetaald(summary));

    // Only "pickup" gets another name; "delivery" and "eat_in" come back as they are. An unknown
    // type gives no value instead of a default, so the caller has to deal with it.
    EXPECT_EQ(bestelwijzeVanOnlineFulfillment(QStringLiteral("pickup")), QStringLiteral("take_away"));
    EXPECT_EQ(bestelwijzeVanOnlineFulfillment(QStringLiteral("delivery")), QStringLiteral("delivery"));
    EXPECT_EQ(bestelwijzeVanOnlineFulfillment(QStringLiteral("eat_in")), QStringLiteral("eat_in"));
    EXPECT_EQ(bestelwijzeVanOnlineFulfillment(QStringLiteral("drive_in")), std::nullopt);
}

TEST(OnlineBookingRulesTest, AcceptsAPlanWhoseLinesFeeDiscountAndTipMakeTheTotal) {
    const OnlineOrderDetail detail = prepaidOrder();
    const OnlineBoekPlan plan = planOnlineBoeking(kKnown, kBezorg, detail);
    EXPECT_EQ(plan.reden, std::nullopt);
    // The plan carries the order lines over whole and unsplit; splitting is not visible in the
    // plan itself.
    EXPECT_EQ(plan.regels, detail.lines);
    EXPECT_EQ(plan.bezorgArtikelId, kBezorg);
    EXPECT_EQ(plan.kortingCents, 100);
    EXPECT_EQ(plan.fooiCents, 50);
    // The netto amount is what was paid without the tip: 1700 - 50 = 1650, or 1500 + 250 - 100
    // from the parts.
    EXPECT_EQ(plan.nettoCents, 1650);

    // Without a fee the delivery product is not carried along.
    OnlineOrderDetail noFee = prepaidOrder();
    noFee.deliveryFeeCents = 0;
    // 1500 - 100 + 50 = 1450. Setting only the fee to 0 would leave the total 250 too high and the
    // plan would be refused.
    noFee.summary.totalCents = 1450;
    // kBezorg is passed in all the same, so its absence from the plan follows from the fee of 0
    // and not from a missing argument.
    const OnlineBoekPlan pickup = planOnlineBoeking(kKnown, kBezorg, noFee);
    EXPECT_EQ(pickup.reden, std::nullopt);
    EXPECT_EQ(pickup.bezorgArtikelId, std::nullopt);
    EXPECT_EQ(pickup.nettoCents, 1400);
}

// Several cases break two rules at once to pin down the order of the checks: payment, then the
// presence of lines, then the lines one by one, then the delivery product and finally the amounts.
// Moving a check changes the reason a user gets to see, even when the order is refused either way.
TEST(OnlineBookingRulesTest, RefusesWithTheFirstFailingCheck) {
    struct Case {
        const char* name;
        std::function<void(OnlineOrderDetail&)> change;
        std::optional<QString> bezorg;
        const char* reden;
    };
    // 750 + 200 = 950, so this line splits and its option counts as an article. "pizza" is known
    // and "ham" is not, which leaves the option as the only cause of the refusal.
    const auto unknownOption = line("pizza", 1, 950, {option("Ham", 200, QStringLiteral("ham"))}, 750);
    // The cases for "no lines" and "unknown option product" also pass no delivery product,
    // although the order has a fee of 250. They show that the checks on lines come before the one
    // on the delivery product.
    const std::vector<Case> cases{
        {"not paid, even with no lines",
         [](OnlineOrderDetail& d) {
             // Unpaid and empty at the same time: the payment reason has to win over
             // "geen_regels".
             d.summary.paymentStatus = QStringLiteral("pending");
             d.lines.clear();
         },
         kBezorg, "niet_vooruitbetaald"},
        {"pay on delivery",
         [](OnlineOrderDetail& d) { d.summary.paymentMode = QStringLiteral("pay_on_delivery"); }, kBezorg,
         "niet_vooruitbetaald"},
        {"no lines", [](OnlineOrderDetail& d) { d.lines.clear(); }, std::nullopt, "geen_regels"},
        {"quantity 0 of a known product", [](OnlineOrderDetail& d) { d.lines[0].quantity = 0; }, kBezorg,
         "ongeldig_aantal"},
        {"unknown product on a line with quantity 0",
         [](OnlineOrderDetail& d) {
             // Within one line the product is looked up before the quantity is judged, so this
             // line reports the unknown product and not the quantity of 0.
             d.lines[0].quantity = 0;
             d.lines[0].productId = QStringLiteral("weg");
         },
         kBezorg, "onbekend_artikel"},
        {"unknown product after a line with quantity 0",
         [](OnlineOrderDetail& d) {
             // The faults now sit on different lines. The first line is checked completely before
             // the second is looked at, so its quantity is reported and the unknown product behind
             // it is not reached.
             d.lines[0].quantity = 0;
             d.lines.push_back(line("weg", 1, 100));
         },
         kBezorg, "ongeldig_aantal"},
        {"unknown option product", [&](OnlineOrderDetail& d) { d.lines.push_back(unknownOption); },
         std::nullopt, "onbekend_artikel"},
        {"fee without a delivery product", [](OnlineOrderDetail&) {}, std::nullopt, "geen_bezorgartikel"},
        {"total one cent off", [](OnlineOrderDetail& d) { d.summary.totalCents = 1701; }, kBezorg,
         "bedrag_klopt_niet"},
        {"tip left out of the total", [](OnlineOrderDetail& d) { d.summary.totalCents = 1650; }, kBezorg,
         "bedrag_klopt_niet"},
        {"netto of 0 even though the total matches",
         [](OnlineOrderDetail& d) {
             // 1500 + 250 - 1750 = 0 netto, and the tip of 50 makes the total match. The refusal
             // therefore comes from the netto amount, which must be above 0.
             d.discountCents = 1750;
             d.summary.totalCents = 50;
         },
         kBezorg, "bedrag_klopt_niet"},
        {"netto below 0 even though the total matches",
         [](OnlineOrderDetail& d) {
             // 1500 + 250 - 1800 = -50 netto; with the tip of 50 the total is 0 and matches again.
             d.discountCents = 1800;
             d.summary.totalCents = 0;
         },
         kBezorg, "bedrag_klopt_niet"},
        {"line amount beyond 64 bits",
         [](OnlineOrderDetail& d) { d.lines[0].unitPriceCents = std::numeric_limits<qint64>::max(); },
         kBezorg, "bedrag_klopt_niet"},
    };
    // The last case raises only the unit price, so lineTotalCents still says 1500 and would fit
    // the total of 1700. The plan has to work with quantity times unit price, and treat an amount
    // that does not fit in 64 bits as a mismatch instead of wrapping around.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineOrderDetail detail = prepaidOrder();
        c.change(detail);
        // Apart from the reason, a refused plan is equal to a default one: no lines, delivery
        // product or amounts are left in it for a caller to book by mistake.
        OnlineBoekPlan refused;
        refused.reden = QString::fromLatin1(c.reden);
        EXPECT_EQ(planOnlineBoeking(kKnown, c.bezorg, detail), refused);
    }
}

TEST(OnlineBookingRulesTest, AnOptionWithoutProductNeverBlocks) {
    OnlineOrderDetail detail = prepaidOrder();
    // 600 + 0 + 150 = 750, so the line splits and its options are checked. "Ui" has no product id
    // to look up and "kaas" is known. The line still comes to 1500, so the order total of 1700
    // holds.
    detail.lines = {
        line("pizza", 2, 750, {option("Ui", 0), option("Kaas", 150, QStringLiteral("kaas"))}, 600)};
    EXPECT_EQ(planOnlineBoeking(kKnown, kBezorg, detail).reden, std::nullopt);
}

TEST(OnlineBookingRulesTest, ExplainsReasonCodes) {
    // The last code is not one the plan tests produce. It shows the fallback: an unknown code gets
    // the same text as "niet_vooruitbetaald" instead of an empty message.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"niet_vooruitbetaald", "de bestelling is niet vooruit betaald"},
        {"geen_regels", "de bestelling heeft geen regels"},
        {"onbekend_artikel", "een artikel van de bestelsite staat niet (meer) op de kassa"},
        {"ongeldig_aantal", "een regel heeft een ongeldig aantal"},
        {"geen_bezorgartikel", "er is geen artikel \"Bezorgkosten\" om de bezorgkosten op te boeken"},
        {"bedrag_klopt_niet", "het bedrag van de regels klopt niet met wat de klant betaalde"},
        {"iets_nieuws", "de bestelling is niet vooruit betaald"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(onlineBoekRedenTekst(QString::fromLatin1(code)), QString::fromUtf8(text)) << code;
}

TEST(OnlineBookingRulesTest, KitchenOrderOfAnOnlineOrder) {
    OnlineOrderDetail detail;
    detail.summary.id = QStringLiteral("online-9");
    detail.summary.customerName = QStringLiteral("  Jan Jansen ");
    detail.summary.fulfillmentType = QStringLiteral("delivery");
    detail.summary.promisedTime = QDateTime(QDate(2024, 5, 1), QTime(16, 5), Qt::UTC);
    detail.deliveryAddress = QStringLiteral("Dorpsstraat 1, 1234 AB Ergens");
    // The base and options add up, 750 + 50 + 150 + 0 = 950, so this line splits. The spaces in
    // the product id matter: the article info below is stored under "pizza", so the id must be
    // trimmed before the lookup.
    OnlineOrderLine pizza = line(" pizza ", 2, 950,
                                 {option("Statiegeld", 50, QStringLiteral("statiegeld")),
                                  option("Extra kaas", 150, QStringLiteral("kaas")), option("Zonder ui", 0)},
                                 750, QStringLiteral("Margherita"));
    pizza.lineTotalCents = 1900;
    pizza.note = QStringLiteral(" goed doorbakken ");
    // 250 + 100 = 350 and not 300, so this stays one line at its full price under its own name,
    // and "Ijs" gets no line in the result.
    OnlineOrderLine cola = line("cola", 1, 300, {option("Ijs", 100)}, 250); // does not split
    // Cleared after line() has derived the name, which stays "Regel cola". An empty id must end up
    // as no product at all on the kitchen line.
    cola.productId.clear();
    detail.lines = {pizza, cola};

    const QDateTime now(QDate(2024, 5, 1), QTime(15, 0), Qt::UTC);
    // Only the pizza has article info. The option lines are nevertheless expected with its tax
    // rate and revenue group, so they take these from the line they belong to.
    const std::map<QString, OnlineArtikelInfo> info{
        {QStringLiteral("pizza"), {QStringLiteral("rg-eten"), QStringLiteral("btw-laag")}}};
    const auto [order, lines] =
        onlineWerkbonOrder(detail, QStringLiteral("loc-1"), now, info, QStringLiteral("ord-1"),
                           {QStringLiteral("statiegeld")}, QStringLiteral("tenant-1"));

    OrderFoundationEntry expectedOrder;
    expectedOrder.id = QStringLiteral("ord-1");
    expectedOrder.tenantId = QStringLiteral("tenant-1");
    expectedOrder.locationId = QStringLiteral("loc-1");
    expectedOrder.orderType = QStringLiteral("direct_sale");
    expectedOrder.salesChannel = QStringLiteral("webshop");
    expectedOrder.status = QStringLiteral("open");
    expectedOrder.customerName = QStringLiteral("Jan Jansen");
    // The promised time of 16:05 becomes the requested time, while the created and updated times
    // are the moment passed in, 15:00. No clock is read, which keeps the result repeatable.
    expectedOrder.requestedAt = detail.summary.promisedTime;
    expectedOrder.deliveryAddress = detail.deliveryAddress;
    expectedOrder.isExternal = true;
    expectedOrder.externalOrderId = QStringLiteral("online-9");
    expectedOrder.externalSource = QStringLiteral("online");
    expectedOrder.createdByUserId = QStringLiteral("online");
    expectedOrder.version = 1;
    expectedOrder.createdAt = now;
    expectedOrder.updatedAt = now;
    EXPECT_EQ(order, expectedOrder);

    // Fills what all expected lines have in common. Quantity, product, tax rate and revenue group
    // are left to the caller, because those differ between products, options and lines without an
    // article.
    const auto base = [&](const char* id, const char* type, const char* name, qint64 unit, qint64 total) {
        OrderLineEntry l;
        l.id = QString::fromLatin1(id);
        l.tenantId = QStringLiteral("tenant-1");
        l.locationId = QStringLiteral("loc-1");
        l.orderId = QStringLiteral("ord-1");
        l.lineType = QString::fromLatin1(type);
        l.name = QString::fromUtf8(name);
        l.unitPriceCents = unit;
        l.totalCents = total;
        l.version = 1;
        l.createdAt = now;
        l.updatedAt = now;
        return l;
    };
    // Ids are built from the order id and the position: "-r0" for the first line, then "-o1" for
    // its second option. The base is priced without its options, 2 x 750 = 1500.
    OrderLineEntry product = base("ord-1-r0", "product", "Margherita", 750, 1500);
    product.productId = QStringLiteral("pizza");
    product.quantity = 2;
    product.taxRateId = QStringLiteral("btw-laag");
    product.revenueGroupId = QStringLiteral("rg-eten");
    product.reasonText = QStringLiteral("goed doorbakken");
    const auto optionLine = [&](const char* id, const char* name, std::optional<QString> productId,
                                qint64 price) {
        // An option follows the quantity of its line, so 150 on two pizzas gives 300. Its price
        // appears both as unit price and as price delta.
        OrderLineEntry l = base(id, "modifier", name, price, 2 * price);
        l.parentOrderLineId = QStringLiteral("ord-1-r0");
        l.productId = std::move(productId);
        l.quantity = 2;
        l.priceDeltaCents = price;
        l.taxRateId = QStringLiteral("btw-laag");
        l.revenueGroupId = QStringLiteral("rg-eten");
        return l;
    };
    // The deposit option (position 0) is left out; the others keep their own positions.
    OrderLineEntry colaLine = base("ord-1-r1", "product", "Regel cola", 300, 300);
    // Product, tax rate and revenue group stay unset, since the line has no id to look them up
    // with.
    colaLine.quantity = 1;
    const std::vector<OrderLineEntry> expectedLines{
        product,
        optionLine("ord-1-r0-o1", "Extra kaas", QStringLiteral("kaas"), 150),
        optionLine("ord-1-r0-o2", "Zonder ui", std::nullopt, 0),
        colaLine,
    };
    // Options come directly after the line they belong to, before the next product, so the order
    // of the list is part of what is checked.
    EXPECT_EQ(lines, expectedLines);
}

TEST(OnlineBookingRulesTest, CounterBookingTakesBackEveryArticleWithItsMoneyLines) {
    const auto saleLine = [](const char* id, const char* type, double quantity, qint64 unit, qint64 total,
                             std::optional<QString> parent = std::nullopt) {
        SaleLineEntry l;
        l.id = QString::fromLatin1(id);
        l.saleId = QStringLiteral("sale-1");
        l.productId = QStringLiteral("p-") + l.id;
        l.lineType = QString::fromLatin1(type);
        l.quantity = quantity;
        l.unitPriceCents = unit;
        l.totalCents = total;
        l.parentSaleLineId = std::move(parent);
        return l;
    };
    const QString pizza = QStringLiteral("pizza");
    // Three lines must drop out: "ui" because its total is 0, "kado" because of its gift card type
    // although it is worth 2500, and "nul" because it has neither quantity nor money. The discount
    // stays in, as its -100 is money too.
    const std::vector<SaleLineEntry> sale{
        saleLine("pizza", "product", 2, 750, 1500),
        saleLine("kaas", "modifier", 2, 150, 300, pizza),
        saleLine("ui", "modifier", 2, 0, 0, pizza), // carries no money
        saleLine("korting", "discount", 1, -100, -100, pizza),
        saleLine("statiegeld", "deposit", 2, 15, 30, pizza),
        saleLine("kado", "gift_card", 1, 2500, 2500),
        saleLine("bezorg", "product", 1, 250, 250),
        saleLine("nul", "product", 0, 250, 0),
    };
    // Each result is flattened to its origin id plus its flags. That way one comparison covers the
    // selection, the order and the marking of discount and deposit lines, and a failure prints
    // readable names.
    std::vector<std::string> taken;
    for (const LinkedRetourLineInput& input : onlineTegenboekingRegels(sale))
        taken.push_back(input.originSaleLineId.toStdString() + (input.korting ? "[korting]" : "") +
                        (input.statiegeld ? "[statiegeld]" : ""));
    EXPECT_EQ(taken, (std::vector<std::string>{"pizza", "kaas", "korting[korting]", "statiegeld[statiegeld]",
                                               "bezorg"}));
    EXPECT_TRUE(onlineTegenboekingRegels({}).empty());
}

TEST(OnlineBookingRulesTest, CancellationMessages) {
    // Starts with a space because it is appended to a finished sentence. It comes last in each
    // message that has it.
    const QString keuken = QStringLiteral(" De keuken heeft een annuleringsbon gekregen.");
    // Builds the outcome in which the return was booked. It fills the number of the return
    // receipt, whereas the helper below fills the number of the original sale's receipt; the
    // messages use them in different places.
    const auto geboekt = [](std::optional<QString> retourBon, qint64 cents) {
        OnlineTerugboeking t;
        t.soort = OnlineTerugboekingSoort::geboekt;
        t.retourBonnummer = std::move(retourBon);
        t.bedragCents = cents;
        return t;
    };
    const auto other = [](OnlineTerugboekingSoort soort, std::optional<QString> bon,
                          std::optional<QString> reden = std::nullopt) {
        OnlineTerugboeking t;
        t.soort = soort;
        t.bonnummer = std::move(bon);
        t.reden = std::move(reden);
        return t;
    };
    // An absent "expected" means that there is no message at all, as in the first case: no kitchen
    // slip and nothing to book back.
    struct Case {
        bool keuken;
        std::optional<QString> refund;
        std::optional<OnlineTerugboeking> terugboeking;
        std::optional<QString> expected;
    };
    const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
    // With a booked return, the refund state picks the last sentence: refunded, manual, failed, or
    // unknown when absent. Amounts are shown without a sign and without a thousands separator, so
    // -5 becomes € 0,05 and 100000 becomes € 1000,00. Receipt numbers are optional in each outcome
    // and the sentence closes up around a missing one.
    const std::vector<Case> cases{
        {false, std::nullopt, std::nullopt, std::nullopt},
        {true, std::nullopt, std::nullopt, *text("Bestelling B7 is geannuleerd.") + keuken},
        {true, text("refunded"), geboekt(QStringLiteral("12"), 1250),
         *text("Bestelling B7 is geannuleerd en de verkoop is teruggeboekt (retourbon 12, € 12,50). Het geld "
               "is "
               "via MultiSafepay teruggestort.") +
             keuken},
        {false, text("manual"), geboekt(std::nullopt, -5),
         text(
             "Bestelling B7 is geannuleerd en de verkoop is teruggeboekt (€ 0,05). Stort het geld zelf terug "
             "aan de klant.")},
        {false, text("failed"), geboekt(std::nullopt, 100000),
         text("Bestelling B7 is geannuleerd en de verkoop is teruggeboekt (€ 1000,00). Terugstorten via "
              "MultiSafepay is mislukt: stort het geld zelf terug.")},
        {false, std::nullopt, geboekt(std::nullopt, 1250),
         text("Bestelling B7 is geannuleerd en de verkoop is teruggeboekt (€ 12,50). Controleer of het geld "
              "is "
              "teruggestort.")},
        {true, std::nullopt, other(OnlineTerugboekingSoort::alGedaan, QStringLiteral("41")),
         *text("Bestelling B7 is geannuleerd; de verkoop (bon 41) was al teruggeboekt.") + keuken},
        {false, std::nullopt, other(OnlineTerugboekingSoort::alGedaan, std::nullopt),
         text("Bestelling B7 is geannuleerd; de verkoop was al teruggeboekt.")},
        {true, std::nullopt,
         other(OnlineTerugboekingSoort::mislukt, QStringLiteral("41"), QStringLiteral("de la is dicht")),
         *text("Bestelling B7 is geannuleerd, maar de verkoop kon niet worden teruggeboekt: de la is dicht. "
               "Maak "
               "een retour op bon 41.") +
             keuken},
        {false, std::nullopt,
         other(OnlineTerugboekingSoort::mislukt, std::nullopt, QStringLiteral("de verkoop is niet gevonden")),
         text(
             "Bestelling B7 is geannuleerd, maar de verkoop kon niet worden teruggeboekt: de verkoop is niet "
             "gevonden. Maak een retour op de bon.")},
    };
    // Looped by index because the cases have no name; the number identifies the failing one.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(onlineAnnuleringMelding(c.keuken, QStringLiteral("B7"), c.refund, c.terugboeking),
                  c.expected)
            << "case " << i;
    }
}

} // namespace online_booking_rules_test
