// The location overview: the pure builder over sale messages (de-duplication, bounds, turnover that is not
// the register's own, names, rows), the main register's reading of its outbox, and the record with the
// registers that may be missing.

#include "core/use_cases/reports/locatie_overzicht.h"
#include "core/use_cases/reports/locatie_overzicht_op_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace locatie_overzicht_test {

using venquil::testing::TempAppDatabase;

const QDateTime kFrom(QDate(2026, 3, 1), QTime(23, 0), Qt::UTC); // 2 March 00:00 in Amsterdam
// Exactly 24 hours after kFrom. This instant itself falls outside the period.
const QDateTime kTo(QDate(2026, 3, 2), QTime(23, 0), Qt::UTC);
const QDateTime kNow(QDate(2026, 3, 2), QTime(15, 0), Qt::UTC);

// Hours are UTC, not Amsterdam time. Hours 0 to 22 fall inside the test period, while at(23)
// equals kTo and would not be counted.
QDateTime at(int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), Qt::UTC);
}

// Tax is fixed at 100 cents whatever the total, so a sale of 10 cents has a net amount of -90.
// Tests that add up net or tax amounts rely on this. One payment covers the whole total, and there
// are no lines, so nothing is taken out of turnover unless a test adds lines.
Json sale(const QString& saleId, qint64 totalCents, const QString& methodId = QStringLiteral("pm-cash"),
          const QString& methodName = QStringLiteral("Contant")) {
    return Json{
        {"saleId", saleId},
        {"totals", {{"totalCents", totalCents}, {"subtotalCents", totalCents - 100}, {"taxCents", 100}}},
        {"settlement", {{"tipCents", 0}, {"roundingCents", 0}, {"changeCents", 0}}},
        {"payments", Json::array({Json{{"paymentMethodId", methodId},
                                       {"paymentMethodDisplayName", methodName},
                                       {"amountCents", totalCents}}})},
        {"taxes", Json::array({Json{{"taxRatePercentBasisPoints", 900},
                                    {"taxRateDisplayName", "Laag"},
                                    {"baseCents", totalCents - 100},
                                    {"taxCents", 100}}})},
        {"lines", Json::array()}};
}

// The payload is taken by value, so a test can pass a sale here and still compare against its own
// copy afterwards.
LokaleVerkoopmelding message(const QString& device, const QString& key, const QDateTime& when, Json payload) {
    return LokaleVerkoopmelding{device, key, when, std::move(payload)};
}

// The order matters, because tests address these registers by index: hub-main is 0 and sat-2 is 1.
// The second has no label, is unreachable and was last seen five minutes before kNow, so both
// states appear in the output.
std::vector<LokaalBekendApparaat> knownRegisters() {
    return {
        LokaalBekendApparaat{QStringLiteral("hub-main"), QStringLiteral("Kassa 1"), std::nullopt, kNow, true},
        LokaalBekendApparaat{QStringLiteral("sat-2"), std::nullopt, std::nullopt, at(14, 55), false}};
}

// Fixes the registers, the period and the clock, leaving the messages and the latest event per
// register to vary. Without the second argument no register has a latest event.
Json build(const std::vector<LokaleVerkoopmelding>& messages,
           const std::map<QString, QDateTime>& lastEvents = {}) {
    return bouwLocatieOverzichtUitMeldingen(knownRegisters(), kFrom, lastEvents, messages, kNow, kTo);
}

