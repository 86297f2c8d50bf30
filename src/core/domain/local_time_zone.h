#pragma once

namespace venquil {

// Every date-time the register reads back is a local time of the system zone. With TZ unset the C
// library checks the zone file at each local-time conversion (one file-system call per date-time read);
// pointing TZ at that same file ("TZ=:/etc/localtime", the form the C library and Qt both read as the
// system zone) lets it read the zone once. Does nothing when TZ is set, so a chosen zone (tests run with
// TZ=Europe/Amsterdam) is kept, and a later change of TZ is still followed. Call it early, before other
// threads read the environment.
void readLocalTimeZoneOnce();

} // namespace venquil
