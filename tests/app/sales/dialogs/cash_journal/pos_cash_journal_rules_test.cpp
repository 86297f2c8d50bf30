// The cash journal's rules: the window-size rule of the journal and its details, the texts of the rows,
// the reading of a card terminal's receipt and the detail's figures.

#include "app/sales/dialogs/cash_journal/pos_cash_journal_rules.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace pos_cash_journal_rules_test {

using namespace venquil;

// Builds journal views by hand and compares the exact Dutch texts, row maps and sizes that the
// rule functions return for them. The rules take plain values, so no window, database or terminal
// is involved. Several tests keep one view and take its fields away step by step, so each
// expectation depends on the assignments above it. Rows and detail content come back as QVariant
// maps that are read by key, which makes the key names part of what is checked. Amounts are whole
// cents throughout, and this helper supplies the payments that the row and detail tests share.
PosCashJournalPaymentView payment(const char* method, const char* name, qint64 cents,
                                  std::optional<QString> reference = std::nullopt) {
    return PosCashJournalPaymentView{QString::fromUtf8(method), QString::fromUtf8(name), cents,
                                     std::move(reference)};
}

// One window with the preferred size asked for it. The expected value holds the resulting width
// and height, then two spacing values and the compact flag.
struct SizeCase {
    double windowWidth, windowHeight, preferredWidth, preferredHeight;
    CashJournalWindowSize expected;
};

// Each side is the smaller of the preferred size and what the window leaves, with 0 as the floor.
// At 600 x 500 the width left is 600 - 64 = 536, below the preferred 560 but above 520, so the
// second case keeps its 520. The height left there is 500 - 212 = 288. The last three expected
// values change together, at a width of 700.
TEST(CashJournalWindowSize, LimitsThePreferredSizeToTheWindow) {
    const SizeCase cases[] = {
        {1024, 768, 560, 460, {560, 460, 40, 24, false}},
        {1024, 768, 520, 430, {520, 430, 40, 24, false}},
        {600, 500, 560, 460, {536, 288, 8, 16, true}},
        {600, 500, 520, 430, {520, 288, 8, 16, true}},
        // 699 is compact (W − 64), 700 is not (W − 128).
        {699, 720, 800, 460, {635, 460, 8, 16, true}},
        {700, 720, 800, 460, {572, 460, 40, 24, false}},
        // A window too small for the margins gives 0, never a negative size.
        {50, 100, 560, 460, {0, 0, 8, 16, true}},
        {120, 220, 560, 460, {56, 8, 8, 16, true}},
    };
    // The window size is added to the message because all cases share one expectation and a
    // failure would not tell which of them broke.
    for (const SizeCase& c : cases)
        EXPECT_EQ(cashJournalWindowSize({c.windowWidth, c.windowHeight}, c.preferredWidth, c.preferredHeight),
                  c.expected)
            << c.windowWidth << "x" << c.windowHeight;
}

TEST(CashJournalTexts, DateAmountOrderTypeIconsAndTabs) {
    // A QDateTime made without a time spec is already local time, so this one is formatted without
    // any shift.
    const QDateTime local(QDate(2026, 3, 7), QTime(9, 5));
    EXPECT_EQ(formatPosCashJournalDateTime(local), "07-03-2026 09:05");
    // A UTC time is shown in local time (Amsterdam in the tests).
    EXPECT_EQ(formatPosCashJournalDateTime(QDateTime(QDate(2026, 7, 1), QTime(22, 30), Qt::UTC)),
              "02-07-2026 00:30");

    EXPECT_EQ(cashJournalAmountText(1250), "€ 12,50");
    // The minus sign stands between the euro sign and the digits, and amounts below one euro keep
    // a leading zero and two decimals.
    EXPECT_EQ(cashJournalAmountText(-350), "€ -3,50");
    EXPECT_EQ(cashJournalAmountText(5), "€ 0,05");

    // The code is trimmed before it is looked up, and an unknown code comes back as its own
    // trimmed text instead of an empty label.
    const std::pair<const char*, const char*> types[] = {
        {"direct_sale", "Losse verkoop"}, {"takeaway", "Afhalen"},
        {"delivery", "Bezorgen"},         {" table ", "Tafel"},
        {"invoice", "Factuur"},           {"  kiosk_order ", "kiosk_order"}};
    for (const auto& [type, name] : types)
        EXPECT_EQ(cashJournalOrderTypeName(QString::fromUtf8(type)), QString::fromUtf8(name)) << type;

    // Putting the four icons in a set proves that they all differ, since equal ones would collapse
    // and give a size below 4. "ideal" and "pin" share a fifth icon, so "pin" does not count as
    // another spelling of "card" here.
    const QStringList known{cashJournalPaymentIcon("cash"), cashJournalPaymentIcon("card"),
                            cashJournalPaymentIcon("voucher"), cashJournalPaymentIcon("account")};
    EXPECT_EQ(QSet<QString>(known.begin(), known.end()).size(), 4);
    EXPECT_FALSE(known.contains(cashJournalPaymentIcon("ideal")));
    EXPECT_EQ(cashJournalPaymentIcon("ideal"), cashJournalPaymentIcon("pin"));

    EXPECT_EQ(cashJournalTabLabels(false), (QStringList{"Omzet", "Geparkeerd", "Geannuleerd"}));
    // One name for the list of every register, whatever the width.
    EXPECT_EQ(cashJournalTabLabels(true).value(3), "Alle kassa's");
    EXPECT_EQ(cashJournalTabLabelSize(true), 12.5);
    EXPECT_EQ(cashJournalEmptyText(3), "Nog geen bonnen van het netwerk bij de hoofdkassa.");
}

