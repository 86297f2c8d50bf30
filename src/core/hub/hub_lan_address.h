#pragma once

// The main register's own LAN address: the primary private address among this machine's ranked IPv4
// addresses (see core/network/lan_addresses.h), and the base address under which the hub announces itself.
// The interfaces come from an injectable source.

#include "core/network/lan_addresses.h"

#include <QString>

#include <optional>

namespace venquil {

// The first ranked address in a private range (192.168/16, 10/8, 172.16/12); none when there is none.
std::optional<QString> detectPrimaryLanIPv4(const LanInterfaceSource& source);

// "http://" + the primary address (or "127.0.0.1") + ":" + port, nothing after the port.
QString buildDefaultHubBaseUrl(int port, const LanInterfaceSource& source);

} // namespace venquil
