// A stand-in for the register's executable in the update end-to-end test. Three ways to start it:
//   --oud-programma=<ms>        the running old program: waits that long and ends;
//   --update-installeer=<map>   the updater mode, exactly as the register program runs it;
//   (nothing)                   a normal start: notes in "gestart.txt" beside it which version started.

#include "core/update/update_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--oud-programma="))) {
            QThread::msleep(argument.mid(16).toULong());
            return 0;
        }
    }
    if (const std::optional<int> updated = venquil::runUpdaterModeIfAsked(arguments))
        return *updated;
    const QDir own(QCoreApplication::applicationDirPath());
    QFile version(own.filePath(QStringLiteral("versie.txt")));
    const QByteArray text = version.open(QIODevice::ReadOnly) ? version.readAll() : QByteArray("?");
    QFile marker(own.filePath(QStringLiteral("gestart.txt")));
    if (!marker.open(QIODevice::WriteOnly))
        return 1;
    marker.write(text);
    return 0;
}
