// The texts and small rules of the money pages: drawer movement labels and amounts, invoice chips,
// numbers, quantities and the payment dialog's refusals, the customer list's subtitle and editor texts.

#include "app/backoffice/money/money_page_texts.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace money_page_texts_test {

using namespace venquil;

TEST(MoneyPageTexts, CashLabelsAmountsAndTimes) {
    EXPECT_EQ(cashMovementTypeLabel(QStringLiteral("paid_out")), QStringLiteral("Uitname kas"));
    EXPECT_EQ(cashMovementTypeLabel(QStringLiteral("carry_over")), QStringLiteral("Restant vorige periode"));
    EXPECT_EQ(cashMovementTypeLabel(QStringLiteral("electronic_received_in")),
              QStringLiteral("Elektronisch ontvangen"));
    // An unknown type is shown by its own code instead of an empty label.
    EXPECT_EQ(cashMovementTypeLabel(QStringLiteral("iets_anders")), QStringLiteral("iets_anders"));

    // The minus sign stands after the euro sign, and thousands get no separator: 123456 cents
    // gives 1234,56.
    const struct {
        qint64 cents;
        const char* text;
    } amounts[] = {{0, "€ 0,00"}, {-150, "€ -1,50"}, {-250, "€ -2,50"}, {5, "€ 0,05"}, {123456, "€ 1234,56"}};
    for (const auto& row : amounts)
        EXPECT_EQ(cashEuroFromCents(row.cents), QString::fromUtf8(row.text)) << row.cents;

    // 05-03 14:07 local time (Europe/Amsterdam, winter: UTC+1).
    const QDateTime at = QDateTime(QDate(2026, 3, 5), QTime(13, 7, 9, 250), Qt::UTC);
    // The spaces around the note are trimmed, and the seconds are left out.
    EXPECT_EQ(cashMovementSubtitle(at, QStringLiteral(" wisselgeld ")),
              QStringLiteral("05-03 14:07 - wisselgeld"));
    // A note of spaces only counts as no note, so the dash disappears as well.
    EXPECT_EQ(cashMovementSubtitle(at, QStringLiteral("   ")), QStringLiteral("05-03 14:07"));
    EXPECT_EQ(cashMovementSubtitle(at, std::nullopt), QStringLiteral("05-03 14:07"));

    // The session start: Dutch day-month-year and hours:minutes in local time, no seconds.
    const struct {
        QDateTime at;
        const char* text;
    } starts[] = {
        {at, "05-03-2026 14:07"},
        {QDateTime(QDate(2026, 12, 29), QTime(12, 2, 9), Qt::UTC), "29-12-2026 13:02"},
        {QDateTime(QDate(2026, 7, 1), QTime(22, 30, 59, 999), Qt::UTC), "02-07-2026 00:30"}, // summer: UTC+2
    };
    // The last row is 22:30:59.999 UTC, which is 00:30 the next day in summer time. The date must
    // therefore be taken after the conversion, and the seconds are cut off: rounding would give
    // 00:31.
    for (const auto& row : starts)
        EXPECT_EQ(cashSessionStartText(row.at), QString::fromUtf8(row.text)) << row.text;
}

TEST(MoneyPageTexts, InvoiceStatusChips) {
    // A paid invoice is never shown as overdue, even with the flag set. For an open or partly paid
    // one the flag changes both the text and the error colouring.
    const struct {
        const char* status;
        bool overdue;
        const char* text;
        bool error;
    } rows[] = {
        {"paid", true, "Betaald", false},
        {"cancelled", false, "Geannuleerd", false},
        {"partially_paid", true, "Deels · vervallen", true},
        {"partially_paid", false, "Deels betaald", false},
        {"issued", true, "Vervallen", true},
        {"issued", false, "Open", false},
    };
    for (const auto& row : rows) {
        const InvoiceStatusChip chip = invoiceStatusChip(QString::fromUtf8(row.status), row.overdue);
        EXPECT_EQ(chip, (InvoiceStatusChip{QString::fromUtf8(row.text), row.error})) << row.status;
    }
}

