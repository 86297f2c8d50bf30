// The update download: `_downloadNaarBestand` of a 200 MB package from a loopback server (streamed into the
// package file with a streaming SHA-256 and progress) against the raw floor of reading the same bytes from
// a socket into a file and hashing the file afterwards.

#include "services/update/windows_update_installer.h"

#include "support/bench_task.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace venquil;
using namespace venquil::bench;

namespace update_download_bench {

// Serves as the reply's Content-Length, the size handed to the installer and the bytes counted per
// iteration, so all three match the 209,715,200 bytes that packageBytes() builds.
constexpr qint64 kPackageBytes = 200LL * 1024 * 1024;

// Built on the first call and kept for the process. The installer benchmark makes that call for
// the hash, before its timed loop.
const QByteArray& packageBytes() {
    static const QByteArray bytes = [] {
        QByteArray data(kPackageBytes, '\0');
        // Marks the first byte of each 4096-byte block with the low 8 bits of its block number:
        // offset 4096 gets 1, and offset 1,048,576 (block 256) is back at 0.
        for (qint64 i = 0; i < kPackageBytes; i += 4096)
            data[i] = static_cast<char>(i / 4096);
        return data;
    }();
    return bytes;
}

// Answers every connection with the package after a 200 status line with its length.
class PackageServer : public QObject {
public:
    PackageServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                                  QByteArray::number(kPackageBytes) + "\r\nConnection: close\r\n\r\n");
                    // The body is queued here and goes out as the event loop runs;
                    // disconnectFromHost() closes the connection after the queued bytes are
                    // written.
                    socket->write(packageBytes());
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/p.zip").arg(server.serverPort()); }
    quint16 port() const { return server.serverPort(); }
    QTcpServer server;
};

void BM_UpdateDownloadNaarBestand(benchmark::State& state) {
    PackageServer server;
    QTemporaryDir dir;
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(packageBytes(), QCryptographicHash::Sha256).toHex());
    UpdateInstallerEnvironment environment;
    environment.temporaryFolder = dir.path();
    const WindowsUpdateInstaller installer(environment);
    for (auto _ : state) {
        awaitBenchTask(installer._downloadNaarBestand({server.url(), sha, kPackageBytes},
                                                      dir.filePath(QStringLiteral("p.zip")),
                                                      [](const UpdateInstallProgress&) {}));
    }
    state.SetBytesProcessed(state.iterations() * kPackageBytes);
}
BENCHMARK(BM_UpdateDownloadNaarBestand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same bytes from a socket into a file, then the file hashed.
void BM_UpdateDownloadRawFloor(benchmark::State& state) {
    PackageServer server;
    QTemporaryDir dir;
    for (auto _ : state) {
        QFile file(dir.filePath(QStringLiteral("raw.zip")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTcpSocket socket;
        // Declared after the socket, so it is destroyed first and takes both connections with it:
        // the socket's destructor can then no longer call into locals that are gone.
        QEventLoop loop;
        bool headerDone = false;
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            QByteArray chunk = socket.readAll();
            if (!headerDone) {
                const qsizetype end = chunk.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // The body may share a chunk with the header. This server's header puts the match
                // at 92, so the body begins at 96; later chunks are written whole.
                chunk = chunk.mid(end + 4);
                headerDone = true;
            }
            file.write(chunk);
        });
        // The server closes after the body, so the disconnect marks the end of the download; no
        // length is counted.
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        // QTcpSocket holds the request until the connection is made. The loop below drives the
        // server as well, which lives on the same thread.
        socket.write("GET /p.zip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        loop.exec();
        // Closing flushes buffered bytes, so the read-back below hashes what was written.
        file.close();
        QFile back(file.fileName());
        back.open(QIODevice::ReadOnly);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&back);
        benchmark::DoNotOptimize(hash.result());
    }
    state.SetBytesProcessed(state.iterations() * kPackageBytes);
}
BENCHMARK(BM_UpdateDownloadRawFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace update_download_bench
