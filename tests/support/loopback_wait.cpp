#include "support/loopback_wait.h"

#include <QHostAddress>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace venquil::testing {

quint16 closedLoopbackPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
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

} // namespace venquil::testing
