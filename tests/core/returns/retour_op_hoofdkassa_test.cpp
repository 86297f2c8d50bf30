// Returns on receipt across registers, on the main register: the receipt search over the outbox's
// "sale.finalized" events and the claims that keep two registers from returning the same article twice.

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/returns/netwerk_bon.h"
#include "core/use_cases/returns/retour_op_hoofdkassa.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace retour_op_hoofdkassa_test {

using venquil::testing::TempAppDatabase;

namespace {

// This moment is 15 January 2027, 08:00 UTC, a few days after the dates on the sold receipts. Ages
// of events and claims are measured from here.
QDateTime retourNow() {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

// A sold line as sale finalization writes it.
Json soldLine(const QString& key, const std::optional<QString>& productId, const QString& name,
              double quantity, const QString& lineType = QStringLiteral("product")) {
    // A missing product id is written as null, not left out. The amounts stay at 250 whatever the
    // quantity, since these tests compare only ids, quantities and messages.
    return Json{{"lineKey", key},        {"productId", productId ? Json(*productId) : Json(nullptr)},
                {"name", name},          {"quantity", quantity},
                {"unitPriceCents", 250}, {"revenueGroupId", "rg-1"},
                {"lineTotalCents", 250}, {"lineGrossCents", 250},
                {"lineType", lineType},  {"taxRatePercentBasisPoints", 2100}};
}

// Written as {37} it is number 37 in the series of the location; {37, 5} is number 37 in register
// 5's own series. The two are different receipts.
struct BonNummer {
    qint64 nummer = 0;
    std::optional<qint64> kassa; // register series of this register when given
};

// A receipt as sale finalization writes it (register 1, location series unless told otherwise).
Json soldReceipt(const QString& saleId, BonNummer bon, const QString& createdAt, Json lines) {
    Json payload = Json::object();
    payload["saleId"] = saleId;
    payload["receiptNumber"] = bon.nummer;
    // The series key is present only for a register's own series. Its absence marks a location
    // number, so it must not be written with an empty or null value here.
    if (bon.kassa)
        payload["receiptSeries"] = "kassa";
    // Without a series the device number is 1 even when the event is stored under another device,
    // so the device passed to store() is what tells such receipts apart.
    payload["deviceNumber"] = bon.kassa.value_or(1);
    payload["deviceSequence"] = bon.nummer;
    payload["orderId"] = "order-" + saleId.toStdString();
    payload["totals"] =
        Json{{"subtotalCents", 413}, {"taxCents", 87}, {"totalCents", 500}, {"currencyCode", "EUR"}};
    payload["taxes"] = Json::array();
    payload["payments"] =
        Json::array({Json{{"paymentMethodId", "cash"}, {"amountCents", 500}, {"currencyCode", "EUR"}}});
    payload["createdAt"] = createdAt;
    payload["deviceId"] = "device-1";
    payload["salesChannel"] = "pos";
    payload["order"] = Json{{"orderType", "direct_sale"}, {"salesChannel", "pos"}};
    payload["lines"] = std::move(lines);
    return payload;
}

// Quantities are given as positive numbers and bookedReturn turns them negative. A line without an
// origin key stands for a return that does not say which sold line it came from, so it has to be
// matched by product or name.
struct ReturnedLine {
    std::optional<QString> originLineKey;
    std::optional<QString> productId;
    QString name;
    double quantity = 0;
    QString lineType = QStringLiteral("product");
};

// A booked return as the linked return writes it: negative quantities, origin line keys where known.
Json bookedReturn(const QString& retourSaleId, const QString& originSaleId,
                  const std::vector<ReturnedLine>& lines) {
    // The return's lines get keys of their own, such as "r-1-l1" and "r-1-l2", so they cannot be
    // mistaken for the sold line keys l1 and l2. The link to the sold line runs through
    // originLineKey alone.
    Json out = Json::array();
    int n = 0;
    for (const ReturnedLine& line : lines)
        out.push_back(Json{{"lineKey", retourSaleId.toStdString() + "-l" + std::to_string(++n)},
                           {"originLineKey", line.originLineKey ? Json(*line.originLineKey) : Json(nullptr)},
                           {"productId", line.productId ? Json(*line.productId) : Json(nullptr)},
                           {"name", line.name},
                           {"quantity", -line.quantity},
                           {"lineType", line.lineType}});
    // The sale type and the origin sale id together tie this event to the sale it returns. It is
    // stored as a "sale.finalized" event like a sale, which is why the search and the claims have
    // to tell the two apart.
    return Json{{"saleId", retourSaleId},
                {"receiptNumber", 900},
                {"deviceNumber", 2},
                {"deviceSequence", 900},
                {"saleType", "linked_retour"},
                {"correctionOriginSaleId", originSaleId},
                {"createdAt", "2027-01-15T09:00:00.000Z"},
                {"lines", out}};
}

// Bundles a temporary database, a clock the test can move and the object under test. Each test
// makes its own, so events and claims do not carry over from one test to another.
class RetourOutbox {
public:
    RetourOutbox() : clock(retourNow()), returns(db.database(), clock) {}

    // Stores the event as the outbox of the main register holds it.
    void store(const QString& deviceId, const Json& payload, std::optional<QDateTime> occurredAt = {}) {
        // A fresh number gives each row, event and command an id of its own. This lets a test
        // store the same sale twice as two deliveries.
        const int n = ++_rows;
        db.run([&](AppDatabase& d) {
            SyncEventOutboxRepository outbox(d, clock);
            // Unless the test passes a time, the event dates from one hour before the clock's
            // current time, well inside the period the search looks back over.
            outbox.insertPending(
                SyncEventOutboxInsert{QStringLiteral("row-%1").arg(n), QStringLiteral("event-%1").arg(n),
                                      QStringLiteral("cmd-%1").arg(n), QStringLiteral("tenant-1"),
                                      QStringLiteral("loc-1"), deviceId, QStringLiteral("sale.finalized"), 2,
                                      jsonText(payload), occurredAt.value_or(clock.nowUtc().addSecs(-3600))});
        });
    }

    // Without a register the search is for the series of the location, not for all series
    // together.
    std::vector<Json> zoek(qint64 nummer, std::optional<qint64> kassa = {}) {
        return db.run([&](AppDatabase&) { return returns.zoek(nummer, kassa); });
    }

    // The device is "device-2" for every claim made this way. Competing claims therefore differ by
    // the id of the return, which is also what a repeated claim and a release go by.
    RetourClaimUitkomst claim(const QString& originSaleId, const QString& retourSaleId, Json regels) {
        const Json request{{"originSaleId", originSaleId},
                           {"retourSaleId", retourSaleId},
                           {"deviceId", "device-2"},
                           {"regels", std::move(regels)}};
        return claimRequest(request);
    }

    // Takes the request as it is, so a test can leave out keys or send the wrong JSON type.
    RetourClaimUitkomst claimRequest(const Json& request) {
        return db.run([&](AppDatabase&) { return returns.claim(request); });
    }

    void vrijgeven(const QString& id) {
        db.run([&](AppDatabase&) { returns.vrijgeven(id); });
    }

    // The order of these members matters. They are constructed from top to bottom, and the last
    // one is built from the database and the clock, so it has to stay below both.
    TempAppDatabase db;
    FixedClock clock;
    RetourOpHoofdkassa returns;

private:
    int _rows = 0;
};

// Keeps the order of the search result, which the tests compare as well. A receipt without a sale
// id makes at() throw and so fails the test.
std::vector<QString> saleIdsOf(const std::vector<Json>& receipts) {
    std::vector<QString> ids;
    for (const Json& receipt : receipts)
        ids.push_back(QString::fromStdString(receipt.at("saleId").get<std::string>()));
    return ids;
}

// The message is what makes an outcome a refusal. An outcome left at its defaults is a permission.
RetourClaimUitkomst refused(const QString& melding) {
    RetourClaimUitkomst outcome;
    outcome.melding = melding;
    return outcome;
}

// Used when nothing of the article is left to return. When part of it is left, the refusal names
// the remaining quantity instead.
const QString kAlTeruggeboektCola = QStringLiteral(
    "Deze bon is al teruggeboekt (Cola), ook als dat op een andere kassa was. Er kan niet meer terug dan er "
    "verkocht is.");

} // namespace

TEST(RetourOpHoofdkassaZoek, FindsExactlyTheNumberInTheAskedSeriesOnceNewestFirst) {
    RetourOutbox outbox;
    const Json oneLine = Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 1)});
    // The numbers 370 and 3700 in the next receipts begin with 37, so a plain text match on the
    // stored payload would find them too. Only the exact number may count.
    outbox.store("device-1", soldReceipt("s-37", {37}, "2027-01-10T10:00:00.000Z", oneLine));
    outbox.store("device-1", soldReceipt("s-370", {370}, "2027-01-12T10:00:00.000Z", oneLine));
    outbox.store("device-1", soldReceipt("s-3700", {3700}, "2027-01-12T10:00:00.000Z", oneLine));
    // The same number in register 5's own series, and another register's sale with the location number.
    outbox.store("device-5", soldReceipt("s-5-37", {37, 5}, "2027-01-11T10:00:00.000Z", oneLine));
    outbox.store("device-3", soldReceipt("s-37b", {37}, "2027-01-13T10:00:00.000Z", oneLine));
    // A sale delivered twice is listed once, with the first row's register.
    outbox.store("device-9", soldReceipt("s-37", {37}, "2027-01-10T10:00:00.000Z", oneLine));
    // Returns and corrections carry receipt numbers too; they are never offered.
    Json correction = soldReceipt("s-corr", {37}, "2027-01-14T10:00:00.000Z", oneLine);
    // Either mark is enough to keep a receipt out: this one has only an origin sale id, the next
    // one only the linked return type.
    correction["correctionOriginSaleId"] = "s-andere";
    outbox.store("device-1", correction);
    Json linked = soldReceipt("s-ret", {37}, "2027-01-14T10:00:00.000Z", oneLine);
    linked["saleType"] = "linked_retour";
    outbox.store("device-1", linked);
    // Older than 180 days by the event's time: forgotten.
    outbox.store("device-1", soldReceipt("s-37-old", {37}, "2026-01-01T10:00:00.000Z", oneLine),
                 retourNow().addDays(-181));

    const std::vector<Json> locationSeries = outbox.zoek(37);
    // s-37b of 13 January comes before s-37 of 10 January. Both events were stored with the same
    // event time.
    EXPECT_EQ(saleIdsOf(locationSeries), (std::vector<QString>{"s-37b", "s-37"}));
    // The stored payload has neither bronDeviceId nor alTerug; the search adds them. With nothing
    // returned, alTerug is an empty object and not absent.
    EXPECT_EQ(locationSeries[1].at("bronDeviceId"), "device-1");
    EXPECT_EQ(locationSeries[1].at("alTerug"), Json::object());
    EXPECT_EQ(locationSeries[1].at("orderId"), "order-s-37"); // the stored keys come along

    EXPECT_EQ(saleIdsOf(outbox.zoek(37, 5)), (std::vector<QString>{"s-5-37"}));
    // Location receipts with number 37 do exist, but a search in a register's own series does not
    // fall back to them.
    EXPECT_TRUE(outbox.zoek(37, 4).empty());
    EXPECT_TRUE(outbox.zoek(38).empty());
}

