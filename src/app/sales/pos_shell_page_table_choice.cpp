#include "app/sales/pos_shell_page_state.h"

#include "app/sales/pos_split_bill_sheet.h"

// Table retrieval, the bill and target-table choice, the pager-number and name prompts.

namespace venquil {

void PosShellPageState::_promptNaamInvoeren() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

QCoro::Task<std::optional<int>> PosShellPageState::_vraagPagernummerIndienNodig() {
    co_return std::nullopt;
}

void PosShellPageState::_openTafelTerughalenModal() {
    if (_requirePosOperatorSession())
        _nogNietBeschikbaar();
}

QCoro::Task<std::optional<PosSplitResult>> PosShellPageState::_showPosSplitBillSheet() {
    _nogNietBeschikbaar();
    co_return std::nullopt;
}

} // namespace venquil
