/*
 * Runs gift cards through issuing, validating, redeeming and reversing against a temporary
 * database, and checks the returned value together with the rows left in the card and movement
 * tables. The time is fixed, and where ids or codes are compared they come from a numbered
 * sequence or a given list, so expected rows can be written out in full. Cards that a test needs
 * beforehand are stored directly through the repository, which leaves no movement behind. A
 * refused call is checked by dumping both tables to text before and after it and comparing the two
 * strings.
 */
#include "core/use_cases/gift_cards/gift_card_service.h"

#include "core/database/app_database.h"
#include "core/database/schema/gift_card_tables.h"
#include "core/repositories/money/gift_card_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include <vector>

using namespace venquil;

namespace gift_card_service_test {

using venquil::testing::TempAppDatabase;

namespace {

// Tenant and location of the cards that storedCard builds; a test that needs a mismatch passes
// "tenant-2" or "loc-2" instead.
const QString kTenant = QStringLiteral("tenant-1");
const QString kLocation = QStringLiteral("loc-1");
// Expiry times in these tests are set relative to this moment, down to one second on either side,
// so the service has to be given a clock fixed on it.
const QDateTime kNow = QDateTime(QDate(2025, 3, 10), QTime(10, 0), Qt::UTC);

// The issued value stays 1000 whatever balance is passed, which is the ceiling the reversal test
// runs into. Source "synced", version 1 and timestamps a day before kNow are chosen to differ from
// what a write by the service leaves, so a card that was not updated shows up. Expiry and
// redemption scope are left unset; a test that needs them fills them in on the returned copy.
GiftCardEntry storedCard(const QString& id, const QString& code, qint64 remaining, const QString& status) {
    GiftCardEntry card;
    card.id = id;
    card.tenantId = kTenant;
    card.locationId = kLocation;
    card.code = code;
    card.initialValueCents = 1000;
    card.remainingValueCents = remaining;
    card.currencyCode = QStringLiteral("EUR");
    card.status = status;
    card.issuedBySaleId = QStringLiteral("sale-0");
    card.version = 1;
    card.source = QStringLiteral("synced");
    card.createdAt = kNow.addDays(-1);
    card.updatedAt = kNow.addDays(-1);
    return card;
}

// Row order is the order of insertion, so back() gives the movement written by the latest call.
std::vector<schema::GiftCardTransaction> movementsOf(AppDatabase& d) {
    return schema::giftCardTransactionsTable().select(d.connection(), "ORDER BY rowid");
}

// Both queries have a fixed order, so two dumps of unchanged tables give equal strings. Movements
// are included as well as cards, since a refused call must not leave a movement without a card
// change either.
QString cardTablesText(AppDatabase& d) {
    QString text;
    for (const auto& row : schema::giftCardsTable().select(d.connection(), "ORDER BY id"))
        text += schema::giftCardsTable().toText(row) + QLatin1Char('\n');
    for (const auto& row : movementsOf(d))
        text += schema::giftCardTransactionsTable().toText(row) + QLatin1Char('\n');
    return text;
}

// Hands out the listed codes in turn, then repeats the last.
GiftCardCodeSource codesInTurn(std::vector<QString> codes) {
    // The counter sits behind a shared pointer for two reasons: copies of the returned function go
    // on counting together, and the lambda is not mutable, so it could not increment a counter
    // captured by value.
    auto next = std::make_shared<std::size_t>(0);
    return [codes = std::move(codes), next]() {
        // With two codes the draws use index 0, 1, 1, 1 and so on. The list must hold at least one
        // code, because size() - 1 on an empty vector wraps round to the largest std::size_t and
        // no longer limits the index to a valid element.
        const QString code = codes[std::min(*next, codes.size() - 1)];
        ++*next;
        return code;
    };
}

} // namespace

TEST(GiftCardServiceTest, GeneratedCodesUseThreeGroupsOfTheUnambiguousAlphabet) {
    const QRegularExpression pattern(
        QStringLiteral("^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$"));
    // One code shows only 12 characters of the alphabet; 500 codes give 6000 characters to check.
    // The assertion stops at the first code that breaks the pattern and prints it.
    for (int i = 0; i < 500; ++i) {
        const QString code = GiftCardService::generateCode();
        ASSERT_TRUE(pattern.match(code).hasMatch()) << code.toStdString();
    }
}

// Issues one card with a term and compares every field, both as returned and as read back, then
// issues a second one to show that the term is optional.
TEST(GiftCardServiceTest, IssuesAnActiveCardWithItsIssueMovement) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        FixedClock clock(kNow);
        SequenceIdSource ids(QStringLiteral("gc"));
        // One code for each of the two cards issued below, so the second call does not meet a code
        // that is already taken.
        GiftCardService service(
            d, clock, ids, codesInTurn({QStringLiteral("ABCD-EFGH-JKLM"), QStringLiteral("MNPQ-RSTU-VWXY")}));
        // The last two arguments are the term in days and the value in cents.
        const GiftCardEntry card = service.createGiftCard(QStringLiteral("prod-kado"), kLocation, kNow,
                                                          QStringLiteral("issued_location_only"),
                                                          QStringLiteral("sale-1"), kTenant, 30, 2500);

