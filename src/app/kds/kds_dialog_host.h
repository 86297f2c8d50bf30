#pragma once

// The kitchen dialogs open over the whole window of the page: a QML file of this module (a Popup) is made
// with its initial properties and opened at once; a flow awaits its `closed` signal.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

namespace venquil {

// Makes qrc:/qt/qml/Venquil/Kds/<file> over the window of `context`, sets `properties` and opens it; null
// (with a warning) when `context` is not on a screen or the file cannot be made. The dialog belongs to
// the window's content item.
QObject* kdsOpenDialog(QQuickItem* context, const QString& file, const QVariantMap& properties = {});

// Completes once the dialog has emitted `closed()` or is gone, then releases it (deleteLater). Answers the
// dialog's `answer` property as it stood at closing; an invalid value when the dialog has none or is gone.
QCoro::Task<QVariant> kdsDialogClosed(QPointer<QObject> dialog);

} // namespace venquil
