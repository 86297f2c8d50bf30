/*
 * Gives tests loopback ports that refuse connections and tells whether this process listens on a
 * port. One way takes a free port from the kernel and gives it back at once; the other keeps a
 * bound socket for the lifetime of an object. The listening check matches the socket inodes under
 * /proc/self/fd with the kernel's TCP tables, so it depends on /proc.
 */
#include "support/loopback_wait.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace venquil::testing {

quint16 closedLoopbackPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which the server has no port; from then on the kernel may give
    // the number to another socket.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QString closedLoopbackUrl() {
    return QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort());
}

RefusingLoopbackPort::RefusingLoopbackPort() {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // Port 0 lets the kernel choose, so getsockname() has to tell which one it was. On failure
    // port() stays 0.
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    _port = ntohs(address.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort() {
    if (_fd >= 0)
        ::close(_fd);
}

QString RefusingLoopbackPort::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

bool listensInThisProcess(quint16 port) {
    // The socket inodes this process holds, as "socket:[inode]" links in /proc/self/fd.
    QSet<QString> ownInodes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const ssize_t length =
            ::readlink(QFile::encodeName(fds.filePath(name)).constData(), target, sizeof target - 1);
        const QByteArray link(target, length > 0 ? length : 0);
        if (link.startsWith("socket:[") && link.endsWith(']'))
            ownInodes.insert(QString::fromLatin1(link.mid(8).chopped(1)));
    }
    // /proc/net/tcp{,6}: "sl local_address rem_address st ... uid timeout inode"; state 0A is LISTEN.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A")
                continue;
            const QByteArray local = fields.at(1);
            bool ok = false;
            // The port is the hexadecimal part behind the last colon: "0100007F:1F90" gives 1F90,
            // which is 8080. The last colon works for both tables.
            const uint localPort = local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16);
            if (ok && localPort == port && ownInodes.contains(QString::fromLatin1(fields.at(9))))
                return true;
        }
    }
    return false;
}

} // namespace venquil::testing
