/*
 * Turns the overlay's inputs into what QML shows. Apart from the amount, each getter builds the
 * whole view through view() and picks one field, so no derived value is stored that could lag
 * behind an input.
 */
#include "app/sales/pos_electronic_payment_overlay_model.h"

#include "app/sales/pos_checkout_blocks.h"
#include "app/sales/pos_display_formats.h"

#include <cmath>

namespace venquil {

// Gathers the six can flags into the offered actions; electronicPaymentView works out the display
// from these, the phase and the texts. Busy is not passed on: it decides whether actions are
// enabled, not whether they are visible.
ElectronicPaymentView PosElectronicPaymentOverlayModel::view() const {
    ElectronicPaymentActionsOffered offered;
    offered.close = _canClose;
    offered.retry = _canRetry;
    offered.cancel = _canCancel;
    offered.confirmPaid = _canConfirmPaid;
    offered.recheck = _canRecheck;
    offered.markNotPaid = _canMarkNotPaid;
    return electronicPaymentView(_phase, _message, _statusText, _qrUrl, offered);
}

QString PosElectronicPaymentOverlayModel::title() const {
    return view().title;
}
QString PosElectronicPaymentOverlayModel::glyph() const {
    return view().glyph;
}
QString PosElectronicPaymentOverlayModel::tone() const {
    return view().tone;
}
// Rounds to whole cents, halves away from zero: 1249.5 becomes 1250. NaN or infinity counts as
// zero, since llround has no defined result for them.
QString PosElectronicPaymentOverlayModel::amountText() const {
    return formatEuroNl(std::isfinite(_amountCents) ? qint64(std::llround(_amountCents)) : 0);
}
bool PosElectronicPaymentOverlayModel::showAmount() const {
    return view().showAmount;
}
QString PosElectronicPaymentOverlayModel::lead() const {
    return view().lead;
}
bool PosElectronicPaymentOverlayModel::showStatus() const {
    return view().showStatus;
}
bool PosElectronicPaymentOverlayModel::showQr() const {
    return view().showQr;
}
bool PosElectronicPaymentOverlayModel::showClose() const {
    return view().showClose;
}
bool PosElectronicPaymentOverlayModel::showRetry() const {
    return view().showRetry;
}
bool PosElectronicPaymentOverlayModel::showCancel() const {
    return view().showCancel;
}
bool PosElectronicPaymentOverlayModel::showConfirmPaid() const {
    return view().showConfirmPaid;
}
bool PosElectronicPaymentOverlayModel::showRecheck() const {
    return view().showRecheck;
}
bool PosElectronicPaymentOverlayModel::showMarkNotPaid() const {
    return view().showMarkNotPaid;
}

} // namespace venquil
