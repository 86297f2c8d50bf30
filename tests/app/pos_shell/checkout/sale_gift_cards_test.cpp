// The pure parts of selling gift cards: cards per line, the card for the main register and its outbox event,
// the print payload and the texts.

#include "app/pos_shell/checkout/sale_gift_cards.h"

#include "core/domain/sales/gift_card_entry.h"
#include "core/domain/sales/sale_entries.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/use_cases/gift_cards/kadobon_op_hoofdkassa.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

using namespace venquil;

namespace sale_gift_cards_test {

// Fills only the fields these tests need; pass std::nullopt as the product for a gift card line
// without one.
SaleLineEntry line(const QString& type, double quantity, qint64 unitPriceCents,
                   std::optional<QString> productId = QStringLiteral("prod-kado")) {
    SaleLineEntry entry;
    entry.lineType = type;
    entry.quantity = quantity;
    entry.unitPriceCents = unitPriceCents;
    entry.productId = std::move(productId);
    return entry;
}

// 2.5 giving 3 tells this rounding apart from rounding to even, which would give 2, and 1.49 must
// stay at 1. Returns give 0 and not a negative count. NaN and infinity have no integer value, so
// they have to be caught before the conversion and give 0 too.
TEST(SaleGiftCardsTest, CardsPerQuantityRoundHalvesAwayFromZeroAndNeverForAReturn) {
    const struct {
        double quantity;
        qint64 cards;
    } cases[] = {{2, 2},
                 {1, 1},
                 {1.5, 2},
                 {2.5, 3},
                 {1.49, 1},
                 {0.5, 1},
                 {0.4, 0},
                 {0, 0},
                 {-1, 0},
                 {-2.5, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(giftCardCountForQuantity(c.quantity), c.cards) << c.quantity;
}

TEST(SaleGiftCardsTest, OnlySoldGiftCardLinesWithAValueGiveCardsNumberedOverTheWholeSale) {
    // Two lines yield cards and three do not: a product, a returned card and a card without value.
    // The last line shows that a missing product id is no reason to skip a card.
    const std::vector<SaleLineEntry> lines = {
        line(QStringLiteral("gift_card"), 2, 2500),
        line(QStringLiteral("product"), 3, 250),
        line(QStringLiteral("gift_card"), -1, 1000), // returned
        line(QStringLiteral("gift_card"), 1, 0),     // no value
        line(QStringLiteral("gift_card"), 1, 1000, std::nullopt),
    };
    // The third field counts through over the lines: the first line gives 0 and 1, the last one 2.
    // Skipped lines use up no number.
    const std::vector<SaleGiftCardToIssue> expected = {
        {QStringLiteral("prod-kado"), 2500, 0},
        {QStringLiteral("prod-kado"), 2500, 1},
        {std::nullopt, 1000, 2},
    };
    EXPECT_EQ(saleGiftCardsToIssue(lines), expected);
    EXPECT_TRUE(saleGiftCardsToIssue({}).empty());

    // Amsterdam is one hour ahead of UTC on this date, so 13:00:05.999 becomes 12:00:05.999. The
    // 999 milliseconds make the next check run over into a new second.
    const QDateTime start(QDate(2026, 3, 2), QTime(13, 0, 5, 999), QTimeZone("Europe/Amsterdam"));
    EXPECT_EQ(saleGiftCardIssueTime(start, 0), QDateTime(QDate(2026, 3, 2), QTime(12, 0, 5, 999), Qt::UTC));
    // The card's number is added as milliseconds: 5.999 s plus 2 ms is 6.001 s. Cards of one sale
    // therefore get different issue times, in the order of their numbers.
    EXPECT_EQ(saleGiftCardIssueTime(start, 2), QDateTime(QDate(2026, 3, 2), QTime(12, 0, 6, 1), Qt::UTC));
}

TEST(SaleGiftCardsTest, ACardForTheMainRegisterTravelsInItsMapFormUnderItsOwnKey) {
    const QDateTime issuedAt(QDate(2026, 3, 2), QTime(12, 0, 0, 1), Qt::UTC);
    // The values are matched by position, so a new field in the struct has to be added here in the
    // same place.
    SaleGiftCardFacts facts{QStringLiteral("card-1"),
                            QStringLiteral("ABCD-EFGH-JKLM"),
                            QStringLiteral("tenant-1"),
                            QStringLiteral("loc-hub"),
                            QStringLiteral("sale-1"),
                            QStringLiteral("prod-kado"),
                            2500,
                            issuedAt,
                            30,
                            QStringLiteral("location")};
    const GiftCardEntry card = newSaleGiftCard(facts);
    EXPECT_EQ(card.initialValueCents, 2500);
    // Nothing has been spent yet, so the remaining value starts equal to the initial one.
    EXPECT_EQ(card.remainingValueCents, 2500);
    EXPECT_EQ(card.currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(card.status, QStringLiteral("active"));
    EXPECT_EQ(card.version, 1);
    EXPECT_EQ(card.source, QStringLiteral("local"));
    // Thirty days after 2 March is 1 April 2026, at the same time of day in UTC.
    EXPECT_EQ(card.expiresAt, std::optional<QDateTime>(issuedAt.addDays(30)));
    EXPECT_EQ(card.createdAt, issuedAt);
    EXPECT_EQ(card.updatedAt, issuedAt);
    EXPECT_EQ(card.locationId, std::optional<QString>("loc-hub"));
    // Only the facts change here; the card made above keeps its expiry, which the read-back at the
    // end relies on.
    facts.validityDays = std::nullopt;
    EXPECT_EQ(newSaleGiftCard(facts).expiresAt, std::nullopt);

    const SyncEventOutboxInsert event = satelliteGiftCardOutboxEvent(
        card, QStringLiteral("tenant-1"), QStringLiteral("loc-hub"), QStringLiteral("dev-2"));
    // The card's id serves as both ids of the event and inside its key, so building the event
    // again for the same card gives the same key. The time is the card's issue time and not the
    // moment of sending.
    EXPECT_EQ(event, (SyncEventOutboxInsert{QStringLiteral("card-1"), QStringLiteral("card-1"),
                                            QStringLiteral("kadobon:card-1"), QStringLiteral("tenant-1"),
                                            QStringLiteral("loc-hub"), QStringLiteral("dev-2"),
                                            QStringLiteral("gift_card.issued.satellite"), 1,
                                            jsonText(kadobonNaarMap(card)), issuedAt}));
    // The main register reads the same card back.
    const std::optional<GiftCardEntry> read =
        kadobonUitMap(Json::parse(event.payloadJson.toStdString()), QStringLiteral("loc-hub"),
                      QStringLiteral("tenant-1"), QDateTime::currentDateTimeUtc());
    // Without a card there is nothing to dereference below, so the test stops here.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->code, card.code);
    // The expiry ends in a single millisecond, so a map form that drops fractions of a second
    // would fail here.
    EXPECT_EQ(read->expiresAt, card.expiresAt);
}

TEST(SaleGiftCardsTest, ThePrintPayloadHasItsKeysInOrderAndNullWithoutExpiry) {
    GiftCardEntry card;
    card.code = QStringLiteral("ABCD-EFGH-JKLM");
    card.initialValueCents = 2500;
    // Written as UTC with three digits for the milliseconds: 13:00:00.005 in Amsterdam becomes
    // 12:00:00.005Z.
    card.expiresAt = QDateTime(QDate(2027, 3, 2), QTime(13, 0, 0, 5), QTimeZone("Europe/Amsterdam"));
    // Compared as plain text and not as parsed JSON, since parsing would hide a change in the
    // order of the keys. The quotes in the shop name have to come out escaped.
    EXPECT_EQ(
        giftCardPrintPayload(card, QStringLiteral("Café \"De Hoek\""), QStringLiteral("bon")),
        QStringLiteral(R"({"code":"ABCD-EFGH-JKLM","initialValueCents":2500,"shopName":"Café \"De Hoek\"",)"
                       R"("expiresAt":"2027-03-02T12:00:00.005Z","targetId":"bon"})"));
    card.expiresAt = std::nullopt;
    // A null shop name becomes an empty string, while a missing expiry becomes a JSON null and its
    // key stays in place.
    EXPECT_EQ(
        giftCardPrintPayload(card, QString(), QStringLiteral("p1")),
        QStringLiteral(
            R"({"code":"ABCD-EFGH-JKLM","initialValueCents":2500,"shopName":"","expiresAt":null,"targetId":"p1"})"));
}

TEST(SaleGiftCardsTest, LineNamesAndFailureNotices) {
    // Amounts get a decimal comma and always two digits for the cents, so 5 reads 0,05 and 1005
    // reads 10,05. For -150 the minus comes once, after the euro sign, and not again before the
    // cents.
    const struct {
        qint64 cents;
        const char* name;
    } names[] = {{2500, "Kadobon € 25,00"},
                 {1005, "Kadobon € 10,05"},
                 {5, "Kadobon € 0,05"},
                 {-150, "Kadobon € -1,50"}};
    for (const auto& c : names)
        EXPECT_EQ(giftCardLineName(c.cents), QString::fromUtf8(c.name));

    // No failed cards means no notice at all.
    EXPECT_EQ(giftCardFailureNotice({}), QString());
    EXPECT_EQ(giftCardFailureNotice({QStringLiteral("ABCD-EFGH-JKLM")}),
              QStringLiteral("Kadobon ABCD-EFGH-JKLM kon niet worden uitgegeven of afgedrukt."));
    // More than one code changes both the noun and the verb to the plural, with the codes joined
    // by a comma and a space.
    EXPECT_EQ(giftCardFailureNotice({QStringLiteral("AAAA-AAAA-AAAA"), QStringLiteral("BBBB-BBBB-BBBB")}),
              QStringLiteral(
                  "Kadobonnen AAAA-AAAA-AAAA, BBBB-BBBB-BBBB konden niet worden uitgegeven of afgedrukt."));
}

} // namespace sale_gift_cards_test
