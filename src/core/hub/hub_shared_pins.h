#pragma once

// On the main register: a user's PIN as the other registers receive it (a PIN hash, see PinHash) and the
// key its proofs are checked with. Both are derived once per PIN and kept in the register's key/value
// store, so the master-data routes do not run the slow derivation on every request. Register database
// jobs only.

#include "core/database/schema/masterdata_sync_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/settings/pin_hash.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

struct HubSharedPin {
    PinHash hash;
    // The PBKDF2 output; none when the stored PIN is a hash already (its proofs cannot be checked).
    std::optional<QByteArray> derivedKey;
};

// The shared form of the user's PIN; none when the user has no PIN. A stored PIN that is a hash text
// already is handed on as it is.
std::optional<HubSharedPin> hubSharedPinOf(AppDatabase& database, const schema::LocalUser& user);

// Master-data rows as the hub hands them out: in every "user" row the snapshot's "pinCode" gives way to
// "pinHash" (the hash of the user's current PIN, or of the recorded one for a user the register no longer
// holds); a user without a PIN keeps an empty "pinCode", and so does the "previous" state.
void shareUserPinsInRows(AppDatabase& database, std::vector<schema::MasterdataChangelogData>& rows);

// The same for one change event's payload ({"entityType", "entityId", "snapshot", "previous"}) before it is
// sent to the other registers; payloads of other entity types stay as they are.
void shareUserPinInEventPayload(AppDatabase& database, Json& payload);

} // namespace venquil
