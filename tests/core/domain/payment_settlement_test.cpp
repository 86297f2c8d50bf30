/*
 * Checks how payment lines settle an order total: rounding to five cents, splitting what was paid
 * too much, and turning that excess into change, tip or cashback. Amounts are cents, positive for
 * sales and negative for refunds. The order of the lines matters, because the line that completes
 * the total decides whether rounding applies. Results are flattened to one string, either the
 * figures or the issue, so each table row states its full outcome.
 */
#include "core/domain/sales/payment_settlement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace venquil::payment_settlement_test {
namespace {

using Lines = std::vector<PaymentSettlementLineInput>;

// The last value marks the line as one that may round.
PaymentSettlementLineInput cash(qint64 cents) {
    return {QStringLiteral("cash"), cents, true};
}
// Shows that the method name alone does not bring rounding; the flag has to be set as well.
PaymentSettlementLineInput cashUnrounded(qint64 cents) {
    return {QStringLiteral("cash"), cents, false};
}
PaymentSettlementLineInput card(qint64 cents) {
    return {QStringLiteral("card"), cents, false};
}
PaymentSettlementLineInput method(const char* name, qint64 cents) {
    return {QString::fromLatin1(name), cents, false};
}

std::string issueText(const ValidationIssue& issue) {
    return (issue.reasonCode + QStringLiteral(": ") + issue.message).toStdString();
}

// The issue is looked at first, since the buckets are read without a check and must be there when
// no issue is set.
std::string describe(const PaymentExcessBucketsOutcome& outcome) {
    if (outcome.issue)
        return issueText(*outcome.issue);
    const PaymentExcessBuckets& b = *outcome.buckets;
    return "paid " + std::to_string(b.paidTotalCents) + " cash " + std::to_string(b.cashExcessCents) +
           " electronic " + std::to_string(b.electronicExcessCents) + " rounding " +
           std::to_string(b.roundingCents);
}

std::string describe(const PaymentSettlementOutcome& outcome) {
    if (outcome.issue)
        return issueText(*outcome.issue);
    const PaymentSettlementSnapshot& s = *outcome.snapshot;
    return "paid " + std::to_string(s.paidTotalCents) + " rounding " + std::to_string(s.roundingCents) +
           " change " + std::to_string(s.changeCents) + " tip " + std::to_string(s.tipCents) + " cashback " +
           std::to_string(s.cashbackCents) + " difference " + std::to_string(s.settlementDifferenceCents);
}

TEST(PaymentSettlementTest, RoundsToFiveCentsSymmetrically) {
    // Goes to the nearest multiple of five: 1002 becomes 1000 and 1003 becomes 1005. Negative
    // amounts mirror this, so -3 gives -5. Adding 2 before an integer division would fail that
    // row, because C++ truncates toward zero and (-3 + 2) / 5 is 0.
    const std::vector<std::pair<qint64, qint64>> cases = {
        {0, 0},   {1, 0},   {2, 0},    {3, 5},       {4, 5},       {5, 5},         {6, 5},
        {7, 5},   {8, 10},  {9, 10},   {10, 10},     {-1, 0},      {-2, 0},        {-3, -5},
        {-4, -5}, {-7, -5}, {-8, -10}, {1002, 1000}, {1003, 1005}, {-1002, -1000}, {-1003, -1005},
    };
    for (const auto& [cents, expected] : cases)
        EXPECT_EQ(roundToFiveCents(cents), expected) << cents;
}

TEST(PaymentSettlementTest, OnlyTheCashMethodIsCash) {
    EXPECT_TRUE(isCashPaymentMethodId(QStringLiteral("cash")));
    // The id is compared exactly, without trimming or ignoring case.
    for (const char* other : {"card", "Cash", " cash", "voucher", ""})
        EXPECT_FALSE(isCashPaymentMethodId(QString::fromLatin1(other))) << other;
}

TEST(PaymentSettlementTest, RoundingOnlyWhenARoundingPaymentCompletesTheTotal) {
    struct Case {
        const char* what;
        qint64 total;
        Lines lines;
        qint64 expected;
    };
    // Rounding is the rounded rest minus the exact rest at the line that completes the total. With
    // 1002, card 500 leaves 502, which rounds to 500, so cash 500 finishes it at -2. With cash
    // first, 500 falls short of 1000, and the card line after it can't round, so the result is 0.
    // Cash 1004 on 1003 misses the rounded 1005 but covers the exact total, so nothing is rounded.
    // Refunds work the same way with negative amounts: -1002 becomes -1000, a rounding of 2.
    const std::vector<Case> cases = {
        {"cash rounds the total up", 1003, {cash(1005)}, 2},
        {"cash rounds the total down", 1002, {cash(1000)}, -2},
        {"cash pays more than the rounded total", 1002, {cash(2000)}, -2},
        {"card then cash rounds the rest", 1002, {card(500), cash(500)}, -2},
        {"cash first does not complete the total", 1002, {cash(500), card(500)}, 0},
        {"card completes the total", 1002, {card(1002)}, 0},
        {"method without rounding", 1002, {cashUnrounded(1002)}, 0},
        {"cash short of the rounded rest settles exactly", 1003, {cash(1004)}, 0},
        {"lines against the direction are skipped", 1002, {card(-300), cash(1000)}, -2},
        {"nothing open", 0, {cash(500)}, 0},
        {"rest of 2 cents rounds away", 2, {cash(1)}, -2},
        {"nothing completes the total", 1003, {card(500)}, 0},
        {"no lines", 1003, {}, 0},
        {"refund cash rounds toward the customer", -1002, {cash(-1000)}, 2},
        {"refund card", -1002, {card(-1002)}, 0},
        {"refund skips positive lines", -1003, {card(500), cash(-1005)}, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(computePaymentRoundingCents(c.total, c.lines), c.expected) << c.what;
}

TEST(PaymentSettlementTest, ExcessBuckets) {
    struct Case {
        const char* what;
        qint64 total;
        Lines lines;
        std::string expected;
    };
    // For a sale, paid equals total plus rounding plus both excesses: 2000 = 1002 - 2 + 1000.
    // Excess goes to the kind of line that caused it: card 1100 on 1000 gives 100 electronic, and
    // the cash 500 after it is excess in full. Voucher and account may not overpay, not even by
    // one cent after the card has covered the total, while another method such as
    // "mixed_component" counts as electronic. Cash 500 then card 500 on 1002 stays two cents
    // short, because the cash line did not complete the total.
    const std::vector<Case> cases = {
        {"no lines", 1000, {}, "validation.invalid_state: Geen betalingen om af te rekenen."},
        {"negative line", 1000, {card(1000), cash(-5)}, "validation.invalid_state: Negatieve betaalregel."},
        {"shortfall",
         1002,
         {cash(500), card(500)},
         "validation.invalid_state: Completed payment total must cover order total."},
        {"exact rounded cash", 1003, {cash(1005)}, "paid 1005 cash 0 electronic 0 rounding 2"},
        {"cash excess after rounding", 1002, {cash(2000)}, "paid 2000 cash 1000 electronic 0 rounding -2"},
        {"card excess", 1000, {card(1200)}, "paid 1200 cash 0 electronic 200 rounding 0"},
        {"payments after completion are wholly excess",
         1000,
         {card(1000), cash(500)},
         "paid 1500 cash 500 electronic 0 rounding 0"},
        {"both kinds of excess",
         1000,
         {card(1100), cash(500)},
         "paid 1600 cash 500 electronic 100 rounding 0"},
        {"voucher excess",
         1000,
         {method("voucher", 1200)},
         "validation.invalid_state: Te veel betaald voor deze betaalmethode."},
        {"account excess",
         1000,
         {card(1000), method("account", 1)},
         "validation.invalid_state: Te veel betaald voor deze betaalmethode."},
        {"voucher exactly covered",
         1000,
         {method("voucher", 1000)},
         "paid 1000 cash 0 electronic 0 rounding 0"},
        {"other methods count as electronic",
         1000,
         {method("mixed_component", 1300)},
         "paid 1300 cash 0 electronic 300 rounding 0"},
        {"zero total", 0, {cash(500)}, "paid 500 cash 500 electronic 0 rounding 0"},
        // A negative total is no sale: nothing is credited beyond what was paid.
        {"negative total", -1000, {cash(500)}, "paid 500 cash 500 electronic 0 rounding 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(computePaymentExcessBuckets(c.total, c.lines)), c.expected) << c.what;
}

TEST(PaymentSettlementTest, SaleSettlement) {
    struct Case {
        const char* what;
        bool cashbackAllowed;
        bool tipsAllowed;
        // The two choices are separate because they accept different words: change or tip for
        // cash, cashback or tip for card. A word from the other list is reported as invalid.
        std::optional<QString> cashResolution;
        std::optional<QString> electronicResolution;
        qint64 total;
        Lines lines;
        std::string expected;
    };
    const auto none = std::nullopt;
    // Wraps a literal in an optional, so that a blank choice can be written apart from no choice
    // at all.
    const auto text = [](const char* t) { return std::optional<QString>(QString::fromLatin1(t)); };
    // Change needs neither permission, but tip and cashback each need their own. A choice is
    // trimmed, and one that is blank counts as missing. When both kinds of excess lack a choice,
    // the cash question comes first, so the user gets one question at a time. Choices are read
    // only where there is an excess: "nonsense" passes when card 1000 exactly pays 1000. An
    // overpaid voucher fails with both permissions on, as no choice can resolve it.
    const std::vector<Case> cases = {
        {"rounded cash",
         false,
         false,
         none,
         none,
         1003,
         {cash(1005)},
         "paid 1005 rounding 2 change 0 tip 0 cashback 0 difference 0"},
        {"card then rounding cash",
         false,
         false,
         none,
         none,
         1002,
         {card(500), cash(500)},
         "paid 1000 rounding -2 change 0 tip 0 cashback 0 difference 0"},
        {"cash first leaves a shortfall",
         false,
         false,
         none,
         none,
         1002,
         {cash(500), card(500)},
         "validation.invalid_state: Completed payment total must cover order total."},
        {"cash excess as change",
         false,
         false,
         text("change"),
         none,
         1002,
         {cash(2000)},
         "paid 2000 rounding -2 change 1000 tip 0 cashback 0 difference 0"},
        {"cash excess without a choice",
         false,
         false,
         none,
         none,
         1002,
         {cash(2000)},
         "checkout.overpayment_intent_required: Kies wisselgeld of fooi voor het contante verschil."},
        {"cash excess with a blank choice",
         false,
         false,
         text("  "),
         none,
         1002,
         {cash(2000)},
         "checkout.overpayment_intent_required: Kies wisselgeld of fooi voor het contante verschil."},
        {"cash choice is trimmed",
         false,
         false,
         text(" change "),
         none,
         1000,
         {cash(1500)},
         "paid 1500 rounding 0 change 500 tip 0 cashback 0 difference 0"},
        {"cash excess as tip",
         false,
         true,
         text("tip"),
         none,
         1000,
         {cash(1500)},
         "paid 1500 rounding 0 change 0 tip 500 cashback 0 difference 0"},
        {"cash tip not allowed",
         false,
         false,
         text("tip"),
         none,
         1000,
         {cash(1500)},
         "checkout.tip_not_allowed: Fooi is uitgeschakeld voor deze locatie."},
        {"unknown cash choice",
         false,
         true,
         text("cashback"),
         none,
         1000,
         {cash(1500)},
         "checkout.invalid_overpayment_resolution: Ongeldige keuze voor contant verschil."},
        {"card excess without a choice",
         true,
         true,
         none,
         none,
         1000,
         {card(1200)},
         "checkout.overpayment_intent_required: Kies cashback of fooi voor het pin/card verschil."},
        {"cashback not allowed",
         false,
         true,
         none,
         text("cashback"),
         1000,
         {card(1200)},
         "checkout.cashback_not_allowed: Cashback is uitgeschakeld voor deze locatie."},
        {"cashback",
         true,
         false,
         none,
         text("cashback"),
         1000,
         {card(1200)},
         "paid 1200 rounding 0 change 0 tip 0 cashback 200 difference 0"},
        {"card excess as tip",
         false,
         true,
         none,
         text("tip"),
         1000,
         {card(1200)},
         "paid 1200 rounding 0 change 0 tip 200 cashback 0 difference 0"},
        {"card tip not allowed",
         true,
         false,
         none,
         text("tip"),
         1000,
         {card(1200)},
         "checkout.tip_not_allowed: Fooi is uitgeschakeld voor deze locatie."},
        {"unknown card choice",
         true,
         true,
         none,
         text("change"),
         1000,
         {card(1200)},
         "checkout.invalid_overpayment_resolution: Ongeldige keuze voor pin/card verschil."},
        {"both excesses as tip add up",
         false,
         true,
         text("tip"),
         text("tip"),
         1000,
         {card(1100), cash(500)},
         "paid 1600 rounding 0 change 0 tip 600 cashback 0 difference 0"},
        {"change and cashback",
         true,
         false,
         text("change"),
         text("cashback"),
         1000,
         {card(1100), cash(500)},
         "paid 1600 rounding 0 change 500 tip 0 cashback 100 difference 0"},
        {"cash choice is asked before the card choice",
         true,
         true,
         none,
         none,
         1000,
         {card(1100), cash(500)},
         "checkout.overpayment_intent_required: Kies wisselgeld of fooi voor het contante verschil."},
        {"stale choices are ignored",
         false,
         false,
         text("nonsense"),
         text("nonsense"),
         1000,
         {card(1000)},
         "paid 1000 rounding 0 change 0 tip 0 cashback 0 difference 0"},
        {"voucher overpaid",
         true,
         true,
         none,
         none,
         1000,
         {method("voucher", 1200)},
         "validation.invalid_state: Te veel betaald voor deze betaalmethode."},
        {"payments after completion",
         false,
         false,
         text("change"),
         none,
         1000,
         {card(1000), cash(500)},
         "paid 1500 rounding 0 change 500 tip 0 cashback 0 difference 0"},
        {"no payments",
         false,
         false,
         none,
         none,
         0,
         {},
         "validation.invalid_state: Geen betalingen om af te rekenen."},
    };
    for (const Case& c : cases) {
        const PaymentSettlementOutcome outcome = evaluatePaymentSettlement(
            c.cashbackAllowed, c.tipsAllowed, c.cashResolution, c.electronicResolution, c.total, c.lines);
        // In the rows that succeed, paid equals total plus rounding, change, tip and cashback,
        // which is what a difference of 0 stands for. Both excesses taken as tip show it: 1600 =
        // 1000 + 600.
        EXPECT_EQ(describe(outcome), c.expected) << c.what;
    }
}

TEST(PaymentSettlementTest, RefundSettlement) {
    struct Case {
        const char* what;
        qint64 total;
        Lines lines;
        std::string expected;
    };
    // A refund must match the rounded total exactly, with no excess to divide. On -1002 a cash
    // line rounds by 2, so -1000 is accepted and -1002 is a mismatch, while card must pay back the
    // full -1002. Several lines are added up, as -400 and -600 show. A positive line is refused as
    // such before the sum is compared: -1000 and 5 would otherwise be reported as a mismatch. The
    // rounding calculation skips such a line instead.
    const std::vector<Case> cases = {
        {"rounded cash refund",
         -1002,
         {cash(-1000)},
         "paid -1000 rounding 2 change 0 tip 0 cashback 0 difference 0"},
        {"cash refund of the unrounded total",
         -1002,
         {cash(-1002)},
         "checkout.refund_amount_mismatch: Retourbedrag moet exact gelijk zijn aan het negatieve totaal."},
        {"card refund", -1002, {card(-1002)}, "paid -1002 rounding 0 change 0 tip 0 cashback 0 difference 0"},
        {"split refund",
         -1000,
         {card(-400), card(-600)},
         "paid -1000 rounding 0 change 0 tip 0 cashback 0 difference 0"},
        {"refund short",
         -1000,
         {card(-900)},
         "checkout.refund_amount_mismatch: Retourbedrag moet exact gelijk zijn aan het negatieve totaal."},
        {"zero total",
         0,
         {card(-100)},
         "validation.invalid_state: Retour-settlement vereist een negatief totaal."},
        {"positive total",
         500,
         {card(-100)},
         "validation.invalid_state: Retour-settlement vereist een negatief totaal."},
        {"no lines", -1000, {}, "validation.invalid_state: Geen retourbetaling om af te rekenen."},
        {"positive line",
         -1000,
         {card(-1000), cash(5)},
         "validation.invalid_state: Retourregel moet negatief zijn (geld terug)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(evaluateRefundSettlement(c.total, c.lines)), c.expected) << c.what;
}

} // namespace
} // namespace venquil::payment_settlement_test