TEST(RetourOpHoofdkassaZoek, ShowsWhatFinishedReturnsAndOpenClaimsTookAlready) {
    RetourOutbox outbox;
    outbox.store("device-1", soldReceipt("s-1", {12}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 3),
                                                      soldLine("l2", QStringLiteral("p-bier"), "Bier", 2)})));
    outbox.store("device-2",
                 bookedReturn("r-1", "s-1", {{QStringLiteral("l1"), QStringLiteral("p-cola"), "Cola", 1}}));
    // This claim is not booked, so the 2 of l2 in the result can come only from the open claim,
    // while the 1 of l1 comes from the booked return.
    ASSERT_TRUE(outbox.claim("s-1", "r-2", Json{{"l2", 2}}).ok());

    const std::vector<Json> found = outbox.zoek(12);
    // Stops the test here when nothing is found, because found[0] below would otherwise read past
    // the end.
    ASSERT_EQ(found.size(), 1u);
    // Reading the search result through NetwerkBon checks that the quantities added by the search
    // have the form the return dialog's side reads.
    const NetwerkBon bon(found[0]);
    EXPECT_EQ(bon.alTerug(), (std::map<QString, double>{{"l1", 1.0}, {"l2", 2.0}}));
}

TEST(RetourAlTerug, SpreadsReturnsWithoutOriginKeysOverMatchingSoldLinesInReceiptOrder) {
    // Three lines hold the same cola, so the spreading has a choice. l5 is deleted: it would have
    // room for the 4 cola that are left over after r-2, but it must take none of them.
    const Json sold = soldReceipt("s-1", {1}, "2027-01-10T10:00:00.000Z",
                                  Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 2),
                                               soldLine("l2", QStringLiteral("p-bier"), "Bier", 1),
                                               soldLine("l3", QStringLiteral("p-cola"), "Cola", 3),
                                               soldLine("l4", std::nullopt, "Friet", 1),
                                               soldLine("l5", QStringLiteral("p-cola"), "Cola", 4, "deleted"),
                                               soldLine("l6", std::nullopt, "Korting", -1, "discount")}));
    const std::vector<Json> returns = {
        // 4 cola: the 2 of l1, then 2 of l3; the discount line counts for nothing.
        bookedReturn("r-1", "s-1",
                     {{std::nullopt, QStringLiteral("p-cola"), "Cola", 4},
                      {std::nullopt, std::nullopt, "Korting", 1, "discount"}}),
        // Matched by name without product; 5 more cola leave only 1 of room on l3, the rest is dropped.
        bookedReturn(
            "r-2", "s-1",
            {{std::nullopt, std::nullopt, "Friet", 1}, {std::nullopt, QStringLiteral("p-cola"), "Cola", 5}}),
        bookedReturn("r-3", "s-1", {{QStringLiteral("l2"), QStringLiteral("p-bier"), "Bier", 0.5}}),
    };
    // The quantities are kept per sold line key. r-3 appears both as a claim and as a booked
    // return, with different quantities, to show which of the two is used.
    const std::vector<RetourClaim> claims = {
        {"r-open", "s-1", {{"l2", 0.5}}, retourNow()},
        {"r-3", "s-1", {{"l2", 1.0}}, retourNow()}, // its return is booked: only the return counts
    };

    // l2 reaches 1.0 from the 0.5 booked by r-3 plus the 0.5 claimed by r-open. Adding r-3's claim
    // as well would make it 2.0, while only 1 was sold. l3 gets 2 from r-1 and 1 from r-2, which
    // fills its 3.
    EXPECT_EQ(retourAlTerug(claims, sold, returns, std::nullopt),
              (std::map<QString, double>{{"l1", 2.0}, {"l2", 1.0}, {"l3", 3.0}, {"l4", 1.0}}));
    // Leaving out a return (or claim) by its id.
    EXPECT_EQ(retourAlTerug(claims, sold, returns, QStringLiteral("r-3")),
              (std::map<QString, double>{{"l1", 2.0}, {"l2", 0.5}, {"l3", 3.0}, {"l4", 1.0}}));
    // Now the open claim is left out, and the 0.5 on l2 is the booked return of r-3.
    EXPECT_EQ(retourAlTerug(claims, sold, returns, QStringLiteral("r-open")),
              (std::map<QString, double>{{"l1", 2.0}, {"l2", 0.5}, {"l3", 3.0}, {"l4", 1.0}}));
}

