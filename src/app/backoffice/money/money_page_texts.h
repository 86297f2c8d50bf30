#pragma once

// The texts and small rules of the money pages ("Kas & lade", "Facturen", "Klanten") that do not depend on
// the screen: labels of drawer movements and invoice states, amount, date and quantity forms, the invoice
// payment refusal and the customer list's subtitle.

#include "core/domain/money/invoice_entries.h"
#include "core/domain/money/invoice_payment_math.h"
#include "core/domain/sales/customer_entry.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace venquil {

// ---- cash management ----

// "Verkoop contant", "Uitname kas", ...; an unknown type as stored.
QString cashMovementTypeLabel(const QString& transactionType);
// "€ 12,50", "€ -1,50": cents with two decimals and a decimal comma, no thousands separator.
QString cashEuroFromCents(qint64 cents);
// Local time "dd-MM HH:mm".
QString cashMovementTime(const QDateTime& at);
// The movement's subtitle: the time, and " - " with the note when it is not empty after trimming.
QString cashMovementSubtitle(const QDateTime& at, const std::optional<QString>& note);
// Local time "dd-MM-yyyy HH:mm" ("29-12-2026 13:02").
QString cashSessionStartText(const QDateTime& at);

// ---- invoices ----

struct InvoiceStatusChip {
    QString text;
    bool error = false; // shown in the error colour
    bool operator==(const InvoiceStatusChip&) const = default;
};
InvoiceStatusChip invoiceStatusChip(const QString& status, bool overdue);
// The invoice number, or without one the first 8 characters of the id.
QString invoiceDisplayNumber(const InvoiceEntry& invoice);
// Local date "dd-MM-yyyy".
QString invoiceDateText(const QDateTime& at);
// "2" for a whole quantity, else a decimal number with a point ("1.5").
QString invoiceQuantityText(double quantity);
// "Contant", "Pin", "Bank"; another stored text unchanged.
QString invoicePaymentMethodText(const QString& method);
// The open amount with two decimals and a decimal comma ("12,50"), the payment dialog's start text.
QString invoiceAmountInputText(qint64 cents);
// Why an amount typed in the payment dialog cannot be booked (the command's own text), none when it can.
std::optional<QString> invoicePaymentRefusal(const QString& amountText, qint64 openCents);
// The hint under the method selector of the payment dialog.
QString invoicePaymentMethodHint(FactuurBetaalwijze method);

// ---- customers ----

// "#12 · 0612345678 · a@b.nl" of what is present; empty when nothing is.
QString customerListSubtitle(const CustomerEntry& customer);
// "Nieuwe klant", or the display name with "  ·  klantnr #12" when the record number is at least 1.
QString customerEditorHeading(const std::optional<CustomerEntry>& customer);
// The credit limit field's text: empty below 1 cent, else "12,50".
QString customerCreditLimitText(std::optional<qint64> cents);
// The payment term field's text: empty when absent or below 1.
QString customerPaymentTermText(std::optional<qint64> days);

} // namespace venquil