TEST(LocatieOverzichtBuilderTest, ARegistersOwnEventWinsOverTheRebuiltCopyOtherwiseTheOldest) {
    Json rebuilt = sale(QStringLiteral("s-1"), 900);
    Json own = sale(QStringLiteral("s-1"), 1000);
    Json older = sale(QStringLiteral("s-2"), 300);
    Json newer = sale(QStringLiteral("s-2"), 700);
    // A message whose key equals its sale id is the rebuilt copy. For s-1 the copy is older, 9:00
    // against 9:30, yet cmd-1 wins because its key differs from the sale id. For s-2 neither key
    // matches, so cmd-a of 10:00 beats cmd-b of 10:05, although cmd-b comes first in the input.
    const auto kept = ontdubbelVerkoopmeldingen({
        message(QStringLiteral("sat-2"), QStringLiteral("cmd-b"), at(10, 5), newer),
        message(QStringLiteral("sat-2"), QStringLiteral("s-1"), at(9), rebuilt),
        message(QStringLiteral("sat-2"), QStringLiteral("no-sale"), at(8), Json{{"totals", Json::object()}}),
        message(QStringLiteral("sat-2"), QStringLiteral("cmd-1"), at(9, 30), own),
        message(QStringLiteral("sat-2"), QStringLiteral("cmd-a"), at(10), older),
    });
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].idempotencyKey, QStringLiteral("cmd-1"));
    EXPECT_EQ(kept[0].payload, own);
    EXPECT_EQ(kept[1].idempotencyKey, QStringLiteral("cmd-a"));
    EXPECT_EQ(kept[2].idempotencyKey, QStringLiteral("no-sale")); // without a sale id: always kept, last

    // The builder removes duplicates itself, so callers can pass raw messages. Counting both would
    // give two transactions and 1900 cents.
    const Json overview = build({message(QStringLiteral("sat-2"), QStringLiteral("s-1"), at(9), rebuilt),
                                 message(QStringLiteral("sat-2"), QStringLiteral("cmd-1"), at(9, 30), own)});
    EXPECT_EQ(overview["totals"]["transactionCount"], 1);
    EXPECT_EQ(overview["totals"]["grossCents"], 1000);
}

TEST(LocatieOverzichtBuilderTest, CountsFromInclusiveAndToExclusive) {
    // The amounts double each time, so every combination of counted sales has its own sum. A total
    // of 500 can only be 100 + 400: the sale at kFrom and the one a millisecond before kTo.
    const Json overview = build({
        message(QStringLiteral("hub-main"), QStringLiteral("a"), kFrom, sale(QStringLiteral("s-a"), 100)),
        message(QStringLiteral("hub-main"), QStringLiteral("b"), kTo, sale(QStringLiteral("s-b"), 200)),
        message(QStringLiteral("hub-main"), QStringLiteral("c"), kTo.addMSecs(-1),
                sale(QStringLiteral("s-c"), 400)),
        message(QStringLiteral("hub-main"), QStringLiteral("d"), kFrom.addMSecs(-1),
                sale(QStringLiteral("s-d"), 800)),
    });
    EXPECT_EQ(overview["totals"]["transactionCount"], 2);
    EXPECT_EQ(overview["totals"]["grossCents"], 500);
    // The latest counted sale sets this time. The sale at kTo is later, but must not leak in
    // through the register row.
    EXPECT_EQ(overview["devices"][0]["lastSaleInPeriodAt"], Json(jsonUtcTime(kTo.addMSecs(-1))));
}

// Deposits and gift cards are subtracted from both gross and net: 3650 - 150 - 2500 = 1000 and
// 3500 - 150 - 2500 = 850. Tax stays at 100.
TEST(LocatieOverzichtBuilderTest, DepositsAndGiftCardsStayOutOfTurnover) {
    Json payload = sale(QStringLiteral("s-1"), 3650);
    payload["totals"]["subtotalCents"] = 3500;
    // Fractional cents are rounded to the nearest whole here, so 350.4 becomes 350 and the gift
    // card of 2499.5 below becomes 2500.
    payload["settlement"] = Json{{"tipCents", 50}, {"roundingCents", -2}, {"changeCents", 350.4}};
    // Line types are matched after trimming and without regard to case, so " Deposit " counts. The
    // gift card has no lineGrossCents, and its amount comes from lineTotalCents. An entry that is
    // not an object is passed over without losing the rest of the sale.
    payload["lines"] = Json::array({
        Json{{"lineType", "product"}, {"quantity", 1}, {"lineGrossCents", 1000}},
        Json{{"lineType", " Deposit "}, {"quantity", 1}, {"lineGrossCents", 150}},
        Json{{"lineType", "deposit"}, {"quantity", 0}, {"lineGrossCents", 999}}, // not counted
        Json{{"lineType", "gift_card"}, {"quantity", 1}, {"lineTotalCents", 2499.5}},
        "not an object",
    });
    const Json totals =
        build({message(QStringLiteral("hub-main"), QStringLiteral("k"), at(10), payload)})["totals"];
    EXPECT_EQ(totals, (Json{{"transactionCount", 1},
                            {"grossCents", 1000},
                            {"netCents", 850},
                            {"taxCents", 100},
                            {"tipCents", 50},
                            {"roundingCents", -2},
                            {"changeCents", 350},
                            {"statiegeldCents", 150},
                            {"giftCardsIssuedCents", 2500}}));
}