TEST(MoneyPageTexts, InvoiceNumbersDatesQuantitiesAndMethods) {
    InvoiceEntry invoice;
    invoice.id = QStringLiteral("0123456789abcdef");
    // Without an invoice number the first eight characters of the id stand in, or the whole id
    // when it is shorter. A real number takes precedence over both.
    EXPECT_EQ(invoiceDisplayNumber(invoice), QStringLiteral("01234567"));
    invoice.id = QStringLiteral("abc");
    EXPECT_EQ(invoiceDisplayNumber(invoice), QStringLiteral("abc"));
    invoice.invoiceNumber = QStringLiteral("F-2026-0007");
    EXPECT_EQ(invoiceDisplayNumber(invoice), QStringLiteral("F-2026-0007"));

    // 23:30 UTC on 4 March is 00:30 on 5 March in Amsterdam, so the local day is shown.
    EXPECT_EQ(invoiceDateText(QDateTime(QDate(2026, 3, 4), QTime(23, 30), Qt::UTC)),
              QStringLiteral("05-03-2026"));
    EXPECT_EQ(invoiceQuantityText(2.0), QStringLiteral("2"));
    // Quantities keep a decimal point, unlike amounts, which have a comma; a whole quantity loses
    // its decimals.
    EXPECT_EQ(invoiceQuantityText(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(invoicePaymentMethodText(QStringLiteral("cash")), QStringLiteral("Contant"));
    EXPECT_EQ(invoicePaymentMethodText(QStringLiteral("card")), QStringLiteral("Pin"));
    EXPECT_EQ(invoicePaymentMethodText(QStringLiteral("bank")), QStringLiteral("Bank"));
    EXPECT_EQ(invoicePaymentMethodText(QStringLiteral("ideal")), QStringLiteral("ideal"));
    // Text for an input field, so without the euro sign.
    EXPECT_EQ(invoiceAmountInputText(1250), QStringLiteral("12,50"));
}

TEST(MoneyPageTexts, PaymentDialogRefusals) {
    const QString tooLow = QStringLiteral("Bedrag moet groter dan nul zijn.");
    const QString tooHigh = QStringLiteral("Bedrag is hoger dan wat er nog openstaat.");
    const struct {
        // Text that is no amount counts as zero and is refused as too low. Paying exactly the open
        // amount is allowed: 10,00 is 1000 cents, while 10,01 is 1001 and too high. The dot is
        // read as a thousands separator, so 1.234,56 is 123456 cents and just fits.
        const char* text;
        qint64 open;
        std::optional<QString> refusal;
    } rows[] = {
        {"", 1000, tooLow},
        {"0,00", 1000, tooLow},
        {"abc", 1000, tooLow},
        {"10,01", 1000, tooHigh},
        {"10,00", 1000, std::nullopt},
        {"4,99", 1000, std::nullopt},
        {"1.234,56", 123456, std::nullopt},
        {"1.234,57", 123456, tooHigh},
    };
    for (const auto& row : rows)
        EXPECT_EQ(invoicePaymentRefusal(QString::fromUtf8(row.text), row.open), row.refusal) << row.text;
}

TEST(MoneyPageTexts, CustomerSubtitleHeadingAndAccountFields) {
    CustomerEntry customer;
    customer.firstName = QStringLiteral("Anna");
    customer.lastName = QStringLiteral("de Vries");
    // The name is not part of the subtitle, so a customer with only a name has an empty one.
    EXPECT_EQ(customerListSubtitle(customer), QString());
    EXPECT_EQ(customerEditorHeading(customer), QStringLiteral("Anna de Vries"));
    customer.recordNr = 12;
    customer.phone = QStringLiteral("0612345678");
    // Missing parts are skipped together with their separator, so nothing trails after the phone
    // number while there is no email.
    EXPECT_EQ(customerListSubtitle(customer), QStringLiteral("#12 · 0612345678"));
    customer.email = QStringLiteral("anna@example.nl");
    EXPECT_EQ(customerListSubtitle(customer), QStringLiteral("#12 · 0612345678 · anna@example.nl"));
    EXPECT_EQ(customerEditorHeading(customer), QStringLiteral("Anna de Vries  ·  klantnr #12"));
    // No customer at all means that the editor is opened for a new one.
    EXPECT_EQ(customerEditorHeading(std::nullopt), QStringLiteral("Nieuwe klant"));

    EXPECT_EQ(customerCreditLimitText(std::nullopt), QString());
    // A limit of 0 leaves the field empty, just like no limit; a payment term of 0 does the same
    // below.
    EXPECT_EQ(customerCreditLimitText(0), QString());
    EXPECT_EQ(customerCreditLimitText(1250), QStringLiteral("12,50"));
    EXPECT_EQ(customerPaymentTermText(0), QString());
    EXPECT_EQ(customerPaymentTermText(14), QStringLiteral("14"));
}

} // namespace money_page_texts_test
