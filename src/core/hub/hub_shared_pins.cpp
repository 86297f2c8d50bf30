/*
 * Replaces user PINs by salted hashes in what the hub shares, and keeps per user the hash with its
 * derived proof key in the local key-value store. An entry for a plain PIN also has a check value
 * that ties it to that PIN; an entry for a PIN stored as a hash is tied to it by the hash text.
 * Changelog rows and event payloads are rewritten in place, either with the shared hash or with a
 * marker that withholds it. Derivation can be done on demand, or split into listing the PINs,
 * deriving without the database and storing the results.
 */
#include "core/hub/hub_shared_pins.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"

#include <QMessageAuthenticationCode>

#include <nlohmann/json.hpp>

#include <map>

namespace venquil {

namespace hub_shared_pins_detail {

HubSharedPin deriveAndCache(PosLocalKvRepository& kv, const QString& userId, const QString& pin);
void cache(PosLocalKvRepository& kv, const QString& userId, const QString& pin, const HubSharedPin& shared);

// The prefix is repeated as a LIKE pattern in dropHubProofKeys; the two must change together.
QString cacheKey(const QString& userId) {
    return QStringLiteral("hub_pin_hash.") + userId;
}

// Tells whether the cached entry belongs to this PIN, without the PIN in the store a second time.
QByteArray pinCheck(const QByteArray& salt, const QString& pin) {
    // An HMAC of the PIN with the salt as its key. When a user's PIN changes from 1234 to 5678 the
    // check no longer matches, so the old entry is ignored without having to be removed.
    return QMessageAuthenticationCode::hash(pin.toUtf8(), salt, QCryptographicHash::Sha256);
}

// Reads the entry form written by `cache`. Broken JSON, an unreadable hash or a missing key counts
// as no entry, which leads to a new derivation rather than an error.
std::optional<HubSharedPin> cached(PosLocalKvRepository& kv, const QString& userId, const QString& pin) {
    const std::optional<QString> text = kv.getString(cacheKey(userId));
    if (!text)
        return std::nullopt;
    const Json entry = Json::parse(text->toStdString(), nullptr, false);
    if (!entry.is_object())
        return std::nullopt;
    const std::optional<PinHash> hash =
        PinHash::parse(QString::fromStdString(entry.value("hash", std::string())));
    const QByteArray check =
        QByteArray::fromBase64(QByteArray::fromStdString(entry.value("check", std::string())));
    const QByteArray key =
        QByteArray::fromBase64(QByteArray::fromStdString(entry.value("key", std::string())));
    // The hash is tested first because the check needs its salt.
    if (!hash || key.isEmpty() || !equalBytesConstantTime(check, pinCheck(hash->salt, pin)))
        return std::nullopt;
    return HubSharedPin{*hash, key};
}

// The proof key kept beside a stored hash text (storePinVerifier); none when the entry is of another text.
std::optional<QByteArray> keptKey(PosLocalKvRepository& kv, const QString& userId, const QString& stored) {
    // The whole hash text is compared, so once the stored hash is replaced the key of the previous
    // one is no longer returned.
    const std::optional<QString> text = kv.getString(cacheKey(userId));
    if (!text)
        return std::nullopt;
    const Json entry = Json::parse(text->toStdString(), nullptr, false);
    if (!entry.is_object() || QString::fromStdString(entry.value("hash", std::string())) != stored)
        return std::nullopt;
    const QByteArray key =
        QByteArray::fromBase64(QByteArray::fromStdString(entry.value("key", std::string())));
    return key.isEmpty() ? std::nullopt : std::optional<QByteArray>(key);
}

// Writes no check value, as the PIN itself is not stored and the hash text identifies the entry.
// It overwrites whatever entry the user had. A missing key becomes an empty text, which the
// readers take as none.
void keepKey(PosLocalKvRepository& kv, const QString& userId, const HubSharedPin& shared) {
    Json entry = Json::object();
    entry["hash"] = shared.hash.encoded().toStdString();
    entry["key"] = shared.derivedKey.value_or(QByteArray()).toBase64().toStdString();
    kv.setString(cacheKey(userId), jsonText(entry));
}

bool isUserRow(const schema::MasterdataChangelogData& row) {
    return row.entityType == QLatin1String("user");
}

// Leaves exactly one of the two fields: `pinHash` for a shared PIN, or an empty `pinCode` for
// none. Only the hash goes into the state, not the derived key. A value that is not an object,
// such as a null previous state, is left alone.
void replacePin(Json& state, const std::optional<HubSharedPin>& shared) {
    if (!state.is_object())
        return;
    state.erase("pinHash");
    if (shared) {
        state.erase("pinCode");
        state["pinHash"] = shared->hash.encoded().toStdString();
    } else {
        state["pinCode"] = ""; // no PIN, as the snapshot form has always said it
    }
}

// The marker says that a PIN hash was left out, which differs from the empty `pinCode` meaning no
// PIN. It is set for a user without a PIN too, since the old value is not looked at.
void withholdPin(Json& state) {
    if (!state.is_object())
        return;
    state.erase("pinCode");
    state["pinHash"] = kWithheldPinHash;
}

QString withheld(const QString& text) {
    Json decoded = Json::parse(text.toStdString(), nullptr, false);
    if (!decoded.is_object())
        return text;
    withholdPin(decoded);
    return jsonText(decoded);
}

QString withoutPin(const QString& text, const std::optional<HubSharedPin>& shared) {
    Json decoded = Json::parse(text.toStdString(), nullptr, false);
    if (!decoded.is_object())
        return text;
    replacePin(decoded, shared);
    return jsonText(decoded);
}

// A missing or non-text `pinCode` reads as empty, the same as no PIN.
QString pinIn(const Json& state) {
    if (!state.is_object())
        return QString();
    auto pin = state.find("pinCode");
    return pin != state.end() && pin->is_string() ? QString::fromStdString(pin->get<std::string>())
                                                  : QString();
}

// The user's current state; for a user the register no longer holds, the recorded PIN.
schema::LocalUser currentUser(AppDatabase& database, const QString& userId, const QString& recordedPin) {
    // The register's own record wins over the recorded state: a row recorded with PIN 1234 for a
    // user who now has 5678 is shared with the hash of 5678. Only the id and PIN are filled in for
    // an unknown user.
    std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(userId);
    if (!user) {
        user = schema::LocalUser{};
        user->id = userId;
        user->pinCode = recordedPin;
    }
    return *user;
}

// The user's current PIN; for a user the register no longer holds, the PIN of the recorded state.
std::optional<HubSharedPin> currentSharedPin(AppDatabase& database, const QString& userId,
                                             const QString& recordedPin, bool* derived = nullptr) {
    return hubSharedPinOf(database, currentUser(database, userId, recordedPin), derived);
}

// The shared form kept for the user's PIN; none without a PIN, and none with `missing` set for a plain
// PIN that has no cached form yet.
std::optional<HubSharedPin> keptSharedPin(PosLocalKvRepository& kv, const schema::LocalUser& user,
                                          bool& missing) {
    // `missing` is set only when deriving would help. No PIN and an unreadable hash both give none
    // with `missing` false, as there is no plain PIN to derive from.
    missing = false;
    const QString pin = user.pinCode.trimmed();
    if (pin.isEmpty())
        return std::nullopt;
    if (PinHash::looksEncoded(pin)) {
        const std::optional<PinHash> hash = PinHash::parse(pin);
        if (!hash)
            return std::nullopt;
        // The proof key may be absent here while the hash is present; callers must allow for that.
        return HubSharedPin{*hash, keptKey(kv, user.id, pin)};
    }
    // A cached hash of older parameters keeps serving until the user's next sign-in upgrades it.
    std::optional<HubSharedPin> found = cached(kv, user.id, pin);
    missing = !found;
    return found;
}

} // namespace hub_shared_pins_detail

std::optional<HubSharedPin> hubSharedPinOf(AppDatabase& database, const schema::LocalUser& user,
                                           bool* derived) {
    using namespace hub_shared_pins_detail;
    // Reset first, so the caller also reads false on the early return.
    if (derived)
        *derived = false;
    PosLocalKvRepository kv(database);
    bool missing = false;
    std::optional<HubSharedPin> kept = keptSharedPin(kv, user, missing);
    // Covers an empty result too: without a usable PIN nothing is derived.
    if (!missing)
        return kept;
    if (derived)
        *derived = true;
    // The PIN is trimmed just as keptSharedPin trims it; otherwise the stored check would not
    // match on the next lookup.
    return deriveAndCache(kv, user.id, user.pinCode.trimmed());
}

// Never derives; `missing` tells the caller that a derivation is still to be done.
std::optional<HubSharedPin> knownHubSharedPinOf(AppDatabase& database, const schema::LocalUser& user,
                                                bool& missing) {
    PosLocalKvRepository kv(database);
    return hub_shared_pins_detail::keptSharedPin(kv, user, missing);
}

// First step of the split route: each result goes through deriveHubSharedPin and then
// storeDerivedHubSharedPin. The list holds the PINs as plain text, trimmed.
std::vector<HubSharedPinToDerive> hubSharedPinsToDerive(AppDatabase& database) {
    using namespace hub_shared_pins_detail;
    PosLocalKvRepository kv(database);
    std::vector<HubSharedPinToDerive> pending;
    for (const schema::LocalUser& user : schema::localUsersTable().select(database.connection())) {
        const QString pin = user.pinCode.trimmed();
        if (pin.isEmpty() || PinHash::looksEncoded(pin) || cached(kv, user.id, pin))
            continue;
        pending.push_back({user.id, pin});
    }
    return pending;
}

// Uses no database, so it can run apart from the thread that owns the connection. Each call draws
// a new salt, so the same PIN gives a different hash every time; a hash already handed out has to
// come from the store.
HubSharedPin deriveHubSharedPin(const QString& pin) {
    // Derived once: the verifier and the proof key both come from it.
    PinHash parameters = PinHash::currentParameters();
    // The salt must be set before the key is derived from these parameters.
    parameters.salt = newPinSalt();
    const QByteArray key = derivePinKey(pin, parameters);
    PinHash hash = parameters;
    hash.verifier = pinVerifierOf(key);
    return HubSharedPin{hash, key};
}

bool storeDerivedHubSharedPin(AppDatabase& database, const QString& userId, const QString& pin,
                              const HubSharedPin& derived) {
    using namespace hub_shared_pins_detail;
    // The PIN is looked up again because it may have changed since it was listed: a result derived
    // for 1234 is refused when the user now has 5678 or a stored hash. `pin` must be the trimmed
    // text.
    const std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(userId);
    // A user the register no longer holds is shared with the PIN of the recorded state.
    if ((user && user->pinCode.trimmed() != pin) || !derived.derivedKey)
        return false;
    PosLocalKvRepository kv(database);
    // An entry made in the meantime stays, as replacing it would change the salt and hash for no
    // gain.
    if (cached(kv, userId, pin))
        return false;
    cache(kv, userId, pin, derived);
    return true;
}

// Renews only the cached hash; the user's own record keeps its plain PIN. A PIN stored as a hash
// is handled by upgradeStoredPinAfterSignIn.
bool upgradeHubSharedPin(AppDatabase& database, const schema::LocalUser& user) {
    using namespace hub_shared_pins_detail;
    const QString pin = user.pinCode.trimmed();
    if (pin.isEmpty() || PinHash::looksEncoded(pin))
        return false;
    PosLocalKvRepository kv(database);
    // Only a hash this register handed out already: a register that never served one derives it when
    // its hub first needs it, with the current parameters.
    const std::optional<HubSharedPin> found = cached(kv, user.id, pin);
    if (!found || found->hash.isCurrent())
        return false;
    deriveAndCache(kv, user.id, pin);
    return true;
}

// Does not touch the user's record. The caller has to store exactly the returned text as the PIN,
// because keptKey finds the proof key only by that text.
QString storePinVerifier(AppDatabase& database, const QString& userId, const QString& pin) {
    using namespace hub_shared_pins_detail;
    const HubSharedPin shared = deriveHubSharedPin(pin.trimmed());
    PosLocalKvRepository kv(database);
    keepKey(kv, userId, shared);
    return shared.hash.encoded();
}

int dropHubProofKeys(AppDatabase& database) {
    sql::Connection& connection = database.connection();
    // The table is created first so the delete also works in a database where nothing was ever
    // kept.
    connection.execute(PosLocalKvRepository::kCreateTableSql);
    // The underscores are escaped because LIKE treats a bare one as any character. Afterwards a
    // plain PIN is derived anew when first needed, while a PIN stored as a hash is shared without
    // a proof key.
    return connection.execute("DELETE FROM pos_local_kv WHERE key LIKE 'hub\\_pin\\_hash.%' ESCAPE '\\'");
}

// Rewrites plain PINs in three places: the user records, the key-value entries and the recorded
// user changes. It works on a bare connection, hence the direct SQL instead of the repository. A
// second run finds only encoded PINs and changes nothing.
int hashPlainPinsOnUpgrade(sql::Connection& connection) {
    using namespace hub_shared_pins_detail;
    connection.execute(PosLocalKvRepository::kCreateTableSql);
    // userId -> (PIN as typed, its hash text)
    std::map<QString, std::pair<QString, QString>> replaced;
    for (const schema::LocalUser& user :
         schema::localUsersTable().select(connection, "WHERE \"pin_code\" <> ''")) {
        const QString pin = user.pinCode.trimmed();
        if (pin.isEmpty() || PinHash::looksEncoded(pin))
            continue;
        // A cached hash that belongs to this PIN is reused, so a hash already shared for the user
        // stays the same; otherwise a new one is derived.
        std::optional<HubSharedPin> shared;
        if (const std::optional<QString> text = connection.queryScalar<QString>(
                "SELECT value FROM pos_local_kv WHERE key = ?", cacheKey(user.id))) {
            const Json entry = Json::parse(text->toStdString(), nullptr, false);
            const std::optional<PinHash> hash =
                entry.is_object() ? PinHash::parse(QString::fromStdString(entry.value("hash", std::string())))
                                  : std::nullopt;
            const QByteArray check =
                QByteArray::fromBase64(QByteArray::fromStdString(entry.value("check", std::string())));
            const QByteArray key =
                QByteArray::fromBase64(QByteArray::fromStdString(entry.value("key", std::string())));
            if (hash && !key.isEmpty() && equalBytesConstantTime(check, pinCheck(hash->salt, pin)))
                shared = HubSharedPin{*hash, key};
        }
        if (!shared)
            shared = deriveHubSharedPin(pin);
        // The same form as keepKey writes: the check value is dropped, and the hash text must
        // equal the `pin_code` written next so that keptKey can match them.
        Json kept = Json::object();
        kept["hash"] = shared->hash.encoded().toStdString();
        kept["key"] = shared->derivedKey.value_or(QByteArray()).toBase64().toStdString();
        connection.execute("INSERT OR REPLACE INTO pos_local_kv (key, value) VALUES (?, ?)",
                           cacheKey(user.id), jsonText(kept));
        connection.execute("UPDATE local_users SET pin_code = ? WHERE id = ?", shared->hash.encoded(),
                           user.id);
        replaced[user.id] = {pin, shared->hash.encoded()};
    }
    // A recorded PIN that is the user's current one takes its hash; an older one a hash of its own.
    std::map<std::pair<QString, QString>, QString> older;
    // Gives one hash per user and PIN. When 1234 occurs as the snapshot of one row and the
    // previous state of a later one, both get the same text although each fresh hash has its own
    // salt.
    const auto hashOf = [&](const QString& userId, const QString& pin) {
        auto current = replaced.find(userId);
        if (current != replaced.end() && current->second.first == pin)
            return current->second.second;
        auto known = older.find({userId, pin});
        if (known == older.end())
            known = older.emplace(std::make_pair(userId, pin), hashPin(pin).encoded()).first;
        return known->second;
    };
    // None means the text can stay as it is: not an object, no PIN, or already a hash. The hash
    // goes under `pinCode`, as in the user record, so a later share can read it from there.
    const auto withoutTypedPin = [&](const QString& userId, const QString& text) -> std::optional<QString> {
        Json state = Json::parse(text.toStdString(), nullptr, false);
        const QString pin = pinIn(state).trimmed();
        if (pin.isEmpty() || PinHash::looksEncoded(pin))
            return std::nullopt;
        state["pinCode"] = hashOf(userId, pin).toStdString();
        return jsonText(state);
    };
    for (const schema::MasterdataChangelogData& row :
         schema::masterdataChangelogTable().select(connection, "WHERE \"entity_type\" = 'user'")) {
        const std::optional<QString> snapshot = withoutTypedPin(row.entityId, row.snapshotJson);
        // Handled apart from the snapshot, since either of the two may hold a plain PIN without
        // the other.
        const std::optional<QString> previous =
            row.previousJson ? withoutTypedPin(row.entityId, *row.previousJson) : std::nullopt;
        if (snapshot)
            connection.execute("UPDATE masterdata_changelog SET snapshot_json = ? WHERE id = ?", *snapshot,
                               row.id);
        if (previous)
            connection.execute("UPDATE masterdata_changelog SET previous_json = ? WHERE id = ?", *previous,
                               row.id);
    }
    // Counts users whose record changed, not rewritten changelog rows.
    return static_cast<int>(replaced.size());
}

bool upgradeStoredPinAfterSignIn(AppDatabase& database, const QString& userId, const QString& typedPin) {
    using namespace hub_shared_pins_detail;
    LocalUserRepository users(database);
    const std::optional<schema::LocalUser> user = users.findById(userId);
    if (!user || user->pinCode.trimmed().isEmpty())
        return false;
    // With a plain PIN on record only the cached hash can be outdated, and the typed PIN is not
    // needed.
    if (!PinHash::looksEncoded(user->pinCode))
        return upgradeHubSharedPin(database, *user);
    const std::optional<PinHash> stored = PinHash::parse(user->pinCode);
    // A stronger hash can only be made from the PIN itself, so this moment, with the typed PIN at
    // hand, is used. A PIN that does not match changes nothing.
    if (!stored || stored->isCurrent() || !pinMatchesHash(*stored, typedPin))
        return false;
    PosLocalKvRepository kv(database);
    // The main register keeps a proof key beside its hash: the stronger hash gets one too. An extra
    // register keeps none.
    const bool keepsKey = keptKey(kv, userId, user->pinCode).has_value();
    // Whether a key was kept had to be determined against the old hash text, before the record is
    // replaced.
    const HubSharedPin stronger =
        keepsKey ? deriveHubSharedPin(typedPin) : HubSharedPin{hashPin(typedPin), std::nullopt};
    // Written only over the hash the PIN was checked against: a newer one from the main register stays.
    if (!users.replacePinIfUnchanged(userId, user->pinCode, stronger.hash.encoded()))
        return false;
    // Written only after the replacement succeeded; done earlier, a refused replacement would
    // leave an entry that does not match the stored hash.
    if (keepsKey)
        keepKey(kv, userId, stronger);
    return true;
}

namespace hub_shared_pins_detail {

// Overwrites an existing entry, which is how upgradeHubSharedPin renews a hash of older
// parameters.
HubSharedPin deriveAndCache(PosLocalKvRepository& kv, const QString& userId, const QString& pin) {
    const HubSharedPin shared = deriveHubSharedPin(pin);
    cache(kv, userId, pin, shared);
    return shared;
}

// The entry form for plain PINs. The check must be made with the same salt as the hash, because
// `cached` takes the salt from the hash text.
void cache(PosLocalKvRepository& kv, const QString& userId, const QString& pin, const HubSharedPin& shared) {
    Json entry = Json::object();
    entry["hash"] = shared.hash.encoded().toStdString();
    entry["check"] = pinCheck(shared.hash.salt, pin).toBase64().toStdString();
    entry["key"] = shared.derivedKey.value_or(QByteArray()).toBase64().toStdString();
    kv.setString(cacheKey(userId), jsonText(entry));
}

} // namespace hub_shared_pins_detail

int shareUserPinsInRows(AppDatabase& database, std::vector<schema::MasterdataChangelogData>& rows) {
    using namespace hub_shared_pins_detail;
    // Remembers the outcome per user, including none, so ten rows of one user cost at most one
    // derivation and carry the same hash. For a user no longer on record the first row's PIN
    // decides for all of them.
    std::map<QString, std::optional<HubSharedPin>> byUser;
    int derivations = 0;
    for (auto& row : rows) {
        if (!isUserRow(row))
            continue;
        auto known = byUser.find(row.entityId);
        if (known == byUser.end()) {
            const Json state = Json::parse(row.snapshotJson.toStdString(), nullptr, false);
            bool derived = false;
            known =
                byUser.emplace(row.entityId, currentSharedPin(database, row.entityId, pinIn(state), &derived))
                    .first;
            derivations += derived ? 1 : 0;
        }
        // The previous state gets an empty PIN whatever it held; only the snapshot carries the
        // hash.
        row.snapshotJson = withoutPin(row.snapshotJson, known->second);
        if (row.previousJson)
            row.previousJson = withoutPin(*row.previousJson, std::nullopt);
    }
    // The number of PINs derived during this call, not of rows changed.
    return derivations;
}

// The variant of shareUserPinsInRows that does not derive. A user in the result has no shared form
// yet, and the rows of that user now read as having no PIN, so a non-empty result means the rows
// are incomplete.
std::vector<HubSharedPinToDerive>
shareKnownUserPinsInRows(AppDatabase& database, std::vector<schema::MasterdataChangelogData>& rows) {
    using namespace hub_shared_pins_detail;
    std::map<QString, std::optional<HubSharedPin>> byUser;
    std::vector<HubSharedPinToDerive> missingPins;
    PosLocalKvRepository kv(database);
    for (auto& row : rows) {
        if (!isUserRow(row))
            continue;
        auto known = byUser.find(row.entityId);
        if (known == byUser.end()) {
            const Json state = Json::parse(row.snapshotJson.toStdString(), nullptr, false);
            const schema::LocalUser user = currentUser(database, row.entityId, pinIn(state));
            bool missing = false;
            known = byUser.emplace(row.entityId, keptSharedPin(kv, user, missing)).first;
            // Reached once per user, so the list has no duplicates.
            if (missing)
                missingPins.push_back({user.id, user.pinCode.trimmed()});
        }
        row.snapshotJson = withoutPin(row.snapshotJson, known->second);
        if (row.previousJson)
            row.previousJson = withoutPin(*row.previousJson, std::nullopt);
    }
    return missingPins;
}

// Needs no database, as nothing is looked up. The snapshot gets the marker and the previous state
// an empty PIN.
void withholdUserPinsInRows(std::vector<schema::MasterdataChangelogData>& rows) {
    using namespace hub_shared_pins_detail;
    for (auto& row : rows) {
        if (!isUserRow(row))
            continue;
        row.snapshotJson = withheld(row.snapshotJson);
        if (row.previousJson)
            row.previousJson = withoutPin(*row.previousJson, std::nullopt);
    }
}

// The event counterpart of withholdUserPinsInRows, working on parsed JSON. It returns true for
// each user event, even one without a snapshot, and leaves other events untouched.
bool withholdUserPinInEventPayload(Json& payload) {
    using namespace hub_shared_pins_detail;
    if (!payload.is_object() || payload.value("entityType", std::string()) != "user")
        return false;
    if (auto snapshot = payload.find("snapshot"); snapshot != payload.end())
        withholdPin(*snapshot);
    if (auto previous = payload.find("previous"); previous != payload.end())
        replacePin(*previous, std::nullopt);
    return true;
}

void shareUserPinInEventPayload(AppDatabase& database, Json& payload) {
    using namespace hub_shared_pins_detail;
    if (!payload.is_object() || payload.value("entityType", std::string()) != "user")
        return;
    const QString userId = QString::fromStdString(payload.value("entityId", std::string()));
    // The recorded PIN is read before replacePin erases it, since arguments are evaluated before
    // the call. This may derive and store a hash on the spot.
    if (auto snapshot = payload.find("snapshot"); snapshot != payload.end())
        replacePin(*snapshot, currentSharedPin(database, userId, pinIn(*snapshot)));
    if (auto previous = payload.find("previous"); previous != payload.end())
        replacePin(*previous, std::nullopt);
}

} // namespace venquil
