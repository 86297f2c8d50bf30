#pragma once

// The hub's pings and the extra registers' watch for them on a test LAN: switched off together. A satellite
// ends a stream that brought no ping for its stale limit (50 s in the program); beside a hub that pings once
// an hour, every stream that lives longer than that (a day test on a loaded machine) would end as
// "heartbeat_stale" although the hub is there, and the register would go into emergency mode.

#include "services/network/hub_runtime/hub_network_runtime.h"

#include <chrono>

namespace venquil::testing {

inline void lanWithoutPings(HubNetworkRuntimeInputs& in) {
    in.hubPingInterval = std::chrono::hours(1);
    // As in the program (stale after 50 s beside a ping every 20 s): two pings may go missing.
    in.sseOptions.staleAfter = in.hubPingInterval * 5 / 2;
}

} // namespace venquil::testing
