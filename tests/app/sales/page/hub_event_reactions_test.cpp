/*
 * Checks the rules that turn hub events and background counts into what the sales page keeps or
 * tells: table sessions, payload reading, handovers, revoked sessions, notices and the key of the
 * business day. Each rule is called directly with plain values and judged by what it returns, so
 * no hub, window or event loop takes part. Session lists go in and come back as new lists, and a
 * notice that need not be shown comes back as an empty optional. The tests share no state and can
 * run in any order.
 */
#include "app/sales/page/background_link_rules.h"
#include "app/sales/page/hub_event_reactions.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/json/qt_json.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <QTimeZone>

#include <gtest/gtest.h>

namespace hub_event_reactions_test {

using namespace venquil;

// Fixed moments on one day, in UTC, so that whole sessions can be compared without the zone of the
// machine playing a part.
QDateTime utc(int hour, int minute) {
    return QDateTime(QDate(2026, 5, 4), QTime(hour, minute), QTimeZone::utc());
}

TEST(HubEventReactionsTest, AClaimLeavesExactlyOneEntryOfTheTableForTheLastClaimer) {
    // T is held by another register with a user, U is a bystander. The claim must replace the
    // first and leave the second untouched.
    const std::vector<HubTableSession> before{{QStringLiteral("T"), QStringLiteral("occupied"),
                                               QStringLiteral("kassa-a"), QStringLiteral("u1"), utc(10, 0)},
                                              {QStringLiteral("U"), QStringLiteral("occupied"),
                                               QStringLiteral("kassa-a"), std::nullopt, utc(10, 1)}};

    // The old entry of T is dropped and the new one goes to the end, so U moves up to index 0. The
    // user u1 is not carried over: the new entry has no user until one is known.
    const std::vector<HubTableSession> after =
        hubTafelSessiesBezet(before, QStringLiteral("T"), QStringLiteral("kassa-b"), utc(11, 0));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], (HubTableSession{QStringLiteral("T"), QStringLiteral("occupied"),
                                         QStringLiteral("kassa-b"), std::nullopt, utc(11, 0)}));

    const std::vector<HubTableSession> released = hubTafelSessiesZonder(after, QStringLiteral("T"));
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].tableId, QStringLiteral("U"));
    // Releasing a table that is not in the list gives the same list back.
    EXPECT_EQ(hubTafelSessiesZonder(released, QStringLiteral("X")), released);
}

TEST(HubEventReactionsTest, PayloadValuesOfTheWrongKindCountAsNone) {
    // Holds one value of the wrong kind for each reader: a number as table id, a text as flag,
    // mixed items in a list, and 18446744073709551615, which is the largest unsigned 64-bit
    // number.
    const Json payload = Json::parse(
        R"({"orderId":"o1","tableId":7,"orderNumber":12,"big":18446744073709551615,"isSessionTransfer":"true",
            "flag":true,"orderIds":["a",3,"b",null]})");
    EXPECT_EQ(hubPayloadText(payload, "orderId"), std::optional<QString>("o1"));
    EXPECT_EQ(hubPayloadText(payload, "tableId"), std::nullopt);
    EXPECT_EQ(hubPayloadText(payload, "missing"), std::nullopt);
    // A payload that is not an object at all counts as having no such field, instead of throwing.
    EXPECT_EQ(hubPayloadText(Json::array(), "orderId"), std::nullopt);
    EXPECT_EQ(hubPayloadInteger(payload, "orderNumber"), std::optional<qint64>(12));
    // The largest qint64 is 9223372036854775807. A larger number must come back as none, since a
    // plain conversion would wrap this one to -1.
    EXPECT_EQ(hubPayloadInteger(payload, "big"), std::nullopt);
    EXPECT_EQ(hubPayloadInteger(payload, "orderId"), std::nullopt);
    // Only a real JSON true counts; the text "true" does not.
    EXPECT_FALSE(hubPayloadTrue(payload, "isSessionTransfer"));
    EXPECT_TRUE(hubPayloadTrue(payload, "flag"));
    // Wrong items are skipped one by one and the texts keep their order, so one bad item does not
    // cost the whole list. A field that is no list gives an empty one.
    EXPECT_EQ(hubPayloadTexts(payload, "orderIds"), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(hubPayloadTexts(payload, "orderId").isEmpty());
}

