#pragma once

// Which hub a satellite trusts: the identity the first compatible health answer showed, and the check of
// every later answer against it. A changed hub device, business or location means two hubs answer for this
// location (split brain); a new instance id of the same hub is only a restart.

#include <QString>

#include <optional>

namespace venquil {

struct HubIdentitySnapshot {
    std::optional<QString> hubInstanceId;
    std::optional<QString> hubDeviceId;
    std::optional<QString> tenantId;
    std::optional<QString> locationId;

    // All four absent or empty.
    bool isEmpty() const;
    // Field by field the other's value when present and non-empty, else this one's.
    HubIdentitySnapshot mergedWith(const HubIdentitySnapshot& other) const;
    bool operator==(const HubIdentitySnapshot&) const = default;
};

enum class HubIdentityVerdict { firstObservation, unchanged, instanceRotated, splitBrain };

// "HubIdentityVerdict.<name>"
QString hubIdentityVerdictText(HubIdentityVerdict verdict);

struct HubIdentityEvaluation {
    HubIdentityVerdict verdict = HubIdentityVerdict::unchanged;
    // The identity to trust from now on.
    HubIdentitySnapshot snapshot;
    // Split brain only: "hubDeviceId changed: known=X remote=Y" (or tenantId / locationId).
    std::optional<QString> reason;
};

struct HubIdentityEvaluator {
    // An absent or empty reported field never causes a split brain and never erases a known value.
    static HubIdentityEvaluation evaluate(const HubIdentitySnapshot& known,
                                          const HubIdentitySnapshot& remote);
};

} // namespace venquil
