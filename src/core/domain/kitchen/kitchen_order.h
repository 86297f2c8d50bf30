#pragma once

// A ticket as the kitchen sees it: the order, its product lines and its courses. All three are values; a
// change is a new value made with copyWith, so lists handed out earlier never change afterwards. Times are
// local clock times.

#include "core/domain/kitchen/kitchen_enums.h"
#include "core/domain/kitchen/shared_vector.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// What KitchenLine::copyWith changes. Absent values keep the old one; a clear flag empties its field and
// wins over a given value. Without `updatedAt` the copy is stamped with the current time.
struct KitchenLineChanges {
    std::optional<QString> kitchenLineId;
    std::optional<QString> kitchenOrderId;
    std::optional<int> quantity;
    std::optional<KitchenLineStatus> status;
    std::optional<bool> cancelled;
    std::optional<int> preparedQuantity;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> readyAt;
    std::optional<QDateTime> stagedAt;
    std::optional<QDateTime> servedAt;
    std::optional<QString> splitOrigin;
    std::optional<QDateTime> updatedAt;
    bool clearHoldReason = false;
    bool clearReadyAt = false;
    bool clearStagedAt = false;
    bool clearServedAt = false;
    bool clearSplitOrigin = false;
};

struct KitchenLine {
    QString kitchenLineId;
    QString kitchenOrderId;
    QString productName;
    int quantity = 1;
    QString stationId = QStringLiteral("default");
    int courseNumber = 0;
    std::optional<QString> category;
    std::optional<QString> notes;
    QStringList modifiers;
    std::optional<QString> sourceLineRef;
    KitchenLineStatus status = KitchenLineStatus::pending;
    bool cancelled = false;
    int preparedQuantity = 0;
    std::optional<QString> holdReason;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> readyAt;
    std::optional<QDateTime> stagedAt;
    std::optional<QDateTime> servedAt;
    int priority = 0;
    std::optional<int> prepTimeSec;
    std::optional<QString> splitOrigin;
    QDateTime createdAt;
    QDateTime updatedAt;

    KitchenLine copyWith(const KitchenLineChanges& changes) const;

    // The line's split origin, or its own id when it was never split: what source line keys are matched on.
    const QString& originId() const { return splitOrigin ? *splitOrigin : kitchenLineId; }

    bool operator==(const KitchenLine&) const = default;
};

// A return line: cancelled, with a note that begins with "Retour".
bool isKitchenRetourRegel(const KitchenLine& line);

struct KitchenCourse {
    QString courseId;
    int courseNumber = 0;
    std::optional<QString> courseName;
    KitchenOrderStatus status = KitchenOrderStatus::received;
    std::optional<QDateTime> readyAt;

    // A new status; `readyAt` replaces the old one when given, `clearReadyAt` empties it.
    KitchenCourse copyWith(KitchenOrderStatus newStatus, std::optional<QDateTime> newReadyAt = std::nullopt,
                           bool clearReadyAt = false) const;

    bool operator==(const KitchenCourse&) const = default;
};

// What KitchenOrder::copyWith changes; the same rules as for lines.
struct KitchenOrderChanges {
    std::optional<KitchenOrderStatus> status;
    std::optional<std::vector<KitchenCourse>> courses;
    std::optional<std::vector<KitchenLine>> lines;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> servedAt;
    bool clearServedAt = false;
};

struct KitchenOrder {
    QString kitchenOrderId;
    QString sourceRef;
    KitchenSourceSystem sourceSystem = KitchenSourceSystem::generic;
    KitchenOrderStatus status = KitchenOrderStatus::received;
    std::optional<QString> tableRef;
    std::optional<QString> note;
    std::optional<int> covers;
    std::optional<QString> serviceMode;
    std::optional<QString> customerRef;
    std::optional<QString> waiterRef;
    std::optional<QString> machineRef;
    std::optional<QString> orderNoRef;
    std::vector<KitchenCourse> courses;
    // Shared by the copies of the order until one changes them: handing an order on costs no line copies.
    SharedVector<KitchenLine> lines;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> servedAt;

    KitchenOrder copyWith(const KitchenOrderChanges& changes) const;

    // The service mode begins with "online_".
    bool isOnlineChannel() const;
    // The service mode without its "online_" prefix.
    std::optional<QString> fulfilmentMode() const;

    bool operator==(const KitchenOrder&) const = default;
};

} // namespace venquil
