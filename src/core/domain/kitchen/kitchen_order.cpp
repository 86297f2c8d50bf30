/*
 * Builds changed copies of lines, courses and orders, and answers a few questions about them. Each
 * copyWith starts from a full copy and then overwrites the fields that can change, so fields
 * without a counterpart in the changes carry over.
 */
#include "core/domain/kitchen/kitchen_order.h"

namespace venquil {

namespace {

const QString& kOnlinePrefix() {
    static const QString value = QStringLiteral("online_");
    return value;
}

template <typename T>
std::optional<T> applyChange(const std::optional<T>& old, const std::optional<T>& given, bool clear) {
    // Clear is tested first, so it wins over a given value. Without either the old value stays: an
    // absent value alone can't empty a field.
    if (clear)
        return std::nullopt;
    return given ? given : old;
}

} // namespace

KitchenLine KitchenLine::copyWith(const KitchenLineChanges& c) const {
    KitchenLine line = *this;
    line.kitchenLineId = c.kitchenLineId.value_or(kitchenLineId);
    line.kitchenOrderId = c.kitchenOrderId.value_or(kitchenOrderId);
    line.quantity = c.quantity.value_or(quantity);
    line.status = c.status.value_or(status);
    // Status and the cancelled flag are set independently; a caller that cancels a line has to
    // give both to keep them in step.
    line.cancelled = c.cancelled.value_or(cancelled);
    line.preparedQuantity = c.preparedQuantity.value_or(preparedQuantity);
    // A hold reason can be kept or cleared here, not replaced.
    line.holdReason = c.clearHoldReason ? std::nullopt : holdReason;
    line.startedAt = applyChange(startedAt, c.startedAt, false);
    line.readyAt = applyChange(readyAt, c.readyAt, c.clearReadyAt);
    line.stagedAt = applyChange(stagedAt, c.stagedAt, c.clearStagedAt);
    line.servedAt = applyChange(servedAt, c.servedAt, c.clearServedAt);
    line.splitOrigin = applyChange(splitOrigin, c.splitOrigin, c.clearSplitOrigin);
    // Even a copy without changes gets a new time, so it normally compares unequal to its source;
    // pass updatedAt to keep the old one.
    line.updatedAt = c.updatedAt.value_or(QDateTime::currentDateTime());
    return line;
}

bool isKitchenRetourRegel(const KitchenLine& line) {
    // Looks at the flag, not the status, and the prefix is case-sensitive.
    return line.cancelled && line.notes && line.notes->startsWith(QLatin1String("Retour"));
}

KitchenCourse KitchenCourse::copyWith(KitchenOrderStatus newStatus, std::optional<QDateTime> newReadyAt,
                                      bool clearReadyAt) const {
    KitchenCourse course = *this;
    course.status = newStatus;
    course.readyAt = applyChange(readyAt, newReadyAt, clearReadyAt);
    return course;
}

KitchenOrder KitchenOrder::copyWith(const KitchenOrderChanges& c) const {
    KitchenOrder order = *this;
    order.status = c.status.value_or(status);
    if (c.courses)
        order.courses = *c.courses;
    // A given list replaces the old one whole, and an empty one removes all lines. Without one the
    // copy goes on sharing the lines.
    if (c.lines)
        order.lines = *c.lines;
    order.updatedAt = c.updatedAt.value_or(QDateTime::currentDateTime());
    order.servedAt = applyChange(servedAt, c.servedAt, c.clearServedAt);
    return order;
}

bool KitchenOrder::isOnlineChannel() const {
    return serviceMode && serviceMode->startsWith(kOnlinePrefix());
}

std::optional<QString> KitchenOrder::fulfilmentMode() const {
    if (!serviceMode)
        return std::nullopt;
    // "online_delivery" gives "delivery", and a bare "online_" gives an empty text rather than
    // none. Other modes are returned unchanged.
    if (serviceMode->startsWith(kOnlinePrefix()))
        return serviceMode->mid(kOnlinePrefix().size());
    return serviceMode;
}

} // namespace venquil
