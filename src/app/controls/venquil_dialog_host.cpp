#include "app/controls/venquil_dialog_host.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace venquil {

QObject* venquilOpenDialog(QQuickItem* context, const QString& module, const QString& file,
                           const QVariantMap& properties) {
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    QQuickWindow* window = context ? context->window() : nullptr;
    if (!engine || !window) {
        qWarning("dialog %s: the item is not on a screen", qPrintable(file));
        return nullptr;
    }
    QQuickItem* host = window->contentItem();
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Venquil/%1/%2").arg(module, file)));
    // A file that does not compile cannot be made (and making it anyway crashes inside Qt).
    if (!component.isReady()) {
        qWarning("dialog %s cannot be made: %s", qPrintable(file), qPrintable(component.errorString()));
        return nullptr;
    }
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(host));
    QObject* dialog = component.createWithInitialProperties(initial, qmlContext(context));
    if (!dialog) {
        qWarning("dialog %s cannot be made: %s", qPrintable(file), qPrintable(component.errorString()));
        return nullptr;
    }
    dialog->setParent(host);
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

QCoro::Task<QVariant> venquilDialogClosed(QPointer<QObject> dialog) {
    if (!dialog)
        co_return QVariant();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    const auto finish = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    // QML signals have no member pointer: a relay object that `closed()` deletes ends the wait, and so does
    // the dialog's own destruction (the relay is its child).
    auto* relay = new QObject(dialog);
    QObject::connect(dialog, SIGNAL(closed()), relay, SLOT(deleteLater()));
    QObject::connect(relay, &QObject::destroyed, [finish] { finish(); });
    co_await done;
    if (!dialog)
        co_return QVariant();
    const QVariant answer = dialog->property("answer");
    dialog->deleteLater();
    co_return answer;
}

} // namespace venquil
