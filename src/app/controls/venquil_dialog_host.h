#pragma once

// Dialogs that answer a value (the kitchen display's, the back office's) open over the whole window of the
// page: a QML file of a module (a Popup with an `answer` property) is made with its initial properties and
// opened at once; a flow awaits its `closed` signal.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

namespace venquil {

// The QML modules whose files open as dialogs.
inline constexpr const char* kKdsDialogModule = "Kds";
inline constexpr const char* kBackofficeDialogModule = "Backoffice";

// Makes qrc:/qt/qml/Venquil/<module>/<file> over the window of `context`, sets `properties` and opens it;
// null (with a warning) when `context` is not on a screen or the file cannot be made. The dialog belongs to
// the window's content item.
QObject* venquilOpenDialog(QQuickItem* context, const QString& module, const QString& file,
                           const QVariantMap& properties = {});

// Completes once the dialog has emitted `closed()` or is gone, then releases it (deleteLater). Answers the
// dialog's `answer` property as it stood at closing; an invalid value when the dialog has none or is gone.
QCoro::Task<QVariant> venquilDialogClosed(QPointer<QObject> dialog);

} // namespace venquil
