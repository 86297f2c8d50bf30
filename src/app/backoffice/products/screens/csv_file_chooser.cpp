#include "app/backoffice/products/screens/csv_file_chooser.h"
#include "core/runtime/owner_guard.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace venquil {

QCoro::Task<std::optional<ChosenCsvFile>> QmlCsvFileChooser::chooseCsvFile() {
    Q_EMIT answered(QString()); // a pending request counts as cancelled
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
    co_return ChosenCsvFile{QFileInfo(path).fileName(), content};
}

void QmlCsvFileChooser::answer(const QString& fileUrlOrPath) {
    const QUrl url(fileUrlOrPath);
    Q_EMIT answered(url.isLocalFile() ? url.toLocalFile() : fileUrlOrPath);
}

} // namespace venquil
