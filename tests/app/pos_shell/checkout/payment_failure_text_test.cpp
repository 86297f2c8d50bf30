/*
 * Runs two tables of cases through free functions: one that turns a stored failure reason into
 * Dutch text for the cashier, and three that read a payment's JSON reference. Each test loops over
 * its own table and names the running row in a trace, and because the checks don't abort, a
 * failing row doesn't hide the ones after it. Neither test needs a database or a controller.
 */
#include "app/pos_shell/checkout/payment_failure_text.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace payment_failure_text_test {

// A known prefix is replaced by its sentence, and what follows the colon is trimmed and added in
// brackets, so "provider.unreachable: connect refused " ends in "(connect refused)". A blank
// detail leaves no empty brackets, and "provider.uncertain:start" drops its detail altogether. An
// absent reason stays absent, while an empty one stays an empty text.
TEST(PaymentFailureTextTest, ReasonsInTableOrder) {
    const struct {
        std::optional<QString> reason;
        std::optional<QString> text;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("provider.unreachable: connect refused "),
         QStringLiteral("Terminal niet bereikbaar. (connect refused)")},
        {QStringLiteral("provider.unreachable:   "), QStringLiteral("Terminal niet bereikbaar.")},
        {QStringLiteral("provider.unreachable"), QStringLiteral("Terminal niet bereikbaar.")},
        {QStringLiteral("provider.uncertain:start"),
         QString::fromUtf8(
             "Geen contact met de betaalprovider \u2014 uitkomst onbekend. Controleer het scherm van "
             "de pinautomaat.")},
        {QStringLiteral("provider.rejected: amount too low"),
         QStringLiteral("Pinopdracht geweigerd door MultiSafepay. (amount too low)")},
        {QStringLiteral("provider.rejected:"), QStringLiteral("Pinopdracht geweigerd door MultiSafepay.")},
        {QStringLiteral(" operator.marked_not_paid "),
         QStringLiteral("Door de kassier afgesloten als niet betaald.")},
        {QStringLiteral("ccv_its.print_last_ticket"),
         QString::fromUtf8(
             "Terminal geblokkeerd \u2014 vorige bon niet bevestigd. Laatste bon wordt automatisch "
             "hergedrukt. Probeer daarna opnieuw.")},
        {QStringLiteral("ccv_its.not_configured"), QStringLiteral("CCV ITS terminal niet geconfigureerd.")},
        {QStringLiteral("ccv_its.device_unavailable"),
         QString::fromUtf8("Terminal niet beschikbaar \u2014 verwijder kaart en probeer opnieuw.")},
        {QStringLiteral("ccv_its.refund_not_enabled"),
         QStringLiteral("Retour pinnen is niet ingeschakeld in de instellingen.")},
        {QStringLiteral("provider.declined"), QStringLiteral("Betaling geweigerd door terminal.")},
        // Not in the table: shown as it stands (trimmed); an exact code only matches exactly.
        {QStringLiteral(" reconciled_failed "), QStringLiteral("reconciled_failed")},
        {QStringLiteral("provider.declined.soft"), QStringLiteral("provider.declined.soft")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        // An absent reason can't be printed, so the trace shows a marker for it.
        SCOPED_TRACE(c.reason.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(posTranslateFailureReason(c.reason), c.text);
    }
}

// All three readers get the same reference in each row, so a malformed document must satisfy each
// of them: the two text readers answer with nothing and the token check with false. Text values
// come back trimmed, as " o-1 " becomes "o-1".
TEST(PaymentFailureTextTest, ReferenceReaders) {
    const struct {
        const char* name;
        std::optional<QString> reference;
        std::optional<QString> paymentUrl;
        std::optional<QString> merchantOrderId;
        // Expected to be true when both the token and its stream address are usable text. A token
        // next to an address of two blanks gives false, and so does a token that is an array.
        bool eventsToken;
    } cases[] = {
        {"all fields, trimmed",
         QStringLiteral(R"({"paymentUrl":" https://pay.example/q1 ","merchantOrderId":" o-1 ",)"
                        R"("eventsToken":"tok","eventsStreamUrl":"http://127.0.0.1:1/e"})"),
         QStringLiteral("https://pay.example/q1"), QStringLiteral("o-1"), true},
        {"token without stream address", QStringLiteral(R"({"eventsToken":"tok","eventsStreamUrl":"  "})"),
         std::nullopt, std::nullopt, false},
        {"values that are no text",
         QStringLiteral(R"({"paymentUrl":5,"merchantOrderId":null,"eventsToken":["t"],)"
                        R"("eventsStreamUrl":"http://x"})"),
         std::nullopt, std::nullopt, false},
        {"no object", QStringLiteral(R"(["paymentUrl"])"), std::nullopt, std::nullopt, false},
        {"no JSON", QStringLiteral("{paymentUrl:"), std::nullopt, std::nullopt, false},
        {"empty", QString(), std::nullopt, std::nullopt, false},
        {"absent", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(posReadQrUrlFromAttempt(c.reference), c.paymentUrl);
        EXPECT_EQ(posReadMspMerchantOrderId(c.reference), c.merchantOrderId);
        EXPECT_EQ(posHasMspEventsToken(c.reference), c.eventsToken);
    }
}

} // namespace payment_failure_text_test
