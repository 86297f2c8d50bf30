/*
 * Checks the kiosk's rule functions as plain calls, input against expected value, with no page,
 * database or QML scene behind them. Small builders fill a user context, an order line or a
 * payment method with just the fields these rules are tested on, and leave the rest at its
 * default. Rules with many variants run through a local table whose name column is printed on a
 * mismatch, so a failing row can be told from its neighbours. The tests share no state and can run
 * in any order.
 */
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/kiosk/pos_kiosk_rules.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/settings/sign_in_throttle.h"
#include "core/settings/venquil_settings_sources.h"

#include <gtest/gtest.h>

namespace pos_kiosk_rules_test {

using namespace venquil;

// Starts from the signed-out context, so whatever is not set here keeps its signed-out value. An
// owner without an id is possible: nullopt with true.
VenquilUserContext userContext(std::optional<QString> userId, bool systemOwner = false) {
    VenquilUserContext context = VenquilUserContext::signedOut();
    context.userId = std::move(userId);
    context.isSystemOwner = systemOwner;
    return context;
}

TEST(PosKioskRules, StaffIsAnyoneSignedInButTheKioskUser) {
    EXPECT_FALSE(posKioskPersoneelAangemeld(VenquilUserContext::signedOut()));
    // An id of blanks counts as nobody signed in, just like no id at all.
    EXPECT_FALSE(posKioskPersoneelAangemeld(userContext(QStringLiteral("  "))));
    EXPECT_FALSE(posKioskPersoneelAangemeld(userContext(QStringLiteral("kiosk-device-1"))));
    EXPECT_TRUE(posKioskPersoneelAangemeld(userContext(QStringLiteral("user-manager"))));
    // Being system owner is enough to count as staff, even without a user id.
    EXPECT_TRUE(posKioskPersoneelAangemeld(userContext(std::nullopt, true)));
    EXPECT_TRUE(posIsKioskDeviceType(QStringLiteral(" kiosk ")));
    EXPECT_FALSE(posIsKioskDeviceType(QStringLiteral("pos")));
}

TEST(PosKioskRules, AStaffPinOpensTheDrawerOrTellsWhyNot) {
    // The wait text comes from SignInThrottle itself, so the throttled row follows its wording
    // instead of repeating it.
    const QString wait = SignInThrottle::waitMessage(30);
    struct Case {
        const char* name;
        VenquilLoginResult result;
        PosKioskPinGevolg expected;
    };
    // Wrong, not unique and needs pin must all give the same result, so the caller cannot tell
    // these refusals apart. The throttled row is the one that passes the login's own message on.
    const std::vector<Case> cases = {
        {"ok", VenquilLoginOk{}, {true, false, QString(), 0}},
        {"wrong",
         VenquilLoginFail{QString::fromUtf8(VenquilPosAuthService::kWrongPin)},
         {false, true, QString(), 0}},
        {"not unique",
         VenquilLoginFail{QString::fromUtf8(VenquilPosAuthService::kPinNotUnique)},
         {false, true, QString(), 0}},
        {"throttled", VenquilLoginFail{wait}, {false, false, wait, 4000}},
        {"needs pin", VenquilLoginNeedsPin{QStringLiteral("u")}, {false, true, QString(), 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posKioskPinGevolg(c.result), c.expected) << c.name;
}

// Name and price stay at their defaults: the screensaver test needs a line to exist, the image
// test needs its link to a product.
PosOrderLineView orderLine(const QString& id, const QString& productId) {
    PosOrderLineView line;
    line.id = id;
    line.productId = productId;
    line.quantity = 1;
    return line;
}

TEST(PosKioskRules, TheScreensaverDropsOnlyAnUnpaidDirectSale) {
    // This base state may be dropped. The rows with another state change one thing in it, except
    // "no order", so a failure points at a single condition.
    const PosShellState open =
        PosShellState().copyWith({.activeOrderId = QStringLiteral("order-1"),
                                  .lines = QList<PosOrderLineView>{orderLine("l1", "p1")},
                                  .activeOrderType = QStringLiteral("direct")});
    struct Case {
        const char* name;
        PosShellState state;
        QStringList attempts;
        bool drops;
    };
    // One completed attempt is enough to keep the order, also after a failed one. Running and
    // timed-out attempts keep it too, because the money may still have been taken.
    const std::vector<Case> cases = {
        {"no attempts", open, {}, true},
        {"failed and cancelled attempts", open, {"failed", "cancelled"}, true},
        {"paid", open, {"completed"}, false},
        {"partly paid", open, {"failed", "completed"}, false},
        {"payment running", open, {"in_progress"}, false},
        {"outcome unknown", open, {"timeout"}, false},
        {"no order", PosShellState(), {}, false},
        {"empty order", open.copyWith({.lines = QList<PosOrderLineView>{}}), {}, false},
        {"table bill", open.copyWith({.activeOrderType = QStringLiteral("table")}), {}, false},
        {"checkout open", open.copyWith({.isCheckoutOpen = true}), {}, false},
        {"card payment shown",
         open.copyWith({.electronicPaymentPhase = ElectronicPaymentPhase::waiting}),
         {},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posKioskLaatOrderVallen(c.state, c.attempts), c.drops) << c.name;
}

PaymentMethodEntry method(const char* id, const char* behavior) {
    PaymentMethodEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.name = entry.id;
    entry.behavior = QString::fromLatin1(behavior);
    entry.isActive = true;
    return entry;
}

TEST(PosKioskRules, TheKioskPaysWithTheFirstElectronicMethod) {
    // Cash is skipped although it comes first; amex and pin both qualify, and list order decides
    // for amex.
    const std::optional<PaymentMethodEntry> chosen = posKioskBetaalmethode(
        {method("cash", "cash"), method("amex", "electronic"), method("pin", "electronic")});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, QStringLiteral("amex"));
    EXPECT_FALSE(posKioskBetaalmethode({method("cash", "cash"), method("bon", "voucher")}));
    EXPECT_FALSE(posKioskBetaalmethode({}));
}

TEST(PosKioskRules, TheDialogImageComesFromTheStateProducts) {
    PosProductView withImage;
    withImage.id = QStringLiteral("p1");
    withImage.imageUrl = QStringLiteral("https://img.example/p1.png");
    PosProductView withoutImage;
    withoutImage.id = QStringLiteral("p2");
    // l1 leads to p2, which has no image, l2 to p1, which has one, and l3 to p9, which is not
    // among the products.
    const PosShellState state =
        PosShellState().copyWith({.products = QList<PosProductView>{withImage, withoutImage},
                                  .lines = QList<PosOrderLineView>{
                                      orderLine("l1", "p2"), orderLine("l2", "p1"), orderLine("l3", "p9")}});
    PosReceiptLineView both;
    both.lineIds = {QStringLiteral("l1"), QStringLiteral("l2")};
    PosReceiptLineView unknown;
    unknown.lineIds = {QStringLiteral("l3"), QStringLiteral("missing")};
    // The first line id yields no image, so the search has to go on to l2 instead of stopping at
    // l1.
    EXPECT_EQ(posKioskBeeldVoorRegel(state, both), std::optional<QString>(*withImage.imageUrl));
    EXPECT_EQ(posKioskBeeldVoorRegel(state, unknown), std::nullopt);
}

TEST(PosKioskRules, MeasuresGrowFromTwelveHundredWide) {
    // 1199 and 1200 lie on either side of the step. The third measure is 0.68 of the second: 95.2
    // and 149.6.
    EXPECT_EQ(posKioskBedanktMaten(1199), (PosKioskBedanktMaten{false, 140, 140 * 0.68, 280, 64}));
    EXPECT_EQ(posKioskBedanktMaten(1200), (PosKioskBedanktMaten{true, 220, 220 * 0.68, 380, 84}));
    // 24 from the edges, at most 80 % of the height.
    EXPECT_EQ(posKioskAfrekenMaten(1000, 700), (PosKioskAfrekenMaten{false, 640, 560, 64, 26, 28}));
    // The height is 80 % of 1080, which is 864; the edges alone would have allowed 1032.
    EXPECT_EQ(posKioskAfrekenMaten(1920, 1080), (PosKioskAfrekenMaten{true, 900, 864, 76, 32, 36}));
    // Here the edges win: 400 - 48 = 352 wide and 200 - 48 = 152 high, less than the 160 that 80 %
    // would give.
    EXPECT_EQ(posKioskAfrekenMaten(400, 200), (PosKioskAfrekenMaten{false, 352, 152, 64, 26, 28}));
}

} // namespace pos_kiosk_rules_test
