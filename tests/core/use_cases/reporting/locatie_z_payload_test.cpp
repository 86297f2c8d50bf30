// The location payload from the hub's open sale receipts: revenue with deposits and gift cards kept out,
// the VAT of a line, the VAT rows without out-of-scope bases, articles, payments, and one row per register.

#include "core/use_cases/reports/locatie_z_payload.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace locatie_z_payload_test {

using namespace venquil;

// The first test passes no receipts, so this moment becomes both ends of the period there: 22:00
// UTC comes out as 2026-03-05T22:00:00.000Z.
const QDateTime kReportTime(QDate(2026, 3, 5), QTime(22, 0), Qt::UTC);

Json base() {
    return Json{{"locationName", "Zaak"}, {"dagStartUur", 0}};
}

// A null payload leaves the receiptPayload key out altogether, so the builder then has just the
// receipt's own totalCents to go by. The sale id is made from createdAt, so two receipts with the
// same time would share one sale id.
Json receipt(const QString& device, const QString& label, const Json& payload,
             const QString& createdAt = QStringLiteral("2026-03-05T10:00:00.000Z"), qint64 totalCents = 0) {
    Json r = Json{{"sourceDeviceId", device},
                  {"deviceLabel", label},
                  {"createdAt", createdAt},
                  {"totalCents", totalCents},
                  {"saleId", "s-" + createdAt}};
    if (!payload.is_null())
        r["receiptPayload"] = payload;
    return r;
}

// The net amount, without VAT, goes in as totalCents, and bp is the rate in hundredths of a
// percent: 2100 is 21%. The extra keys are written last, so one that has the name of a fixed key
// replaces it.
Json line(const char* type, qint64 net, double qty, qint64 unit, qint64 bp,
          const Json& extra = Json::object()) {
    Json l = Json{{"lineType", type},
                  {"totalCents", net},
                  {"quantity", qty},
                  {"unitPriceCents", unit},
                  {"taxRatePercentBasisPoints", bp}};
    for (const auto& [key, value] : extra.items())
        l[key] = value;
    return l;
}

TEST(LocatieZPayloadTest, NoReceiptsGiveZerosAndTheReportTimeAsPeriod) {
    const Json out = buildLocatieZPayloadUitBonnen(base(), kReportTime, {}, {});
    EXPECT_EQ(out["aantalVerkopen"], 0);
    EXPECT_EQ(out["omzetInclCents"], 0);
    EXPECT_TRUE(out["perKassa"].empty());
    EXPECT_EQ(out["periodStart"], out["periodEndExclusive"]);
    EXPECT_EQ(out["periodEndExclusive"], "2026-03-05T22:00:00.000Z");
    EXPECT_EQ(out["deviceName"], "Alle kassa's");
    EXPECT_EQ(out["reportScope"], "locatie");
    EXPECT_TRUE(out["tenantId"].is_null());
    EXPECT_FALSE(out.contains("header"));
}

TEST(LocatieZPayloadTest, ADepositStaysOutOfTheRevenue) {
    const Json payload = {
        {"totals", {{"totalCents", 515}, {"taxCents", 0}}},
        {"lines", Json::array({line("product", 500, 1, 500, 0, {{"productId", "p1"}, {"name", "Bier"}}),
                               line("deposit", 15, 1, 15, 0)})},
        {"taxes", Json::array({Json{{"taxRatePercentBasisPoints", 0}, {"baseCents", 15}, {"taxCents", 0}}})}};
    // The 515 cents hold a deposit of 15, so the revenue is 515 - 15 = 500, while the register's
    // row keeps the full 515.
    const Json out = buildLocatieZPayloadUitBonnen(base(), kReportTime, {}, {receipt("A", "Bar", payload)});
    EXPECT_EQ(out["omzetInclCents"], 500);
    EXPECT_EQ(out["statiegeldCents"], 15);
    EXPECT_EQ(out["aantalVerkopen"], 1);
    EXPECT_EQ(out["perKassa"][0]["grossCents"], 515);
    // The rate row without id that only held the deposit is skipped.
    EXPECT_TRUE(out["btwPerTarief"].empty());

    // With the same rate id on both, that rate's row stays with its base lowered.
    Json tagged = payload;
    // The shared id ties the deposit line to the rate row: its base of 515 drops by 15 to 500, and
    // since something is left the row is kept.
    tagged["lines"][1]["taxRateId"] = "r0";
    tagged["taxes"][0]["taxRateId"] = "r0";
    tagged["taxes"][0]["baseCents"] = 515;
    const Json again = buildLocatieZPayloadUitBonnen(base(), kReportTime, {}, {receipt("A", "Bar", tagged)});
    EXPECT_EQ(again["btwPerTarief"]["r0"]["grondslagExclCents"], 500);
}