TEST(LocatieOverzichtBuilderTest, MethodsAndRatesAreMergedNamedAndSorted) {
    // The two sales share a method id but spell the name differently. They merge on the id, and
    // the name from the later sale is shown.
    Json card1 = sale(QStringLiteral("s-1"), 400, QStringLiteral("pm-pin"), QStringLiteral("PIN"));
    Json card2 = sale(QStringLiteral("s-2"), 600, QStringLiteral("pm-pin"), QStringLiteral("Pin"));
    Json cash = sale(QStringLiteral("s-3"), 700);
    cash["taxes"].push_back(Json{{"taxRatePercentBasisPoints", 2100}, {"baseCents", 100}, {"taxCents", 21}});
    cash["taxes"].push_back(
        Json{{"taxRatePercentBasisPoints", 0}, {"taxRateDisplayName", "Vrij"}, {"baseCents", 5}});
    Json unnamed = sale(QStringLiteral("s-4"), 50);
    // A missing id and a blank id end up in the same row with a null id. Both payments belong to
    // one sale, yet the row counts 2: transactionCount here counts payments, not sales.
    unnamed["payments"] =
        Json::array({Json{{"amountCents", 50}}, Json{{"paymentMethodId", "  "}, {"amountCents", 1}}});

    const Json overview = build({message(QStringLiteral("hub-main"), QStringLiteral("a"), at(9), card1),
                                 message(QStringLiteral("sat-2"), QStringLiteral("b"), at(10), card2),
                                 message(QStringLiteral("hub-main"), QStringLiteral("c"), at(11), cash),
                                 message(QStringLiteral("hub-main"), QStringLiteral("d"), at(12), unnamed)});
    // Rows run from the highest total to the lowest: 1000, 700, 51.
    EXPECT_EQ(overview["paymentMethods"],
              Json::parse(
                  R"([{"paymentMethodId":"pm-pin","displayName":"Pin","totalCents":1000,"transactionCount":2},
                              {"paymentMethodId":"pm-cash","displayName":"Contant","totalCents":700,"transactionCount":1},
                              {"paymentMethodId":null,"displayName":null,"totalCents":51,"transactionCount":2}])"));
    // Rates run from low to high. The 900 row adds the bases of all four sales, 300 + 500 + 600 -
    // 50 = 1350, and four times 100 tax. A missing taxCents reads as 0 and a missing name as null.
    EXPECT_EQ(overview["taxes"],
              Json::parse(R"([{"percentBasisPoints":0,"displayName":"Vrij","baseCents":5,"taxCents":0},
                              {"percentBasisPoints":900,"displayName":"Laag","baseCents":1350,"taxCents":400},
                              {"percentBasisPoints":2100,"displayName":null,"baseCents":100,"taxCents":21}])"));
}

TEST(LocatieOverzichtBuilderTest, KnownRegistersComeFirstThenOnesThatSoldButAreUnknown) {
    // The sale without a device id counts in the totals, 250 + 10 = 260, but gets no register row.
    // hub-main sold nothing in the period and still shows its latest event of 8:00, which comes
    // from the map and not from the messages.
    const Json overview =
        build({message(QStringLiteral("gone-3"), QStringLiteral("a"), at(9), sale("s-1", 250)),
               message(QString(), QStringLiteral("b"), at(9), sale("s-2", 10))},
              {{QStringLiteral("gone-3"), at(9)}, {QStringLiteral("hub-main"), at(8)}});
    // Comparing the written text is stricter than comparing values: the JSON library treats 260
    // and 260.0 as equal, but their text differs.
    EXPECT_EQ(overview.dump(),
              Json::parse(R"({"from":"2026-03-01T23:00:00.000Z","to":"2026-03-02T23:00:00.000Z",
                "totals":{"transactionCount":2,"grossCents":260,"netCents":60,"taxCents":200,"tipCents":0,
                          "roundingCents":0,"changeCents":0,"statiegeldCents":0,"giftCardsIssuedCents":0},
                "devices":[
                  {"deviceId":"hub-main","platform":null,"label":"Kassa 1","transactionCount":0,"grossCents":0,
                   "lastSaleInPeriodAt":null,"lastSaleEverAt":"2026-03-02T08:00:00.000Z",
                   "lastSeenAt":"2026-03-02T15:00:00.000Z","reachable":true},
                  {"deviceId":"sat-2","platform":null,"label":null,"transactionCount":0,"grossCents":0,
                   "lastSaleInPeriodAt":null,"lastSaleEverAt":null,"lastSeenAt":"2026-03-02T14:55:00.000Z",
                   "reachable":false},
                  {"deviceId":"gone-3","platform":null,"label":null,"transactionCount":1,"grossCents":250,
                   "lastSaleInPeriodAt":"2026-03-02T09:00:00.000Z","lastSaleEverAt":"2026-03-02T09:00:00.000Z",
                   "lastSeenAt":null,"reachable":false}],
                "paymentMethods":[{"paymentMethodId":"pm-cash","displayName":"Contant","totalCents":260,
                                   "transactionCount":2}],
                "taxes":[{"percentBasisPoints":900,"displayName":"Laag","baseCents":60,"taxCents":200}],
                "generatedAt":"2026-03-02T15:00:00.000Z","source":"hoofdkassa"})")
                  .dump());
}