TEST(RetourOpHoofdkassaClaim, TheLastUnitGoesToTheFirstRegisterOnly) {
    RetourOutbox outbox;
    outbox.store("device-1", soldReceipt("s-1", {7}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 1)})));

    // Comparing with a default outcome checks more than ok(): it also requires that the sale was
    // recognised, because bonOnbekend would make the two unequal.
    EXPECT_EQ(outbox.claim("s-1", "r-kassa2", Json{{"l1", 1}}), RetourClaimUitkomst{});
    EXPECT_EQ(outbox.claim("s-1", "r-kassa3", Json{{"l1", 1}}), refused(kAlTeruggeboektCola));

    // Once the first register booked its return, the return blocks in place of the claim.
    outbox.store("device-2", bookedReturn("r-kassa2", "s-1",
                                          {{QStringLiteral("l1"), QStringLiteral("p-cola"), "Cola", 1}}));
    EXPECT_EQ(outbox.claim("s-1", "r-kassa3", Json{{"l1", 1}}), refused(kAlTeruggeboektCola));
    // Releasing a claim after its return was booked gives nothing back. The unit is held by the
    // return itself, so the next claim is still refused.
    outbox.vrijgeven("r-kassa2");
    EXPECT_EQ(outbox.claim("s-1", "r-kassa3", Json{{"l1", 1}}), refused(kAlTeruggeboektCola));
}

