// The checkout summary over payment attempts: paid and open amounts, excess per kind, and when a sale may
// be finalized, for sales, refunds, zero totals and on-account checkouts.

#include "app/pos_shell/checkout_summary.h"

#include "core/domain/payment_settlement.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace checkout_summary_test {

// The id is put together from the arguments, for example "cash1000completed", so two attempts with
// the same three values would share an id. A negative amount stands for money given back.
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

struct SummaryCase {
    const char* name;
    QList<PosPaymentAttemptView> attempts;
    // No value means the operator made no choice; a text of only spaces has to count the same.
    std::optional<QString> cashResolution;
    std::optional<QString> electronicResolution;
    QString intent;
    // Negative for a refund, where the shop owes the customer.
    qint64 due;
    // In order: may finalize, cash excess, electronic excess, paid, still open. Paid 1500 in cash
    // on 1000 due gives 500, 0, 1500 and 0, because the open amount stops at zero and the rest is
    // excess.
    PosCheckoutSummary expected;
};

TEST(CheckoutSummary, TableOfCases) {
    // An excess blocks finalizing until its own kind is resolved: 200 too much by card is not
    // settled by the cash choice "change". On account the sale may end with the full 1000 open.
    // Refunds use the same sums with the sign turned: -500 due with -200 given back leaves -300.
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
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PosCheckoutSummary summary = computePosCheckoutSummary(c.attempts, {}, c.cashResolution,
                                                                     c.electronicResolution, c.intent, c.due);
        // Compares the whole summary, so a case also fails on a field that its name does not
        // mention.
        EXPECT_EQ(summary, c.expected);
    }
}

TEST(CheckoutSummary, SettlementLinesTakeCompletedAttemptsWithTheirRoundingFlag) {
    // Keyed by payment method id and not by the kind of payment: "contant-lade" rounds although
    // its attempt is plain "cash".
    const PosCheckoutRoundingFlags rounding{{QStringLiteral("contant-lade"), true},
                                            {QStringLiteral("cash"), false}};
    // Besides the listed method there is a cancelled attempt, one without a payment method id and
    // one whose id is not in the flags.
    const QList<PosPaymentAttemptView> attempts = {
        attempt("cash", 500, "completed", QStringLiteral("contant-lade")),
        attempt("card", 300, "cancelled"),
        attempt("cash", 200),
        attempt("card", 100, "completed", QStringLiteral("onbekend")),
    };
    // The cancelled 300 is gone and the others keep their order. An id without a flag counts as
    // not rounded and does not drop the line.
    const std::vector<PaymentSettlementLineInput> expected = {
        {"cash", 500, true}, {"cash", 200, false}, {"card", 100, false}};
    EXPECT_EQ(posPaymentSettlementInputsFromAttempts(attempts, rounding), expected);
}

} // namespace checkout_summary_test
