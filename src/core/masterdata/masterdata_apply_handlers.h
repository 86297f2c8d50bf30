#pragma once

// The 21 handlers that write a received master-data change through a store's upsertFromSnapshot.

#include "core/domain/masterdata_sync_entries.h"

namespace venquil {

class MasterdataApplyRegistry;
struct MasterdataApplyTargets;

class MasterdataApplyHandlers {
public:
    MasterdataApplyHandlers() = delete;

    // Registers one handler per entity type key, in the stores' order. The targets' stores must outlive
    // the registry; a store left null makes its handler throw std::logic_error when it is used.
    static void install(MasterdataApplyRegistry& registry, const MasterdataApplyTargets& targets);

    // The event's snapshot with "tenantId" and "locationId" taken from the event where the snapshot's
    // own value is absent or blank and the event's is a non-empty text.
    static Json snapshotMetEnvelopContext(const MasterdataChangeEvent& event);
};

} // namespace venquil
