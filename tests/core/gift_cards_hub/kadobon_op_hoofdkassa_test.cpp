// The main register's gift cards for the other registers: lookup, redemption once per key, the takeover of
// a card issued elsewhere and the card's map form, against a real register database.

#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/gift_card_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kadobon_op_hoofdkassa_test {

using venquil::testing::TempAppDatabase;

const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");
// Noon in UTC; the fixture's clock stands still here, so expiry and arrival times can be given as
// exact offsets from it.
const QDateTime kNow(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// The face value stays 1000 whatever the balance is. The source is set to synced so that a test
// can see a redemption turn it into local, and the version starts at 1.
GiftCardEntry card(const QString& id, const QString& code, qint64 remaining,
                   const QString& status = QStringLiteral("active")) {
    GiftCardEntry c;
    c.id = id;
    c.tenantId = kTenant;
    c.locationId = kLocation;
    c.code = code;
    c.initialValueCents = 1000;
    c.remainingValueCents = remaining;
    c.currencyCode = QStringLiteral("EUR");
    c.status = status;
    c.issuedBySaleId = QStringLiteral("sale-0");
    c.version = 1;
    c.source = QStringLiteral("synced");
    c.createdAt = kNow.addDays(-1);
    c.updatedAt = kNow.addDays(-1);
    return c;
}

class KadobonOpHoofdkassaTest : public ::testing::Test {
protected:
    // Each call builds a new service, so nothing kept in the object can carry from one redemption
    // to the next; a key used before can be recognised only through what the database holds.
    KadobonOpHoofdkassa service() {
        return KadobonOpHoofdkassa(
            temp.database(), [] { return kTenant; }, [] { return kLocation; }, clock, ids);
    }

    void store(const GiftCardEntry& c) {
        temp.run([&](AppDatabase& d) { GiftCardRepository(d).create(c); });
    }

    // The id must belong to a stored card, as the optional is dereferenced without a check.
    GiftCardEntry stored(const QString& id) {
        return *temp.run([&](AppDatabase& d) { return GiftCardRepository(d).findById(id); });
    }

    // Sorted by rowid, so the movements come in the order they were inserted and moved[0] is the
    // first.
    std::vector<schema::GiftCardTransaction> movements() {
        return temp.run([](AppDatabase& d) {
            return schema::giftCardTransactionsTable().select(d.connection(), "ORDER BY rowid");
        });
    }

    // Creates the table first, so that counting also works when no redemption has been stored yet.
    // The same statement runs after redemptions too and must then leave the filled table alone.
    qint64 keyRows() {
        return temp.run([](AppDatabase& d) {
            d.connection().exec(KadobonOpHoofdkassa::kCreateInwisselingenSql);
            return *d.connection().queryScalar<qint64>("SELECT count(*) FROM hub_kadobon_inwisselingen");
        });
    }

    // Runs the service inside a database job but ignores the job's argument, since the service was
    // given the database itself. The sale id is fixed, so the key is what tells two requests
    // apart.
    Json redeem(const QString& code, qint64 cents, const QString& key) {
        return temp.run(
            [&](AppDatabase&) { return service().wisselIn(code, cents, QStringLiteral("sale-9"), key); });
    }

    TempAppDatabase temp;
    FixedClock clock{kNow};
    SequenceIdSource ids{QStringLiteral("mv")};
};

TEST_F(KadobonOpHoofdkassaTest, TheSameKeyTwiceAnswersTheFirstDeductionAndDeductsOnce) {
    store(card(QStringLiteral("c-1"), QStringLiteral("AAAA-BBBB-CCCC"), 1000));

    // Small letters and a trailing space still find the card, so the code is normalised before the
    // search. From 1000 cents 400 go off, which leaves 600.
    const Json first = redeem(QStringLiteral("aaaa-bbbb-cccc "), 400, QStringLiteral("key-1"));
    EXPECT_EQ(first, (Json{{"deductedCents", 400}, {"balanceAfterCents", 600}}));
    // A repeat (here with another amount, from a new instance as after a hub restart) changes nothing.
    EXPECT_EQ(redeem(QStringLiteral("AAAA-BBBB-CCCC"), 900, QStringLiteral("key-1")), first);

    // Had the repeat with 900 counted, it would have taken the last 600 and left 0.
    EXPECT_EQ(stored(QStringLiteral("c-1")).remainingValueCents, 600);
    const auto moved = movements();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].type, QStringLiteral("redeemed"));
    EXPECT_EQ(moved[0].amountCents, -400);
    EXPECT_EQ(moved[0].saleId, QStringLiteral("sale-9"));
    EXPECT_EQ(keyRows(), 1);
    // The moment of receipt is kept in milliseconds since the epoch, taken from the service's
    // clock.
    EXPECT_EQ(temp.run([](AppDatabase& d) {
        return *d.connection().queryScalar<qint64>("SELECT ontvangen_op FROM hub_kadobon_inwisselingen");
    }),
              kNow.toMSecsSinceEpoch());
}

