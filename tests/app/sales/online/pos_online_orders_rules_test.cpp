// The rules of the online orders panel and the quick online controls: sections, chips, the buttons per
// status, the card's lines, time texts, the cancel messages and the sizes on small windows.

#include "app/sales/online/pos_online_orders_rules.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_online_orders_rules_test {

// Builds the order the tests start from, pickup and unpaid unless told otherwise. Its fixed values
// return in the expected texts: id "o1" ends the object names, 2450 cents prints as "€ 24,50" and
// an item count of 3 as "3 art.". Phone, promised time and refund status are not set here, so a
// test that needs one fills it in itself.
OnlineOrderSummary order(const char* status, const char* fulfillment = "pickup",
                         const char* payment = "pending") {
    OnlineOrderSummary o;
    o.id = QStringLiteral("o1");
    o.publicCode = QStringLiteral("K7QX");
    o.seqNo = 7;
    o.status = QString::fromLatin1(status);
    o.fulfillmentType = QString::fromLatin1(fulfillment);
    o.paymentStatus = QString::fromLatin1(payment);
    o.customerName = QStringLiteral("Eva");
    o.totalCents = 2450;
    o.itemCount = 3;
    return o;
}

// Folds each button into "label/style", so one list comparison checks the wording, the style and
// the left-to-right order together. Object names are not part of it and need their own checks.
QStringList labelsOf(const QList<OnlineOrderAction>& actions) {
    QStringList labels;
    for (const OnlineOrderAction& a : actions)
        labels.append(a.label + QStringLiteral("/") + a.style);
    return labels;
}

TEST(OnlineOrdersRules, SectionsAndStatusChips) {
    // Only "ready" has a chip that depends on the fulfillment: a delivery reads "Onderweg", pickup
    // and eat-in read "Klaar". An unknown status such as "on_hold" falls in section geen and shows
    // its raw status text instead of an empty chip.
    const struct {
        const char* status;
        const char* fulfillment;
        OnlineOrderSection section;
        const char* chip;
    } cases[] = {
        {"awaiting_acceptance", "pickup", OnlineOrderSection::nieuw, "Nieuw"},
        {"accepted", "pickup", OnlineOrderSection::inBehandeling, "In de keuken"},
        {"ready", "pickup", OnlineOrderSection::inBehandeling, "Klaar"},
        {"ready", "delivery", OnlineOrderSection::inBehandeling, "Onderweg"},
        {"ready", "eat_in", OnlineOrderSection::inBehandeling, "Klaar"},
        {"completed", "pickup", OnlineOrderSection::recent, "Afgerond"},
        {"cancelled", "delivery", OnlineOrderSection::recent, "Geannuleerd"},
        {"on_hold", "pickup", OnlineOrderSection::geen, "on_hold"},
    };
    for (const auto& c : cases) {
        const OnlineOrderSummary o = order(c.status, c.fulfillment);
        EXPECT_EQ(onlineOrderSectionOf(o.status), c.section) << c.status;
        EXPECT_EQ(onlineStatusChipText(o), QString::fromUtf8(c.chip)) << c.status << c.fulfillment;
    }
    EXPECT_EQ(onlineOrderSectionTitle(OnlineOrderSection::nieuw), "Nieuw — te accepteren");
    EXPECT_EQ(onlineOrderSectionTitle(OnlineOrderSection::inBehandeling), "In behandeling");
    EXPECT_EQ(onlineOrderSectionTitle(OnlineOrderSection::recent), "Recent");
}

