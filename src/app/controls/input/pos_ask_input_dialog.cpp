/*
 * Turns the dialog's callback into an awaitable value: the answer or the dialog's destruction
 * finishes a shared promise, and the waiting coroutine resumes with what it holds.
 */
#include "app/controls/input/pos_ask_input_dialog.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <memory>

namespace venquil {

QCoro::Task<QVariant> askPosInputDialog(PosInputDialogs::Kind kind, QVariantMap options,
                                        QPointer<QQuickItem> host) {
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    QFuture<QVariant> answered = promise->future();
    const auto finish = [promise](const QVariant& value) {
        // The first answer wins: a dialog that answered and is then destroyed calls this again,
        // and that second, invalid value is dropped.
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    };
    QObject* dialog = PosInputDialogs::show(kind, host.data(), options, finish);
    if (!dialog)
        co_return QVariant();
    // A dialog taken away with its window answers "cancelled".
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(QVariant()); });
    const QVariant value = co_await answered;
    co_return value;
}

} // namespace venquil
