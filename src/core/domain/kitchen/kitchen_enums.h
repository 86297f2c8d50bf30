#pragma once

// The kitchen's enumerations. Each is stored and sent as the value's name; a name that matches no value
// reads as the fallback named at its reader.

#include <QString>

namespace venquil {

// Preparation state of a kitchen line. The declaration order matters: the least advanced lines come first.
enum class KitchenLineStatus { pending, inProgress, onHold, ready, staged, served, cancelled };

// Status of an order or a course, always derived from its lines.
enum class KitchenOrderStatus { received, inProgress, ready, served, cancelled };

// Where a ticket or an event came from.
enum class KitchenSourceSystem { venquil, icrtouch, generic, kds };

enum class KitchenEventType {
    orderReceived,
    lineCancelled,
    lineAdded,
    lineStarted,
    lineHold,
    lineResume,
    lineReady,
    lineStaged,
    lineServed,
    lineReverted,
    lineSplit,
    lineMerged,
    orderStaged,
    orderServed,
    orderRecalled,
    courseReady,
};

QString kitchenLineStatusName(KitchenLineStatus status);
QString kitchenOrderStatusName(KitchenOrderStatus status);
QString kitchenSourceSystemName(KitchenSourceSystem system);
QString kitchenEventTypeName(KitchenEventType type);

// Exact, case-sensitive name readers; the fallback is `pending`, `received`, `generic` and `orderReceived`.
KitchenLineStatus kitchenLineStatusFromName(const QString& name);
KitchenOrderStatus kitchenOrderStatusFromName(const QString& name);
KitchenSourceSystem kitchenSourceSystemFromName(const QString& name);
KitchenEventType kitchenEventTypeFromName(const QString& name);

} // namespace venquil
