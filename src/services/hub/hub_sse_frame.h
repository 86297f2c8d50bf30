#pragma once

// One event of the hub's event stream as the bytes of its frame.

#include <QByteArray>

namespace venquil {

struct HubEventEnvelope;

// "id: <event id>\nevent: <event type>\ndata: <envelope JSON>\n\n" in pure ASCII: every code point above
// U+007F is written as a JSON \u escape (a surrogate pair above U+FFFF), so readers that take the bytes
// as ISO 8859-1 or as UTF-8 both get the text back through their JSON reading. Line breaks in the id or
// type are dropped so a frame always has three lines.
QByteArray formatHubSseFrame(const HubEventEnvelope& envelope);

} // namespace venquil