TEST(HubEventReactionsTest, OnlyASnapshotAnotherRegisterAddressedHereWithTableAndOperatorIsAHandover) {
    const QString here = QStringLiteral("kassa-1");
    struct Case {
        const char* payload;
        const char* source;
        bool handover;
    };
    // The first row is a full handover and each later row spoils one thing: sent by this register
    // itself, no operator, no table, addressed to another register, addressed to nobody.
    const Case cases[] = {
        {R"({"overdrachtNaarDeviceId":"kassa-1","tableId":"t1","ownerUserId":"u1"})", "kassa-2", true},
        {R"({"overdrachtNaarDeviceId":"kassa-1","tableId":"t1","ownerUserId":"u1"})", "kassa-1", false},
        {R"({"overdrachtNaarDeviceId":"kassa-1","tableId":"t1"})", "kassa-2", false},
        {R"({"overdrachtNaarDeviceId":"kassa-1","ownerUserId":"u1"})", "kassa-2", false},
        {R"({"overdrachtNaarDeviceId":"kassa-3","tableId":"t1","ownerUserId":"u1"})", "kassa-2", false},
        {R"({"tableId":"t1","ownerUserId":"u1"})", "kassa-2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            hubSnapshotIsOverdrachtNaarHier(Json::parse(c.payload), QString::fromLatin1(c.source), here),
            c.handover)
            << c.payload << " from " << c.source;
}

TEST(HubEventReactionsTest, ARevokeMeansOnlyTheRevokedUserAndOnlyOnTheNamedDevice) {
    const QString here = QStringLiteral("kassa-1");
    const std::optional<QString> u1 = QStringLiteral("u1");
    // The arguments are the revoked user, the device named, the user signed in here and this
    // device. No device named means the revoke holds on every device.
    EXPECT_TRUE(hubSessieIntrekkingGeldtHier(QStringLiteral("u1"), std::nullopt, u1, here));
    // An empty device text counts the same as none named.
    EXPECT_TRUE(hubSessieIntrekkingGeldtHier(QStringLiteral("u1"), QString(), u1, here));
    EXPECT_TRUE(hubSessieIntrekkingGeldtHier(QStringLiteral("u1"), here, u1, here));
    EXPECT_FALSE(hubSessieIntrekkingGeldtHier(QStringLiteral("u2"), std::nullopt, u1, here));
    // Nobody revoked and nobody signed in must not match as two equal blanks.
    EXPECT_FALSE(hubSessieIntrekkingGeldtHier(QString(), std::nullopt, std::nullopt, here));
    EXPECT_FALSE(hubSessieIntrekkingGeldtHier(QStringLiteral("u1"), QStringLiteral("kassa-2"), u1, here));
    // This device named, but another operator (or nobody) signed in here now.
    EXPECT_FALSE(hubSessieIntrekkingGeldtHier(QStringLiteral("u2"), here, u1, here));
    EXPECT_FALSE(hubSessieIntrekkingGeldtHier(QStringLiteral("u1"), here, std::nullopt, here));
    EXPECT_FALSE(hubSessieIntrekkingGeldtHier(QString(), here, u1, here));
}

TEST(HubEventReactionsTest, RefusedClaimsAndTheListReloadFollowTheEventType) {
    EXPECT_EQ(hubClaimGeweigerdMelding(QStringLiteral("table.claim_denied"))->text,
              QStringLiteral("Tafel is al in gebruik op een andere kassa."));
    EXPECT_EQ(hubClaimGeweigerdMelding(QStringLiteral("parked.claim_denied"))->text,
              QStringLiteral("Bon is al in gebruik op een andere kassa."));
    // A claim that succeeded gives no notice; only the refusals have a text.
    EXPECT_EQ(hubClaimGeweigerdMelding(QStringLiteral("table.claimed")), std::nullopt);
    // A refused claim stands in this list too: besides its notice it makes the lists reload, as
    // they evidently lagged behind the other register.
    for (const char* type : {"table.claimed", "parked.order.updated", "order.snapshot.removed",
                             "device.online", "device.offline", "table.claim_denied"})
        EXPECT_TRUE(hubEventHerlaadtLijsten(QString::fromLatin1(type))) << type;
    // The near misses matter here: "tables.x" merely starts with the same letters as the table
    // events, and "order.updated" is not one of the order events that reload.
    for (const char* type : {"hub.restarted", "user.session.revoked", "order.updated", "device.slot_assigned",
                             "tables.x", "kds.ticket"})
        EXPECT_FALSE(hubEventHerlaadtLijsten(QString::fromLatin1(type))) << type;
}

TEST(BackgroundLinkRulesTest, WaitingKitchenTicketsAreToldWhenTheyGrowAndWhenAllGotThrough) {
    struct Step {
        int last;
        int now;
        const char* text; // none: no notice
        int durationMs;
    };
    // Each step goes from the count last seen to the count now. From 1 to 3 the notice names the
    // full 3 and not the 2 that were added; from 3 to 2 nothing is said, because tickets are still
    // waiting; only reaching 0 from a higher count tells that all were delivered.
    const Step steps[] = {
        {0, 1,
         "Keukenbon nog niet bij de keuken. De kassa probeert het opnieuw zodra de hoofdkassa bereikbaar is.",
         8000},
        {1, 3,
         "3 keukenbonnen nog niet bij de keuken. De kassa probeert het opnieuw zodra de hoofdkassa "
         "bereikbaar "
         "is.",
         8000},
        {3, 2, nullptr, 0},
        {2, 0, "Keukenbonnen alsnog bezorgd.", 4000},
        {0, 0, nullptr, 0},
    };
    for (const Step& step : steps) {
        const std::optional<PosPageNotice> notice = keukenbonnenWachtMelding(step.last, step.now);
        if (!step.text) {
            EXPECT_EQ(notice, std::nullopt) << step.last << " -> " << step.now;
            continue;
        }
        ASSERT_TRUE(notice) << step.last << " -> " << step.now;
        EXPECT_EQ(notice->text, QString::fromUtf8(step.text));
        EXPECT_EQ(notice->durationMs, step.durationMs);
        EXPECT_FALSE(notice->persistent);
    }
}

TEST(BackgroundLinkRulesTest, TheRecoveryNoticeNamesEachKindInOrder) {
    struct Case {
        int completed, failed, reconciled, finalized;
        const char* text;
        const char* kind;
    };
    // The parts come in a fixed order: succeeded, failed, to be checked by hand. A finalized count
    // adds "en afgeboekt" to the succeeded part, as in the first row. As soon as one payment needs
    // a check by hand, the kind turns into a warning and the hint about the terminal is added at
    // the end.
    const Case cases[] = {
        {1, 2, 0, 1,
         "PIN herstel: 1 betaling hersteld als geslaagd en afgeboekt — 2 betalingen hersteld als mislukt",
         "default"},
        {0, 0, 1, 0, "PIN herstel: 1 betaling vereist handmatige controle — controleer pinautomaat",
         "warning"},
        {2, 0, 3, 0,
         "PIN herstel: 2 betalingen hersteld als geslaagd — 3 betalingen vereist handmatige controle — "
         "controleer pinautomaat",
         "warning"},
        {0, 1, 0, 0, "PIN herstel: 1 betaling hersteld als mislukt", "default"},
    };
    for (const Case& c : cases) {
        const std::optional<PosPageNotice> notice =
            ccvHerstelMelding(c.completed, c.failed, c.reconciled, c.finalized);
        ASSERT_TRUE(notice) << c.text;
        EXPECT_EQ(notice->text, QString::fromUtf8(c.text));
        EXPECT_EQ(notice->kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(notice->durationMs, 14000);
        EXPECT_EQ(notice->actionLabel, QStringLiteral("OK"));
        // The notice asks to be acknowledged with OK, unlike the kitchen notices above, which are
        // not persistent.
        EXPECT_TRUE(notice->persistent);
    }
    // Finalized only adds words to the succeeded part, so on its own it gives no notice, even at
    // 3.
    EXPECT_EQ(ccvHerstelMelding(0, 0, 0, 3), std::nullopt);
}

TEST(BackgroundLinkRulesTest, TheBusinessDayKeyIsTheLocalCalendarDay) {
    const QTimeZone amsterdam("Europe/Amsterdam");
    struct Case {
        QDateTime time;
        const char* key;
    };
    // The rows sit where a key can go wrong: both sides of midnight at New Year, a UTC moment that
    // is already the next day locally, 03:00 on the day summer time starts, which is the first
    // moment after the skipped hour, and a year that needs a leading zero to fill four digits.
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 31), QTime(23, 30), amsterdam), "2026-12-31"},
        {QDateTime(QDate(2027, 1, 1), QTime(0, 10), amsterdam), "2027-01-01"},
        // 23:30 UTC on 31 December is 00:30 on 1 January in Amsterdam.
        {QDateTime(QDate(2026, 12, 31), QTime(23, 30), QTimeZone::utc()), "2027-01-01"},
        {QDateTime(QDate(2026, 3, 29), QTime(3, 0), amsterdam), "2026-03-29"},
        {QDateTime(QDate(999, 2, 3), QTime(12, 0), amsterdam), "0999-02-03"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosShellPageState::_bedrijfsdagSleutel(c.time), QString::fromLatin1(c.key))
            << c.time.toString(Qt::ISODate).toStdString();
}

} // namespace hub_event_reactions_test
