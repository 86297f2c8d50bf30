#pragma once

// Rules of the location settings exchanged with the portal: the typed reading of a received settings
// object (a value of another type stops the apply), the local changes that wait for the portal's
// acceptance (revenue-group print categories and the location-settings values) and how those are laid
// over a received object, so an older portal state never undoes a change just made on the register.
// Pure functions; no database, no network.

#include "core/json/qt_json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace venquil {

// A key of the received location settings holds a value of another type than expected.
class LocationSettingsTypeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The typed readers: absent or null gives none; another type throws LocationSettingsTypeError.
std::optional<QString> locationSettingsText(const Json& settings, const char* key);
std::optional<bool> locationSettingsBool(const Json& settings, const char* key);
// A number's whole part (a fraction is cut off) within [min, max]; a number outside it counts as a value
// of the wrong type.
std::optional<std::int64_t> locationSettingsWholeNumber(const Json& settings, const char* key,
                                                        std::int64_t min, std::int64_t max);
// Whether the key is present (null included).
bool locationSettingsHas(const Json& settings, const char* key);

// Revenue group id → print category id (none: cleared), in insertion order.
using PendingGroupPrintCategories = std::vector<std::pair<QString, std::optional<QString>>>;

// The stored JSON object: entries with a text key, the value when a text and none otherwise. Absent,
// empty or unreadable text gives no entries.
PendingGroupPrintCategories parsePendingGroupPrintCategories(const std::optional<QString>& text);
// None when there are no entries (the key is then deleted).
std::optional<QString> encodePendingGroupPrintCategories(const PendingGroupPrintCategories& pending);
// Sets (or replaces, keeping its place) the entry of a group.
void setPendingGroupPrintCategory(PendingGroupPrintCategories& pending, const QString& groupId,
                                  const std::optional<QString>& printCategoryId);
// Removes the group's entry only while it still holds `sent`; true when removed.
bool settlePendingGroupPrintCategory(PendingGroupPrintCategories& pending, const QString& groupId,
                                     const std::optional<QString>& sent);
// Entries of `stored` whose group is not in `pending` yet are added after the others (the memory is newer).
void mergeStoredGroupPrintCategories(PendingGroupPrintCategories& pending,
                                     const PendingGroupPrintCategories& stored);
// The received group map (an object; anything else: empty) with the pending entries laid over it: a
// pending category sets the group's entry, a pending none removes it.
Json overlayGroupPrintCategories(const Json& received, const PendingGroupPrintCategories& pending);

// Location-settings values sent to the portal without a 2xx answer yet, the newest value per key: those of
// the location-settings PUT and those of the presentation push.
struct PendingLocationSettings {
    Json put = Json::object();
    Json push = Json::object();
    std::optional<std::int64_t> dagStartUur; // of the newest PUT

    bool empty() const { return put.empty() && push.empty(); }
    bool operator==(const PendingLocationSettings&) const = default;
};

PendingLocationSettings parsePendingLocationSettings(const std::optional<QString>& text);
// None when nothing waits.
std::optional<QString> encodePendingLocationSettings(const PendingLocationSettings& pending);
// Every key of `values` replaces the waiting one in `into`.
void mergePendingValues(Json& into, const Json& values);
// Entries of `stored` whose key is not in `pending` yet are added (the memory is newer).
void mergeStoredLocationSettings(PendingLocationSettings& pending, const PendingLocationSettings& stored);
// Removes every key of `sent` whose waiting value still equals the sent one; true when one was removed.
bool settlePendingValues(Json& pending, const Json& sent);
// The received object with every waiting key's value in place of the portal's.
Json overlayPendingLocationSettings(Json received, const PendingLocationSettings& pending);

} // namespace venquil