TEST_F(KadobonOpHoofdkassaTest, ARequestAboveTheBalanceTakesTheBalanceAndUsesTheCardUp) {
    store(card(QStringLiteral("c-1"), QStringLiteral("AAAA-BBBB-CCCC"), 1000));

    // The deduction is the smaller of request and balance: min(2500, 1000) = 1000, with 0 left. So
    // deductedCents, not the requested amount, says what the card paid.
    EXPECT_EQ(redeem(QStringLiteral("AAAA-BBBB-CCCC"), 2500, QStringLiteral("key-1")),
              (Json{{"deductedCents", 1000}, {"balanceAfterCents", 0}}));
    const GiftCardEntry after = stored(QStringLiteral("c-1"));
    EXPECT_EQ(after.remainingValueCents, 0);
    EXPECT_EQ(after.status, QStringLiteral("redeemed"));
    EXPECT_EQ(after.source, QStringLiteral("local"));

    // A further redemption is refused and keeps no key, so the refusal is not remembered as an answer.
    EXPECT_EQ(redeem(QStringLiteral("AAAA-BBBB-CCCC"), 100, QStringLiteral("key-2")),
              (Json{{"errorCode", "gift_card.already_redeemed"}}));
    EXPECT_EQ(keyRows(), 1);
    EXPECT_EQ(movements().size(), 1u);
}

TEST_F(KadobonOpHoofdkassaTest, RefusedCardsAnswerTheirCodeAndStoreNothing) {
    // Issued at loc-2 and restricted to its place of issue, while the service answers for loc-1.
    GiftCardEntry elsewhere = card(QStringLiteral("c-2"), QStringLiteral("LOCA-TION-ONLY"), 500);
    elsewhere.locationId = QStringLiteral("loc-2");
    elsewhere.redemptionScope = QStringLiteral("issued_location_only");
    GiftCardEntry expired = card(QStringLiteral("c-3"), QStringLiteral("EXPI-REDX-XXXX"), 500);
    // One second past its end is enough; the status still says active, so the date alone decides.
    expired.expiresAt = kNow.addSecs(-1);
    store(elsewhere);
    store(expired);
    store(card(QStringLiteral("c-4"), QStringLiteral("CANC-ELED-XXXX"), 500, QStringLiteral("cancelled")));
    // A status the check lets pass but the redemption refuses.
    store(card(QStringLiteral("c-5"), QStringLiteral("ODDS-TATU-SXXX"), 500, QStringLiteral("blocked")));

    const std::vector<std::pair<QString, const char*>> cases{
        {QStringLiteral("NOPE-NOPE-NOPE"), "gift_card.not_found"},
        {QStringLiteral("LOCA-TION-ONLY"), "gift_card.wrong_location"},
        {QStringLiteral("EXPI-REDX-XXXX"), "gift_card.expired"},
        {QStringLiteral("CANC-ELED-XXXX"), "gift_card.cancelled"},
        {QStringLiteral("ODDS-TATU-SXXX"), "gift_card.invalid"},
    };
    int n = 0;
    // Each request gets its own key, key-1 to key-5, so no answer can come from an earlier one.
    // The increment comes before use, hence the start at 1.
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(redeem(code, 100, QStringLiteral("key-%1").arg(++n)), (Json{{"errorCode", expected}}))
            << code.toStdString();
    EXPECT_EQ(keyRows(), 0);
    EXPECT_TRUE(movements().empty());
    EXPECT_EQ(stored(QStringLiteral("c-5")).remainingValueCents, 500);
}

