/*
 * Ties the Escape key of a window to the sales page. The listener asks the page to close its top
 * layer, and the page's signals move the listener back to the front whenever a layer may have
 * opened. Item and page can be set in either order.
 */
#include "app/sales/frame/pos_page_escape_key.h"

#include "app/controls/input/pos_hardware_keys.h"
#include "app/sales/page/pos_shell_page_state.h"

#include <QQuickItem>

namespace venquil {

PosPageEscapeKey::PosPageEscapeKey(QObject* parent)
    : QObject(parent),
      _listener(new PosWindowKeyListener(
          [this](const PosKey& key) {
              // Without a page the result is false, as it is when the page had nothing to close.
              return key.action == PosKeyAction::escape && _page && _page->closeTopLayerOnEscape();
          },
          this)) {
    _listener->setTakesTypedKeys(false);
}

QObject* PosPageEscapeKey::item() const {
    return _listener->item();
}

void PosPageEscapeKey::setItem(QObject* item) {
    // An object that is not a QQuickItem becomes null here and clears the listener's item.
    QQuickItem* quickItem = qobject_cast<QQuickItem*>(item);
    if (_listener->item() == quickItem)
        return;
    _listener->setItem(quickItem);
    Q_EMIT itemChanged();
}

void PosPageEscapeKey::setPage(PosShellPageState* page) {
    if (_page == page)
        return;
    // Drops the old page's connections, so its layers no longer raise this listener.
    if (_page)
        disconnect(_page, nullptr, this, nullptr);
    _page = page;
    // A layer that opens goes over the entries below it (the bill's keypad): Escape is asked here first.
    if (_page) {
        const auto raise = [this] { _listener->raise(); };
        connect(_page, &PosShellPageState::pageChanged, this, raise);
        connect(_page, &PosShellPageState::tablesSheetChanged, this, raise);
        connect(_page, &PosShellPageState::retourCustomersChanged, this, raise);
        connect(_page, &PosShellPageState::volledigeBonChanged, this, raise);
    }
    Q_EMIT pageChanged();
}

} // namespace venquil
