/*
 * Runs the operator guard for each requested sheet or dialog and then shows the not-yet-available
 * notice, so nothing opens and the sale stays as it is. The guard shows its own notice when it
 * refuses, which is why the false branch adds no message. The stock gate stands apart: it asks for
 * no operator and approves every product.
 */
#include "app/sales/pos_shell_page_state.h"

// Print management, the side dialogs opened from the page and the stock gate.

namespace venquil {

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

void PosShellPageState::_openLinkedRetourModal() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_openOnlineOrders() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

void PosShellPageState::_confirmAndVoidSaleOrder() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

// _handleProductTap awaits this before it adds anything; false would end the tap there without a
// notice.
QCoro::Task<bool> PosShellPageState::_voorraadStaatAanslaanToe(PosProductView /*product*/) {
    co_return true;
}

} // namespace venquil
