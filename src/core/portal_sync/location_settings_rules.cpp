/*
 * Reads typed values from a settings object and keeps two kinds of waiting changes: group
 * categories as an ordered list of pairs, and settings values as JSON objects. Each kind goes
 * through the same cycle: parse the stored text, merge it under what is in memory, lay the result
 * over a received object, settle what was accepted, and encode the rest for storage. The functions
 * hold no state of their own; they work on the arguments, and the merge and settle functions
 * change their first argument in place.
 */
#include "core/portal_sync/location_settings_rules.h"

#include "core/json/peer_json.h"

#include <cmath>

namespace venquil {

namespace location_settings_rules_detail {

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw LocationSettingsTypeError(std::string("\"") + key + "\" is geen " + expected);
}

// Settings that are no object count as having no keys, so the typed readers give none for them
// instead of throwing.
const Json* present(const Json& settings, const char* key) {
    if (!settings.is_object())
        return nullptr;
    return peerJsonField(settings, key);
}

} // namespace location_settings_rules_detail

std::optional<QString> locationSettingsText(const Json& settings, const char* key) {
    const Json* value = location_settings_rules_detail::present(settings, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        location_settings_rules_detail::wrongType(key, "tekst");
    return value->get<QString>();
}

std::optional<bool> locationSettingsBool(const Json& settings, const char* key) {
    const Json* value = location_settings_rules_detail::present(settings, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        location_settings_rules_detail::wrongType(key, "boolean");
    return value->get<bool>();
}

std::optional<std::int64_t> locationSettingsWholeNumber(const Json& settings, const char* key,
                                                        std::int64_t min, std::int64_t max) {
    const Json* value = location_settings_rules_detail::present(settings, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        location_settings_rules_detail::wrongType(key, "getal");
    std::optional<std::int64_t> whole;
    if (value->is_number_float()) {
        // The fraction is cut off before the range check, so with max 23 a value of 23.9 is read
        // as 23 and accepted, and with min 0 a value of -0.5 passes as 0. A number that is not
        // finite leaves `whole` empty and ends in the throw below.
        const double number = std::trunc(value->get<double>());
        if (std::isfinite(number))
            whole = peerJsonInt64(Json(number));
    } else {
        whole = peerJsonInt64(*value);
    }
    if (!whole || *whole < min || *whole > max)
        location_settings_rules_detail::wrongType(key, "getal binnen het bereik");
    return whole;
}

// Tells a key holding null from an absent one, which the typed readers both report as none.
bool locationSettingsHas(const Json& settings, const char* key) {
    return settings.is_object() && settings.contains(key);
}

PendingGroupPrintCategories parsePendingGroupPrintCategories(const std::optional<QString>& text) {
    PendingGroupPrintCategories pending;
    if (!text || text->isEmpty())
        return pending;
    const Json object = parsePeerJson(*text);
    if (!object.is_object())
        return pending;
    for (const auto& [key, value] : object.items()) {
        const QString group = QString::fromStdString(key);
        setPendingGroupPrintCategory(
            pending, group, value.is_string() ? std::optional<QString>(value.get<QString>()) : std::nullopt);
    }
    return pending;
}

std::optional<QString> encodePendingGroupPrintCategories(const PendingGroupPrintCategories& pending) {
    if (pending.empty())
        return std::nullopt;
    Json object = Json::object();
    // A cleared category is written as null and not left out: parsing turns null back into an
    // entry without a value, and that entry is what makes the overlay remove the group.
    for (const auto& [group, category] : pending)
        object[group.toStdString()] = jsonOrNull(category);
    return jsonText(object);
}

void setPendingGroupPrintCategory(PendingGroupPrintCategories& pending, const QString& groupId,
                                  const std::optional<QString>& printCategoryId) {
    for (auto& entry : pending) {
        if (entry.first == groupId) {
            entry.second = printCategoryId;
            return;
        }
    }
    pending.emplace_back(groupId, printCategoryId);
}

bool settlePendingGroupPrintCategory(PendingGroupPrintCategories& pending, const QString& groupId,
                                     const std::optional<QString>& sent) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->first != groupId)
            continue;
        // The value may have changed while the push was under way. If A was sent and the entry now
        // holds B, the answer for A leaves B waiting and the result is false.
        if (it->second != sent)
            return false;
        pending.erase(it);
        return true;
    }
    return false;
}