TEST(OnlineOrdersRules, TheButtonsOfEachStatusAndTheRefundRight) {
    // The refund right adds "Annuleren" for accepted and ready orders only; completed, cancelled
    // and unknown ones lack it even with the right. Payment matters as well: a paid accepted order
    // loses "Afrekenen op kassa", while for an unpaid pickup that is ready the same button becomes
    // the filled main action and replaces "Afgehaald".
    const struct {
        const char* status;
        const char* fulfillment;
        const char* payment;
        bool mayRefund;
        QStringList expected;
    } cases[] = {
        // "Weigeren" whatever the refund right says.
        {"awaiting_acceptance",
         "pickup",
         "pending",
         false,
         {"Accepteren/filled", "Weigeren/text", "Details/text"}},
        {"accepted",
         "pickup",
         "pending",
         true,
         {"Klaar/filled", "Afrekenen op kassa/text", "Tijd bijstellen/text", "Annuleren/danger",
          "Details/text"}},
        {"accepted", "pickup", "paid", false, {"Klaar/filled", "Tijd bijstellen/text", "Details/text"}},
        // An accepted delivery never offers settling at the register.
        {"accepted", "delivery", "pending", false, {"Klaar/filled", "Tijd bijstellen/text", "Details/text"}},
        {"ready", "pickup", "paid", true, {"Afgehaald/filled", "Annuleren/danger", "Details/text"}},
        {"ready", "pickup", "pending", false, {"Afrekenen op kassa/filled", "Details/text"}},
        // An unpaid delivery that is ready is delivered, not settled here.
        {"ready", "delivery", "pending", false, {"Bezorgd/filled", "Details/text"}},
        {"completed", "pickup", "paid", true, {"Bekijk/text"}},
        {"cancelled", "pickup", "paid", true, {"Bekijk/text"}},
        {"on_hold", "pickup", "paid", true, {"Details/text"}},
    };
    for (const auto& c : cases) {
        const QList<OnlineOrderAction> actions =
            onlineOrderActions(order(c.status, c.fulfillment, c.payment), c.mayRefund);
        EXPECT_EQ(labelsOf(actions), c.expected) << c.status << " " << c.fulfillment << " " << c.payment;
    }
    const QList<OnlineOrderAction> fresh = onlineOrderActions(order("awaiting_acceptance"), false);
    // The indexes follow the order in the table above: "Weigeren" is second for a new order. The
    // object name joins the action and the order id, which keeps buttons of different cards apart.
    EXPECT_EQ(fresh[1].objectName, "online-weigeren-o1");
    // "Annuleren" sits at index 3 only for an unpaid pickup with the refund right; without the
    // settle button it would move up one place.
    EXPECT_EQ(onlineOrderActions(order("accepted"), true)[3].objectName, "online-annuleren-o1");
}

TEST(OnlineOrdersRules, PaymentChipAndCardLines) {
    // A refund status outranks the payment status: all three refund rows are "paid", yet none
    // shows "Betaald". For unpaid orders the fulfillment picks the text, and eat-in shares the
    // pickup wording.
    const struct {
        const char* fulfillment;
        const char* payment;
        std::optional<QString> refund;
        const char* text;
        const char* tone;
    } cases[] = {
        {"pickup", "paid", QStringLiteral("refunded"), "Teruggestort", "quiet"},
        {"pickup", "paid", QStringLiteral("manual"), "Zelf terugstorten", "error"},
        {"pickup", "paid", QStringLiteral("failed"), "Terugstorten mislukt", "error"},
        {"pickup", "paid", std::nullopt, "Betaald", "primary"},
        {"delivery", "pending", std::nullopt, "Betalen bij bezorgen", "quiet"},
        {"eat_in", "pending", std::nullopt, "Betalen bij afhalen", "quiet"},
    };
    for (const auto& c : cases) {
        OnlineOrderSummary o = order("accepted", c.fulfillment, c.payment);
        o.refundStatus = c.refund;
        EXPECT_EQ(onlinePayChip(o), (OnlinePayChip{QString::fromUtf8(c.text), QString::fromLatin1(c.tone)}));
    }

    OnlineOrderSummary o = order("accepted");
    EXPECT_EQ(onlineItemsLine(o), "3 art. · € 24,50");
    // Without a phone or promised time the line is just the name, with no loose separators. Both
    // parts are added further down.
    EXPECT_EQ(onlineCustomerLine(o), "Eva");
    o.customerPhone = QStringLiteral("0612345678");
    o.promisedTime = QDateTime(QDate(2026, 12, 16), QTime(17, 5), Qt::UTC); // 18:05 in Amsterdam
    EXPECT_EQ(onlineCustomerLine(o), "Eva · 0612345678 · klaar ± 18:05");
    EXPECT_EQ(onlineNewPillText(3), "3 nieuw");
    // Zero new orders gives an empty text, not "0 nieuw".
    EXPECT_EQ(onlineNewPillText(0), "");
}

TEST(OnlineOrdersRules, TimesAgo) {
    // A fixed moment is passed in as now, so the results don't depend on the clock of the machine.
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(onlineAgo(std::nullopt, now), "");
    EXPECT_EQ(onlineAgo(now.addSecs(-59), now), "zojuist");
    EXPECT_EQ(onlineAgo(now.addSecs(-59 * 60), now), "59 min geleden");
    EXPECT_EQ(onlineAgo(now.addSecs(-60 * 60), now), "1 uur geleden");
    // Hours are rounded down: 150 minutes is two and a half hours and reads as 2.
    EXPECT_EQ(onlineAgo(now.addSecs(-150 * 60), now), "2 uur geleden");
    // July is summer time, two hours ahead of UTC, so 06:04 becomes 08:04. The December times
    // elsewhere shift by one hour, so a fixed offset would fail one of them.
    EXPECT_EQ(onlineHhmm(QDateTime(QDate(2026, 7, 1), QTime(6, 4), Qt::UTC)), "08:04");
}

