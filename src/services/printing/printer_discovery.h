#pragma once

// Finding receipt printers on the local networks for the printer set-up form: every host that accepts a
// TCP connection on the raw printing port counts as a printer.

#include "core/runtime/owner_guard.h"
#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

namespace venquil {

// The IPv4 addresses a scan probes, in the order they are probed.
class PrinterProbeAddressSource {
public:
    virtual ~PrinterProbeAddressSource() = default;
    virtual QStringList probeAddresses() = 0;
};

// Hosts .1 to .254 of every local IPv4 /24 network of the device.
class LocalSubnetProbeAddresses final : public PrinterProbeAddressSource {
public:
    QStringList probeAddresses() override;

    // The first three parts of every IPv4, non-loopback, four-part address; each prefix once, in the order
    // found.
    static QStringList localIpv4Slash24Prefixes(const QList<QHostAddress>& addresses);
    // prefix + ".1" to prefix + ".254" for every prefix, in order.
    static QStringList hostsOf(const QStringList& prefixes);
};

class NetworkPrinterDiscovery {
public:
    static constexpr quint16 kPrinterPort = 9100;
    static constexpr int kConnectTimeoutMs = 350;
    // Probes running at once within one /24 network.
    static constexpr int kProbesPerRound = 40;

    // `source` must outlive the discovery.
    explicit NetworkPrinterDiscovery(PrinterProbeAddressSource& source, quint16 port = kPrinterPort,
                                     int connectTimeoutMs = kConnectTimeoutMs)
        : _source(source), _port(port), _connectTimeoutMs(connectTimeoutMs) {}

    // The addresses that accepted a connection, sorted as text. A probe that fails only means no printer
    // answers there; an error of the address source ends the scan with that error.
    QCoro::Task<QStringList> scanLocalSubnets();

private:
    PrinterProbeAddressSource& _source;
    quint16 _port;
    int _connectTimeoutMs;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
