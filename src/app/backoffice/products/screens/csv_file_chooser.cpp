#include "app/backoffice/products/screens/csv_file_chooser.h"
#include "core/runtime/owner_guard.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace venquil {

QCoro::Task<std::optional<ChosenCsvFile>> QmlCsvFileChooser::chooseCsvFile(QString startFolder) {
    const QString start = startFolder;
    Q_EMIT answered(QString()); // a pending request counts as cancelled
    const QUrl folder = start.isEmpty() ? QUrl() : QUrl::fromLocalFile(start);
    if (folder != _folder) {
        _folder = folder;
        Q_EMIT folderChanged();
    }
    Q_EMIT requested();
    auto waiting = qCoro(this, &QmlCsvFileChooser::answered);
    const QString path = co_await guard(this, waiting);
    if (path.isEmpty())
        co_return std::nullopt;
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

void QmlCsvFileChooser::answer(const QString& fileUrlOrPath) {
    const QUrl url(fileUrlOrPath);
    Q_EMIT answered(url.isLocalFile() ? url.toLocalFile() : fileUrlOrPath);
}

} // namespace venquil