TEST(RetourOpHoofdkassaClaim, NamesWhatIsLeftWithoutNeedlessDecimals) {
    struct Case {
        double returnedBefore;
        double asked;
        std::optional<QString> melding;
    };
    // Three were sold. With 1.5 returned, 1.5 is left: asking for exactly that is allowed and
    // asking for 2 is refused. With 1 returned the message says "2" and not "2.0". The last case
    // asks for a hair more than 3, as a sum of fractions can give, and must still pass.
    const std::vector<Case> cases = {
        {1.5, 1, std::nullopt},
        {1.5, 1.5, std::nullopt},
        {1.5, 2, QStringLiteral("Van Bier kan nog maar 1.5 terug.")},
        {1, 3, QStringLiteral("Van Bier kan nog maar 2 terug.")},
        {0, 3.000000000001, std::nullopt}, // within the rounding margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // A new outbox for each case, so the returns and claims of one case do not lower what is
        // left in the next.
        RetourOutbox outbox;
        outbox.store("device-1",
                     soldReceipt("s-1", {7}, "2027-01-10T10:00:00.000Z",
                                 Json::array({soldLine("l1", QStringLiteral("p-bier"), "Bier", 3)})));
        if (c.returnedBefore > 0)
            outbox.store("device-2", bookedReturn("r-0", "s-1",
                                                  {{QStringLiteral("l1"), QStringLiteral("p-bier"), "Bier",
                                                    c.returnedBefore}}));
        EXPECT_EQ(outbox.claim("s-1", "r-1", Json{{"l1", c.asked}}).melding, c.melding);
    }

    // A line without a name.
    RetourOutbox outbox;
    // A name of only spaces counts as no name, so the message speaks of "dit artikel" where it
    // would otherwise show a gap.
    outbox.store("device-1", soldReceipt("s-1", {7}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", std::nullopt, " ", 1)})));
    EXPECT_EQ(outbox.claim("s-1", "r-1", Json{{"l1", 2}}).melding,
              QStringLiteral("Van dit artikel kan nog maar 1 terug."));
}

TEST(RetourOpHoofdkassaClaim, ARepeatedClaimReplacesItselfAndStopsCountingOnceBooked) {
    RetourOutbox outbox;
    outbox.store("device-1", soldReceipt("s-1", {7}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 3)})));
    EXPECT_TRUE(outbox.claim("s-1", "r-1", Json{{"l1", 2}}).ok());
    // The earlier claim of 2 under the same return id is replaced. Adding the two up would give 5
    // on a line of 3 and refuse the register its own change.
    EXPECT_TRUE(outbox.claim("s-1", "r-1", Json{{"l1", 3}}).ok()); // not counted against itself
    EXPECT_EQ(outbox.claim("s-1", "r-2", Json{{"l1", 1}}), refused(kAlTeruggeboektCola));

    // r-1 was booked for 2 in the end: its return counts, its claim of 3 no longer does.
    outbox.store("device-2",
                 bookedReturn("r-1", "s-1", {{QStringLiteral("l1"), QStringLiteral("p-cola"), "Cola", 2}}));
    // Of the 3 sold, 2 are booked, so 1 is left for r-2. Had r-1's claim of 3 still counted,
    // nothing would be left. The claim after this one passes because r-1's own return is left out:
    // r-2 holds 1 and 2 remain.
    EXPECT_TRUE(outbox.claim("s-1", "r-2", Json{{"l1", 1}}).ok());
    // A repeated claim of a return that is booked already is not counted twice either.
    EXPECT_TRUE(outbox.claim("s-1", "r-1", Json{{"l1", 2}}).ok());
}

