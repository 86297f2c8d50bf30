#include "core/domain/local_time_zone.h"
#include "runner/runner_start.h"

int main(int argc, char** argv) {
    // Before any thread starts: every date-time read from the database becomes a local time, and the zone
    // is then read once instead of at each conversion.
    venquil::readLocalTimeZoneOnce();
    return venquil::runner::runVenquil(argc, argv);
}
