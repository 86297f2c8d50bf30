/*
 * Routes the guarded requests through two steps: _requirePosOperatorSession, which shows its own
 * notice when it answers false, and then _nogNietBeschikbaar, which hands one fixed notice to
 * _toonMelding. A request therefore ends in one message, whichever way the guard decides. The
 * pager prompt, the kiosk sign-in and the stock gate skip both steps. Only _verbergKioskBedankt
 * writes page fields itself.
 */
#include "app/sales/pos_shell_page_state.h"

// The page operations of the sheets and dialogs that come with the later sales screens (checkout, tables,
// print management, journal, customers, gift cards, returns, online orders, kiosk). Until they exist each
// passes the operator guard and says the screen is not available yet.

namespace venquil {

// Checks no operator itself, so a caller that needs one must ask the guard first. Repeated taps do
// not queue up, because each notice replaces the one shown.
void PosShellPageState::_nogNietBeschikbaar() {
    // The values follow the field order of PosPageNotice: text, duration, kind, bottom margin,
    // action label, persistent. Duration and margin are both int, so swapping 1400 and 112 would
    // still compile but show the notice for 112 ms.
    _toonMelding(PosPageNotice{QStringLiteral("Nog niet beschikbaar."), 1400, QStringLiteral("default"), 112,
                               QString(), false});
}

void PosShellPageState::_guardedOpenCheckout() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_guardedQuickCheckout() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_guardedOpenTables() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_wisselRekening() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_promptNaamInvoeren() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openPrintManagement() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openJournalThenClosePanel() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openCustomerPicker() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openGiftCardIssueDialog() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_showGiftCardBalanceDialog() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openLinkedRetourModal() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openTafelTerughalenModal() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openOnlineOrders() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_promptEmailLastReceipt() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_confirmAndVoidSaleOrder() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_showKioskAdminPinDialog() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

// The flag is not read, so true and false lead to the same notice.
void PosShellPageState::_openTables(bool /*startInTransfer*/) {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_aanpassenMetOpties(const QString& /*receiptLineKey*/) {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

// nullopt keeps "no number" distinct from a number 0; no notice tells the operator about it.
QCoro::Task<std::optional<int>> PosShellPageState::_vraagPagernummerIndienNodig() {
    co_return std::nullopt;
}

void PosShellPageState::_verbergKioskBedankt() {
    // Already hidden: returning here avoids a pageChanged that would make QML read the page's
    // properties again for nothing.
    if (!_kioskBedanktZichtbaar)
        return;
    _kioskBedanktZichtbaar = false;
    // Cleared together with the flag and before the signal, because both properties notify through
    // pageChanged: a handler then reads false and an empty number, not the number of the previous
    // sale.
    _kioskBedanktBonnummer.reset();
    Q_EMIT pageChanged();
}

void PosShellPageState::_zorgKioskAangemeld() {}

// Must answer true for a product to be sold, since the product tap stops on false; the product
// itself is not examined.
QCoro::Task<bool> PosShellPageState::_voorraadStaatAanslaanToe(PosProductView /*product*/) {
    co_return true;
}

} // namespace venquil
