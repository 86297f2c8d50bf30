/*
 * Fills the kiosk's checkout dialog and turns the guest's tap into an answer for the page that
 * awaits it. `toon` copies the order into the fields the QML reads, then suspends until `gesloten`
 * carries a number. The buttons all end in `sluit`, the one place that closes the dialog and emits
 * that signal.
 */
#include "app/sales/kiosk/kiosk_checkout_dialog_model.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/service_mode_rules.h"
#include "app/sales/kiosk/pos_kiosk_browsing.h"
#include "app/sales/kiosk/pos_kiosk_rules.h"
#include "app/sales/page/pos_display_formats.h"

#include "services/runtime/signal_or_gone.h"

#include <QPointer>

namespace venquil {

QString KioskCheckoutDialogModel::titel() {
    return QString::fromUtf8(pos_kiosk_texts::kJeBestelling);
}
QString KioskCheckoutDialogModel::terugTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kTerug);
}
QString KioskCheckoutDialogModel::totaalLabel() {
    return QString::fromUtf8(pos_kiosk_texts::kTotaal);
}
QString KioskCheckoutDialogModel::vraagTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kWaarEetJe);
}
QString KioskCheckoutDialogModel::hierEtenTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kHierEten);
}
QString KioskCheckoutDialogModel::meenemenTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kMeenemen);
}
QString KioskCheckoutDialogModel::betaalTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kBetaalMetPin);
}
QString KioskCheckoutDialogModel::toevoegenTekst() {
    return QString::fromUtf8(pos_kiosk_texts::kNogIetsToevoegen);
}

QCoro::Task<std::optional<bool>> KioskCheckoutDialogModel::toon(Inhoud inhoudArgument) {
    const Inhoud inhoud = inhoudArgument;
    QPointer<KioskCheckoutDialogModel> self(this);
    // A dialog still open is dismissed first.
    sluit(-1);
    // The dismissal above ran while the old values stood, so an earlier `toon` ends without an
    // answer before its lines are replaced.
    _regels.clear();
    for (const PosReceiptLineView& regel : inhoud.regels) {
        const std::optional<QString> beeld =
            inhoud.beeldVoorRegel ? inhoud.beeldVoorRegel(regel) : std::optional<QString>();
        _regels.append(kioskBonRegelMap(regel, beeld));
    }
    _totaalTekst = formatEuroNl(inhoud.totaalCents);
    _vraagBestelwijze = inhoud.vraagBestelwijze;
    _bestelwijze = inhoud.bekendeBestelwijze;
    _meldBestelwijze = inhoud.meldBestelwijze;
    _open = true;
    Q_EMIT changed();
    auto closing = signalValueOrGone(this, &KioskCheckoutDialogModel::gesloten);
    const std::optional<int> keuze = co_await closing;
    // 1 gives true and 0 gives false; -1, or a dialog that is gone before it answers, gives no
    // value.
    if (!keuze || !self || *keuze < 0)
        co_return std::nullopt;
    co_return *keuze == 1;
}

void KioskCheckoutDialogModel::_kies(const QString& code) {
    if (!_open || (code != QLatin1String(kServiceModeEatIn) && code != QLatin1String(kServiceModeTakeAway)))
        return;
    _bestelwijze = code;
    // The mode is stored before the callback runs, so `betaalMag` is already true there.
    Q_EMIT changed();
    if (_meldBestelwijze)
        _meldBestelwijze(code);
}

void KioskCheckoutDialogModel::betaal() {
    // While the question is asked and no mode is chosen, the tap does nothing and the dialog stays
    // open.
    if (betaalMag())
        sluit(1);
}

void KioskCheckoutDialogModel::terug() {
    sluit(0);
}

void KioskCheckoutDialogModel::sluitZonderKeuze() {
    sluit(-1);
}

void KioskCheckoutDialogModel::sluit(int keuze) {
    if (!_open)
        return;
    // Cleared before the signals, so a handler that calls `sluit` again returns at the guard and
    // each opening yields one `gesloten`.
    _open = false;
    _meldBestelwijze = nullptr;
    Q_EMIT changed();
    Q_EMIT gesloten(keuze);
}

} // namespace venquil
