#include "core/hub/hub_shared_pins.h"

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"

#include <QMessageAuthenticationCode>

#include <nlohmann/json.hpp>

#include <map>

namespace venquil {

namespace hub_shared_pins_detail {

QString cacheKey(const QString& userId) {
    return QStringLiteral("hub_pin_hash.") + userId;
}

// Tells whether the cached entry belongs to this PIN, without the PIN in the store a second time.
QByteArray pinCheck(const QByteArray& salt, const QString& pin) {
    return QMessageAuthenticationCode::hash(pin.toUtf8(), salt, QCryptographicHash::Sha256);
}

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
    if (!hash || key.isEmpty() || !equalBytesConstantTime(check, pinCheck(hash->salt, pin)))
        return std::nullopt;
    return HubSharedPin{*hash, key};
}

bool isUserRow(const schema::MasterdataChangelogData& row) {
    return row.entityType == QLatin1String("user");
}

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

QString withoutPin(const QString& text, const std::optional<HubSharedPin>& shared) {
    Json decoded = Json::parse(text.toStdString(), nullptr, false);
    if (!decoded.is_object())
        return text;
    replacePin(decoded, shared);
    return jsonText(decoded);
}

QString pinIn(const Json& state) {
    if (!state.is_object())
        return QString();
    auto pin = state.find("pinCode");
    return pin != state.end() && pin->is_string() ? QString::fromStdString(pin->get<std::string>())
                                                  : QString();
}

// The user's current PIN; for a user the register no longer holds, the PIN of the recorded state.
std::optional<HubSharedPin> currentSharedPin(AppDatabase& database, const QString& userId,
                                             const QString& recordedPin) {
    std::optional<schema::LocalUser> user = LocalUserRepository(database).findById(userId);
    if (!user) {
        user = schema::LocalUser{};
        user->id = userId;
        user->pinCode = recordedPin;
    }
    return hubSharedPinOf(database, *user);
}

} // namespace hub_shared_pins_detail

std::optional<HubSharedPin> hubSharedPinOf(AppDatabase& database, const schema::LocalUser& user) {
    using namespace hub_shared_pins_detail;
    const QString pin = user.pinCode.trimmed();
    if (pin.isEmpty())
        return std::nullopt;
    if (PinHash::looksEncoded(pin)) {
        const std::optional<PinHash> hash = PinHash::parse(pin);
        return hash ? std::optional<HubSharedPin>(HubSharedPin{*hash, std::nullopt}) : std::nullopt;
    }
    PosLocalKvRepository kv(database);
    if (std::optional<HubSharedPin> found = cached(kv, user.id, pin))
        return found;
    // Derived once: the verifier and the proof key both come from it.
    const QByteArray salt = newPinSalt();
    const QByteArray key = derivePinKey(pin, salt, PinHash::kIterations);
    HubSharedPin shared{PinHash{PinHash::kIterations, salt, pinVerifierOf(key)}, key};
    Json entry = Json::object();
    entry["hash"] = shared.hash.encoded().toStdString();
    entry["check"] = pinCheck(shared.hash.salt, pin).toBase64().toStdString();
    entry["key"] = key.toBase64().toStdString();
    kv.setString(cacheKey(user.id), jsonText(entry));
    return shared;
}

void shareUserPinsInRows(AppDatabase& database, std::vector<schema::MasterdataChangelogData>& rows) {
    using namespace hub_shared_pins_detail;
    std::map<QString, std::optional<HubSharedPin>> byUser;
    for (auto& row : rows) {
        if (!isUserRow(row))
            continue;
        auto known = byUser.find(row.entityId);
        if (known == byUser.end()) {
            const Json state = Json::parse(row.snapshotJson.toStdString(), nullptr, false);
            known =
                byUser.emplace(row.entityId, currentSharedPin(database, row.entityId, pinIn(state))).first;
        }
        row.snapshotJson = withoutPin(row.snapshotJson, known->second);
        if (row.previousJson)
            row.previousJson = withoutPin(*row.previousJson, std::nullopt);
    }
}

void shareUserPinInEventPayload(AppDatabase& database, Json& payload) {
    using namespace hub_shared_pins_detail;
    if (!payload.is_object() || payload.value("entityType", std::string()) != "user")
        return;
    const QString userId = QString::fromStdString(payload.value("entityId", std::string()));
    if (auto snapshot = payload.find("snapshot"); snapshot != payload.end())
        replacePin(*snapshot, currentSharedPin(database, userId, pinIn(*snapshot)));
    if (auto previous = payload.find("previous"); previous != payload.end())
        replacePin(*previous, std::nullopt);
}

} // namespace venquil