TEST_F(KadobonOpHoofdkassaTest, LookupGivesTheCardMapOrTheReason) {
    const GiftCardEntry known = card(QStringLiteral("c-1"), QStringLiteral("AAAA-BBBB-CCCC"), 700);
    store(known);

    const Json found =
        temp.run([&](AppDatabase&) { return service().zoekOp(QStringLiteral(" aaaa-bbbb-cccc")); });
    EXPECT_EQ(found, (Json{{"valid", true}, {"card", kadobonNaarMap(known)}}));
    EXPECT_EQ(temp.run([&](AppDatabase&) { return service().zoekOp(QStringLiteral("ZZZZ")); }),
              (Json{{"valid", false}, {"errorCode", "gift_card.not_found"}}));
}

TEST_F(KadobonOpHoofdkassaTest, TakesOverAnIssueOnceWithDefaultsForMissingValues) {
    // The odd values here each have a rule: the id loses its spaces, the null currency becomes
    // EUR, the blank scope counts as absent, and 13:00 at +01:00 is stored as 12:00 UTC.
    const Json payload{{"id", " c-new "},
                       {"code", "NEWC-ARDX-XXXX"},
                       {"initialValueCents", 2500},
                       {"currencyCode", nullptr},
                       {"issuedBySaleId", "sale-sat"},
                       {"redemptionScope", "  "},
                       {"expiresAt", "2027-03-02T13:00:00+01:00"}};
    // This call runs inside a transaction opened by the caller, the repeat below without one
    // opened here, so the takeover must work both ways.
    ASSERT_TRUE(temp.run([&](AppDatabase& d) {
        return d.connection().transaction([&] {
            return service().neemUitgifteOver(payload, QStringLiteral("loc-1"), QStringLiteral("tenant-1"));
        });
    }));

    GiftCardEntry expected;
    expected.id = QStringLiteral("c-new");
    expected.tenantId = kTenant;
    expected.locationId = kLocation;
    expected.code = QStringLiteral("NEWC-ARDX-XXXX");
    expected.initialValueCents = 2500;
    expected.remainingValueCents = 2500; // no balance sent: the value at issue
    expected.currencyCode = QStringLiteral("EUR");
    expected.status = QStringLiteral("active");
    expected.expiresAt = QDateTime(QDate(2027, 3, 2), QTime(12, 0), Qt::UTC);
    expected.issuedBySaleId = QStringLiteral("sale-sat");
    expected.version = 1;
    expected.source = QStringLiteral("local");
    expected.createdAt = kNow; // no creation time sent: the time of arrival
    expected.updatedAt = kNow;
    EXPECT_EQ(kadobonNaarMap(stored(QStringLiteral("c-new"))), kadobonNaarMap(expected));
    auto moved = movements();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], (schema::GiftCardTransaction{QStringLiteral("mv-1"), QStringLiteral("c-new"), kTenant,
                                                     QStringLiteral("issued"), 2500, 2500,
                                                     QStringLiteral("sale-sat"), std::nullopt, kNow}));

    // The repeated event (even with other values) is accepted and changes nothing.
    Json repeated = payload;
    // A takeover that overwrote the card would bring the balance down to 1, and in use would wipe
    // out redemptions made since the issue.
    repeated["remainingValueCents"] = 1;
    EXPECT_TRUE(
        temp.run([&](AppDatabase&) { return service().neemUitgifteOver(repeated, kLocation, kTenant); }));
    EXPECT_EQ(stored(QStringLiteral("c-new")).remainingValueCents, 2500);
    EXPECT_EQ(movements().size(), 1u);
}

