/*
 * Turns amounts, times, statuses and customer data into the Dutch texts of the money pages, as
 * free functions without shared state. Amounts go through twoDecimalsComma(), so they look alike
 * in lists and in entry fields. Codes are compared with fixed strings, and a code without a label
 * falls back to the code itself or to the open status. invoicePaymentRefusal() is the one function
 * that judges input rather than formats a value.
 */
#include "app/backoffice/money/money_page_texts.h"

#include "core/domain/money/euro_bedragen.h"
#include "core/domain/money/invoice_payment_math.h"
#include "core/use_cases/invoices/invoice_commands.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <utility>

namespace venquil {

namespace {

// Sign, whole part and fraction are built apart, because -5 / 100 is 0 and would lose the minus:
// -5 gives "-0,05". The fraction is padded to two digits, so 1205 gives "12,05", and thousands get
// no separator.
QString twoDecimalsComma(qint64 cents) {
    const qint64 whole = std::llabs(cents) / 100;
    const qint64 fraction = std::llabs(cents) % 100;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char(',') +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

} // namespace

QString cashMovementTypeLabel(const QString& transactionType) {
    // The size has to match the number of entries: a larger one would leave null pairs at the end,
    // a smaller one doesn't compile.
    static const std::array<std::pair<const char*, const char*>, 9> kLabels{{
        {"sale_cash_in", "Verkoop contant"},
        {"electronic_received_in", "Elektronisch ontvangen"},
        {"cashback_cash_out", "Cashback uit"},
        {"change_cash_out", "Wisselgeld uit"},
        {"safe_drop", "Afroom kluis"},
        {"paid_in", "Bijname kas"},
        {"paid_out", "Uitname kas"},
        {"opening_float", "Openingsgeld"},
        {"carry_over", "Restant vorige periode"},
    }};
    for (const auto& [type, label] : kLabels)
        if (transactionType == QLatin1String(type))
            return QString::fromUtf8(label);
    // An unlisted type is shown as its raw code, so the row still says something.
    return transactionType;
}

QString cashEuroFromCents(qint64 cents) {
    return QStringLiteral("€ ") + twoDecimalsComma(cents);
}

QString cashMovementTime(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("dd-MM HH:mm"));
}

QString cashMovementSubtitle(const QDateTime& at, const std::optional<QString>& note) {
    const QString time = cashMovementTime(at);
    // A note of only spaces counts as none, so no loose dash follows the time.
    const QString trimmed = note.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? time : time + QStringLiteral(" - ") + trimmed;
}

QString cashSessionStartText(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

InvoiceStatusChip invoiceStatusChip(const QString& status, bool overdue) {
    // Paid and cancelled are settled before overdue is looked at, so they are never shown as
    // overdue. A status not named here counts as open.
    if (status == QLatin1String("paid"))
        return {QStringLiteral("Betaald"), false};
    if (status == QLatin1String("cancelled"))
        return {QStringLiteral("Geannuleerd"), false};
    if (status == QLatin1String("partially_paid"))
        return overdue ? InvoiceStatusChip{QStringLiteral("Deels · vervallen"), true}
                       : InvoiceStatusChip{QStringLiteral("Deels betaald"), false};
    return overdue ? InvoiceStatusChip{QStringLiteral("Vervallen"), true}
                   : InvoiceStatusChip{QStringLiteral("Open"), false};
}

QString invoiceDisplayNumber(const InvoiceEntry& invoice) {
    if (invoice.invoiceNumber && !invoice.invoiceNumber->isEmpty())
        return *invoice.invoiceNumber;
    return invoice.id.left(8);
}

QString invoiceDateText(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("dd-MM-yyyy"));
}

QString invoiceQuantityText(double quantity) {
    // Whole numbers drop the decimals: 2.0 gives "2", 1.5 gives "1.5". The bound keeps the cast
    // within qint64, and infinity or NaN skips it.
    if (std::isfinite(quantity) && quantity == std::floor(quantity) && std::fabs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', 12);
}

QString invoicePaymentMethodText(const QString& method) {
    if (method == QLatin1String("cash"))
        return QStringLiteral("Contant");
    if (method == QLatin1String("card"))
        return QStringLiteral("Pin");
    if (method == QLatin1String("bank"))
        return QStringLiteral("Bank");
    return method;
}

QString invoiceAmountInputText(qint64 cents) {
    return twoDecimalsComma(cents);
}

std::optional<QString> invoicePaymentRefusal(const QString& amountText, qint64 openCents) {
    const qint64 cents = euroTekstNaarCenten(amountText);
    if (cents <= 0)
        return invoicePaymentRefusalText(QStringLiteral("validation.invalid_amount"));
    // The full open amount is allowed: with 1000 open, 1000 passes and 1001 is refused. With
    // nothing open, any positive amount is refused.
    if (cents > openCents)
        return invoicePaymentRefusalText(QStringLiteral("invoice.amount_exceeds_open"));
    return std::nullopt;
}

QString invoicePaymentMethodHint(FactuurBetaalwijze method) {
    switch (method) {
    case FactuurBetaalwijze::contant:
        return QStringLiteral(
            "Het geld gaat in de kassalade. Geen omzet — die is al geboekt bij de verkoop.");
    case FactuurBetaalwijze::pin:
        return QStringLiteral("Pin je apart af op de betaalterminal. De kassa boekt alleen de ontvangst.");
    case FactuurBetaalwijze::bank:
        break;
    }
    return QStringLiteral("De klant heeft overgemaakt. Dit raakt de kassalade niet.");
}

QString customerListSubtitle(const CustomerEntry& customer) {
    QStringList parts;
    if (customer.recordNr > 0)
        parts << QStringLiteral("#") + QString::number(customer.recordNr);
    if (customer.phone && !customer.phone->isEmpty())
        parts << *customer.phone;
    if (customer.email && !customer.email->isEmpty())
        parts << *customer.email;
    return parts.join(QStringLiteral(" · "));
}

QString customerEditorHeading(const std::optional<CustomerEntry>& customer) {
    if (!customer)
        return QStringLiteral("Nieuwe klant");
    QString heading = customer->displayName();
    if (customer->recordNr >= 1)
        heading += QStringLiteral("  ·  klantnr #") + QString::number(customer->recordNr);
    return heading;
}

QString customerCreditLimitText(std::optional<qint64> cents) {
    // Zero and less show as an empty field, which saveTask() stores as no limit, so such a value
    // and a missing one look the same; 25000 shows "250,00".
    if (!cents || *cents < 1)
        return QString();
    return twoDecimalsComma(*cents);
}

QString customerPaymentTermText(std::optional<qint64> days) {
    if (!days || *days < 1)
        return QString();
    return QString::number(*days);
}

} // namespace venquil
