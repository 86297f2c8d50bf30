#pragma once

// The stations and routing rules dialog: the kitchen's stations with their colours, and the rules that send
// a product, category or course to a station or give it a colour; every change is written at once.

#include "app/kds/kds_strings.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>

namespace venquil {

class KdsService;

// Shows the dialog over the window of `context` and completes when it is closed.
QCoro::Task<void> showKdsWerkplekkenDialog(QPointer<QQuickItem> context, KdsService& service,
                                           KdsStrings strings);

} // namespace venquil
