/*
 * Keeps a bill view's model in step with its page: setting a page connects the watches, and each
 * change they report ends in the virtual rebuild().
 */
#include "app/sales/bill/pos_bill_view_model.h"

#include "app/sales/page/pos_shell_page_state.h"

namespace venquil {

PosBillViewModel::PosBillViewModel(QObject* parent) : QObject(parent) {}

QObject* PosBillViewModel::pageObject() const {
    return _page.data();
}

// An object of another type casts to null and so clears the page. Setting the same page again does
// nothing.
void PosBillViewModel::setPage(QObject* page) {
    auto* typed = qobject_cast<PosShellPageState*>(page);
    if (typed == _page)
        return;
    _page = typed;
    watchPage();
    Q_EMIT pageChanged();
    rebuild();
}

// Also runs again on a session change, so the old sheet link goes first; otherwise one change
// would rebuild twice.
void PosBillViewModel::watchPage() {
    disconnect(_sheetLink);
    if (_page)
        _sheetLink = connect(_page, &PosShellPageState::volledigeBonChanged, this, [this] { rebuild(); });
    // The session comes later when QML sets it: the watch starts again then.
    _watch.start(this, _page,
                 [this](PosPageChange change) {
                     if (change == PosPageChange::session)
                         watchPage();
                     rebuild();
                 },
                 {.network = false});
}

} // namespace venquil
