/*
 * Feeds raw error texts of the form "code: message" to the mapper and compares the result with the
 * Dutch text meant for the user. A known code gives its own fixed text or follows a rule of its
 * own, and other codes pass on the first line of their message. Texts without a usable code or
 * message give no translation. The cases form one table that a single loop walks through, and they
 * share no state.
 */
#include "core/runtime/venquil_runtime_error_mapper.h"

#include "core/database/sql/sql_error.h"

#include <gtest/gtest.h>

namespace venquil::venquil_runtime_error_mapper_test {
namespace {

const QString kSeller = QStringLiteral("Meld eerst een verkoper aan.");
// Expected when an invalid state error carries the English sentence about the payment total. Other
// messages under that same code are passed on as they are.
const QString kPaymentShort =
    QStringLiteral("Het betaalde bedrag is nog niet voldoende voor het totaal van de bon "
                   "(inclusief btw). Betaal het restant of pas de bon aan.");

// The label is printed when a case fails, since the loop goes on and the texts alone are hard to
// tell apart.
struct MapperCase {
    const char* label;
    QString text;
    // Empty means that the text could not be translated, which leaves the caller to choose what to
    // show. It is not the same as an empty message.
    std::optional<QString> expected;
};

TEST(RuntimeErrorMapper, TranslatesKnownCodesAndFallsBackToTheMessage) {
    // A leading "Bad state:" is taken off first, in capitals or not, along with the spaces around
    // it, and the code is matched without regard to case. An empty message gives nothing for an
    // invalid state, but a standard text for an invalid quantity. An unhandled exception gets a
    // general text, unless its message contains the text for a busy database: that one is more
    // useful and is shown alone, without the English wrapper. A code may not contain spaces, so
    // "not a code: message" is left untranslated.
    const std::vector<MapperCase> cases = {
        {"seller", QStringLiteral("seller_required: no seller"), kSeller},
        {"active user", QStringLiteral("active_user_required: x"), kSeller},
        {"bad state wrapper", QStringLiteral("Bad state: seller_required: geen verkoper"), kSeller},
        {"bad state lower case", QStringLiteral("  bad state:   seller_required:x  "), kSeller},
        {"code in capitals", QStringLiteral("SELLER_REQUIRED: whatever"), kSeller},
        {"payment method", QStringLiteral("payment_method_missing: -"),
         QStringLiteral("Kies eerst een geldige betaalwijze.")},
        {"demo methods", QStringLiteral("demo_payment_methods_missing:"),
         QString::fromUtf8("Demo betaalwijzen ontbreken. Herstel demo\u2011data via Instellingen.")},
        {"cash drawer", QStringLiteral("cash_drawer_missing: none"),
         QString::fromUtf8("Geen kaslade geconfigureerd. Controleer kassa\u2011instellingen.")},
        {"finalize", QStringLiteral("finalize_failed: boom"),
         QStringLiteral("Afrekenen is niet afgerond. Probeer het opnieuw.")},
        {"invalid state payment",
         QStringLiteral("validation.invalid_state: Completed payment total must cover the sale total"),
         kPaymentShort},
        {"invalid state other", QStringLiteral("validation.invalid_state: Bon is al afgerond."),
         QStringLiteral("Bon is al afgerond.")},
        {"invalid state empty", QStringLiteral("validation.invalid_state:"), std::nullopt},
        {"invalid quantity empty", QStringLiteral("validation.invalid_quantity:"),
         QStringLiteral("Ongeldige hoeveelheid op de bon. Controleer aantallen en probeer opnieuw.")},
        {"invalid quantity message", QStringLiteral("validation.invalid_quantity: Aantal moet positief zijn"),
         QStringLiteral("Aantal moet positief zijn")},
        {"print skipped", QStringLiteral("print_not_configured_non_blocking: no printer"),
         QStringLiteral("Bon is opgeslagen. Print is overgeslagen (printer niet gereed).")},
        {"locked", QStringLiteral("order.locked_by_other: Bon is vergrendeld"),
         QStringLiteral("Deze bon/tafel is geopend op een ander apparaat of door een andere gebruiker.")},
        {"refund msp", QStringLiteral("checkout.refund_msp_not_allowed: no"),
         QStringLiteral(
             "Een losse retour kan niet via de pin. Weet je het bonnummer, gebruik dan \"Retour op bon\": "
             "dan gaat het geld terug op de pas. Anders geef je contant terug.")},
        {"unhandled", QStringLiteral("runtime.unhandled_exception: null pointer"),
         QStringLiteral("Er ging iets mis tijdens deze actie. Probeer het opnieuw.")},
        {"unhandled on a locked database",
         QStringLiteral("runtime.unhandled_exception: Unhandled exception while executing command. (") +
             QString::fromUtf8(venquil::sql::kDatabaseBusyText) + QStringLiteral(")"),
         QString::fromUtf8(venquil::sql::kDatabaseBusyText)},
        {"unknown code with message", QStringLiteral("checkout.total_mismatch: Totaal klopt niet"),
         QStringLiteral("Totaal klopt niet")},
        {"unknown code without message", QStringLiteral("checkout.total_mismatch:   "), std::nullopt},
        {"exception type name", QStringLiteral("FormatException: Invalid radix-10 number"),
         QStringLiteral("Invalid radix-10 number")},
        {"no colon", QStringLiteral("Something went wrong"), std::nullopt},
        {"space in code", QStringLiteral("not a code: message"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"first line only", QStringLiteral("order.failed: eerste regel\ntweede regel"),
         QStringLiteral("eerste regel")},
        {"known code multi-line", QStringLiteral("seller_required: a\nb"), kSeller},
    };
    for (const MapperCase& c : cases)
        EXPECT_EQ(VenquilRuntimeErrorMapper::tryTranslatePrefixedError(c.text), c.expected) << c.label;
}

} // namespace
} // namespace venquil::venquil_runtime_error_mapper_test