TEST(LocatieOverzichtBuilderTest, AnEmptyPeriodListsTheKnownRegistersWithZeros) {
    const Json overview = build({});
    // Stops the test here when rows are missing, since the next lines index into the list.
    ASSERT_EQ(overview["devices"].size(), 2u);
    EXPECT_EQ(overview["devices"][0]["deviceId"], "hub-main");
    EXPECT_EQ(overview["devices"][1]["transactionCount"], 0);
    for (const auto& [key, value] : overview["totals"].items())
        EXPECT_EQ(value, 0) << key;
    EXPECT_TRUE(overview["paymentMethods"].empty());
    EXPECT_TRUE(overview["taxes"].empty());
}

// --- reading the main register's outbox ---

class LocatieOverzichtOpHoofdkassaTest : public ::testing::Test {
protected:
    // The row and event ids are derived from the key, so a distinct key per call keeps the rows
    // apart. The payload is plain text rather than Json, which lets a test store content that
    // cannot be parsed.
    void event(const QString& device, const QString& key, const QString& type, const QDateTime& when,
               const QString& payload, const QString& location = QStringLiteral("loc-1")) {
        temp.run([&](AppDatabase& d) {
            SyncEventOutboxRepository(d).insertPending(
                SyncEventOutboxInsert{key + QStringLiteral("-row"), key + QStringLiteral("-ev"), key,
                                      QStringLiteral("tenant-1"), location, device, type, 2, payload, when});
        });
    }

    // The test framework builds a new fixture for each test, so no outbox rows carry over from one
    // to another.
    TempAppDatabase temp;
    // Holds the time still at kNow, which makes generatedAt predictable.
    FixedClock clock{kNow};
};

TEST_F(LocatieOverzichtOpHoofdkassaTest, ReadsTheLocationsSalesOfThePeriodAndEachRegistersLatestEvent) {
    const QString saleType = QStringLiteral("sale.finalized");
    event("hub-main", "k1", saleType, at(9), jsonText(sale("s-1", 1000)));
    event("sat-2", "k2", saleType, at(10), jsonText(sale("s-2", 500)));
    // Neither this row nor the next may stop the report. This one is not valid JSON; the next one
    // parses, but is an array instead of an object.
    event("sat-2", "k3", saleType, at(11), QStringLiteral("{niet leesbaar"));
    event("sat-2", "k4", saleType, at(11), QStringLiteral("[1,2]"));
    event("sat-2", "k5", saleType, kTo, jsonText(sale("s-5", 7000))); // after the period
    // Wrong type and an hour past the period, so it adds nothing to the totals. It does become the
    // latest event of sat-2.
    event("sat-2", "k6", QStringLiteral("gift_card.redeemed"), kTo.addSecs(3600), QStringLiteral("{}"));
    // Same tenant and register but another location. Its 9000 cents would show at once in the
    // expected 1500.
    event("sat-2", "k7", saleType, at(12), jsonText(sale("s-7", 9000)), QStringLiteral("loc-2"));
    // One synced row counts like a pending one.
    temp.run([](AppDatabase& d) {
        d.connection().execute(
            "update sync_event_outbox set sync_status = 'synced' where idempotency_key = 'k1'");
    });

    const Json overview = temp.run([&](AppDatabase& d) {
        LocatieOverzichtOpHoofdkassa service(
            d, [] { return QStringLiteral("tenant-1"); }, [] { return QStringLiteral("loc-1"); }, clock);
        // The start is passed in local time on purpose. It is the same instant, and the report
        // must still select by it and write it back in UTC.
        return service.bereken(kFrom.toLocalTime(), kTo, knownRegisters());
    });
    EXPECT_EQ(overview["totals"]["transactionCount"], 2);
    EXPECT_EQ(overview["totals"]["grossCents"], 1500);
    ASSERT_EQ(overview["devices"].size(), 2u);
    EXPECT_EQ(overview["devices"][0]["grossCents"], 1000);
    EXPECT_EQ(overview["devices"][1]["grossCents"], 500);
    // The latest event of any type and any period.
    EXPECT_EQ(overview["devices"][1]["lastSaleEverAt"], Json(jsonUtcTime(kTo.addSecs(3600))));
    EXPECT_EQ(overview["from"], Json(jsonUtcTime(kFrom)));
    EXPECT_EQ(overview["generatedAt"], Json(jsonUtcTime(kNow)));
}

