/*
 * Follows one sales page and calls rebuild whenever one of its connected sources changes or the
 * page is swapped.
 */
#include "app/sales/pos_bill_view_model.h"

#include "app/sales/pos_bill_views.h"
#include "app/sales/pos_shell_page_state.h"

namespace venquil {

PosBillViewModel::PosBillViewModel(QObject* parent) : QObject(parent) {}

QObject* PosBillViewModel::pageObject() const {
    return _page.data();
}

void PosBillViewModel::setPage(QObject* page) {
    auto* typed = qobject_cast<PosShellPageState*>(page);
    if (typed == _page)
        return;
    // An object of another type casts to null and so detaches the page; old links go first, or the
    // previous page would keep triggering rebuilds.
    disconnectBillViewSources(_links);
    _page = typed;
    if (_page)
        _links = connectBillViewSources(*_page, this, [this] { rebuild(); });
    Q_EMIT pageChanged();
    rebuild();
}

} // namespace venquil
