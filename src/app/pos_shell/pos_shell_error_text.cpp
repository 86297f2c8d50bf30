/*
 * Turns failures into text for the operator in two steps. A failed command is first flattened to
 * one "code: message" string, and that string, or the text of a thrown error, is then matched
 * against the error mapper and an ordered table of keys to find a Dutch sentence. Because the
 * second step works on plain text alone, the codes have to survive in the text for a translation
 * to be found. Text that nothing recognises comes out unchanged.
 */
#include "app/pos_shell/pos_shell_error_text.h"

#include "core/commands/command_result.h"
#include "core/commands/runtime_command_handler.h"
#include "core/runtime/venquil_runtime_error_mapper.h"

#include <array>

namespace venquil {

namespace pos_shell_error_text_detail {

// A null `text` means the sentence is built by `unreachableText` from the error itself. The size
// of `kKeyTexts` has to equal its number of rows: a size that is too large leaves rows with a null
// key, which every text contains, so unknown errors would all read as an unreachable terminal.
struct KeyText {
    const char* key;
    const char* text;
};

constexpr const char* kTerminalUnreachable = "Terminal niet bereikbaar.";

// In this order: the first key the text contains decides.
constexpr std::array<KeyText, 27> kKeyTexts{{
    {"seller_required", "Meld eerst een verkoper aan."},
    {"order.ownership.denied", "Deze bon hoort bij een andere gebruiker."},
    {"order.ownership.actor_required", "Meld aan om verder te werken met deze bon."},
    {"order.locked_by_other",
     "Deze bon/tafel is geopend op een ander apparaat of door een andere gebruiker."},
    {"print.target_not_configured", "Printerdoel niet geconfigureerd. Controleer print targets in beheer."},
    {"print.hash_mismatch", "Printdata is inconsistent (hash mismatch). Contacteer support."},
    {"print.adapter_not_found", "Print verzending mislukt. Controleer printer host/poort en netwerk."},
    {"SocketException", "Print verzending mislukt. Controleer printer host/poort en netwerk."},
    {"forced-adapter-failure", "Print verzending mislukt. Controleer printer host/poort en netwerk."},
    {"provider.unreachable", nullptr},
    {"provider.declined", "Betaling geweigerd."},
    {"provider.timeout", "Controleer betaling op terminal."},
    {"timeout", "Controleer betaling op terminal."},
    {"provider.unknown_state", "Onbekende status - controleer betaling."},
    {"requires_reconciliation", "Onbekende status - controleer betaling."},
    {"payment.overpayment_blocked", "Bedrag is hoger dan het resterende bedrag."},
    {"Completed payment total must cover order total",
     "Het betaalde bedrag dekt het totaal van de bon (inclusief btw) niet. Controleer het bedrag of pas de "
     "bon "
     "aan en probeer opnieuw."},
    {"checkout.overpayment_intent_required",
     "Kies eerst hoe het overschot wordt verwerkt (wisselgeld, fooi of cashback)."},
    {"checkout.cash_overpayment_blocked",
     "Contante overbetaling is niet toegestaan volgens de instellingen."},
    {"checkout.cashback_above_max", "Cashback is hoger dan het ingestelde maximum."},
    {"checkout.cashback_not_allowed", "Cashback is niet toegestaan."},
    {"checkout.tip_not_allowed", "Fooi is niet toegestaan."},
    {"checkout.refund_method_not_allowed", "Deze betaalwijze kan geen retour (negatief) afrekenen. Zet "
                                           "\"negatief pinnen\" aan bij de betaalwijze of "
                                           "kies contant."},
    {"checkout.refund_msp_not_allowed", "Een losse retour kan niet via de pin. Weet je het bonnummer, "
                                        "gebruik dan \"Retour op bon\": dan gaat het "
                                        "geld terug op de pas. Anders geef je contant terug."},
    {"checkout.refund_amount_mismatch", "Het retourbedrag moet exact gelijk zijn aan het totaal."},
    {"checkout.refund_complete", "De retour is al volledig afgerekend."},
    {"payment.amount_required", "Voer een geldig bedrag in."},
}};

// Keeps the detail behind the marker: "provider.unreachable: no route" becomes "Terminal niet
// bereikbaar. (no route)". If the colon is missing or only blanks follow it, the plain sentence is
// used, so empty brackets are not shown.
QString unreachableText(const QString& text) {
    const QString marker = QStringLiteral("provider.unreachable:");
    const qsizetype at = text.indexOf(marker);
    if (at >= 0) {
        const QString rest = text.mid(at + marker.size()).trimmed();
        if (!rest.isEmpty())
            return QStringLiteral("Terminal niet bereikbaar. (") + rest + QLatin1Char(')');
    }
    return QString::fromLatin1(kTerminalUnreachable);
}

} // namespace pos_shell_error_text_detail

// `what()` carries the prefixed text and `message()` the bare one: for "seller_required" they give
// "Bad state: seller_required" and "seller_required".
PosShellStateError::PosShellStateError(const QString& message)
    : std::runtime_error((QStringLiteral("Bad state: ") + message).toStdString()), _message(message) {}

QString posShellCommandErrorText(const CommandError* error) {
    if (!error)
        return QStringLiteral("Command failed.");
    // Code X with message "no stock" gives "X: no stock". The code stays in front because
    // `posShellFriendlyErrorMessage` looks for it in the text.
    QString text = error->code + QStringLiteral(": ") + error->message;
    if (error->code == QLatin1String(RuntimeCommandHandler::kUnhandledExceptionCode) &&
        error->details.is_object()) {
        const auto exception = error->details.find("exception");
        // The type is checked first because `get<std::string>` throws on a JSON value of another
        // type, and building an error text would then fail itself.
        if (exception != error->details.end() && exception->is_string()) {
            const QString detail = QString::fromStdString(exception->get<std::string>());
            if (!detail.isEmpty())
                text += QStringLiteral(" (") + detail + QLatin1Char(')');
        }
    }
    return text;
}

QString posShellFriendlyErrorMessage(const QString& text) {
    using namespace pos_shell_error_text_detail;
    // The mapper goes first, so a text it can translate does not reach the key table, even if it
    // contains one of the keys.
    if (const auto translated = VenquilRuntimeErrorMapper::tryTranslatePrefixedError(text))
        return *translated;
    // Matching is case-sensitive and finds a key anywhere in the text, so a prefix such as "Bad
    // state: " does no harm. Row order matters when several keys occur: a text with both "timeout"
    // and "requires_reconciliation" gets the time-out sentence, because that row comes earlier.
    // Place a more specific key before a shorter one that it contains.
    for (const KeyText& row : kKeyTexts) {
        if (!text.contains(QLatin1String(row.key)))
            continue;
        return row.text ? QString::fromUtf8(row.text) : unreachableText(text);
    }
    return text;
}

} // namespace venquil