// The receipt label falls back in a fixed order: the receipt number text, then the numeric receipt
// number with the same "Bonnr." prefix, then the sale number with "Nr.". The sale loses one of
// these fields at a time, so the steps cannot be reordered without changing the expectations.
TEST(CashJournalRows, SalesMetaAndReceiptLabel) {
    PosCashJournalSaleView sale;
    sale.saleId = "sale-1";
    sale.receiptNumberText = QStringLiteral("2-17");
    sale.saleNumber = QStringLiteral("S-17");
    sale.orderTypeSnapshot = QStringLiteral("direct_sale");
    EXPECT_EQ(cashJournalSaleMeta(sale), "Bonnr. 2-17 · Losse verkoop");
    EXPECT_EQ(cashJournalSaleReceiptLabel(sale), "Bonnr. 2-17");

    sale.receiptNumberText.reset();
    sale.receiptNumber = 17;
    EXPECT_EQ(cashJournalSaleReceiptLabel(sale), "Bonnr. 17");

    sale.receiptNumber.reset();
    EXPECT_EQ(cashJournalSaleMeta(sale), "Nr. S-17 · Losse verkoop");
    EXPECT_EQ(cashJournalSaleReceiptLabel(sale), "Nr. S-17");

    // A sale number of spaces counts as absent. The label becomes empty and the meta text starts
    // at the order type, without a loose separator in front.
    sale.saleNumber = QStringLiteral("  ");
    EXPECT_EQ(cashJournalSaleMeta(sale), "Losse verkoop");
    EXPECT_EQ(cashJournalSaleReceiptLabel(sale), "");
    sale.orderTypeSnapshot.reset();
    EXPECT_EQ(cashJournalSaleMeta(sale), "");

    sale.payments = {payment("cash", "Contant", 1000), payment("ideal", "iDEAL", 250)};
    sale.totalCents = 1250;
    // value(0) gives an invalid QVariant when the list is empty, so a missing row fails the
    // comparisons below instead of reading out of range.
    const QVariantMap row = cashJournalSalesRows({sale}).value(0).toMap();
    // The three keys are built from the sale id alone. The sale has no receipt number, sale number
    // or type left at this point, and its row can still be addressed.
    EXPECT_EQ(row.value("key").toString(), "cash-journal-row-sale-1");
    EXPECT_EQ(row.value("printKey").toString(), "cash-journal-print-sale-1");
    EXPECT_EQ(row.value("emailKey").toString(), "cash-journal-email-sale-1");
    EXPECT_EQ(row.value("total").toString(), "€ 12,50");
    EXPECT_EQ(row.value("payments").toList().value(1).toMap().value("tooltip").toString(), "iDEAL € 2,50");
}

