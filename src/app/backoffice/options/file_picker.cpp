/*
 * Turns the screen's signals into an awaitable result: `pickImageFile` emits `requested` and then
 * waits for the `answered` signal that `answer` emits.
 */
#include "app/backoffice/options/file_picker.h"
#include "core/runtime/owner_guard.h"

#include <QCoroSignal>
#include <QUrl>

namespace venquil {

QCoro::Task<std::optional<QString>> QmlFilePicker::pickImageFile() {
    Q_EMIT answered(QString()); // a pending request counts as cancelled
    Q_EMIT requested();
    auto waiting = qCoro(this, &QmlFilePicker::answered);
    const QString path = co_await guard(this, waiting);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

void QmlFilePicker::answer(const QString& fileUrlOrPath) {
    // Text that is no file URL, such as a plain path or the empty cancel answer, passes unchanged.
    const QUrl url(fileUrlOrPath);
    Q_EMIT answered(url.isLocalFile() ? url.toLocalFile() : fileUrlOrPath);
}

} // namespace venquil
