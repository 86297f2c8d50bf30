#pragma once

// The rules of the checkout's smaller blocks: the overpayment choice, the payment attempt rows, the customer
// banner, the summary tiles' measures, and the texts and amounts of the gift-card dialogs. Pure functions;
// the blocks' view models and the page's gift-card dialogs use them.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace venquil {

struct PosPaymentAttemptView;

// The display name of a checkout method: "cash" → "Contant", "card" → "Pin", "voucher" → "Kadobon",
// "account" → "Op rekening"; any other text unchanged.
QString betaalwijzeNaam(const QString& method);

// One row of the attempt list.
struct CheckoutAttemptRow {
    QString id;
    // The method's name, a space and the amount.
    QString title;
    QString statusText;
    // A glyph of the theme's font.
    QString icon;
    // "default", "success", "error" or "warning".
    QString iconTone;
    // The icon turns while the payment runs.
    bool spinning = false;
    bool canRetry = false;
    bool canCancel = false;
    bool canCompleteManual = false;

    bool operator==(const CheckoutAttemptRow&) const = default;
};
CheckoutAttemptRow checkoutAttemptRow(const PosPaymentAttemptView& attempt);
// The row as QML reads it (the fields under their own names).
QVariantMap checkoutAttemptRowToVariant(const CheckoutAttemptRow& row);

// What the overpayment choice is given.
struct CheckoutOverpaymentInput {
    qint64 completedCashExcessCents = 0;
    qint64 completedElectronicExcessCents = 0;
    std::optional<QString> cashResolution;       // "change", "tip" or none
    std::optional<QString> electronicResolution; // "cashback", "tip" or none
    bool cashSelected = false;
    bool cardSelected = false;
    // The typed surplus, in cents.
    qint64 pendingExtraCents = 0;
    bool compact = false;
    double keypadKeyHeight = 60;
};

// What the overpayment choice shows.
struct CheckoutOverpaymentView {
    bool showCash = false;
    bool showCard = false;
    qint64 cashAmountCents = 0;
    qint64 cardAmountCents = 0;
    double chipHeight = 0;
    QString title;
    // The chips: word, separator ("  " compact, a line break otherwise) and amount.
    QString cashChangeText;
    QString cashTipText;
    QString cardCashbackText;
    QString cardTipText;
    bool cashChangeSelected = false;
    bool cashTipSelected = false;
    bool cardCashbackSelected = false;
    bool cardTipSelected = false;

    bool visible() const { return showCash || showCard; }
    bool operator==(const CheckoutOverpaymentView&) const = default;
};
CheckoutOverpaymentView checkoutOverpaymentView(const CheckoutOverpaymentInput& input);

// The customer banner of the checkout.
struct CheckoutCustomerBannerView {
    bool hasCustomer = false;
    // The trimmed name, or "Geen klant gekoppeld aan deze bon".
    QString nameText;
    // "Open: € 45,00 · 1 factuur", "Mag niet op rekening kopen" (small lines under the name).
    QStringList extraLines;

    bool operator==(const CheckoutCustomerBannerView&) const = default;
};
CheckoutCustomerBannerView checkoutCustomerBanner(const std::optional<QString>& name,
                                                  const std::optional<QString>& customerId,
                                                  bool allowsAccount, qint64 openBalanceCents,
                                                  qint64 openInvoiceCount);

// The measures of the summary tiles and the metric row: dense on a display that is not wide.
struct CheckoutTileMeasures {
    int inset = 12;
    int labelGap = 4;
    int labelFontSize = 12;
    int headlineFontSize = 24;
    int valueFontSize = 16;
    int rowFontSize = 14;

    bool operator==(const CheckoutTileMeasures&) const = default;
};
CheckoutTileMeasures checkoutTileMeasures(bool dense);

// ---- Payment method buttons ----

// The checkout green of the method buttons (0xFF2E7D32) and of the headline tile's value.
inline constexpr unsigned int kCheckoutGreenArgb = 0xFF2E7D32u;
// The button height: the given one when above 0, else the metrics' method button height.
double checkoutMethodButtonHeight(double given, double metricsHeight);
// The rows of the button grid: two options per row in list order, the right half empty (-1) for an odd
// count. Each pair holds option indexes.
QList<QPair<int, int>> checkoutMethodRows(int optionCount);

// ---- Electronic payment view ----

// What the electronic payment view shows in a phase ("starting", "waiting", "completed", "declined",
// "cancelled", "timeout", "verify"), and which of the actions the caller offers it shows.
struct ElectronicPaymentView {
    QString title;
    // The line under the amount: "Verbinden met pinautomaat…" while starting, else the message where the
    // phase shows it.
    QString lead;
    bool showAmount = false;
    bool showStatus = false;
    bool showQr = false;
    bool showClose = false;
    bool showRetry = false;
    bool showCancel = false;
    bool showConfirmPaid = false;
    bool showRecheck = false;
    bool showMarkNotPaid = false;
    // "default", "success", "error", "warning": the colour of the title's glyph.
    QString tone;
    QString glyph;

    bool operator==(const ElectronicPaymentView&) const = default;
};
struct ElectronicPaymentActionsOffered {
    bool close = false;
    bool retry = false;
    bool cancel = false;
    bool confirmPaid = false;
    bool recheck = false;
    bool markNotPaid = false;
};
ElectronicPaymentView electronicPaymentView(const QString& phase, const QString& message,
                                            const QString& statusText, const QString& qrUrl,
                                            const ElectronicPaymentActionsOffered& offered);

// ---- Gift-card dialogs ----

// The code as it is looked up: trimmed and in upper case.
QString kadobonZoekCode(const QString& typed);
// The message below the code field for the error code of a failed lookup.
QString kadobonFoutmelding(const std::optional<QString>& errorCode);
// The expiry day in local time as "dd-MM-yyyy".
QString kadobonGeldigTot(const QDateTime& expiresAt);
// The amount a redemption takes: the balance, at most the remaining amount; none when nothing remains to be
// paid or the card has nothing left.
std::optional<qint64> kadobonInwisselBedrag(qint64 balanceCents, qint64 remainingCents);

} // namespace venquil
