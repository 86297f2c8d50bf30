/*
 * Prepares electronic payments for the screen: it puts failure reasons into Dutch, reads values
 * from an attempt's external reference, and derives shell states and the list of open attempts. A
 * reason is tried against the prefixes first and then against the exact codes. The reference
 * readers share one parser and one lookup, so they treat absent values alike.
 */
#include "app/pos_shell/checkout/payment_failure_text.h"

#include "services/payments/cloud_payment_reference.h"

#include <array>

namespace venquil {

namespace payment_failure_text_detail {

struct PrefixText {
    const char* prefix;
    const char* text;   // the text without a detail
    bool carriesDetail; // the rest after the prefix goes in brackets behind the text
};

// In this order; the first prefix the reason starts with decides.
constexpr std::array<PrefixText, 3> kPrefixTexts{{
    {"provider.unreachable:", "Terminal niet bereikbaar.", true},
    {"provider.uncertain",
     "Geen contact met de betaalprovider \u2014 uitkomst onbekend. Controleer het scherm van de pinautomaat.",
     false},
    {"provider.rejected:", "Pinopdracht geweigerd door MultiSafepay.", true},
}};

struct ExactText {
    const char* reason;
    const char* text;
};

// Reached when no prefix matched: "provider.unreachable" without a colon is found here, since its
// prefix row asks for the colon. The array size has to match the number of rows, as a larger one
// would leave rows with null pointers.
constexpr std::array<ExactText, 7> kExactTexts{{
    {"operator.marked_not_paid", "Door de kassier afgesloten als niet betaald."},
    {"ccv_its.print_last_ticket", "Terminal geblokkeerd \u2014 vorige bon niet bevestigd. Laatste bon wordt "
                                  "automatisch hergedrukt. Probeer daarna opnieuw."},
    {"ccv_its.not_configured", "CCV ITS terminal niet geconfigureerd."},
    {"ccv_its.device_unavailable", "Terminal niet beschikbaar \u2014 verwijder kaart en probeer opnieuw."},
    {"ccv_its.refund_not_enabled", "Retour pinnen is niet ingeschakeld in de instellingen."},
    {"provider.declined", "Betaling geweigerd door terminal."},
    {"provider.unreachable", "Terminal niet bereikbaar."},
}};

std::optional<QString> referenceValue(const std::optional<QString>& externalReference, const char* key) {
    return referenceText(readExternalReferenceMap(externalReference), key);
}

} // namespace payment_failure_text_detail

std::optional<QString> posTranslateFailureReason(const std::optional<QString>& reasonArgument) {
    using namespace payment_failure_text_detail;
    if (!reasonArgument)
        return std::nullopt;
    const QString reason = reasonArgument->trimmed();
    for (const PrefixText& row : kPrefixTexts) {
        const QLatin1String prefix(row.prefix);
        if (!reason.startsWith(prefix))
            continue;
        // Decoded as UTF-8 because the texts hold a dash that Latin-1 does not have.
        const QString text = QString::fromUtf8(row.text);
        if (!row.carriesDetail)
            return text;
        // "provider.rejected: limiet" becomes "Pinopdracht geweigerd door MultiSafepay. (limiet)";
        // with nothing after the colon the text stands without brackets.
        const QString rest = reason.mid(prefix.size()).trimmed();
        return rest.isEmpty() ? text : text + QStringLiteral(" (") + rest + QLatin1Char(')');
    }
    for (const ExactText& row : kExactTexts)
        if (reason == QLatin1String(row.reason))
            return QString::fromUtf8(row.text);
    // An unknown reason is shown as it came, trimmed. A blank one gives an empty text, not none.
    return reason;
}

std::optional<QString> posReadQrUrlFromAttempt(const std::optional<QString>& externalReference) {
    return payment_failure_text_detail::referenceValue(externalReference, "paymentUrl");
}

std::optional<QString> posReadMspMerchantOrderId(const std::optional<QString>& externalReference) {
    return payment_failure_text_detail::referenceValue(externalReference, "merchantOrderId");
}

// Both values must be present: a token without the stream address counts as no token.
bool posHasMspEventsToken(const std::optional<QString>& externalReference) {
    const Json reference = readExternalReferenceMap(externalReference);
    return referenceText(reference, "eventsToken").has_value() &&
           referenceText(reference, "eventsStreamUrl").has_value();
}

// Moves the state to another phase of the same payment: the amount and QR address carry over,
// while the message and status text are replaced by the arguments.
PosShellState posElectronicPaymentAs(const PosShellState& state, ElectronicPaymentPhase phase,
                                     std::optional<QString> message, std::optional<QString> statusText) {
    // Read from the old state, because the result is built on a copy whose electronic payment has
    // been cleared.
    const std::optional<qint64> amount = state.electronicPaymentAmountCents();
    const std::optional<QString> qrUrl = state.electronicPaymentQrUrl();
    // Clearing in a copy of its own comes first, so that a message of the previous phase does not
    // linger when the new phase brings none.
    return state.copyWith({.clearElectronicPayment = true})
        .copyWith({.electronicPaymentPhase = phase,
                   .electronicPaymentAmountCents = amount,
                   .electronicPaymentMessage = std::move(message),
                   .electronicPaymentStatusText = std::move(statusText),
                   .electronicPaymentQrUrl = qrUrl});
}

// An attempt awaiting reconciliation counts as open too, because its outcome is not settled yet.
// The order of the list is kept.
QList<PosPaymentAttemptView> posOpenElectronicAttempts(const QList<PosPaymentAttemptView>& attempts) {
    QList<PosPaymentAttemptView> open;
    for (const PosPaymentAttemptView& attempt : attempts)
        if (attempt.status == QLatin1String("in_progress") ||
            attempt.status == QLatin1String("requires_reconciliation"))
            open.append(attempt);
    return open;
}

} // namespace venquil
