#include "app/kds/kds_volgorde_kleuren_dialog.h"

namespace venquil {

// The dialog itself comes in its own step; until then it closes at once.
QCoro::Task<void> showKdsVolgordeKleurenDialog(QPointer<QQuickItem> context, KdsService& service,
                                               KdsStrings texts, QString posSystem, QString scope) {
    Q_UNUSED(context);
    Q_UNUSED(service);
    Q_UNUSED(texts);
    Q_UNUSED(posSystem);
    Q_UNUSED(scope);
    co_return;
}

} // namespace venquil
