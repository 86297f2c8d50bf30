#pragma once

// One shared input dialog (text, numeric, price or weight) as an awaitable step of a page flow.

#include "app/controls/input/pos_input_dialogs.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>

namespace venquil {

// Opens the dialog over `host` and answers the value, or an invalid QVariant when the operator cancelled,
// the dialog could not be shown or it was taken away with its window.
QCoro::Task<QVariant> askPosInputDialog(PosInputDialogs::Kind kind, QVariantMap options,
                                        QPointer<QQuickItem> host);

} // namespace venquil