// --- the record a register reads ---

struct GetterCase {
    const char* name;
    bool reachable;
    int transactions;
    // Decides whether the other register gets a lastSeenAt time or none.
    bool seen;
    bool vandaag;
    // Expected in stilleKassas: a register that is unreachable, or that sold nothing while the
    // period is today.
    bool stil;
    // Expected in zwijgendeKassas: no sales while the period is today, whether reachable or not.
    // Silence on another day does not count.
    bool zwijgend;
    // Expected in onbereikbareKassas: unreachable but seen before. In the last case the register
    // is already in the silent list, so it is not named here as well.
    bool onbereikbaar;
};

TEST(LocatieOverzichtRecordTest, ReadsTheObjectAndNamesTheRegistersThatMayBeMissing) {
    const Json object =
        Json::parse(R"({"totals":{"transactionCount":3,"grossCents":1200.8,"statiegeldCents":null},
        "devices":[{"deviceId":"self-0001-xyz","label":"","platform":"android","transactionCount":1,
                    "reachable":true,"lastSeenAt":"2026-03-02T15:00:00.000Z"},
                   {"deviceId":"abcdefghijk","reachable":"true","lastSaleEverAt":"2026-03-02T08:00:00Z",
                    "lastSeenAt":5},
                   {"deviceId":"kassa-0007-extra","label":"  ","platform":"windows"},
                   {"deviceId":"ab12"}],
        "paymentMethods":[{"paymentMethodId":"pm-pin","displayName":"Pin","totalCents":900},
                          {"paymentMethodId":7,"totalCents":300}],
        "taxes":[{"percentBasisPoints":900,"displayName":"Laag","baseCents":1000,"taxCents":90},
                 {"percentBasisPoints":2100,"baseCents":10,"taxCents":2},
                 {"percentBasisPoints":550},{"percentBasisPoints":1250}],
        "generatedAt":"2026-03-02T15:00:00.000Z","source":"hoofdkassa"})");
    const LocatieOverzicht overzicht =
        LocatieOverzicht::fromJson(object, QStringLiteral("self-0001-xyz"), true);
    EXPECT_EQ(overzicht.transactionCount, 3);
    EXPECT_EQ(overzicht.grossCents, 1200); // cut toward zero
    // An explicit null amount reads as zero, whereas an amount given as text makes the whole
    // reading fail further down.
    EXPECT_EQ(overzicht.statiegeldCents, 0);
    ASSERT_EQ(overzicht.devices.size(), 4u);
    // Without a usable label the name is built from the platform and the first eight characters of
    // the id, so self-0001-xyz gives self-000.
    EXPECT_EQ(overzicht.devices[0].label, QStringLiteral("android · self-000"));
    EXPECT_TRUE(overzicht.devices[0].isDitApparaat);
    // With no platform either, the word Kassa takes its place.
    EXPECT_EQ(overzicht.devices[1].label, QStringLiteral("Kassa · abcdefgh"));
    EXPECT_FALSE(overzicht.devices[1].reachable); // only JSON true counts
    EXPECT_EQ(overzicht.devices[1].lastSaleEverAt, QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    // Comparing two QDateTime values looks at the instant alone, so the conversion to local time
    // needs its own check.
    EXPECT_EQ(overzicht.devices[1].lastSaleEverAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(overzicht.devices[1].lastSeenAt, std::nullopt); // a time of the wrong kind is no time
    // A label of just spaces counts as no label.
    EXPECT_EQ(overzicht.devices[2].label, QStringLiteral("windows · kassa-00"));
    // An id shorter than eight characters is used whole.
    EXPECT_EQ(overzicht.devices[3].label, QStringLiteral("Kassa · ab12"));
    // A method without a display name shows its id, and a numeric id is turned into text.
    EXPECT_EQ(overzicht.paymentMethods,
              (std::vector<LocatieBetaalwijze>{{900, QStringLiteral("Pin")}, {300, QStringLiteral("7")}}));
    // A rate without a name is written as a percentage: 2100 / 100 gives 21% without decimals,
    // while 550 gives 5.50% with two. Missing amounts are zero.
    EXPECT_EQ(overzicht.taxes, (std::vector<LocatieBtwTarief>{{90, 1000, QStringLiteral("Laag")},
                                                              {2, 10, QStringLiteral("21%")},
                                                              {0, 0, QStringLiteral("5.50%")},
                                                              {0, 0, QStringLiteral("12.50%")}}));
    EXPECT_EQ(overzicht.generatedAt, kNow);
    EXPECT_TRUE(overzicht.vanHoofdkassa);
    const QDateTime now(QDate(2026, 3, 3), QTime(9, 0));
    const LocatieOverzicht bare =
        LocatieOverzicht::fromJson(Json{{"source", "portal"}, {"generatedAt", ""}}, {}, false, now);
    EXPECT_FALSE(bare.vanHoofdkassa);
    EXPECT_EQ(bare.generatedAt, now);
    // Absent sections give empty lists. A section that is present with the wrong type is refused
    // instead, as the loop below shows.
    EXPECT_TRUE(bare.devices.empty() && bare.paymentMethods.empty() && bare.taxes.empty());

    // A response of the wrong shape fails instead of reading as zeros.
    for (const char* wrong :
         {R"([])", R"({"totals":[]})", R"({"totals":{"grossCents":"12"}})", R"({"devices":{}})",
          R"({"devices":[7]})", R"({"devices":[{"label":5}]})", R"({"devices":[{"platform":true}]})",
          R"({"taxes":[{"displayName":21}]})", R"({"paymentMethods":[{"totalCents":"x"}]})"})
        EXPECT_THROW(LocatieOverzicht::fromJson(Json::parse(wrong), {}, false), LocatieOverzichtVormFout)
            << wrong;

    const std::vector<GetterCase> cases{
        {"reachable, silent today", true, 0, true, true, true, true, false},
        {"reachable, silent another day", true, 0, true, false, false, false, false},
        {"reachable, sold", true, 2, true, true, false, false, false},
        {"unreachable, sold, seen", false, 2, true, false, true, false, true},
        {"unreachable, sold, never seen", false, 2, false, false, true, false, false},
        {"unreachable, silent today", false, 0, true, true, true, true, false},
    };
    for (const GetterCase& c : cases) {
        LocatieOverzicht record;
        record.periodeIsVandaag = c.vandaag;
        // The own register has no sales and is marked unreachable, which would put it in the lists
        // if it were treated like the others. Being this device keeps it out, so the expected
        // sizes are 0 or 1, never 2.
        KassaBijdrage self{QStringLiteral("self"), QStringLiteral("Kassa 1"), 0, 0, {}, {}, {}, false, true};
        KassaBijdrage other{QStringLiteral("other"),
                            QStringLiteral("Kassa 2"),
                            c.transactions,
                            0,
                            {},
                            {},
                            c.seen ? std::optional<QDateTime>(kNow) : std::nullopt,
                            c.reachable,
                            false};
        record.devices = {self, other};
        EXPECT_EQ(record.stilleKassas().size(), c.stil ? 1u : 0u) << c.name;
        EXPECT_EQ(record.zwijgendeKassas().size(), c.zwijgend ? 1u : 0u) << c.name;
        EXPECT_EQ(record.onbereikbareKassas().size(), c.onbereikbaar ? 1u : 0u) << c.name;
        // The overview may be incomplete when a register is in the silent or the unreachable list.
        // A register that was never seen and did sell appears in stilleKassas, yet raises no such
        // doubt.
        EXPECT_EQ(record.mogelijkOnvolledig(), c.zwijgend || c.onbereikbaar) << c.name;
    }
}

} // namespace locatie_overzicht_test
