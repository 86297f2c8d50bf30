#pragma once

// Where a cut ESC/POS job leaves the printer: a job that stopped somewhere inside a command (the picture
// data of a raster, a command's parameters) leaves the printer waiting for the rest of it, and it would take
// the next job's first bytes as that rest. The zero bytes that end the command whatever the cut let the next
// job start from a state the printer knows (after them, ESC @). Zero bytes past a command's end are NUL,
// which the printer ignores.

#include <QByteArray>

namespace venquil {

// The zero bytes that end the command a printer is in when it received between `minDelivered` and
// `maxDelivered` bytes of `job` (read from its start, as the printer reads it): the most any cut in that
// range needs. A command's length is read from the job's own parameters; a cut inside them leaves the
// printer reading zeros there, which end the command no later, so the count is always enough. 0 when every
// such cut falls between commands.
qint64 escPosFillerToEndCutCommand(const QByteArray& job, qint64 minDelivered, qint64 maxDelivered);

} // namespace venquil
