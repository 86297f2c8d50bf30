#pragma once

// The stored JSON form of a register's kitchen screens (the presentation preferences' screens list) and
// the forwarding configuration a register reads before every order ticket.

#include "core/use_cases/printing/kds_forward_config.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// One screen from one decoded value: needs a non-empty trimmed "key" and, unless "viaHub" is the boolean
// true, a non-empty trimmed "host"; a blank name becomes the key; the port is cut to a whole number, 9100
// when missing, 0 (never sent to) when it is no TCP port from 1 to 65535.
std::optional<KdsScherm> kdsSchermUitMap(const Json& value);

// The screens of the stored JSON list, in order, leaving out entries that are no screen. Blank text, text
// that is no JSON list, or unreadable JSON gives no screens. Never throws.
std::vector<KdsScherm> leesKdsSchermen(const QString& text);

// The stored JSON list of the screens, in order: "key", "name", "host", "port" and, only when set, "viaHub"
// true. Read back by leesKdsSchermen.
QString schrijfKdsSchermen(const std::vector<KdsScherm>& screens);

// Inside a database job: the location's forwarding settings (disabled, empty host, port 9100 and no screens
// when nothing is stored).
KdsForwardConfig loadKdsForwardConfig(AppDatabase& database, const QString& locationId);

} // namespace venquil
