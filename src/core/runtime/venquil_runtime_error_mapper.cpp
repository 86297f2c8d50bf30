/*
 * Turns error text of the form "code: message" into a sentence for the operator. The code picks
 * the answer: some codes have a fixed Dutch text, some let the message decide, and an unknown code
 * passes its own message through. Nullopt means there is nothing to show from here, either because
 * the text has no such prefix or because the message that would be passed on is empty.
 */
#include "core/runtime/venquil_runtime_error_mapper.h"

#include "core/database/sql/sql_error.h"

#include <QRegularExpression>

namespace venquil {

namespace {

// Keeps an empty message from counting as a translation, so the caller gets nullopt and not a
// blank text.
std::optional<QString> messageOrNothing(const QString& message) {
    if (message.isEmpty())
        return std::nullopt;
    return message;
}

} // namespace

std::optional<QString> VenquilRuntimeErrorMapper::tryTranslatePrefixedError(const QString& text) {
    QString value = text.trimmed();
    // The prefix is 10 characters long and hides the real code: "Bad state: seller_required: x"
    // becomes "seller_required: x". Left in place, its space would keep the pattern below from
    // matching.
    if (value.toLower().startsWith(QLatin1String("bad state:")))
        value = value.mid(10).trimmed();

    // The dot stops at a line break, so the message is the rest of the first line.
    static const QRegularExpression prefixed(QStringLiteral("^([a-z0-9_.]+):\\s*(.*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = prefixed.match(value);
    if (!match.hasMatch())
        return std::nullopt;

    // Lowercased because the pattern accepts either case while the comparisons below are exact.
    const QString code = match.captured(1).toLower();
    const QString message = match.captured(2).trimmed();

    if (code == QLatin1String("seller_required") || code == QLatin1String("active_user_required"))
        return QStringLiteral("Meld eerst een verkoper aan.");
    if (code == QLatin1String("payment_method_missing"))
        return QStringLiteral("Kies eerst een geldige betaalwijze.");
    if (code == QLatin1String("demo_payment_methods_missing"))
        return QStringLiteral("Demo betaalwijzen ontbreken. Herstel demo\u2011data via Instellingen.");
    if (code == QLatin1String("cash_drawer_missing"))
        return QStringLiteral("Geen kaslade geconfigureerd. Controleer kassa\u2011instellingen.");
    if (code == QLatin1String("finalize_failed"))
        return QStringLiteral("Afrekenen is niet afgerond. Probeer het opnieuw.");
    if (code == QLatin1String("validation.invalid_state")) {
        // This match is case-sensitive and depends on the English wording of the error, so a
        // change to that wording makes the raw message appear here.
        if (message.contains(QLatin1String("Completed payment total must cover")))
            return QStringLiteral(
                "Het betaalde bedrag is nog niet voldoende voor het totaal van de bon (inclusief "
                "btw). Betaal het restant of pas de bon aan.");
        return messageOrNothing(message);
    }
    if (code == QLatin1String("validation.invalid_quantity")) {
        if (!message.isEmpty())
            return message;
        return QStringLiteral("Ongeldige hoeveelheid op de bon. Controleer aantallen en probeer opnieuw.");
    }
    if (code == QLatin1String("print_not_configured_non_blocking"))
        return QStringLiteral("Bon is opgeslagen. Print is overgeslagen (printer niet gereed).");
    if (code == QLatin1String("order.locked_by_other"))
        return QStringLiteral(
            "Deze bon/tafel is geopend op een ander apparaat of door een andere gebruiker.");
    if (code == QLatin1String("checkout.refund_msp_not_allowed"))
        return QStringLiteral(
            "Een losse retour kan niet via de pin. Weet je het bonnummer, gebruik dan \"Retour op "
            "bon\": dan gaat het geld terug op de pas. Anders geef je contant terug.");
    if (code == QLatin1String("runtime.unhandled_exception")) {
        // A command that found the database held by another connection says what to do about it.
        const QString busy = QString::fromUtf8(sql::kDatabaseBusyText);
        // Only the busy text is returned, without whatever surrounds it in the message.
        if (message.contains(busy))
            return busy;
        return QStringLiteral("Er ging iets mis tijdens deze actie. Probeer het opnieuw.");
    }
    // An unlisted code is dropped and its message shown: "foo.bar: Text" gives "Text", and
    // "foo.bar:" gives nullopt.
    return messageOrNothing(message);
}

} // namespace venquil
