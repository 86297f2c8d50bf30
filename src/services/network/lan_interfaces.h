#pragma once

// This machine's network interfaces as the LAN address ranking needs them, from an injectable source so that
// tests need no real interfaces.

#include "core/network/lan_addresses.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

// The operating system's interfaces (loopback interfaces left out), each IPv4 address with the
// interface's human-readable name.
LanInterfaceSource systemLanInterfaces();

} // namespace venquil
