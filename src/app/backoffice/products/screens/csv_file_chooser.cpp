/*
 * Turns a signal exchange with a QML file dialog into one awaitable call: chooseCsvFile() emits
 * `requested`, waits for `answered`, then reads the file on a worker thread. An empty answer means
 * cancel wherever it comes from: the dialog, a newer request, or the dialog being destroyed.
 */
#include "app/backoffice/products/screens/csv_file_chooser.h"
#include "core/runtime/owner_guard.h"
#include "services/runtime/signal_or_gone.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace venquil {

QCoro::Task<std::optional<ChosenCsvFile>> QmlCsvFileChooser::chooseCsvFile(QString startFolder) {
    const QString start = startFolder;
    // Has to come before the new wait is set up below, or the new request would cancel itself.
    Q_EMIT answered(QString()); // a pending request counts as cancelled
    const QUrl folder = start.isEmpty() ? QUrl() : QUrl::fromLocalFile(start);
    if (folder != _folder) {
        _folder = folder;
        Q_EMIT folderChanged();
    }
    Q_EMIT requested();
    // Ends without a path when the chooser goes first (its page went).
    auto waiting = signalValueOrGone(this, &QmlCsvFileChooser::answered);
    const std::optional<QString> reply = co_await waiting;
    if (!reply || reply->isEmpty())
        co_return std::nullopt;
    const QString path = *reply;
    auto reading = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    });
    const std::optional<QByteArray> content = co_await guard(this, reading);
    const QFileInfo info(path);
    co_return ChosenCsvFile{info.fileName(), content, info.absolutePath()};
}

void QmlCsvFileChooser::setDialog(QObject* dialog) {
    if (dialog == _dialog)
        return;
    // Without this, the end of an earlier dialog would still cancel a choice made in the new one.
    disconnect(_dialogGone);
    _dialog = dialog;
    if (dialog)
        _dialogGone = connect(dialog, &QObject::destroyed, this, [this] { Q_EMIT answered(QString()); });
    Q_EMIT dialogChanged();
}

void QmlCsvFileChooser::answer(const QString& fileUrlOrPath) {
    const QUrl url(fileUrlOrPath);
    Q_EMIT answered(url.isLocalFile() ? url.toLocalFile() : fileUrlOrPath);
}

} // namespace venquil