        GiftCardEntry expected;
        // The card takes the first id of the sequence and its movement the second, gc-2, so this
        // also fixes the order in which the service draws them.
        expected.id = QStringLiteral("gc-1");
        expected.tenantId = kTenant;
        expected.locationId = kLocation;
        expected.code = QStringLiteral("ABCD-EFGH-JKLM");
        expected.initialValueCents = 2500;
        expected.remainingValueCents = 2500;
        expected.currencyCode = QStringLiteral("EUR");
        expected.status = QStringLiteral("active");
        // The term of 30 days counts as 30 * 24 = 720 hours from the moment of issue, which ends
        // on 9 April 2025 at 10:00 UTC.
        expected.expiresAt = kNow.addSecs(720 * 3600);
        expected.issuedBySaleId = QStringLiteral("sale-1");
        expected.version = 1;
        expected.source = QStringLiteral("local");
        expected.createdAt = kNow;
        expected.updatedAt = kNow;
        expected.redemptionScope = QStringLiteral("issued_location_only");
        expected.linkedProductId = QStringLiteral("prod-kado");
        EXPECT_EQ(card, expected);
        // The stored row is compared as well as the returned value, so a field that is filled in
        // but not saved, or saved differently, is noticed.
        EXPECT_EQ(GiftCardRepository(d).findById(card.id), expected);

        const auto movements = movementsOf(d);
        ASSERT_EQ(movements.size(), 1u);
        // Amount and balance are both 2500 because an issue starts from nothing. The extra
        // parentheses around the expected value are required: the preprocessor does not treat
        // braces as grouping, so the commas inside them would split the macro arguments.
        EXPECT_EQ(movements[0], (schema::GiftCardTransaction{QStringLiteral("gc-2"), card.id, kTenant,
                                                             QStringLiteral("issued"), 2500, 2500,
                                                             QStringLiteral("sale-1"), std::nullopt, kNow}));

        // Without a term the card must get no expiry at all, rather than one equal to the moment
        // of issue.
        const GiftCardEntry open = service.createGiftCard(
            std::nullopt, kLocation, kNow, QString(), QStringLiteral("sale-2"), kTenant, std::nullopt, 500);
        EXPECT_FALSE(open.expiresAt.has_value());
    });
}

// Covers three outcomes of a collision: a free code on the second draw, an error when no draw is
// free, and no collision at all when the code belongs to another tenant.
TEST(GiftCardServiceTest, ATakenCodeIsDrawnAgainAndRefusedWhenEveryDrawIsTaken) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        GiftCardRepository(d).create(storedCard(QStringLiteral("old"), QStringLiteral("AAAA-BBBB-CCCC"), 1000,
                                                QStringLiteral("active")));
        FixedClock clock(kNow);
        SequenceIdSource ids(QStringLiteral("gc"));

        // The same letters in another spelling count as taken.
        GiftCardService redraw(
            d, clock, ids, codesInTurn({QStringLiteral("aaaa bbbb cccc"), QStringLiteral("DDDD-EEEE-FFFF")}));
        // The first draw, "aaaa bbbb cccc", matches the stored AAAA-BBBB-CCCC once case and
        // separators are ignored, so the card has to end up with the second code.
        const auto card = redraw.createGiftCard(std::nullopt, kLocation, kNow, QString(),
                                                QStringLiteral("sale-1"), kTenant, std::nullopt, 1000);
        EXPECT_EQ(card.code, QStringLiteral("DDDD-EEEE-FFFF"));

        // Taken after the redrawn card was stored, so the dump already holds two cards and the
        // issue movement of the second.
        const QString before = cardTablesText(d);
        // A list of one code repeats it for ever, so the service can only return if it limits its
        // number of draws. The test does not fix what that limit is.
        GiftCardService alwaysTaken(d, clock, ids, codesInTurn({QStringLiteral("AAAA-BBBB-CCCC")}));
        try {
            alwaysTaken.createGiftCard(std::nullopt, kLocation, kNow, QString(), QStringLiteral("sale-2"),
                                       kTenant, std::nullopt, 1000);
            ADD_FAILURE() << "a taken code was stored";
        } catch (const GiftCardStateError& error) {
            // Only the code before the colon is compared, which leaves the wording after it free
            // to change.
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("gift_card.code_in_use:")));
        }
        EXPECT_EQ(cardTablesText(d), before);

        // Another tenant may use the same code.
        const auto foreign =
            alwaysTaken.createGiftCard(std::nullopt, kLocation, kNow, QString(), QStringLiteral("sale-3"),
                                       QStringLiteral("tenant-2"), std::nullopt, 1000);
        // The service that was refused a moment ago succeeds here with the same code, so the
        // tenant is the only difference: codes have to be unique per tenant, not across the
        // database.
        EXPECT_EQ(foreign.code, QStringLiteral("AAAA-BBBB-CCCC"));
    });
}

