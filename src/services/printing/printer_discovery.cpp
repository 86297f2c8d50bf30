#include "services/printing/printer_discovery.h"
#include "core/runtime/owner_guard.h"

#include <QCoroFuture>
#include <QFuture>
#include <QNetworkInterface>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace venquil {

namespace {

// The text before the last dot: the /24 network of an IPv4 address text.
QString networkOf(const QString& address) {
    return address.left(address.lastIndexOf(QLatin1Char('.')));
}

// One round of probes running at once; the promise finishes when the last one has ended.
struct ProbeRound {
    int pending = 0;
    QStringList accepted;
    QPromise<void> done;
};

void startProbe(const std::shared_ptr<ProbeRound>& round, const QString& address, quint16 port,
                int timeoutMs) {
    auto* socket = new QTcpSocket();
    auto* timer = new QTimer(socket);
    auto ended = std::make_shared<bool>(false);
    auto finish = [round, socket, timer, ended, address](bool connected) {
        if (*ended)
            return;
        *ended = true;
        timer->stop();
        if (connected)
            round->accepted.append(address);
        socket->abort();
        socket->deleteLater();
        if (--round->pending == 0)
            round->done.finish();
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [finish] { finish(true); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket,
                     [finish](QAbstractSocket::SocketError) { finish(false); });
    QObject::connect(timer, &QTimer::timeout, socket, [finish] { finish(false); });
    timer->setSingleShot(true);
    timer->start(timeoutMs);
    socket->connectToHost(address, port);
}

QCoro::Task<QStringList> probeRound(QStringList addresses, quint16 port, int timeoutMs) {
    auto round = std::make_shared<ProbeRound>();
    round->done.start();
    QFuture<void> done = round->done.future();
    round->pending = static_cast<int>(addresses.size());
    for (const QString& address : addresses)
        startProbe(round, address, port, timeoutMs);
    if (round->pending > 0)
        co_await done;
    co_return round->accepted;
}

} // namespace

QStringList LocalSubnetProbeAddresses::localIpv4Slash24Prefixes(const QList<QHostAddress>& addresses) {
    QStringList prefixes;
    for (const QHostAddress& address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        const QStringList parts = address.toString().split(QLatin1Char('.'));
        if (parts.size() != 4)
            continue;
        const QString prefix = parts.mid(0, 3).join(QLatin1Char('.'));
        if (!prefixes.contains(prefix))
            prefixes.append(prefix);
    }
    return prefixes;
}

QStringList LocalSubnetProbeAddresses::hostsOf(const QStringList& prefixes) {
    QStringList hosts;
    for (const QString& prefix : prefixes)
        for (int n = 1; n <= 254; ++n)
            hosts.append(prefix + QLatin1Char('.') + QString::number(n));
    return hosts;
}

QStringList LocalSubnetProbeAddresses::probeAddresses() {
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries())
            addresses.append(entry.ip());
    return hostsOf(localIpv4Slash24Prefixes(addresses));
}

QCoro::Task<QStringList> NetworkPrinterDiscovery::scanLocalSubnets() {
    const QStringList addresses = _source.probeAddresses();
    QStringList found;
    QStringList round;
    // Rounds never span two networks: each network's last round is waited for before the next starts.
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        round.append(addresses[i]);
        const bool networkEnds =
            i + 1 == addresses.size() || networkOf(addresses[i + 1]) != networkOf(addresses[i]);
        if (round.size() == kProbesPerRound || networkEnds) {
            // The task is named before it is awaited: GCC 12 may free temporaries of an awaited expression
            // early.
            auto probing = probeRound(round, _port, _connectTimeoutMs);
            found.append(co_await guard(_lifetime, probing));
            round.clear();
        }
    }
    found.sort();
    co_return found;
}

} // namespace venquil