TEST_F(KadobonOpHoofdkassaTest, RefusesIssuesWithoutAUsableCard) {
    const Json good{{"id", "c-1"}, {"code", "AAAA"}, {"initialValueCents", 1000}};
    std::vector<Json> bad;
    // Each round leaves one required key out of an otherwise good payload, so a refusal can only
    // be due to that key.
    for (const char* key : {"id", "code", "initialValueCents"}) {
        Json without = good;
        without.erase(key);
        bad.push_back(without);
    }
    bad.push_back(Json{{"id", "  "}, {"code", "AAAA"}, {"initialValueCents", 1000}});
    bad.push_back(Json{{"id", 7}, {"code", "AAAA"}, {"initialValueCents", 1000}});
    bad.push_back(Json{{"id", "c-1"}, {"code", "AAAA"}, {"initialValueCents", "1000"}});
    // The balance may be missing, but a fraction of a cent is not taken as missing: it refuses the
    // whole issue instead of falling back to 1000.
    bad.push_back(
        Json{{"id", "c-1"}, {"code", "AAAA"}, {"initialValueCents", 1000}, {"remainingValueCents", 12.5}});
    bad.push_back(Json::array());
    for (const Json& payload : bad)
        EXPECT_FALSE(temp.run([&](AppDatabase&) {
            return service().neemUitgifteOver(payload, kLocation, kTenant);
        })) << payload.dump();
    EXPECT_TRUE(
        temp.run([](AppDatabase& d) { return schema::giftCardsTable().select(d.connection(), ""); }).empty());
}

TEST(KadobonMapTest, WritesEveryKeyInOrderAndReadsItBackForTheReceiver) {
    GiftCardEntry c = card(QStringLiteral("c-1"), QStringLiteral("AAAA-BBBB-CCCC"), 600);
    c.createdAt = QDateTime(QDate(2026, 3, 1), QTime(13, 0), Qt::OffsetFromUTC, 3600);
    c.issuedBySaleId = QString();
    c.linkedProductId = QStringLiteral("p-7");
    // Compared as text because the order of the keys is part of the check. Absent values are
    // written as null, not left out, and tenant, location, version, source and update time are not
    // in the map at all.
    EXPECT_EQ(kadobonNaarMap(c).dump(),
              R"({"id":"c-1","code":"AAAA-BBBB-CCCC","initialValueCents":1000,"remainingValueCents":600,)"
              R"("currencyCode":"EUR","status":"active","expiresAt":null,"issuedBySaleId":null,)"
              R"("issuedByProductId":null,"redemptionScope":null,"linkedProductId":"p-7",)"
              R"("createdAt":"2026-03-01T12:00:00.000Z"})");

    // The receiver supplies location and tenant, since the map has neither; loc-9 and tenant-9
    // differ from the card's own values to show which ones win.
    const auto read =
        kadobonUitMap(kadobonNaarMap(c), QStringLiteral("loc-9"), QStringLiteral("tenant-9"), kNow);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->locationId, QStringLiteral("loc-9"));
    EXPECT_EQ(read->tenantId, QStringLiteral("tenant-9"));
    EXPECT_EQ(read->source, QStringLiteral("local"));
    EXPECT_EQ(read->version, 1);
    EXPECT_EQ(read->createdAt, c.createdAt);
    EXPECT_EQ(read->updatedAt, c.createdAt);
    // Comparing two QDateTime values compares moments, so the check on createdAt would pass for
    // +01:00 as well; only the time spec shows the conversion to UTC.
    EXPECT_EQ(read->createdAt.timeSpec(), Qt::UTC);
    EXPECT_EQ(kadobonNaarMap(*read), kadobonNaarMap(c));

    // A creation time that does not parse falls back to the given time and does not refuse the
    // card, unlike a wrong id or amount. The status loses its spaces.
    const auto unreadableTime = kadobonUitMap(Json{{"id", "c"},
                                                   {"code", "X"},
                                                   {"initialValueCents", 5},
                                                   {"createdAt", "gisteren"},
                                                   {"status", " expired "}},
                                              kLocation, kTenant, kNow);
    ASSERT_TRUE(unreadableTime);
    EXPECT_EQ(unreadableTime->createdAt, kNow);
    EXPECT_EQ(unreadableTime->status, QStringLiteral("expired"));
}

TEST(KadobonMapTest, OnlyTheIssueOfAnotherRegisterIsForTheMainRegister) {
    EXPECT_TRUE(isKadobonVoorHoofdkassa(QStringLiteral("gift_card.issued.satellite")));
    // The match is exact: the trailing space in the third entry already rules it out.
    for (const char* other : {"gift_card.issued", "gift_card.redeemed", "gift_card.issued.satellite ", ""})
        EXPECT_FALSE(isKadobonVoorHoofdkassa(QString::fromLatin1(other))) << other;
}

} // namespace kadobon_op_hoofdkassa_test