TEST(OnlineOrdersRules, CancelTextsAndDetailTotals) {
    // The flag chooses between refusing a new order (true) and cancelling an accepted one (false);
    // it changes the verb and the list of reasons.
    EXPECT_EQ(onlineCancelDialogTitle("A7", true), "A7 weigeren?");
    EXPECT_EQ(onlineCancelDialogTitle("#K7QX", false), "#K7QX annuleren?");
    EXPECT_EQ(onlineCancelReasons(true), (QStringList{"Te druk", "Niet leverbaar", "Zaak sluit", "Anders"}));
    EXPECT_EQ(onlineCancelReasons(false),
              (QStringList{"Klant belde af", "Niet leverbaar", "Klant niet gekomen", "Anders"}));
    OnlineOrderSummary o = order("accepted");
    o.customerPhone = QStringLiteral("06");
    EXPECT_EQ(onlineCancelInfoLine(o), "Eva · € 24,50 · 06");

    // The refunded amount, 1250, differs on purpose from the order total of 2450: the message must
    // name what the outcome reports.
    OnlineAnnuleerUitkomst outcome{true, std::nullopt, std::nullopt, QStringLiteral("manual"), 1250};
    EXPECT_EQ(onlineCancelDoneMessage("A7", false, outcome),
              "A7 is geannuleerd. Stort € 12,50 zelf terug aan de klant.");
    outcome.refundStatus = QStringLiteral("refunded");
    EXPECT_EQ(onlineCancelDoneMessage("A7", false, outcome),
              "A7 is geannuleerd. € 12,50 is teruggestort via MultiSafepay.");
    // The amount is still 1250 here, but without a refund status the message says nothing about
    // money.
    outcome.refundStatus.reset();
    EXPECT_EQ(onlineCancelDoneMessage("B3", true, outcome), "B3 is geweigerd.");
    EXPECT_EQ(onlineCancelFailedTitle("B3", true), "B3 niet geweigerd");
    EXPECT_EQ(onlineCancelFailedTitle("B3", false), "B3 niet geannuleerd");

    OnlineOrderDetail detail;
    detail.summary = o;
    // The parts add up to the total of the summary: 2300 - 150 + 300 = 2450.
    detail.subtotalCents = 2300;
    detail.discountCents = 150;
    detail.tipCents = 300;
    const QList<OnlineTotalRow> rows = onlineDetailTotals(detail);
    // Stops the test on a wrong count, because the checks below read up to index 3.
    ASSERT_EQ(rows.size(), 4);
    // The discount is stored as a positive amount and gets its minus sign only in the row text.
    EXPECT_EQ(rows[1], (OnlineTotalRow{"Korting", "€ -1,50", false}));
    EXPECT_EQ(rows[2].label, "Fooi");
    EXPECT_EQ(rows[3], (OnlineTotalRow{"Totaal", "€ 24,50", true}));
    EXPECT_EQ(onlineAcceptMinuteChoices(), (QList<int>{10, 15, 20, 25, 30, 45, 60}));
}

TEST(OnlineOrdersRules, SizesNeverExceedTheWindow) {
    // The panel is at most 780 by 640 and stays 40 below the window in each direction: 600 by 500
    // gives 560 by 460. A window smaller than that margin gives 0, never a negative size.
    EXPECT_EQ(onlinePanelSize(1280, 720), QSizeF(780, 640));
    EXPECT_EQ(onlinePanelSize(600, 500), QSizeF(560, 460));
    EXPECT_EQ(onlinePanelSize(30, 10), QSizeF(0, 0));
    EXPECT_EQ(onlineDialogWidth(428, 1280), 428);
    // Dialogs keep a margin of 48: 300 - 48 = 252, which is less than the wanted 428.
    EXPECT_EQ(onlineDialogWidth(428, 300), 252);
    EXPECT_EQ(onlineDialogWidth(428, 20), 0);

    const QDateTime now(QDate(2026, 12, 16), QTime(13, 10), Qt::UTC);
    // One hour after 13:10 UTC is 14:10 UTC, shown as 15:10 local winter time. A closing time that
    // has passed counts as open, just like none at all.
    EXPECT_EQ(onlineQuickBannerText(now.addSecs(3600), now), "Tijdelijk gesloten tot 15:10");
    EXPECT_EQ(onlineQuickBannerText(now.addSecs(-60), now), "Online open");
    EXPECT_EQ(onlineQuickBannerText(std::nullopt, now), "Online open");
}

} // namespace pos_online_orders_rules_test
