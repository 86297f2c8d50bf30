// The checkout summary over payment attempts: paid and open amounts, excess per kind, and when a sale may
// be finalized, for sales, refunds, zero totals and on-account checkouts.

#include "app/pos_shell/checkout/checkout_summary.h"

#include "core/domain/sales/payment_settlement.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace checkout_summary_test {

// The id is joined from method, amount and status, for example "cash1000completed". Two attempts
// equal in all three would share an id. Without a paymentMethodId an attempt has no rounding flag
// to look up.
PosPaymentAttemptView attempt(const QString& method, qint64 cents, const QString& status = "completed",
                              std::optional<QString> paymentMethodId = std::nullopt) {
    PosPaymentAttemptView view;
    view.id = method + QString::number(cents) + status;
    view.method = method;
    view.paymentMethodId = std::move(paymentMethodId);
    view.provider = QStringLiteral("manual");
    view.amountCents = cents;
    view.status = status;
    return view;
}

// One row for computePosCheckoutSummary, used by the general table and the rounding table. The
// values of expected are, in order: may be finalized, cash excess, electronic excess, amount paid,
// amount still open.
struct SummaryCase {
    const char* name;
    QList<PosPaymentAttemptView> attempts;
    std::optional<QString> cashResolution;
    std::optional<QString> electronicResolution;
    QString intent;
    qint64 due;
    PosCheckoutSummary expected;
};

// Finalizing needs the due to be covered and any excess to have a choice of its own kind. Cash of
// 1500 on 1000 leaves 500 excess and stays blocked until a cash choice is made; a blank one does
// not count. A card excess of 200 is likewise not released by a cash choice. An on-account
// checkout may be finalized with the full 1000 still open.
TEST(CheckoutSummary, TableOfCases) {
    // Refunds run the same sums with negative amounts: -200 given back on -500 leaves -300 open.
    // When card 600 and cash 500 meet a due of 1000, the 100 too much is cash excess, because the
    // card part alone stays under the due. A voucher of 1200 is reported under neither kind of
    // excess, but the overpayment still blocks finalizing.
    const std::vector<SummaryCase> cases = {
        {"nothing paid", {}, {}, {}, "immediate", 1000, {false, 0, 0, 0, 1000}},
        {"zero total without payments", {}, {}, {}, "immediate", 0, {true, 0, 0, 0, 0}},
        {"paid exactly in cash", {attempt("cash", 1000)}, {}, {}, "immediate", 1000, {true, 0, 0, 1000, 0}},
        {"part paid, failed attempt ignored",
         {attempt("card", 1000, "failed"), attempt("cash", 400)},
         {},
         {},
         "immediate",
         1000,
         {false, 0, 0, 400, 600}},
        {"cash excess without choice",
         {attempt("cash", 1500)},
         {},
         {},
         "immediate",
         1000,
         {false, 500, 0, 1500, 0}},
        {"cash excess with blank choice",
         {attempt("cash", 1500)},
         QStringLiteral("  "),
         {},
         "immediate",
         1000,
         {false, 500, 0, 1500, 0}},
        {"cash excess as change",
         {attempt("cash", 1500)},
         QStringLiteral("change"),
         {},
         "immediate",
         1000,
         {true, 500, 0, 1500, 0}},
        {"card excess as tip",
         {attempt("card", 1200)},
         {},
         QStringLiteral("tip"),
         "immediate",
         1000,
         {true, 0, 200, 1200, 0}},
        {"card excess, only a cash choice",
         {attempt("card", 1200)},
         QStringLiteral("change"),
         {},
         "immediate",
         1000,
         {false, 0, 200, 1200, 0}},
        {"on account", {}, {}, {}, "account", 1000, {true, 0, 0, 0, 1000}},
        {"refund given back", {attempt("cash", -500)}, {}, {}, "immediate", -500, {true, 0, 0, -500, 0}},
        {"refund part given back",
         {attempt("cash", -200)},
         {},
         {},
         "immediate",
         -500,
         {false, 0, 0, -200, -300}},
        {"refund not started", {}, {}, {}, "immediate", -500, {false, 0, 0, 0, -500}},
        {"card and cash, cash excess without choice",
         {attempt("card", 600), attempt("cash", 500)},
         {},
         {},
         "immediate",
         1000,
         {false, 100, 0, 1100, 0}},
        {"card and cash, cash excess as tip",
         {attempt("card", 600), attempt("cash", 500)},
         QStringLiteral("tip"),
         {},
         "immediate",
         1000,
         {true, 100, 0, 1100, 0}},
        {"voucher paid too much",
         {attempt("voucher", 1200)},
         {},
         {},
         "immediate",
         1000,
         {false, 0, 0, 1200, 0}},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty map means no payment method rounds, so these cases compare against the exact
        // due.
        const PosCheckoutSummary summary = computePosCheckoutSummary(c.attempts, {}, c.cashResolution,
                                                                     c.electronicResolution, c.intent, c.due);
        EXPECT_EQ(summary, c.expected);
    }
}

