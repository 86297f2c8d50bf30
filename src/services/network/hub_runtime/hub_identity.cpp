/*
 * Compares the identity a hub reports with the one a satellite already holds, and gives a verdict
 * together with the identity to keep. A changed device, tenant or location ends the evaluation as
 * split brain with the held identity untouched; otherwise the report is merged over it and the
 * instance id decides between rotated and unchanged. Absent and empty fields both count as unknown
 * throughout. Nothing is stored here, so the caller has to keep the returned snapshot for the next
 * evaluation.
 */
#include "services/network/hub_runtime/hub_identity.h"

#include "services/network/hub_runtime/hub_health_policy.h"

namespace venquil {

namespace hub_identity_detail {

bool filled(const std::optional<QString>& value) {
    return value && !value->isEmpty();
}

bool changedNonEmpty(const std::optional<QString>& known, const std::optional<QString>& remote) {
    return filled(known) && filled(remote) && *known != *remote;
}

// Looks at device, tenant and location in that order and describes the first difference found. The
// instance id is left out on purpose of the result: a change there is no conflict. `describe`
// dereferences both values, which is valid because changedNonEmpty has just proved them present.
std::optional<QString> stableChange(const HubIdentitySnapshot& known, const HubIdentitySnapshot& remote) {
    const auto describe = [](const char* field, const std::optional<QString>& k,
                             const std::optional<QString>& r) {
        return QStringLiteral("%1 changed: known=%2 remote=%3").arg(QLatin1String(field), *k, *r);
    };
    if (changedNonEmpty(known.hubDeviceId, remote.hubDeviceId))
        return describe("hubDeviceId", known.hubDeviceId, remote.hubDeviceId);
    if (changedNonEmpty(known.tenantId, remote.tenantId))
        return describe("tenantId", known.tenantId, remote.tenantId);
    if (changedNonEmpty(known.locationId, remote.locationId))
        return describe("locationId", known.locationId, remote.locationId);
    return std::nullopt;
}

} // namespace hub_identity_detail

using namespace hub_identity_detail;

bool HubIdentitySnapshot::isEmpty() const {
    return !filled(hubInstanceId) && !filled(hubDeviceId) && !filled(tenantId) && !filled(locationId);
}

HubIdentitySnapshot HubIdentitySnapshot::mergedWith(const HubIdentitySnapshot& other) const {
    const auto pick = [](const std::optional<QString>& mine, const std::optional<QString>& theirs) {
        return filled(theirs) ? theirs : mine;
    };
    return HubIdentitySnapshot{pick(hubInstanceId, other.hubInstanceId), pick(hubDeviceId, other.hubDeviceId),
                               pick(tenantId, other.tenantId), pick(locationId, other.locationId)};
}

QString hubIdentityVerdictText(HubIdentityVerdict verdict) {
    switch (verdict) {
    case HubIdentityVerdict::firstObservation:
        return QStringLiteral("HubIdentityVerdict.firstObservation");
    case HubIdentityVerdict::unchanged:
        return QStringLiteral("HubIdentityVerdict.unchanged");
    case HubIdentityVerdict::instanceRotated:
        return QStringLiteral("HubIdentityVerdict.instanceRotated");
    case HubIdentityVerdict::splitBrain:
        return QStringLiteral("HubIdentityVerdict.splitBrain");
    }
    return {};
}

QString hubHealthFailureActionText(HubHealthFailureAction action) {
    switch (action) {
    case HubHealthFailureAction::reconnectingGrace:
        return QStringLiteral("HubHealthFailureAction.reconnectingGrace");
    case HubHealthFailureAction::degraded:
        return QStringLiteral("HubHealthFailureAction.degraded");
    case HubHealthFailureAction::emergency:
        return QStringLiteral("HubHealthFailureAction.emergency");
    }
    return {};
}

HubIdentityEvaluation HubIdentityEvaluator::evaluate(const HubIdentitySnapshot& known,
                                                     const HubIdentitySnapshot& remote) {
    if (std::optional<QString> reason = stableChange(known, remote))
        return HubIdentityEvaluation{HubIdentityVerdict::splitBrain, known, std::move(reason)};
    // No stable field conflicts from here on, so the merge can just fill gaps or replace the
    // instance id. Known {i1, d1} with a report of {i2, no device} gives {i2, d1} and
    // instanceRotated.
    HubIdentityEvaluation evaluation;
    evaluation.snapshot = known.mergedWith(remote);
    // Tests what was known before the merge. A report without a single filled field therefore
    // still gives firstObservation, with an empty snapshot.
    if (known.isEmpty())
        evaluation.verdict = HubIdentityVerdict::firstObservation;
    else if (changedNonEmpty(known.hubInstanceId, remote.hubInstanceId))
        evaluation.verdict = HubIdentityVerdict::instanceRotated;
    else
        evaluation.verdict = HubIdentityVerdict::unchanged;
    return evaluation;
}

} // namespace venquil