TEST(LocatieZPayloadTest, LineVatArticlesAndGroups) {
    // Lines, totals and payments agree: 100 + 300 net plus 21 + 27 VAT is 448, and 1000 cash less
    // 552 change is 448 as well.
    const Json payload = {{"totals", {{"totalCents", 448}, {"taxCents", 48}}},
                          {"lines", Json::array({line("product", 100, 1, 121, 2100,
                                                      {{"revenueGroupId", "g1"}, {"productId", "p1"}}),
                                                 line("product", 300, 2, 150, 900, {{"name", " Cola "}}),
                                                 line("modifier", 0, 1, 0, 0, {{"revenueGroupId", "g1"}})})},
                          {"payments", Json::array({Json{{"paymentMethodId", "cash"}, {"amountCents", 1000}},
                                                    Json{{"paymentMethodId", "cash"},
                                                         {"amountCents", -552},
                                                         {"paymentMethodDisplayName", "Contant"}}})},
                          {"settlement", {{"changeCents", 552}, {"tipCents", 0}, {"roundingCents", 0}}}};
    const Json out = buildLocatieZPayloadUitBonnen(base(), kReportTime,
                                                   {{QStringLiteral("g1"), QStringLiteral("Dranken")}},
                                                   {receipt("A", "Bar", payload)});
    const Json& articles = out["verkochteArtikelen"];
    ASSERT_EQ(articles.size(), 2u);
    // Without a productId the key is built from the name, trimmed and in lower case, while the
    // name shown keeps its spaces. This line was second on the receipt but comes first here, with
    // 300 net against 100.
    EXPECT_EQ(articles[0]["productKey"], "name:cola");
    // The VAT of a line follows from its net amount and rate: 300 at 9% is 27, and below 100 at
    // 21% is 21.
    EXPECT_EQ(articles[0]["btwCents"], 27);
    EXPECT_EQ(articles[0]["name"], " Cola ");
    EXPECT_EQ(articles[1]["productKey"], "p1");
    EXPECT_EQ(articles[1]["btwCents"], 21);
    EXPECT_EQ(out["omzetgroepTotalen"]["g1"]["name"], "Dranken");
    // The product and the modifier both have quantity 1 in g1, which makes 2. The modifier still
    // counts as no article, as the list above has two entries for three lines.
    EXPECT_EQ(out["omzetgroepTotalen"]["g1"]["aantal"], 2.0);
    EXPECT_EQ(out["omzetgroepTotalen"]["unknown"]["name"], "(onbekend)");
    // Both payments have the id cash and merge into one row. The first has no display name, so the
    // id serves as the name, and the "Contant" of the second does not replace it.
    EXPECT_EQ(out["betaalwijzen"].size(), 1u);
    EXPECT_EQ(out["betaalwijzen"][0]["name"], "cash");
    EXPECT_EQ(out["betaalwijzeTotalenCents"]["cash"], 448);
    EXPECT_EQ(out["changeTotalCents"], 552);
    EXPECT_EQ(_percentLabel(550), QStringLiteral("5.50%"));
    EXPECT_EQ(_percentLabel(2100), QStringLiteral("21.00%"));
}

TEST(LocatieZPayloadTest, OneRowPerRegister) {
    const std::vector<Json> receipts = {
        receipt("A", "Bar", Json(), QStringLiteral("2026-03-05T09:00:00.000Z"), 200),
        receipt("B", "Terras", Json(), QStringLiteral("2026-03-05T08:00:00.000Z"), 300),
        receipt("A", "Bar 2", Json(), QStringLiteral("2026-03-05T11:00:00.000Z"), 400),
        receipt("", "", Json(), QStringLiteral("bad"), 50)};
    const Json all = buildLocatieZPayloadUitBonnen(base(), kReportTime, {}, receipts);
    ASSERT_EQ(all["perKassa"].size(), 3u);
    // Register A has 200 + 400 = 600 over two receipts, and its label comes from the later one.
    // The receipt without a device id gets a row of its own, with "Kassa" in place of the empty
    // label.
    EXPECT_EQ(all["perKassa"][0]["label"], "Bar 2");
    EXPECT_EQ(all["perKassa"][0]["grossCents"], 600);
    EXPECT_EQ(all["perKassa"][0]["transactionCount"], 2);
    EXPECT_EQ(all["perKassa"][2]["label"], "Kassa");
    // 200 + 300 + 400 + 50 is 950, so the receipt with the unreadable time counts as revenue. It
    // has no say in the period, which starts at the earliest readable time, 08:00.
    EXPECT_EQ(all["omzetInclCents"], 950);
    EXPECT_EQ(all["omzetBtwCents"], 0);
    EXPECT_EQ(all["periodStart"], "2026-03-05T08:00:00.000Z");
    for (const Json& row : all["perKassa"])
        EXPECT_TRUE(row["afgesloten"].get<bool>());
    // The last argument lists the devices that are closed. Left out, as above, the rows all read
    // as closed; with A in it, the rows of B and of the empty device id turn false.
    const Json onlyA =
        buildLocatieZPayloadUitBonnen(base(), kReportTime, {}, receipts, {QStringLiteral("A")});
    EXPECT_TRUE(onlyA["perKassa"][0]["afgesloten"].get<bool>());
    EXPECT_FALSE(onlyA["perKassa"][1]["afgesloten"].get<bool>());
    EXPECT_FALSE(onlyA["perKassa"][2]["afgesloten"].get<bool>());
}

} // namespace locatie_z_payload_test