// Each row stores one card and presents a code for it. Several rows satisfy more than one reason,
// and those pin down which one is reported.
TEST(GiftCardServiceTest, ValidateAnswersTheFirstReasonThatApplies) {
    struct Case {
        const char* name;
        GiftCardEntry card;
        QString presented;
        QString tenant;
        QString location;
        std::optional<QString> errorCode; // none: valid
    };
    // Shorthand for the rows below, which differ mainly in status and balance.
    const auto card = [](const char* status, qint64 remaining) {
        return storedCard(QStringLiteral("card-1"), QStringLiteral("ABCD-EFGH-JKLM"), remaining,
                          QString::fromLatin1(status));
    };
    // One second past and one second ahead of the clock. An expiry equal to the clock is tried in
    // the redeem test, where the card is refused.
    auto expired = card("active", 500);
    expired.expiresAt = kNow.addSecs(-1);
    auto notYetExpired = card("active", 500);
    notYetExpired.expiresAt = kNow.addSecs(1);
    auto localOnly = card("active", 500);
    localOnly.redemptionScope = QStringLiteral("issued_location_only");
    // Still limited to its issuing location, but with none recorded there is nothing to compare
    // against, so it is accepted at "loc-2".
    auto localOnlyWithoutLocation = localOnly;
    localOnlyWithoutLocation.locationId = std::nullopt;
    const QString code = QStringLiteral("ABCD-EFGH-JKLM");
    const QString other = QStringLiteral("loc-2");
    // The redeemed card also has a balance of 0 and must answer already_redeemed, so status is
    // judged before balance. A card of another tenant gives the same not_found as a code that does
    // not exist.
    const std::vector<Case> cases{
        {"valid", card("active", 500), code, kTenant, kLocation, std::nullopt},
        {"lower case with spaces", card("active", 500), QStringLiteral(" abcd efgh jklm "), kTenant,
         kLocation, std::nullopt},
        {"unknown code", card("active", 500), QStringLiteral("ZZZZ-ZZZZ-ZZZZ"), kTenant, kLocation,
         QStringLiteral("gift_card.not_found")},
        {"another tenant", card("active", 500), code, QStringLiteral("tenant-2"), kLocation,
         QStringLiteral("gift_card.not_found")},
        {"redeemed", card("redeemed", 0), code, kTenant, kLocation,
         QStringLiteral("gift_card.already_redeemed")},
        {"cancelled", card("cancelled", 500), code, kTenant, kLocation,
         QStringLiteral("gift_card.cancelled")},
        {"expired status", card("expired", 500), code, kTenant, kLocation,
         QStringLiteral("gift_card.expired")},
        {"expiry passed", expired, code, kTenant, kLocation, QStringLiteral("gift_card.expired")},
        {"expiry ahead", notYetExpired, code, kTenant, kLocation, std::nullopt},
        {"no balance", card("active", 0), code, kTenant, kLocation, QStringLiteral("gift_card.no_balance")},
        {"other location", localOnly, code, kTenant, other, QStringLiteral("gift_card.wrong_location")},
        {"own location", localOnly, code, kTenant, kLocation, std::nullopt},
        {"card without location", localOnlyWithoutLocation, code, kTenant, other, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A database per row, because the rows all store a card with the id "card-1" and the same
        // code.
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            GiftCardRepository(d).create(c.card);
            FixedClock clock(kNow);
            const auto result = GiftCardService(d, clock).validate(c.presented, c.location, c.tenant);
            EXPECT_EQ(result.valid, !c.errorCode.has_value());
            EXPECT_EQ(result.errorCode, c.errorCode);
            // A refused code returns no card even when one was found, so callers have only the
            // error code to go on. The explicit std::optional gives both branches of the
            // conditional a common type; nullopt and a bare GiftCardEntry have none.
            EXPECT_EQ(result.card, c.errorCode ? std::nullopt : std::optional<GiftCardEntry>(c.card));
        });
    }
}