// A table sale names its table as the receipt does, in the sales rows and the network rows of both layouts;
// the compact row names its payments in words, with no glyph beside the text.
TEST(CashJournalRows, ATableSaleNamesItsTable) {
    // Type and table are optional so that an absent value and a blank one can be tested apart;
    // both must give the same label.
    struct Case {
        std::optional<QString> type, table;
        const char* label;
    };
    // The table name is trimmed and gets "Tafel" in front unless it already starts with that word,
    // so "Tafel 12" is not doubled while "Terras 3" becomes "Tafel Terras 3". The name counts only
    // for the type "table": a takeaway sale with table 5 stays "Afhalen", and without a type there
    // is no label at all.
    const Case cases[] = {
        {QStringLiteral("table"), QStringLiteral("5"), "Tafel 5"},
        {QStringLiteral(" table "), QStringLiteral(" 5-2 "), "Tafel 5-2"},
        {QStringLiteral("table"), QStringLiteral("Tafel 12"), "Tafel 12"},
        {QStringLiteral("table"), QStringLiteral("Terras 3"), "Tafel Terras 3"},
        {QStringLiteral("table"), QStringLiteral("  "), "Tafel"},
        {QStringLiteral("table"), std::nullopt, "Tafel"},
        {QStringLiteral("takeaway"), QStringLiteral("5"), "Afhalen"},
        {std::nullopt, QStringLiteral("5"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cashJournalOrderTypeLabel(c.type, c.table), QString::fromUtf8(c.label)) << c.label;

    PosCashJournalSaleView sale;
    sale.saleId = "sale-14";
    sale.receiptNumber = 14;
    sale.orderTypeSnapshot = QStringLiteral("table");
    sale.tableName = QStringLiteral("5");
    sale.payments = {payment("cash", "Contant", 1000), payment("card", "Pin", 250)};
    EXPECT_EQ(cashJournalSaleMeta(sale), "Bonnr. 14 · Tafel 5");
    const QVariantMap row = cashJournalSalesRows({sale}).value(0).toMap();
    EXPECT_EQ(row.value("meta").toString(), "Bonnr. 14 · Tafel 5");
    EXPECT_EQ(row.value("compactMeta").toString(), "Bonnr. 14 · Tafel 5 · Contant + Pin");
    // The payments of 1000 and 250 cents must not leak into either text as amounts; the compact
    // one carries their names alone.
    for (const QString& text : {row.value("meta").toString(), row.value("compactMeta").toString()})
        EXPECT_FALSE(text.contains(QStringLiteral("€"))) << text.toStdString();
    // The table name is still "5" here, yet without an order type it adds nothing, so the compact
    // text is empty.
    sale.payments.clear();
    sale.receiptNumber.reset();
    sale.orderTypeSnapshot.reset();
    EXPECT_EQ(cashJournalSaleCompactMeta(sale), "");

    PosNetworkSaleView network;
    network.deviceLabel = "Kassa 2";
    network.receiptNumber = 3;
    network.orderTypeSnapshot = QStringLiteral("table");
    network.tableName = QStringLiteral("5");
    EXPECT_EQ(cashJournalNetworkSubtitle(network, false), "Kassa 2 · Bonnr. 3 · Tafel 5");
    EXPECT_EQ(cashJournalNetworkSubtitle(network, true), "Kassa 2 · Bonnr. 3 · Tafel 5");
    // The compact layout shows the type for a table sale only while the table has a name. Once the
    // name is gone the bare "Tafel" is left out, just as "Afhalen" is for a takeaway sale.
    network.tableName.reset();
    EXPECT_EQ(cashJournalNetworkSubtitle(network, true), "Kassa 2 · Bonnr. 3");
}

// The parts come in the order type, table, customer, line count and reason, and absent or blank
// ones are skipped. Unlike in the sales rows, type and table stay separate parts, hence "Tafel ·
// Tafel 4".
TEST(CashJournalRows, OrderSubtitleBadgeAndStrikeThrough) {
    struct Case {
        const char* status;
        qint64 lines;
        std::optional<QString> table, customer, type, reason;
        const char* subtitle;
    };
    // The count is always shown, with the singular for 1 and the plural for 0. A reason appears on
    // a cancelled order but not on a parked one, as "vergeten" shows, and a blank reason drops its
    // "reden:" prefix too.
    const Case cases[] = {
        {"parked", 1, QStringLiteral("Tafel 4"), QStringLiteral("Jansen"), QStringLiteral("table"),
         std::nullopt, "Tafel · Tafel 4 · Jansen · 1 regel"},
        {"parked", 0, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("vergeten"), "0 regels"},
        {"cancelled", 2, std::nullopt, QStringLiteral(" "), QStringLiteral("direct_sale"),
         QStringLiteral("klant weg"), "Losse verkoop · 2 regels · reden: klant weg"},
        {"cancelled", 3, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("  "), "3 regels"},
    };
    for (const Case& c : cases) {
        PosCashJournalOrderView order;
        order.orderId = "o-1";
        order.status = QString::fromLatin1(c.status);
        order.lineCount = c.lines;
        order.tableName = c.table;
        order.customerName = c.customer;
        order.orderType = c.type;
        order.reason = c.reason;
        order.totalCents = 450;
        EXPECT_EQ(cashJournalOrderSubtitle(order), QString::fromUtf8(c.subtitle));
        const QVariantMap row = cashJournalOrderRows({order}).value(0).toMap();
        // The status decides the strike-through, the badge text and the badge colour together, so
        // a new status needs all three.
        const bool cancelled = order.status == "cancelled";
        EXPECT_EQ(row.value("key").toString(), "cash-journal-order-row-o-1");
        EXPECT_EQ(row.value("struck").toBool(), cancelled);
        EXPECT_EQ(row.value("badgeText").toString(), cancelled ? "Geannuleerd" : "Geparkeerd");
        EXPECT_EQ(row.value("badgeColor").value<QColor>(),
                  QColor::fromRgba(cancelled ? 0xFFD32F2F : 0xFFEF6C00));
        // QColor keeps its channels as integers, so 0.12 cannot be expected back exactly and the
        // check allows a margin.
        EXPECT_NEAR(row.value("badgeBackground").value<QColor>().alphaF(), 0.12, 0.01);
    }
}

TEST(CashJournalRows, NetworkSubtitleDependsOnTheLayout) {
    PosNetworkSaleView sale;
    sale.saleId = "n-1";
    sale.deviceLabel = "Kassa 2";
    sale.isOwnRegister = true;
    sale.receiptNumberText = QStringLiteral("2-5");
    sale.sellerName = QStringLiteral("Anna");
    sale.orderTypeSnapshot = QStringLiteral("takeaway");
    sale.payments = {payment("card", "Pin", 900)};
    // The register's own sales get "(deze)" after the device label. The compact layout gives up
    // the order type and, further down, the payment icons, but keeps the seller.
    EXPECT_EQ(cashJournalNetworkSubtitle(sale, false), "Kassa 2 (deze) · Bonnr. 2-5 · Anna · Afhalen");
    EXPECT_EQ(cashJournalNetworkSubtitle(sale, true), "Kassa 2 (deze) · Bonnr. 2-5 · Anna");
    sale.isOwnRegister = false;
    sale.receiptNumberText.reset();
    sale.sellerName.reset();
    EXPECT_EQ(cashJournalNetworkSubtitle(sale, false), "Kassa 2 · Afhalen");

    EXPECT_EQ(cashJournalNetworkRows({sale}, false).value(0).toMap().value("payments").toList().size(), 1);
    const QVariantMap compactRow = cashJournalNetworkRows({sale}, true).value(0).toMap();
    EXPECT_TRUE(compactRow.value("payments").toList().isEmpty());
    EXPECT_EQ(compactRow.value("printKey").toString(), "cash-journal-network-print-n-1");
}

// The reference is free text on the payment, so anything that is not a JSON object naming the
// provider "ccv_its" must give nullopt and not an empty receipt.
TEST(CashJournalCcvReceipt, ReadsOnlyATerminalReferenceOfTheCardTerminal) {
    EXPECT_EQ(parseCcvItsReceipt(std::nullopt), std::nullopt);
    // The fifth text has the right provider but a string where the receipt lines should be a list,
    // and that refuses the whole reference. Leaving the lines out altogether is accepted, as the
    // cases below show.
    const char* refused[] = {"  ",
                             "not json",
                             "[1,2]",
                             R"({"provider":"multisafepay","authCode":"1"})",
                             R"({"provider":"ccv_its","merchantReceiptLines":"KAART"})",
                             R"({"authCode":"1"})"};
    for (const char* text : refused)
        EXPECT_EQ(parseCcvItsReceipt(QString::fromUtf8(text)), std::nullopt) << text;

    const std::optional<CashJournalCcvReceipt> lines = parseCcvItsReceipt(QStringLiteral(
        R"({"provider":"ccv_its","authCode":"A1","merchantReceiptLines":["  TERMINAL 7  ",""," ","BETAALD",null]})"));
    // ASSERT ends the test here when nothing was read; the lines below dereference the optional.
    ASSERT_TRUE(lines);
    // Empty, blank and null entries are dropped, but a kept line retains its outer spaces, which
    // carry the layout of the printed receipt.
    EXPECT_EQ(lines->merchantReceiptLines, (QStringList{"  TERMINAL 7  ", "BETAALD"}));
    EXPECT_EQ(lines->authCode, "A1");

    const std::optional<CashJournalCcvReceipt> fields = parseCcvItsReceipt(QStringLiteral(
        R"({"provider":"ccv_its","maskedPan":"****1234","cardType":"Maestro","terminalId":40012,"authCode":null})"));
    ASSERT_TRUE(fields);
    EXPECT_TRUE(fields->merchantReceiptLines.isEmpty());
    // A terminal id given as a JSON number is turned into text, and a null field reads as an empty
    // string.
    EXPECT_EQ(fields->terminalId, "40012");
    EXPECT_EQ(fields->authCode, "");
    // The info lines have their own fixed order, card type before card number, although the JSON
    // names the number first. The empty authorisation code gives no line, which leaves three.
    const QList<QPair<QString, QString>> info = ccvReceiptInfoLines(*fields);
    ASSERT_EQ(info.size(), 3);
    EXPECT_EQ(info[0], qMakePair(QStringLiteral("Kaarttype"), QStringLiteral("Maestro")));
    EXPECT_EQ(info[1], qMakePair(QStringLiteral("Kaartnr."), QStringLiteral("****1234")));
    EXPECT_EQ(info[2], qMakePair(QStringLiteral("Terminal"), QStringLiteral("40012")));

    // A reference with nothing to show still gives the (empty) box.
    const std::optional<CashJournalCcvReceipt> bare =
        parseCcvItsReceipt(QStringLiteral(R"({"provider":"ccv_its"})"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(ccvReceiptInfoLines(*bare).isEmpty());
}

TEST(CashJournalDetail, FiguresOfTheDetail) {
    // A whole quantity is shown without decimals and any other with two, using a point where the
    // amounts use a comma.
    EXPECT_EQ(formatCashJournalQuantity(3), "3");
    EXPECT_EQ(formatCashJournalQuantity(0.5), "0.50");
    EXPECT_EQ(formatCashJournalQuantity(-2), "-2");
    // The rate is in hundredths of a percent, so 900 reads as 9.00%. The label names the rate and
    // the base of 1250 cents; the tax of 103 cents itself is not part of it.
    EXPECT_EQ(cashJournalTaxRowLabel({900, 1250, 103}), "BTW 9.00% over € 12,50");
    EXPECT_EQ(cashJournalTaxRowLabel({2100, 100, 17}), "BTW 21.00% over € 1,00");
    // The short id is the first eight characters, and an id of exactly eight is returned whole.
    EXPECT_EQ(cashJournalShortId("0f8fad5b-d9cb-469f-a165-70867728950e"), "0f8fad5b");
    EXPECT_EQ(cashJournalShortId("12345678"), "12345678");
    EXPECT_EQ(cashJournalPaymentSummary({}), "Geen betaalwijze");
    EXPECT_EQ(cashJournalPaymentSummary({payment("cash", "Contant", 500), payment("card", "Pin", 700)}),
              "Contant + Pin");
    EXPECT_EQ(cashJournalDetailTitle("07-03-2026 09:05", "Bonnr. 1-4"), "Bon 07-03-2026 09:05 · Bonnr. 1-4");
    EXPECT_EQ(cashJournalDetailTitle("07-03-2026 09:05", ""), "Bon 07-03-2026 09:05");

    // Without a name the user id is shown, and an id of only spaces counts as absent and gives
    // "Onbekend".
    PosCashJournalSaleDetailView detail;
    detail.sellerUserId = QStringLiteral("user-7");
    EXPECT_EQ(cashJournalSellerText(detail), "user-7");
    detail.sellerUserId = QStringLiteral(" ");
    EXPECT_EQ(cashJournalSellerText(detail), "Onbekend");
    detail.sellerName = QStringLiteral("Piet");
    EXPECT_EQ(cashJournalSellerText(detail), "Piet");
}

// Collects the labels in row order. A row without a label adds an empty string, so it shows up as
// a difference instead of being passed over.
QStringList labels(const QVariantList& rows) {
    QStringList out;
    for (const QVariant& row : rows)
        out.append(row.toMap().value("label").toString());
    return out;
}

TEST(CashJournalDetail, ContentOfASaleAndOfAnOrder) {
    EXPECT_FALSE(cashJournalDetailContent(std::nullopt).value("found").toBool());

    PosCashJournalSaleDetailView sale;
    sale.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    sale.receiptNumberText = QStringLiteral("1-4");
    sale.orderType = QStringLiteral("direct_sale");
    // The figures agree with each other: 1147 + 103 = 1250, the lines add up to 1000 + 0 + 50 +
    // 200 = 1250 and the payments to 500 + 750 = 1250. Keep that when changing one of them.
    sale.subtotalCents = 1147;
    sale.taxCents = 103;
    sale.totalCents = 1250;
    sale.lines = {{"Burger", 2, 500, 1000, "product", false},
                  {"Extra kaas", 1, 0, 0, "modifier", true},
                  {"Saus", 0.5, 100, 50, "modifier", true},
                  {"Friet", 0.5, 400, 200, "product", false}};
    sale.taxLines = {{900, 1250, 103}};
    sale.payments = {payment("cash", "Contant", 500),
                     payment("card", "Pin", 750,
                             QStringLiteral(R"({"provider":"ccv_its","merchantReceiptLines":["PIN 750"]})"))};
    const QVariantMap content = cashJournalDetailContent(sale);
    ASSERT_TRUE(content.value("found").toBool());
    // The order of these rows matters, because the values below are read by index.
    EXPECT_EQ(labels(content.value("meta").toList()),
              (QStringList{"Bonnummer", "Interne ID", "Verkoper", "Type", "Betaald met"}));
    const QVariantList meta = content.value("meta").toList();
    EXPECT_EQ(meta[1].toMap().value("value").toString(), "0f8fad5b");
    EXPECT_EQ(meta[2].toMap().value("value").toString(), "Onbekend");
    EXPECT_EQ(meta[4].toMap().value("value").toString(), "Contant + Pin");

    const QVariantList lines = content.value("lines").toList();
    EXPECT_EQ(lines[0].toMap().value("subtitle").toString(), "× 2 · € 5,00 p/st · product");
    EXPECT_EQ(lines[0].toMap().value("amount").toString(), "€ 10,00");
    // A modifier has no subtitle check: its quantity goes behind the name, and only when it is not
    // 1. Its zero total gives an empty amount instead of "€ 0,00".
    EXPECT_EQ(lines[1].toMap().value("name").toString(), "Extra kaas");
    EXPECT_EQ(lines[1].toMap().value("amount").toString(), "");
    EXPECT_EQ(lines[2].toMap().value("name").toString(), "Saus × 0.50");
    EXPECT_EQ(lines[2].toMap().value("amount").toString(), "€ 0,50");
    EXPECT_EQ(lines[3].toMap().value("subtitle").toString(), "× 0.50 · € 4,00 p/st · product");

    // The total is left out of these rows and comes under its own key, marked as emphasised.
    EXPECT_EQ(labels(content.value("amounts").toList()), (QStringList{"Subtotaal", "BTW totaal"}));
    EXPECT_EQ(content.value("taxes").toList().value(0).toMap().value("amount").toString(), "€ 1,03");
    EXPECT_TRUE(content.value("total").toMap().value("emphasised").toBool());
    const QVariantList payments = content.value("payments").toList();
    // The cash payment has no reference and so no terminal box; the card payment's reference is
    // parsed and its receipt lines are passed on.
    EXPECT_FALSE(payments[0].toMap().value("hasCcv").toBool());
    EXPECT_TRUE(payments[1].toMap().value("hasCcv").toBool());
    EXPECT_EQ(payments[1].toMap().value("ccvLines").toStringList(), QStringList{"PIN 750"});

    // An order: no receipt number row, no payments.
    PosCashJournalSaleDetailView order;
    // Without a receipt number and an order type those two rows disappear, while "Betaald met"
    // stays and says that there is no payment.
    order.id = "12345678";
    order.sellerName = QStringLiteral("Anna");
    const QVariantMap orderContent = cashJournalDetailContent(order);
    EXPECT_EQ(labels(orderContent.value("meta").toList()),
              (QStringList{"Interne ID", "Verkoper", "Betaald met"}));
    EXPECT_EQ(orderContent.value("meta").toList()[2].toMap().value("value").toString(), "Geen betaalwijze");
    EXPECT_TRUE(orderContent.value("payments").toList().isEmpty());
    EXPECT_TRUE(orderContent.value("lines").toList().isEmpty());
}

} // namespace pos_cash_journal_rules_test