TEST(RetourOpHoofdkassaClaim, AClaimBlocksForTenMinutesOrUntilReleased) {
    RetourOutbox outbox;
    outbox.store("device-1", soldReceipt("s-1", {7}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 1)})));
    ASSERT_TRUE(outbox.claim("s-1", "r-1", Json{{"l1", 1}}).ok());
    // After exactly 600 seconds the claim still blocks; it lapses one second later. The limit
    // itself belongs to the period that blocks.
    outbox.clock.advanceSeconds(600);
    EXPECT_FALSE(outbox.claim("s-1", "r-2", Json{{"l1", 1}}).ok());
    outbox.clock.advanceSeconds(1);
    EXPECT_TRUE(outbox.claim("s-1", "r-2", Json{{"l1", 1}}).ok());
    // Only the claim of r-2 is shown. The lapsed claim of r-1 is gone from the quantities too, or
    // l1 would stand at 2 with 1 sold.
    EXPECT_TRUE(outbox.zoek(7).at(0).at("alTerug") == (Json{{"l1", 1.0}}));

    // The id is trimmed before the claim is looked up. Releasing an id that holds no claim, as on
    // the next line, does nothing.
    outbox.vrijgeven(" r-2 ");
    outbox.vrijgeven("r-onbekend");
    EXPECT_EQ(outbox.zoek(7).at(0).at("alTerug"), Json::object());
    EXPECT_TRUE(outbox.claim("s-1", "r-3", Json{{"l1", 1}}).ok());
}

