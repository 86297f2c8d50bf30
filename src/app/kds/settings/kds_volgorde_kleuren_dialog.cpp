/*
 * Makes the dialog's state object, opens the QML dialog on it, starts the first load and waits
 * until the dialog closes. The load runs beside the open dialog, so the list may arrive later or
 * not at all. On closing, the model is first told to stop and then deleted.
 */
#include "app/kds/settings/kds_volgorde_kleuren_dialog.h"

#include "app/controls/venquil_dialog_host.h"
#include "app/kds/settings/kds_volgorde_kleuren_model.h"

#include <QVariantMap>

namespace venquil {

QCoro::Task<void> showKdsVolgordeKleurenDialog(QPointer<QQuickItem> contextArgument, KdsService& service,
                                               KdsStrings textsArgument, QString posSystemArgument,
                                               QString scopeArgument) {
    const QPointer<QQuickItem> context = contextArgument;
    const KdsStrings texts = textsArgument;
    const QString posSystem = posSystemArgument;
    const QString scope = scopeArgument;
    if (!context)
        co_return;
    // Deleted after the dialog (both later), so the dialog's bindings never see it gone.
    auto* model = new KdsVolgordeKleurenModel(service, texts, posSystem, scope, context);
    // The dialog reaches the model only through its `volgorde` property, so that name must match
    // the one in the QML file.
    QPointer<QObject> dialog = venquilOpenDialog(context, QString::fromLatin1(kKdsDialogModule),
                                                 QStringLiteral("KdsVolgordeKleurenDialog.qml"),
                                                 {{QStringLiteral("volgorde"), QVariant::fromValue(model)}});
    if (!dialog) {
        model->deleteLater();
        co_return;
    }
    [[maybe_unused]] auto loading = model->laad();
    auto closing = venquilDialogClosed(dialog);
    co_await closing;
    model->close();
    model->deleteLater();
}

} // namespace venquil