// Redeems one card three times. The steps build on each other, so their order matters.
TEST(GiftCardServiceTest, RedeemsInPartsUntilSpentWithAMovementPerChange) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        GiftCardRepository(d).create(storedCard(QStringLiteral("card-1"), QStringLiteral("ABCD-EFGH-JKLM"),
                                                1000, QStringLiteral("active")));
        FixedClock clock(kNow);
        SequenceIdSource ids(QStringLiteral("mv"));
        GiftCardService service(d, clock, ids);

        struct Step {
            qint64 amount;
            qint64 taken;
            qint64 left;
            const char* status;
        };
        // From a balance of 1000: -50 takes nothing, 300 leaves 700, and 1500 takes just the 700
        // that is left and turns the card to "redeemed". Asking for too much is therefore not an
        // error; the caller has to read the returned amount.
        const std::vector<Step> steps{
            {-50, 0, 1000, "active"}, {300, 300, 700, "active"}, {1500, 700, 0, "redeemed"}};
        qint64 version = 1;
        for (const auto& step : steps) {
            SCOPED_TRACE(step.amount);
            // The code is given in lower case without hyphens, although it was stored as
            // ABCD-EFGH-JKLM.
            EXPECT_EQ(service.redeem(QStringLiteral("abcdefghjklm"), kNow, step.amount,
                                     QStringLiteral("sale-9"), kTenant),
                      step.taken);
            const auto card = GiftCardRepository(d).findById(QStringLiteral("card-1"));
            ASSERT_TRUE(card);
            EXPECT_EQ(card->remainingValueCents, step.left);
            EXPECT_EQ(card->status, QString::fromLatin1(step.status));
            // The version goes up by one on each call, including the first, which takes 0 cents;
            // that call also writes a movement of 0.
            EXPECT_EQ(card->version, ++version);
            EXPECT_EQ(card->source, QStringLiteral("local"));
            EXPECT_EQ(card->updatedAt, kNow);
            const auto movement = movementsOf(d).back();
            EXPECT_EQ(movement.type, QStringLiteral("redeemed"));
            // Redemptions are booked as negative amounts, so the 300 cents of the second step
            // appear as -300 with a balance of 700.
            EXPECT_EQ(movement.amountCents, -step.taken);
            EXPECT_EQ(movement.balanceAfterCents, step.left);
            EXPECT_EQ(movement.saleId, QStringLiteral("sale-9"));
        }
        // Three steps give three movements; the card was stored through the repository and so has
        // no issue movement.
        EXPECT_EQ(movementsOf(d).size(), steps.size());
    });
}