TEST(RetourOpHoofdkassaClaim, OnlyPositiveQuantitiesCountAndBlock) {
    RetourOutbox outbox;
    outbox.store("device-1", soldReceipt("s-1", {7}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 1)})));
    // Zero, negative and non-numeric quantities are dropped before the line keys are checked;
    // otherwise the unknown keys would have the claim refused. What remains is an empty claim,
    // which is allowed and leaves l1 free for r-2.
    EXPECT_TRUE(outbox.claim("s-1", "r-1", Json{{"l1", 0}, {"l2-onbekend", -1}, {"l1x", "1"}}).ok());
    EXPECT_TRUE(outbox.claim("s-1", "r-2", Json{{"l1", 1}}).ok());
}

TEST(RetourOpHoofdkassaClaim, RefusesWhatItCannotCheck) {
    RetourOutbox outbox;
    outbox.store("device-1", soldReceipt("s-1", {7}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 1)})));
    // The sold sale's id as a return names it is no sale to return.
    outbox.store("device-2", bookedReturn("r-0", "s-1", {}));
    const QString unknownSale =
        QStringLiteral("De hoofdkassa kent deze bon (nog) niet. Probeer het zo opnieuw.");

    EXPECT_EQ(outbox.claim("s-onbekend", "r-1", Json{{"l1", 1}}), refused(unknownSale));
    // r-0 is in the outbox as a finalized sale, but it is itself a return. It gets the same answer
    // as an id that does not exist.
    EXPECT_EQ(outbox.claim("r-0", "r-1", Json{{"l1", 1}}), refused(unknownSale));
    // One unknown line refuses the whole request. The valid quantity for l1 is not held either,
    // which the last claim of this test relies on.
    EXPECT_EQ(outbox.claim("s-1", "r-1", Json{{"l1", 1}, {"l9", 1}}),
              refused(QStringLiteral("Deze regel staat niet op de bon.")));

    // One message covers each malformed request: no origin sale id, a return id of only spaces,
    // quantities in a list where an object is needed, and a request that is no object at all.
    const RetourClaimUitkomst invalid = refused(QStringLiteral("Ongeldige retour."));
    EXPECT_EQ(outbox.claimRequest(Json{{"retourSaleId", "r-1"}, {"regels", {{"l1", 1}}}}), invalid);
    EXPECT_EQ(
        outbox.claimRequest(Json{{"originSaleId", "s-1"}, {"retourSaleId", "  "}, {"regels", {{"l1", 1}}}}),
        invalid);
    EXPECT_EQ(outbox.claimRequest(
                  Json{{"originSaleId", "s-1"}, {"retourSaleId", "r-1"}, {"regels", Json::array()}}),
              invalid);
    EXPECT_EQ(outbox.claimRequest(Json::array()), invalid);

    // Nothing refused was held.
    EXPECT_TRUE(outbox.claim("s-1", "r-2", Json{{"l1", 1}}).ok());
}

