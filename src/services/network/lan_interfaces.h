#pragma once

// This machine's network interfaces as the LAN address ranking needs them, from an injectable source so that
// tests need no real interfaces.

#include "core/network/lan_addresses.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

// The IPv4 candidates of every interface in the order the system gives them; none when the interfaces cannot
// be listed.
using LanInterfaceSource = std::function<std::optional<std::vector<LanAdresKandidaat>>()>;

// The operating system's interfaces (loopback interfaces left out), each IPv4 address with the
// interface's human-readable name.
LanInterfaceSource systemLanInterfaces();

// The ranked IPv4 addresses of the source; empty when it cannot list its interfaces or fails.
QStringList lanAdressenOpVoorkeur(const LanInterfaceSource& source = systemLanInterfaces());

} // namespace venquil