void mergeStoredGroupPrintCategories(PendingGroupPrintCategories& pending,
                                     const PendingGroupPrintCategories& stored) {
    for (const auto& [group, category] : stored) {
        bool known = false;
        // The search covers entries added earlier in this loop too, so if `stored` names a group
        // twice, its first entry wins.
        for (const auto& entry : pending)
            known = known || entry.first == group;
        if (!known)
            pending.emplace_back(group, category);
    }
}

Json overlayGroupPrintCategories(const Json& received, const PendingGroupPrintCategories& pending) {
    // Works on a copy, so the received map stays as it was. Groups without a pending entry keep
    // the received category.
    Json map = received.is_object() ? received : Json::object();
    for (const auto& [group, category] : pending) {
        if (category)
            map[group.toStdString()] = *category;
        else
            map.erase(group.toStdString());
    }
    return map;
}

PendingLocationSettings parsePendingLocationSettings(const std::optional<QString>& text) {
    PendingLocationSettings pending;
    if (!text || text->isEmpty())
        return pending;
    const Json object = parsePeerJson(*text);
    if (!object.is_object())
        return pending;
    // Each part is read on its own: a missing or mistyped "put" or "push" keeps its default empty
    // object and does not discard the other fields.
    if (const Json* put = peerJsonField(object, "put"); put && put->is_object())
        pending.put = *put;
    if (const Json* push = peerJsonField(object, "push"); push && push->is_object())
        pending.push = *push;
    if (const Json* hour = peerJsonField(object, "dagStartUur"))
        pending.dagStartUur = peerJsonInt64(*hour);
    return pending;
}

std::optional<QString> encodePendingLocationSettings(const PendingLocationSettings& pending) {
    // empty() looks at `put` and `push` alone, so an hour without any waiting value is not stored.
    if (pending.empty())
        return std::nullopt;
    Json object = Json::object();
    object["put"] = pending.put;
    object["push"] = pending.push;
    object["dagStartUur"] = jsonOrNull(pending.dagStartUur);
    return jsonText(object);
}

void mergePendingValues(Json& into, const Json& values) {
    if (!into.is_object())
        into = Json::object();
    for (const auto& [key, value] : values.items())
        into[key] = value;
}

void mergeStoredLocationSettings(PendingLocationSettings& pending, const PendingLocationSettings& stored) {
    for (const auto& [key, value] : stored.put.items()) {
        if (!pending.put.contains(key))
            pending.put[key] = value;
    }
    for (const auto& [key, value] : stored.push.items()) {
        if (!pending.push.contains(key))
            pending.push[key] = value;
    }
    // The hour follows the same rule as the keys: the stored one fills a gap and never replaces
    // the one in memory.
    if (!pending.dagStartUur)
        pending.dagStartUur = stored.dagStartUur;
}

bool settlePendingValues(Json& pending, const Json& sent) {
    bool removed = false;
    // The loop runs over `sent` while erasing from `pending`, so the two must be separate objects.
    // A key whose waiting value has changed since sending stays, even when other keys of the same
    // push are removed.
    for (const auto& [key, value] : sent.items()) {
        const auto it = pending.find(key);
        if (it != pending.end() && *it == value) {
            pending.erase(it);
            removed = true;
        }
    }
    return removed;
}

Json overlayPendingLocationSettings(Json received, const PendingLocationSettings& pending) {
    if (!received.is_object())
        return received;
    // The order matters for a key that waits in both parts: `put` is laid on last, so its value
    // wins over the one from `push`.
    for (const auto& [key, value] : pending.push.items())
        received[key] = value;
    for (const auto& [key, value] : pending.put.items())
        received[key] = value;
    return received;
}

} // namespace venquil
