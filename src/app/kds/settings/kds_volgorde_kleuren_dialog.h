#pragma once

// The order and colour dialog: the groups or courses of one scope, dragged into order, coloured and named;
// every change is stored at once as the kitchen's routing rules of that scope.

#include "app/kds/kds_strings.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>

namespace venquil {

class KdsService;

// Shows the dialog over the window of `context` and completes when it is closed. `scope` is taken for a
// device fed by an ICRTouch till ("icrtouch"); any other till system always shows "category".
QCoro::Task<void> showKdsVolgordeKleurenDialog(QPointer<QQuickItem> context, KdsService& service,
                                               KdsStrings texts, QString posSystem, QString scope);

} // namespace venquil
