/*
 * Lets the user choose a picture in a QML dialog and returns its local path, or nullopt when no
 * dialog opened or the choice is not a local file.
 */
#include "app/kds/kds_settings_photo_picker.h"

#include "app/kds/kds_dialog_host.h"
#include "app/kds/kds_settings_sheet_model.h"

#include <QQmlEngine>
#include <QUrl>

#include <memory>

namespace venquil {

QCoro::Task<std::optional<QString>> kdsPickPhotoFile(QPointer<QQuickItem> host, KdsStrings strings) {
    auto answer = std::make_unique<KdsDialogAnswer>();
    // The dialog gets the answer object as a property; C++ ownership keeps the script engine from
    // deleting what the unique_ptr here already owns.
    QQmlEngine::setObjectOwnership(answer.get(), QQmlEngine::CppOwnership);
    QPointer<QObject> dialog = kdsOpenDialog(
        host.data(), QStringLiteral("KdsSettingsPhotoDialog.qml"),
        {{QStringLiteral("title"), strings.idleBackground()},
         {QStringLiteral("filterLabel"), strings.t(QStringLiteral("Afbeeldingen"), QStringLiteral("Images"))},
         {QStringLiteral("answer"), QVariant::fromValue<QObject*>(answer.get())}});
    if (!dialog)
        co_return std::nullopt;
    auto closing = kdsDialogClosed(dialog);
    co_await closing;
    const QUrl chosen = answer->value().toUrl();
    const QString path = chosen.isLocalFile() ? chosen.toLocalFile() : QString();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

} // namespace venquil
