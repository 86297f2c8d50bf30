#include "app/kds/kds_werkplekken_dialog.h"

namespace venquil {

// The dialog itself comes in its own step; until then it closes at once.
QCoro::Task<void> showKdsWerkplekkenDialog(QPointer<QQuickItem> context, KdsService& service,
                                           KdsStrings strings) {
    Q_UNUSED(context);
    Q_UNUSED(service);
    Q_UNUSED(strings);
    co_return;
}

} // namespace venquil
