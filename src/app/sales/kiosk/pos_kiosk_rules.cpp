/*
 * Answers the kiosk's yes-or-no questions, picks its payment method and works out screen measures
 * from the values passed in. The page flows act on the answers: a sign-in result becomes one of
 * three outcomes, and the screensaver flow asks again with fresh state after waiting for the
 * database. The two measure functions share one width threshold, so both screens switch to their
 * wide form together.
 */
#include "app/sales/kiosk/pos_kiosk_rules.h"

#include "app/pos_shell/catalogue/kiosk_display_notifier.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/kiosk/pos_kiosk_browsing.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/settings/venquil_settings_sources.h"

#include <algorithm>

namespace venquil {

bool posIsKioskDeviceType(const QString& deviceType) {
    return deviceType.trimmed() == QLatin1String("kiosk");
}

bool posKioskPersoneelAangemeld(const VenquilUserContext& context) {
    if (context.isSystemOwner)
        return true;
    const QString userId = context.userId.value_or(QString()).trimmed();
    // An id that is blank after trimming means nobody is signed in, and the kiosk user does not
    // count as staff either.
    return !userId.isEmpty() && !VenquilPosAuthService::isKioskUserId(userId);
}

PosKioskPinGevolg posKioskPinGevolg(const VenquilLoginResult& result) {
    if (std::holds_alternative<VenquilLoginOk>(result))
        return PosKioskPinGevolg{true, false, QString(), 0};
    if (const auto* fail = std::get_if<VenquilLoginFail>(&result)) {
        // The wait is recognised by its opening words alone, so the constant must match the
        // service's text; otherwise the answer falls through to the operator notice.
        if (fail->message.startsWith(QLatin1String(pos_kiosk_texts::kTeVeelPogingen)))
            return PosKioskPinGevolg{false, false, fail->message, kKioskWeigeringMs};
    }
    return PosKioskPinGevolg{false, true, QString(), 0};
}

bool posKioskLaatOrderVallen(const PosShellState& state, const QStringList& attemptStatuses) {
    if (!state.activeOrderId() || state.activeOrderType() == QStringLiteral("table"))
        return false;
    if (state.lines().isEmpty() || state.isCheckoutOpen() || state.electronicPaymentPhase())
        return false;
    // An empty list passes, so an order without payment attempts can go. With "failed" and
    // "cancelled" it can go too, but one other status among them keeps it.
    return std::all_of(attemptStatuses.begin(), attemptStatuses.end(), [](const QString& status) {
        return status == QLatin1String("failed") || status == QLatin1String("cancelled");
    });
}

std::optional<PaymentMethodEntry> posKioskBetaalmethode(const std::vector<PaymentMethodEntry>& methods) {
    const auto found = std::find_if(methods.begin(), methods.end(), [](const PaymentMethodEntry& method) {
        return method.behavior == QLatin1String("electronic");
    });
    if (found == methods.end())
        return std::nullopt;
    return *found;
}

std::optional<QString> posKioskBeeldVoorRegel(const PosShellState& state, const PosReceiptLineView& line) {
    return beeldVoorRegel(line, state.lines(), kioskBeeldKaart(state.products(), {}));
}

PosKioskBedanktMaten posKioskBedanktMaten(double breedte) {
    const bool breed = breedte >= kKioskWideWidth;
    PosKioskBedanktMaten maten;
    maten.breed = breed;
    maten.cirkel = breed ? 220 : 140;
    // 220 gives 149.6 and 140 gives 95.2.
    maten.vinkje = maten.cirkel * 0.68;
    maten.knopBreedte = breed ? 380 : 280;
    maten.knopHoogte = breed ? 84 : 64;
    return maten;
}

PosKioskAfrekenMaten posKioskAfrekenMaten(double breedte, double hoogte) {
    const bool breed = breedte >= kKioskWideWidth;
    PosKioskAfrekenMaten maten;
    maten.breed = breed;
    // A width of 1200 gives 900, 600 gives 552, and 40 would give -8, so it becomes 0.
    maten.breedte = std::max(0.0, std::min(breed ? 900.0 : 640.0, breedte - 48));
    // Below a height of 240 the margin is the tighter limit: 200 gives 152, not 160, while 1000
    // gives 800.
    maten.maxHoogte = std::max(0.0, std::min(hoogte * 0.8, hoogte - 48));
    maten.keuzeHoogte = breed ? 76 : 64;
    maten.keuzeIcoon = breed ? 32 : 26;
    maten.totaalLetter = breed ? 36 : 28;
    return maten;
}

} // namespace venquil
