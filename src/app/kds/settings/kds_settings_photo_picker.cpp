/*
 * Opens the QML photo dialog, waits until it closes and turns the URL it returns into a local
 * path, with no value when the dialog could not be opened.
 */
#include "app/kds/settings/kds_settings_photo_picker.h"

#include "app/controls/venquil_dialog_host.h"

#include <QUrl>

namespace venquil {

QCoro::Task<std::optional<QString>> kdsPickPhotoFile(QPointer<QQuickItem> host, KdsStrings strings) {
    QPointer<QObject> dialog = venquilOpenDialog(
        host.data(), QString::fromLatin1(kKdsDialogModule), QStringLiteral("KdsSettingsPhotoDialog.qml"),
        {{QStringLiteral("title"), strings.idleBackground()},
         {QStringLiteral("filterLabel"),
          strings.t(QStringLiteral("Afbeeldingen"), QStringLiteral("Images"))}});
    if (!dialog)
        co_return std::nullopt;
    auto closing = venquilDialogClosed(dialog);
    const QUrl chosen = (co_await closing).toUrl();
    // A dialog closed without a choice gives an empty URL, which is not a local file; it therefore
    // ends as no value, just like a remote URL.
    const QString path = chosen.isLocalFile() ? chosen.toLocalFile() : QString();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

} // namespace venquil
