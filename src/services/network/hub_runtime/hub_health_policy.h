#pragma once

// The values a satellite's connection health works with: how often the hub is checked, from which failure
// in a row the register falls back to emergency mode, how long after a start failures only mean
// "reconnecting", and the other intervals of the LAN runtime. Tests inject short ones.

#include <QString>

#include <chrono>

namespace venquil {

struct HubHealthPolicy {
    std::chrono::milliseconds checkInterval{20'000};
    int failuresBeforeEmergency = 2;
    std::chrono::milliseconds startupGrace{30'000};

    // 20 s, 2, 30 s.
    static HubHealthPolicy pilotDefault() { return {}; }
    bool operator==(const HubHealthPolicy&) const = default;
};

// The runtime's other timers.
struct HubRuntimeIntervals {
    std::chrono::milliseconds recoveryProbe{5'000};
    std::chrono::milliseconds watchdogCheck{20'000};
    // A satellite connecting this long is restarted, at most once per `watchdogMinGap`.
    std::chrono::milliseconds watchdogStuckAfter{45'000};
    std::chrono::milliseconds watchdogMinGap{60'000};
    // The first health check of a satellite start holds the start up at most this long.
    std::chrono::milliseconds firstHealthBound{8'000};
    // How long a database worker waits for a claim or release on the event loop.
    std::chrono::milliseconds lockCallWait{15'000};

    static HubRuntimeIntervals pilotDefault() { return {}; }
};

enum class HubHealthFailureAction { reconnectingGrace, degraded, emergency };

// "HubHealthFailureAction.<name>"
QString hubHealthFailureActionText(HubHealthFailureAction action);

} // namespace venquil
