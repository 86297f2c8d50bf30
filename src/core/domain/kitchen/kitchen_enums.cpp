/*
 * Translates the kitchen enumerations to and from their stored names through one table per
 * enumeration. The numeric value of an enumerator is its index in the table, in both directions,
 * so the tables must follow the declaration order in the header exactly.
 */
#include "core/domain/kitchen/kitchen_enums.h"

#include <array>
#include <cstddef>

namespace venquil {

namespace {

// Inserting or moving an enumerator needs the same change here, otherwise values silently get
// another one's name. Stored names must also stay as they are, since older data is read back by
// exact text.
constexpr std::array<const char*, 7> kLineStatusNames = {"pending", "inProgress", "onHold",   "ready",
                                                         "staged",  "served",     "cancelled"};
constexpr std::array<const char*, 5> kOrderStatusNames = {"received", "inProgress", "ready", "served",
                                                          "cancelled"};
constexpr std::array<const char*, 4> kSourceSystemNames = {"venquil", "icrtouch", "generic", "kds"};
constexpr std::array<const char*, 16> kEventTypeNames = {
    "orderReceived", "lineCancelled", "lineAdded",     "lineStarted",  "lineHold",  "lineResume",
    "lineReady",     "lineStaged",    "lineServed",    "lineReverted", "lineSplit", "lineMerged",
    "orderStaged",   "orderServed",   "orderRecalled", "courseReady"};

template <typename E, std::size_t N> QString nameOf(const std::array<const char*, N>& names, E value) {
    const auto index = static_cast<std::size_t>(value);
    // A value outside the table gives an empty string instead of reading past the end; a negative
    // one becomes a huge index and is caught by the same test.
    return index < N ? QString::fromLatin1(names[index]) : QString();
}

template <typename E, std::size_t N>
E fromName(const std::array<const char*, N>& names, const QString& name, E fallback) {
    for (std::size_t i = 0; i < N; ++i) {
        // The position of the match becomes the value: "ready" is at index 3 for lines but 2 for
        // orders, so each reader must pass its own table. "Ready" matches nothing and gives the
        // fallback, which the caller can't tell from a name that was really stored.
        if (name == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return fallback;
}

} // namespace

QString kitchenLineStatusName(KitchenLineStatus status) {
    return nameOf(kLineStatusNames, status);
}

QString kitchenOrderStatusName(KitchenOrderStatus status) {
    return nameOf(kOrderStatusNames, status);
}

QString kitchenSourceSystemName(KitchenSourceSystem system) {
    return nameOf(kSourceSystemNames, system);
}

QString kitchenEventTypeName(KitchenEventType type) {
    return nameOf(kEventTypeNames, type);
}

KitchenLineStatus kitchenLineStatusFromName(const QString& name) {
    return fromName(kLineStatusNames, name, KitchenLineStatus::pending);
}

KitchenOrderStatus kitchenOrderStatusFromName(const QString& name) {
    return fromName(kOrderStatusNames, name, KitchenOrderStatus::received);
}

KitchenSourceSystem kitchenSourceSystemFromName(const QString& name) {
    return fromName(kSourceSystemNames, name, KitchenSourceSystem::generic);
}

KitchenEventType kitchenEventTypeFromName(const QString& name) {
    return fromName(kEventTypeNames, name, KitchenEventType::orderReceived);
}

} // namespace venquil