// The flag is found by paymentMethodId, not by the method name. The first cash attempt gets true
// through "contant-lade", the one without an id gets false, and so does the unknown id "onbekend".
// The cancelled attempt is dropped and the others keep their order.
TEST(CheckoutSummary, SettlementLinesTakeCompletedAttemptsWithTheirRoundingFlag) {
    const PosCheckoutRoundingFlags rounding{{QStringLiteral("contant-lade"), true},
                                            {QStringLiteral("cash"), false}};
    const QList<PosPaymentAttemptView> attempts = {
        attempt("cash", 500, "completed", QStringLiteral("contant-lade")),
        attempt("card", 300, "cancelled"),
        attempt("cash", 200),
        attempt("card", 100, "completed", QStringLiteral("onbekend")),
    };
    const std::vector<PaymentSettlementLineInput> expected = {
        {"cash", 500, true}, {"cash", 200, false}, {"card", 100, false}};
    EXPECT_EQ(posPaymentSettlementInputsFromAttempts(attempts, rounding), expected);
}

TEST(CheckoutSummary, ACashPaymentThatCoversTheDueAfterRoundingCountsAsPaid) {
    // "contant" rounds to five cents, "pin" does not.
    const PosCheckoutRoundingFlags rounding{{QStringLiteral("contant"), true}};
    // Attaches the id that the rounding map knows. A plain attempt("cash", 1000) has no id, so on
    // 1002 it is held to the exact due and leaves 2 open.
    const auto cash = [](qint64 cents) {
        return attempt("cash", cents, "completed", QStringLiteral("contant"));
    };
    const auto card = [](qint64 cents) { return attempt("card", cents, "completed", QStringLiteral("pin")); };
    // Rounding applies to what cash has to cover. On 1002 the target is 1000, and after 600 by
    // card the rest of 402 becomes 400. Cash excess is counted from the rounded target, so 1010 on
    // 1002 gives 10 and not 8. While the due is not covered, the open amount stays unrounded: 1000
    // on 1003 misses the target of 1005 and shows 3 open. Paying 1005 there settles it with no
    // excess, since the extra 2 is rounding.
    const std::vector<SummaryCase> cases = {
        {"1000 in cash on 1002", {cash(1000)}, {}, {}, "immediate", 1002, {true, 0, 0, 1000, 0}},
        {"1000 in unrounded cash on 1002",
         {attempt("cash", 1000)},
         {},
         {},
         "immediate",
         1002,
         {false, 0, 0, 1000, 2}},
        {"1000 by card on 1002", {card(1000)}, {}, {}, "immediate", 1002, {false, 0, 0, 1000, 2}},
        {"1000 in cash on 1003 rounds up to 1005",
         {cash(1000)},
         {},
         {},
         "immediate",
         1003,
         {false, 0, 0, 1000, 3}},
        {"1005 in cash on 1003", {cash(1005)}, {}, {}, "immediate", 1003, {true, 0, 0, 1005, 0}},
        {"card first, the cash rest rounded down",
         {card(600), cash(400)},
         {},
         {},
         "immediate",
         1002,
         {true, 0, 0, 1000, 0}},
        {"cash excess over the rounded due",
         {cash(1010)},
         {},
         {},
         "immediate",
         1002,
         {false, 10, 0, 1010, 0}},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(computePosCheckoutSummary(c.attempts, rounding, c.cashResolution, c.electronicResolution,
                                            c.intent, c.due),
                  c.expected);
    }
}

// What the result view shows after the sale: change only under "change", the tip from both kinds of excess
// under "tip", cashback in neither.
TEST(CheckoutSummary, ResultAmountsFollowTheChoices) {
    // The expected amounts are the change first and the tip second.
    struct Case {
        const char* name;
        std::optional<QString> cash;
        std::optional<QString> electronic;
        qint64 cashExcess;
        qint64 electronicExcess;
        PosCheckoutResultAmounts expected;
    };
    // Each choice applies to its own excess. The tip is the sum over both kinds, so 100 in cash
    // and 250 by card give 350, and the choice is trimmed first, as " tip " shows. An excess of
    // zero or less adds nothing: the -5 must not turn into a negative tip.
    const std::vector<Case> cases = {
        {"no excess", {}, {}, 0, 0, {0, 0}},
        {"cash change", QStringLiteral("change"), {}, 765, 0, {765, 0}},
        {"cash tip", QStringLiteral("tip"), {}, 765, 0, {0, 765}},
        {"card tip", {}, QStringLiteral("tip"), 0, 250, {0, 250}},
        {"card cashback is no tip", {}, QStringLiteral("cashback"), 0, 250, {0, 0}},
        {"cash change and card tip", QStringLiteral("change"), QStringLiteral("tip"), 100, 250, {100, 250}},
        {"both tips add up", QStringLiteral(" tip "), QStringLiteral("tip"), 100, 250, {0, 350}},
        {"a choice without excess", QStringLiteral("tip"), QStringLiteral("tip"), 0, -5, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkoutResultAmounts(c.cash, c.electronic, c.cashExcess, c.electronicExcess), c.expected);
    }
}

} // namespace checkout_summary_test
