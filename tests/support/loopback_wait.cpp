#include "support/loopback_wait.h"

#include <QHostAddress>
#include <QTcpServer>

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

} // namespace venquil::testing
