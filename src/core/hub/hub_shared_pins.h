#pragma once

// On the main register: a user's PIN as the other registers receive it (a PIN hash, see PinHash) and the
// key its proofs are checked with. Both are derived once per PIN and kept in the register's key/value
// store, so the master-data routes do not run the slow derivation on every request. Register database
// jobs only.

#include "core/database/schema/masterdata_sync_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/settings/pin_hash.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
namespace sql {
class Connection;
}

struct HubSharedPin {
    PinHash hash;
    // The derivation's output; none when the register keeps no proof key for the stored hash (an extra
    // register, or a hash from elsewhere): its proofs cannot be checked.
    std::optional<QByteArray> derivedKey;
};

// The shared form of the user's PIN; none when the user has no PIN. The stored hash (the only form every
// register keeps) is handed on as it is, with the proof key kept beside it (storePinVerifier). A PIN an
// older version kept as typed is derived here (slow) when none is cached for it; `derived` tells so.
std::optional<HubSharedPin> hubSharedPinOf(AppDatabase& database, const schema::LocalUser& user,
                                           bool* derived = nullptr);

// As hubSharedPinOf on a read-only connection: nothing is derived or written. A plain PIN without a cached
// shared form gives none and sets `missing` (derive it ahead, see below, and read again).
std::optional<HubSharedPin> knownHubSharedPinOf(AppDatabase& database, const schema::LocalUser& user,
                                                bool& missing);

// Deriving ahead, so that no request waits for a derivation: the users whose plain PIN has no cached
// shared form yet, the derivation itself (no database: for a worker thread), and the store of its result,
// which keeps it only while the user still has that PIN (a user the register no longer holds: the PIN of
// the recorded state) and nothing is cached for it meanwhile (so two
// derivations never hand out two hashes of one PIN). Whether it was stored.
struct HubSharedPinToDerive {
    QString userId;
    QString pin;
};
std::vector<HubSharedPinToDerive> hubSharedPinsToDerive(AppDatabase& database);
HubSharedPin deriveHubSharedPin(const QString& pin);
bool storeDerivedHubSharedPin(AppDatabase& database, const QString& userId, const QString& pin,
                              const HubSharedPin& derived);

// On the main register, for a PIN set there: derives it once (slow), keeps the key its proofs are checked
// with in the key/value store under the hash, and gives the hash text, which is all `local_users` keeps of
// the PIN. A register database job.
QString storePinVerifier(AppDatabase& database, const QString& userId, const QString& pin);

// When the register becomes an extra register: the proof keys it kept as a main register are removed (an
// extra register keeps only the hashes). How many.
int dropHubProofKeys(AppDatabase& database);

// The upgrade of a register database that still keeps PINs as typed: each becomes its hash, with the proof
// key kept beside it (a hash the other registers already received for the same PIN is kept, so theirs stays
// valid); the user states recorded in the master-data changelog keep the hash in place of the PIN too.
// Slow: one derivation per PIN not derived before. How many users' PINs it replaced.
int hashPlainPinsOnUpgrade(sql::Connection& connection);

// After the user's successful sign-in on the main register: a cached hash of older parameters (PBKDF2) is
// derived again with the current ones, so the other registers receive the stronger hash from then on.
// Whether it changed. Slow (one derivation): a register database job, off the sales screen's path.
bool upgradeHubSharedPin(AppDatabase& database, const schema::LocalUser& user);

// After a successful sign-in with `typedPin`: an extra register's stored hash of older parameters is
// replaced by one with the current parameters; on the main register (plain PINs) its shared hash is
// upgraded (upgradeHubSharedPin). Whether anything changed. Slow: a register database job.
bool upgradeStoredPinAfterSignIn(AppDatabase& database, const QString& userId, const QString& typedPin);

// Master-data rows as the hub hands them out: in every "user" row the snapshot's "pinCode" gives way to
// "pinHash" (the hash of the user's current PIN, or of the recorded one for a user the register no longer
// holds); a user without a PIN keeps an empty "pinCode", and so does the "previous" state.
// For a device that signs no operators in (a kitchen screen): every "user" row gets the stored form of a
// PIN that matches nothing (`kWithheldPinHash`) instead of a hash, so neither a verifier nor a PIN-less
// user reaches it.
// Gives how many shared forms it had to derive (none cached).
int shareUserPinsInRows(AppDatabase& database, std::vector<schema::MasterdataChangelogData>& rows);
// As shareUserPinsInRows on a read-only connection: nothing is derived or written. The users whose plain
// PIN has no cached shared form yet are given back; while there are any, the rows are not to be handed out
// (derive and store those, then read again).
std::vector<HubSharedPinToDerive>
shareKnownUserPinsInRows(AppDatabase& database, std::vector<schema::MasterdataChangelogData>& rows);
void withholdUserPinsInRows(std::vector<schema::MasterdataChangelogData>& rows);
inline constexpr const char* kWithheldPinHash = "argon2id$withheld";

// The same for one change event's payload ({"entityType", "entityId", "snapshot", "previous"}) before it is
// sent to the other registers; payloads of other entity types stay as they are.
void shareUserPinInEventPayload(AppDatabase& database, Json& payload);
// The same payload as a device that signs no operators in receives it: the hash of a user gives way to
// `kWithheldPinHash`. Whether it changed anything.
bool withholdUserPinInEventPayload(Json& payload);

} // namespace venquil
