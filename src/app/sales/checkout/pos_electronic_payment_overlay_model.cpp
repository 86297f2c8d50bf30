/*
 * Derives what the payment view shows from the phase text and the caller's flags. The model's
 * methods compare the phase anew on each read and store nothing, so they can be read in any order.
 * A phase that none of them names, the empty one included, gives no icon, spinner or button and an
 * empty headline and detail.
 */
#include "app/sales/checkout/pos_electronic_payment_overlay_model.h"

#include <cmath>

namespace venquil {

QString electronicPaymentAmountLabel(qint64 amountCents) {
    const bool negative = amountCents < 0;
    // Through unsigned so the smallest value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(amountCents) : quint64(amountCents);
    // The padding to two digits keeps 105 from reading as 1,5: 105 / 100 gives 1 and 105 % 100
    // gives 5, written as 05, so the label is "€ 1,05". Thousands are not separated.
    return QStringLiteral("€ ") + (negative ? QStringLiteral("-") : QString()) +
           QString::number(magnitude / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString PosElectronicPaymentOverlayModel::amountText() const {
    // The bound lies just below 2^53 (about 9.007e15), up to which a double holds every whole
    // number, and well inside qint64, so llround cannot overflow. NaN, infinity and larger amounts
    // show as "€ 0,00".
    const bool usable = std::isfinite(_amountCents) && std::abs(_amountCents) < 9.0e15;
    return electronicPaymentAmountLabel(usable ? qint64(std::llround(_amountCents)) : 0);
}

bool PosElectronicPaymentOverlayModel::showAmount() const {
    return !_phase.isEmpty() && !is("cancelled");
}

bool PosElectronicPaymentOverlayModel::showQr() const {
    // qrText trims, so a link of only spaces counts as none and the spinner stays.
    return is("waiting") && !qrText().isEmpty();
}

bool PosElectronicPaymentOverlayModel::showSpinner() const {
    // Together with showIcon and showQr this keeps the views apart: waiting has either the QR card
    // or the spinner, and verify has the spinner while busy and the icon otherwise.
    return is("starting") || (is("waiting") && !showQr()) || (is("verify") && _busy);
}

bool PosElectronicPaymentOverlayModel::showIcon() const {
    return is("completed") || is("declined") || is("cancelled") || is("timeout") || (is("verify") && !_busy);
}

QString PosElectronicPaymentOverlayModel::iconGlyph() const {
    if (is("completed"))
        return QStringLiteral("\u2714"); // check mark
    if (is("declined"))
        return QStringLiteral("\u2716"); // cross
    if (is("cancelled"))
        return QStringLiteral("\u2298"); // circled slash
    if (is("verify"))
        return QStringLiteral("?");
    // A time-out ends here although showIcon is true for it; iconTimerOff tells QML to draw its
    // icon.
    return QString();
}

QString PosElectronicPaymentOverlayModel::iconTone() const {
    if (is("completed"))
        return QStringLiteral("success");
    if (is("declined") || is("timeout"))
        return QStringLiteral("error");
    return QStringLiteral("neutral");
}

QString PosElectronicPaymentOverlayModel::headline() const {
    if (is("starting"))
        return QStringLiteral("Verbinden met pinautomaat…");
    // The headline follows showQr, so it changes within the same phase once a link arrives.
    if (is("waiting"))
        return showQr() ? QStringLiteral("Scan de QR-code met uw bank-app")
                        : QStringLiteral("Wachten op terminal…");
    if (is("completed"))
        return QStringLiteral("Betaling geslaagd");
    if (is("declined"))
        return QStringLiteral("Betaling geweigerd");
    if (is("cancelled"))
        return QStringLiteral("Betaling geannuleerd");
    if (is("timeout"))
        return QStringLiteral("Time-out — geen respons van terminal");
    if (is("verify"))
        return QStringLiteral("Controleer de betaling");
    return QString();
}

QString PosElectronicPaymentOverlayModel::headlineTone() const {
    if (is("completed"))
        return QStringLiteral("success");
    if (is("declined") || is("timeout"))
        return QStringLiteral("error");
    return QStringLiteral("default");
}

QString PosElectronicPaymentOverlayModel::detail() const {
    // Trimmed first, so a message or status of only spaces counts as empty and the standard text
    // below replaces it.
    const QString message = _message.trimmed();
    const QString status = _statusText.trimmed();
    if (is("waiting")) {
        // The QR card's hint wins over the status text, which is not shown while the card is up.
        if (showQr())
            return QStringLiteral("iDEAL, Bancontact of een andere bank-app");
        return status.isEmpty() ? QStringLiteral("Leg de kaart aan of voer de PIN in op het apparaat.")
                                : status;
    }
    // There is no standard text for a declined payment: without a message the line stays empty.
    if (is("declined"))
        return message;
    if (is("timeout"))
        return message.isEmpty() ? QStringLiteral("Controleer of de terminal aan staat en verbonden is.")
                                 : message;
    if (is("verify"))
        return message.isEmpty()
                   ? QStringLiteral("Geen contact met de betaalprovider. De kassa weet niet of het "
                                    "bedrag is afgeschreven — kijk op het scherm van de pinautomaat.")
                   : message;
    return QString();
}

bool PosElectronicPaymentOverlayModel::detailBoxed() const {
    // Uses the same trimmed test as detail(), so only a given message is boxed and the standard
    // text is not.
    return is("timeout") && !_message.trimmed().isEmpty();
}

QString PosElectronicPaymentOverlayModel::extra() const {
    // In verify the detail line is taken by the message, so the status goes here; in waiting,
    // detail() shows the status itself.
    return is("verify") ? _statusText.trimmed() : QString();
}

bool PosElectronicPaymentOverlayModel::showCancel() const {
    return is("waiting") && _canCancel;
}

bool PosElectronicPaymentOverlayModel::showClose() const {
    // Completed has no button here or in the methods below. Verify has no close button either;
    // showNotPaid gives it one instead.
    return (is("declined") || is("cancelled") || is("timeout")) && _canClose;
}

QString PosElectronicPaymentOverlayModel::closeText() const {
    // Beside "Betaling was geslaagd" the close button says that closing records nothing as paid.
    if (is("timeout") && _canConfirmPaid)
        return QStringLiteral("Sluiten (niet betaald)");
    return QStringLiteral("Sluiten");
}

bool PosElectronicPaymentOverlayModel::showRetry() const {
    return (is("declined") || is("timeout")) && _canRetry;
}

bool PosElectronicPaymentOverlayModel::showRecheck() const {
    return (is("timeout") || is("verify")) && _canRecheck;
}

bool PosElectronicPaymentOverlayModel::showConfirmPaid() const {
    return (is("timeout") || is("verify")) && _canConfirmPaid;
}

QString PosElectronicPaymentOverlayModel::confirmPaidText() const {
    return is("verify") ? QStringLiteral("Verwerk als betaald") : QStringLiteral("Betaling was geslaagd");
}

bool PosElectronicPaymentOverlayModel::showNotPaid() const {
    // Does not depend on _canMarkNotPaid, which only decides through notPaidMarks what a tap does.
    return is("verify");
}

} // namespace venquil