TEST(RetourOpHoofdkassaClaim, SaleIdsAreMatchedLiterally) {
    RetourOutbox outbox;
    // The id holds both SQL wildcards, a backslash and a quote. The last two are escaped in the
    // stored JSON, so searching the payload text for the bare id would miss it.
    const QString oddId = QStringLiteral("50%_off\\\"x");
    outbox.store("device-1", soldReceipt(oddId, {7}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 1)})));
    outbox.store("device-1", soldReceipt("50XYoff", {8}, "2027-01-10T10:00:00.000Z",
                                         Json::array({soldLine("l1", QStringLiteral("p-cola"), "Cola", 1)})));

    // Read as a LIKE pattern, "50__off%" would match both stored ids. As a literal id it matches
    // neither, so the claim is refused.
    EXPECT_TRUE(outbox.claim("50__off%", "r-1", Json{{"l1", 1}}).melding.has_value());
    EXPECT_TRUE(outbox.claim(oddId, "r-1", Json{{"l1", 1}}).ok());
    EXPECT_FALSE(outbox.claim(oddId, "r-2", Json{{"l1", 1}}).ok());
    // This sale has its own single unit, which the claim on the other id has not touched.
    EXPECT_TRUE(outbox.claim("50XYoff", "r-2", Json{{"l1", 1}}).ok());
}

TEST(RetourClaimUitkomst, ReadsAndWritesTheWireForm) {
    struct Case {
        Json wire;
        RetourClaimUitkomst outcome;
    };
    // The claim is allowed while the receipt is reported as unknown. It is no refusal, so it
    // carries no message and ok stays true on the wire.
    RetourClaimUitkomst unknown;
    unknown.bonOnbekend = true;
    // Only a boolean true counts as permission; the text "true" is read as a refusal, and so is a
    // reply that is no object. A refusal without a usable message gets the standard text, so it
    // still has something to show.
    const std::vector<Case> cases = {
        {Json{{"ok", true}}, RetourClaimUitkomst{}},
        {Json{{"ok", true}, {"bonOnbekend", true}}, unknown},
        {Json{{"ok", false}, {"melding", " Te veel. "}}, refused("Te veel.")},
        {Json{{"ok", false}}, refused("Retour niet toegestaan.")},
        {Json{{"ok", "true"}, {"melding", ""}}, refused("Retour niet toegestaan.")},
        {Json::array(), refused("Retour niet toegestaan.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire.dump());
        EXPECT_EQ(RetourClaimUitkomst::fromJson(c.wire), c.outcome);
    }
    // The exact text is compared, so the order of the keys counts too. The optional keys are
    // written only when they are set: a plain permission has neither bonOnbekend nor melding.
    EXPECT_EQ(RetourClaimUitkomst{}.toJson().dump(), R"({"ok":true})");
    EXPECT_EQ(unknown.toJson().dump(), R"({"ok":true,"bonOnbekend":true})");
    EXPECT_EQ(refused("Te veel.").toJson().dump(), R"({"ok":false,"melding":"Te veel."})");
    EXPECT_EQ(RetourClaimUitkomst::fromJson(refused("Te veel.").toJson()), refused("Te veel."));
}

} // namespace retour_op_hoofdkassa_test