// Four different causes that must all end in the same error text and leave both tables untouched.
TEST(GiftCardServiceTest, RedeemRefusesUnusableCardsAndWritesNothing) {
    struct Case {
        const char* name;
        GiftCardEntry card;
        QString tenant;
    };
    auto expired =
        storedCard(QStringLiteral("card-1"), QStringLiteral("ABCD-EFGH-JKLM"), 500, QStringLiteral("active"));
    // Expiry equal to the moment of redemption: the card counts as expired from that second on,
    // not one second later.
    expired.expiresAt = kNow;
    const std::vector<Case> cases{
        {"spent",
         storedCard(QStringLiteral("card-1"), QStringLiteral("ABCD-EFGH-JKLM"), 0,
                    QStringLiteral("redeemed")),
         kTenant},
        {"expired at this moment", expired, kTenant},
        {"cancelled",
         storedCard(QStringLiteral("card-1"), QStringLiteral("ABCD-EFGH-JKLM"), 500,
                    QStringLiteral("cancelled")),
         kTenant},
        {"another tenant",
         storedCard(QStringLiteral("card-1"), QStringLiteral("ABCD-EFGH-JKLM"), 500,
                    QStringLiteral("active")),
         QStringLiteral("tenant-2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase temp;
        temp.run([&](AppDatabase& d) {
            GiftCardRepository(d).create(c.card);
            const QString before = cardTablesText(d);
            FixedClock clock(kNow);
            try {
                GiftCardService(d, clock).redeem(QStringLiteral("ABCD-EFGH-JKLM"), kNow, 100,
                                                 QStringLiteral("sale-9"), c.tenant);
                ADD_FAILURE() << "redeemed an unusable card";
            } catch (const GiftCardStateError& error) {
                // Unlike validate, redeem does not tell the causes apart; an expired card and one
                // of another tenant get the same message.
                EXPECT_STREQ(error.what(), "gift_card.invalid: Kadobon niet geldig of niet gevonden.");
            }
            EXPECT_EQ(cardTablesText(d), before);
        });
    }
}

TEST(GiftCardServiceTest, AReversalPutsTheRedeemedAmountBackWithItsOwnMovement) {
    TempAppDatabase temp;
    temp.run([&](AppDatabase& d) {
        GiftCardRepository(d).create(storedCard(QStringLiteral("card-1"), QStringLiteral("ABCD-EFGH-JKLM"),
                                                1000, QStringLiteral("active")));
        FixedClock clock(kNow);
        SequenceIdSource ids(QStringLiteral("mv"));
        GiftCardService service(d, clock, ids);
        // Empties the card so that its status becomes "redeemed". The steps below count up from
        // that zero balance, hence an assertion that stops the test if this goes wrong.
        ASSERT_EQ(service.redeem(QStringLiteral("ABCD-EFGH-JKLM"), kNow, 1000, QStringLiteral("pending_1"),
                                 kTenant),
                  1000);

        // The used-up card is active again; a reversal never lifts the balance above the issued value.
        struct Step {
            qint64 amount;
            qint64 restored;
            qint64 left;
            const char* status;
        };
        // From 0: 600 is restored in full; of 900 just 400 fits below the issued 1000; -5 restores
        // nothing but is still recorded as a movement of 0.
        const std::vector<Step> steps{
            {600, 600, 600, "active"}, {900, 400, 1000, "active"}, {-5, 0, 1000, "active"}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.amount);
            // Reversed five seconds after the redemption, so that updatedAt shows which of the two
            // calls wrote the card last.
            EXPECT_EQ(service.reverseRedemption(QStringLiteral(" abcd-efgh-jklm "), kNow.addSecs(5),
                                                step.amount, QStringLiteral("pending_1"), kTenant),
                      step.restored);
            const auto card = GiftCardRepository(d).findById(QStringLiteral("card-1"));
            ASSERT_TRUE(card);
            EXPECT_EQ(card->remainingValueCents, step.left);
            EXPECT_EQ(card->status, QString::fromLatin1(step.status));
            EXPECT_EQ(card->updatedAt, kNow.addSecs(5));
            const auto movement = movementsOf(d).back();
            EXPECT_EQ(movement.type, QStringLiteral("redemption_reversed"));
            // Holds the restored amount rather than the requested one, 400 for the step that asked
            // for 900, and is positive where a redemption is negative.
            EXPECT_EQ(movement.amountCents, step.restored);
            EXPECT_EQ(movement.balanceAfterCents, step.left);
            EXPECT_EQ(movement.saleId, QStringLiteral("pending_1"));
        }
        // The extra one is the redemption made before the steps, so four movements in total.
        EXPECT_EQ(movementsOf(d).size(), steps.size() + 1);

        const QString before = cardTablesText(d);
        try {
            // A code that matches no card is an error, whereas an amount too large for the card is
            // merely reduced.
            service.reverseRedemption(QStringLiteral("ZZZZ-ZZZZ-ZZZZ"), kNow, 100,
                                      QStringLiteral("pending_1"), kTenant);
            ADD_FAILURE() << "reversed onto an unknown card";
        } catch (const GiftCardStateError& error) {
            EXPECT_STREQ(error.what(), "gift_card.invalid: Kadobon niet geldig of niet gevonden.");
        }
        EXPECT_EQ(cardTablesText(d), before);
    });
}

} // namespace gift_card_service_test
